#include "sim/game.h"

namespace zerl {

// Carryall missions come later.
void Game::updateTransports() {}
bool Game::requestTransport(int, int, int) { return false; }
int Game::findIdleCarryall(int, Cell) const { return -1; }

}  // namespace zerl
