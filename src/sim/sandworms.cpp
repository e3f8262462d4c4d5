#include "sim/game.h"

namespace zerl {

bool Game::canCrush(const Entity& vehicle, const Entity& other) const {
    if (vehicle.isStructure || !((vehicle.type >= Launcher && vehicle.type <= UltraTank) || vehicle.type == Harvester ||
                                 vehicle.type == MobileBase))
        return false;
    if (other.isStructure || !isInfantryType(other.type) || !other.isAlive() || !other.isFree()) return false;
    if ((vehicle.house == playerHouse) == (other.house == playerHouse)) return false;
    return !(immortal && other.house == playerHouse);
}

}  // namespace zerl
