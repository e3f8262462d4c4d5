/*
 * Checks how units choose and time their steps, from the pure timing functions up to whole
 * journeys run tick by tick. A large random comparison holds the row search to the choices of the
 * plain queue search, and the other tests call stepTowards on small hand-made maps. That call
 * takes a goal, the distance at which to stop and a flag for seeking spice, and it changes the
 * unit in place: cell, previous cell, facing and step countdown. Tests that call it repeatedly
 * clear the countdown themselves, whereas those using runTick let it run down.
 */
#include "sim/pathfinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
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

Entity& unitAt(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

TEST(StepTiming, FacingOfAStepVector) {
    struct Case {
        int dx, dy, facing;
    };
    // A full turn is 256, clockwise from north, so each eighth is 32. A vector three times as long
    // one way as the other snaps to the axis: (3, -1) gives 64. At two to one it stays diagonal:
    // (2, -1) gives 32. The zero vector gives 224, the same as (-1, -1).
    const Case cases[] = {{0, -1, 0},  {1, 0, 64},   {0, 1, 128},  {-1, 0, 192}, {1, -1, 32}, {1, 1, 96},
                          {-1, 1, 160}, {-1, -1, 224}, {3, -1, 64}, {1, -3, 0},   {2, -1, 32}, {0, 0, 224}};
    for (const Case& c : cases) EXPECT_EQ(facingOfStep(c.dx, c.dy), c.facing) << c.dx << "," << c.dy;
}

TEST(StepTiming, VehicleTicksByTerrainClass) {
    struct Case {
        int type;
        uint8_t terrain;
        bool onSlab, diagonal, turned;
        int ticks;
    };
    // The low bits of a rock byte matter: the jeep needs 20 ticks on 128 but 15 on 131, which
    // differs just in its two lowest bits. A slab brings the tank down to 14 on 130.
    const Case cases[] = {
        {Tank, sandTerrain, false, false, false, 21},  {HeavyTank, sandTerrain, false, true, false, 27},
        {Devastator, pavedTerrain, false, false, false, 21}, {Tank, 130, true, false, false, 14},
        {Jeep, 60, false, false, false, 20},  // flat rock bounces the jeep
        {Jeep, 128, false, false, false, 20}, {Jeep, 131, false, false, false, 15},
        {Launcher, 130, false, false, false, 17},  // one low bit: open ground
        {Harvester, 180, false, false, true, 17},  // soft, with the harvester's turn
        {Motorcycle, 150, false, true, true, 21},  {MobileBase, 200, false, true, false, 24},
        {Harvester, sandTerrain, false, false, false, 17},  // the speed stat plays no part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vehicleStepTime(c.type, c.terrain, c.onSlab, c.diagonal, c.turned), c.ticks)
            << c.type << " on " << int(c.terrain);
    }
}

// The row search must choose exactly the step of the plain breadth-first
// search, on any board: crowded or open, walled-off goals, footprints at the
// map's edge, every neighbour order and mover.
TEST(Pathfinding, RowSearchChoosesTheQueueSearchesStep) {
    // The fixed seed makes a failing round repeatable with the same standard library.
    // Distributions may differ between libraries, so the totals at the end are checked as bounds
    // and not as exact counts.
    std::mt19937 random(20260101);
    int compared = 0;
    int stepsTaken = 0;
    for (int round = 0; round < 4000; ++round) {
        const int n = round % 3 == 0 ? 32 : 64;
        std::uniform_int_distribution<int> coordinate(0, n - 1);
        std::uniform_int_distribution<int> percent(0, 99);
        const int density = percent(random) / 2;
        // Two layouts are in use: terrain has n cells to a row, while the blocked grid has
        // pathGridSide to a row whatever the map size. Mixing the strides up would read the wrong
        // cells.
        std::vector<uint8_t> terrain(static_cast<size_t>(n * n), sandTerrain);
        PathGrid blocked;
        blocked.fill(0);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // One roll settles the cell. With a density of 20, rolls 0 to 19 block it, 20 to
                // 27 make boulders, 28 to 35 make rock and the rest leave sand. Density is at most
                // 49, so the bands always fit below 100.
                const int roll = percent(random);
                if (roll < density) blocked[static_cast<size_t>(y * pathGridSide + x)] = 1;
                else if (roll < density + 8) terrain[static_cast<size_t>(y * n + x)] = 100;
                else if (roll < density + 16) terrain[static_cast<size_t>(y * n + x)] = 130;
            }
        }
        StepQuery q;
        // The query holds a pointer, so the start and goal walls written into the grid further
        // down are seen by both searches.
        q.blocked = &blocked;
        q.terrain = terrain.data();
        q.mapSize = n;
        // Gives 0 in about a third of the rounds and otherwise 1 or 3 with equal chance.
        q.stopMask = static_cast<uint8_t>(percent(random) % 3 == 0 ? 0 : percent(random) % 2 == 0 ? 1 : 3);
        const int sx = coordinate(random);
        const int sy = coordinate(random);
        q.start = sy * pathGridSide + sx;
        // The mover occupies its own cell, so both searches have to cope with a start that is
        // marked as blocked.
        blocked[static_cast<size_t>(q.start)] = 1;
        const int width = 1 + percent(random) % 3;
        const int height = 1 + percent(random) % 3;
        q.goalX0 = coordinate(random);
        q.goalY0 = coordinate(random);
        // About half of the goals are forced to one column, and the others may be up to three
        // wide. The clamp cuts footprints at the map's edge: on a 32-cell map, a goal starting at
        // 31 with width 3 ends at 31, not 33.
        q.goalX1 = std::min(q.goalX0 + (percent(random) < 50 ? 0 : width - 1), n - 1);
        q.goalY1 = std::min(q.goalY0 + (percent(random) < 50 ? 0 : height - 1), n - 1);
        // The goal cells themselves are blocked along with the ring around them, so the search can
        // at best get near. Cells beyond the map are skipped, since their index would hit another
        // row or fall outside the grid.
        if (percent(random) < 20) {  // a walled-off goal
            for (int y = q.goalY0 - 1; y <= q.goalY1 + 1; ++y)
                for (int x = q.goalX0 - 1; x <= q.goalX1 + 1; ++x)
                    if (x >= 0 && y >= 0 && x < n && y < n && y * pathGridSide + x != q.start)
                        blocked[static_cast<size_t>(y * pathGridSide + x)] = 1;
        }
        for (int k = 0; k < 8; ++k) q.order[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        const int front = percent(random) % 9;
        // Moves one neighbour to the head and keeps the others in order: front 3 gives 3, 0, 1, 2,
        // 4, 5, 6, 7. A front of 8 leaves the natural order.
        if (front < 8) std::rotate(q.order.begin(), q.order.begin() + front, q.order.begin() + front + 1);
        // The gap between the start and the goal rectangle along one axis: 3 for a start at 2 and
        // a goal from 5, 2 for a start at 9 and a goal ending at 7, and 0 within its span.
        const int dx = sx < q.goalX0 ? q.goalX0 - sx : std::max(sx - q.goalX1, 0);
        const int dy = sy < q.goalY0 ? q.goalY0 - sy : std::max(sy - q.goalY1, 0);
        q.best = std::max(dx, dy);
        q.stopDistance = percent(random) % 3;
        // Already within the stop distance, so there is no step to choose and the round does not
        // count as compared.
        if (q.best <= q.stopDistance) continue;
        const int expected = firstStepByQueue(q);
        ASSERT_EQ(firstStepByRows(q), expected) << "round " << round;
        ++compared;
        // A search that finds no useful step returns the start cell itself.
        if (expected != q.start) ++stepsTaken;
    }
    // These bounds keep the comparison from passing emptily: most rounds must be compared, over
    // half of those must yield a step, and at least one must yield none.
    EXPECT_GT(compared, 3000);
    EXPECT_GT(stepsTaken, compared / 2);
    EXPECT_LT(stepsTaken, compared);
}

