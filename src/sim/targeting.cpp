#include "sim/game.h"

namespace zerl {

// Targeting and firing come later.
void Game::scanForTarget(Entity&) {}
int Game::facingError(const Entity&) const { return 0; }
void Game::fireWeapon(int, int, int) {}
void Game::updateTankTurret(int) {}

}  // namespace zerl
