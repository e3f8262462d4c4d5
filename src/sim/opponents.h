#pragma once
// What the computer houses' factories may build and how they choose.

#include <array>
#include <cstdint>

namespace zerl {

// Team unit classes: infantry, heavy vehicles, light vehicles and the rest.
inline constexpr int footClass = 70;
inline constexpr int tankClass = 84;
inline constexpr int wheelClass = 87;
// A team of this kind sends every new member hunting at once.
inline constexpr int huntAtOnceKind = 78;

constexpr int teamClassOf(int unitType) { return unitType <= 6 ? footClass : unitType <= 12 ? tankClass : wheelClass; }

// Weight of each unit type 0..17 when a computer factory chooses.
inline constexpr std::array<int, 18> aiProductionWeights = {20, 75,  20,  50, 10, 20, 0,  100, 50,
                                                            80, 130, 175, 80, 50, 55, 60, 10,  10};

// The unit types (bit t for type t) a computer structure of the type may
// build for the house; owned holds the structure types of its side (bit per
// type) and level the factory's level flag.
uint32_t productionOptions(int structureType, int house, int mission, int playerHouse, uint32_t owned, int level);

}  // namespace zerl
