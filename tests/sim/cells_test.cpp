/*
 * Asks a Game about maps built cell by cell and compares the answers with values worked out by
 * hand, from fog, lookups and distances to spice tiles, ownership and storage. No tick is run, so
 * the state is what the placing helpers or direct writes left, plus the change made by the call
 * under test. Entities are addressed by index, and setting hp to 0 makes one dead while it keeps
 * its place in the list. The last test needs no map: it repeats a random sequence to predict the
 * result.
 */
#include <gtest/gtest.h>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

// Marks one cell and nothing around it, unlike placing a player's unit, which explores a whole
// circle. The cell must be on the map, as its index is used unchecked.
void explore(Game& game, Cell c) { game.explored[static_cast<size_t>(game.cellIndex(c))] = 1; }

TEST(Fog, ACellIsRevealedByItsFourNeighboursOnlyOffTheBorder) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    for (Cell c : {Cell{4, 5}, Cell{6, 5}, Cell{5, 4}, Cell{5, 6}}) explore(game, c);
    EXPECT_TRUE(game.isCellRevealed({5, 5}));
    EXPECT_FALSE(game.isExplored({5, 5}));

    // (0, 5) has just these three neighbours on the map, and having them explored is not enough at
    // the border.
    for (Cell c : {Cell{1, 5}, Cell{0, 4}, Cell{0, 6}}) explore(game, c);
    EXPECT_FALSE(game.isCellRevealed({0, 5}));  // a border cell needs its own exploring
    explore(game, {0, 5});
    EXPECT_TRUE(game.isCellRevealed({0, 5}));

    EXPECT_FALSE(game.isCellRevealed({20, 20}));
    EXPECT_FALSE(game.isCellRevealed({-1, 3}));
    game.reveal = true;
    EXPECT_TRUE(game.isCellRevealed({20, 20}));
    // Reveal doesn't reach past the map: with size 32 the last column is 31.
    EXPECT_FALSE(game.isCellRevealed({32, 3}));
}

TEST(Fog, OnlyThePlayersEntitiesExplore) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeUnit(game, Emperor, Tank, 10, 10);
    placeStructure(game, Emperor, Radar, 20, 20);
    for (uint8_t e : game.explored) ASSERT_EQ(e, 0);

    placeUnit(game, Calverin, Soldier, 10, 10);  // sight 2: r (r + 1) = 6 ≥ dx² + dy²
    // Against the limit of 6, (12, 10) gives 4 and (11, 12) gives 5, both in; (12, 12) gives 8 and
    // (13, 10) gives 9, both out.
    EXPECT_TRUE(game.isExplored({12, 10}));
    EXPECT_TRUE(game.isExplored({11, 12}));
    EXPECT_FALSE(game.isExplored({12, 12}));
    EXPECT_FALSE(game.isExplored({13, 10}));
}

TEST(Fog, AStructureRevealsAroundItsFootprintCentre) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Calverin, PowerPlant, 10, 10);  // 2 × 2, sight 2, centre (11, 11)
    // A structure sees a tighter circle than a soldier with the same sight of 2: (13, 11) at a
    // squared distance of 4 is in, but (12, 13) at 5 is out. As explored holds 0 or 1 per cell,
    // the sum is a number of cells.
    int explored = 0;
    for (uint8_t e : game.explored) explored += e;
    EXPECT_EQ(explored, 13);  // the 3 × 3 block and the four cells two away on the axes
    EXPECT_TRUE(game.isExplored({13, 11}));
    EXPECT_TRUE(game.isExplored({11, 13}));
    EXPECT_TRUE(game.isExplored({12, 12}));
    EXPECT_FALSE(game.isExplored({12, 13}));
    EXPECT_FALSE(game.isExplored({13, 13}));
    EXPECT_TRUE(game.isVisible(game.entities[0]));
}

