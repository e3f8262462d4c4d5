#pragma once
// One carryall flight: a short chain of legs that picks up, carries or
// delivers units.

#include <cstdint>
#include <span>
#include <vector>

#include "sim/cells.h"

namespace zerl {

struct Entity;

enum TransportState : int {
    FlyToPickup = 0,
    CarryToStructure = 1,
    CarryToCell = 2,
    DropDelivered = 3,
    Leave = 4,
};

struct TransportMission {
    int32_t carried = 0;    // -1 for new units that do not exist yet
    int32_t structure = 0;  // -1 none
    int32_t state = FlyToPickup;
    Cell from;  // the current leg
    Cell to;
    int32_t duration = 0;
    int32_t elapsed = 0;          // may start negative: a wait off the map
    std::vector<int32_t> queued;  // unit types or entity indices, taken from the back
    int32_t carrier = -1;         // -1: a carryall from beyond the map edge
    int32_t scriptRow = -1;
    friend bool operator==(const TransportMission&, const TransportMission&) = default;
};

// One point of a scripted flight path, 10 bytes as the tables hold it.
struct FlightKeyframe {
    int16_t time;  // 50 Hz frames
    int16_t x;     // 1/256 cell, in the frame of a 64-cell map
    int16_t y;
    int16_t angle;  // heading units
    int16_t flag;
};
static_assert(sizeof(FlightKeyframe) == 10);

struct FlightScript {
    int32_t linkedRow = -1;
    std::span<const FlightKeyframe> keyframes;
    int32_t keyIndex = 0;
};

// A flight script sampled at a time: position in 1/256 cell and angle in
// heading units.
struct KeyframeSample {
    float x = 0;
    float y = 0;
    float angle = 0;
};

// Where a carryall lands on a structure: x + 2, y + 1; a starport one row
// lower, a repair facility one column to the left.
Cell dockCell(const Entity& structure);

// Ticks of a leg of the state between two cells.
int transportFlightTime(Cell from, Cell to, int state);

// Ticks from a script's first keyframe to its last; 0 without keyframes.
int flightDuration(const FlightScript& script);

// Erases the missions whose last leg has ended; the others keep their order.
int removeFinishedTransports(std::vector<TransportMission>& missions);

// The eased fraction of a straight leg of the length (1/256 cell) flown by a
// carryall of the speed after the fraction t of its time.
float flightProgress(int length, int speed, float t);

// The fraction of the way from keyframe a to keyframe b at the time (frames),
// clamped to 0..1.
float keyframeFraction(const FlightKeyframe& a, const FlightKeyframe& b, float frames);

// The script's position and angle at the time; the first or last keyframe
// outside their span. An empty script gives all zeros.
KeyframeSample interpolateKeyframes(const FlightScript& script, float frames);

}  // namespace zerl
