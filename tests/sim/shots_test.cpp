/*
 * Checks how a shot is launched, flown, landed and cleared away in the battle simulation.
 * Battlefields are built in code on a 32-cell map, a shot is added through spawnShot, fireWeapon
 * or by hand, and the test then reads the record in game.shots. Flight is driven either tick by
 * tick with flyShots or directly through advanceShot up to a chosen frame. Two clocks meet here:
 * ticks and the finer flight frames, at 20 ticks to 50 frames. Positions appear both as cells and
 * as fine units, 256 to a cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim/game.h"
#include "sim/impacts.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

// The reference points into game.entities, so take it again after placing another entity rather
// than holding on to an old one.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Advances only the shots and the frame budget, one tick at a time.
void flyShots(Game& game, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        // The tick moves on before the shots do, so updateShots sees the new tick. Units do not
        // move or fire in between, which keeps a target where the test put it.
        ++game.tick;
        game.updateShots();
    }
}

class Shots : public ::testing::Test {
protected:
    // Declared before game because makeGame stores a pointer to the campaign data in the Game;
    // members are built in order, so the data must come first.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
};

// At 3.8 ticks a cell the time is rounded to the nearest tick and held to at least 2. One cell
// gives 3.8 and so 4, two cells give 7.6 and so 8, the diagonal of 1.41 cells gives 5.4 and so 5,
// while 0.3 cells would give 1.1 and is lifted to 2.
TEST_F(Shots, UnguidedFlightTimesHaveAFloor) {
    struct Case {
        float fromX, fromY;  // an ornithopter's flight position, cells
        int duration;
    };
    // The target's centre is (10.5, 10.5).
    const Case cases[] = {
        {10.5f, 10.5f, 2}, {10.8f, 10.5f, 2}, {11.5f, 10.5f, 4}, {12.5f, 10.5f, 8}, {11.5f, 11.5f, 5}};
    for (const Case& c : cases) {
        Game g = makeGame(campaign.campaign(), 32);
        const int flyer = placeUnit(g, Calverin, Ornithopter, 10, 10);
        at(g, flyer).flightMode = 0;
        // Both the current and the previous flight position are set, so the flyer has no motion
        // between ticks and the launch point is the same wherever in the tick it is drawn.
        at(g, flyer).flightPos =
            at(g, flyer).flightPrevPos = {static_cast<int>(c.fromX * 256), static_cast<int>(c.fromY * 256)};
        const int target = placeUnit(g, Emperor, Tank, 10, 10);
        g.spawnShot(flyer, target, Effect, 10);
        ASSERT_EQ(g.shots.size(), 1u);
        EXPECT_EQ(g.shots[0].duration, c.duration) << c.fromX << ", " << c.fromY;
        // Steering left at its default value is what marks a shot as unguided.
        EXPECT_EQ(g.shots[0].steering, ShotSteering{});
        EXPECT_EQ(at(g, flyer).lastShotTick, g.tick);
    }
}

TEST_F(Shots, AnUnguidedShotLeadsAMovingTarget) {
    const int shooter = placeUnit(game, Calverin, Soldier, 5, 10);
    const int target = placeUnit(game, Emperor, Tank, 7, 10);
    // The motion is set by hand after placement: the tank already occupies cell 7 but is drawn
    // sliding in from cell 6, with the whole step of 20 ticks still ahead of it.
    Entity& t = at(game, target);
    t.prevX = 6;  // coming from the west, 20 ticks a cell
    t.stepCountdown = t.stepTicks = 20;
    game.spawnShot(shooter, target, Effect, 10);
    const Shot& s = game.shots[0];
    EXPECT_EQ(s.duration, 8);  // two cells at 3.8 ticks a cell
    // Drawn when it lands: 12 of 20 ticks still to go, so 0.6 cells short.
    EXPECT_NEAR(s.toX, 7.5f - 0.6f, 1e-5);
    // Heading 64 is due east, and the shooter is turned that way by the launch itself.
    EXPECT_EQ(at(game, shooter).facing, 64);
}

TEST_F(Shots, AGuidedShotIsFlownAheadToFindItsEnd) {
    // The two frame timers are given different values so that the checks below can tell which one
    // sets the first move and which one sets the first turn.
    game.frameTimer3 = 4;
    game.frameTimer2 = 2;
    const int shooter = placeUnit(game, Calverin, Launcher, 5, 10);
    const int target = placeUnit(game, Emperor, Tank, 12, 14);
    game.spawnShot(shooter, target, Missile, 75);
    const Shot& s = game.shots[0];
    EXPECT_EQ(s.steering.nextMoveFrame, 4);  // the budget not started: no extra frames
    EXPECT_EQ(s.steering.nextTurnFrame, 2);
    EXPECT_FALSE(s.scheduled);
    // The same flight is repeated from the stored steering, with the aim point as the target, to
    // get the expected end independently of the shot's own fields.
    const FlightEnd end = simulateFlight(s.steering, Missile, {s.steering.aimX, s.steering.aimY});
    // Frames become ticks at 20 to 50, rounded up: 11 frames are 4.4 ticks and so 5. Rounding down
    // would end the shot before its last frame was flown.
    EXPECT_EQ(s.duration, (end.frames * 20 + 49) / 50);
    EXPECT_FLOAT_EQ(s.toX, static_cast<float>(end.position.x) / 256.0f);
    EXPECT_FLOAT_EQ(s.toY, static_cast<float>(end.position.y) / 256.0f);
    EXPECT_EQ(at(game, shooter).facing, headingTo(7 * 256, 4 * 256));
}

// Both targets stand four cells away in a straight line, so distance cannot explain the difference
// between 5 and 2 re-aiming steps; it comes from the target being an ornithopter.
TEST_F(Shots, AShotAtAnOrnithopterChasesItAndReaimsTwiceAsLong) {
    const int shooter = placeUnit(game, Calverin, Trooper, 5, 10);
    const int flyer = placeUnit(game, Emperor, Ornithopter, 9, 10);
    const int tank = placeUnit(game, Emperor, Tank, 5, 14);
    game.spawnShot(shooter, flyer, Rocket, 10);
    game.spawnShot(shooter, tank, Rocket, 10);
    EXPECT_EQ(game.shots[0].steering.reaimSteps, 5);
    EXPECT_EQ(game.shots[1].steering.reaimSteps, 2);
    // A chasing flight keeps its first heading as the wanted one.
    EXPECT_EQ(game.shots[0].steering.desiredHeading, game.shots[0].steering.heading);
}

// A chasing flight turns toward where the ornithopter is drawn at the frame's
// share of the tick (its last flight step, interpolated), a flight at a
// ground unit toward its aim point however the unit moves.
TEST_F(Shots, AChasingFlightTurnsTowardTheOrnithopterAsDrawnAtItsFrame) {
    const int turret = placeStructure(game, Calverin, RocketTurret, 4, 20);
    const int flyer = placeUnit(game, Emperor, Ornithopter, 12, 10);
    Entity& bird = at(game, flyer);
    bird.flightMode = 0;
    // The bird moves from (12.5, 10.5) to (13.25, 12) within the tick, a step large enough for the
    // frames of one tick to see it in clearly different directions.
    bird.flightPrevPos = {12 * 256 + 128, 10 * 256 + 128};
    bird.flightPos = {13 * 256 + 64, 12 * 256};  // still drawn from the cell it left
    game.spawnShot(turret, flyer, TurretRocket, 30);
    const FinePos aim{game.shots[0].steering.aimX, game.shots[0].steering.aimY};
    EXPECT_EQ(aim, bird.flightPrevPos) << "launched at where it was drawn at the tick's start";

    struct Case {
        int frame;
        float subtick;  // frame × 0.4 − (elapsed − 1), at most 1
    };
    // With elapsed at 1, frame 1 gives 0.4 and frame 2 gives 0.8. Frame 4 would give 1.6 and is
    // held at 1, so the bird is not drawn beyond its latest position.
    const Case cases[] = {{1, 0.4f}, {2, 0.8f}, {4, 1.0f}};
    std::vector<int> headings;
    for (const Case& c : cases) {
        // Each case works on its own copy, because advanceShot changes the shot and the next case
        // must start from the same launch state.
        Game g = game;
        Shot& s = g.shots[0];
        s.elapsed = 1;
        // The one move falls exactly on the frame under test, and the turn is pushed out to frame
        // 100, so the wanted heading is renewed without the actual heading following it.
        s.steering.nextMoveFrame = c.frame;
        s.steering.nextTurnFrame = 100;
        ASSERT_FALSE(g.advanceShot(0, c.frame, 0, nullptr));
        const FinePos from = bird.flightPrevPos;
        const FinePos to = bird.flightPos;
        // Interpolates in fine units and truncates as the last step. For a share of 0.4, x is 3200
        // + 192 × 0.4 = 3276 and y is 2688 + 384 × 0.4 = 2841.
        const int x = static_cast<int>(static_cast<float>(from.x) + static_cast<float>(to.x - from.x) * c.subtick);
        const int y = static_cast<int>(static_cast<float>(from.y) + static_cast<float>(to.y - from.y) * c.subtick);
        EXPECT_EQ(s.steering.desiredHeading, headingTo(x - s.steering.x, y - s.steering.y)) << "frame " << c.frame;
        headings.push_back(s.steering.desiredHeading);
    }
    EXPECT_NE(headings.front(), headings.back()) << "the frames see the ornithopter at different points";

    const int tank = placeUnit(game, Emperor, Tank, 12, 14);
    game.spawnShot(turret, tank, TurretRocket, 30);
    Entity& t = at(game, tank);
    // The tank is set in motion after the launch, so it is drawn away from its cell while the aim
    // point stays put. A flight that followed the drawn tank would get another heading.
    t.prevX = 11;
    t.stepCountdown = t.stepTicks = 10;
    Shot& s = game.shots[1];
    s.elapsed = 1;
    s.steering.nextMoveFrame = 1;
    game.advanceShot(1, 1, 0, nullptr);
    EXPECT_EQ(s.steering.desiredHeading, headingTo(s.steering.aimX - s.steering.x, s.steering.aimY - s.steering.y));
}

TEST_F(Shots, InitFlightStartsShellsAheadAndScattersMissiles) {
    uint32_t rng = 0x13579b;
    // A shell draws nothing from the generator, which the unchanged state confirms. It starts 127
    // units ahead along its eastward heading and 32 units higher on the map than the given point.
    const ShotSteering shell = initFlight({1000, 1000}, {3000, 1000}, Shell, false, rng, 7);
    EXPECT_EQ(rng, 0x13579bu);
    EXPECT_EQ(shell.x, 1000 + 127);
    EXPECT_EQ(shell.y, 1000 - 32);
    EXPECT_EQ(shell.heading, 64);
    EXPECT_EQ(shell.reaimSteps, 0);
    EXPECT_EQ(shell.nextMoveFrame, 5);  // frame 7 in the cycle: m = 1
    EXPECT_EQ(shell.nextTurnFrame, 2 + 1);

    for (uint32_t seed : {0x13579bu, 0x000010u, 0xabcdefu}) {
        // Repeats the missile's random draws in the same order on a second copy of the state. If
        // the low four bits of the first byte are not all zero, the scatter radius comes from the
        // distance, 2000 >> 8 = 7; otherwise a second byte supplies it. Equal states afterwards
        // show that initFlight made the same number of draws.
        uint32_t expected = seed;
        const int first = Rng24::nextByte(expected);
        const int r = (first & 15) != 0 ? (2000 + 0) >> 8 : Rng24::nextByte(expected);
        const FinePos aim = scatterTarget(expected, {3000, 1000}, r + 8, false);
        uint32_t state = seed;
        const ShotSteering missile = initFlight({1000, 1000}, {3000, 1000}, Missile, false, state, 0);
        EXPECT_EQ(state, expected);
        EXPECT_EQ(missile.aimX, aim.x);
        EXPECT_EQ(missile.aimY, aim.y);
        EXPECT_EQ(missile.reaimSteps, 7);
    }
}

TEST_F(Shots, AFlightThatNeverArrivesEndsAtItsLastFrame) {
    ShotSteering s;
    // The flight starts on its own aim point and has far more re-aiming steps than frames to use
    // them in, so the frame limit is what ends it.
    s.x = s.aimX = 4000;
    s.y = s.aimY = 4000;
    s.reaimSteps = 100000;  // never done re-aiming
    s.nextMoveFrame = s.nextTurnFrame = 1;
    EXPECT_EQ(simulateFlight(s, Missile, {4000, 4000}).frames, lastFlightFrame);

    const int shooter = placeUnit(game, Calverin, Launcher, 15, 15);
    const int target = placeUnit(game, Emperor, Soldier, 20, 20);
    Shot shot;
    shot.kind = Missile;
    shot.shooter = shooter;
    shot.target = target;
    shot.steering = s;
    // One tick of the planned duration is left. Ending at the last frame must cut the duration
    // back to the 150 ticks already elapsed.
    shot.elapsed = 150;
    shot.duration = 151;
    game.shots.push_back(shot);
    // The two calls continue one flight and must stay in this order: the first stops a frame short
    // of the limit, the second flies that final frame. A nextMoveFrame of 0 then marks the flight
    // as over.
    EXPECT_FALSE(game.advanceShot(0, lastFlightFrame - 1, 0, nullptr));
    EXPECT_TRUE(game.advanceShot(0, lastFlightFrame, 0, nullptr));
    EXPECT_EQ(game.shots[0].steering.nextMoveFrame, 0);
    EXPECT_EQ(game.shots[0].duration, 150);
    EXPECT_GT(game.shots[0].trailCount, 0);
}

TEST_F(Shots, NoHitsOnceTheResultIsDecided) {
    game.startClock();
    const int shooter = placeUnit(game, Calverin, Tank, 5, 10);
    const int target = placeUnit(game, Emperor, Soldier, 7, 10);
    game.fireWeapon(shooter, target, 2);
    ASSERT_EQ(game.shots.size(), 1u);
    // The result is set while the shell is already in the air. The shot must still fly out and be
    // removed, but its impact may no longer take hit points.
    game.result = Victory;
    for (int i = 0; i < 60 && !game.shots.empty(); ++i) flyShots(game, 1);
    EXPECT_TRUE(game.shots.empty());
    EXPECT_EQ(at(game, target).hp, game.statsOf(at(game, target)).maxHp);
}

// Shooter, wall and target stand in one row at x = 5, 7 and 9. A tank's shell stops at a wall of
// either house; a turret's shell passes a wall of the turret's own house and goes on to the
// target.
TEST_F(Shots, AShellStopsAtAnEnemyStructureAndPassesItsOwnHousesWhenATurretFired) {
    struct Case {
        bool turret;
        int wallHouse;
        bool stops;
    };
    const Case cases[] = {
        {false, Emperor, true}, {false, Calverin, true}, {true, Calverin, false}, {true, Emperor, true}};
    for (const Case& c : cases) {
        Game g = makeGame(campaign.campaign(), 32);
        g.reveal = true;
        g.startClock();
        const int shooter =
            c.turret ? placeStructure(g, Calverin, GunTurret, 5, 10) : placeUnit(g, Calverin, Tank, 5, 10);
        const int wall = placeStructure(g, c.wallHouse, Wall, 7, 10);
        const int target = placeUnit(g, Emperor, Tank, 9, 10);
        // The shooter already faces east, towards the target, so the shell leaves along the row.
        at(g, shooter).facing = 64;
        g.fireWeapon(shooter, target, 4);
        ASSERT_EQ(g.shots.size(), 1u);
        // A nextMoveFrame above 0 means the shell is still flying. A landed shot stays in the list
        // for some ticks, so index 0 remains readable when the loop ends, and the bound of 20
        // stops a shell that would not land.
        for (int i = 0; i < 20 && g.shots[0].steering.nextMoveFrame > 0; ++i) flyShots(g, 1);
        const Shot& s = g.shots[0];
        // A shell that stops early has its target replaced by the structure it met, as well as its
        // end point moved.
        EXPECT_EQ(s.target, c.stops ? wall : target) << c.turret << " " << c.wallHouse;
        EXPECT_EQ(static_cast<int>(std::floor(s.toX)), c.stops ? 7 : 9) << c.turret << " " << c.wallHouse;
        if (!c.stops) {
            EXPECT_LT(at(g, target).hp, g.statsOf(at(g, target)).maxHp);
        }
    }
}

TEST_F(Shots, ShellsComeDownOnBouldersAfterTheBudgetsDelay) {
    game.startClock();
    paintTerrain(game, 7, 10, 1, 1, 161);
    const int shooter = placeUnit(game, Calverin, Tank, 5, 10);
    const int target = placeUnit(game, Emperor, Tank, 9, 10);
    at(game, shooter).facing = 64;
    game.fireWeapon(shooter, target, 4);
    for (int i = 0; i < 20 && game.shots[0].steering.nextMoveFrame > 0; ++i) flyShots(game, 1);
    // A copy, because flying on below changes the record and may remove it.
    const Shot s = game.shots[0];
    EXPECT_EQ(static_cast<int>(std::floor(s.toX)), 7);
    EXPECT_GT(s.duration, s.elapsed);  // it comes down a tick or more later
    // One tick past the remaining time, so the impact has been dealt with before the target is
    // checked. The shell comes down two cells short and the tank keeps its full hit points.
    flyShots(game, s.duration - s.elapsed + 1);
    EXPECT_EQ(at(game, target).hp, game.statsOf(at(game, target)).maxHp);
}

// Seven unsteered shells crossing a wall and a power plant, with or without
// an eighth record that switches the shells to the shared structure grid.
Game shellVolley(const CampaignData& campaign, bool eighthRecord) {
    Game g = makeGame(campaign, 32);
    g.reveal = true;
    // Placement order matters: the test that uses this volley reads the wall as entity 1 and the
    // power plant as entity 2.
    const int shooter = placeUnit(g, Calverin, Tank, 2, 2);
    placeStructure(g, Emperor, Wall, 8, 7);
    placeStructure(g, Emperor, PowerPlant, 15, 10);
    for (int k = 0; k < 7; ++k) {
        Shot s;
        s.kind = Shell;
        s.shooter = shooter;
        s.target = shooter;
        s.damage = 30;
        // The lines fan across each other: start rows go down the map with k while end rows go up.
        // Steering stays at its default, so the shells fly straight from one point to the other.
        s.fromX = 2.5f;
        s.fromY = 2.5f + static_cast<float>(k);
        s.toX = 30.5f;
        s.toY = 20.5f - static_cast<float>(k);
        // Durations run from 30 to 42 ticks, so the shells reach the buildings at different times.
        s.duration = 30 + 2 * k;
        s.visible = true;
        s.serial = k + 1;
        g.shots.push_back(s);
    }
    if (eighthRecord) {
        Shot picture;
        // It waits throughout the comparison, as its 100 ticks outlast the 50 that are flown, and
        // so it adds to the number of records without adding a shell.
        picture.delayed = true;
        picture.duration = 100;
        g.shots.push_back(picture);
    }
    return g;
}

// Keeps the order of the list, so two volleys can be compared element by element even though one
// of them carries an additional record.
std::vector<Shot> shellsOf(const Game& g) {
    std::vector<Shot> shells;
    for (const Shot& s : g.shots) {
        if (s.kind == Shell) shells.push_back(s);
    }
    return shells;
}

// Both volleys start from the same state and are compared after each tick, random state included,
// so a difference is reported at the tick where it first appears. The final check makes sure the
// buildings were really hit, since two volleys that both missed would also agree.
TEST_F(Shots, TheSharedStructureGridChangesNothing) {
    Game seven = shellVolley(campaign.campaign(), false);
    Game eight = shellVolley(campaign.campaign(), true);
    for (int tick = 0; tick < 50; ++tick) {
        flyShots(seven, 1);
        flyShots(eight, 1);
        ASSERT_EQ(seven.entities, eight.entities) << tick;
        ASSERT_EQ(seven.marks, eight.marks) << tick;
        ASSERT_EQ(seven.rng, eight.rng) << tick;
        ASSERT_EQ(shellsOf(seven), shellsOf(eight)) << tick;
    }
    EXPECT_LT(seven.entities[1].hp + seven.entities[2].hp, 140 + 180);  // the buildings were hit
}

TEST_F(Shots, PalaceSubBlastsGoOffFiveATick) {
    const int palace = placeStructure(game, Emperor, Palace, 2, 2);
    Shot missile;
    missile.kind = PalaceMissile;
    missile.shooter = missile.target = palace;
    missile.toX = 15.5f;
    missile.toY = 15.5f;
    missile.damage = 500;
    game.shots.push_back(missile);
    // The impact leaves the missile in the list and adds 17 sub-blasts, which makes 18 records.
    game.resolveImpact(0, 1.0f);
    ASSERT_EQ(game.shots.size(), 18u);
    EXPECT_EQ(game.soundEvents.palaceBlast, 1);
    // Placed after the main impact, so the damage it takes comes from the sub-blasts.
    const int victim = placeUnit(game, Calverin, Tank, 15, 14);  // under a blast of the inner ring
    int bursts[4] = {0, 0, 0, 0};
    for (int t = 0; t < 4; ++t) {
        flyShots(game, 1);
        // A sub-blast's elapsed count reads 0 in the tick it goes off, so each is counted once.
        // The main missile is not delayed and is left out. The sum is 5 + 5 + 5 + 2 = 17.
        for (const Shot& s : game.shots) bursts[t] += s.delayed && s.kind == PalaceMissile && s.elapsed == 0 ? 1 : 0;
    }
    EXPECT_EQ(bursts[0], 5);
    EXPECT_EQ(bursts[1], 5);
    EXPECT_EQ(bursts[2], 5);
    EXPECT_EQ(bursts[3], 2);
    EXPECT_FALSE(at(game, victim).isAlive());  // 200 within a cell, several times over
    EXPECT_EQ(game.marks[static_cast<size_t>(game.cellIndex({15, 15}))].kind, LargeCrater);
}

// The time a shot lingers is counted from the end of its duration and depends on its kind, its
// delayed and killEffect flags and, for a kill effect, on the target: 60 ticks on a structure, 26
// on a unit.
TEST_F(Shots, FinishedShotsLingerByKind) {
    const int structure = placeStructure(game, Emperor, Barracks, 2, 2);
    const int unit = placeUnit(game, Emperor, Soldier, 9, 9);
    struct Case {
        int kind;
        bool delayed, killEffect;
        int target, linger;
    };
    const Case cases[] = {
        {WormBite, false, false, unit, 28},     {PalaceMissile, true, false, unit, 20},
        {Effect, false, true, structure, 60},   {Effect, true, true, unit, 26},
        {Effect, true, false, unit, 12},        {Missile, false, false, unit, 20},
        {TurretRocket, false, false, unit, 20}, {Shell, false, false, unit, 12},
        {Rocket, false, false, unit, 12},
    };
    for (const Case& c : cases) {
        // Tests both sides of the limit. A worm bite with duration 5 is kept at elapsed 32, age
        // 27, and removed at elapsed 33, age 28.
        for (int age : {c.linger - 1, c.linger}) {
            std::vector<Shot> shots(3);
            shots[1].kind = c.kind;
            shots[1].delayed = c.delayed;
            shots[1].killEffect = c.killEffect;
            shots[1].target = c.target;
            shots[1].duration = 5;
            shots[1].elapsed = 5 + age;
            // The serial marks the record behind the one under test, to show that it survives and
            // stays last when the gap is closed.
            shots[2].serial = 7;
            // Works like std::remove_if: the kept shots are moved to the front and the new end is
            // returned, so the caller still has to erase the tail.
            shots.erase(removeFinishedShots(shots.begin(), shots.end(), game), shots.end());
            EXPECT_EQ(shots.size(), age < c.linger ? 3u : 2u) << c.kind << " at " << age;
            EXPECT_EQ(shots.back().serial, 7);
        }
    }
}

}  // namespace
}  // namespace zerl