TEST(CellQueries, EntityAtPrefersUnitsAndNonSlabStructures) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int slab = placeStructure(game, Calverin, Slab, 5, 5);
    const int unit = placeUnit(game, Calverin, Tank, 5, 5);
    const int loneSlab = placeStructure(game, Calverin, Slab, 6, 5);
    const int worm = placeUnit(game, Sodrin, Sandworm, 7, 5);
    const int carryall = placeUnit(game, Calverin, Carryall, 8, 5);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 10, 10);
    const int dead = placeUnit(game, Calverin, Soldier, 12, 12);
    game.entities[static_cast<size_t>(dead)].hp = 0;
    const int docked = placeUnit(game, Calverin, Soldier, 13, 12);
    // The soldier is alive and still has a cell, yet while docked he must not be found there.
    game.entities[static_cast<size_t>(docked)].dockedIn = yard;

    struct Case {
        Cell cell;
        // Does more than add slabs: with it set, the worm at (7, 5) is no longer found.
        bool includeSlabs;
        int expected;
    };
    // (11, 11) finds the yard by its footprint, though its origin is (10, 10). Cells off the map
    // give -1 like empty ones, so a caller needn't check the bounds first.
    const Case cases[] = {
        {{5, 5}, false, unit},  {{5, 5}, true, unit},     {{6, 5}, false, -1},     {{6, 5}, true, loneSlab},
        {{7, 5}, false, worm},  {{7, 5}, true, -1},       {{8, 5}, false, -1},     {{11, 11}, false, yard},
        {{12, 12}, false, -1},  {{13, 12}, false, -1},    {{-1, 0}, true, -1},     {{32, 0}, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game.entityAt(c.cell, c.includeSlabs), c.expected) << c.cell.x << "," << c.cell.y << " " << c.includeSlabs;
    }
    (void)carryall;  // aircraft are never found on cells
    // Looks past the tank to the slab beneath it.
    EXPECT_EQ(game.slabAt({5, 5}), slab);
    EXPECT_EQ(game.visibleEntityAt({5, 5}), unit);
}

// A structure starts at half its maximum, and own slabs make up the other half in equal shares. On
// 2 × 2 cells each adds an eighth: none gives 4/8, one 5/8, two 6/8 and four the whole.
TEST(CellQueries, StructureStartHealthCountsThePlayersSlabs) {
    CampaignFixture campaign;
    struct Case {
        int slabs;  // own slabs under the 2 × 2 footprint, from the top-left
        int enemySlabs;
        int expected;
    };
    // Structure types go through structureItem to find their entry in the stats, which unit types
    // index directly.
    const int maxHp = campaign->stats[structureItem(PowerPlant)].maxHp;
    const Case cases[] = {
        {0, 0, maxHp / 2}, {2, 0, 6 * maxHp / 8}, {4, 0, maxHp}, {0, 3, maxHp / 2}, {1, 0, 5 * maxHp / 8},
    };
    const Cell footprint[4] = {{10, 10}, {11, 10}, {10, 11}, {11, 11}};
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        paintTerrain(game, 10, 10, 2, 2, 130);
        for (int i = 0; i < c.slabs; ++i) placeStructure(game, Calverin, Slab, footprint[i].x, footprint[i].y);
        // Enemy slabs are laid from the bottom-right corner backwards and count for nothing: three
        // of them still leave half.
        for (int i = 0; i < c.enemySlabs; ++i) placeStructure(game, Emperor, Slab, footprint[3 - i].x, footprint[3 - i].y);
        EXPECT_EQ(game.structureStartHealth(PowerPlant, {10, 10}), c.expected) << c.slabs << " slabs";
        EXPECT_EQ(game.structureStartHealth(Wall, {10, 10}), campaign->stats[structureItem(Wall)].maxHp);
    }
}

// The neighbourhood is looked at only once the entities number a quarter of the cells: 32 × 32 / 4
// = 256, or 64 × 64 / 4 = 1024. Below that the answer is no, even with eight units around the
// mover. Dead entities count toward the number.
TEST(CellQueries, BoxedInOnlyOnACrowdedMap) {
    struct Case {
        int mapSize;
        int entityCount;  // dead fillers bring the crowd up to this
        int moverType;
        int ringHouse;   // house of the eight units around the mover
        int ringType;
        // 0 leaves no gap, so the ring has its full eight units.
        uint8_t freeCellTerrain;  // the north cell is left empty with this terrain
        bool expected;
    };
    const Case cases[] = {
        {32, 255, Tank, Calverin, Tank, 0, false},   // 255 entities: below N × N / 4
        {32, 256, Tank, Calverin, Tank, 0, true},    // 256: the neighbourhood counts
        {64, 1023, Tank, Calverin, Tank, 0, false},  // 1023 on the large map
        {64, 1024, Tank, Calverin, Tank, 0, true},
        {32, 256, Tank, Emperor, Soldier, 0, false},  // enemy infantry the tank can crush
        {32, 256, Soldier, Emperor, Soldier, 0, true},
        {32, 256, Tank, Calverin, Tank, 100, true},      // an open boulder cell stops a vehicle
        {32, 256, Soldier, Calverin, Tank, 100, false},  // but not infantry
        {32, 256, Tank, Calverin, Tank, sandTerrain, false},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), c.mapSize);
        const int mover = placeUnit(game, Calverin, c.moverType, 10, 10);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                // No unit goes here, so the terrain alone decides whether this is a way out:
                // boulders hold the tank but not the soldier, and sand lets the tank through.
                if (c.freeCellTerrain != 0 && dx == 0 && dy == -1) {
                    paintTerrain(game, 10, 9, 1, 1, c.freeCellTerrain);
                    continue;
                }
                placeUnit(game, c.ringHouse, c.ringType, 10 + dx, 10 + dy);
            }
        }
        // Fillers are stacked on (0, 0) and killed at once, so they raise the count without
        // blocking a cell next to the mover.
        while (game.entities.size() < static_cast<size_t>(c.entityCount)) {
            const int filler = placeUnit(game, Emperor, Soldier, 0, 0);
            game.entities[static_cast<size_t>(filler)].hp = 0;
        }
        EXPECT_EQ(game.isBoxedIn(game.entities[static_cast<size_t>(mover)]), c.expected)
            << c.mapSize << " map, " << game.entities.size() << " entities";
    }
}

