#include "capture/stress_fixture.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zerl {

namespace {

constexpr int stressHouse = Morvathen;
constexpr int stressMission = 9;
constexpr int enemyHouse = Emperor;
constexpr int structureSlots = 70;
constexpr int reserveRows = 16;
constexpr int frontCells = 400;
constexpr int creditsTopUpBelow = 1500;
constexpr int fixtureCredits = 25000;

// The six buildings of the base, in the order the yard builds them.
struct StressBuilding {
    ItemId item;
    Cell cell;
};
constexpr StressBuilding stressBuildings[] = {
    {structureItem(PowerPlant), {11, 28}},      {structureItem(Radar), {12, 26}},
    {structureItem(Refinery), {8, 29}},         {structureItem(Factory), {7, 27}},
    {structureItem(TrooperBarracks), {9, 31}}, {structureItem(HighTechFactory), {7, 31}},
};
constexpr int factoryBuilding = 3;

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

bool isFrontVehicle(const Entity& e) { return !e.isStructure && e.type >= Launcher && e.type <= Jeep; }

int playerUnitCount(const Game& game) {
    int count = 0;
    for (const Entity& e : game.entities) {
        if (!e.isStructure && e.isAlive() && e.house == game.playerHouse) ++count;
    }
    return count;
}

bool isOccupied(const Game& game, Cell c) { return game.entityAt(c, false) >= 0; }

bool isBoulderCell(const Game& game, Cell c) {
    return isBoulderTerrain(game.terrain[static_cast<size_t>(game.cellIndex(c))]);
}

// Stands the unit on the cell with nothing left of an order or a step.
void standUnitOn(Entity& u, Cell c) {
    u.x = u.prevX = u.destX = c.x;
    u.y = u.prevY = u.destY = c.y;
    u.target = -1;
    u.moveOrdered = false;
    u.stepCountdown = 0;
    u.subX = 0;
    u.subY = 0;
    u.reversing = false;
}

// Cells along the bottom rows where vehicles wait until the fronts are laid.
class Reserve {
public:
    Cell take(const Game& game) {
        for (;; ++next_) {
            const int row = next_ / game.mapSize;
            if (row >= reserveRows) fail("Reserve full");
            const Cell c{next_ % game.mapSize, 63 - row};
            if (!game.isInMap(c) || isBoulderCell(game, c) || isOccupied(game, c)) continue;
            ++next_;
            return c;
        }
    }

private:
    int next_ = 0;
};

// One front's cells in order; free means on the map, not boulders and empty.
class Front {
public:
    explicit Front(Cell (*cellOf)(int)) : cellOf_(cellOf) {}
    Cell take(const Game& game) {
        for (; next_ < frontCells; ++next_) {
            const Cell c = cellOf_(next_);
            if (!game.isInMap(c) || isBoulderCell(game, c) || isOccupied(game, c)) continue;
            ++next_;
            return c;
        }
        fail("Front full");
    }

private:
    Cell (*cellOf_)(int);
    int next_ = 0;
};

Cell firstFrontCell(int f) { return {48 - f / 20, f % 20 + 31}; }
Cell secondFrontCell(int f) { return {f % 20 + 24, f / 20 + 15}; }

// Orders the item from the yard, finishes it at once and places it.
void buildFromYard(Game& game, int yard, ItemId item, Cell cell) {
    if (!game.startProduction(yard, item)) fail("Unavailable stress building");
    game.entities[static_cast<size_t>(yard)].job.remaining = 0;
    if (!game.placeBuilding(cell)) fail("Invalid stress building placement");
}

void enterBuiltInCode(Game& game, std::string_view code, bool& accepted) {
    accepted = game.enterCode(std::string(code)) && accepted;
}

// Fills the player's units up to the target. The order of checks: a unit the
// player's limits refuse is created at the factory; otherwise the credits are
// topped up, the unit is ordered, its job made ready and one tick delivers it.
// Every pass adds exactly one unit, so the count stops at the target.
void fillUnits(Game& game, int factory, int target, Reserve& reserve) {
    const Cell factoryCell = game.entities[static_cast<size_t>(factory)].cell();
    // A guard against a battle that takes units away as fast as they come.
    for (int pass = 0, passes = 4 * stressMaxUnits; playerUnitCount(game) < target; ++pass) {
        if (pass >= passes) fail("Factory stalled");
        const int type = stressUnitMix[static_cast<size_t>(playerUnitCount(game) % 8)];
        if (game.productionBlockReason(factory, type) != BlockNone) {
            const int unit = game.createEntity(game.playerHouse, type, false, factoryCell);
            const Cell c = reserve.take(game);
            standUnitOn(game.entities[static_cast<size_t>(unit)], c);
            continue;
        }
        if (game.credits < creditsTopUpBelow) game.enterCode(std::string(stressCreditsCode));
        if (!game.startProduction(factory, type)) fail("Factory rejected order");
        {
            // One step, due at the next production pass, finishes the job.
            ProductionJob& job = game.entities[static_cast<size_t>(factory)].job;
            job.remaining = 1;
            job.counter = 23;
        }
        const size_t before = game.entities.size();
        game.runTick();
        const Entity& producer = game.entities[static_cast<size_t>(factory)];
        if (!producer.isAlive() || producer.job.item >= 0) fail("Factory stalled");
        int unit = -1;
        for (size_t i = before; i < game.entities.size() && unit < 0; ++i) {
            const Entity& e = game.entities[i];
            if (!e.isStructure && e.house == game.playerHouse && e.type == type) unit = static_cast<int>(i);
        }
        if (unit < 0) fail("Missing factory output");
        // A unit that found no cell beside the factory leaves with its carryall.
        if (game.entities[static_cast<size_t>(unit)].isFree()) {
            const Cell c = reserve.take(game);
            standUnitOn(game.entities[static_cast<size_t>(unit)], c);
        }
    }
}

// Walks the cells row by row, again while anything was added, putting up
// power plants, walls and turrets until every structure slot is taken. The
// slots are the structure limit's, which the computer houses' structures
// share, so the player gets the ones the Emperor leaves.
void fillBuildingSlots(Game& game, int yard) {
    int turrets = 0;
    bool added = true;
    while (added && game.countForces().structures < structureSlots) {
        added = false;
        for (int y = 0; y < game.mapSize; ++y) {
            for (int x = 0; x < game.mapSize; ++x) {
                if (game.countForces().structures >= structureSlots) return;
                const Cell c{x, y};
                if (!game.canPlaceBuilding(GunTurret, c)) continue;
                const int surplus = game.powerSurplus();
                if (surplus < 100 && game.canPlaceBuilding(PowerPlant, c)) {
                    // On slabs the plant stands at full health and gives all its power.
                    if (game.slabPlacementMask(c) != 0) buildFromYard(game, yard, structureItem(Slab2x2), c);
                    buildFromYard(game, yard, structureItem(PowerPlant), c);
                } else if (surplus < 20) {
                    buildFromYard(game, yard, structureItem(Wall), c);
                } else {
                    // Every fourth turret fires rockets.
                    const ItemId turret = ++turrets % 4 == 0 ? structureItem(RocketTurret) : structureItem(GunTurret);
                    buildFromYard(game, yard, turret, c);
                }
                added = true;
            }
        }
    }
}

}  // namespace

