/*
 * Follows spice from the ground to the player's credits: gathering, choosing a refinery, docking,
 * unloading and leaving again, and then the spice searches and blooms that feed the harvesters.
 * Field supplies a small battle with one refinery, and laySpice puts down fields whose terrain
 * codes match their spice. Some tests run whole ticks and watch the outcome. Others call a single
 * step, so that its random draws can be replayed on a copy of the generator and compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

constexpr uint8_t rock = 133;

// Looks the entity up afresh at each use. The tests hold on to indices, not references, so
// entities added in between cannot leave them with a stale one.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Lays spice (thin or thick) on a rectangle and gives every spice cell its edge code.
void laySpice(Game& game, int x, int y, int w, int h, uint8_t amount) {
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) game.spice[static_cast<size_t>(game.cellIndex({cx, cy}))] = amount;
    // Runs over the whole map and not just the rectangle, because new spice also changes the edge
    // codes of spice laid next to it earlier.
    for (int i = 0; i < game.mapSize * game.mapSize; ++i) {
        if (game.spice[static_cast<size_t>(i)] == 0) continue;
        const Cell c{i % game.mapSize, i / game.mapSize};
        const bool thick = game.spice[static_cast<size_t>(i)] == thickSpice;
        game.terrain[static_cast<size_t>(i)] =
            static_cast<uint8_t>((thick ? thickSpiceTerrain : thinSpiceTerrain) + spiceNeighbourMask(c, game, false));
    }
    // Comes after the first loop, when each neighbour already has a code of its own kind; it then
    // replaces the codes of thick cells, whose first mask counted thin neighbours too.
    for (int i = 0; i < game.mapSize * game.mapSize; ++i) {  // thick cells count thick neighbours only
        if (game.spice[static_cast<size_t>(i)] != thickSpice) continue;
        game.terrain[static_cast<size_t>(i)] =
            static_cast<uint8_t>(thickSpiceTerrain + spiceNeighbourMask({i % game.mapSize, i / game.mapSize}, game, true));
    }
}

// A 32-cell battle: rock in the north-west with a refinery at (4, 4), its
// dock at (6, 5), and an enemy yard that keeps the battle running.
struct Field {
    // Must stay above game: members are initialised in this order, and game is built from the
    // campaign and keeps a pointer to it. Destruction runs the other way, so the tables also
    // outlive the game.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    int refinery = -1;
    Field() {
        game.mission = 2;
        paintTerrain(game, 0, 0, 10, 8, rock);
        refinery = placeStructure(game, Calverin, Refinery, 4, 4);
        placeStructure(game, Emperor, ConstructionYard, 28, 28);
    }
    // Puts a harvester on the pad, links it to the refinery and docks it, ready for the next
    // updateHarvester call to unload.
    int dockedHarvester(int load) {
        const int h = placeUnit(game, Calverin, Harvester, 6, 5);
        at(game, h).spiceLoad = load;
        at(game, h).returning = true;
        at(game, h).refinery = refinery;
        // An EXPECT, since a GoogleTest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(game.dockEntity(h, refinery));
        // Clears the docking pause, so that the first update already unloads.
        at(game, h).dockCounter = 0;
        return h;
    }
};

TEST(Harvesting, AHarvesterFillsUpReturnsDocksAndEarnsCredits) {
    struct Case {
        std::string label;
        int startCredits;
        int endCredits;
        bool silosFull;
    };
    // A full load is 100 units at 7 credits, so 700. In the second case 800 + 700 would be 1500,
    // but storage stops the balance at 1005. The harvested total counts the full 700 in both.
    const Case cases[] = {
        {"room for the whole load", 0, 700, false},
        {"the refinery's storage caps the credits", 800, 1005, true},
    };
    for (const Case& c : cases) {
        Field f;
        f.game.credits = c.startCredits;
        laySpice(f.game, 12, 10, 8, 8, thickSpice);
        const int h = placeUnit(f.game, Calverin, Harvester, 14, 12);
        bool filled = false;
        bool docked = false;
        int t = 0;
        // Ends once the harvester has docked, emptied its load and left again. The limit only
        // stops a harvester that gets stuck, which the check on t then reports.
        for (; t < 20000 && !(docked && at(f.game, h).spiceLoad == 0 && at(f.game, h).dockedIn < 0); ++t) {
            f.game.runTick();
            // Remembered across ticks, because the load falls again while unloading.
            filled = filled || at(f.game, h).spiceLoad == 100;
            if (at(f.game, h).dockedIn == f.refinery) {
                docked = true;
                EXPECT_EQ(at(f.game, h).cell(), (Cell{6, 5})) << c.label;
            }
        }
        EXPECT_TRUE(filled) << c.label;
        EXPECT_TRUE(docked) << c.label;
        EXPECT_LT(t, 20000) << c.label << ": the harvester never left the refinery";
        EXPECT_GT(t, 1250) << c.label;  // 100 units at most one per step, a step every 12.5 ticks
        EXPECT_EQ(f.game.credits, c.endCredits) << c.label;
        EXPECT_EQ(f.game.harvested, 700) << c.label;
        EXPECT_EQ(f.game.silosFull, c.silosFull) << c.label;
    }
}

TEST(Harvesting, UnloadingDependsOnRefineryHealthAndOwner) {
    struct Case {
        std::string label;
        int house;
        int refineryHpQuarters;
        int load;
        int loadAfter;
    };
    const Case cases[] = {
        {"a whole refinery unloads 3 a step", Calverin, 4, 10, 7},
        {"a quarter refinery unloads 1", Calverin, 1, 10, 9},
        {"never more than the load", Calverin, 4, 2, 0},
        {"a computer refinery", Emperor, 4, 10, 7},
    };
    for (const Case& c : cases) {
        Field f;
        // The refinery changes hands directly and the harvester follows after docking, so one
        // setup serves both the player and the computer.
        at(f.game, f.refinery).house = c.house;
        // Multiplied before dividing, so that four quarters give exactly the full hit points.
        at(f.game, f.refinery).hp = at(f.game, f.refinery).hp * c.refineryHpQuarters / 4;
        const int h = f.dockedHarvester(c.load);
        at(f.game, h).house = c.house;
        const uint32_t rngBefore = f.game.rng;
        ASSERT_TRUE(f.game.updateHarvester(at(f.game, h))) << c.label;
        const int unloaded = c.load - c.loadAfter;
        EXPECT_EQ(at(f.game, h).spiceLoad, c.loadAfter) << c.label;
        if (c.house == Calverin) {
            EXPECT_EQ(f.game.credits, 7 * unloaded) << c.label;
            EXPECT_EQ(f.game.rng, rngBefore) << c.label;
        } else {
            uint32_t expected = rngBefore;
            // The computer's rate is drawn: 6 to 9 credits a unit, so 18 to 27 for three units.
            // The player's fixed 7 uses no random number.
            const int rate = 6 + (Rng24::nextByte(expected) & 3);
            EXPECT_EQ(f.game.houses[Emperor].credits, rate * unloaded) << c.label;
            EXPECT_EQ(f.game.rng, expected) << c.label;  // one draw for the whole step
            EXPECT_EQ(f.game.credits, 0) << c.label;
        }
        // 22 is the pause before the next unloading step while something is left, 37 the longer
        // one after the last unit.
        EXPECT_EQ(at(f.game, h).dockCounter, c.loadAfter == 0 ? 37 : 22) << c.label;
    }
}

TEST(Harvesting, AtFullStorageTheLoadIsStillEmptied) {
    Field f;
    // No room for a single credit from the start.
    f.game.credits = f.game.storageCapacity();
    const int h = f.dockedHarvester(3);
    f.game.updateHarvester(at(f.game, h));
    EXPECT_EQ(at(f.game, h).spiceLoad, 0);
    EXPECT_EQ(f.game.credits, 1005);
    // 3 units × 7 = 21 still count as harvested, although none of it reached the balance.
    EXPECT_EQ(f.game.harvested, 21);
    EXPECT_TRUE(f.game.silosFull);
}

TEST(Harvesting, EachGatheringStepTakesAtMostOneUnitAndSometimesDepletes) {
    for (uint32_t seed = 1; seed < 400; seed += 3) {
        Field f;
        // A 3 × 3 field centred on the harvester's cell, so that thick cells remain around it if
        // its own is used up.
        laySpice(f.game, 14, 12, 3, 3, thickSpice);
        const int h = placeUnit(f.game, Calverin, Harvester, 15, 13);
        at(f.game, h).spiceLoad = 50;
        f.game.rng = seed;
        uint32_t expected = seed;
        // Replayed in the order of the step: the lowest bit of the first byte is the gain, 0 or 1,
        // and the second byte depletes the cell when its low five bits are all zero, once in 32
        // values.
        const int gain = Rng24::nextByte(expected) & 1;
        const bool depletes = (Rng24::nextByte(expected) & 31) == 0;
        f.game.harvestStep(at(f.game, h));
        EXPECT_EQ(f.game.rng, expected);
        EXPECT_EQ(at(f.game, h).spiceLoad, 50 + gain);
        // A depleted thick cell turns thin and does not vanish.
        EXPECT_EQ(f.game.spice[static_cast<size_t>(f.game.cellIndex({15, 13}))], depletes ? thinSpice : thickSpice);
        EXPECT_EQ(at(f.game, h).harvesting, !depletes);
        EXPECT_EQ(at(f.game, h).wait, depletes ? 6 : 4);
        if (depletes) {
            EXPECT_NE(at(f.game, h).destination(), (Cell{15, 13}));  // off to the nearest thick cell
        }
    }
}

TEST(Harvesting, RefineriesAreChosenByDistanceAndQueue) {
    Field f;
    paintTerrain(f.game, 20, 0, 12, 8, rock);
    const int far = placeStructure(f.game, Calverin, Refinery, 24, 4);
    const int h = placeUnit(f.game, Calverin, Harvester, 20, 12);
    // From column 20 the refinery at column 24 is 4 columns away and the one at column 4 is 16.
    EXPECT_EQ(f.game.chooseRefinery(at(f.game, h)), far);
    // Its own refinery is kept when it heads for it already.
    at(f.game, h).refinery = f.refinery;
    // Both the link and the destination must name the refinery; here they point to the farther
    // one, which then wins in spite of the distance.
    at(f.game, h).destX = 4;
    at(f.game, h).destY = 4;
    EXPECT_EQ(f.game.chooseRefinery(at(f.game, h)), f.refinery);
    // A refinery in use costs more than the way to the other one.
    at(f.game, h).refinery = -1;
    // Fills the near refinery, while the next harvester only heads for the far one. A dock in use
    // must weigh more than one on the way.
    f.dockedHarvester(5);
    const int other = placeUnit(f.game, Calverin, Harvester, 28, 10);
    at(f.game, other).returning = true;
    at(f.game, other).refinery = far;
    EXPECT_EQ(f.game.chooseRefinery(at(f.game, h)), far);
    // A destroyed refinery is no candidate, so even the occupied one is chosen.
    at(f.game, far).hp = 0;
    EXPECT_EQ(f.game.chooseRefinery(at(f.game, h)), f.refinery);
}

TEST(Harvesting, OfTwoReturningHarvestersTheLowerIndexGoesFirst) {
    Field f;
    const int first = placeUnit(f.game, Calverin, Harvester, 12, 12);
    const int second = placeUnit(f.game, Calverin, Harvester, 8, 12);  // nearer, but later
    for (int h : {first, second}) {
        at(f.game, h).spiceLoad = 100;
        at(f.game, h).returning = true;
        at(f.game, h).refinery = f.refinery;
    }
    // The later harvester is updated first, so neither the order of calls nor its shorter way can
    // explain why it has to wait.
    f.game.updateHarvester(at(f.game, second));
    EXPECT_EQ(at(f.game, second).wait, 23);
    f.game.updateHarvester(at(f.game, first));
    // A running step countdown shows that it has set off.
    EXPECT_GT(at(f.game, first).stepCountdown, 0);
    // Only the player's click sends a harvester to the refinery's cell; on its
    // own it keeps the destination it had.
    EXPECT_EQ(at(f.game, first).destination(), (Cell{12, 12}));
}

// A harvester on its way home weighs the refineries again at every decision:
// when its refinery takes another harvester meanwhile, it turns to a free one
// or, with none, waits 23 ticks at a time instead of pressing on.
TEST(Harvesting, AHarvesterOnItsWayHomeYieldsToOneThatDocked) {
    struct Case {
        std::string label;
        bool secondRefinery;
    };
    const Case cases[] = {{"its only refinery is taken: it waits", false},
                          {"another refinery is free: it goes there", true}};
    for (const Case& c : cases) {
        Field f;
        int second = -1;
        if (c.secondRefinery) {
            paintTerrain(f.game, 20, 0, 12, 8, rock);
            second = placeStructure(f.game, Calverin, Refinery, 24, 4);
        }
        const int h = placeUnit(f.game, Calverin, Harvester, 14, 12);
        at(f.game, h).spiceLoad = 100;
        at(f.game, h).returning = true;
        // One tick lets it choose the free refinery and set off before that refinery is taken.
        f.game.runTick();
        ASSERT_EQ(at(f.game, h).refinery, f.refinery) << c.label << ": the nearer, and at first free";
        ASSERT_GT(at(f.game, h).stepCountdown, 0) << c.label;
        // Unloading at most 3 units a step, it must hold the dock for all 150 ticks below; the
        // ASSERT in the loop stops the test if it does not.
        const int docked = f.dockedHarvester(100);  // a long unload
        bool waited = false;
        // Larger than any distance on a 32-cell map, so the first tick replaces it.
        int nearest = 99;
        for (int t = 0; t < 150; ++t) {
            f.game.runTick();
            ASSERT_EQ(at(f.game, docked).dockedIn, f.refinery) << c.label;
            // Remembered, because the wait counts down and may be at another value when the loop
            // ends.
            waited = waited || at(f.game, h).wait == 23;
            nearest = std::min(nearest, f.game.footprintDistance(at(f.game, h).cell(), at(f.game, f.refinery)));
        }
        EXPECT_GT(nearest, 1) << c.label << ": it never drove up to the taken refinery";
        if (c.secondRefinery) {
            EXPECT_EQ(at(f.game, h).refinery, second) << c.label;
            // Gives it time to drive over and dock; the loop stops at the docking, before the
            // unloading can end.
            for (int t = 0; t < 1000 && at(f.game, h).dockedIn < 0; ++t) f.game.runTick();
            EXPECT_EQ(at(f.game, h).dockedIn, second) << c.label;
        } else {
            EXPECT_TRUE(waited) << c.label;
            EXPECT_EQ(at(f.game, h).refinery, f.refinery) << c.label;
        }
    }
}

TEST(SpiceSearch, RingsRunRowByRowAndSkipFieldInteriorsAndTheBorder) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 64);
    // Thick cells on the radius-2 ring: the middle row's west end comes before the bottom row.
    laySpice(game, 22, 22, 1, 1, thickSpice);
    // Laid second but found first: the ring's rows run from top to bottom, and row 20 comes before
    // row 22.
    laySpice(game, 18, 20, 1, 1, thickSpice);
    EXPECT_EQ(game.findThickSpiceNear({20, 20}), (Cell{18, 20}));
    placeUnit(game, Calverin, Soldier, 18, 20);
    EXPECT_EQ(game.findThickSpiceNear({20, 20}), (Cell{22, 22}));  // occupied cells are passed over
    // The same cell seen from 18 cells away on both axes, so the search has to widen its rings far
    // beyond the first few.
    EXPECT_EQ(game.findThickSpiceNear({40, 40}), (Cell{22, 22}));

    Game edge = makeGame(campaign.campaign(), 64);
    // Only two cells from the start and thick, so nothing but the border rule can explain why it
    // is not found.
    laySpice(edge, 0, 10, 1, 1, thickSpice);
    EXPECT_EQ(edge.findThickSpiceNear({2, 10}), noCell);  // the border of a 64-cell map never counts

    // A thin cell gives way to a thick one within two cells; a field's inside is skipped.
    Game field = makeGame(campaign.campaign(), 32);
    laySpice(field, 10, 10, 1, 1, thinSpice);
    laySpice(field, 12, 11, 1, 1, thickSpice);
    // All zeros, which leaves every cell open.
    PathGrid open{};
    EXPECT_EQ(field.findOpenSpiceNear({8, 10}, open), (Cell{12, 11}));
    Game inner = makeGame(campaign.campaign(), 32);
    laySpice(inner, 10, 10, 3, 3, thinSpice);  // (11, 11) is enclosed: terrain 191
    PathGrid blocked{};
    // Marks the 5 × 5 square around the field as blocked, except its middle. The only open spice
    // is then the enclosed cell (11, 11), which would be returned if interiors counted.
    for (int y = 9; y <= 13; ++y)
        for (int x = 9; x <= 13; ++x)
            if (x != 11 || y != 11) blocked[static_cast<size_t>(y * pathGridSide + x)] = 1;
    EXPECT_EQ(inner.findOpenSpiceNear({11, 8}, blocked), noCell);
}

TEST(SpiceBloom, ABurstLeavesAFieldOfRadiusFive) {
    Field f;
    const Cell bloom{20, 20};
    f.game.terrain[static_cast<size_t>(f.game.cellIndex(bloom))] = spiceBloomTerrain;
    // One cell beside the bloom nothing may burst.
    EXPECT_FALSE(f.game.triggerSpiceBloom({19, 20}));
    f.game.explored.assign(f.game.explored.size(), 1);
    ASSERT_TRUE(f.game.triggerSpiceBloom(bloom));
    EXPECT_EQ(f.game.soundRequest, 7);
    EXPECT_EQ(f.game.spice[static_cast<size_t>(f.game.cellIndex(bloom))], thinSpice);
    int cells = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const size_t i = static_cast<size_t>(f.game.cellIndex({x, y}));
            if (f.game.spice[i] == 0) continue;
            ++cells;
            EXPECT_LE(octagonalDistance(x - bloom.x, y - bloom.y), 5);
            // Reads the kind from the terrain code itself, then demands that the code equals that
            // kind's base plus the mask of its neighbours. A burst that changed spice without
            // renewing the edge codes around it would fail here.
            const bool thick = isThickSpiceTerrain(f.game.terrain[i]);
            EXPECT_EQ(f.game.terrain[i],
                      (thick ? thickSpiceTerrain : thinSpiceTerrain) + spiceNeighbourMask({x, y}, f.game, thick));
        }
    }
    EXPECT_GE(cells, 61);                           // every cell within 5, and some of the ragged rim
    EXPECT_FALSE(f.game.triggerSpiceBloom(bloom));  // burst once
}

TEST(Docking, OneUnitAtATimeAndUndockingFindsAnExit) {
    Field f;
    const int h = f.dockedHarvester(0);
    EXPECT_TRUE(f.game.dockEntity(h, f.refinery));  // docking again where it is docked
    const int other = placeUnit(f.game, Calverin, Harvester, 12, 12);
    // The dock is taken, so the second harvester is refused.
    EXPECT_FALSE(f.game.dockEntity(other, f.refinery));
    EXPECT_EQ(at(f.game, h).facing, 128);
    f.game.undockEntity(h);
    EXPECT_EQ(at(f.game, h).dockedIn, -1);
    EXPECT_EQ(at(f.game, h).cell(), (Cell{7, 6}));  // the first free cell from the bottom right
    EXPECT_EQ(at(f.game, h).destination(), (Cell{7, 6}));

    // Walled in, a harvester leaves the refinery on its pad and a carryall is called.
    Field boxed;
    const int in = boxed.dockedHarvester(0);
    // Rings the 3 × 2 refinery with 5 × 4 - 6 = 14 walls, so that no free cell adjoins it.
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 7; ++x)
            if (y == 3 || y == 6 || x == 3 || x == 7) placeStructure(boxed.game, Calverin, Wall, x, y);
    boxed.game.undockEntity(in);
    EXPECT_EQ(at(boxed.game, in).dockedIn, -1);
    EXPECT_EQ(at(boxed.game, in).cell(), (Cell{6, 5}));
    // The link is cleared, leaving the harvester free to choose again once it has been carried
    // off.
    EXPECT_EQ(at(boxed.game, in).refinery, -1);
    ASSERT_EQ(boxed.game.transports.size(), 1u);
    EXPECT_TRUE(at(boxed.game, in).awaitingTransport);
}

TEST(Refinery, TheBeaconRunsWhileALoadedHarvesterComesHome) {
    Field f;
    const int h = placeUnit(f.game, Calverin, Harvester, 20, 20);
    at(f.game, h).returning = true;
    at(f.game, h).refinery = f.refinery;
    at(f.game, h).spiceLoad = 40;
    for (int i = 1; i <= 80; ++i) f.game.animateRefineries();
    // The counter wraps after 76 calls, so 80 calls leave it at 4.
    EXPECT_EQ(at(f.game, f.refinery).wait, 80 % 76);
    // Still returning to the same refinery, but empty: that alone must switch the beacon off and
    // reset its counter.
    at(f.game, h).spiceLoad = 0;
    f.game.animateRefineries();
    EXPECT_EQ(at(f.game, f.refinery).wait, 0);
}

TEST(SpiceBloom, AUnitThatStepsOnABloomIsDestroyed) {
    Field f;
    f.game.explored.assign(f.game.explored.size(), 1);
    const Cell bloom{20, 20};
    f.game.terrain[static_cast<size_t>(f.game.cellIndex(bloom))] = spiceBloomTerrain;
    const int h = placeUnit(f.game, Calverin, Harvester, 18, 20);
    testing::orderMove(f.game, h, bloom);
    // Two cells to drive; the limit only ends the loop if the bloom fails to destroy the
    // harvester.
    for (int t = 0; t < 200 && at(f.game, h).isAlive(); ++t) f.game.runTick();
    EXPECT_FALSE(at(f.game, h).isAlive());
    EXPECT_GT(f.game.spice[static_cast<size_t>(f.game.cellIndex(bloom))], 0);  // thick once the wreck spills onto it
    // Two columns and one row away from the bloom, so the burst must have spread a field and not
    // just changed its own cell.
    EXPECT_GT(f.game.spice[static_cast<size_t>(f.game.cellIndex({22, 21}))], 0);
}

}  // namespace
}  // namespace zerl
