/*
 * Draws from the Game's stored generator state, so call order affects later results.
 */
#include "sim/game.h"

namespace zerl {

int Game::random(int n) { return Rng24::below(rng, n); }

}  // namespace zerl