void setupStressFixture(Game& game, int stressSize) {
    // The mission and a revealed map, typed as a player would.
    bool accepted = true;
    enterBuiltInCode(game, stressMissionCode, accepted);
    enterBuiltInCode(game, stressRevealCode, accepted);
    if (!accepted || game.playerHouse != stressHouse || game.mission != stressMission || !game.reveal || game.immortal)
        fail("Wrong stress scenario");

    // The base, each building ordered, finished and placed as the player would.
    const int yard = game.playerConstructionYard();
    int factory = -1;
    for (int i = 0; i < static_cast<int>(std::size(stressBuildings)); ++i) {
        const StressBuilding& b = stressBuildings[static_cast<size_t>(i)];
        buildFromYard(game, yard, b.item, b.cell);
        if (i == factoryBuilding) factory = game.entityAt(b.cell, false);
    }

    // The number of player units to field. Sizes below -1 name no fixture
    // and are refused like those above 250.
    int target = stressSize;
    if (stressSize == stressFullMap) {
        target = stressMaxUnits;
    } else if (stressSize == 0) {
        const int limit = game.houses[static_cast<size_t>(stressHouse)].unitLimit;
        const int fielded = game.countForces().unitsByHouse[static_cast<size_t>(stressHouse)];
        target = playerUnitCount(game) + std::max(limit - fielded, 0);
    }
    if (stressSize < stressFullMap || target < playerUnitCount(game) || target > stressMaxUnits)
        fail("Use -1 for a full map or a normal fixture up to 250");

    // The vehicles wait in the reserve.
    Reserve reserve;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        Entity& e = game.entities[i];
        if (e.house != game.playerHouse || !e.isAlive() || !e.isFree() || !isFrontVehicle(e)) continue;
        const Cell c = reserve.take(game);
        standUnitOn(game.entities[i], c);
    }

    // The army.
    fillUnits(game, factory, target, reserve);

    // Two fronts against the Emperor; every third vehicle takes the second.
    Front first(firstFrontCell);
    Front second(secondFrontCell);
    int vehicles = 0;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.house != game.playerHouse || !e.isAlive() || !e.isFree() || !isFrontVehicle(e)) continue;
        Front& front = vehicles++ % 3 == 2 ? second : first;
        const Cell c = front.take(game);
        standUnitOn(game.entities[i], c);
    }

    // Every structure slot taken.
    fillBuildingSlots(game, yard);
    if (game.countForces().structures != structureSlots) fail("Did not fill building slots");
    if (game.powerSurplus() < 0 || playerUnitCount(game) != target) fail("Stress setup mismatch");

    // The full map: a unit on every free cell a vehicle can stand on.
    if (stressSize == stressFullMap) {
        for (int index = 0; index < game.mapSize * game.mapSize; ++index) {
            const Cell c{index % game.mapSize, index / game.mapSize};
            if (isBoulderCell(game, c) || isOccupied(game, c)) continue;
            game.createEntity(game.playerHouse, stressUnitMix[static_cast<size_t>(index % 8)], false, c);
        }
    }

    // Everything built, nothing selected, radar on, credits to spare.
    for (Entity& e : game.entities) {
        if (e.isStructure) e.builtTick = -48;
    }
    game.selected = -1;
    game.radarOn = true;
    game.radarChangedTick = -100;
    game.storageFloor = fixtureCredits;
    game.credits = fixtureCredits;
    game.creditsRollTicks = 0;
}

