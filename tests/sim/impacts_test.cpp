/*
 * Checks what happens when something is hit: falloff, scatter, damage and its side effects, area
 * blasts, shot impacts, craters, gas, sonic waves, shell paths and infantry entering buildings.
 * Most tests place entities in a small game, push a shot or call a damage method directly, then
 * read back health, owners, cell marks, counters and sound flags. The generator state is part of
 * the results: a test replays the expected draws on a copy of it and compares, so an additional or
 * missing draw fails even when the damage is right. The player is Calverin unless a test changes
 * it.
 */
#include "sim/impacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }
int maxHp(const Game& game, int index) { return game.statsOf(game.entities[static_cast<size_t>(index)]).maxHp; }
const CellMark& markAt(const Game& game, Cell c) { return game.marks[static_cast<size_t>(game.cellIndex(c))]; }

TEST(Falloff, HalvedEveryQuarterCellAndNothingBeyondTheRadius) {
    struct Case {
        int damage, dx, dy, radius, result;
    };
    // Positions are in 1/256 of a cell and every full 64 of distance halves the damage, so 255
    // means three halvings: 100 becomes 12. Radius 0 still reaches 255 units, while 256 needs
    // radius 1 and then gives 100 >> 4 = 6.
    const Case cases[] = {
        {100, 0, 0, 0, 100},
        {100, 64, 0, 0, 50},
        {100, 255, 0, 0, 12},
        {100, 256, 0, 0, 0},
        {100, 256, 0, 1, 6},
        {100, 0, -128, 0, 25},
        {100, 100, 100, 0, 25},  // D = 150
        // Far out on a wide radius the shift reaches 32 and more: no damage.
        {1 << 30, 1920, 0, 8, 1},
        {1 << 30, 2048, 0, 8, 0},
        {100, 40000, 0, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(falloffDamage(c.damage, c.dx, c.dy, static_cast<uint8_t>(c.radius)), c.result)
            << c.dx << " " << c.radius;
}

TEST(RuinMarks, KeepTheCellsPlaceInTheFootprint) {
    // The first two arguments are the column and row inside the footprint, not map cells; the
    // demolished power plant further down uses them the same way.
    const CellMark m = makeRuinMark(1, 0, 3, 2);
    EXPECT_EQ(m.a, 13);
    EXPECT_EQ(m.b, 8);
    EXPECT_EQ(m.kind, Ruin);
    EXPECT_EQ(m.tick, -1);
}

TEST(ScatterTarget, MovesInSixteenthsAndStaysOnTheMap) {
    uint32_t rng = 0x777777;
    EXPECT_EQ(scatterTarget(rng, {4000, 4000}, 0, false), (FinePos{4000, 4000}));
    EXPECT_EQ(rng, 0x777777u);  // no radius, no draws
    for (uint32_t seed = 1; seed < 300; seed += 7) {
        uint32_t state = seed * 2654435u & 0xffffff;
        // The copy replays the two bytes scatterTarget should draw, distance first and heading
        // second. Equal states afterwards prove the number of draws as well as their values.
        uint32_t copy = state;
        int rho = Rng24::nextByte(copy);
        while (rho >= 40) rho >>= 1;
        const int w = Rng24::nextByte(copy);
        const FinePos p = scatterTarget(state, {4000, 4000}, 40, false);
        EXPECT_EQ(state, copy);
        // The shift rounds down, so west reaches one step further than east: 39 × 127 >> 7 is 38,
        // but 39 × -127 >> 7 is -39. Each step is 16 units, a sixteenth of a cell.
        EXPECT_EQ(p.x, 4000 + ((rho * headingSine(w)) >> 7) * 16);
        EXPECT_EQ((p.y - 4000) % 16, 0);
        // Snapping puts the point on a cell centre, whose low byte is 128 on both axes.
        const FinePos snapped = scatterTarget(copy, {4000, 4000}, 40, true);
        EXPECT_EQ(snapped.x & 255, 128);
        EXPECT_EQ(snapped.y & 255, 128);
    }
    // A point that would leave the usable range stays where it was.
    uint32_t edge = 0x123456;
    for (int i = 0; i < 50; ++i) {
        // A single step of 16 west or north of 260 gives 244, below the limit of 256, so such a
        // scatter has to return the starting point.
        const FinePos p = scatterTarget(edge, {260, 260}, 255, false);
        EXPECT_TRUE((p == FinePos{260, 260}) || (p.x >= 256 && p.y >= 256));
    }
}

class Impacts : public ::testing::Test {
protected:
    // Must stay above game: members are initialised in the order of their declaration, and game is
    // built from campaign.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);

    // Returns the index of the new shot because game.shots may move its elements when it grows.
    // The first shot of a test is therefore game.shots[0].
    int shotAt(int kind, int shooter, int target, float x, float y, int damage) {
        Shot s;
        s.kind = kind;
        s.shooter = shooter;
        s.target = target;
        s.toX = x;
        s.toY = y;
        s.damage = damage;
        game.shots.push_back(s);
        return static_cast<int>(game.shots.size()) - 1;
    }
};

TEST_F(Impacts, ABlastOutsideAFootprintLeavesTheBuildingStanding) {
    const int plant = placeStructure(game, Emperor, PowerPlant, 10, 10);
    const int tank = placeUnit(game, Emperor, Tank, 13, 10);
    // The plant covers cells 10 and 11, so x 12.5 is outside it and it loses nothing despite the
    // wide radius. The tank's centre is at 13.5, exactly one cell away.
    game.areaDamage(-1, {12.5f, 10.5f}, 100, 255, -1, 0);
    EXPECT_EQ(at(game, plant).hp, maxHp(game, plant));
    EXPECT_EQ(at(game, tank).hp, maxHp(game, tank) - 100 / 2 / 2 / 2 / 2);  // one cell: four halvings
    // Anywhere inside the footprint counts as a full hit, even 0.99 cells from the building's
    // centre; there is no falloff.
    game.areaDamage(-1, {11.99f, 11.5f}, 100, 0, -1, 0);
    EXPECT_EQ(at(game, plant).hp, maxHp(game, plant) - 100);
    game.areaDamage(-1, {11.99f, 11.5f}, 100, 0, plant, 0);  // excluded
    EXPECT_EQ(at(game, plant).hp, maxHp(game, plant) - 100);
}

TEST_F(Impacts, AWallShrugsOffMostLightHits) {
    int falls = 0;
    int trials = 0;
    for (uint32_t seed = 1; seed < 2000; seed += 5) {
        // A new game for each seed keeps the 400 trials independent. About one in ten should bring
        // the wall down, and the bounds of 20 and 80 leave room around 40.
        Game g = makeGame(campaign.campaign(), 32);
        g.rng = seed * 7919u & 0xffffff;
        const int wall = placeStructure(g, Emperor, Wall, 5, 5);
        const bool fell = g.damageEntity(-1, wall, 14, false);  // a tenth of 140
        ++trials;
        if (fell) {
            ++falls;
            EXPECT_EQ(at(g, wall).hp, 0);
        } else {
            EXPECT_EQ(at(g, wall).hp, 140);
        }
    }
    EXPECT_GT(falls, trials / 20);
    EXPECT_LT(falls, trials / 5);
    // A hit of its full strength always brings it down, without a draw.
    Game g = makeGame(campaign.campaign(), 32);
    const int wall = placeStructure(g, Emperor, Wall, 5, 5);
    EXPECT_TRUE(g.damageEntity(-1, wall, 140, false));
    // A new game starts with the generator at 0 and a draw moves it on, so 0 here means nothing
    // was drawn.
    EXPECT_EQ(g.rng, 0u);
    EXPECT_EQ(g.destroyed, 0);  // walls count nowhere
}

TEST_F(Impacts, ASquadBelowHalfHealthBecomesOneSoldierAtFullHealth) {
    const int squad = placeUnit(game, Emperor, InfantrySquad, 5, 5);
    const int troopers = placeUnit(game, Emperor, TrooperSquad, 6, 5);
    at(game, squad).barrel = 1;
    // Losing 50 of 100 is exactly half and changes nothing; the next point leaves 49 and turns the
    // squad into a soldier. The result stays false because the entity lives on under the same
    // index, now with the soldier's full 50 instead of the 49.
    EXPECT_FALSE(game.damageEntity(-1, squad, 50, false));
    EXPECT_EQ(at(game, squad).type, InfantrySquad);
    EXPECT_FALSE(game.damageEntity(-1, squad, 1, false));
    EXPECT_EQ(at(game, squad).type, Soldier);
    EXPECT_EQ(at(game, squad).hp, 50);
    EXPECT_EQ(at(game, squad).barrel, 0);
    game.damageEntity(-1, troopers, 61, false);
    EXPECT_EQ(at(game, troopers).type, Trooper);
    EXPECT_EQ(at(game, troopers).hp, 70);
}

TEST_F(Impacts, DamageIsRefusedWhereItCannotLand) {
    const int dead = placeUnit(game, Emperor, Tank, 1, 1);
    at(game, dead).hp = 0;
    const int carried = placeUnit(game, Emperor, Tank, 2, 1);
    at(game, carried).carried = true;
    const int flyer = placeUnit(game, Emperor, Unit26, 3, 1);
    const int mine = placeUnit(game, Calverin, Tank, 4, 1);
    game.immortal = true;
    for (int victim : {dead, carried, flyer, mine}) EXPECT_FALSE(game.damageEntity(-1, victim, 50, false)) << victim;
    EXPECT_EQ(at(game, mine).hp, maxHp(game, mine));
    // An index past the last entity is refused like the other victims.
    EXPECT_FALSE(game.damageEntity(-1, carried + 100, 50, false));
    const int other = placeUnit(game, Emperor, Tank, 5, 1);
    EXPECT_FALSE(game.damageEntity(-1, other, 0, false));
    EXPECT_EQ(at(game, other).hp, maxHp(game, other));
}

TEST_F(Impacts, AConvertedUnitReturnsHomeWhenHit) {
    const int unit = placeUnit(game, Emperor, Tank, 5, 5);
    // A change of owner starts a countdown of 3000 ticks. Any hit that lands ends it early, and
    // the damage of that hit still counts after the return.
    game.changeOwner(unit, Calverin);
    ASSERT_EQ(at(game, unit).conversionTicks, 3000);
    game.damageEntity(-1, unit, 5, false);
    EXPECT_EQ(at(game, unit).house, Emperor);
    EXPECT_EQ(at(game, unit).conversionTicks, 0);
    EXPECT_EQ(at(game, unit).hp, maxHp(game, unit) - 5);
}

TEST_F(Impacts, KillsAreCountedBySideAndKind) {
    struct Case {
        int house;
        bool structure;
        int type;
        int kills, unitsLost, destroyed, structuresLost;
    };
    // The player's losses and the other side's go to separate counters, and units and structures
    // are kept apart again. A wall falls without touching any of the four.
    const Case cases[] = {
        {Emperor, false, Tank, 1, 0, 0, 0},    {Calverin, false, Soldier, 0, 1, 0, 0},
        {Emperor, true, Barracks, 0, 0, 1, 0}, {Calverin, true, Barracks, 0, 0, 0, 1},
        {Calverin, true, Wall, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Game g = makeGame(campaign.campaign(), 32);
        const int v = c.structure ? placeStructure(g, c.house, c.type, 5, 5) : placeUnit(g, c.house, c.type, 5, 5);
        g.selected = v;
        EXPECT_TRUE(g.damageEntity(-1, v, 100000, false)) << c.type;
        EXPECT_EQ(g.kills, c.kills) << c.type;
        EXPECT_EQ(g.unitsLost, c.unitsLost) << c.type;
        EXPECT_EQ(g.destroyed, c.destroyed) << c.type;
        EXPECT_EQ(g.structuresLost, c.structuresLost) << c.type;
        EXPECT_EQ(g.selected, -1);
    }
}

TEST_F(Impacts, AWoundedWormDivesAway) {
    const int worm = placeUnit(game, Sodrin, Sandworm, 5, 5);
    at(game, worm).target = 0;
    // The worm ends with 0 health, yet the call returns false and no kill is counted: it leaves
    // the game without having been destroyed.
    EXPECT_FALSE(game.damageEntity(-1, worm, 501, false));
    EXPECT_EQ(at(game, worm).hp, 0);
    EXPECT_EQ(at(game, worm).target, -1);
    EXPECT_EQ(game.kills, 0);
}

TEST_F(Impacts, ADestroyedBuildingLeavesRuinsLosesItsSlabsAndJoinsTheRebuildList) {
    // The plant covers cells 10 and 11 both ways, so the slab at (11, 11) lies under it and goes
    // with it, while the one at (12, 11) is just outside.
    const int slab = placeStructure(game, Emperor, Slab, 11, 11);
    const int outside = placeStructure(game, Emperor, Slab, 12, 11);
    const int plant = placeStructure(game, Emperor, PowerPlant, 10, 10);
    game.houses[Emperor].rebuild = {7, -1, -1, 9, -1};
    EXPECT_TRUE(game.damageEntity(-1, plant, 1000, true));
    // The index goes into the first free slot, marked -1, and the entries around it keep their
    // places.
    EXPECT_EQ(game.houses[Emperor].rebuild, (std::array<int32_t, 5>{7, plant, -1, 9, -1}));
    EXPECT_EQ(at(game, slab).hp, 0);
    EXPECT_GT(at(game, outside).hp, 0);
    EXPECT_EQ(markAt(game, {11, 10}), makeRuinMark(1, 0, 2, 2));
    EXPECT_EQ(markAt(game, {10, 11}), makeRuinMark(0, 1, 2, 2));
    EXPECT_EQ(game.soundEvents.flags[collapseSoundFlag], 1);
    // A full list takes no more.
    const int barracks = placeStructure(game, Emperor, Barracks, 20, 20);
    game.houses[Emperor].rebuild = {1, 2, 3, 4, 5};
    game.damageEntity(-1, barracks, 1000, false);
    EXPECT_EQ(game.houses[Emperor].rebuild, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
}

TEST_F(Impacts, TheBaseAlertSoundsOnceUntilItCoolsDown) {
    const int yard = placeStructure(game, Calverin, ConstructionYard, 5, 5);
    game.damageEntity(-1, yard, 10, false);
    EXPECT_EQ(game.soundEvents.flags[baseAttackSoundFlag], 1);
    EXPECT_EQ(game.baseAttackCooldown, 8);
    // Clearing the flags without running a tick leaves the cooldown at 8, so the second hit must
    // stay silent.
    game.soundEvents = {};
    game.damageEntity(-1, yard, 10, false);
    EXPECT_EQ(game.soundEvents.flags[baseAttackSoundFlag], 0);
}

TEST_F(Impacts, AComputerUnitStrikesBackAtThePlayer) {
    const int attacker = placeUnit(game, Calverin, Tank, 2, 2);
    struct Case {
        int mode;
        int team;
        int modeAfter;
        bool targets;
        bool ordered;
    };
    // A unit without a team, shown by -1, takes the attacker as its target. Guard then becomes
    // Hunt, and Ambush becomes Idle with a move ordered. A team member changes neither its mode
    // nor its target.
    const Case cases[] = {
        {Guard, -1, Hunt, true, false},
        {Ambush, -1, Idle, true, true},
        {Guard, 0, Guard, false, false},
        {Idle, -1, Idle, true, false},
    };
    for (const Case& c : cases) {
        const int v = placeUnit(game, Emperor, Soldier, 10, 10);
        at(game, v).mode = c.mode;
        at(game, v).team = c.team;
        at(game, v).wait = 9;
        game.damageEntity(attacker, v, 1, false);
        EXPECT_EQ(at(game, v).mode, c.modeAfter) << c.mode;
        EXPECT_EQ(at(game, v).target, c.targets ? attacker : -1) << c.mode;
        EXPECT_EQ(at(game, v).moveOrdered, c.ordered) << c.mode;
    }
    // Hit by another computer house it does nothing.
    const int other = placeUnit(game, Ilvex, Tank, 4, 4);
    const int v = placeUnit(game, Emperor, Soldier, 12, 12);
    at(game, v).mode = Guard;
    game.damageEntity(other, v, 1, false);
    EXPECT_EQ(at(game, v).target, -1);
    EXPECT_EQ(at(game, v).mode, Guard);
}

TEST_F(Impacts, ADirectHitFallsOffWithTheMissAndSplashesAround) {
    game.reveal = true;
    const int shooter = placeUnit(game, Calverin, Tank, 2, 2);
    const int target = placeUnit(game, Emperor, HeavyTank, 10, 10);
    const int neighbour = placeUnit(game, Emperor, HeavyTank, 11, 10);
    // The tank's centre is at 10.5, so 0.25 cells is 64 units and one halving: 40 becomes 20. The
    // neighbour at 11.5 is 192 units away, three halvings, and loses 5.
    const int shot = shotAt(Shell, shooter, target, 10.75f, 10.5f, 40);  // a quarter cell off
    game.resolveImpact(shot, 1.0f);
    EXPECT_EQ(at(game, target).hp, 300 - 20);
    EXPECT_EQ(at(game, neighbour).hp, 300 - (40 >> 3));  // 0.75 cells away
    EXPECT_EQ(game.shots[0].impact, 3);
    EXPECT_EQ(game.soundEvents.flags[explosionSoundFlag], 1);
    EXPECT_EQ(markAt(game, {10, 10}).kind, MediumCrater);
    // A crater keeps where in its cell the shot landed, as a fraction scaled to 255: 0.75 becomes
    // 191.
    EXPECT_EQ(markAt(game, {10, 10}).a, static_cast<uint8_t>(0.75f * 255.0f));
}

// A turret rocket lands a sixteenth of a cell off by a generator byte, and
// what it takes off an ornithopter halves with every quarter cell between
// that point and where the ornithopter is drawn at the moment of the hit.
TEST_F(Impacts, ATurretRocketFallsOffFromWhereTheOrnithopterIsDrawnAtTheHit) {
    const int turret = placeStructure(game, Calverin, RocketTurret, 2, 2);
    const int flyer = placeUnit(game, Emperor, Ornithopter, 10, 10);
    Entity& bird = at(game, flyer);
    bird.flightMode = 0;
    bird.flightPrevPos = {10 * 256 + 128, 10 * 256 + 128};
    bird.flightPos = {11 * 256 + 128, 10 * 256 + 128};  // a cell east in the tick
    for (const float subtick : {0.0f, 0.125f, 0.25f, 0.5f, 1.0f}) {
        // Each moment starts from the same copy, so the generator byte, and with it the landing
        // point, is the same throughout and only the drawn position differs.
        Game g = game;
        uint32_t draw = g.rng;
        const int v = Rng24::nextByte(draw);
        // Bits 0 and 1 of the byte shift the landing point by 16 units east and south, while the
        // ornithopter is 256 × subtick further east. With both bits clear, a subtick of 0.25 gives
        // a miss of 64 and 30 >> 1 = 15 damage.
        const int dx = (v & 1) * 16 - static_cast<int>(256 * subtick);
        const int dy = ((v >> 1) & 1) * 16;
        const int miss = std::max(std::abs(dx), dy) + std::min(std::abs(dx), dy) / 2;
        const int taken = miss >= 256 ? 0 : 30 >> (miss >> 6);
        Shot s;
        s.kind = TurretRocket;
        s.shooter = turret;
        s.target = flyer;
        s.toX = s.toY = 10.5f;
        s.damage = 30;
        g.shots.push_back(s);
        g.resolveImpact(0, subtick);
        EXPECT_EQ(at(g, flyer).hp, maxHp(g, flyer) - taken) << "subtick " << subtick;
        EXPECT_EQ(g.rng, draw) << "one byte for the landing point";
    }
}

TEST_F(Impacts, AStructureTakesOnlyHitsInsideItsFootprint) {
    const int shooter = placeUnit(game, Calverin, Launcher, 2, 2);
    const int plant = placeStructure(game, Emperor, PowerPlant, 10, 10);
    // x 12.1 is a tenth of a cell past the edge, so the plant keeps its 180 and the crater goes on
    // the open cell beside it.
    game.resolveImpact(shotAt(Missile, shooter, plant, 12.1f, 11.0f, 75), 1.0f);
    EXPECT_EQ(at(game, plant).hp, 180);
    EXPECT_EQ(markAt(game, {12, 11}).kind, LargeCrater);
    game.resolveImpact(shotAt(Missile, shooter, plant, 11.9f, 11.0f, 75), 1.0f);
    EXPECT_EQ(at(game, plant).hp, 180 - 75);
    EXPECT_EQ(markAt(game, {11, 11}).kind, NoMark);  // no crater under a building
    // The second hit left 105, so these two bring it to 30 and then to nothing; the last of them
    // is game.shots[3].
    game.resolveImpact(shotAt(Missile, shooter, plant, 10.5f, 10.5f, 75), 1.0f);
    game.resolveImpact(shotAt(Missile, shooter, plant, 10.5f, 10.5f, 75), 1.0f);
    EXPECT_FALSE(at(game, plant).isAlive());
    EXPECT_TRUE(game.shots[3].killEffect);
    EXPECT_FLOAT_EQ(game.shots[3].toX, 11.0f);     // moved onto the footprint centre
    EXPECT_FALSE(game.collapseShowing());  // nobody saw it
}

TEST_F(Impacts, TheCollapsePlays55TicksAfterTheImpact) {
    // A collapse shows only if the player could see the building fall, so the map is revealed
    // here.
    game.reveal = true;
    const int shooter = placeUnit(game, Calverin, Launcher, 2, 2);
    const int plant = placeStructure(game, Emperor, PowerPlant, 10, 10);
    at(game, plant).hp = 10;
    game.resolveImpact(shotAt(Missile, shooter, plant, 10.5f, 10.5f, 75), 1.0f);
    ASSERT_TRUE(game.shots[0].killEffect);
    for (int age : {0, 54}) {
        game.shots[0].elapsed = age;
        EXPECT_TRUE(game.collapseShowing()) << age;
    }
    game.shots[0].elapsed = 55;
    EXPECT_FALSE(game.collapseShowing());
}

TEST_F(Impacts, AShotIntoASpiceBloomBurstsItAndDealsNoDamage) {
    const int shooter = placeUnit(game, Calverin, Tank, 2, 2);
    const int target = placeUnit(game, Emperor, Tank, 10, 10);
    // The bloom sits under the target itself, so a shell that would otherwise hit squarely has to
    // be used up by the burst.
    paintTerrain(game, 10, 10, 1, 1, spiceBloomTerrain);
    const int shot = shotAt(Shell, shooter, target, 10.5f, 10.5f, 40);
    game.resolveImpact(shot, 1.0f);
    EXPECT_TRUE(game.shots[0].delayed);
    EXPECT_EQ(at(game, target).hp, maxHp(game, target));
    EXPECT_NE(game.terrain[static_cast<size_t>(game.cellIndex({10, 10}))], spiceBloomTerrain);
    EXPECT_GT(game.spice[static_cast<size_t>(game.cellIndex({10, 10}))], 0);
}

TEST_F(Impacts, CratersPavingAndTheirDraws) {
    game.reveal = true;
    // Bare revealed ground: one draw the first time, none once marked.
    game.addCraterMark({5.5f, 5.25f}, 2, false);
    EXPECT_EQ(markAt(game, {5, 5}).kind, MediumCrater);
    EXPECT_EQ(markAt(game, {5, 5}).b, static_cast<uint8_t>(0.25f * 255.0f));
    const uint32_t afterFirst = game.rng;
    EXPECT_NE(afterFirst, 0u);
    // Moving the clock on makes a later change visible: a mark that grows must still carry tick 0
    // from its first crater.
    game.tick = 40;
    game.addCraterMark({5.1f, 5.1f}, 1, false);  // smaller: nothing
    EXPECT_EQ(markAt(game, {5, 5}).kind, MediumCrater);
    game.addCraterMark({5.1f, 5.1f}, 3, false);  // larger: grows, keeps its tick
    EXPECT_EQ(markAt(game, {5, 5}).kind, LargeCrater);
    EXPECT_EQ(markAt(game, {5, 5}).tick, 0);
    EXPECT_EQ(game.rng, afterFirst);
    // Boulders take no mark.
    paintTerrain(game, 7, 7, 1, 1, 100);
    game.addCraterMark({7.5f, 7.5f}, 3, true);
    EXPECT_EQ(markAt(game, {7, 7}).kind, NoMark);
    // A slab breaks only under a scorching blast, then the paving counts hits.
    const int slab = placeStructure(game, Calverin, Slab, 9, 9);
    game.addCraterMark({9.5f, 9.5f}, 3, false);
    EXPECT_GT(at(game, slab).hp, 0);
    EXPECT_EQ(markAt(game, {9, 9}).kind, NoMark);
    game.addCraterMark({9.5f, 9.5f}, 3, true);
    EXPECT_EQ(at(game, slab).hp, 0);
    EXPECT_EQ(markAt(game, {9, 9}).kind, BrokenPaving);
    EXPECT_EQ(markAt(game, {9, 9}).a, 0);
    for (int hit = 1; hit <= 4; ++hit) {
        game.addCraterMark({9.5f, 9.5f}, 3, true);
        // The count of hits stops at 3, so the fourth blast changes nothing.
        EXPECT_EQ(markAt(game, {9, 9}).a, std::min(hit, 3));
    }
}

TEST_F(Impacts, TheGasConvertsUnitsOfTheOtherSideByTheirHousesOdds) {
    struct Case {
        int shooterHouse;
        int victimHouse;
        // The victim converts when the byte drawn is below this number. 0 still costs a draw
        // although it can never succeed, while -1 means that no byte is drawn at all.
        int chance;  // of 256
    };
    const Case cases[] = {
        {Calverin, Morvathen, 200 - 25},
        {Calverin, Emperor, 128 - 16},
        {Calverin, Mercenaries, 0},
        {Calverin, Sodrin, -1},
        {Emperor, Calverin, 77},
        {Ilvex, Calverin, 77},
        {Emperor, Ilvex, -1},  // the same side: never
    };
    for (const Case& c : cases) {
        int converted = 0;
        int tries = 0;
        for (uint32_t seed = 3; seed < 800; seed += 37) {
            ++tries;
            Game g = makeGame(campaign.campaign(), 32);
            // The sides depend on who the player is. For Emperor against Ilvex the player becomes
            // Morvathen, which leaves both of them computer houses and so on one side.
            g.playerHouse = c.shooterHouse == Calverin || c.victimHouse == Calverin ? Calverin : Morvathen;
            g.rng = seed * 12345u & 0xffffff;
            const int deviator = placeUnit(g, c.shooterHouse, Deviator, 2, 2);
            const int victim = placeUnit(g, c.victimHouse, Tank, 10, 10);
            paintTerrain(g, 11, 10, 1, 1, 100);  // no crater, so no draw for one
            uint32_t expected = g.rng;
            // The test draws its own byte before the impact, so it knows for each seed whether the
            // victim must change hands.
            const bool converts = c.chance >= 0 && Rng24::nextByte(expected) < c.chance;
            if (c.chance < 0) expected = g.rng;
            Shot s;
            s.kind = GasMissile;
            s.shooter = deviator;
            s.target = victim;
            s.toX = 11.9f;  // 1.4 cells from the centre: inside the cloud
            s.toY = 10.5f;
            g.shots.push_back(s);
            g.resolveImpact(0, 1.0f);
            EXPECT_EQ(g.rng, expected) << c.victimHouse;
            EXPECT_EQ(at(g, victim).house, converts ? c.shooterHouse : c.victimHouse)
                << c.victimHouse << " seed " << seed;
            EXPECT_EQ(at(g, victim).hp, maxHp(g, victim));
            EXPECT_EQ(at(g, victim).conversionTicks, converts ? 3000 : 0);
            converted += converts ? 1 : 0;
        }
        if (c.chance > 0) {
            EXPECT_GT(converted, 0) << c.victimHouse;
            EXPECT_LT(converted, tries) << c.victimHouse;
        }
    }
}

TEST_F(Impacts, TheGasSparesTheImmortalAndThoseOutsideTheCloud) {
    game.immortal = true;
    const int deviator = placeUnit(game, Emperor, Deviator, 2, 2);
    const int mine = placeUnit(game, Calverin, Tank, 10, 10);
    const int far = placeUnit(game, Calverin, Tank, 13, 10);
    paintTerrain(game, 10, 10, 1, 1, 100);
    const int shot = shotAt(GasMissile, deviator, mine, 10.5f, 10.5f, 0);
    game.resolveImpact(shot, 1.0f);
    EXPECT_EQ(at(game, mine).house, Calverin);
    EXPECT_EQ(at(game, far).house, Calverin);
    // Neither the immortal player's tank nor the one three cells away may cost a draw, so the
    // state is still the 0 it started with.
    EXPECT_EQ(game.rng, 0u);
}

TEST_F(Impacts, ASonicWaveHitsWhatItFindsInTheCellButNotUnderAnUltraTank) {
    const int shooter = placeUnit(game, Calverin, UltraTank, 2, 2);
    const int tank = placeUnit(game, Emperor, Tank, 10, 10);
    game.sonicWaveHit(shooter, {10.3f, 10.6f}, 60, 1.0f);
    // The wave takes a quarter of its strength plus one, 16 here, and the point inside the cell
    // does not matter: there is no falloff.
    EXPECT_EQ(at(game, tank).hp, maxHp(game, tank) - (60 / 4 + 1));
    const int plant = placeStructure(game, Emperor, PowerPlant, 12, 12);
    const int ultra = placeUnit(game, Emperor, UltraTank, 13, 13);
    // The ultra tank stands on a cell of the plant. It takes nothing itself and also covers the
    // building there, while the wave on the plant's free cell (12, 12) still does 16.
    game.sonicWaveHit(shooter, {13.5f, 13.5f}, 60, 1.0f);
    EXPECT_EQ(at(game, plant).hp, maxHp(game, plant));
    EXPECT_EQ(at(game, ultra).hp, maxHp(game, ultra));
    game.sonicWaveHit(shooter, {12.5f, 12.5f}, 60, 1.0f);
    EXPECT_EQ(at(game, plant).hp, maxHp(game, plant) - 16);
    game.sonicWaveHit(shooter, {2.5f, 2.5f}, 60, 1.0f);  // never itself
    EXPECT_EQ(at(game, shooter).hp, maxHp(game, shooter));
    game.sonicWaveHit(shooter, {-0.5f, 2.5f}, 60, 1.0f);  // off the map: nothing
}

TEST_F(Impacts, AShellOnACellCornerStepsDiagonally) {
    const int shooter = placeUnit(game, Calverin, Tank, 0, 0);
    // The line passes exactly through the corner (3, 3). These two walls touch that corner from
    // the sides, so stepping through either cell would stop the shell there instead of at (4, 4).
    placeStructure(game, Emperor, Wall, 3, 2);
    placeStructure(game, Emperor, Wall, 2, 3);
    const int far = placeStructure(game, Emperor, Wall, 4, 4);
    Shot s;
    s.kind = Shell;
    s.shooter = shooter;
    s.target = shooter;
    s.fromX = s.fromY = 2.5f;
    s.toX = s.toY = 6.5f;
    s.duration = 2;
    s.elapsed = 1;  // this tick covers (2.5, 2.5) to (4.5, 4.5)
    game.shots.push_back(s);
    game.traceShellPath(0, nullptr);
    EXPECT_EQ(game.shots[0].target, far);
    // The flight is cut to the ticks already elapsed, so it ends now. The end point lies 0.001
    // inside the wall's cell, so rounding down gives that cell and not the one before.
    EXPECT_EQ(game.shots[0].duration, 1);
    EXPECT_FLOAT_EQ(game.shots[0].toX, 4.001f);
    EXPECT_FLOAT_EQ(game.shots[0].toY, 4.001f);
}

TEST_F(Impacts, AShellPathEndsWithTheTicksShare) {
    const int shooter = placeUnit(game, Calverin, Tank, 0, 0);
    const int wall = placeStructure(game, Emperor, Wall, 8, 2);
    Shot s;
    s.kind = Shell;
    s.shooter = shooter;
    s.target = shooter;
    s.fromX = 2.5f;
    s.fromY = 2.5f;
    s.toX = 10.5f;
    s.toY = 2.5f;
    // Eight cells in four ticks is two per tick: x 4.5, then 6.5, then 8.5. Only the third tick
    // reaches the wall's cell.
    s.duration = 4;
    game.shots.push_back(s);
    for (int elapsed = 1; elapsed <= 2; ++elapsed) {
        game.shots[0].elapsed = elapsed;
        game.traceShellPath(0, nullptr);
        EXPECT_EQ(game.shots[0].target, shooter);  // up to x 6.5 this far
    }
    game.shots[0].elapsed = 3;
    PathGrid none{};
    // A grid that is passed in replaces the search for buildings, so an empty one finds no wall.
    // The shot must come out unchanged, since the next call traces the same tick again.
    game.traceShellPath(0, &none);  // an empty grid: no building to look at
    EXPECT_EQ(game.shots[0].target, shooter);
    game.traceShellPath(0, nullptr);
    EXPECT_EQ(game.shots[0].target, wall);
    EXPECT_FLOAT_EQ(game.shots[0].toX, 8.001f);
}

TEST_F(Impacts, InfantryCaptureAWeakBuildingAndDamageAStrongOne) {
    game.reveal = true;
    const int soldier = placeUnit(game, Calverin, Soldier, 9, 10);
    const int factory = placeStructure(game, Emperor, Factory, 10, 10);
    const int harvester = placeUnit(game, Emperor, Harvester, 20, 20);
    const int defender = placeUnit(game, Emperor, Tank, 15, 15);
    const int attacker = placeUnit(game, Calverin, Tank, 16, 16);
    at(game, harvester).refinery = factory;
    at(game, defender).target = factory;
    at(game, attacker).target = factory;
    at(game, attacker).moveOrdered = true;
    // A quarter of 500 is 125, so 124 is just weak enough to be captured.
    at(game, factory).hp = 124;  // below a quarter of 500
    at(game, factory).job.item = 9;
    game.selected = soldier;
    game.infantryEntersStructure(soldier, factory);
    EXPECT_EQ(at(game, factory).house, Calverin);
    EXPECT_EQ(at(game, factory).job.item, -1);
    EXPECT_EQ(at(game, soldier).hp, 0);
    EXPECT_EQ(game.selected, -1);
    EXPECT_EQ(game.soundRequest, 8);
    EXPECT_EQ(at(game, attacker).target, -1);  // the new owner's side stops
    EXPECT_FALSE(at(game, attacker).moveOrdered);
    // The factory now belongs to the other side, so the defender's order to attack it remains
    // valid.
    EXPECT_EQ(at(game, defender).target, factory);
    EXPECT_EQ(at(game, harvester).refinery, -1);
    // The soldier is used up by the capture, which counts neither as a kill nor as a lost unit.
    EXPECT_EQ(game.kills + game.unitsLost, 0);

    const int squad = placeUnit(game, Emperor, TrooperSquad, 9, 12);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 10, 13);
    game.soundRequest = -1;
    game.infantryEntersStructure(squad, yard);
    EXPECT_EQ(at(game, yard).house, Calverin);
    // The yard is at full health, so it is damaged and not captured: the smaller of 200, half its
    // health, and 240 gives 200. The squad is used up all the same.
    EXPECT_EQ(at(game, yard).hp, 400 - std::min(400 / 2, 2 * 120));
    EXPECT_EQ(at(game, squad).hp, 0);
    EXPECT_EQ(game.soundRequest, 7);
    EXPECT_TRUE(game.shots.back().delayed);
    EXPECT_EQ(game.shots.back().damage, 200);

    const int saboteur = placeUnit(game, Emperor, Saboteur, 9, 15);
    const int silo = placeStructure(game, Calverin, Silo, 10, 16);
    at(game, silo).hp = 10;  // weak, yet a saboteur only blows things up
    game.infantryEntersStructure(saboteur, silo);
    EXPECT_EQ(at(game, silo).hp, 0);
    EXPECT_EQ(at(game, silo).house, Calverin);
    EXPECT_TRUE(game.shots.back().killEffect);
}

}  // namespace
}  // namespace zerl