TEST(Pathfinding, TiesGoToTheFirstNeighbourInSearchOrder) {
    // A wall of five cells between the unit and its goal: east and west
    // detours are equally long, and the east one is met first.
    struct Case {
        int wallY;
        Cell goal;
    };
    // The wall ends at x 3 and x 7, so a unit at x 5 has to pass at x 2 or x 8, three columns away
    // on either side. Having goals both below and above shows that east wins the tie whichever way
    // the unit is heading.
    const Case cases[] = {{7, {5, 9}}, {3, {5, 1}}};
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        for (int x = 3; x <= 7; ++x) placeStructure(game, Calverin, Wall, x, c.wallY);
        const int tank = placeUnit(game, Calverin, Tank, 5, 5);
        orderMove(game, tank, c.goal);
        ASSERT_TRUE(game.stepTowards(unitAt(game, tank), c.goal, 0, false));
        EXPECT_EQ(unitAt(game, tank).cell(), (Cell{6, 5})) << "wall at " << c.wallY;
        EXPECT_EQ(unitAt(game, tank).prevX, 5);
    }
}

TEST(Pathfinding, OrderedUnitsTryTheGoalwardNeighbourFirst) {
    CampaignFixture campaign;
    for (bool ordered : {true, false}) {
        Game game = makeGame(campaign.campaign(), 32);
        const int tank = placeUnit(game, Calverin, Tank, 5, 5);
        unitAt(game, tank).moveOrdered = ordered;
        ASSERT_TRUE(game.stepTowards(unitAt(game, tank), {9, 7}, 0, false));
        // From (5, 5) the goal (9, 7) is four steps away through either (6, 6) or (6, 5). The
        // vector (4, 2) points south-east, so the ordered unit tries that diagonal first, while
        // the other keeps the usual order and goes east.
        EXPECT_EQ(unitAt(game, tank).cell(), ordered ? (Cell{6, 6}) : (Cell{6, 5})) << ordered;
        EXPECT_EQ(unitAt(game, tank).facing, ordered ? 96 : 64);
    }
}

