/*
 * Builds small, repeatable battles directly on a Game, so that captures and tests start from known
 * positions. Where a mission is loaded, it is emptied first, and then terrain, buildings, units
 * and shots are placed by hand at fixed cells. Entities are passed around as indices into
 * game.entities, and entityAtIndex turns one into a reference just where a field is read or set.
 * The paving, starport and weapon stages add to the battlefield they are given, so a cleared one
 * has to be prepared before them.
 */
#include "capture/fixture_staging.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zerl {

namespace {

// The plain rock code of the fixture maps.
constexpr uint8_t rockTerrain = 143;

Entity& entityAtIndex(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// A shot record that the fixture places by hand, already at its end.
Shot placedShot(int shooter, int target, int kind, int damage, float toX, float toY) {
    Shot s;
    // The start is the centre of cell (15, 26). The stages that place shots create their shooter
    // on that same cell, so the two have to move together.
    s.fromX = 15.5f;
    s.fromY = 26.5f;
    s.toX = toX;
    s.toY = toY;
    s.shooter = shooter;
    s.target = target;
    s.facing = 78;
    s.damage = damage;
    s.visible = true;
    s.duration = 0;
    s.elapsed = 0;
    s.kind = kind;
    return s;
}

// Resolves the record and only then gives it its place in the list, after
// anything its impact appended.
void resolveThenAppend(Game& game, const Shot& shot) {
    // The shot has to be in the list while it is resolved, because resolveImpact takes an index.
    // Records added behind it leave that index valid.
    game.shots.push_back(shot);
    const size_t index = game.shots.size() - 1;
    game.resolveImpact(static_cast<int>(index), 1.0f);
    // Rotating the tail by one keeps the order of the added records: with the shot at 3 and
    // additions at 4 and 5, the result is 4, 5, 3. With nothing added the range holds one element
    // and nothing moves.
    std::rotate(game.shots.begin() + static_cast<std::ptrdiff_t>(index),
                game.shots.begin() + static_cast<std::ptrdiff_t>(index) + 1, game.shots.end());
}

}  // namespace

void clearFixtureGame(Game& game, int house, int mission) {
    // Loading comes first so that the clears below act on what the mission brought in.
    game.loadScenario(house, mission);
    game.clearBattlefield();
    game.events.clear();
    game.teams.clear();
    for (HouseRecord& record : game.houses) record = HouseRecord{};
    game.reveal = true;
}

void fillFixtureTerrain(Game& game, uint8_t terrain) {
    std::fill(game.terrain.begin(), game.terrain.end(), terrain);
    std::fill(game.spice.begin(), game.spice.end(), uint8_t{0});
}

CombatStage stageCombatFixture(Game& game) {
    game.loadScenario(Calverin, 6);
    game.clearBattlefield();
    game.events.clear();
    game.reveal = true;

    game.createEntity(Calverin, ConstructionYard, true, {15, 30});
    game.createEntity(Morvathen, ConstructionYard, true, {36, 30});
    for (Cell c : {Cell{26, 29}, Cell{27, 29}, Cell{26, 30}, Cell{27, 30}}) game.createEntity(Morvathen, Slab, true, c);

    CombatStage stage;
    stage.powerPlant = game.createEntity(Morvathen, PowerPlant, true, {26, 29});
    // The starting hp helps to decide when the plant collapses, which latestCollapseStep limits to
    // step 110 - 25 = 85.
    entityAtIndex(game, stage.powerPlant).hp = 180;
    stage.turret = game.createEntity(Morvathen, RocketTurret, true, {27, 31});
    stage.tank = game.createEntity(Morvathen, Tank, false, {25, 32});
    entityAtIndex(game, stage.tank).hp = 112;

    // Sets target and reload straight on the new unit instead of giving it an order. The reloads
    // passed below, 6, 10, 21 and 3, all differ, so the four attackers do not start at the same
    // point of their reload.
    auto attack = [&](int type, Cell cell, int target, int reload) {
        const int index = game.createEntity(Calverin, type, false, cell);
        Entity& e = entityAtIndex(game, index);
        e.target = target;
        e.reload = reload;
        e.facing = 64;
        return index;
    };
    attack(Launcher, {22, 29}, stage.powerPlant, 6);
    attack(HeavyTank, {22, 30}, stage.powerPlant, 10);
    attack(UltraTank, {20, 31}, stage.turret, 21);
    stage.attacker = attack(Tank, {22, 32}, stage.tank, 3);

    // The defenders get their target only now, because the attacker's index exists only after its
    // own attack call.
    entityAtIndex(game, stage.turret).target = stage.attacker;
    entityAtIndex(game, stage.turret).reload = 8;
    entityAtIndex(game, stage.tank).target = stage.attacker;
    entityAtIndex(game, stage.tank).reload = 11;

    stage.jeep = game.createEntity(Calverin, Jeep, false, {20, 33});
    // commandAt names no unit, so the jeep is selected just for this order and the selection is
    // dropped afterwards.
    game.selected = stage.jeep;
    game.commandAt({26, 33}, 0, false);
    game.selected = -1;
    return stage;
}

ImpactStage stageImpactFixture(Game& game) {
    clearFixtureGame(game, Calverin, 6);
    std::fill(game.spice.begin(), game.spice.end(), uint8_t{0});
    for (int y = 0; y < game.mapSize; ++y) {
        for (int x = 0; x < game.mapSize; ++x) {
            // The border at column 22 lies between the first two impacts of each round, at x 21.35
            // and 22.95, so one ends on sand and the next on rock.
            game.terrain[static_cast<size_t>(game.cellIndex({x, y}))] = x >= 22 ? rockTerrain : sandTerrain;
        }
    }

    game.createEntity(Calverin, ConstructionYard, true, {15, 30});
    ImpactStage stage;
    stage.shooter = game.createEntity(Calverin, Tank, false, {15, 26});
    stage.powerPlant = game.createEntity(Morvathen, PowerPlant, true, {25, 29});

    // Round 0 resolves shells of 38 damage, round 1 missiles of 112 further down: the tank's row
    // goes from 29 to 31, and the plant impacts move from y 29.3 to 30.9 and from 29.35 to 30.6.
    for (int round = 0; round < 2; ++round) {
        const float e = static_cast<float>(round);
        const int n = 2 * round;
        const int tank = game.createEntity(Morvathen, Tank, false, {24, 29 + n});
        const int kind = round == 0 ? Shell : Missile;
        const int damage = round == 0 ? 38 : 112;
        const int p = stage.powerPlant;
        resolveThenAppend(game, placedShot(stage.shooter, p, kind, damage, 21.35f, 29.3f + 1.6f * e));
        resolveThenAppend(game, placedShot(stage.shooter, p, kind, damage, 22.95f, 29.3f + 1.6f * e));
        resolveThenAppend(game, placedShot(stage.shooter, tank, kind, damage, 24.5f, 29.5f + static_cast<float>(n)));
        resolveThenAppend(game, placedShot(stage.shooter, p, kind, damage, 25.9f, 29.35f + 1.25f * e));
    }
    return stage;
}

std::array<int, 4> stageRepairFixture(Game& game) {
    clearFixtureGame(game, Morvathen, 9);
    fillFixtureTerrain(game, rockTerrain);

    struct Building {
        int type;
        Cell cell;
    };
    constexpr Building buildings[4] = {
        {ConstructionYard, {21, 29}}, {Radar, {23, 29}}, {GunTurret, {25, 29}}, {RocketTurret, {25, 30}}};
    std::array<int, 4> made{};
    for (size_t i = 0; i < made.size(); ++i) {
        const int index = game.createEntity(Morvathen, buildings[i].type, true, buildings[i].cell);
        entityAtIndex(game, index).hp /= 2;
        game.selected = index;
        // The toggle is given no building, so each one is selected first. The repairing flag is
        // read only after the toggle has succeeded.
        if (!game.toggleHold() || !entityAtIndex(game, index).repairing) throw std::runtime_error("Repair did not start");
        made[i] = index;
    }
    return made;
}

void resetWeaponsGame(Game& game) {
    clearFixtureGame(game, Morvathen, 9);
    fillFixtureTerrain(game, rockTerrain);
    game.createEntity(Morvathen, ConstructionYard, true, {15, 30});
    game.startClock();
}

int stagePavingScene(Game& game) {
    const int shooter = game.createEntity(Calverin, Tank, false, {15, 26});
    for (int y = 29; y <= 30; ++y) {
        for (int x = 23; x <= 26; ++x) game.createEntity(Morvathen, Slab, true, {x, y});
    }
    const int plant = game.createEntity(Morvathen, PowerPlant, true, {23, 29});
    // The fifth lands on a cell already broken: a second hit.
    constexpr Float2 ends[] = {{25.5f, 29.5f}, {26.45f, 29.4f}, {25.4f, 30.6f}, {26.6f, 30.55f}, {25.65f, 29.6f}};
    // The first four ends fall in cells (25, 29), (26, 29), (25, 30) and (26, 30), one for each
    // bare slab. Every shot names the plant as its target although it lands beside it.
    for (const Float2& end : ends) resolveThenAppend(game, placedShot(shooter, plant, Missile, 112, end.x, end.y));
    return plant;
}

int stageStarportScene(Game& game, bool withPalace) {
    const int starport = game.createEntity(Morvathen, Starport, true, {22, 29});
    game.createEntity(Morvathen, Radar, true, {12, 33});
    if (withPalace) game.createEntity(Morvathen, Palace, true, {25, 28});
    return starport;
}

void fireWeaponGroup(Game& game, const WeaponGroup& group, uint32_t rngAtReset) {
    for (size_t k = 0; k < group.rows.size(); ++k) {
        const WeaponRow& row = group.rows[k];
        // Row k uses map row 28 + k: for k = 2 and a distance of 3, the shooter stands on (22, 30)
        // and the target on (25, 30). Every group starts from the same cell.
        const int y = weaponRowCell.y + static_cast<int>(k);
        const int shooter = game.createEntity(Morvathen, row.type, row.structure, {weaponRowCell.x, y});
        const int target = game.createEntity(Calverin, Tank, false, {weaponRowCell.x + row.distance, y});
        // Taken after both units exist, so no entity is created while the reference is held.
        Entity& s = entityAtIndex(game, shooter);
        s.facing = 64;
        // These two types also get their turret and its goal set to the hull's facing, so the
        // turret has no turn left to make.
        if (!row.structure && (row.type == Tank || row.type == HeavyTank)) {
            s.turretFacing = 64;
            s.turretTargetFacing = 64;
        }
        if (row.sodrin) {
            s.sodrin = true;
            // The flag alone does not change the hp given at creation, so it is replaced by the
            // sodrin maximum: entry 1 for a Trooper, entry 0 for the squad.
            s.hp = game.campaign->sodrinStats[row.type == Trooper ? 1 : 0].maxHp;
        }
        if (row.kind == Missile || row.kind == GasMissile) game.rng = rngAtReset;
        game.fireWeapon(shooter, target, row.distance);
        // The empty test has to come first, since back() needs an element. The kind can depend on
        // distance: the tables expect TurretRocket from a RocketTurret at 4 cells but Shell at 2.
        if (game.shots.empty() || game.shots.back().shooter != shooter || game.shots.back().kind != row.kind) {
            throw std::runtime_error("Weapon mismatch for " + std::string(row.caption));
        }
    }
}

}  // namespace zerl
