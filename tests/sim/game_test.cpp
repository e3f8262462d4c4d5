/*
 * Checks the life of a Game as a value: its defaults, what clearBattlefield resets and keeps, and
 * what copying, moving and assigning do. The GameState part travels along, while the occupancy and
 * enemy-index caches start over in the receiver. Construction also takes over the campaign
 * pointer, whereas assignment leaves the target its own. The closing tests run ticks after a
 * change of map size and on games whose map is missing or broken.
 */
#include "sim/game.h"

#include <gtest/gtest.h>

#include <utility>

#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

TEST(GameState, DefaultsOfANewGame) {
    CampaignFixture campaign;
    const Game game(&campaign.campaign());
    EXPECT_EQ(game.playerHouse, Calverin);
    EXPECT_EQ(game.mission, 1);
    EXPECT_EQ(game.mapSize, 0);
    EXPECT_EQ(game.selected, -1);
    EXPECT_EQ(game.soundRequest, -1);
    EXPECT_EQ(game.budget, 1457940);
    EXPECT_EQ(game.budgetPhase, 1);
    EXPECT_EQ(game.restockStartTick, 720);
    EXPECT_EQ(game.radarChangedTick, -100);
    for (const HouseRecord& h : game.houses) {
        // Tick 0 is a real tick, so "no contact yet" needs a negative value.
        EXPECT_EQ(h.firstContactTick, -1);
        for (int slot : h.rebuild) EXPECT_EQ(slot, -1);
    }
    EXPECT_EQ(game.campaign, &campaign.campaign());
    EXPECT_TRUE(game.enemyIndexDirty);
    EXPECT_EQ(game.shotSlots, 10);
}

// The shown amount is credits + (from - credits) × ticksLeft / 65 in whole numbers, which lands
// exactly on the balance when no ticks are left.
TEST(GameState, DisplayedCreditsRollTowardTheBalance) {
    struct Case {
        int credits;
        int from;
        int ticksLeft;
        int shown;
    };
    const Case cases[] = {
        {100, 500, 65, 500},  // the roll starts at the old value
        {100, 500, 0, 100},   // and ends at the balance
        {100, 500, 13, 180},  // 100 + 400 × 13 / 65
        {500, 100, 13, 420},  // rolling up: 500 − 400 × 13 / 65
        {0, 7, 1, 0},         // 7 / 65 truncates to nothing
    };
    CampaignFixture campaign;
    Game game(&campaign.campaign());
    for (const Case& c : cases) {
        game.credits = c.credits;
        game.creditsRollFrom = c.from;
        game.creditsRollTicks = c.ticksLeft;
        EXPECT_EQ(game.displayedCredits(), c.shown) << c.credits << " from " << c.from << " at " << c.ticksLeft;
    }
}

TEST(GameState, ClearBattlefieldKeepsTheMapAndCounters) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    testing::paintTerrain(game, 3, 3, 4, 4, 130);
    placeStructure(game, Calverin, ConstructionYard, 3, 3);
    const int unit = placeUnit(game, Calverin, Tank, 10, 10);
    game.selected = unit;
    // 0 is a real entity index, so the reset has to write -1 and not merely zero the field.
    game.palaceTargeting = 0;
    game.houses[Emperor].rebuild[2] = 7;
    game.shots.push_back(Shot{});
    game.transports.push_back(TransportMission{});
    game.credits = 1234;
    game.kills = 5;
    // Copied before the call, because afterwards there would be nothing to compare the layers
    // with.
    const auto terrain = game.terrain;
    const auto explored = game.explored;

    game.clearBattlefield();

    EXPECT_TRUE(game.entities.empty());
    EXPECT_TRUE(game.shots.empty());
    EXPECT_TRUE(game.transports.empty());
    EXPECT_EQ(game.selected, -1);
    EXPECT_EQ(game.palaceTargeting, -1);
    EXPECT_EQ(game.serial, 0);
    EXPECT_EQ(game.houses[Emperor].rebuild[2], -1);
    EXPECT_TRUE(game.enemyIndexDirty);
    EXPECT_EQ(game.terrain, terrain);
    EXPECT_EQ(game.explored, explored);
    EXPECT_EQ(game.credits, 1234);
    EXPECT_EQ(game.kills, 5);
}

