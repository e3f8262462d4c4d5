/*
 * Checks which goals the objectives screen lists, where it puts them and how it colours them. The
 * layout tests change mission, creditQuota and structures on a bare Game and compare what
 * objectivesLayout returns. The pixel tests load a scenario into a full App, draw the screen and
 * read colours back, using the same layout to find where a house's name stands. Both kinds rely on
 * the layout being worked out anew from the current game state at each call.
 */
#include "ui/objectives.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_fixture.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::makeGame;
using testing::placeStructure;

class ObjectivesLayoutTest : public ::testing::Test {
protected:
    // Declared before game because members are initialised in this order and makeGame needs the
    // campaign.
    testing::CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
};

TEST_F(ObjectivesLayoutTest, TheGoalsFollowTheQuotaAndTheMission) {
    struct Case {
        int mission, quota;
        bool credit, destruction;
        float creditTop, creditHeight, destructionTop, destructionHeight;
    };
    // A goal standing alone starts at 207; with both, credits move up to 184 and destruction down
    // to 333. A zero quota removes the credit goal, so mission 1 without a quota has no goal at
    // all.
    const std::vector<Case> cases = {
        {1, 1000, true, false, 207, 153, 207, 188},  // the first mission is won by credits alone
        {3, 0, false, true, 207, 153, 207, 188},
        {3, 5000, true, true, 184, 111, 333, 117},
        {1, 0, false, false, 207, 153, 207, 188},
    };
    for (const Case& c : cases) {
        game.mission = c.mission;
        game.creditQuota = c.quota;
        const ObjectivesLayout layout = objectivesLayout(game);
        EXPECT_EQ(layout.creditGoal, c.credit) << c.mission << "/" << c.quota;
        EXPECT_EQ(layout.destructionGoal, c.destruction) << c.mission << "/" << c.quota;
        // The position of a goal that is not shown is not checked, so the numbers in those table
        // entries are only fillers.
        if (c.credit) {
            EXPECT_EQ(layout.creditTop, c.creditTop);
            EXPECT_EQ(layout.creditHeight, c.creditHeight);
        }
        if (c.destruction) {
            EXPECT_EQ(layout.destructionTop, c.destructionTop);
            EXPECT_EQ(layout.destructionHeight, c.destructionHeight);
        }
    }
}

TEST_F(ObjectivesLayoutTest, HousesThatEverHadCountedStructuresAreListedInOrder) {
    game.mission = 4;
    game.startStructures = {0, 0, 0, 0, 2, 1};
    placeStructure(game, Emperor, Refinery, 20, 20);
    placeStructure(game, Sodrin, Silo, 10, 20);       // came later: listed too
    placeStructure(game, Ilvex, Wall, 2, 20);         // walls and turrets do not count
    placeStructure(game, Ilvex, GunTurret, 4, 20);
    placeStructure(game, Calverin, PowerPlant, 2, 2);  // the player's own
    ObjectivesLayout layout = objectivesLayout(game);
    ASSERT_EQ(layout.houses.size(), 3u);
    // Sodrin comes before Emperor although it was placed later, so the order is not that of
    // placement. Mercenaries have nothing on the map and are listed with 0 through the starting
    // counts.
    const std::vector<std::pair<int, int>> expected = {{Sodrin, 1}, {Emperor, 1}, {Mercenaries, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.houses[i].house, expected[i].first);
        EXPECT_EQ(layout.houses[i].remaining, expected[i].second);
        EXPECT_EQ(layout.houses[i].y, 207 + 91 + 38 * static_cast<float>(i));
    }
    // The quota adds the credit goal, which pushes the destruction goal from 207 to 333 and
    // shortens the step to its first house line from 91 to 73: 298 becomes 406.
    game.creditQuota = 900;
    layout = objectivesLayout(game);
    EXPECT_EQ(layout.houses[0].y, 333 + 73);
}

// 3000 of 2500 would be 1.2 and is cut to 1, a negative amount gives 0, and a zero quota gives 0
// instead of a division by zero.
TEST(ObjectivesQuota, TheBarIsClampedToTheTrack) {
    EXPECT_FLOAT_EQ(quotaProgress(3000, 2500), 1);
    EXPECT_FLOAT_EQ(quotaProgress(1250, 2500), 0.5f);
    EXPECT_FLOAT_EQ(quotaProgress(-5, 100), 0);
    EXPECT_FLOAT_EQ(quotaProgress(100, 0), 0);
    EXPECT_EQ(objectivesHouseName(Emperor), "ИМПЕРАТОР");
    EXPECT_EQ(objectivesHouseName(Mercenaries), "НАЁМНИКИ");
}

using testing::pixelAt;

int pixelsOf(SDL_Surface* surface, const SDL_FRect& box, uint32_t rgb) {
    int count = 0;
    // The right and bottom edges are exclusive, and each comparison adds 1 or 0 to the count.
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) count += pixelAt(surface, x, y) == rgb;
    }
    return count;
}

class ObjectivesPixelsTest : public AppTest {
protected:
    App& objectivesApp(int house, int mission) {
        App& a = makeApp();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        a.game.loadScenario(house, mission);
        a.screen = ScreenState::Objectives;
        // Outside the canvas, so that no control lies under the pointer and changes its look.
        a.pointerX = a.pointerY = -1;
        return a;
    }
    void draw(App& a) {
        // Cleared to black first, because tests draw twice and blending would otherwise mix the
        // second picture with the first.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        a.drawObjectivesScreen();
        SDL_RenderPresent(renderer);
    }
};

TEST_F(ObjectivesPixelsTest, CreditsAboveTheQuotaFillTheWholeBar) {
    App& a = objectivesApp(Calverin, 1);
    ASSERT_GT(a.game.creditQuota, 0);
    const int barY = 207 + 42 + 85 + 3;  // the only goal: moved down below its hint
    a.game.credits = a.game.creditQuota * 2;
    draw(a);
    EXPECT_EQ(pixelAt(surface, 399 + 480, barY), 0xEAB55Bu);
    a.game.credits = 0;
    draw(a);
    EXPECT_EQ(pixelAt(surface, 399 + 1, barY), 0x343D51u);
}

TEST_F(ObjectivesPixelsTest, AHouseWithoutStructuresLeftTurnsGreen) {
    App& a = objectivesApp(Calverin, 2);
    a.game.creditQuota = 0;
    ObjectivesLayout layout = objectivesLayout(a.game);
    ASSERT_FALSE(layout.houses.empty());
    // A copy, not a reference, because layout is assigned again below and its old list goes away.
    const ObjectivesHouseLine first = layout.houses[0];
    const SDL_FRect nameBox{400, first.y, 245, 31};
    draw(a);
    EXPECT_EQ(pixelsOf(surface, nameBox, clearedHouseGreen), 0);
    EXPECT_GT(pixelsOf(surface, nameBox, 0xFFD57A), 0);

    for (Entity& e : a.game.entities) {
        // Only hp is set, so the entities stay in the list; a structure with 0 hp must no longer
        // count while its house keeps its line.
        if (e.house == first.house && e.isStructure) e.hp = 0;
    }
    layout = objectivesLayout(a.game);
    ASSERT_FALSE(layout.houses.empty());
    EXPECT_EQ(layout.houses[0].house, first.house);
    EXPECT_EQ(layout.houses[0].remaining, 0);
    draw(a);
    EXPECT_GT(pixelsOf(surface, nameBox, clearedHouseGreen), 0);
    EXPECT_EQ(pixelsOf(surface, nameBox, 0xFFD57A), 0);
}

}  // namespace
}  // namespace zerl