TEST(Pathfinding, WhoCrossesBouldersAndRock) {
    struct Case {
        int house;
        int type;
        uint8_t column;  // the terrain of the column x = 10
        bool steps;
    };
    const Case cases[] = {
        {Calverin, Soldier, 100, true},  {Calverin, Tank, 100, false}, {Calverin, Harvester, 165, false},
        {Sodrin, Sandworm, 165, false},  {Sodrin, Sandworm, 130, false}, {Sodrin, Sandworm, sandTerrain, true},
        {Calverin, Tank, 130, true},     {Calverin, Trooper, 130, true},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        // The column runs the full height of the map, so there is no way round it. A unit that
        // cannot enter it is already as near as it can get at x 9, and stepTowards returns false.
        paintTerrain(game, 10, 0, 1, 32, c.column);
        const int unit = placeUnit(game, c.house, c.type, 9, 5);
        unitAt(game, unit).moveOrdered = true;
        EXPECT_EQ(game.stepTowards(unitAt(game, unit), {12, 5}, 0, false), c.steps) << c.type << " over " << int(c.column);
        EXPECT_EQ(unitAt(game, unit).x, c.steps ? 10 : 9);
    }
}

TEST(Pathfinding, AWalledOffGoalIsApproachedAsFarAsItCanBe) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) placeStructure(game, Emperor, Wall, 15 + dx, 15 + dy);
    const int tank = placeUnit(game, Calverin, Tank, 10, 15);
    orderMove(game, tank, {15, 15});
    int steps = 0;
    // The cap on steps keeps a unit that wanders to and fro from looping forever. Clearing the
    // countdown lets the next step begin without running ticks.
    while (game.stepTowards(unitAt(game, tank), {15, 15}, 0, false) && steps < 20) {
        unitAt(game, tank).stepCountdown = 0;
        ++steps;
    }
    // The walls fill 14 to 16, so the tank goes 11, 12, 13 and stops beside them, two cells from
    // the goal.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(chebyshevDistance(unitAt(game, tank).cell(), {15, 15}), 2);
}

