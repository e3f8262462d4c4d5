/*
 * Checks the codes a player can type: those that start a mission, those that switch a cheat on and
 * off, those that grant credits, and texts that enterCode refuses. CodesCampaign writes a small
 * campaign into a temporary folder, with a code table and a scenario for each house and mission,
 * and each test hands its data to a fresh Game. The fixture must outlive those games, which keep a
 * pointer to the campaign data. Where a code must change nothing, the whole GameState is compared
 * with a copy taken before.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/campaign_data.h"
#include "sim/game.h"
#include "support/campaign_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::TempFolder;

// Campaign tables with readable codes: MISSION000..MISSION023, then the five
// special codes.
class CodesCampaign {
public:
    // The tables must be on disk before CampaignData is built from the folder. The scenarios come
    // after it, because writeScenario takes the folder from campaign_.
    CodesCampaign() {
        folder_.write("play/stats.txt", testing::statsText(testing::defaultStatsRecords()));
        std::string codes;
        for (int i = 0; i < campaignCodeCount; ++i) codes += code(i) + "\n";
        folder_.write("play/codes.txt", codes);
        folder_.write("play/intro.txt", "\n\n\n");
        folder_.write("play/credits.txt", "*АВТОРЫ\n");
        campaign_ = std::make_unique<CampaignData>(folder_.path() / "play");
        for (int house = 0; house < 3; ++house) {
            for (int mission = 1; mission <= 9; ++mission) writeScenario(house, mission, scenario(house, mission));
        }
    }

    // The index is the place in the code table: 10 gives MISSION010, and from 24 on the special
    // names follow, so 25 gives REVEALMAPS.
    static std::string code(int index) {
        static const char* const special[] = {"ENDINGSCRN", "REVEALMAPS", "GRANTWHEEL", "IMMORTALXX", "VERSIONMSG"};
        if (index >= 24) return special[index - 24];
        return std::string("MISSION0") + static_cast<char>('0' + index / 10) + static_cast<char>('0' + index % 10);
    }

    // The smallest mission: a sand map with the player's yard.
    static std::string scenario(int house, int mission, int credits = 700) {
        // The map size in the header has to agree with the 32 * 32 = 1024 two-character cells
        // written below. The credits test counts on the default of 700.
        std::string text = "ZERL1\n" + std::to_string(house) + " " + std::to_string(mission) + " 32 " +
                           std::to_string(credits) + " 0\nБрифинг\nПобеда\nПоражение\nСовет\n";
        for (int i = 0; i < 32 * 32; ++i) text += "B0";
        return text + "\n0\n1\n" + std::to_string(house) + " 8 256 4 4\n0\n";
    }

    // House 2, mission 4 becomes SCENI004.dat. An existing file is replaced, and since a scenario
    // is read when its code is entered, a test can spoil one after the fixture is built.
    void writeScenario(int house, int mission, const std::string& text) const {
        const std::string name = std::string("SCEN") + "MCI"[house] + "00" + std::to_string(mission) + ".dat";
        std::ofstream(campaign_->folder / name, std::ios::binary | std::ios::trunc) << text;
    }

    const CampaignData* get() const { return campaign_.get(); }

private:
    // Declared before campaign_, so it is destroyed after the data that was read from it.
    TempFolder folder_;
    std::unique_ptr<CampaignData> campaign_;
};

TEST(MissionCodes, EachMissionCodeStartsItsHouseAndMission) {
    const CodesCampaign campaign;
    for (int i = 0; i < 24; ++i) {
        Game game(campaign.get());
        ASSERT_TRUE(game.enterCode(CodesCampaign::code(i))) << i;
        // The codes go through the three houses before moving to the next mission, and start at
        // mission 2: code 10 is house 1, mission 5, and code 23 is house 2, mission 9.
        EXPECT_EQ(game.playerHouse, i % 3) << i;
        EXPECT_EQ(game.mission, i / 3 + 2) << i;
        EXPECT_EQ(game.mapSize, 32) << i;
    }
}

TEST(MissionCodes, LowerCaseIsAccepted) {
    const CodesCampaign campaign;
    Game game(campaign.get());
    EXPECT_TRUE(game.enterCode("mission010"));
    EXPECT_EQ(game.playerHouse, Calverin);
    EXPECT_EQ(game.mission, 5);
    EXPECT_TRUE(game.enterCode("revealMaps"));
    EXPECT_TRUE(game.reveal);
}

TEST(MissionCodes, UnknownTextsAreRefusedAndChangeNothing) {
    const CodesCampaign campaign;
    Game game(campaign.get());
    ASSERT_TRUE(game.enterCode("MISSION004"));
    const Game before = game;
    // Near misses such as a stray space or one character too few or too many: the whole text has
    // to match.
    for (const char* text : {"", "MISSION010 ", " MISSION010", "MISSION01", "MISSION0100", "UNKNOWNXYZ",
                             "COINFOUNT", "COINFOUNTSS"}) {
        EXPECT_FALSE(game.enterCode(text)) << text;
        EXPECT_EQ(static_cast<const GameState&>(game), before) << text;
    }
}

TEST(MissionCodes, CheatCodesToggleTheirSwitch) {
    struct Case {
        int code;
        bool GameState::*flag;
        // The switch that must stay off, so that a code setting both is caught.
        bool GameState::*other;
    };
    const Case cases[] = {
        {RevealMap, &GameState::reveal, &GameState::immortal},
        {Invulnerability, &GameState::immortal, &GameState::reveal},
    };
    const CodesCampaign campaign;
    for (const Case& c : cases) {
        Game game(campaign.get());
        EXPECT_TRUE(game.enterCode(CodesCampaign::code(c.code))) << c.code;
        EXPECT_TRUE(game.*c.flag) << c.code;
        EXPECT_FALSE(game.*c.other) << c.code;
        EXPECT_TRUE(game.enterCode(CodesCampaign::code(c.code))) << c.code;
        EXPECT_FALSE(game.*c.flag) << c.code;
    }
}

TEST(MissionCodes, SwitchesSurviveAMissionCode) {
    const CodesCampaign campaign;
    Game game(campaign.get());
    ASSERT_TRUE(game.enterCode("REVEALMAPS"));
    ASSERT_TRUE(game.enterCode("IMMORTALXX"));
    ASSERT_TRUE(game.enterCode("MISSION023"));
    EXPECT_TRUE(game.reveal);
    EXPECT_TRUE(game.immortal);
    EXPECT_EQ(game.mission, 9);
}

TEST(MissionCodes, CreditsNeedABattle) {
    const CodesCampaign campaign;
    // COINFOUNTS is not in the fixture's code table, yet it has to work like GRANTWHEEL, in lower
    // case too.
    for (const char* spelling : {"GRANTWHEEL", "COINFOUNTS", "coinfounts"}) {
        Game game(campaign.get());
        game.credits = 300;
        EXPECT_FALSE(game.enterCode(spelling)) << spelling;
        EXPECT_EQ(game.credits, 300) << spelling;
        EXPECT_EQ(game.creditsRollTicks, 0) << spelling;

        ASSERT_TRUE(game.enterCode("MISSION000"));
        EXPECT_TRUE(game.enterCode(spelling)) << spelling;
        EXPECT_EQ(game.credits, 25000) << spelling;
        EXPECT_EQ(game.storageFloor, 25000) << spelling;
        // The credits jump to 25000 at once, while the displayed figure starts rolling from the
        // scenario's 700.
        EXPECT_EQ(game.creditsRollFrom, 700) << spelling;
        EXPECT_EQ(game.creditsRollTicks, 65) << spelling;
        EXPECT_EQ(game.displayedCredits(), 700) << spelling;
    }
}

TEST(MissionCodes, ScreenOnlyCodesAreLeftToThePasswordScreen) {
    const CodesCampaign campaign;
    Game game(campaign.get());
    const Game before = game;
    // Both codes are in the table, but enterCode answers false as it does for unknown text, so its
    // caller has to recognise them.
    EXPECT_FALSE(game.enterCode(CodesCampaign::code(EndingScreen)));
    EXPECT_FALSE(game.enterCode(CodesCampaign::code(VersionMessage)));
    EXPECT_EQ(static_cast<const GameState&>(game), before);
}

TEST(MissionCodes, ABrokenMissionPassesTheCampaignError) {
    const CodesCampaign campaign;
    // This scenario ends right after its header line.
    campaign.writeScenario(Ilvex, 4, "ZERL1\n2 4 48 0 0\n");
    Game game(campaign.get());
    ASSERT_TRUE(game.enterCode("MISSION001"));
    const Game before = game;
    try {
        game.enterCode("MISSION008");  // Ilvex, mission 4
        FAIL() << "the broken mission loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), campaignErrorText);
    }
    // The battle started by MISSION001 must survive the failed load whole.
    EXPECT_EQ(static_cast<const GameState&>(game), before);
}

}  // namespace
}  // namespace zerl
