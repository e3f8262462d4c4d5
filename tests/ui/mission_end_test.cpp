#include "ui/mission_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"

namespace zerl {
namespace {

// The program draws with blending on, and so must the fixture's renderer.
class MissionEndScreenTest : public testing::AppTest {
protected:
    void SetUp() override {
        testing::AppTest::SetUp();
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
};

using testing::pixelAt;

TEST(FlyOverTest, OddMissionsFlyDownEvenOnesLeft) {
    // The lead plane (i = 0) is ahead of the wings.
    const auto odd = flyOverFormation(3, 0, 0);
    EXPECT_FLOAT_EQ(odd[3].rect.x, 640 - 56);
    EXPECT_FLOAT_EQ(odd[3].rect.y, -112 - 56);  // above the top edge
    EXPECT_LT(odd[0].rect.y, odd[3].rect.y);     // the wing trails
    EXPECT_EQ(odd[3].angle, 180);
    const auto oddLate = flyOverFormation(3, 50, 0);
    EXPECT_GT(oddLate[0].rect.y, 720);  // even the last wing has gone out at the bottom
    const auto even = flyOverFormation(2, 0, 0);
    EXPECT_GT(even[3].rect.x, 1280);  // waiting beyond the right edge
    EXPECT_FLOAT_EQ(even[3].rect.y, 360 - 49.5f);
    EXPECT_EQ(even[3].angle, -90);
    const auto evenLate = flyOverFormation(2, 49, 1);
    EXPECT_LT(evenLate[0].rect.x + evenLate[0].rect.w, 0);  // out at the left
    // alpha moves the formation between ticks.
    EXPECT_NEAR(flyOverFormation(1, 10, 0.5f)[3].rect.y - flyOverFormation(1, 10, 0)[3].rect.y, 12.8f, 1e-3);
}

TEST(FlyOverTest, FadeFromCounter50) {
    EXPECT_EQ(flyOverFadeAlpha(49), 0);
    EXPECT_EQ(flyOverFadeAlpha(50), 24);
    EXPECT_EQ(flyOverFadeAlpha(59), 240);
    EXPECT_EQ(flyOverFadeAlpha(60), 255);
}

TEST(ResultsTest, BattleTime) {
    struct Case {
        int tick;
        std::string text;
    };
    const Case cases[] = {{0, "00 : 00"}, {19, "00 : 00"}, {20 * 9, "00 : 09"}, {20 * 61, "01 : 01"},
                          {1200 * 12 + 20 * 30, "12 : 30"}};
    for (const Case& c : cases) EXPECT_EQ(battleTimeText(c.tick), c.text) << c.tick;
}

TEST(ResultsTest, CountUpByRow) {
    EXPECT_EQ(resultsCountUp(0, 0), 0);
    EXPECT_FLOAT_EQ(resultsCountUp(17, 0), 1);
    EXPECT_EQ(resultsCountUp(12, 1), 0);  // the second row starts 12 ticks later
    EXPECT_FLOAT_EQ(resultsCountUp(12 + 17, 1), 1);
    EXPECT_FLOAT_EQ(resultsCountUp(24 + 8, 2), 8.0f / 17);
    EXPECT_FLOAT_EQ(resultsCountUp(500, 2), 1);
}

TEST(ResultsTest, HarvestSumCapsAsItGoes) {
    Game game(nullptr);
    game.houses[0].harvested = 40000;
    game.houses[2].harvested = 30000;
    game.houses[5].harvested = 10;
    EXPECT_EQ(harvestedByHouses(game), 65000);
    game.houses[2].harvested = 5000;
    EXPECT_EQ(harvestedByHouses(game), 45010);
}

TEST(ResultsTest, ReportArtAndNextCode) {
    EXPECT_EQ(reportArtKey(3), "rom/report");
    EXPECT_EQ(reportArtKey(4), "rom/report1");
    EXPECT_EQ(reportArtKey(8), "rom/report2");
    CampaignData campaign(testing::gameFolder / "play");
    Game game(&campaign);
    game.playerHouse = Ilvex;
    game.mission = 1;
    EXPECT_EQ(nextMissionCode(game), campaign.codes[2]);
    game.mission = 8;
    EXPECT_EQ(nextMissionCode(game), campaign.codes[23]);
    for (const int mission : {0, 9}) {
        game.mission = mission;
        EXPECT_EQ(nextMissionCode(game), "") << mission;
    }
}

TEST(EndingTest, FlashPeaksAt1200AndTheDarkeningFollows) {
    EXPECT_EQ(endingFlashAlpha(0), 0);
    EXPECT_EQ(endingFlashAlpha(1000), 109);
    EXPECT_EQ(endingFlashAlpha(1200), 218);
    EXPECT_EQ(endingFlashAlpha(1599), 0);
    EXPECT_EQ(endingDarkAlpha(1600), 0);
    EXPECT_EQ(endingDarkAlpha(1850), 47);
    EXPECT_EQ(endingDarkAlpha(5000), 94);
}

TEST(EndingTest, CreditsRollUpAndEndOnlyWhenAllHaveLeft) {
    const std::vector<std::string> lines = {"*Заголовок", " Первая", " Вторая\r"};
    // Before the roll starts the heading's 28 units push it below the screen.
    CreditsRoll roll = creditsRoll(lines, 2100);
    EXPECT_TRUE(roll.shown.empty());
    EXPECT_FALSE(roll.allPlaced);
    // 1000 ms later: y = 720 - 49 = 671, the heading at 699.
    roll = creditsRoll(lines, 3100);
    ASSERT_EQ(roll.shown.size(), 1u);
    EXPECT_EQ(roll.shown[0].text, "Заголовок");
    EXPECT_TRUE(roll.shown[0].heading);
    EXPECT_FLOAT_EQ(roll.shown[0].y, 699);
    // All three placed; the last leaves the top, then 80 more units pass.
    const auto msFor = [](float shift) { return static_cast<int64_t>(2100 + shift / 0.049f); };
    roll = creditsRoll(lines, msFor(720 + 28 + 43 * 2 + 30));
    EXPECT_TRUE(roll.allPlaced);
    ASSERT_EQ(roll.shown.size(), 1u);
    EXPECT_EQ(roll.shown[0].text, "Вторая");  // its carriage return dropped
    EXPECT_FALSE(roll.finished());
    roll = creditsRoll(lines, msFor(720 + 28 + 43 * 3 + 85));
    EXPECT_TRUE(roll.shown.empty());
    EXPECT_TRUE(roll.finished());
}

TEST_F(MissionEndScreenTest, TheEndingReturnsToTheTitleOnceTheCreditsHavePassed) {
    App& a = makeApp();
    a.campaign.creditLines = {"*КОНЕЦ", " Спасибо"};
    a.frameTicks = 1000;
    a.openEnding();
    a.frameTicks = 1000 + 20000;  // 17.9 s of roll: 877 units
    a.draw(0, nullptr);
    EXPECT_EQ(a.screen, ScreenState::Ending);
    a.frameTicks = 1000 + 2100 + 25000;
    a.draw(0, nullptr);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

TEST_F(MissionEndScreenTest, ResultsBarsCountUpToTheirShare) {
    App& a = makeApp();
    a.screen = ScreenState::Results;
    a.game.mission = 2;
    a.game.kills = 50;
    a.game.unitsLost = 100;
    a.screenCounter = 12 + 17;  // row 1 fully counted
    a.draw(0, nullptr);
    const int y = 86 + 260 + 53;
    EXPECT_EQ(pixelAt(surface, 56 + 187, y + 1), 0x68D2A9u);  // 50 of 100 is 189 units
    EXPECT_EQ(pixelAt(surface, 56 + 191, y + 1), 0x302529u);
    EXPECT_EQ(pixelAt(surface, 56 + 376, y + 9), 0xE77555u);  // the full enemy bar
    // Nothing harvested on either side: the track alone.
    EXPECT_EQ(pixelAt(surface, 60, 260 + 53 + 1), 0x302529u);
    a.screenCounter = 12;  // row 1 has not started
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 60, y + 1), 0x302529u);
}

}  // namespace
}  // namespace zerl