TEST(CellQueries, BoxedInTreatsTheMapEdgeAsBlockedAndNeverBoxesAWorm) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // Just three cells around (0, 0) are on the map. With those taken, the five beyond the edge
    // must count as blocked for the answer to be yes.
    const int corner = placeUnit(game, Calverin, Tank, 0, 0);
    for (Cell c : {Cell{1, 0}, Cell{0, 1}, Cell{1, 1}}) placeUnit(game, Calverin, Tank, c.x, c.y);
    const int worm = placeUnit(game, Sodrin, Sandworm, 20, 20);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) placeUnit(game, Calverin, Tank, 20 + dx, 20 + dy);
    while (game.entities.size() < 256) game.entities[static_cast<size_t>(placeUnit(game, Emperor, Soldier, 5, 5))].hp = 0;
    // The 13 live units alone would be too few for the check; the fillers bring the list to 256,
    // so the worm's no comes from what it is and not from an empty map.
    EXPECT_TRUE(game.isBoxedIn(game.entities[static_cast<size_t>(corner)]));
    EXPECT_FALSE(game.isBoxedIn(game.entities[static_cast<size_t>(worm)]));
}

// The distance is the larger axis plus half the smaller, rounded up: from (13, 12) to (10, 10) it
// is 3 + 2 / 2 = 4, and half a cell already gives 1. For a structure it is taken to the nearest
// cell of the footprint.
TEST(CellQueries, DistanceToEntityMeasuresToTheFacingFootprintCell) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int soldier = placeUnit(game, Calverin, Soldier, 10, 10);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 10, 10);  // 2 × 2
    const int refinery = placeStructure(game, Calverin, Refinery, 20, 20);      // 3 × 2
    struct Case {
        int entity;
        Float2 from;
        int expected;
    };
    const Case cases[] = {
        {soldier, {10, 10}, 0}, {soldier, {13, 10}, 3}, {soldier, {13, 12}, 4}, {soldier, {10.5f, 10}, 1},
        {yard, {14, 10}, 3},    // east of the yard: its east column is 11
        {yard, {10, 6}, 4},     // north: its top row
        {yard, {6, 6}, 6},      // north-west: its top-left cell, 4 + 4 / 2
        {yard, {14, 14}, 5},    // south-east: the cell (11, 11), 3 + 3 / 2 rounded up
        {refinery, {26, 20}, 4},  // east of a 3 × 2: the cell (22, 20)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game.distanceToEntity(c.from, game.entities[static_cast<size_t>(c.entity)]), c.expected)
            << c.entity << " from " << c.from.x << "," << c.from.y;
    }
    // A different measure, the larger axis alone: (13, 9) is 2 columns and 1 row from the yard's
    // cell (11, 10), which gives 2, where the rule above would give 3.
    EXPECT_EQ(game.footprintDistance({13, 9}, game.entities[static_cast<size_t>(yard)]), 2);
    EXPECT_EQ(game.footprintDistance({11, 11}, game.entities[static_cast<size_t>(yard)]), 0);
}

