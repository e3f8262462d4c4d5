/*
 * Builds missions and battles directly in Game objects and compares states by what a save keeps.
 * buildFixtureMission lays out the map, bases, units and house settings; fixtureMission wraps it,
 * and busyBattle adds moving units, shots, transports and a production job on top. Positions and
 * types follow from loop counters and the map size, so entity indices depend on the order of
 * placement. For comparison, savedDifference passes both states through savedPart, which resets
 * what a save does not keep, and firstDifference names the first part that differs.
 */
#pragma once
// Missions built in code for the save tests, the save fuzz target and the
// save benchmark: a stand-in for the scenario files that always gives the
// same start for a house and mission, busy battles grown from it, and the
// comparison of two game states over what a save holds.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "../sim/sim_fixture.h"
#include "data/save_format.h"
#include "sim/frame_budget.h"
#include "sim/game.h"

namespace zerl::testing {

// Terrain codes for paintTerrain: rockCode lies under both bases, the other two form small patches
// apart from them.
inline constexpr uint8_t rockCode = 133;
inline constexpr uint8_t boulderCode = 100;
inline constexpr uint8_t plainRockCode = 140;

// The start of a mission as a scenario would give it: odd missions on a
// 64-cell map, even ones on a 32-cell map. Usable as a MissionLoader.
inline void buildFixtureMission(Game& game, int house, int mission) {
    // The mission is built in a fresh Game, so nothing of an earlier battle stays behind. Only the
    // campaign and the three settings copied here carry over; a further setting that should
    // survive a mission load has to be added to them.
    Game g(game.campaign);
    g.reveal = game.reveal;
    g.immortal = game.immortal;
    g.seedOverride = game.seedOverride;
    g.playerHouse = house;
    g.mission = mission;
    const int n = mission % 2 == 1 ? 64 : 32;
    g.mapSize = n;
    g.credits = 900 + 100 * mission;
    g.creditQuota = mission == 1 ? 5000 : 0;
    g.briefingText = "Брифинг миссии " + std::to_string(mission);
    g.victoryText = "Победа";
    g.defeatText = "Поражение";
    g.adviceText = "Совет";
    // Each layer has one entry per cell, row by row, with cell (x, y) at y * n + x. All four must
    // have the same size.
    const size_t cells = static_cast<size_t>(n * n);
    g.terrain.assign(cells, sandTerrain);
    g.explored.assign(cells, 0);
    g.spice.assign(cells, 0);
    g.marks.assign(cells, CellMark{});
    paintTerrain(g, 2, 2, 12, 10, rockCode);          // the player's plateau
    paintTerrain(g, n - 14, n - 12, 12, 10, rockCode);  // the enemy's
    paintTerrain(g, 16, 4, 3, 3, boulderCode);
    paintTerrain(g, 4, 14, 5, 2, plainRockCode);
    // The spice field covers columns 3 to 11, with thick spice in columns 6 to 8. On a 32-cell map
    // its rows are 13 to 18 and it replaces the plain rock painted above; on a 64-cell map they
    // are 29 to 34 and that rock stays.
    for (int y = n / 2 - 3; y < n / 2 + 3; ++y) {
        for (int x = 3; x < 12; ++x) {
            const size_t i = static_cast<size_t>(y * n + x);
            const bool thick = x >= 6 && x < 9;
            // Terrain and spice amount are set together so that the two layers agree about the
            // cell.
            g.terrain[i] = thick ? thickSpiceTerrain : thinSpiceTerrain;
            g.spice[i] = thick ? thickSpice : thinSpice;
        }
    }
    g.terrain[static_cast<size_t>((n - 4) * n + 4)] = spiceBloomTerrain;
    // Keeps the floor above the starting credits: mission 1 starts with 1000 and gets 1001.
    g.storageFloor = std::max(g.credits + 1, 1000);

    const auto& row = missionParamsRow(house, mission);
    applyMissionParams(g, row);

    // Morvathen is the enemy unless the player has that house. busyBattle repeats this choice, and
    // the two must agree for its ruin to belong to the enemy here.
    const int enemy = house == Morvathen ? Calverin : Morvathen;
    const int yard = placeStructure(g, house, ConstructionYard, 3, 3);
    // Entities are reached by index, since placing another one may move the list in memory.
    g.entities[static_cast<size_t>(yard)].builtTick = 0;
    placeStructure(g, house, PowerPlant, 6, 3);
    placeStructure(g, house, Refinery, 8, 6);
    placeStructure(g, house, Factory, 3, 7);
    placeStructure(g, enemy, ConstructionYard, n - 6, n - 6);
    placeStructure(g, enemy, Factory, n - 10, n - 6);
    placeStructure(g, enemy, Refinery, n - 10, n - 10);
    const int turret = placeStructure(g, enemy, GunTurret, n - 12, n - 8);
    g.entities[static_cast<size_t>(turret)].wait = row[ParamTurretDelay];
    placeStructure(g, Emperor, Barracks, n - 5, 2);
    for (int i = 0; i < 4; ++i) placeUnit(g, house, i % 2 == 0 ? Tank : Soldier, 14 + i, 8);
    placeUnit(g, house, Harvester, 9, 9);
    for (int i = 0; i < 3; ++i) {
        const int u = placeUnit(g, enemy, i == 0 ? Jeep : Trooper, n - 14 + i, n - 14);
        // The jeep and the first trooper hunt, the last trooper lies in ambush.
        g.entities[static_cast<size_t>(u)].mode = i == 2 ? Ambush : Hunt;
    }
    placeUnit(g, Emperor, Carryall, n - 3, 6);
    // Guards wait out their scan delays before their first look around.
    int delay = 0;
    for (Entity& e : g.entities) {
        // Delays go out in order of placement, so reordering the units above changes who gets
        // which. At most 13 entries are read; guards beyond that keep the value they have.
        if (!e.isStructure && e.mode == Guard && e.type >= InfantrySquad && e.type <= Jeep && delay < 13)
            e.guardScan = static_cast<uint8_t>(row[static_cast<size_t>(ParamGuardDelays + delay++)]);
    }

    g.starportStock.fill(-1);
    // From mission 6 on these seven types get a stock of 1, and the other entries stay at -1.
    if (mission >= 6) {
        for (int type : {Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase})
            g.starportStock[static_cast<size_t>(type)] = 1;
    }
    g.teams.push_back({enemy, 78, 84, 1, 3, 0, 0});
    g.teams.push_back({enemy, 70, 70, 2, 4, 0, 0});
    g.events.push_back({enemy, Tank, 0, 3, 0, 40});
    g.events.push_back({house, Soldier, 0, 0, 0, 0});
    g.houses[static_cast<size_t>(house)].unitLimit = 20;
    g.houses[static_cast<size_t>(enemy)].credits = 2000;
    g.houses[static_cast<size_t>(enemy)].unitLimit = 12;
    g.houses[Emperor].unitLimit = 6;
    // Has to follow the last placeStructure, or the tally would miss a building. The ruin that
    // busyBattle adds later is not in it.
    g.startStructures = g.structureTally().perHouse;
    // The caller's game changes only here, once the mission is complete.
    game = std::move(g);
}

// The game keeps a pointer to the campaign, which must outlive it.
inline Game fixtureMission(const CampaignData& campaign, int house, int mission) {
    Game game(&campaign);
    buildFixtureMission(game, house, mission);
    return game;
}

// Places up to count units, scattered over the map, and sends each one off. After one pass over
// the cells it stops, so a crowded map may get fewer.
inline void addUnitsOnOrders(Game& game, int count) {
    const int n = game.mapSize;
    const int types[] = {Tank, Soldier, Jeep, HeavyTank, Trooper, Launcher, Motorcycle, InfantrySquad, Harvester, Deviator};
    int placed = 0;
    for (int i = 0; placed < count && i < n * n; ++i) {
        const int spread = (i * 97) % (n * n);  // 97 is prime to the cell count: every cell once
        // On a 32-cell map, i = 1 gives 97, which is cell (1, 3), and i = 11 gives 1067 % 1024 =
        // 43, which is cell (11, 1).
        const Cell at{spread % n, spread / n};
        if (isBoulderTerrain(game.terrain[static_cast<size_t>(game.cellIndex(at))]) || game.entityAt(at, true) >= 0) continue;
        // Every third unit placed goes to Emperor. House and type follow the number placed, not i,
        // so skipped cells leave no gap in the pattern.
        const int house = placed % 3 == 0 ? Emperor : game.playerHouse;
        const int unit = placeUnit(game, house, types[placed % 10], at.x, at.y);
        // The goal wraps round the map edge to stay inside: from (20, 15) on a 32-cell map it is
        // (37 % 32, 38 % 32) = (5, 6).
        orderMove(game, unit, {(at.x + 17) % n, (at.y + 23) % n});
        ++placed;
    }
}

// A battle in full swing on the fixture map: units on orders, shots and
// effects in the air, carryall missions, ground marks, rebuild entries and a
// production job. The shots and missions are set up by hand as the game
// would leave them.
inline Game busyBattle(const CampaignData& campaign, int house, int mission, int units) {
    Game game = fixtureMission(campaign, house, mission);
    const int n = game.mapSize;
    addUnitsOnOrders(game, units);
    const int enemy = house == Morvathen ? Calverin : Morvathen;

    // A destroyed enemy structure, queued for rebuilding.
    const int ruin = placeStructure(game, enemy, PowerPlant, n - 14, n - 4);
    // The rebuild list refers to the ruin by index, so the dead structure stays among the
    // entities.
    game.entities[static_cast<size_t>(ruin)].hp = 0;
    game.houses[static_cast<size_t>(enemy)].rebuild[0] = ruin;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            CellMark& m = game.marks[static_cast<size_t>(game.cellIndex({n - 14 + dx, n - 4 + dy}))];
            m.kind = Ruin;
            // The four cells get the pairs (8, 8), (9, 8), (8, 9) and (9, 9), each telling its
            // place in the 2 by 2 footprint.
            m.a = static_cast<uint8_t>(2 * 4 + dx);
            m.b = static_cast<uint8_t>(2 * 4 + dy);
        }
    }
    game.marks[static_cast<size_t>(game.cellIndex({20, 20}))] = CellMark{5, 7, MediumCrater, 0, -1};
    game.marks[static_cast<size_t>(game.cellIndex({5, 5}))] = CellMark{2, 1, BrokenPaving, 0, -1};

    // The player's factory builds a tank.
    for (Entity& e : game.entities) {
        if (e.isStructure && e.type == Factory && e.house == house) {
            // At least 1 * 256, so the total cannot be zero even for an item without a build time.
            // The job below starts with half of it.
            const int total = std::max(1, campaign.itemStats(Tank).buildTime) * 256;
            e.job = {Tank, total / 2, total, 120, 4, false, 17};
            break;
        }
    }

    // Shots and effects.
    for (int i = 0; i < 24; ++i) {
        Shot s;
        s.fromX = 10.5f + static_cast<float>(i % 7);
        s.fromY = 12.5f + static_cast<float>(i % 5);
        s.toX = s.fromX + 3.25f;
        s.toY = s.fromY + 1.5f;
        // The remainder keeps shooter and target valid indices however many units were placed.
        s.shooter = static_cast<int32_t>(i % game.entities.size());
        s.target = static_cast<int32_t>((i * 5 + 3) % game.entities.size());
        s.facing = (i * 32) & 255;
        s.duration = 6 + i % 5;
        // At most 3 against a duration of at least 6, so every shot is still in the air.
        s.elapsed = i % 4;
        s.damage = 20 + i;
        s.visible = i % 2 == 0;
        s.kind = i % 3 == 0 ? Shell : Effect;  // shells past their guided flight, and pictures
        s.delayed = i % 6 == 1;
        s.serial = i;
        game.shots.push_back(s);
    }
    {
        Shot rocket;
        rocket.fromX = 14.5f;
        rocket.fromY = 8.5f;
        rocket.toX = 25.5f;
        rocket.toY = 20.5f;
        rocket.shooter = 10;
        rocket.target = 9;
        rocket.duration = 40;
        rocket.elapsed = 0;
        rocket.damage = 60;
        rocket.kind = Missile;
        // The first four values repeat the start and end points in 256ths of a cell: 14.5 becomes
        // 14 * 256 + 128 = 3712. Change them together with fromX to toY.
        rocket.steering = {14 * 256 + 128, 8 * 256 + 128, 25 * 256 + 128, 20 * 256 + 128, 96, 100, 6, 32767, 4, 3};
        rocket.serial = 3;
        game.shots.push_back(rocket);
    }

    // A starport delivery on its way and a reinforcement drop.
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.type == Factory && e.house == house) {
            TransportMission m;
            // No entity is carried yet; the cargo is listed by type in queued.
            m.carried = -1;
            m.structure = static_cast<int32_t>(i);
            m.state = CarryToStructure;
            m.from = {n + 1, n + 1};
            m.to = dockCell(e);
            m.duration = 73;
            // Far below zero, so that a negative count also has to pass through a save.
            m.elapsed = -300;
            m.queued = {Tank, Jeep};
            game.transports.push_back(m);
            break;
        }
    }
    const int dropped = placeUnit(game, house, Soldier, 12, 20);
    // Unlike the delivery above, the dropped soldier already exists as an entity, and the mission
    // holds its index.
    game.entities[static_cast<size_t>(dropped)].carried = true;
    TransportMission drop;
    drop.carried = dropped;
    drop.structure = -1;
    drop.state = DropDelivered;
    drop.from = {1, 20};
    drop.to = {12, 20};
    drop.duration = 40;
    drop.elapsed = 3;
    drop.scriptRow = house;
    game.transports.push_back(drop);
    return game;
}

