/*
 * Checks the heading, sine and ratio arithmetic and the steering functions for flights and
 * carryalls against exact integers. Headings run from 0 to 255 clockwise from north, so 64 is east
 * and 128 south, and y grows southward. The steering tests build a state, pass it to steerFlight
 * frame by frame or to steerCarryall for a single step, and look at what was written back. Local
 * helpers restate a rule to compare with or set up a starting state.
 */
#include "sim/headings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zerl {
namespace {

TEST(Headings, HeadingOfAVector) {
    struct Case {
        int dx, dy, heading;
    };
    // Equal sides give a diagonal such as 32, and the zero vector counts as due east, 64, rather
    // than as an error.
    const Case cases[] = {
        {0, -5, 0},      {5, 0, 64},       {0, 5, 128},    {-5, 0, 192},      {3, -3, 32}, {0, 0, 64},  {1, -100, 0},
        {100, -100, 32}, {-100, 100, 160}, {100, 100, 96}, {-100, -100, 224}, {1, -2, 19}, {2, -1, 45},
    };
    for (const Case& c : cases) EXPECT_EQ(headingTo(c.dx, c.dy), c.heading) << c.dx << ", " << c.dy;
}

// The rule as written: the ratio max × 256 / min against the thresholds in turn.
int headingByRatio(int dx, int dy) {
    static const int steps[32] = {16383, 10428, 5210, 3470, 2599, 2075, 1725, 1475, 1286, 1140, 1022,
                                  925,   843,   774,  715,  663,  618,  577,  541,  508,  478,  451,
                                  427,   404,   383,  363,  345,  328,  311,  296,  282,  268};
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int lo = std::min(ax, ay);
    // A zero short side would divide by zero, so it takes 32767, which is above steps[0] and puts
    // the heading exactly on an axis. The cast comes before the multiplication; the largest k used
    // below, 1 << 22, gives 2^30, which fits even a 32-bit long.
    const long ratio = lo == 0 ? 32767 : static_cast<long>(std::max(ax, ay)) * 256 / lo;
    int e = 32;
    // The thresholds fall, so the first one reached is the step away from the nearer axis, and 32,
    // the diagonal, remains when none is. For (1, -2) the ratio 512 first reaches 508 at j = 19;
    // (2, -1) has the same ratio and gives 64 - 19 = 45.
    for (int j = 0; j < 32; ++j) {
        if (ratio >= steps[j]) {
            e = j;
            break;
        }
    }
    const int c = ax < ay ? e : 64 - e;
    const int f = dy <= 0 ? c : 128 - c;
    // The western half mirrors the eastern one. The modulo matters when f is 0: (-1, -100) would
    // otherwise give 256, outside the range of headings.
    return dx < 0 ? (256 - f) % 256 : f;
}

TEST(Headings, TheHeadingFollowsTheRatioRuleEverywhere) {
    for (int dx = -260; dx <= 260; ++dx) {
        for (int dy = -260; dy <= 260; ++dy) ASSERT_EQ(headingTo(dx, dy), headingByRatio(dx, dy)) << dx << ", " << dy;
    }
    for (int k : {1000, 16383, 99999, 1 << 22}) {
        EXPECT_EQ(headingTo(k, 1), headingByRatio(k, 1));
        EXPECT_EQ(headingTo(-3, k), headingByRatio(-3, k));
        EXPECT_EQ(headingTo(k, k - 1), headingByRatio(k, k - 1));
    }
}

TEST(Headings, SineOfAHeading) {
    struct Case {
        int heading, sine;
    };
    // The table is not symmetric: 64 gives 127 but 192 gives -126, so a sine cannot be had by
    // negating the opposite heading. Arguments outside 0 to 255 wrap, so -64 reads as 192.
    const Case cases[] = {
        {0, 0},     {64, 127}, {128, 0},        {32, 89},    {96, 89},    {160, -89},
        {224, -89}, {38, 101}, {44, 111},       {172, -111}, {192, -126},  // the four kept roundings
        {37, 100},  {45, 113}, {256 + 64, 127}, {-64, -126},
    };
    for (const Case& c : cases) EXPECT_EQ(headingSine(c.heading), c.sine) << c.heading;
}

TEST(Headings, FixedRatio) {
    EXPECT_EQ(fixedRatio(0, 0), 65535u);
    EXPECT_EQ(fixedRatio(300, 100), 768u);  // 76800 halves to 38400 while b becomes 50
    EXPECT_EQ(fixedRatio(1, 2), 128u);
    // 14 × 256 / 140 is 25.6, and the fraction is dropped.
    EXPECT_EQ(fixedRatio(14, 140), 25u);
}

TEST(Headings, FlightParametersByKind) {
    EXPECT_EQ(shotFlightParams(18).speed, 240);
    EXPECT_EQ(shotFlightParams(20).turnRate, 32);
    EXPECT_TRUE(shotFlightParams(20).checksArrival);
    EXPECT_EQ(shotFlightParams(24).reaimSteps, 10);
    EXPECT_EQ(shotFlightParams(25).speed, 0);
    EXPECT_EQ(shotFlightParams(-1).speed, 0);
}

// Distance without a square root: the longer side plus half the shorter, so (100, 100) gives 150.
int octagonal(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    return std::max(ax, ay) + std::min(ax, ay) / 2;
}

ShotSteering flight(int x, int y, int aimX, int aimY, int heading, int reaimSteps) {
    ShotSteering s;
    s.x = x;
    s.y = y;
    s.aimX = aimX;
    s.aimY = aimY;
    // With both headings equal no turn is pending, and with both timers at 1 the move and the turn
    // are due on the first frame.
    s.heading = s.desiredHeading = heading;
    s.reaimSteps = reaimSteps;
    s.nextMoveFrame = 1;
    s.nextTurnFrame = 1;
    return s;
}

TEST(SteerFlight, AShellFliesStraightAndArrivesWhenItsDistanceGrows) {
    for (int aimX : {2000, 2300, 2450}) {
        // The shell flies along y 1000 while its aim lies at y 1040, so the distance never drops
        // below 40 and the limit of 12 cannot end the flight here; only a growing distance can.
        ShotSteering s = flight(1000, 1000, aimX, 1040, 64, 0);
        int last = 32767;
        bool arrived = false;
        for (int frame = 1; frame < 200 && !arrived; ++frame) {
            const ShotSteering before = s;
            arrived = steerFlight(s, frame, 23, {aimX, 1040}, 0, nullptr);
            EXPECT_EQ(s.heading, 64);
            EXPECT_EQ(s.y, 1000);
            // Frames without a move leave the distance as it was, so they must not update last.
            if (s.x == before.x) continue;
            const int d = octagonal(aimX - s.x, 1040 - s.y);
            EXPECT_EQ(arrived, d > last || d <= 12) << aimX << " frame " << frame;
            last = d;
        }
        EXPECT_TRUE(arrived);
    }
}

TEST(SteerFlight, ASonicWaveMakesItsStepsWhereverItsAimIs) {
    for (int aimX : {1100, 5000, 20000}) {
        // The count of 9 steps decides when the wave ends, so an aim 100 units away and one 19000
        // away both see ten moves.
        ShotSteering s = flight(1000, 1000, aimX, 1000, 64, 9);
        int moves = 0;
        bool arrived = false;
        for (int frame = 1; frame < 200 && !arrived; ++frame) {
            const int x = s.x;
            arrived = steerFlight(s, frame, 24, {aimX, 1000}, 0, nullptr);
            if (s.x != x) ++moves;
        }
        EXPECT_TRUE(arrived);
        EXPECT_EQ(moves, 10) << aimX;
    }
}

TEST(SteerFlight, AFlightStillReaimingCannotArrive) {
    // A missile re-aims for 8 steps; through its aim point it flies on.
    ShotSteering s = flight(1000, 1000, 1400, 1000, 64, 8);
    for (int frame = 1; frame <= 12; ++frame) EXPECT_FALSE(steerFlight(s, frame, 19, {1400, 1000}, 0, nullptr));
    EXPECT_GT(s.x, 1400);
    EXPECT_EQ(s.reaimSteps, 4);
}

TEST(SteerFlight, LagDelaysOnlyTheMoveStep) {
    ShotSteering s = flight(1000, 1000, 9000, 1000, 0, 5);
    s.nextMoveFrame = 10;
    s.nextTurnFrame = 12;
    s.desiredHeading = 64;
    // The move due at 10 waits until 10 + 3 = 13, while the turn due at 12 ignores the lag and
    // runs, going 8 of the 64 towards the desired heading.
    EXPECT_FALSE(steerFlight(s, 12, 19, {9000, 1000}, 3, nullptr));
    EXPECT_EQ(s.x, 1000);     // no move yet
    EXPECT_EQ(s.heading, 8);  // but the turn ran
    EXPECT_EQ(s.nextTurnFrame, 14);
    steerFlight(s, 13, 19, {9000, 1000}, 3, nullptr);
    EXPECT_NE(s.x, 1000);
    EXPECT_EQ(s.nextMoveFrame, 13);
}

TEST(SteerFlight, ReaimingAndTurningChargeTheBudget) {
    ShotSteering s = flight(1000, 1000, 3000, 1000, 0, 5);
    int cost = 0;
    steerFlight(s, 1, 19, {3000, 1000}, 0, &cost);
    // A re-aim from north to east and south a little (540 and an off-axis
    // term), then a turn step (960).
    // The new heading is 68 (4 off the axis) and the ratio 2694 has 5 bits set.
    EXPECT_EQ(s.desiredHeading, 68);
    EXPECT_EQ(cost, 540 + 13 * (9 * 4 - 5) + 960);
    int unguided = 0;
    ShotSteering shell = flight(1000, 1000, 3000, 1000, 64, 0);
    // No steps left to re-aim and no turn pending, so nothing is charged.
    steerFlight(shell, 1, 23, {3000, 1000}, 0, &unguided);
    EXPECT_EQ(unguided, 0);
}

TEST(SteerCarryall, SnapsCreepsAndTurns) {
    FinePos p{1000, 1000};
    int heading = 64;
    steerCarryall(p, {1040, 1030}, heading, 256);
    EXPECT_EQ(p, (FinePos{1040, 1030}));
    EXPECT_EQ(heading, 64);

    p = {1000, 1000};
    // Too far to snap yet near enough to creep: each axis moves 16 towards the goal by itself.
    steerCarryall(p, {1100, 960}, heading, 256);
    EXPECT_EQ(p, (FinePos{1016, 984}));

    // A long way east: full steps along a heading that turns by at most 8.
    p = {1000, 1000};
    heading = 40;
    steerCarryall(p, {9000, 1000}, heading, 256);
    EXPECT_EQ(heading, 48);
    EXPECT_GT(p.x, 1000);
}

TEST(SteerCarryall, HeadingsOnEitherSideOfNorthMoveSlowly) {
    // 250 and 5 nearly agree, yet the unwrapped difference is large.
    // The wanted heading is 3.
    FinePos across{4000, 4000};
    // From 250 the way to 3 leads up through 256, so a turn of 8 gives 258, which wraps to 2. The
    // speed looks at the plain difference instead, 247 here against 2 for the other carryall.
    int h1 = 250;
    steerCarryall(across, {4600, -8000}, h1, 256);
    FinePos aligned{4000, 4000};
    int h2 = 5;
    steerCarryall(aligned, {4600, -8000}, h2, 256);
    EXPECT_EQ(h1, 2);  // the turn itself takes the short way through north
    EXPECT_EQ(h2, 3);
    EXPECT_LT(4000 - across.y, 20);
    EXPECT_GT(4000 - aligned.y, 200);
}

}  // namespace
}  // namespace zerl
