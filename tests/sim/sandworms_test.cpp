/*
 * Checks how sandworms pick, bite and digest prey, and how vehicles crush infantry, on a small map
 * with rock in the west. Each case builds a new Desert, places units by cell, then either calls
 * one pass directly (updateSandworm or crushPass) or runs whole ticks. Direct calls expose a
 * single decision, while ticks are used where a bite or a drive takes time. Results are read from
 * the entities and the shot list, where a bite sits between the decision and the meal. The index
 * from placeUnit is what names a unit in targets, shooters and lookups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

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
using testing::runTicks;

constexpr uint8_t rock = 133;

// The index must be one that placeUnit returned. The -1 of an empty target would become a huge
// unsigned offset.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// A 32-cell desert with rock in its western third and the two sides' yards.
struct Desert {
    // Must stay declared before game: members are initialized in declaration order, and the
    // initializer of game already uses campaign.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    Desert() {
        game.mission = 2;
        paintTerrain(game, 0, 0, 10, 32, rock);
        placeStructure(game, Calverin, ConstructionYard, 1, 1);
        placeStructure(game, Emperor, ConstructionYard, 1, 28);
        game.explored.assign(game.explored.size(), 1);
    }
    // Places a worm that hunts freely. The guard test below replaces the mode with AreaGuard.
    int worm(int x, int y) {
        const int w = placeUnit(game, Sodrin, Sandworm, x, y);
        at(game, w).mode = Hunt;
        return w;
    }
};

TEST(Sandworms, PreyIsWeighedByKindMotionAndDistance) {
    struct Case {
        std::string label;
        int nearType;
        bool nearMoving;
        int farType;
        bool farMoving;
        bool farWins;
    };
    const Case cases[] = {
        {"a moving motorcycle 4 cells off beats a standing tank next to the worm", Tank, false, Motorcycle, true, true},
        {"a standing motorcycle 4 cells off loses to it", Tank, false, Motorcycle, false, false},
        {"infantry weighs least", Soldier, false, Tank, false, true},
    };
    for (const Case& c : cases) {
        Desert d;
        // With the worm at x 20, the near prey at x 21 is one cell away and the far prey at x 24
        // is four.
        const int w = d.worm(20, 16);
        const int near = placeUnit(d.game, Calverin, c.nearType, 21, 16);
        const int far = placeUnit(d.game, Calverin, c.farType, 24, 16);
        for (auto [unit, moving] : {std::pair{near, c.nearMoving}, std::pair{far, c.farMoving}}) {
            if (!moving) continue;
            // Fakes a step in progress without running a tick. The previous cell is set to the
            // current one, so the unit counts as moving while its distance to the worm stays as
            // placed.
            at(d.game, unit).stepTicks = at(d.game, unit).stepCountdown = 20;
            at(d.game, unit).prevX = at(d.game, unit).x;
            at(d.game, unit).prevY = at(d.game, unit).y;
        }
        d.game.updateSandworm(w);
        EXPECT_EQ(at(d.game, w).target, c.farWins ? far : near) << c.label;
        // Choosing prey and setting off happen in the same update, so a step is already under way.
        EXPECT_GT(at(d.game, w).stepCountdown, 0) << c.label;
    }
}

TEST(Sandworms, AWormEatsOnSandButNeverOnRock) {
    struct Case {
        std::string label;
        int x;
        bool eaten;
    };
    const Case cases[] = {{"a soldier on the sand", 16, true}, {"a soldier on the rock", 8, false}};
    for (const Case& c : cases) {
        Desert d;
        const int w = d.worm(20, 16);
        const int soldier = placeUnit(d.game, Calverin, Soldier, c.x, 16);
        bool bitten = false;
        // Stops on the tick the soldier dies. On rock it must survive all 400 ticks, which gives
        // the worm ample time to make a mistake.
        for (int t = 0; t < 400 && at(d.game, soldier).isAlive(); ++t) {
            d.game.runTick();
            EXPECT_FALSE(isRockTerrain(d.game.terrain[static_cast<size_t>(d.game.cellIndex(at(d.game, w).cell()))])) << c.label;
            // Collected on every tick, because a bite leaves the shot list again and could be
            // missed by a look after the loop.
            for (const Shot& s : d.game.shots) bitten = bitten || s.kind == WormBite;
        }
        EXPECT_EQ(!at(d.game, soldier).isAlive(), c.eaten) << c.label;
        EXPECT_EQ(bitten, c.eaten) << c.label;
        EXPECT_EQ(at(d.game, w).meals, c.eaten ? 1 : 0) << c.label;
    }
}

TEST(Sandworms, ABiteIsAShotOfSixTicksAndAWormWithoutPreyWaits) {
    Desert d;
    const int w = d.worm(20, 16);
    const int tank = placeUnit(d.game, Calverin, Tank, 20, 16);
    // Worm and tank share a cell, so a single update is enough to bite. The worm lets go of its
    // target at once, and the shot alone carries the prey from here on.
    d.game.updateSandworm(w);
    ASSERT_EQ(d.game.shots.size(), 1u);
    const Shot& bite = d.game.shots[0];
    EXPECT_EQ(bite.kind, WormBite);
    EXPECT_EQ(bite.duration, 6);
    EXPECT_EQ(bite.target, tank);
    // Shots aim at the middle of a cell: column 20 gives 20.5.
    EXPECT_FLOAT_EQ(bite.toX, 20.5f);
    EXPECT_EQ(at(d.game, w).reload, 7);
    EXPECT_EQ(at(d.game, w).target, -1);

    // Still sated: no bite before readyTick - 6.
    Desert sated;
    const int full = sated.worm(20, 16);
    placeUnit(sated.game, Calverin, Tank, 20, 16);
    // A bite needs tick + 6 to reach readyTick. At tick 0 that sum is 6, one short of 7.
    at(sated.game, full).readyTick = 7;
    sated.game.updateSandworm(full);
    EXPECT_TRUE(sated.game.shots.empty());

    Desert empty;
    const int alone = empty.worm(20, 16);
    placeUnit(empty.game, Calverin, Tank, 5, 16);  // on rock
    empty.game.updateSandworm(alone);
    EXPECT_EQ(at(empty.game, alone).target, -1);
    // Finding no prey sets a longer wait than a bite does, 25 against 7.
    EXPECT_EQ(at(empty.game, alone).reload, 25);
}

// A guarding worm hunts within 10 cells of its post (its destination): past
// that it drops its prey and heads back, and back home it hunts again.
TEST(Sandworms, AGuardingWormTurnsBackToItsPost) {
    struct Case {
        const char* label;
        int x;
        bool returning;
        bool returningAfter;
        bool hunts;  // keeps the prey and steps toward it, else steps west to the post
    };
    // The post is at x 14, so x 25 is 11 cells out and x 24 is 10. The row at x 20 is only 6 cells
    // out yet keeps retreating: once set, returning holds until the worm is home.
    const Case cases[] = {
        {"eleven cells out it turns back", 25, false, true, false},
        {"ten cells out it still hunts", 24, false, false, true},
        {"on its way back it keeps going", 20, true, true, false},
        {"back at its post it hunts again", 14, true, false, true},
    };
    for (const Case& c : cases) {
        Desert d;
        const int w = d.worm(c.x, 16);
        Entity& worm = at(d.game, w);
        worm.mode = AreaGuard;
        worm.destX = 14;
        worm.destY = 16;
        worm.returning = c.returning;
        // The prey is 13 cells from the post in every row, and the worm at x 24 still hunts it, so
        // the limit applies to the worm's own distance. It also lies east of every start, which
        // makes the direction of the step reveal the decision.
        const int prey = placeUnit(d.game, Calverin, MobileBase, 27, 16);
        worm.target = prey;
        d.game.updateSandworm(w);
        const Entity& after = at(d.game, w);
        EXPECT_EQ(after.returning, c.returningAfter) << c.label;
        EXPECT_EQ(after.target, c.hunts ? prey : -1) << c.label;
        // One update already changes the cell, since a step claims its new cell when it starts.
        EXPECT_EQ(after.cell(), (Cell{c.x + (c.hunts ? 1 : -1), 16})) << c.label;
    }
}

// A worm that has eaten rests: `reload` 26 and no bite until `tick` + 6
// reaches `readyTick`, 52 ticks after the meal. A bite whose prey got away
// costs it only the reload of 16. The third meal is its last.
TEST(Sandworms, AfterAMealTheWormRestsAndTheThirdMealIsItsLast) {
    struct Case {
        const char* label;
        int mealsBefore;
        bool preyEscapes;
        int meals;
        int reload;
        bool fed;
        bool dies;
    };
    const Case cases[] = {
        {"a meal", 0, false, 1, 26, true, false},
        {"a second meal", 1, false, 2, 26, true, false},
        {"the third meal is its last", 2, false, 3, 26, true, true},
        {"the prey was lifted away", 0, true, 0, 16, false, false},
    };
    for (const Case& c : cases) {
        Desert d;
        const int w = d.worm(20, 16);
        // Earlier meals are set directly instead of being played out, so each row needs only one
        // bite.
        at(d.game, w).meals = c.mealsBefore;
        const int prey = placeUnit(d.game, Calverin, MobileBase, 20, 16);  // unarmed, it stays put
        d.game.runTick();
        ASSERT_EQ(d.game.shots.size(), 1u) << c.label;
        ASSERT_EQ(d.game.shots[0].kind, WormBite) << c.label;
        // Set while the bite is already on its way, so the prey is lost at the landing and not
        // when the worm chooses.
        if (c.preyEscapes) at(d.game, prey).carried = true;
        // The bite of six ticks lands after the units move on the sixth tick from now.
        runTicks(d.game, 5);
        EXPECT_TRUE(at(d.game, prey).isAlive()) << c.label;
        d.game.runTick();
        // Read after the tick in which the bite lands. The rest is counted from this value.
        const int mealTick = d.game.tick;
        EXPECT_EQ(at(d.game, prey).isAlive(), !c.fed) << c.label;
        const Entity& worm = at(d.game, w);
        EXPECT_EQ(worm.meals, c.meals) << c.label;
        EXPECT_EQ(worm.reload, c.reload) << c.label;
        // A missed bite leaves readyTick at 0, so the worm is not treated as sated.
        EXPECT_EQ(worm.readyTick, c.fed ? mealTick + 52 : 0) << c.label;
        EXPECT_EQ(worm.isAlive(), !c.dies) << c.label;
        EXPECT_EQ(d.game.shots[0].killEffect, c.fed) << c.label;
        // Only a worm that has eaten and still lives has a rest to measure.
        if (!c.fed || c.dies) continue;

        // The next prey on its cell: the rest of 26 ticks runs out, then it
        // waits for readyTick - 6, and bites on the 46th tick after the meal.
        const int next = placeUnit(d.game, Calverin, MobileBase, 20, 16);
        // Matches the target as well as the kind, so the earlier bite on the first prey cannot be
        // taken for a new one.
        auto bitten = [&]() {
            return std::any_of(d.game.shots.begin(), d.game.shots.end(),
                               [&](const Shot& s) { return s.kind == WormBite && s.target == next; });
        };
        runTicks(d.game, 26);
        EXPECT_EQ(at(d.game, w).reload, 0) << c.label;
        // 26 + 19 makes 45 ticks since the meal. Then tick + 6 is mealTick + 51, one short of
        // readyTick, and the next tick closes the gap.
        runTicks(d.game, 19);
        EXPECT_FALSE(bitten()) << c.label << ": still sated";
        d.game.runTick();
        EXPECT_EQ(d.game.tick, mealTick + 46);
        EXPECT_TRUE(bitten()) << c.label;
    }
}

TEST(Crushing, VehiclesRunOverInfantryOfTheOtherSide) {
    struct Case {
        std::string label;
        int tankHouse;
        int soldierHouse;
        bool immortal;
        bool crushed;
    };
    // Calverin is the player's side here, so the immortal row has an Emperor tank meet a Calverin
    // soldier.
    const Case cases[] = {
        {"a player tank crushes a computer soldier", Calverin, Emperor, false, true},
        {"a computer tank crushes a player soldier", Emperor, Calverin, false, true},
        {"not while the player is immortal", Emperor, Calverin, true, false},
        {"the player's own soldier is spared", Calverin, Calverin, false, false},
    };
    for (const Case& c : cases) {
        Desert d;
        d.game.immortal = c.immortal;
        const int tank = placeUnit(d.game, c.tankHouse, Tank, 14, 16);
        const int soldier = placeUnit(d.game, c.soldierHouse, Soldier, 17, 16);
        // The way from x 14 to x 22 along row 16 leads through the soldier's cell at x 17.
        orderMove(d.game, tank, {22, 16});
        at(d.game, soldier).mode = Idle;
        bool crushSound = false;
        // Ends on the tick of the crush, so the facing compared below is the one the tank had as
        // it ran the soldier over. Spared soldiers use up all 200 ticks.
        for (int t = 0; t < 200 && at(d.game, soldier).isAlive(); ++t) {
            d.game.runTick();
            crushSound = crushSound || d.game.crushSound;
        }
        EXPECT_EQ(!at(d.game, soldier).isAlive(), c.crushed) << c.label;
        if (c.crushed) {
            EXPECT_TRUE(crushSound) << c.label;
            // A deathTick of 0 or more marks a body left on the ground. The saboteur below leaves
            // none and keeps a negative value.
            EXPECT_GE(at(d.game, soldier).deathTick, 0) << c.label;
            EXPECT_EQ(at(d.game, soldier).facing, at(d.game, tank).facing) << c.label;
        }
    }
}

// A saboteur run over blows up: a plain picture at the crush cell, which
// plays for the 12 ticks of any effect record.
TEST(Crushing, ACrushedSaboteurBlowsUp) {
    Desert d;
    const int tank = placeUnit(d.game, Calverin, Tank, 14, 16);
    const int saboteur = placeUnit(d.game, Emperor, Saboteur, 17, 16);
    orderMove(d.game, tank, {22, 16});
    at(d.game, saboteur).mode = Idle;
    bool crushSound = false;
    for (int t = 0; t < 200 && at(d.game, saboteur).isAlive(); ++t) {
        d.game.runTick();
        crushSound = crushSound || d.game.crushSound;
    }
    ASSERT_FALSE(at(d.game, saboteur).isAlive());
    EXPECT_EQ(d.game.soundRequest, 7) << "the blast is heard";
    EXPECT_FALSE(crushSound) << "no crunch for a saboteur";
    EXPECT_LT(at(d.game, saboteur).deathTick, 0) << "no body to lie there";
    // Searches again on every call, because running ticks changes the shot list. The reference b
    // taken from it is read only before the next tick.
    auto blast = [&]() -> const Shot* {
        for (const Shot& s : d.game.shots)
            if (s.target == saboteur && s.kind == Effect) return &s;
        return nullptr;
    };
    ASSERT_NE(blast(), nullptr);
    EXPECT_EQ(at(d.game, saboteur).cell(), (Cell{17, 16})) << "it stood still under the tank";
    const Shot& b = *blast();
    // Start and end are both the middle of cell (17, 16), so the picture stays in place.
    EXPECT_FLOAT_EQ(b.fromX, 17.5f);
    EXPECT_FLOAT_EQ(b.fromY, 16.5f);
    EXPECT_FLOAT_EQ(b.toX, 17.5f);
    EXPECT_FLOAT_EQ(b.toY, 16.5f);
    EXPECT_EQ(b.shooter, saboteur);
    EXPECT_FALSE(b.killEffect);
    EXPECT_FALSE(b.delayed);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.elapsed, 0);
    // A duration of 0 does not end the effect early: the record is still listed after 11 ticks and
    // gone after 12.
    EXPECT_EQ(b.duration, 0);
    runTicks(d.game, 11);
    EXPECT_NE(blast(), nullptr) << "still showing after 11 ticks";
    d.game.runTick();
    EXPECT_EQ(blast(), nullptr) << "gone after 12";
}

TEST(Crushing, ALungeOntoAVacatedCellCompletesTheMove) {
    Desert d;
    const int tank = placeUnit(d.game, Calverin, Tank, 14, 16);
    Entity& t = at(d.game, tank);
    // In a lunge, prevX and prevY hold the cell being lunged onto, while the unit still occupies
    // its old one. With nobody at (15, 16) the tank takes that cell and its countdown runs on from
    // 10.
    t.reversing = true;
    t.prevX = 15;
    t.prevY = 16;
    t.stepTicks = 20;
    t.stepCountdown = 10;
    d.game.crushPass(tank);
    EXPECT_FALSE(at(d.game, tank).reversing);
    EXPECT_EQ(at(d.game, tank).cell(), (Cell{15, 16}));
    EXPECT_EQ(at(d.game, tank).stepCountdown, 10);

    // A unit it may not crush on the lunge cell makes it back off.
    Desert blocked;
    const int other = placeUnit(blocked.game, Calverin, Tank, 14, 16);
    placeUnit(blocked.game, Emperor, Tank, 15, 16);
    Entity& o = at(blocked.game, other);
    o.reversing = true;
    o.prevX = 15;
    o.prevY = 16;
    o.stepTicks = 20;
    o.stepCountdown = 14;
    o.facing = 64;
    // The Emperor tank holds the lunge cell, so the unit stays at x 14, its countdown drops from
    // 14 to 7 and its facing swings from 64 to 192.
    blocked.game.crushPass(other);
    EXPECT_FALSE(at(blocked.game, other).reversing);
    EXPECT_EQ(at(blocked.game, other).cell(), (Cell{14, 16}));
    EXPECT_EQ(at(blocked.game, other).stepCountdown, 7);
    EXPECT_EQ(at(blocked.game, other).facing, 192);
}

TEST(Crushing, InfantryAddedOrReplacedSinceTheLastPassIsSeen) {
    Desert d;
    const int tank = placeUnit(d.game, Calverin, Tank, 14, 16);
    // This first pass finds no infantry. The second must not rely on what it gathered, since the
    // soldier arrives in between with no tick run.
    d.game.crushPass(tank);
    const int late = placeUnit(d.game, Emperor, Soldier, 14, 16);  // appended within the same tick
    d.game.crushPass(tank);
    EXPECT_FALSE(at(d.game, late).isAlive());

    // A battle assigned over this one starts the list over, even at the same
    // tick and size.
    Desert before;
    const int crusher = placeUnit(before.game, Calverin, Tank, 14, 16);
    placeUnit(before.game, Emperor, Tank, 20, 20);
    before.game.crushPass(crusher);
    // Built in the same order as before, so crusher and soldier are valid indices in both games.
    // Only the second unit differs: a soldier under the tank instead of a distant tank.
    Desert after;
    placeUnit(after.game, Calverin, Tank, 14, 16);
    const int soldier = placeUnit(after.game, Emperor, Soldier, 14, 16);
    // Copied before the assignment below replaces the battle, so it still holds the old one for
    // the last check.
    Game loaded = before.game;
    before.game = after.game;
    before.game.crushPass(crusher);
    EXPECT_FALSE(at(before.game, soldier).isAlive());

    // So does a state moved in as a save is loaded.
    loaded.crushPass(crusher);
    // Replaces only the GameState part, and whatever Game itself adds stays as it was. The pass
    // must therefore notice the new entities by itself. after.game is not read again once moved
    // from.
    static_cast<GameState&>(loaded) = std::move(static_cast<GameState&>(after.game));
    loaded.crushPass(crusher);
    EXPECT_FALSE(at(loaded, soldier).isAlive());
}

}  // namespace
}  // namespace zerl
