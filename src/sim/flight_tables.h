#pragma once
// The built-in tables of the computer houses' scripted harvester deliveries:
// one row per computer refinery of a campaign map, and per row the approach
// and departure paths of its carryall. Rows belong to the maps: a row whose
// mission is 0 is empty and never matches; a path without keyframes is flown
// as a plain leg.

#include <array>
#include <cstdint>
#include <span>

#include "sim/transport.h"

namespace zerl {

struct ScriptedDelivery {
    int32_t house = 0;  // the house played
    int32_t mission = 0;
    int32_t refineryX = 0;  // top-left cell, in the frame of a 64-cell map
    int32_t refineryY = 0;
    int32_t startX = 0;  // where the first carryall appears, 1/256 cell
    int32_t startY = 0;
    // 50 Hz frames t0..t5: t1 the first leg, t3 the harvester's wait, t4 and
    // t5 the delivery flight to the drop cell.
    std::array<int32_t, 6> times{};
    int32_t dropX = 0;  // cell, in the frame of a 64-cell map
    int32_t dropY = 0;
};

inline constexpr int scriptedDeliveryRows = 39;

// Indexed by row.
inline constexpr std::array<ScriptedDelivery, scriptedDeliveryRows> scriptedDeliveries = {{
    {0, 2, 40, 45, 10681, 11753, {91, 77, 115, 167, 442, 616}, 30, 43},
    {0, 3, 17, 59, 6040, 15510, {193, 172, 212, 228, 546, 722}, 12, 53},
    {},
    {},
    {},
    {},
    {0, 6, 24, 3, 4326, 6633, {18, 246, 284, 327, 704, 835}, 27, 12},
}};

// The approach (into the refinery) and departure paths, indexed by row; row
// 0's approach is 31 keyframes long with the key keyframe last.
inline constexpr std::array<FlightScript, scriptedDeliveryRows> approachScripts{};
inline constexpr std::array<FlightScript, scriptedDeliveryRows> departureScripts{};

// A row by index; nullptr outside the table.
constexpr const ScriptedDelivery* scriptedDeliveryRow(int row) {
    return row >= 0 && row < scriptedDeliveryRows ? &scriptedDeliveries[static_cast<size_t>(row)] : nullptr;
}

// The first row of the house, mission and refinery cell (64-cell frame), -1 none.
constexpr int findScriptedDeliveryRow(int house, int mission, Cell refinery) {
    for (int row = 0; row < scriptedDeliveryRows; ++row) {
        const ScriptedDelivery& r = scriptedDeliveries[static_cast<size_t>(row)];
        if (r.mission == 0) continue;
        if (r.house == house && r.mission == mission && r.refineryX == refinery.x && r.refineryY == refinery.y) return row;
    }
    return -1;
}

// Frames of the 50 Hz clock to ticks, as the tables' times are converted.
constexpr int framesToTicks(int frames) { return (frames * 20 + 49) / 50; }

}  // namespace zerl
