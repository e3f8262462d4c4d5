#include "sim/game.h"

namespace zerl {

// The computer houses' rules come later.
void Game::wakeHouseAi(int) {}
void Game::aiProductionStep(Entity&) {}
void Game::periodicUpkeep() {}
void Game::updateTeams() {}
void Game::replaceLostHarvesters() {}

}  // namespace zerl
