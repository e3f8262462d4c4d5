#pragma once
// The simulation's only source of chance: a three-byte shift generator kept
// inside the Game, so a battle replays exactly and a save restores the sequence.

#include <cstdint>

namespace zerl {

struct Rng24 {
    // One step; the state's bytes 0..2 hold the generator, byte 3 stays 0.
    static uint8_t nextByte(uint32_t& state) {
        const uint32_t b0 = state & 255;
        const uint32_t b1 = (state >> 8) & 255;
        const uint32_t b2 = (state >> 16) & 255;
        const uint32_t n1 = ((b1 << 1) | (b2 >> 7)) & 255;
        const uint32_t n0 = (b0 >> 1) | ((((b0 >> 2) ^ b0 ^ (b1 >> 7) ^ 1) & 1) << 7);
        const uint32_t n2 = ((b2 << 1) | ((b0 >> 1) & 1)) & 255;
        state = n0 | (n1 << 8) | (n2 << 16);
        return static_cast<uint8_t>(n0 ^ n1);
    }

    // A value in 0..n-1 from exactly one step, whatever n is. Below 256 the
    // byte is cut down by masks, which favours some values; callers rely on
    // that exact distribution.
    static int below(uint32_t& state, int n) {
        int v = nextByte(state);
        if (n >= 256) return static_cast<int>(static_cast<int64_t>(n) * v / 256);
        if (n <= 1) return 0;
        for (int mask = 127; v >= n; mask >>= 1) v &= mask;
        return v;
    }
};

}  // namespace zerl
