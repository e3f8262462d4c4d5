#pragma once
// The range and link checks a game state must pass before it is saved and
// after it is loaded, so that a damaged or hand-edited file can never reach
// the simulation: every value that later code uses as an index, a cell or a
// count is one the game itself can hold.

#include "data/save_format.h"
#include "sim/game.h"

namespace zerl {

// Game::validate (declared with Game) is defined in save_validation.cpp.

}  // namespace zerl
