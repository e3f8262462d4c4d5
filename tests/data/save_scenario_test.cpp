// Round trips of games built from scenario files by the real mission loader:
// small scenarios written here, and every mission of the campaign when the
// game's data folders have been built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "data/save_store.h"
#include "data/save_validation.h"
#include "save_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::savedDifference;
using testing::TempFolder;

// A 32-cell map: sand, a rock plateau in each corner, spice in the middle.
std::string terrainLine(int n) {
    std::string line;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const bool plateau = (x < 10 && y < 9) || (x >= n - 10 && y >= n - 9);
            const bool spice = x >= 12 && x < 20 && y >= 12 && y < 20;
            const bool thick = spice && x >= 14 && x < 18 && y >= 14 && y < 18;
            line += plateau ? "85" : thick ? "C5" : spice ? "B5" : (x == 25 && y == 4) ? "64" : "B0";
        }
    }
    return line;
}

std::string scenarioText(int house, int mission) {
    const int n = 32;
    const int enemy = house == Morvathen ? Calverin : Morvathen;
    const std::string h = std::to_string(house);
    const std::string e = std::to_string(enemy);
    std::string t = "ZERL1\n" + h + " " + std::to_string(mission) + " 32 1500 0\n";
    t += "Брифинг\nПобеда\nПоражение\nСовет\n";
    t += terrainLine(n) + "\n";
    const std::vector<std::string> units = {
        h + " 9 256 11 3 64 3",  h + " 9 200 11 4 64 3",  h + " 4 256 12 5 0 3",  h + " 2 256 12 6 0 3",
        h + " 16 256 7 9 128 0", e + " 15 256 20 27 192 11", e + " 5 256 21 26 192 8", e + " 13 256 22 25 0 3",
        "5 25 256 16 24 0 8",
    };
    const std::vector<std::string> structures = {
        h + " 8 256 2 2", h + " 9 256 5 2", h + " 12 256 2 5",  h + " 10 256 6 5",
        e + " 8 256 28 28", e + " 12 256 24 28", e + " 15 256 23 24", e + " 3 200 28 24",
    };
    t += std::to_string(units.size()) + "\n";
    for (const std::string& line : units) t += line + "\n";
    t += std::to_string(structures.size()) + "\n";
    for (const std::string& line : structures) t += line + "\n";
    t += "1\n0 " + e + " 9 0 2 1\n";
    t += "2000 20 2000 20 2000 20 1000 10\n";
    t += "1\n0 " + e + " 70 84 1 3\n";
    return t;
}

// Saves the game in a slot, loads it into a fresh game and checks that the
// two agree now and for the given ticks.
void expectRoundTrip(const CampaignData& campaign, Game& original, int ticks, uint32_t* version) {
    TempFolder temp;
    SaveStore store(&campaign);
    store.setFolder(temp.path());
    const View view{16, 16, 104, 0};
    ASSERT_TRUE(store.save(0, original, view));
    {
        // The checksum, the magic, then the version.
        std::ifstream in(store.slotPath(0), std::ios::binary);
        unsigned char header[12] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        *version = header[8] | (header[9] << 8) | (header[10] << 16) | (static_cast<uint32_t>(header[11]) << 24);
    }
    Game loaded(&campaign);
    View loadedView;
    ASSERT_TRUE(store.load(0, loaded, loadedView));
    EXPECT_EQ(loadedView, view);
    // Files before version 12 do not hold the order counter; the first tick
    // restarts it anyway.
    GameState expected = original;
    if (*version < 12) expected.serial = 0;
    ASSERT_EQ(savedDifference(loaded, expected), "");
    for (int t = 0; t < ticks; ++t) {
        original.runTick();
        loaded.runTick();
        ASSERT_EQ(savedDifference(loaded, original), "") << "tick " << t;
    }
}

TEST(SaveScenario, SmallScenariosComeBackWhole) {
    CampaignFixture campaign;
    for (int house : {Morvathen, Calverin, Ilvex}) {
        SCOPED_TRACE(::testing::Message() << "house " << house);
        const std::string name = std::string("SCEN") + "MCI"[house] + "002.dat";
        std::ofstream(campaign->folder / name, std::ios::binary | std::ios::trunc) << scenarioText(house, 2);
        Game game(&campaign.campaign());
        game.loadScenario(house, 2);

        uint32_t version = 0;
        Game fresh = game;
        expectRoundTrip(campaign.campaign(), fresh, 0, &version);
        EXPECT_EQ(version, 8u);

        for (int t = 0; t < 300; ++t) game.runTick();
        ASSERT_EQ(game.result, Running);
        expectRoundTrip(campaign.campaign(), game, 200, &version);
        EXPECT_EQ(version, newestSaveVersion);
    }
}

// Every mission of the campaign from the built data folders.
TEST(SaveScenario, EveryCampaignMissionComesBackWhole) {
    const std::filesystem::path play = std::filesystem::path(QUESSAR_GAME_DIR) / "play";
    if (!std::filesystem::exists(play / "SCENM001.dat")) GTEST_SKIP() << "the game's data folders are not built";
    const CampaignData campaign(play);
    for (int house = 0; house < 3; ++house) {
        for (int mission = 1; mission <= 9; ++mission) {
            SCOPED_TRACE(::testing::Message() << "house " << house << " mission " << mission);
            Game game(&campaign);
            game.loadScenario(house, mission);
            uint32_t version = 0;
            Game fresh = game;
            expectRoundTrip(campaign, fresh, 0, &version);
            EXPECT_EQ(version, 8u);
            // Saved at several moments of the battle, each continued a while.
            for (int until : {150, 400, 800}) {
                while (game.tick < until) {
                    Game next = game;
                    next.runTick();
                    if (next.result != Running) break;  // saved just before the battle is decided
                    game = std::move(next);
                }
                Game copy = game;
                expectRoundTrip(campaign, copy, 100, &version);
                EXPECT_EQ(version, newestSaveVersion);
                if (game.tick < until) break;  // decided just after this
            }
        }
    }
}

}  // namespace
}  // namespace zerl
