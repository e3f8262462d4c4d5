#pragma once
// Production's census and refusal codes: what a house fields, what it has
// on order, and why a new order is refused.

#include <array>

#include "sim/entity.h"

namespace zerl {

enum ProductionBlock : int {
    BlockNone = 0,       // Ok
    StructureLimit = 1,  // 70 structures
    UnitLimit = 2,       // 77 units
    AircraftLimit = 3,   // more than 10 aircraft
    HouseLimit = 4,      // the house's unitLimit
    SaboteurExists = 5,
};

// Live entities plus everything on order or on its way.
struct ForceCounts {
    int structures = 0;  // other than slabs and walls
    int units = 0;       // ground units 2..17 other than the saboteur
    int aircraft = 0;    // types 0 and 1, and carryalls flying in from beyond the map
    int saboteurs = 0;
    std::array<int, houseCount> unitsByHouse{};

    // The refusal code of ordering the item for a house whose unit limit is
    // houseLimit (0 = none); ignoreLimit skips that limit.
    int blockReason(int house, int houseLimit, int item, bool ignoreLimit) const;
};

// Work done per production step, in 1/256 steps: 256 at full health, less
// when damaged; a computer house (level ≥ 0) is capped by its level.
int productionSpeed(int hp, int maxHp, int level);

}  // namespace zerl