TEST(Pathfinding, ArrivedOrBoxedInUnitsDoNotStep) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Calverin, Tank, 4, 4);
    EXPECT_FALSE(game.stepTowards(unitAt(game, tank), {4, 4}, 0, false));
    // The third argument is the distance that already counts as arrived: (5, 5) is one cell away
    // and needs no step, while (6, 4) further down is two away and gets one.
    EXPECT_FALSE(game.stepTowards(unitAt(game, tank), {5, 5}, 1, false));
    // Column 40 lies outside the 32-cell map, and such a goal gives no step.
    EXPECT_FALSE(game.stepTowards(unitAt(game, tank), {40, 4}, 0, false));
    EXPECT_TRUE(game.stepTowards(unitAt(game, tank), {6, 4}, 1, false));
    EXPECT_EQ(unitAt(game, tank).cell(), (Cell{5, 4}));
}

TEST(Pathfinding, AVehicleLungesAtCrushableInfantry) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    placeUnit(game, Ilvex, Soldier, 6, 5);
    orderMove(game, tank, {9, 5});
    ASSERT_TRUE(game.stepTowards(unitAt(game, tank), {9, 5}, 0, false));
    const Entity& t = unitAt(game, tank);
    EXPECT_TRUE(t.reversing);
    EXPECT_EQ(t.cell(), (Cell{5, 5}));
    // The tank stays on its own cell, and the step is recorded as if it were coming back from the
    // soldier's cell at x 6.
    EXPECT_EQ(t.prevX, 6);
    EXPECT_EQ(t.stepTicks, 26);  // the lunge is timed like the step, turn included

    // An own soldier is in the way instead, and the tank goes round him.
    Game other = makeGame(campaign.campaign(), 32);
    // The enemy soldier was lunged at from this same position, so the soldier's house is the one
    // difference that sends the tank round him.
    const int tank2 = placeUnit(other, Calverin, Tank, 5, 5);
    placeUnit(other, Calverin, Soldier, 6, 5);
    orderMove(other, tank2, {9, 5});
    ASSERT_TRUE(other.stepTowards(unitAt(other, tank2), {9, 5}, 0, false));
    EXPECT_FALSE(unitAt(other, tank2).reversing);
    EXPECT_NE(unitAt(other, tank2).cell(), (Cell{6, 5}));
}

TEST(StepTiming, StepTicksByMoverAndGround) {
    struct Case {
        int type;
        uint8_t ground;  // terrain of the cell stepped onto
        bool slab;       // a slab lies there
        Cell to;         // from (10, 10), facing east
        int ticks;
    };
    const Case cases[] = {
        {Tank, 128, false, {11, 10}, 21},  // rock with few seams drives like open ground
        {Tank, 128, true, {11, 10}, 14},   // a slab paves it
        {Tank, sandTerrain, true, {11, 10}, 21},  // a slab counts only on rock
        {Tank, 135, false, {11, 10}, 15},
        {Tank, sandTerrain, false, {11, 9}, 26},  // diagonal, and a turn
        {Harvester, sandTerrain, false, {11, 10}, 17},
        {Soldier, sandTerrain, false, {11, 10}, 60},  {Soldier, 130, false, {11, 10}, 40},
        {InfantrySquad, sandTerrain, false, {11, 11}, 90}, {Trooper, 130, false, {11, 11}, 24},
        {Saboteur, sandTerrain, false, {11, 10}, 34},  // 340 / speed 10
        {Sandworm, sandTerrain, false, {11, 10}, 14},  {Sandworm, sandTerrain, false, {11, 11}, 18},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        // Paints (11, 9) to (11, 11), the three cells that the table's steps can lead to.
        paintTerrain(game, 11, 9, 1, 3, c.ground);
        if (c.slab) placeStructure(game, Calverin, Slab, c.to.x, c.to.y);
        const int unit = placeUnit(game, c.type == Sandworm ? Sodrin : Calverin, c.type, 10, 10);
        unitAt(game, unit).facing = 64;
        // An ordered unit tries the neighbour towards its goal first, so it steps straight onto
        // the cell under test.
        unitAt(game, unit).moveOrdered = true;
        ASSERT_TRUE(game.stepTowards(unitAt(game, unit), c.to, 0, false)) << c.type;
        ASSERT_EQ(unitAt(game, unit).cell(), c.to) << c.type;
        EXPECT_EQ(unitAt(game, unit).stepTicks, c.ticks) << c.type << " onto " << int(c.ground) << (c.slab ? " slab" : "");
        EXPECT_EQ(unitAt(game, unit).stepCountdown, c.ticks);
        // The unit stands on the slab now, so only a search for slabs finds it.
        if (c.slab) {
            EXPECT_EQ(game.entityAt(c.to, true), unit);
        }
    }
}

