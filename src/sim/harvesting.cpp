#include "sim/game.h"

namespace zerl {

// The harvesters' rules come later.
bool Game::updateHarvester(Entity&) { return false; }

// Gathering comes later.
void Game::harvestStep(Entity&) {}

// Refinery choice comes later.
int Game::chooseRefinery(const Entity&) const { return -1; }

// The spice searches come later.
Cell Game::findSpiceFor(int, int) const { return noCell; }
Cell Game::findOpenSpiceNear(Cell, const PathGrid&) { return noCell; }

int Game::storageCapacity() const { return std::max(spiceCapacity(playerHouse), storageFloor); }

// The refinery beacons come later.
void Game::animateRefineries() {}

}  // namespace zerl
