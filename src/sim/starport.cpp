#include "sim/game.h"

namespace zerl {

// The starport market and the scripted arrivals come later.
void Game::restockStarport() {}
void Game::runScriptedEvents() {}

}  // namespace zerl
