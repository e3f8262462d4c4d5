#include <algorithm>
#include <cstdlib>

#include "sim/game.h"

namespace zerl {

// Production comes later.
void Game::runProduction() { productionDone = false; }

PowerBalance Game::powerBalance() const {
    PowerBalance balance;
    for (const Entity& e : entities) {
        if (!e.isStructure || e.house != playerHouse || !e.isAlive()) continue;
        const ItemStats& stats = statsOf(e);
        if (stats.power >= 0) {
            balance.consumed += stats.power;
            continue;
        }
        const int output = std::abs(stats.power);
        if (e.hp >= stats.maxHp) {
            balance.produced += output;
            continue;
        }
        // A damaged producer keeps at least half its output.
        const int factor = std::clamp(static_cast<int>(fixedRatio(e.hp, stats.maxHp)), 128, 255);
        balance.produced += std::min((output * factor + 80) / 256, 65535);
    }
    return balance;
}

int Game::powerSurplus() const {
    const PowerBalance balance = powerBalance();
    return balance.produced - balance.consumed;
}

}  // namespace zerl