void retargetIdleVehicles(Game& game, bool limitToNine) {
    std::vector<int> targets;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& s = game.entities[i];
        if (s.isStructure && s.house == enemyHouse && s.isAlive() && s.isFree() && s.type > Slab2x2 && s.type != Wall)
            targets.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& u = game.entities[i];
        if (u.isStructure || u.house != stressHouse || !u.isAlive() || !u.isFree() || !isFrontVehicle(u)) continue;
        if (game.isValidEntity(u.target) && game.entities[static_cast<size_t>(u.target)].isAlive()) continue;
        const Float2 from{static_cast<float>(u.x), static_cast<float>(u.y)};
        int best = -1;
        int bestDistance = 0;
        for (int t : targets) {
            const Entity& s = game.entities[static_cast<size_t>(t)];
            // Buildings count as a little further than turrets.
            const bool turret = s.type == GunTurret || s.type == RocketTurret;
            const int d = game.distanceToEntity(from, s) + (turret ? 0 : 2);
            if (best < 0 || d < bestDistance) {
                best = t;
                bestDistance = d;
            }
        }
        if (best < 0) continue;
        const Cell cell = game.entities[static_cast<size_t>(best)].cell();
        if (!game.isInMap(cell) || (limitToNine && bestDistance > 9)) continue;
        game.selected = static_cast<int>(i);
        game.commandAt(cell, 0, false);
    }
}

std::string battleStatusLine(const Game& game, std::string_view label) {
    int units = 0;
    int buildings = 0;
    int walls = 0;
    int towers = 0;
    int purpleUnits = 0;
    int purpleBases = 0;
    for (const Entity& e : game.entities) {
        if (!e.isAlive()) continue;
        if (e.house == game.playerHouse) {
            if (!e.isStructure) {
                ++units;
                continue;
            }
            if (e.type > Slab2x2) ++buildings;
            if (e.type == Wall) ++walls;
            if (e.type == GunTurret || e.type == RocketTurret) ++towers;
        } else if (e.house == enemyHouse) {
            if (!e.isStructure) {
                ++purpleUnits;
            } else if (isCountedStructureType(e.type)) {
                ++purpleBases;
            }
        }
    }
    std::string line(label);
    const auto field = [&line](const char* name, int value) { line += std::string(" ") + name + "=" + std::to_string(value); };
    field("ticks", game.tick);
    field("units", units);
    field("buildings", buildings);
    field("walls", walls);
    field("towers", towers);
    field("power", game.powerSurplus());
    field("purpleUnits", purpleUnits);
    field("purpleBases", purpleBases);
    field("kills", game.kills);
    field("destroyed", game.destroyed);
    field("result", game.result);
    line += '\n';
    return line;
}

}  // namespace zerl