// The state as a save holds it: run-time fields and fields kept only in
// some states take the values a read gives them.
inline GameState savedPart(const GameState& state) {
    // Works on a copy. A field that saves do not keep must be reset here, or a loaded game will
    // seem to differ; a field that they do keep must not be, or its loss would go unnoticed.
    GameState g = state;
    g.productionDone = false;
    g.crushSound = false;
    g.soundEvents = SoundEvents{};
    for (CellMark& m : g.marks) {
        m.tick = -1;
        m.hits = 0;
    }
    for (Entity& e : g.entities) {
        // The offsets within a cell count only while a step is under way.
        if (e.stepCountdown == 0) e.subX = e.subY = 0;
        const bool refinery = e.isStructure && e.type == Refinery;
        const bool dockedHarvester = !e.isStructure && e.type == Harvester && e.dockedIn >= 0;
        // The counter is kept for refineries and for harvesters docked in one; elsewhere a
        // leftover value is ignored.
        if (!refinery && !dockedHarvester) e.dockCounter = 0;
        if (!(e.repairFacility >= 0 && e.repairing)) e.repairStartHp = 0;
        if (e.job.item < 0) e.job = ProductionJob{};
    }
    for (Shot& s : g.shots) {
        s.impact = 0;
        s.trail = {};
        s.trailCount = 0;
        // Without a next guided move the steering, the schedule flag and the serial are dropped,
        // so two such shots compare equal even when their serials differ.
        if (s.steering.nextMoveFrame <= 0) {
            s.steering = ShotSteering{};
            s.scheduled = false;
            s.serial = 0;
        }
    }
    return g;
}

