/*
 * Fires the palace weapon, whose form depends on the house: a missile, a saboteur or a band of
 * natives. firePalace checks that the palace is alive and recharged, and readyTick moves on only
 * once something has been launched or placed, so a refused call costs no recharge. For missiles,
 * launchPalaceMissile computes the whole flight in advance and stores the result as a Shot.
 * Scatter, flight and native types draw on the shared rng, so the order of those calls affects
 * later results.
 */
#include <algorithm>

#include "sim/game.h"
#include "sim/impacts.h"
#include "sim/targeting.h"

namespace zerl {

namespace {

// Recharge of each house's weapon in units of 25 ticks.
constexpr int rechargeUnits(int house) {
    switch (house) {
        case Emperor:
            return 900;
        case Ilvex:
            return 365;
        case Calverin:
            return 230;
        default:
            return 700;
    }
}

// Natives that answer the call, by the number already in the field.
constexpr int nativeBand[8] = {5, 5, 4, 4, 3, 2, 1, 0};

bool isPalace(const Entity& e) { return e.isStructure && e.type == Palace; }

}  // namespace

// For Calverin this gives 25 * 230 = 5750 ticks.
int Entity::palaceRechargeTicks() const { return 25 * rechargeUnits(house); }

// Only arms or disarms the selected palace; the shot itself comes from a later click in commandAt.
// A refusal leaves the current targeting as it was.
bool Game::togglePalaceTargeting() {
    if (!isValidEntity(selected)) return false;
    const Entity& p = entities[static_cast<size_t>(selected)];
    if (!isPalace(p) || !p.isAlive() || p.house != playerHouse || tick < p.readyTick) return false;
    palaceTargeting = palaceTargeting == selected ? -1 : selected;
    return true;
}

// Does not test for the player's house, so a computer palace can fire through it too. Returns
// false when nothing was launched.
bool Game::firePalace(int palace, Cell cell) {
    if (!isValidEntity(palace) || !hasMap()) return false;
    const Entity& p = entities[static_cast<size_t>(palace)];
    if (!isPalace(p) || !p.isAlive() || tick < p.readyTick) return false;
    const int house = p.house;

    if (house == Morvathen || house == Emperor) {
        if (!canLaunchShot()) return false;
        launchPalaceMissile(palace, cell);
        return true;
    }

    if (house == Ilvex) {
        if (countForces().saboteurs > 0) return false;
        const ItemStats& stats = statsOf(p);
        const Cell corner = p.cell();
        Cell exit = noCell;
        // Searches outward ring by ring for a free exit cell, from the highest y and x down. For a
        // 3 by 3 palace at 10,10 the first ring's scan starts at 13,13.
        for (int ring = 1; !isInMap(exit); ++ring) {
            bool ringInMap = false;
            for (int k = ring + stats.height - 1; k >= -ring && !isInMap(exit); --k) {
                for (int l = ring + stats.width - 1; l >= -ring; --l) {
                    const Cell c{corner.x + l, corner.y + k};
                    if (footprintDistance(c, p) != ring || !isInMap(c)) continue;
                    ringInMap = true;
                    if (isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))]) || entityAt(c, false) >= 0) continue;
                    // A cell where a transport is about to set down its cargo counts as taken.
                    const bool dropCell = std::any_of(transports.begin(), transports.end(), [&](const TransportMission& m) {
                        return m.state == CarryToCell && m.to == c;
                    });
                    if (dropCell) continue;
                    exit = c;
                    break;
                }
            }
            // A ring wholly off the map means larger ones are too, so the search ends here instead
            // of running forever.
            if (!ringInMap) return false;
        }
        // Looked up before the saboteur exists, so it cannot find itself when it appears on the
        // chosen cell.
        const int target = entityAt(cell, false);
        const int saboteur = createEntity(Ilvex, Saboteur, false, exit);
        Entity& s = entities[static_cast<size_t>(saboteur)];
        s.mode = Hunt;
        s.moveOrdered = true;
        s.destX = cell.x;
        s.destY = cell.y;
        if (isValidEntity(target) && entities[static_cast<size_t>(target)].isStructure &&
            entities[static_cast<size_t>(target)].house != Ilvex) {
            s.target = target;
        }
        // entities is indexed again instead of using p, which stays right even if createEntity
        // moved the storage.
        entities[static_cast<size_t>(palace)].readyTick = tick + entities[static_cast<size_t>(palace)].palaceRechargeTicks();
        return true;
    }

    if (house == Calverin) {
        int natives = 0;
        for (const Entity& e : entities) {
            if (e.sodrin && e.house == Calverin && e.isAlive()) ++natives;
        }
        // Natives also count against a ceiling of 77 units: at 75 units there is room for 2, even
        // if the band would be 5.
        const int room = std::max(77 - countForces().units, 0);
        const int wanted = std::min(room, nativeBand[std::min(natives, 7)]);
        const int onTarget = entityAt(cell, false);
        int placed = 0;
        // Starts at ring 1, so no native appears on the chosen cell itself, and stops at ring 6
        // even if fewer than wanted were placed.
        for (int ring = 1; ring <= 6 && placed < wanted; ++ring) {
            for (int y = cell.y - ring; y <= cell.y + ring && placed < wanted; ++y) {
                for (int x = cell.x - ring; x <= cell.x + ring && placed < wanted; ++x) {
                    const Cell c{x, y};
                    // The scan covers a full square, and the distance test keeps just its border,
                    // so inner cells are not tried twice.
                    if (chebyshevDistance(c, cell) != ring || !isInMap(c) || entityAt(c, false) >= 0) continue;
                    const uint8_t ground = terrain[static_cast<size_t>(cellIndex(c))];
                    if (isRockTerrain(ground) || isBoulderTerrain(ground)) continue;
                    const int type = Rng24::below(rng, 4) == 1 ? Trooper : TrooperSquad;
                    const int index = createEntity(Calverin, type, false, c);
                    Entity& n = entities[static_cast<size_t>(index)];
                    n.sodrin = true;
                    n.hp = statsOf(n).maxHp;
                    n.mode = Hunt;
                    n.moveOrdered = true;
                    n.destX = cell.x;
                    n.destY = cell.y;
                    // Only an entity across the divide between player and computer becomes a
                    // target; a computer Calverin does not target another computer house here.
                    if (isValidEntity(onTarget) &&
                        ((entities[static_cast<size_t>(onTarget)].house == playerHouse) != (Calverin == playerHouse))) {
                        n.target = onTarget;
                    }
                    ++placed;
                }
            }
        }
        if (placed == 0) return false;
        entities[static_cast<size_t>(palace)].readyTick = tick + entities[static_cast<size_t>(palace)].palaceRechargeTicks();
        return true;
    }
    return false;
}

