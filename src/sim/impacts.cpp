#include "sim/game.h"

namespace zerl {

// Impacts and damage come later.
void Game::resolveImpact(int, float) {}

}  // namespace zerl
