#include "sim/headings.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zerl {

namespace {

// Cotangent thresholds: the first entry the ratio max/min × 256 reaches gives
// the heading's offset from the nearer axis.
constexpr std::array<int, 32> cotangentSteps = {16383, 10428, 5210, 3470, 2599, 2075, 1725, 1475, 1286, 1140, 1022,
                                                925,   843,   774,  715,  663,  618,  577,  541,  508,  478,  451,
                                                427,   404,   383,  363,  345,  328,  311,  296,  282,  268};

}  // namespace

int headingTo(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int lo = std::min(ax, ay);
    const int64_t ratio = lo == 0 ? 32767 : static_cast<int64_t>(std::max(ax, ay)) * 256 / lo;
    int step = 32;
    for (int j = 0; j < 32; ++j) {
        if (ratio >= cotangentSteps[static_cast<size_t>(j)]) {
            step = j;
            break;
        }
    }
    const int fromAxis = ax < ay ? step : 64 - step;
    const int heading = dy <= 0 ? fromAxis : 128 - fromAxis;
    return dx < 0 ? (256 - heading) % 256 : heading;
}

uint32_t fixedRatio(int a, int b) {
    uint32_t n = static_cast<uint32_t>(a) * 256u;
    while (n > 65535) {
        n = (n + 1) >> 1;
        b = (b + 1) >> 1;
    }
    return b == 0 ? 65535u : n / static_cast<uint32_t>(b);
}

// Guided flight comes later.
bool steerFlight(ShotSteering&, int, int, FinePos, uint8_t, int*) { return false; }

}  // namespace zerl
