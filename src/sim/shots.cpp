#include <cmath>

#include "sim/game.h"

namespace zerl {

bool shotOverEntity(float subtick, const Shot& shot, const Entity& entity) {
    const Float2 offset = entity.drawOffset(subtick);
    const float cx = static_cast<float>(entity.x) + 0.5f + offset.x;
    const float cy = static_cast<float>(entity.y) + 0.5f + offset.y;
    return std::fabs(shot.toX - cx) <= 0.5f && std::fabs(shot.toY - cy) <= 0.5f;
}

// Ageing, impacts and removal of shots come later; the frame budget runs here
// already.
void Game::updateShots() {
    shotSlots = 10;
    soundEvents = SoundEvents{};
    runFrameBudget(static_cast<unsigned>(shots.size()));
}

// Guided flight comes later.
bool Game::advanceShot(int, int, int, int*) { return false; }

}  // namespace zerl