TEST(Spice, RetileLowersOneGradeAndRedrawsTheNeighbours) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // A spice code is a base plus a mask of neighbours: 176 for thin or 192 for thick, plus 2 for
    // east, 4 for south and 8 for west.
    auto setSpice = [&](Cell c, uint8_t amount, uint8_t code) {
        game.spice[static_cast<size_t>(game.cellIndex(c))] = amount;
        game.terrain[static_cast<size_t>(game.cellIndex(c))] = code;
    };
    auto terrainAt = [&](Cell c) { return game.terrain[static_cast<size_t>(game.cellIndex(c))]; };
    // A thick cell between a thick west neighbour and a thin east one.
    setSpice({5, 5}, thickSpice, 207);
    setSpice({4, 5}, thickSpice, 192 + 2);
    setSpice({6, 5}, thinSpice, 176 + 8);
    setSpice({5, 4}, thickSpice, 192 + 4);

    game.retileAround({5, 5});
    EXPECT_EQ(game.spice[static_cast<size_t>(game.cellIndex({5, 5}))], thinSpice);
    // The cell itself keeps its mask and changes its base: 207 is 192 + 15, and 176 + 15 is 191.
    // The neighbours have theirs worked out anew.
    EXPECT_EQ(terrainAt({5, 5}), 191);
    // A thick cell joins with thick ones alone, a thin cell with any spice. That is why this
    // neighbour loses its bit now, while the thin one in the east keeps its 8 until the second
    // call empties the middle cell.
    EXPECT_EQ(terrainAt({4, 5}), 192);      // the middle cell is no longer thick
    EXPECT_EQ(terrainAt({6, 5}), 176 + 8);  // it still holds spice
    EXPECT_EQ(terrainAt({5, 4}), 192);

    game.retileAround({5, 5});
    EXPECT_EQ(game.spice[static_cast<size_t>(game.cellIndex({5, 5}))], 0);
    EXPECT_EQ(terrainAt({5, 5}), sandTerrain);
    EXPECT_EQ(terrainAt({6, 5}), 176);

    // The flag asks for thick neighbours only. (7, 5) has the thin cell (6, 5) to its west, so it
    // gets 8 without the flag and 0 with it. The cells asked about were given no spice themselves:
    // the mask speaks of those around them.
    EXPECT_EQ(spiceNeighbourMask({4, 4}, game, false), 2 | 4);  // (5, 4) east, (4, 5) south
    EXPECT_EQ(spiceNeighbourMask({4, 4}, game, true), 2 | 4);
    EXPECT_EQ(spiceNeighbourMask({7, 5}, game, true), 0);
    EXPECT_EQ(spiceNeighbourMask({7, 5}, game, false), 8);
}

// Links are set up in both directions, from the tank to others and from others to the tank, so
// that one change of owner has something to undo on each side.
TEST(Ownership, ChangeOwnerResetsLinksAndReturnsOnce) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Emperor, Tank, 10, 10);
    const int hunter = placeUnit(game, Calverin, Soldier, 12, 10);
    const int ally = placeUnit(game, Emperor, Soldier, 14, 10);
    const int follower = placeUnit(game, Emperor, Jeep, 9, 9);
    Entity& t = game.entities[static_cast<size_t>(tank)];
    t.target = hunter;
    t.team = 2;
    t.moveOrdered = true;
    // Moves the destination off the tank's own cell, so that the later check for equality shows a
    // real reset.
    t.destX = 1;
    game.entities[static_cast<size_t>(hunter)].target = tank;
    game.entities[static_cast<size_t>(hunter)].moveOrdered = true;
    game.entities[static_cast<size_t>(ally)].target = tank;
    game.entities[static_cast<size_t>(follower)].leader = tank;
    game.selected = tank;

    game.changeOwner(tank, Calverin);  // deviated to the player
    const Entity& converted = game.entities[static_cast<size_t>(tank)];
    EXPECT_EQ(converted.house, Calverin);
    EXPECT_EQ(converted.convertedFrom, Emperor);
    EXPECT_EQ(converted.conversionTicks, 3000);
    // Guard because the new owner is the player; passing to another house further down gives Hunt.
    EXPECT_EQ(converted.mode, Guard);
    EXPECT_EQ(converted.target, -1);
    EXPECT_EQ(converted.team, -1);
    EXPECT_FALSE(converted.moveOrdered);
    EXPECT_EQ(converted.destination(), converted.cell());
    // Deselected even though it now belongs to the player.
    EXPECT_EQ(game.selected, -1);
    EXPECT_EQ(game.entities[static_cast<size_t>(hunter)].target, -1);  // now on its own side
    EXPECT_FALSE(game.entities[static_cast<size_t>(hunter)].moveOrdered);
    EXPECT_EQ(game.entities[static_cast<size_t>(ally)].target, tank);  // now an enemy to it
    EXPECT_EQ(game.entities[static_cast<size_t>(follower)].leader, -1);
    EXPECT_TRUE(game.isExplored({10, 10}));

    game.changeOwner(tank, Ilvex);  // captured again before it returned: for good
    // With convertedFrom cleared and no ticks left, nothing remains that would send the tank back
    // to Emperor.
    EXPECT_EQ(game.entities[static_cast<size_t>(tank)].convertedFrom, -1);
    EXPECT_EQ(game.entities[static_cast<size_t>(tank)].conversionTicks, 0);
    EXPECT_EQ(game.entities[static_cast<size_t>(tank)].mode, Hunt);

    // A copy and not a reference, so it keeps the old values. Handing the tank to the house that
    // already has it, or to -1, must leave each field as it was.
    const Entity before = game.entities[static_cast<size_t>(tank)];
    game.changeOwner(tank, Ilvex);
    game.changeOwner(tank, -1);
    EXPECT_EQ(game.entities[static_cast<size_t>(tank)], before);
}