// A Game crowded enough that the boxed-in test builds its occupancy cache.
Game crowdedGame(const CampaignData& campaign, int mapSize) {
    Game game = makeGame(campaign, mapSize);
    // A quarter of the cells: 256 soldiers on a 32-cell map, filling its first eight rows without
    // a gap.
    while (game.entities.size() < static_cast<size_t>(mapSize * mapSize / 4)) {
        const int i = static_cast<int>(game.entities.size());
        placeUnit(game, Emperor, Soldier, i % mapSize, (i / mapSize) % mapSize);
    }
    (void)game.isBoxedIn(game.entities[0]);
    // The copy tests prove nothing unless the caches hold something first.
    EXPECT_EQ(game.occupancy.size(), static_cast<size_t>(mapSize * mapSize));
    // Made-up contents with the flag lowered, the opposite of a fresh cache in both respects.
    game.enemyIndex = {1, 2, 3};
    game.enemyIndexDirty = false;
    return game;
}

void expectFreshCaches(const Game& game) {
    EXPECT_TRUE(game.occupancy.empty());
    EXPECT_TRUE(game.enemyIndex.empty());
    EXPECT_TRUE(game.enemyIndexDirty);
}

TEST(GameCopy, CopiesCarryTheStateAndStartTheirCachesOver) {
    CampaignFixture campaign;
    Game source = crowdedGame(campaign.campaign(), 32);
    // Differs from the default of 10, so a copy that merely started fresh would show.
    source.shotSlots = 4;

    const Game copied(source);
    // The casts compare only the shared state; whole games would differ in their caches on
    // purpose.
    EXPECT_EQ(static_cast<const GameState&>(copied), static_cast<const GameState&>(source));
    EXPECT_EQ(copied.campaign, source.campaign);
    EXPECT_EQ(copied.shotSlots, 4);
    expectFreshCaches(copied);

    Game moved(std::move(source));
    // Compared with the earlier copy, since source may have been emptied by the move.
    EXPECT_EQ(static_cast<const GameState&>(moved), static_cast<const GameState&>(copied));
    expectFreshCaches(moved);
}

TEST(GameCopy, AssignmentKeepsTheTargetsCampaignTables) {
    // Two separate fixtures, so that the address tells whose tables the target holds after the
    // assignment.
    CampaignFixture first;
    CampaignFixture second;
    // Twice the side of the source's map, so a cache carried over would have the wrong size too.
    Game target = crowdedGame(first.campaign(), 64);
    Game source = makeGame(second.campaign(), 32);
    placeUnit(source, Calverin, Soldier, 4, 4);

    target = source;
    EXPECT_EQ(target.campaign, &first.campaign());
    EXPECT_EQ(target.mapSize, 32);
    expectFreshCaches(target);

    Game other = crowdedGame(first.campaign(), 64);
    other = std::move(source);
    EXPECT_EQ(other.campaign, &first.campaign());
    EXPECT_EQ(other.entities.size(), 1u);
    expectFreshCaches(other);
}

TEST(GameCopy, ATickAfterLoadingAnotherMapSizeIsSafe) {
    CampaignFixture campaign;
    Game live = crowdedGame(campaign.campaign(), 64);
    live.started = true;
    Game loaded = crowdedGame(campaign.campaign(), 32);
    // Structures on both sides, in mission 2, so that the tick does not decide the battle.
    placeStructure(loaded, Calverin, ConstructionYard, 20, 20);
    placeStructure(loaded, Emperor, Factory, 2, 2);
    loaded.mission = 2;

    live = std::move(loaded);
    live.runTick();
    EXPECT_EQ(live.result, Running);
    EXPECT_EQ(live.tick, 1);

    // Even a cache left at the old size is rebuilt before it is read.
    live.occupancy.assign(64 * 64, 5);
    // Entity 33 was placed at (33 % 32, 33 / 32) = (1, 1), with soldiers on all eight cells around
    // it. Reading the stale 64-cell cache with a 32-cell row length would look up the wrong cells.
    EXPECT_TRUE(live.isBoxedIn(live.entities[33]));  // inside the packed rows
    EXPECT_EQ(live.occupancy.size(), 32u * 32u);
}

TEST(GameCopy, AGameWithoutAMapOrWithBrokenLayersDoesNotTick) {
    CampaignFixture campaign;
    Game empty(&campaign.campaign());
    // Keeps only the GameState part of the game, which is all the comparison needs.
    const GameState before = empty;
    empty.runTick();
    EXPECT_EQ(static_cast<const GameState&>(empty), before);

    Game broken = makeGame(campaign.campaign(), 64);
    // Ten cells where a 64-cell map needs 4096: the tick must be refused as a whole, before
    // anything indexes the layer.
    broken.spice.resize(10);
    broken.runTick();
    EXPECT_EQ(broken.tick, 0);
}

}  // namespace
}  // namespace zerl