TEST(Pathfinding, ARedirectHalfwayTakesHalfAStep) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    Entity& t = unitAt(game, tank);
    t.facing = 64;
    orderMove(game, tank, {9, 5});
    ASSERT_TRUE(game.stepTowards(t, {9, 5}, 0, false));
    ASSERT_EQ(t.stepTicks, 21);
    // The step has already put the tank on (6, 5), and the countdown says how far the drawing lags
    // behind. With 10 of 21 ticks left, 11/21 or 0.524 of the way is done.
    t.stepCountdown = 10;  // about halfway from (5, 5) to (6, 5)
    // Taken before the redirect, so that the later check can show the tank does not jump on screen
    // when it turns back.
    const float drawnBefore = static_cast<float>(t.x) + t.drawOffset(0).x;

    t.destX = 5;  // turned back
    game.redirectMidStep(t);
    EXPECT_EQ(t.cell(), (Cell{5, 5}));
    EXPECT_EQ(t.prevX, 6);
    EXPECT_EQ(t.facing, 192);
    // The way back is the part already covered, so it costs 11 ticks and not a full 21.
    EXPECT_EQ(t.stepTicks, 11);  // round(0.524 × 21)
    EXPECT_FLOAT_EQ(static_cast<float>(t.x) + t.drawOffset(0).x, drawnBefore);

    // A redirect that keeps the direction changes nothing.
    t.destX = 0;
    const Entity before = t;
    game.redirectMidStep(t);
    EXPECT_EQ(t, before);
}

TEST(Pathfinding, OrderedUnitsArriveWithTheirStepTiming) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Calverin, ConstructionYard, 20, 20);
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    orderMove(game, tank, {8, 5});
    std::vector<int> stepStarts;
    for (int i = 0; i < 70; ++i) {
        const int xBefore = unitAt(game, tank).x;
        game.runTick();
        // A unit's cell changes when a step starts, not when it ends, so this records the starts.
        // The third step begins at tick 48 and ends 21 ticks later, at 69, which is when the order
        // is dropped.
        if (unitAt(game, tank).x != xBefore) stepStarts.push_back(game.tick);
        if (game.tick == 68) {
            EXPECT_TRUE(unitAt(game, tank).moveOrdered);
        }
    }
    EXPECT_EQ(stepStarts, (std::vector<int>{1, 27, 48}));  // 26 with the turn, then 21 a cell
    EXPECT_EQ(unitAt(game, tank).cell(), (Cell{8, 5}));
    EXPECT_FALSE(unitAt(game, tank).moveOrdered);  // the order ended at tick 69
    EXPECT_EQ(unitAt(game, tank).mode, Guard);
}

