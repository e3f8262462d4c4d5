#include "sim/headings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace zerl {

namespace {

// Cotangent thresholds: the first entry the ratio max/min × 256 reaches gives
// the heading's offset from the nearer axis.
constexpr std::array<int, 32> cotangentSteps = {16383, 10428, 5210, 3470, 2599, 2075, 1725, 1475, 1286, 1140, 1022,
                                                925,   843,   774,  715,  663,  618,  577,  541,  508,  478,  451,
                                                427,   404,   383,  363,  345,  328,  311,  296,  282,  268};

// Quarter-wave sine by heading 0..64.
constexpr std::array<int, 65> quarterSine = {
    0,   3,   6,   9,   12,  15,  18,  21,  24,  27,  30,  33,  36,  39,  42,  45,  48,  51,  54,  57,  59,  62,
    65,  67,  70,  73,  75,  78,  80,  82,  85,  87,  89,  91,  94,  96,  98,  100, 102, 103, 105, 107, 108, 110,
    112, 113, 114, 116, 117, 118, 119, 120, 121, 122, 123, 123, 124, 125, 125, 126, 126, 126, 126, 126, 127};

// Flight constants by shot kind 18..24.
constexpr std::array<ShotFlightParams, 7> flightParams = {{
    {240, 8, 15, false},  // palace missile
    {192, 8, 8, false},   // missile
    {144, 32, 60, true},  // turret rocket
    {192, 8, 7, false},   // gas missile
    {176, 20, 3, false},  // rocket
    {192, 0, 0, true},    // shell
    {192, 0, 10, false},  // sonic wave
}};

int octagonal(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    return std::max(ax, ay) + (std::min(ax, ay) >> 1);
}

int wrap256(int v) { return ((v % 256) + 256) % 256; }

// The frame budget's charge for choosing a new heading toward (dx, dy).
int reaimCost(int heading, int newHeading, int dx, int dy) {
    int cost = heading != newHeading ? 540 : 0;
    if (dy < 0) cost += 45;
    if (dx != 0 && dy != 0) {
        const int ax = std::abs(dx);
        const int ay = std::abs(dy);
        const uint32_t q = static_cast<uint32_t>(static_cast<int64_t>(std::max(ax, ay)) * 256 / std::min(ax, ay));
        const int offAxis = std::min(newHeading % 64, 64 - newHeading % 64);
        cost += 13 * (9 * offAxis - std::popcount(q));
    }
    return cost;
}

}  // namespace

int headingTo(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int64_t lo = std::min(ax, ay);
    const int64_t scaled = static_cast<int64_t>(std::max(ax, ay)) * 256;
    // The first threshold that max × 256 / lo reaches (a flat vector reaches
    // the first); the thresholds fall, so it is found by halving, and
    // comparing products spares the division.
    const int step = static_cast<int>(
        std::partition_point(cotangentSteps.begin(), cotangentSteps.end(), [&](int t) { return t * lo > scaled; }) -
        cotangentSteps.begin());
    const int fromAxis = ax < ay ? step : 64 - step;
    const int heading = dy <= 0 ? fromAxis : 128 - fromAxis;
    return dx < 0 ? (256 - heading) % 256 : heading;
}

int headingSine(int heading) {
    const int h = wrap256(heading);
    // Four headings keep the rounding of the table this one was taken from.
    switch (h) {
        case 38: return 101;
        case 44: return 111;
        case 172: return -111;
        case 192: return -126;
        default: break;
    }
    const int b = h % 128;
    const int v = quarterSine[static_cast<size_t>(std::min(b, 128 - b))];
    return h >= 128 ? -v : v;
}

ShotFlightParams shotFlightParams(int kind) {
    if (kind < 18 || kind > 24) return {};
    return flightParams[static_cast<size_t>(kind - 18)];
}

uint32_t fixedRatio(int a, int b) {
    uint32_t n = static_cast<uint32_t>(a) * 256u;
    while (n > 65535) {
        n = (n + 1) >> 1;
        b = (b + 1) >> 1;
    }
    return b == 0 ? 65535u : n / static_cast<uint32_t>(b);
}

bool steerFlight(ShotSteering& s, int frame, int kind, FinePos target, uint8_t lag, int* cost) {
    const ShotFlightParams p = shotFlightParams(kind);
    if (frame - lag >= s.nextMoveFrame) {
        s.nextMoveFrame = frame - lag + 3;
        const int step = std::min(p.speed, octagonal(s.aimX - s.x, s.aimY - s.y) + 16);
        s.x += (headingSine(s.heading) * step + 64) >> 7;
        s.y += (64 - headingSine(s.heading + 64) * step) >> 7;
        const int d = octagonal(s.aimX - s.x, s.aimY - s.y);
        if (kind == 24) {
            // A wave runs a fixed number of steps and never re-aims.
            s.lastDistance = d;
            if (s.reaimSteps == 0) return true;
            --s.reaimSteps;
        } else {
            if ((s.reaimSteps == 0 || p.checksArrival) && (d > s.lastDistance || d <= 12)) return true;
            s.lastDistance = d;
            if (s.reaimSteps > 0) {
                const int dx = target.x - s.x;
                const int dy = target.y - s.y;
                const int wanted = headingTo(dx, dy);
                if (cost != nullptr) *cost += reaimCost(s.heading, wanted, dx, dy);
                s.desiredHeading = wanted;
                --s.reaimSteps;
            }
        }
    }
    if (frame >= s.nextTurnFrame) {
        s.nextTurnFrame = frame + 2;
        const int error = wrap256(s.desiredHeading - s.heading + 127) - 127;
        s.heading = wrap256(s.heading + std::clamp(error, -p.turnRate, p.turnRate));
        if (cost != nullptr && error != 0 && p.turnRate != 0) *cost += 960;
    }
    return false;
}

void steerCarryall(FinePos& position, FinePos target, int& heading, int speed) {
    const int dx = target.x - position.x;
    const int dy = target.y - position.y;
    const int d = octagonal(dx, dy);
    if (d <= 64) {
        position = target;
        return;
    }
    if (d < 128) {
        position.x += std::clamp(dx, -16, 16);
        position.y += std::clamp(dy, -16, 16);
        return;
    }
    // The slowing uses the unwrapped difference, so headings on either side
    // of north slow the flight although they nearly agree.
    const int g = headingTo(dx, dy) - heading;
    int64_t a = ((255 - std::abs(g)) * static_cast<int64_t>(std::min(d >> 3, 255)) + 80) >> 8;
    a = std::min<int64_t>(a, 65535);
    int64_t b = (a * speed + 80) >> 8;
    b = std::min<int64_t>(b, 65535) >> 4;
    const int step = static_cast<int>(std::max<int64_t>(b, 1)) * 16;
    const int w = wrap256(g - 128) - 128;
    heading = wrap256(heading + std::clamp(w, -8, 8));
    position.x += (headingSine(heading) * step + 64) >> 7;
    position.y += (64 - headingSine(heading + 64) * step) >> 7;
}

}  // namespace zerl
