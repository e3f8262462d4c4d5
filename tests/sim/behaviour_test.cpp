/*
 * Plays out small battles on hand-built maps and checks how units, turrets, structures and shots
 * behave over many ticks. A test takes its tables from a CampaignFixture, builds a Game, places
 * entities, keeps their indices and writes fields such as target, mode or reload straight into
 * them. Time moves in one of two ways: runTick and runTicks advance the whole game, while some
 * tests raise tick by hand and call updateEntity or updateShots so that nothing else acts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sim/game.h"
#include "sim/impacts.h"
#include "sim/targeting.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;
using testing::runTicks;

// Takes an index as returned by placeUnit or placeStructure. There is no range check: the -1 that
// marks an empty target or leader would become a huge size_t, so such links are compared with -1
// and not looked up.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }
int maxHp(const Game& game, int index) { return game.statsOf(game.entities[static_cast<size_t>(index)]).maxHp; }

// Acts like a player's click, so the meaning depends on the cell: an enemy there becomes the
// target, an own unit the leader, and a spice bloom in range gets shot at. The unit stays selected
// afterwards.
void order(Game& game, int unit, Cell c, bool shift = false) {
    game.selected = unit;
    game.commandAt(c, 0, shift);
}

// The staged assault on a small base: a launcher, a heavy tank and an ultra
// tank against a power plant on slabs, a rocket turret and a tank defending
// it, a tank of the player's against that tank, and a jeep driving past.
struct Assault {
    Game game;
    // Positions in game.entities, not pointers, so they also fit a copy of the game.
    int plant, turret, defender, launcher, heavyTank, ultraTank, tank, jeep;
    std::vector<int> slabs;
};

// Order matters: the structures and the defender are placed first because the attackers name them
// as targets, and the turret and defender get their own target last because it is the tank placed
// in the loop.
Assault stageAssault(const CampaignData& campaign) {
    // The eight zeros stand for the eight int members in declared order; a new member needs its
    // value at the matching place.
    Assault a{makeGame(campaign, 64), 0, 0, 0, 0, 0, 0, 0, 0, {}};
    Game& g = a.game;
    g.mission = 6;
    g.reveal = true;
    placeStructure(g, Calverin, ConstructionYard, 15, 30);
    placeStructure(g, Morvathen, ConstructionYard, 36, 30);
    // These four cells are the plant's whole 2 × 2 footprint, and the slabs go down before it.
    for (Cell c : {Cell{26, 29}, Cell{27, 29}, Cell{26, 30}, Cell{27, 30}})
        a.slabs.push_back(placeStructure(g, Morvathen, Slab, c.x, c.y));
    a.plant = placeStructure(g, Morvathen, PowerPlant, 26, 29);
    at(g, a.plant).hp = 180;
    a.turret = placeStructure(g, Morvathen, RocketTurret, 27, 31);
    a.defender = placeUnit(g, Morvathen, Tank, 25, 32);
    at(g, a.defender).hp = 112;
    // Here target is an entity index and reload the ticks left before the first shot. Unequal
    // reloads stagger the opening salvo: the tank's 3 run out first, then the launcher's 6, the
    // heavy tank's 10 and the ultra tank's 21.
    struct Attacker {
        int type;
        Cell cell;
        int target;
        int reload;
    };
    const Attacker attackers[] = {{Launcher, {22, 29}, a.plant, 6},
                                  {HeavyTank, {22, 30}, a.plant, 10},
                                  {UltraTank, {20, 31}, a.turret, 21},
                                  {Tank, {22, 32}, a.defender, 3}};
    // Runs parallel to attackers: entry i receives the index of attacker i, so both lists must
    // keep the same order.
    int* slots[] = {&a.launcher, &a.heavyTank, &a.ultraTank, &a.tank};
    for (int i = 0; i < 4; ++i) {
        const Attacker& k = attackers[i];
        *slots[i] = placeUnit(g, Calverin, k.type, k.cell.x, k.cell.y);
        Entity& e = at(g, *slots[i]);
        e.target = k.target;
        e.reload = k.reload;
        // 64 is east, where the targets stand, so the hulls start out pointing their way.
        e.facing = 64;
    }
    at(g, a.turret).target = a.tank;
    at(g, a.turret).reload = 8;
    at(g, a.defender).target = a.tank;
    at(g, a.defender).reload = 11;
    a.jeep = placeUnit(g, Calverin, Jeep, 20, 33);
    order(g, a.jeep, {26, 33});
    return a;
}

// The loop stops on the tick the plant dies, so the later checks see the map at that moment, with
// the collapse still on show. If the plant survives 300 ticks, collapse stays -1 and the assertion
// fails.
TEST(Assault, ThePowerPlantFallsAndLeavesRuinsAndCraters) {
    CampaignFixture campaign;
    Assault a = stageAssault(campaign.campaign());
    Game& g = a.game;
    int collapse = -1;
    bool sonicWave = false;
    bool missile = false;
    for (int step = 1; step <= 300 && collapse < 0; ++step) {
        g.runTick();
        // Shots leave the list once they are over, so it is scanned after each tick and the flags
        // remember what was seen.
        for (const Shot& s : g.shots) {
            sonicWave = sonicWave || s.kind == SonicWave;
            missile = missile || s.kind == Missile;
        }
        if (collapse < 0 && !at(g, a.plant).isAlive()) collapse = step;
    }
    // With these tables' long reloads the plant holds out past the second salvo.
    ASSERT_GT(collapse, 0);
    EXPECT_TRUE(sonicWave);
    EXPECT_TRUE(missile);
    // Counts the plant alone: the four slabs that go down with it add nothing.
    EXPECT_EQ(g.destroyed, 1);
    for (int x = 26; x <= 27; ++x) {
        for (int y = 29; y <= 30; ++y) EXPECT_EQ(g.marks[static_cast<size_t>(g.cellIndex({x, y}))].kind, Ruin);
    }
    for (int slab : a.slabs) EXPECT_FALSE(at(g, slab).isAlive());
    // Depends on the crater kinds forming one unbroken run from SmallCrater to LargeCrater.
    const bool crater = std::any_of(g.marks.begin(), g.marks.end(),
                                    [](const CellMark& m) { return m.kind >= SmallCrater && m.kind <= LargeCrater; });
    EXPECT_TRUE(crater);
    EXPECT_TRUE(g.collapseShowing());
}

// Splits a battle after 100 ticks and runs both games side by side for 150 more. They can only
// stay equal if a tick draws on nothing beyond what a copy carries along; state kept in a static
// or shared through a pointer could make them drift apart.
TEST(Assault, CopiesOfARunningBattleStayIdentical) {
    CampaignFixture campaign;
    Assault a = stageAssault(campaign.campaign());
    runTicks(a.game, 100);
    Game copy = a.game;
    for (int t = 0; t < 150; ++t) {
        a.game.runTick();
        copy.runTick();
        // The casts limit the comparison to the GameState part; whatever Game holds beyond it is
        // not compared. Stopping at the first difference names the tick where the two parted.
        ASSERT_EQ(static_cast<const GameState&>(a.game), static_cast<const GameState&>(copy)) << "tick " << t;
    }
    // Two games in which nothing happened would match as well, so some loss is required.
    EXPECT_GT(a.game.destroyed + a.game.kills + a.game.unitsLost, 0);
}

TEST(Behaviour, TanksDriveToRangeTurnAndDestroyAStructure) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.reveal = true;
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    const int plant = placeStructure(game, Emperor, PowerPlant, 20, 10);
    int tanks[2];
    for (int i = 0; i < 2; ++i) {
        tanks[i] = placeUnit(game, Calverin, Tank, 5, 9 + i);
        order(game, tanks[i], {20, 10});
        EXPECT_EQ(at(game, tanks[i]).target, plant);
    }
    int firstShot = -1;
    for (int t = 0; t < 600 && at(game, plant).isAlive(); ++t) {
        game.runTick();
        // Taken once, on the tick the first shot appears, so the shooter's fields still show how
        // it stood when firing: between steps, within 4 cells and with the turret fully turned.
        if (firstShot < 0 && !game.shots.empty()) {
            firstShot = game.tick;
            const Entity& shooter = at(game, game.shots[0].shooter);
            EXPECT_EQ(shooter.stepCountdown, 0);
            EXPECT_LE(
                game.distanceToEntity({static_cast<float>(shooter.x), static_cast<float>(shooter.y)}, at(game, plant)),
                4);
            EXPECT_EQ(shooter.turretFacing, shooter.turretTargetFacing);
        }
    }
    EXPECT_GT(firstShot, 100);  // fifteen cells to drive first
    EXPECT_FALSE(at(game, plant).isAlive());
    // The mark records which part of the ruin a cell shows: (21, 11) lies one column and one row
    // into the 2 × 2 plant that starts at (20, 10).
    EXPECT_EQ(game.marks[static_cast<size_t>(game.cellIndex({21, 11}))], makeRuinMark(1, 1, 2, 2));
    for (int tank : tanks) EXPECT_EQ(at(game, tank).target, -1);
}

TEST(Behaviour, TurretsEngageWhatTheyCanReach) {
    // The cases probe both sides of a limit: a gun turret takes a tank at 5 cells but not at 6, a
    // rocket turret at 8 but not at 9. An ornithopter is taken at three times that, 15 and 24. The
    // rocket turret also changes weapon with distance: a shell at 2 cells, a rocket at 4.
    struct Case {
        int turret;
        int targetType;
        int distance;
        int kind;  // -1: it holds its fire
    };
    // Reach is measured from the turret's corner, so these targets stand to its west.
    const Case cases[] = {
        {GunTurret, Tank, 5, Shell},
        {GunTurret, Tank, 6, -1},
        {RocketTurret, Tank, 8, TurretRocket},
        {RocketTurret, Tank, 9, -1},
        {RocketTurret, Soldier, 2, Shell},
        {RocketTurret, Soldier, 4, TurretRocket},
        {GunTurret, Ornithopter, 15, Shell},
        {GunTurret, Ornithopter, 16, -1},
        {RocketTurret, Ornithopter, 24, TurretRocket},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 64);
        const int turret = placeStructure(game, Emperor, c.turret, 30, 30);
        const int target = placeUnit(game, Calverin, c.targetType, 30 - c.distance, 30);
        // Only the turret acts, so nothing else moves.
        for (int t = 0; t < 40 && game.shots.empty(); ++t) {
            // The clock is moved by hand because turrets search for targets on certain ticks only;
            // with a fixed tick the search might never come round.
            ++game.tick;
            game.updateEntity(turret);
        }
        if (c.kind < 0) {
            EXPECT_TRUE(game.shots.empty()) << c.turret << " at " << c.distance;
            EXPECT_EQ(at(game, turret).target, -1);
            continue;
        }
        ASSERT_EQ(game.shots.size(), 1u) << c.turret << " at " << c.distance;
        EXPECT_EQ(game.shots[0].kind, c.kind);
        EXPECT_EQ(game.shots[0].target, target);
        // It turns an eighth toward the west and fires as it turns.
        EXPECT_EQ(at(game, turret).facing, 224);
        EXPECT_EQ(at(game, turret).turretAimTicks, 22);
    }
}

// Ground targets must be visible to the player's turret, aircraft need not be. The tank at 4 cells
// is inside the gun turret's reach of 5 and is passed over; the flyer at 12 is within the 15 for
// aircraft and is picked.
TEST(Behaviour, APlayerTurretTakesAnUnseenOrnithopter) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 64);
    const int turret = placeStructure(game, Calverin, GunTurret, 5, 30);
    const int flyer = placeUnit(game, Emperor, Ornithopter, 17, 30);
    const int tank = placeUnit(game, Emperor, Tank, 9, 30);
    ASSERT_FALSE(game.isVisible(at(game, flyer)));
    ASSERT_FALSE(game.isVisible(at(game, tank)));
    game.tick = 9;  // a search tick for index 0
    game.updateEntity(turret);
    EXPECT_EQ(at(game, turret).target, flyer);
}

// A player's tank on Guard drops a target it can't reach, while a computer's tank on Hunt keeps it
// and sets off. One update is enough to tell them apart.
TEST(Behaviour, AGuardKeepsItsPostAndAHunterGivesChase) {
    CampaignFixture campaign;
    for (bool computer : {false, true}) {
        Game game = makeGame(campaign.campaign(), 32);
        game.reveal = true;
        const int tank = placeUnit(game, computer ? Emperor : Calverin, Tank, 5, 10);
        const int prey = placeUnit(game, computer ? Calverin : Emperor, Soldier, 11, 10);  // six cells: out of reach
        at(game, tank).mode = computer ? Hunt : Guard;
        at(game, tank).target = prey;
        game.updateEntity(tank);
        EXPECT_EQ(at(game, tank).target, computer ? prey : -1) << computer;
        EXPECT_EQ(at(game, tank).stepCountdown > 0, computer) << computer;
        // A step changes the cell at its start: the tank already stands at x 6 while stepCountdown
        // is still running.
        EXPECT_EQ(at(game, tank).x, computer ? 6 : 5);
    }
}

// An order given in mid-step doesn't cancel the step: the tank keeps rolling, swings its turret
// round and may fire before the step is over.
TEST(Behaviour, ATankFiresOnTheMoveWithItsTurret) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.reveal = true;
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    const int tank = placeUnit(game, Calverin, Tank, 5, 20);
    const int enemy = placeUnit(game, Emperor, Soldier, 9, 21);
    at(game, enemy).holding = true;
    at(game, tank).facing = at(game, tank).turretFacing = 64;
    order(game, tank, {20, 20});
    runTicks(game, 3);
    ASSERT_GT(at(game, tank).stepCountdown, 10);
    // Ordered onto an enemy in reach in the middle of a step.
    order(game, tank, {9, 21});
    bool firedMoving = false;
    for (int t = 0; t < 15 && !firedMoving; ++t) {
        // New shots go to the end of the list, so those from this index on were fired in this
        // tick, and stepCountdown belongs to the moment of firing.
        const size_t before = game.shots.size();
        game.runTick();
        for (size_t i = before; i < game.shots.size(); ++i) {
            if (game.shots[i].shooter == tank) firedMoving = at(game, tank).stepCountdown > 0;
        }
    }
    EXPECT_TRUE(firedMoving);
    EXPECT_NE(at(game, tank).turretFacing, at(game, tank).facing);
}

// The enemy stands 2 cells from the follower, well inside a tank's reach, so it is having a leader
// that keeps the tank from firing. The checks run on each tick because a target taken and dropped
// in between would go unnoticed at the end.
TEST(Behaviour, AUnitFollowingALeaderNeverShoots) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.reveal = true;
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    const int leader = placeUnit(game, Calverin, Jeep, 10, 10);
    const int follower = placeUnit(game, Calverin, Tank, 12, 10);
    const int enemy = placeUnit(game, Emperor, Soldier, 14, 10);
    at(game, enemy).holding = true;
    order(game, follower, {10, 10});
    ASSERT_EQ(at(game, follower).leader, leader);
    for (int t = 0; t < 200; ++t) {
        game.runTick();
        EXPECT_EQ(at(game, follower).target, -1);
        for (const Shot& s : game.shots) EXPECT_NE(s.shooter, follower);
    }
    // It closes up on its leader, no nearer than the next cell.
    EXPECT_EQ(chebyshevDistance(at(game, follower).cell(), at(game, leader).cell()), 1);
}

// Neither radar gains a point in the first 100 updates, as there is no money for it. The
// computer's flag clears, while the player's stays set and the work resumes once credits arrive.
TEST(Behaviour, RepairsWithoutCreditsRetryForThePlayerAndStopForTheComputer) {
    CampaignFixture campaign;
    for (bool player : {true, false}) {
        Game game = makeGame(campaign.campaign(), 32);
        const int radar = placeStructure(game, player ? Calverin : Emperor, Radar, 5, 5);
        at(game, radar).hp = 100;
        at(game, radar).repairing = true;
        for (int t = 0; t < 100; ++t) {
            ++game.tick;
            game.updateEntity(radar);
        }
        EXPECT_EQ(at(game, radar).repairing, player);
        EXPECT_EQ(at(game, radar).hp, 100);
        if (player) {
            EXPECT_GE(at(game, radar).repairAccumulator, 23);
            game.credits = 1000;
            // The tick stands still here: repair goes by the number of updates. At full health it
            // switches itself off, which ends the loop.
            for (int t = 0; t < 400 && at(game, radar).repairing; ++t) game.updateEntity(radar);
            EXPECT_EQ(at(game, radar).hp, maxHp(game, radar));
            EXPECT_FALSE(at(game, radar).repairing);
            EXPECT_LT(game.credits, 1000);
        }
    }
}

TEST(Behaviour, ALauncherLeavesOrnithoptersAloneUnlessTheMapIsRevealed) {
    CampaignFixture campaign;
    for (bool reveal : {false, true}) {
        Game game = makeGame(campaign.campaign(), 32);
        game.reveal = reveal;
        const int launcher = placeUnit(game, Calverin, Launcher, 10, 10);
        at(game, launcher).mode = Idle;
        const int flyer = placeUnit(game, Emperor, Ornithopter, 13, 10);
        // Makes tick plus index a multiple of 9, a search tick: for index 0 that is tick 9. On a
        // tick between searches the single update below would prove nothing.
        game.tick = 9 - launcher % 9;
        game.updateEntity(launcher);
        EXPECT_EQ(at(game, launcher).target, reveal ? flyer : -1) << reveal;
    }
}

TEST(Behaviour, AGroundUnitOnABloomIsDestroyed) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int soldier = placeUnit(game, Calverin, Soldier, 10, 10);
    paintTerrain(game, 10, 10, 1, 1, spiceBloomTerrain);
    game.updateEntity(soldier);
    EXPECT_FALSE(at(game, soldier).isAlive());
    ASSERT_EQ(game.shots.size(), 1u);
    // A plain effect record at the cell centre, not a kill record: it shows
    // the soldier's own impact for 12 ticks.
    const Shot& burst = game.shots[0];
    EXPECT_EQ(burst.kind, Effect);
    EXPECT_FLOAT_EQ(burst.fromX, 10.5f);
    EXPECT_FLOAT_EQ(burst.fromY, 10.5f);
    EXPECT_FLOAT_EQ(burst.toX, 10.5f);
    EXPECT_FLOAT_EQ(burst.toY, 10.5f);
    EXPECT_EQ(burst.shooter, soldier);
    EXPECT_EQ(burst.target, soldier);
    EXPECT_FALSE(burst.killEffect);
    EXPECT_FALSE(burst.delayed);
    EXPECT_GT(game.spice[static_cast<size_t>(game.cellIndex({10, 10}))], 0);
    // Structures on both sides keep the battle running while it lingers.
    placeStructure(game, Calverin, PowerPlant, 2, 2);
    placeStructure(game, Emperor, PowerPlant, 26, 26);
    // The burst was created outside runTick, so its 12 ticks begin here: 11 leave it in the list
    // and one more removes it.
    runTicks(game, 11);
    EXPECT_EQ(game.shots.size(), 1u) << "still showing after 11 ticks";
    game.runTick();
    EXPECT_TRUE(game.shots.empty()) << "gone after 12";
}

// Ordered onto a spice bloom within its range, an armed unit shoots it open
// from where it stands instead of driving onto it.
TEST(Behaviour, AUnitOrderedOntoABloomInRangeShootsIt) {
    struct Case {
        const char* label;
        int type;
        int reloadStat;
        int startReload;
        int distance;     // cells east of the unit
        int firesOnTick;  // 0: never, it drives on
        int kind;
        // Three times reloadStat, but at least 8: 60 gives 180 and 25 gives 75, while 2 would give
        // 6 and is raised to 8.
        int reloadAfter;
        uint32_t cues;
    };
    const Case cases[] = {
        // Hull units snap to the bloom's eighth and fire at once.
        {"a launcher fires a missile", Launcher, 60, 0, 3, 1, Missile, 180, soundBit(74)},
        {"a jeep fires a shell", Jeep, 25, 0, 3, 1, Shell, 75, soundBit(73)},
        {"a short reload still waits 8", Jeep, 2, 0, 3, 1, Shell, 8, soundBit(73)},
        // Reload 5 is 4 after the first tick, 0 after the fifth.
        {"it waits out its reload first", Jeep, 25, 5, 3, 5, Shell, 75, soundBit(73)},
        // The turret turns 4 a tick from north to east: on target after 16 ticks.
        {"a tank turns its turret first", Tank, 40, 0, 3, 17, Shell, 120, soundBit(69)},
        {"out of range it drives on", Jeep, 25, 0, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a campaign of its own, because the reload is changed in its records.
        // Unit types index these records directly.
        CampaignFixture campaign(
            [&](std::vector<testing::StatsRecord>& r) { r[static_cast<size_t>(c.type)].reload = c.reloadStat; });
        Game game = makeGame(campaign.campaign(), 32);
        game.explored.assign(game.explored.size(), 1);
        placeStructure(game, Calverin, ConstructionYard, 1, 1);
        placeStructure(game, Emperor, ConstructionYard, 28, 28);
        const Cell bloom{10 + c.distance, 16};
        paintTerrain(game, bloom.x, bloom.y, 1, 1, spiceBloomTerrain);
        const int unit = placeUnit(game, Calverin, c.type, 10, 16);
        at(game, unit).facing = 0;
        at(game, unit).reload = c.startReload;
        order(game, unit, bloom);
        // Out of range, one tick shows the difference: no shot, and the unit already counts as
        // being in another cell.
        if (c.firesOnTick == 0) {
            game.runTick();
            EXPECT_TRUE(game.shots.empty()) << c.label;
            EXPECT_NE(at(game, unit).cell(), (Cell{10, 16})) << c.label << ": on its way";
            continue;
        }
        // Silence on each earlier tick pins the shot to the expected one: for the tank, 16 quiet
        // ticks and the shot on the 17th.
        for (int t = 1; t < c.firesOnTick; ++t) {
            game.runTick();
            ASSERT_TRUE(game.shots.empty()) << c.label << ", tick " << t;
        }
        game.runTick();
        ASSERT_EQ(game.shots.size(), 1u) << c.label;
        const Shot& shot = game.shots[0];
        EXPECT_EQ(shot.kind, c.kind) << c.label;
        EXPECT_FLOAT_EQ(shot.fromX, 10.5f) << c.label;
        EXPECT_FLOAT_EQ(shot.fromY, 16.5f) << c.label;
        EXPECT_FLOAT_EQ(shot.toX, bloom.x + 0.5f) << c.label;
        EXPECT_FLOAT_EQ(shot.toY, 16.5f) << c.label;
        EXPECT_EQ(shot.duration, 4 * c.distance) << c.label;
        EXPECT_EQ(shot.facing, 64) << c.label;
        const Entity& e = at(game, unit);
        EXPECT_EQ(c.type == Tank ? e.turretFacing : e.facing, 64) << c.label << ": facing the bloom in the east";
        // The shot uses up the order; if it stayed set, the unit could still drive onto the bloom
        // and be destroyed there.
        EXPECT_FALSE(e.moveOrdered) << c.label;
        EXPECT_EQ(e.cell(), (Cell{10, 16})) << c.label << ": it never moved";
        EXPECT_EQ(e.lastShotTick, game.tick) << c.label;
        EXPECT_EQ(e.reload, c.reloadAfter) << c.label;
        EXPECT_EQ(game.soundEvents.weaponCues, c.cues) << c.label;
        // At 4 ticks of flight per cell a bloom 3 cells away is hit after 12; the 2 extra ticks
        // let it burst before the terrain is read.
        runTicks(game, 4 * c.distance + 2);
        EXPECT_NE(game.terrain[static_cast<size_t>(game.cellIndex(bloom))], spiceBloomTerrain) << c.label << ": burst";
        EXPECT_GT(game.spice[static_cast<size_t>(game.cellIndex(bloom))], 0) << c.label;
        EXPECT_TRUE(at(game, unit).isAlive()) << c.label;
    }
}

// The conversion counts down from 3000, one per tick: after 2999 ticks 1 is left, and the next
// tick hands the tank back. Clearing convertedFrom ends the matter, so it can't return twice.
TEST(Behaviour, AConvertedUnitReturnsAfter3000Ticks) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    const int tank = placeUnit(game, Emperor, Tank, 20, 20);
    game.changeOwner(tank, Calverin);
    runTicks(game, 2999);
    EXPECT_EQ(at(game, tank).house, Calverin);
    EXPECT_EQ(at(game, tank).conversionTicks, 1);
    game.runTick();
    EXPECT_EQ(at(game, tank).house, Emperor);
    EXPECT_EQ(at(game, tank).convertedFrom, -1);
    EXPECT_EQ(at(game, tank).mode, Hunt);
}

TEST(Behaviour, ASonicWaveDamagesEachCellItPasses) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Calverin, ConstructionYard, 1, 1);
    game.startClock();
    const int ultra = placeUnit(game, Calverin, UltraTank, 4, 10);
    at(game, ultra).facing = 64;
    std::vector<int> row;
    for (int x = 6; x <= 11; ++x) row.push_back(placeUnit(game, Emperor, x == 8 ? UltraTank : HeavyTank, x, 10));
    // Aimed at the far end of the row, 7 cells from x 4 to x 11, so the single wave has to run
    // over the units in between.
    game.fireWeapon(ultra, row.back(), 7);
    ASSERT_EQ(game.shots.size(), 1u);
    for (int t = 0; t < 20; ++t) {
        // Only shots are advanced. In a whole runTick the units would act too, and the damage
        // could no longer be put down to the wave.
        ++game.tick;
        game.updateShots();
    }
    for (size_t i = 0; i < row.size(); ++i) {
        const int damage = maxHp(game, row[i]) - at(game, row[i]).hp;
        if (i == 2) {
            EXPECT_EQ(damage, 0);  // an ultra tank rides the wave out
        } else {
            EXPECT_GT(damage, 0) << "cell " << 6 + i;
        }
    }
}

TEST(Behaviour, InfantryCaptureByTheShiftFlagOrOnceTheBuildingIsWeak) {
    // A soldier who walks into a strong building only wounds it (by half, or
    // twice his health); the one who finds it below a quarter takes it.
    struct Case {
        int hp;
        bool shift;
        int soldiers;
        bool captured;
        bool shotAt;
        int consumed;
        int hpAfter;  // when not captured
    };
    // In the second row 38 is still not below 37, about a quarter of 150, so the third soldier
    // also just wounds the silo, down to 19, and it takes a fourth to capture it.
    const Case cases[] = {
        {30, false, 3, true, false, 1, 0},    // weak: the first one takes it
        {150, true, 4, true, false, 4, 0},    // 150, 75, 38, 19: the fourth takes it
        {150, true, 3, false, false, 3, 19},  // one soldier short
        {150, false, 3, true, true, 1, 0},    // shot down below a quarter first
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        game.reveal = true;
        placeStructure(game, Calverin, ConstructionYard, 1, 1);
        const int silo = placeStructure(game, Emperor, Silo, 20, 10);
        at(game, silo).hp = c.hp;
        std::vector<int> squad;
        for (int i = 0; i < c.soldiers; ++i) {
            squad.push_back(placeUnit(game, Calverin, Soldier, 17, 8 + i));
            order(game, squad.back(), {20, 10}, c.shift);
        }
        // Whether to capture is settled when the order is given, by shift or by a weak silo: 30 is
        // below 37, 150 is not. In the last case the soldiers therefore begin by shooting.
        EXPECT_EQ(at(game, squad[0]).forceCapture, c.shift || c.hp < 37);
        bool shotAt = false;
        // Ends the loop once no living soldier is still after the silo, as in the third case,
        // where the squad is used up and the silo stands.
        auto active = [&] {
            return std::any_of(squad.begin(), squad.end(),
                               [&](int u) { return at(game, u).isAlive() && at(game, u).target == silo; });
        };
        for (int t = 0; t < 3000 && at(game, silo).house != Calverin && active(); ++t) {
            game.runTick();
            shotAt = shotAt ||
                     std::any_of(game.shots.begin(), game.shots.end(), [](const Shot& s) { return s.kind != Effect; });
        }
        // Nothing on this map shoots at the squad, so a dead soldier is one who walked into the
        // silo.
        const int consumed =
            static_cast<int>(std::count_if(squad.begin(), squad.end(), [&](int u) { return !at(game, u).isAlive(); }));
        EXPECT_EQ(at(game, silo).house == Calverin, c.captured) << c.hp << " " << c.shift << " " << c.soldiers;
        EXPECT_EQ(shotAt, c.shotAt) << c.hp << " " << c.shift << " " << c.soldiers;
        EXPECT_EQ(consumed, c.consumed) << c.hp << " " << c.shift << " " << c.soldiers;
        if (!c.captured) {
            EXPECT_EQ(at(game, silo).hp, c.hpAfter);
        }
    }
}

}  // namespace
}  // namespace zerl
