#pragma once
// Target priorities and the weapon sound cues.

#include <cstdint>

namespace zerl {

// How much a target of the type is worth at a distance in 1/256 cell.
int targetPriority(bool isStructure, int type, int distance);

// The weapon-cue mask of a shot of the kind; shooterType -1 for a structure.
uint32_t weaponSoundBits(int shooterType, int kind);

// The cue mask bit of a weapon sound id, 0 for an id without a cue.
uint32_t soundBit(int soundId);

}  // namespace zerl