// Where two states first differ, for failure messages; empty when equal.
inline std::string firstDifference(const GameState& a, const GameState& b) {
    // Sizes are compared first, so the loop can index both lists safely.
    if (a.entities.size() != b.entities.size()) return "entity count";
    for (size_t i = 0; i < a.entities.size(); ++i) {
        if (!(a.entities[i] == b.entities[i])) return "entity " + std::to_string(i);
    }
    if (a.shots.size() != b.shots.size()) return "shot count";
    for (size_t i = 0; i < a.shots.size(); ++i) {
        if (!(a.shots[i] == b.shots[i])) return "shot " + std::to_string(i);
    }
    if (a.transports != b.transports) return "transports";
    if (a.teams != b.teams) return "teams";
    if (a.events != b.events) return "events";
    if (a.houses != b.houses) return "houses";
    if (a.marks != b.marks) return "marks";
    if (a.terrain != b.terrain || a.explored != b.explored || a.spice != b.spice) return "cell layers";
    // What has been compared above is emptied in both copies, so that operator== judges the rest.
    // A new GameState field that it compares is thus covered without a change here.
    GameState ra = a;
    GameState rb = b;
    for (GameState* s : {&ra, &rb}) {
        s->entities.clear();
        s->shots.clear();
        s->transports.clear();
        s->teams.clear();
        s->events.clear();
        s->marks.clear();
        s->terrain.clear();
        s->explored.clear();
        s->spice.clear();
        s->houses = {};
    }
    if (!(ra == rb)) {
        char text[128];
        // The difference may lie in a field not printed here, so the message can show four equal
        // pairs.
        std::snprintf(text, sizeof text, "scalars (tick %d/%d, rng %u/%u, budget %d/%d, serial %d/%d)", ra.tick, rb.tick, ra.rng,
                      rb.rng, ra.budget, rb.budget, ra.serial, rb.serial);
        return text;
    }
    return {};
}

// Empty when a save would hold the same for both states.
inline std::string savedDifference(const GameState& a, const GameState& b) { return firstDifference(savedPart(a), savedPart(b)); }

}  // namespace zerl::testing
