#pragma once
// The pieces of impact resolution that other routines share: the fall-off of
// a blast, the marks it leaves and the scatter of an aim point.

#include <cstdint>

#include "sim/game.h"

namespace zerl {

// Flag bytes of SoundEvents that impacts and damage raise (byte 3, the
// base-under-attack alert, is baseAttackSoundFlag).
inline constexpr int explosionSoundFlag = 0;
inline constexpr int rocketHitSoundFlag = 1;
inline constexpr int gasSoundFlag = 2;
inline constexpr int wormBiteSoundFlag = 4;
inline constexpr int collapseSoundFlag = 5;

// Damage at an offset (1/256 cell) from the blast: halved for every quarter
// cell, none at radius + 1 cells and beyond.
int falloffDamage(int damage, int dx, int dy, uint8_t radius);

// The ground mark of one cell of a destroyed building's footprint.
CellMark makeRuinMark(int column, int row, int width, int height);

// A point moved by a random distance below radius (1/16 cell) in a random
// direction, in steps of 1/16 cell; unchanged when that leaves the map's
// usable range. With snapToCentre the result moves to its cell's centre.
FinePos scatterTarget(uint32_t& rng, FinePos point, int radius, bool snapToCentre);

}  // namespace zerl
