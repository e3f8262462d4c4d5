/*
 * Pins down the generator by its exact outputs, its period and the way below() turns one output
 * byte into a bounded draw. The caller owns the state, a uint32_t that every call advances in
 * place. That lets the tests replay a sequence from a chosen state or compare two copies.
 */
#include "sim/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace zerl {
namespace {

// Steps from the all-zero state until the next step would give the wanted
// output byte, so a test can feed below() a chosen value.
uint32_t stateBeforeOutput(uint8_t wanted) {
    uint32_t state = 0;
    // 2^20 is 1048576 steps, more than twice the period of 419430 checked below, so an output not
    // found here does not occur on the cycle from zero.
    for (int i = 0; i < 1 << 20; ++i) {
        uint32_t probe = state;
        if (Rng24::nextByte(probe) == wanted) return state;
        state = probe;
    }
    ADD_FAILURE() << "output " << int(wanted) << " never appears";
    return 0;
}

TEST(Rng24, SequenceFromZero) {
    const std::vector<int> expected = {128, 192, 224, 240, 248, 252, 126, 63, 159, 207, 231, 243};
    uint32_t state = 0;
    for (int value : expected) EXPECT_EQ(Rng24::nextByte(state), value);
    EXPECT_EQ(state, 0x1f00f3u);
}

TEST(Rng24, PeriodFromZeroAndHighByteStaysClear) {
    uint32_t state = 0;
    long steps = 0;
    // The step comes before the check because the start state is also the end condition. The cap
    // ends the loop if zero never returns.
    do {
        Rng24::nextByte(state);
        ASSERT_EQ(state >> 24, 0u);
        ++steps;
    } while (state != 0 && steps <= 1 << 24);
    EXPECT_EQ(steps, 419430);
}

TEST(Rng24, BelowMapsTheOutputByte) {
    struct Case {
        uint8_t output;
        int n;
        int expected;
    };
    // The rows above 256 match output * n / 256: 128 * 384 / 256 is 192.
    const Case cases[] = {
        {200, 100, 72},  // 200 -> 72 after the 127 mask
        {255, 3, 1},     // 255 -> 127 -> 63 -> 31 -> 15 -> 7 -> 3 -> 1
        {255, 256, 255}, {255, 512, 510}, {128, 384, 192}, {77, 1, 0}, {77, 0, 0}, {77, -5, 0},
        {2, 2, 0},       // masks down to 1, then 0
        {99, 100, 99},   // already below n: unchanged
    };
    for (const Case& c : cases) {
        uint32_t state = stateBeforeOutput(c.output);
        uint32_t stepped = state;
        Rng24::nextByte(stepped);
        EXPECT_EQ(Rng24::below(state, c.n), c.expected) << "output " << int(c.output) << " n " << c.n;
        EXPECT_EQ(state, stepped) << "below must take exactly one step";
    }
}

TEST(Rng24, BelowStaysInRangeForEveryBound) {
    for (int n = 1; n <= 600; ++n) {
        uint32_t state = static_cast<uint32_t>(n * 7919) & 0xffffff;
        for (int i = 0; i < 300; ++i) {
            const int v = Rng24::below(state, n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
        }
    }
}

TEST(Rng24, CopiesAdvanceIdentically) {
    uint32_t original = 0x123456;
    for (int i = 0; i < 37; ++i) Rng24::nextByte(original);
    uint32_t copy = original;
    // The bound starts at 0, where a draw must still advance both states alike.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Rng24::below(original, i), Rng24::below(copy, i));
    EXPECT_EQ(original, copy);
}

}  // namespace
}  // namespace zerl
