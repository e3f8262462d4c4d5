#include "app/main_loop.h"

#include <gtest/gtest.h>

namespace zerl {
namespace {

int ticksOwed(MainLoopClock& clock, uint64_t now) {
    int ticks = 0;
    while (clock.takeTick(now)) ++ticks;
    return ticks;
}

TEST(MainLoopClockTest, AStallLeavesAtMostFiveTicks) {
    MainLoopClock clock{1000};
    const float alpha = clock.beginPass(3000);  // a 2 s stall
    EXPECT_FLOAT_EQ(alpha, 5);                  // events see the whole backlog
    EXPECT_EQ(ticksOwed(clock, 3000), 5);
    EXPECT_FLOAT_EQ(clock.alpha(3000), 0);
}

TEST(MainLoopClockTest, RunsWholeTicksAndDrawsTheFraction) {
    MainLoopClock clock{0};
    clock.beginPass(120);
    EXPECT_EQ(ticksOwed(clock, 120), 2);
    EXPECT_FLOAT_EQ(clock.alpha(120), 0.4f);
    clock.beginPass(250);  // 150 ms owed, within the backlog
    EXPECT_EQ(ticksOwed(clock, 250), 3);
    EXPECT_EQ(clock.last, 250u);
}

}  // namespace
}  // namespace zerl
