/*
 * Draws single frames and checks their effects through surface pixels, the screenshot file and the
 * state of the music. A test sets the App's fields, calls draw and compares. Where a colour is not
 * fixed, a frame without the feature is drawn first and serves as the reference. Drawing also
 * changes state: it consumes a screenshot request and starts music.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;

// The surface pixel's red, green and blue.
using testing::pixelAt;

TEST_F(AppTest, TheToastIsDrawnUntilItExpires) {
    App& a = makeApp();
    a.screen = ScreenState::Pause;
    a.draw(0, nullptr);
    const uint32_t underneath = pixelAt(surface, 330, 665);
    a.showMessage("ИГРА СОХРАНЕНА");
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 330, 665), 0x110907u);  // the toast's panel
    // An expiry equal to the current tick already counts as expired, so the next frame must show
    // the screen underneath again.
    a.messageExpiry = SDL_GetTicks();
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 330, 665), underneath);
    EXPECT_EQ(a.message, "ИГРА СОХРАНЕНА");  // expired, not cleared
}

TEST_F(AppTest, APendingScreenshotIsSavedOnceAndAFailureThrows) {
    App& a = makeApp();
    testing::TempFolder folder;
    uint64_t presented = 0;
    // A non-empty path is the request itself. Drawing clears it, so the following frame does not
    // write the file again.
    a.screenshotPath = folder.path() / "frame.bmp";
    a.draw(0, &presented);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "frame.bmp"));
    EXPECT_TRUE(a.screenshotPath.empty());
    EXPECT_GT(presented, 0u);
    // The folder does not exist, so saving fails. The path has to be cleared even then, or every
    // later frame would throw again.
    a.screenshotPath = folder.path() / "missing" / "frame.bmp";
    EXPECT_THROW(a.draw(0, nullptr), std::runtime_error);
    EXPECT_TRUE(a.screenshotPath.empty());
}

// An offscreen driver sets frameTicks itself. If draw refreshed it from the real clock, the frames
// would depend on how fast the machine runs.
TEST_F(AppTest, OffScreenTheFrameClockBelongsToTheDriver) {
    App& a = makeApp();
    a.frameTicks = 5000;
    a.draw(0, nullptr);
    EXPECT_EQ(a.frameTicks, 5000u);
}

TEST_F(AppTest, DialogsAreDrawnOverTheScreenTheyCameFrom) {
    // In SDL's default draw mode a fill ignores its alpha and replaces what lies below, which
    // could hide the very difference the test looks for.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);  // as the program draws
    App& a = makeApp();
    testing::makeBattle(a);
    struct Case {
        ScreenState screen;
        ScreenState under;  // through Confirm, then SaveLoad
        bool background;
    };
    const Case cases[] = {
        {ScreenState::SaveLoad, ScreenState::Pause, true},
        {ScreenState::SaveLoad, ScreenState::Title, true},
        {ScreenState::Confirm, ScreenState::Objectives, true},
        {ScreenState::Confirm, ScreenState::SaveLoad, true},  // a save list opened from the pause menu
        {ScreenState::Password, ScreenState::Title, true},
        // The password screen's own fill stands over black when it came from a battle.
        {ScreenState::Password, ScreenState::Pause, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.screen) * 100 + static_cast<int>(c.under));
        a.screen = c.screen;
        a.screenBeforeSaveLoad = ScreenState::Pause;
        // HouseSelect under a dialog draws nothing, giving the bare reference pixel. In the
        // Confirm over SaveLoad row the list keeps Pause beneath it, so the second frame has to
        // follow the chain Confirm, SaveLoad, Pause.
        a.screenBeforeConfirm = a.screenBeforePassword = ScreenState::HouseSelect;  // nothing below
        if (c.screen == ScreenState::SaveLoad) a.screenBeforeSaveLoad = ScreenState::HouseSelect;
        a.draw(0, nullptr);
        const uint32_t bare = pixelAt(surface, 100, 400);
        if (c.screen == ScreenState::SaveLoad) a.screenBeforeSaveLoad = c.under;
        if (c.screen == ScreenState::Confirm) a.screenBeforeConfirm = c.under;
        if (c.screen == ScreenState::Password) a.screenBeforePassword = c.under;
        a.draw(0, nullptr);
        EXPECT_EQ(pixelAt(surface, 100, 400) != bare, c.background);
    }
}

TEST_F(AppTest, TheOpeningMusicWaitsForFrame410AndAClosedQuitPrompt) {
    App& a = makeApp(false);
    countSounds();
    ASSERT_EQ(a.screen, ScreenState::Opening);
    a.openingTicks = 90;  // frame 404.6
    a.draw(0, nullptr);
    // -2 is the state before any track has started, while -1 is a real track, the opening's own.
    EXPECT_EQ(a.audio.currentTrack, -2);
    a.openingTicks = 100;  // frame 429.5
    // The frame is late enough now, so only the prompt holds the music back; closing it lets the
    // very next draw start the track.
    a.quitPromptOpen = true;
    a.draw(0.9f, nullptr);
    EXPECT_EQ(a.audio.currentTrack, -2);
    a.quitPromptOpen = false;
    a.draw(0, nullptr);
    EXPECT_EQ(a.audio.currentTrack, -1);
    EXPECT_GT(sounds.puts[musicSlot], 0);
}

TEST_F(AppTest, TheBattlesMusicIsReadAsideWhileItsFirstFramePreparesAndPlaysFromThatFrame) {
    App& a = makeApp();
    countSounds();
    a.game.loadScenario(Morvathen, 1);
    a.battleTrack = 2;
    a.screen = ScreenState::Battle;
    a.enterBattle = true;
    a.draw(0, nullptr);
    EXPECT_EQ(a.audio.currentTrack, a.audio.battleTracks[2]);
    // The read made ahead of time must have been handed over to playback, not left waiting.
    EXPECT_TRUE(a.audio.trackReads.empty());
    EXPECT_GT(sounds.puts[musicSlot], 0);
}

}  // namespace
}  // namespace zerl