TEST(Pathfinding, OrderedUnitsFindTheirWayAroundObstacles) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 64);
    // A ridge of boulders and a row of buildings with one gap at the far end.
    paintTerrain(game, 20, 0, 2, 50, 100);
    paintTerrain(game, 30, 14, 12, 10, 130);
    for (int y = 14; y < 24; y += 2) placeStructure(game, Emperor, Refinery, 30, y);
    placeStructure(game, Calverin, ConstructionYard, 2, 60);
    const std::pair<int, Cell> orders[] = {
        {placeUnit(game, Calverin, Tank, 10, 10), {45, 20}},
        {placeUnit(game, Calverin, Harvester, 10, 20), {50, 10}},
        {placeUnit(game, Calverin, Soldier, 15, 5), {25, 5}},
    };
    for (const auto& [unit, goal] : orders) orderMove(game, unit, goal);
    std::set<std::pair<int, int>> visited;
    for (int i = 0; i < 3000; ++i) {
        game.runTick();
        // Packs type and column into one number so that a set of pairs can hold all three values:
        // type 7 at x 45 becomes 70045. Columns stay below 64, so division and remainder by 10000
        // recover both.
        for (const auto& [unit, goal] : orders) visited.insert({unitAt(game, unit).type * 10000 + unitAt(game, unit).x, unitAt(game, unit).y});
    }
    for (const auto& [unit, goal] : orders) {
        EXPECT_EQ(unitAt(game, unit).cell(), goal) << "unit " << unit;
        EXPECT_FALSE(unitAt(game, unit).moveOrdered);
    }
    for (const auto& [key, y] : visited) {
        const int type = key / 10000;
        const Cell c{key % 10000, y};
        const uint8_t ground = game.terrain[static_cast<size_t>(game.cellIndex(c))];
        if (type != Soldier) {
            EXPECT_FALSE(isBoulderTerrain(ground)) << c.x << "," << c.y;
        }
        // A unit may be standing on a visited cell at the end; only a structure there shows that
        // someone drove through a building.
        const int there = game.entityAt(c, false);
        EXPECT_TRUE(there < 0 || !game.entities[static_cast<size_t>(there)].isStructure) << c.x << "," << c.y;
    }
}

TEST(Pathfinding, HuntersCloseOnStructuresAndChaseUnitsToTheirRange) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int factory = placeStructure(game, Emperor, Factory, 20, 10);  // 3 × 2
    const int hunter = placeUnit(game, Calverin, Tank, 10, 11);
    unitAt(game, hunter).mode = Hunt;
    unitAt(game, hunter).target = factory;
    int steps = 0;
    // The stop distance of 4 is passed in both hunts, or 3 in the second, but it holds back the
    // chase of a unit only. Against the structure the tank carries on until it touches the
    // footprint.
    while (game.stepTowards(unitAt(game, hunter), {20, 10}, 4, false) && steps < 30) {
        unitAt(game, hunter).stepCountdown = 0;
        ++steps;
    }
    // Next to the footprint, not within 4; the last step turns goal-ward.
    EXPECT_EQ(unitAt(game, hunter).cell(), (Cell{19, 10}));

    const int prey = placeUnit(game, Emperor, Jeep, 10, 20);
    const int chaser = placeUnit(game, Calverin, Tank, 2, 20);
    unitAt(game, chaser).target = prey;
    unitAt(game, chaser).moveOrdered = true;
    steps = 0;
    while (game.stepTowards(unitAt(game, chaser), {10, 20}, 3, false) && steps < 30) {
        unitAt(game, chaser).stepCountdown = 0;
        ++steps;
    }
    // The prey is eight cells off and the range is 3, so five steps take the chaser from x 2 to x
    // 7.
    EXPECT_EQ(unitAt(game, chaser).cell(), (Cell{7, 20}));
    EXPECT_EQ(steps, 5);
}

