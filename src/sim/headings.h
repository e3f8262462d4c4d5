#pragma once
// The integer geometry of everything that points or flies: 8-bit headings,
// positions in 1/256 cell and the state of a guided flight.

#include <cstdint>

namespace zerl {

// A point in 1/256 cell; the centre of cell (cx, cy) is (cx × 256 + 128, cy × 256 + 128).
struct FinePos {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const FinePos&, const FinePos&) = default;
};

// The flight state of one guided shot, saved with it.
struct ShotSteering {
    int32_t x = 0;
    int32_t y = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    int32_t heading = 0;
    int32_t desiredHeading = 0;
    int32_t reaimSteps = 0;
    int32_t lastDistance = 32767;  // before the first move step
    int32_t nextMoveFrame = 0;     // 0 or less: the flight is over
    int32_t nextTurnFrame = 0;
    friend constexpr bool operator==(const ShotSteering&, const ShotSteering&) = default;
};
static_assert(sizeof(ShotSteering) == 40);

// The flight constants of a shot kind.
struct ShotFlightParams {
    int speed = 0;               // 1/256 cell per move step
    int turnRate = 0;            // heading units per turn step
    int reaimSteps = 0;          // move steps during which the flight keeps re-aiming
    bool checksArrival = false;  // the arrival test runs at every move step
};

// Heading of the vector (dx east, dy south): 0 north, 64 east, 128 south, 192 west.
int headingTo(int dx, int dy);

// The east component of a unit step along the heading, −127..127; the north
// component is −headingSine(heading + 64).
int headingSine(int heading);

ShotFlightParams shotFlightParams(int kind);

// a × 256 / b in 8.8 fixed point, both halved (rounding up) while a × 256
// exceeds 16 bits; 65535 when b is 0.
uint32_t fixedRatio(int a, int b);

// One frame of a guided flight; true when it has arrived. target is the point
// the flight re-aims at; lag delays only the move step; cost, when given, is
// the frame budget's accumulator.
bool steerFlight(ShotSteering& steering, int frame, int kind, FinePos target, uint8_t lag, int* cost);

// One step of an eased carryall flight toward the target; speed 256 is full.
void steerCarryall(FinePos& position, FinePos target, int& heading, int speed);

}  // namespace zerl
