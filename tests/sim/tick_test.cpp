/*
 * Runs battles through runTick and checks what a tick changes: the result, the clock and its
 * timers, radar power and the bodies of the dead. Most tests start from a battle with a
 * construction yard on each side, because otherwise the result could be decided on the first tick
 * and the clock would stop. Some set the tick counter or hit points by hand to land just before a
 * threshold. The last test advances several copies of a crowded battle in step and requires equal
 * state, so a tick may depend on nothing outside GameState that differs between copies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::orderMove;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

TEST(BattleResult, DecidedByQuotaThenDefeatThenConquest) {
    struct Case {
        std::string label;
        int mission;
        int quota;
        int credits;
        std::initializer_list<int> playerStructures;
        std::initializer_list<int> enemyStructures;
        int result;
    };
    // The order of the rules shows in the first two rows: 5000 credits win although the player has
    // nothing left, and 4999 lose. A quota of 0 means there is none, since the mission 1 row with
    // 0 credits keeps running instead of counting as met.
    const Case cases[] = {
        {"quota met as the last structure falls", 1, 5000, 5000, {}, {Factory}, Victory},
        {"quota missed with no structure left", 1, 5000, 4999, {}, {Factory}, Defeat},
        {"mission 1 is not won by conquest", 1, 0, 0, {ConstructionYard}, {}, Running},
        {"mission 2 is won by conquest", 2, 0, 0, {ConstructionYard}, {}, Victory},
        {"walls, turrets and slabs do not count", 2, 0, 0, {ConstructionYard}, {Wall, GunTurret, RocketTurret, Slab}, Victory},
        {"a player with only walls loses", 2, 0, 0, {Wall, Slab, GunTurret}, {Factory}, Defeat},
        {"silos and radars count", 2, 0, 0, {Silo}, {Radar}, Running},
        {"below the quota the battle runs", 3, 10000, 9999, {ConstructionYard}, {Factory}, Running},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        game.mission = c.mission;
        game.creditQuota = c.quota;
        game.credits = c.credits;
        int x = 0;
        for (int type : c.playerStructures) placeStructure(game, Calverin, type, x += 3, 2);
        x = 0;
        for (int type : c.enemyStructures) placeStructure(game, Emperor, type, x += 3, 20);
        placeUnit(game, Emperor, Tank, 25, 25);  // enemy units never keep a battle going
        const int lost = placeStructure(game, Calverin, Refinery, 20, 10);
        // At 0 hp this refinery is the structure that falls in the tick. It must not count as
        // standing, or the rows with an empty player list could not end in defeat.
        game.entities[static_cast<size_t>(lost)].hp = 0;
        game.runTick();
        EXPECT_EQ(game.result, c.result) << c.label;
        // Once decided, a battle is frozen: another runTick neither advances the clock nor changes
        // the result.
        if (c.result != Running) {
            const int tickAfter = game.tick;
            game.runTick();
            EXPECT_EQ(game.tick, tickAfter) << c.label;
            EXPECT_EQ(game.result, c.result) << c.label;
        }
    }
}

TEST(BattleResult, StructureTallyCountsBySide) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.mission = 4;
    game.credits = 700;
    game.creditQuota = 9000;
    placeStructure(game, Calverin, ConstructionYard, 2, 2);
    placeStructure(game, Calverin, Wall, 6, 2);
    placeStructure(game, Emperor, Palace, 10, 10);
    placeStructure(game, Emperor, Silo, 20, 10);
    placeStructure(game, Ilvex, Radar, 20, 20);
    placeStructure(game, Ilvex, GunTurret, 25, 20);
    const StructureTally tally = game.structureTally();
    // The wall is left out and the yard counts. The player's structures go into this field only,
    // so perHouse[Calverin] stays 0 below, and enemy is the sum over the computer houses, 2 + 1 =
    // 3.
    EXPECT_EQ(tally.player, 1);
    EXPECT_EQ(tally.perHouse[Emperor], 2);
    EXPECT_EQ(tally.perHouse[Ilvex], 1);
    EXPECT_EQ(tally.perHouse[Calverin], 0);
    EXPECT_EQ(tally.enemy, 3);
    EXPECT_EQ(tally.credits, 700);
    EXPECT_EQ(tally.quota, 9000);
    EXPECT_TRUE(tally.laterMission);
    // The yard was placed first, so the returned entity index is 0, which is a valid find.
    EXPECT_EQ(game.playerConstructionYard(), 0);
}

// A battle that keeps running: a yard for each side.
Game runningBattle(const CampaignData& campaign, int mapSize = 32) {
    Game game = makeGame(campaign, mapSize);
    // Mission 2 can be won by conquest, so the enemy yard is needed to keep the battle running as
    // much as the player's own.
    game.mission = 2;
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    placeStructure(game, Emperor, ConstructionYard, mapSize - 3, mapSize - 3);
    return game;
}

TEST(GameTick, FirstTickStartsTheClockAndTheStorageFloor) {
    CampaignFixture campaign;
    Game game = runningBattle(campaign.campaign());
    game.credits = 400;
    game.serial = 9;
    game.creditsRollTicks = 3;
    // Entity 0 is the player's yard. Since it is not selected, the tick has to cancel the
    // targeting.
    game.palaceTargeting = 0;
    game.runTick();
    EXPECT_EQ(game.tick, 1);
    EXPECT_TRUE(game.started);
    EXPECT_EQ(game.serial, 0);
    EXPECT_GE(game.teamTimer, 6);
    EXPECT_LE(game.teamTimer, 13);
    EXPECT_EQ(game.storageFloor, 1000);
    EXPECT_EQ(game.creditsRollTicks, 2);
    EXPECT_EQ(game.palaceTargeting, -1);  // it was not the selection

    // A running shot keeps the serial through the clock start.
    Game other = runningBattle(campaign.campaign());
    other.serial = 9;
    other.teamTimer = 5;
    Shot shot;
    // The shot lasts 50 ticks and so is still in flight throughout the first tick.
    shot.steering.nextMoveFrame = 3;
    shot.duration = 50;
    other.shots.push_back(shot);
    other.starportStock.fill(-1);  // no market to price on the first tick
    const uint32_t rngBefore = other.rng;
    other.runTick();
    EXPECT_EQ(other.serial, 9);
    EXPECT_EQ(other.teamTimer, 5);
    // The timer's 5 lies outside the 6 to 13 of a fresh start, and the unchanged generator
    // confirms that nothing was drawn for a new one.
    EXPECT_EQ(other.rng, rngBefore);
}

TEST(GameTick, BaseAttackCooldownDropsEvery360Ticks) {
    CampaignFixture campaign;
    Game game = runningBattle(campaign.campaign());
    game.baseAttackCooldown = 2;
    // The first run reaches tick 359 and must leave the cooldown alone; the second reaches 360, a
    // multiple of 360, and lowers it by one.
    game.tick = 358;
    game.runTick();
    EXPECT_EQ(game.baseAttackCooldown, 2);
    game.runTick();
    EXPECT_EQ(game.baseAttackCooldown, 1);
}

TEST(GameTick, RadarNeedsPower) {
    CampaignFixture campaign;
    Game game = runningBattle(campaign.campaign());
    placeStructure(game, Calverin, Radar, 10, 10);  // consumes 40
    game.runTick();
    EXPECT_FALSE(game.radarOn);
    // A radar that was off from the start has not changed, so the stamp keeps its initial -100.
    EXPECT_EQ(game.radarChangedTick, -100);
    const int plant = placeStructure(game, Calverin, PowerPlant, 14, 10);  // produces 100
    game.runTick();
    EXPECT_TRUE(game.radarOn);
    EXPECT_EQ(game.radarChangedTick, 2);
    game.entities[static_cast<size_t>(plant)].hp = 18;  // a tenth: still half its output
    // Half of 100 is 50, which still covers the radar's 40. The radar stays on, and the stamp does
    // not move until the plant is dead at tick 4.
    EXPECT_EQ(game.powerBalance().produced, 50);
    game.runTick();
    EXPECT_TRUE(game.radarOn);
    game.entities[static_cast<size_t>(plant)].hp = 0;
    game.runTick();
    EXPECT_FALSE(game.radarOn);
    EXPECT_EQ(game.radarChangedTick, 4);
}

TEST(GameTick, TheBodyOfADeadSoldierStays240Ticks) {
    CampaignFixture campaign;
    Game game = runningBattle(campaign.campaign());
    const int soldier = placeUnit(game, Calverin, Soldier, 10, 10);
    game.entities[static_cast<size_t>(soldier)].hp = 0;
    // Death at tick 0 is a real time of death; -1 is what marks a body as gone. The entity keeps
    // its index either way.
    game.entities[static_cast<size_t>(soldier)].deathTick = 0;
    testing::runTicks(game, 239);
    EXPECT_EQ(game.entities[static_cast<size_t>(soldier)].deathTick, 0);
    game.runTick();
    EXPECT_EQ(game.entities[static_cast<size_t>(soldier)].deathTick, -1);
}

// A busy 64-cell battle: moving columns of both sides, guards, ambushers and
// wrecks, so that movement, the frame budget and the generator all run.
Game busyBattle(const CampaignData& campaign) {
    Game game = runningBattle(campaign, 64);
    // The fixed seed makes every call build the same battle, which lets the determinism test
    // rebuild the starting state for comparison.
    game.rng = 0x37f4b3;
    paintTerrain(game, 20, 10, 3, 30, 100);
    paintTerrain(game, 30, 30, 10, 10, 134);
    placeStructure(game, Emperor, Refinery, 32, 32);
    const int types[] = {Soldier, Tank, Trooper, Harvester, Jeep, HeavyTank, InfantrySquad, Motorcycle};
    for (int i = 0; i < 120; ++i) {
        const int house = i % 3 == 0 ? Emperor : Calverin;
        // The remainders spread the units over cells 2 to 61 on both axes, inside the 64-cell map.
        const int unit = placeUnit(game, house, types[i % 8], 2 + (i * 7) % 60, 2 + (i * 13) % 60);
        Entity& e = game.entities[static_cast<size_t>(unit)];
        if (i % 5 == 0) {
            e.mode = i % 2 == 0 ? Ambush : Guard;
            // The largest i to get here is 115, giving 245, so the value fits in eight bits
            // without wrapping.
            e.guardScan = static_cast<uint8_t>(130 + i);
        } else {
            orderMove(game, unit, {(i * 29) % 64, (i * 17) % 64});
        }
        if (i % 11 == 0) {
            e.hp = 0;
            e.wreckCounter = 4;
        }
    }
    return game;
}

// Gives every unit whose order ended a new one, the same in every copy.
void reorder(Game& game) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        Entity& e = game.entities[i];
        // Here i counts entities, and three structures come before the units, so this is not the
        // same fifth that busyBattle left without orders.
        if (e.isStructure || !e.isAlive() || e.moveOrdered || e.mode == Ambush || i % 5 == 0) continue;
        // The destination depends only on the tick and the index. Drawing it from the generator
        // would change the state that is being compared.
        orderMove(game, static_cast<int>(i), {(game.tick * 7 + static_cast<int>(i) * 3) % 64, (game.tick + static_cast<int>(i) * 11) % 64});
    }
}

TEST(Determinism, CopiesAdvancedSideBySideStayIdentical) {
    CampaignFixture campaign;
    Game first = busyBattle(campaign.campaign());
    Game second = first;
    // Stays empty until tick 300, when it takes over a copy of the first battle; until then the
    // loop skips it.
    Game third(&campaign.campaign());
    for (int t = 1; t <= 600; ++t) {
        for (Game* g : {&first, &second, &third}) {
            if (g == &third && t <= 300) continue;
            g->runTick();
            if (t % 40 == 0) reorder(*g);
        }
        if (t == 300) {
            // A copy mid-battle, and the state moved into another Game as a load does.
            Game scratch = first;
            // Moves from a scratch copy because first has to go on running after this. No orders
            // are due at tick 300, so third misses none.
            third = std::move(scratch);
        }
        if (t % 50 == 0) {
            // The cast limits the comparison to the GameState part of each Game.
            ASSERT_EQ(static_cast<const GameState&>(first), static_cast<const GameState&>(second)) << "tick " << t;
            if (t > 300) {
                ASSERT_EQ(static_cast<const GameState&>(first), static_cast<const GameState&>(third)) << "tick " << t;
            }
        }
    }
    EXPECT_EQ(first.tick, 600);
    EXPECT_EQ(first.result, Running);
    // The battle really moved and drew from the generator.
    EXPECT_NE(first.rng, 0x37f4b3u);
    int moved = 0;
    const Game start = busyBattle(campaign.campaign());
    for (size_t i = 0; i < start.entities.size(); ++i) {
        if (start.entities[i].cell() != first.entities[i].cell()) ++moved;
    }
    EXPECT_GT(moved, 50);
}

}  // namespace
}  // namespace zerl
