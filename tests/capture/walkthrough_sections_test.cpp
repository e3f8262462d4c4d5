// The walkthrough's sections 7 to 22 on an App over the built data, in five
// groups, each from the state the sections before it would leave: the title
// with house 0's last mission loaded, the bare rock field of the walls, or
// the title again for the training, the missions, the codes and the saves.
// Captures go to a scratch folder through a name filter that passes none.
#include <SDL3/SDL.h>

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "app/app_fixture.h"
#include "capture/walkthrough.h"

namespace zerl {
namespace {

class WalkthroughSections : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        folder = std::filesystem::temp_directory_path() /
                 ("quessar-walkthrough-" + std::to_string(SDL_GetPerformanceCounter()));
        std::filesystem::create_directories(folder);
        // The steps and checks run the same whatever the filter lets through.
        SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "QUESSAR_CAPTURE_PREFIX", "no-capture-", true);
        makeApp();
        app->game.loadScenario(Morvathen, 9);
        app->screen = ScreenState::Title;
    }
    void TearDown() override {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "QUESSAR_CAPTURE_PREFIX");
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        AppTest::TearDown();
    }

    using Section = void (*)(CaptureContext&, WalkthroughState&);
    // The failed check's message, empty when every section passed.
    std::string run(std::initializer_list<Section> sections) {
        CaptureContext context{*app, surface, folder};
        WalkthroughState state;
        try {
            for (Section section : sections) section(context, state);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    // What section 11 leaves: the last mission's map cleared to bare rock,
    // revealed, on the battle screen.
    void stageWallField() {
        Game& game = app->game;
        game.clearBattlefield();
        game.events.clear();
        fillStagedTerrain(game, 143);
        removeAllSpice(game);
        game.reveal = true;
        app->screen = ScreenState::Battle;
        setStagedCamera(*app, 18, 20, 115);
    }

    std::filesystem::path folder;
};

TEST_F(WalkthroughSections, ServicesPadHarvestArrivalsAndRadarPass) {
    EXPECT_EQ(run({walkthroughSection7, walkthroughSection8, walkthroughSection9, walkthroughSection10,
                   walkthroughSection11}),
              "");
}

TEST_F(WalkthroughSections, OrdersPass) {
    stageWallField();
    EXPECT_EQ(run({walkthroughSection12}), "");
}

TEST_F(WalkthroughSections, FlightsFogCrushingWormsAndTurretsPass) {
    stageWallField();
    EXPECT_EQ(run({walkthroughSection13, walkthroughSection14, walkthroughSection15, walkthroughSection16,
                   walkthroughSection17}),
              "");
    EXPECT_EQ(app->screen, ScreenState::Battle);
}

TEST_F(WalkthroughSections, TrainingHouseChoiceAndEveryMissionPass) {
    EXPECT_EQ(run({walkthroughSection18, walkthroughSection19, walkthroughSection20}), "");
}

TEST_F(WalkthroughSections, CodesAndSaveSlotsPassAndLeaveNoSaveFolder) {
    EXPECT_EQ(run({walkthroughSection21, walkthroughSection22}), "");
    bool saveFolderLeft = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        saveFolderLeft = saveFolderLeft || entry.path().filename().string().starts_with("test-saves-");
    EXPECT_FALSE(saveFolderLeft);
}

}  // namespace
}  // namespace zerl