TEST(Pathfinding, HarvestersSeekSpice) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // Sets the spice amount and the matching terrain together, so that the two arrays agree for
    // the cell.
    auto addSpice = [&](Cell c) {
        game.spice[static_cast<size_t>(game.cellIndex(c))] = thinSpice;
        game.terrain[static_cast<size_t>(game.cellIndex(c))] = thinSpiceTerrain;
    };
    addSpice({6, 5});
    const int harvester = placeUnit(game, Calverin, Harvester, 5, 5);
    unitAt(game, harvester).destX = 6;
    // With the spice flag set the goal argument is noCell, and the harvester's own destination
    // names the spice it prefers.
    ASSERT_TRUE(game.stepTowards(unitAt(game, harvester), noCell, 0, true));
    EXPECT_EQ(unitAt(game, harvester).cell(), (Cell{6, 5}));
    EXPECT_EQ(unitAt(game, harvester).stepTicks, 33 - 6);  // a quarter turn onto its spice

    // A walled-off spice cell gives way to the first one the search meets.
    addSpice({20, 5});
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) placeStructure(game, Emperor, Wall, 20 + dx, 5 + dy);
    addSpice({12, 9});
    addSpice({12, 10});
    const int other = placeUnit(game, Calverin, Harvester, 12, 12);
    unitAt(game, other).destX = 20;
    unitAt(game, other).destY = 5;
    ASSERT_TRUE(game.stepTowards(unitAt(game, other), noCell, 0, true));
    // The harvester's destination is rewritten to the spice that was found. (12, 10) is two steps
    // away and (12, 9) three, so the nearer one wins.
    EXPECT_EQ(unitAt(game, other).destination(), (Cell{12, 10}));
    EXPECT_EQ(unitAt(game, other).cell(), (Cell{13, 11}));  // the goal-ward branch found it first

    // No spice to seek: no step.
    std::fill(game.spice.begin(), game.spice.end(), uint8_t{0});
    const int idle = placeUnit(game, Calverin, Harvester, 2, 28);
    unitAt(game, idle).destX = 2;
    unitAt(game, idle).destY = 28;
    EXPECT_FALSE(game.stepTowards(unitAt(game, idle), noCell, 0, true));
}

TEST(Pathfinding, FreeCellAroundScansFromTheBottomRight) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 10, 10);
    const Entity& y = game.entities[static_cast<size_t>(yard)];
    // The yard covers (10, 10) to (11, 11), so the ring runs from 9 to 12. The scan goes leftwards
    // along its bottom row, and each block below closes one more cell: by a soldier, by a
    // carryall's drop-off and by boulders.
    EXPECT_EQ(game.freeCellAround(y, 1), (Cell{12, 12}));
    placeUnit(game, Calverin, Soldier, 12, 12);
    // Looks the yard up again as entity 0 because adding the soldier may have moved the list and
    // left the earlier reference dangling.
    EXPECT_EQ(game.freeCellAround(game.entities[0], 1), (Cell{11, 12}));
    TransportMission drop;
    drop.state = CarryToCell;
    drop.to = {11, 12};
    game.transports.push_back(drop);
    EXPECT_EQ(game.freeCellAround(game.entities[0], 1), (Cell{10, 12}));
    paintTerrain(game, 10, 12, 1, 1, 100);
    EXPECT_EQ(game.freeCellAround(game.entities[0], 1), (Cell{9, 12}));

    const int corner = placeStructure(game, Calverin, ConstructionYard, 30, 30);
    placeUnit(game, Calverin, Soldier, 29, 31);
    // The yard fills the map's corner, so the ring's right column and bottom row lie off the map.
    // With (29, 31) taken, the scan moves up to (29, 30).
    EXPECT_EQ(game.freeCellAround(game.entities[static_cast<size_t>(corner)], 1), (Cell{29, 30}));
    // Distance 0 covers just the footprint, which the yard itself fills, so there is nothing to
    // return.
    EXPECT_EQ(game.freeCellAround(game.entities[static_cast<size_t>(corner)], 0), noCell);
}

TEST(Pathfinding, AirliftNeedsAPlayerVehicleWalledInByItsOwnBuildings) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) placeStructure(game, Calverin, Wall, 5 + dx, 5 + dy);
    orderMove(game, tank, {20, 20});
    // Walled in by its own walls but without an idle carryall: no airlift.
    EXPECT_FALSE(game.airliftIfUnreachable(tank, false));
    // A refused airlift must leave no half-made mission behind.
    EXPECT_TRUE(game.transports.empty());
    const int soldier = placeUnit(game, Calverin, Soldier, 25, 25);
    orderMove(game, soldier, {20, 20});
    EXPECT_FALSE(game.airliftIfUnreachable(soldier, false));
}

}  // namespace
}  // namespace zerl