void Game::launchPalaceMissile(int palace, Cell cell) {
    if (!isValidEntity(palace)) return;
    const Entity& p = entities[static_cast<size_t>(palace)];
    // Positions are in 256ths of a cell and 128 is the middle: cell 10 gives 2688.
    const FinePos aim{cell.x * 256 + 128, cell.y * 256 + 128};
    const FinePos landing = scatterTarget(rng, aim, 160, true);
    const FinePos corner{p.x * 256, p.y * 256};
    ShotSteering steering = initFlight(corner, landing, PalaceMissile, false, rng, 0);
    steering.nextMoveFrame = std::max(frameTimer3, 1) + 3;
    steering.nextTurnFrame = std::max(frameTimer2, 1);
    // The missile's end point is where this simulated flight stops, which need not be the
    // scattered landing point.
    const FlightEnd end = simulateFlight(steering, PalaceMissile, landing);

    Shot missile;
    missile.fromX = static_cast<float>(p.x);
    missile.fromY = static_cast<float>(p.y);
    missile.toX = static_cast<float>(end.position.x) / 256.0f;
    missile.toY = static_cast<float>(end.position.y) / 256.0f;
    missile.shooter = missile.target = palace;
    missile.facing = steering.heading;
    // Converts frames to ticks at 20 per 50, rounding up: 100 frames give 40 ticks and 101 give
    // 41.
    missile.duration = (end.frames * 20 + 49) / 50;
    missile.damage = 500;
    // Either end being revealed is enough to show the missile.
    missile.visible = isCellRevealed(p.cell()) || isCellRevealed(cell);
    missile.kind = PalaceMissile;
    missile.steering = steering;
    missile.scheduled = true;
    missile.serial = serial;
    const bool computer = p.house != playerHouse;
    entities[static_cast<size_t>(palace)].readyTick = tick + entities[static_cast<size_t>(palace)].palaceRechargeTicks();
    shots.push_back(missile);
    // The launch cues are raised only for a computer house's missile.
    if (computer) {
        soundEvents.weaponCues |= soundBit(83);
        soundEvents.palaceLaunch = 1;
    }
}

}  // namespace zerl
