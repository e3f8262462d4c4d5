#pragma once
// One carryall flight: a short chain of legs that picks up, carries or
// delivers units.

#include <cstdint>
#include <vector>

#include "sim/cells.h"

namespace zerl {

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
    int32_t elapsed = 0;  // may start negative: a wait off the map
    std::vector<int32_t> queued;  // unit types or entity indices, taken from the back
    int32_t carrier = -1;         // -1: a carryall from beyond the map edge
    int32_t scriptRow = -1;
    friend bool operator==(const TransportMission&, const TransportMission&) = default;
};

}  // namespace zerl
