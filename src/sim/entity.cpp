/*
 * Places entities between cells, decides what a turret may fire and appends new entities to the
 * battle. An entity's x and y are whole cells, and drawOffset supplies the fraction. Turret reach
 * and distanceToEntity use that offset too, so changing it alters the fighting as well as the
 * picture. createEntity may move the storage of entities, so callers must hold indices across it,
 * not references.
 */
#include "sim/entity.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "sim/game.h"

namespace zerl {

bool Entity::isAirborneCarrier() const {
    return !isStructure && (type == Carryall || type == Unit26) && flightMode >= 0 && isAlive() && isFree();
}

Float2 Entity::drawOffset(float subtick) const {
    if (!isStructure && type == Ornithopter && flightMode >= 0) {
        const float px = static_cast<float>(flightPrevPos.x) + static_cast<float>(flightPos.x - flightPrevPos.x) * subtick;
        const float py = static_cast<float>(flightPrevPos.y) + static_cast<float>(flightPos.y - flightPrevPos.y) * subtick;
        // Flight positions are in 1/256 cell and mark the middle of the craft, so half a cell
        // comes off to match the top-left origin.
        return {px / 256.0f - static_cast<float>(x) - 0.5f, py / 256.0f - static_cast<float>(y) - 0.5f};
    }
    // The share of the step still to go, which pulls the entity back toward its previous cell.
    // With stepTicks 8 and stepCountdown 6 it is drawn 0.75 of the way back; at 0 it stands on its
    // cell.
    float b = std::max(static_cast<float>(stepCountdown) - subtick, 0.0f) / static_cast<float>(std::max(stepTicks, 1));
    if (reversing) b = 1.0f - b;
    return {(static_cast<float>(prevX - x) + subX) * b, (static_cast<float>(prevY - y) + subY) * b};
}

bool Entity::targetFlashOn(int tick, float subtick) const {
    if (isStructure) return false;
    const double t = static_cast<double>(tick) - targetedAt + static_cast<double>(subtick);
    if (t < 0 || t >= 20) return false;
    // Three single frames light up. At t = 3 the frame is 7 and the flash shows; at t = 6 it is 15
    // and it doesn't.
    const int frame = static_cast<int>(t * 2.5);  // 50 Hz frames
    return frame == 0 || frame == 7 || frame == 14;
}

int Entity::turretShotKind(const Entity& target) const {
    const Float2 offset = target.drawOffset(0);
    const int dx = static_cast<int>((static_cast<float>(target.x) + offset.x + 0.5f) * 256.0f) - x * 256;
    const int dy = static_cast<int>((static_cast<float>(target.y) + offset.y + 0.5f) * 256.0f) - y * 256;
    const int d = octagonalDistance(dx, dy);
    // In 1/256 cell: 8 cells for the rocket turret, 5 for the gun, three times that against an
    // ornithopter. Under 3 cells the rocket turret falls back to shells.
    int reach = type == RocketTurret ? 2048 : 1280;
    if (!target.isStructure && target.type == Ornithopter) reach *= 3;
    if (d > reach) return -1;
    if (type == RocketTurret && d > 767) return TurretRocket;
    return Shell;
}

void Game::throwBadEntityType(int type) { throw std::out_of_range("entity type " + std::to_string(type)); }

const ProductionJob& Game::productionJobOf(int entity) const {
    static const ProductionJob emptyJob;
    return isValidEntity(entity) ? entities[static_cast<size_t>(entity)].job : emptyJob;
}

bool Game::placementPending() const {
    // With nothing selected this is the empty job, whose item -1 fails the range test.
    const ProductionJob& job = productionJobOf(selected);
    return job.item >= structureItem(0) && job.item <= structureItem(structureTypeCount - 1) && job.remaining == 0;
}

int Game::createEntity(int house, int type, bool isStructure, Cell cell) {
    Entity e;
    e.house = house;
    e.type = type;
    e.isStructure = isStructure;
    e.hp = statsOf(e).maxHp;
    e.x = e.prevX = e.destX = cell.x;
    e.y = e.prevY = e.destY = cell.y;
    // Relies on the order of the type numbers: 2 to 15 leaves out aircraft, harvester and mobile
    // base.
    const bool guards = !isStructure && house == playerHouse && type >= InfantrySquad && type <= Jeep && type != Saboteur;
    e.mode = guards ? Guard : Idle;
    if (isStructure && (type == GunTurret || type == RocketTurret)) e.wait = 50;
    if (isStructure) {
        const ItemStats& stats = statsOf(e);
        for (int dy = 0; dy < stats.height; ++dy) {
            for (int dx = 0; dx < stats.width; ++dx) {
                const Cell c{cell.x + dx, cell.y + dy};
                if (isInMap(c) && static_cast<size_t>(cellIndex(c)) < marks.size()) marks[static_cast<size_t>(cellIndex(c))] = CellMark{};
            }
        }
    }
    entities.push_back(e);
    if (!isStructure) ++serial;
    if (house != playerHouse) enemyIndexDirty = true;
    revealAround(entities.back());
    return static_cast<int>(entities.size()) - 1;
}

}  // namespace zerl
