#pragma once
// The interface's own sounds: the key click, the production cancel and the
// replies of units to being chosen and ordered.

#include "sim/entity.h"

namespace zerl {

inline constexpr int keyClickClip = 25;      // score clip, slot 2
inline constexpr int cancelClip = 26;        // score clip, slot 2
inline constexpr int orderToneClip = 23;     // score clip, slot 6
inline constexpr int placementEffect = 8;    // WAV effect, slot 0
inline constexpr int clipSlot = 2;
inline constexpr int orderToneSlot = 6;

// A unit's answer to being selected, -1 for types that say nothing.
constexpr int selectionEffect(int unitType) {
    if (unitType >= InfantrySquad && unitType <= Trooper) return 4;
    if (isVehicleType(unitType)) return 6;
    return -1;
}

// A unit's answer to an order, -1 for types that say nothing.
constexpr int acknowledgementEffect(int unitType) {
    if (unitType >= InfantrySquad && unitType <= Trooper) return 20;
    if (isVehicleType(unitType)) return 17;
    return -1;
}

}  // namespace zerl