TEST(CellQueries, ImpactClassOfAShotsEndPoint) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Emperor, Tank, 5, 5);
    const int soldier = placeUnit(game, Emperor, Soldier, 7, 5);
    const int factory = placeStructure(game, Emperor, Factory, 10, 10);
    const int worm = placeUnit(game, Sodrin, Sandworm, 20, 20);
    paintTerrain(game, 15, 15, 1, 1, 130);
    paintTerrain(game, 16, 15, 1, 1, 165);
    struct Case {
        float x, y;
        int target;
        // 3 for the tank, 4 for a structure, 5 for a soldier, 2 on the two painted cells, and 1 on
        // other ground, at a worm or off the map. What stands at the end point decides: the
        // factory gives 4 even for a shot without a target.
        int expected;
    };
    const Case cases[] = {
        {5.5f, 5.5f, tank, 3},    {7.4f, 5.2f, soldier, 5},  {11.5f, 11.2f, factory, 4}, {11.5f, 11.2f, -1, 4},
        {7.5f, 5.5f, tank, 5},    // the target is missed, but a soldier stands there
        {20.5f, 20.5f, worm, 1},  // worms are never hit this way
        {15.5f, 15.5f, -1, 2},    {16.5f, 15.5f, -1, 2},     {3.5f, 3.5f, -1, 1},        {-0.5f, 3.0f, tank, 1},
    };
    for (const Case& c : cases) {
        Shot shot;
        shot.toX = c.x;
        shot.toY = c.y;
        shot.target = c.target;
        EXPECT_EQ(game.impactClass(shot, 0), c.expected) << c.x << "," << c.y;
    }
}

TEST(CellQueries, SpiceCapacityOfAHouse) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Emperor, Refinery, 1, 1);
    placeStructure(game, Emperor, Silo, 5, 1);
    placeStructure(game, Emperor, Silo, 8, 1);
    const int lost = placeStructure(game, Emperor, Refinery, 1, 5);
    game.entities[static_cast<size_t>(lost)].hp = 0;
    placeStructure(game, Calverin, Refinery, 10, 10);
    // The refinery holds 1005 and the two silos 1000 each. The destroyed refinery adds nothing,
    // nor does the other house's.
    EXPECT_EQ(game.spiceCapacity(Emperor), 1005 + 2000);
    EXPECT_EQ(game.spiceCapacity(Calverin), 1005);
    EXPECT_EQ(game.spiceCapacity(Ilvex), 0);
    // The larger of floor and buildings counts: 1005 beats a floor of 1000, and a floor of 5000
    // beats 1005.
    game.storageFloor = 1000;
    EXPECT_EQ(game.storageCapacity(), 1005);
    game.storageFloor = 5000;
    EXPECT_EQ(game.storageCapacity(), 5000);
}

TEST(CellQueries, IdleTurretSweep) {
    uint32_t rng = 0x123456;
    int facing = 64;
    int timer = 30;
    // With the flag set the call does nothing, though 100 would have run the timer of 30 out. The
    // next call confirms it: 30 - 10 = 20, so the timer had kept its full 30.
    stepRandomWander(rng, facing, timer, true, 100);
    EXPECT_EQ(rng, 0x123456u);
    stepRandomWander(rng, facing, timer, false, 10);
    EXPECT_EQ(timer, 20);
    EXPECT_EQ(rng, 0x123456u);

    // Draws from a copy of the state in the order the tested function must use, turn first and
    // pause second. Equal states afterwards show that it made these two draws and no others.
    uint32_t expected = rng;
    const int turn = Rng24::below(expected, 3);
    const int pause = Rng24::below(expected, 26);
    stepRandomWander(rng, facing, timer, false, 20);
    EXPECT_EQ(rng, expected);
    // A turn of 0, 1 or 2 leads from 64 to 32, 64 or 96. The last 20 had run the timer out, which
    // is what set off the draws, and the new pause is never shorter than 100.
    EXPECT_EQ(facing, 64 + turn * 32 - 32);
    EXPECT_EQ(timer, pause + 100);
}

}  // namespace
}  // namespace zerl
