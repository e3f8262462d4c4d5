/*
 * Advances the simulation by one tick and decides when the mission ends. Shots and transports move
 * first, then units, then production, and structures last, so a later group acts on what the
 * earlier ones left behind. The outcome is judged at the end from credits and the structureTally
 * counts, and once it is set further ticks do nothing but clear the crush cue.
 */
#include <algorithm>

#include "sim/game.h"

namespace zerl {

namespace {

bool isCountedStructure(const Entity& e) { return e.isStructure && e.isAlive() && isCountedStructureType(e.type); }

}  // namespace

void Game::runTick() {
    // Cleared ahead of the early return, so a cue from the last tick does not linger once the game
    // has ended.
    crushSound = false;
    if (result != Running || !hasMap()) return;

    ++tick;
    if (credits < 1000) storageFloor = 1000;
    if (silosFull && credits < storageCapacity()) silosFull = false;

    if (tick % 360 == 0) {
        if (storageFloor < storageCapacity()) storageFloor = 1000;
        replaceLostHarvesters();
        if (baseAttackCooldown != 0) --baseAttackCooldown;
    }
    if (creditsRollTicks != 0) --creditsRollTicks;

    updateShots();
    updateTransports();

    enemyIndexDirty = true;
    occupancy.clear();

    // Units appended during the pass are reached in the same pass.
    for (size_t j = 0; j < entities.size(); ++j) {
        if (entities[j].isStructure) continue;
        Entity& e = entities[j];
        if ((e.type == Tank || e.type == HeavyTank) && e.turretFacing == -1) e.turretFacing = e.facing;
        updateEntity(static_cast<int>(j));
        // Fetched again by index: an append inside updateEntity can move the entities and leave e
        // dangling.
        const Entity& after = entities[j];
        if (!after.isStructure && (after.type == Tank || after.type == HeavyTank)) updateTankTurret(static_cast<int>(j));
    }

    for (size_t i = 0; i < shots.size(); ++i) {
        if (shots[i].kind == WormBite && shots[i].elapsed == shots[i].duration) resolveImpact(static_cast<int>(i), 1.0f);
    }

    // Copied so that the starport and script block runs exactly once a tick, before production in
    // phase 2 and after the structures otherwise, even if budgetPhase changes in between.
    const int phase = budgetPhase;
    if (phase == 2) {
        restockStarport();
        repriceStarport();
        runScriptedEvents();
    }
    runProduction();
    periodicUpkeep();
    for (size_t j = 0; j < entities.size(); ++j) {
        if (entities[j].isStructure) updateEntity(static_cast<int>(j));
    }
    if (phase != 2) {
        restockStarport();
        repriceStarport();
        runScriptedEvents();
    }

    startClock();
    animateRefineries();

    if (palaceTargeting >= 0 && palaceTargeting != selected) palaceTargeting = -1;

    const bool radarLive = std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
        return e.isStructure && e.type == Radar && e.house == playerHouse && e.isAlive();
    }) && powerSurplus() >= 0;
    if (radarLive != radarOn) {
        radarOn = radarLive;
        radarChangedTick = tick;
    }

    const StructureTally tally = structureTally();
    // The quota is tested first, so reaching it wins even with no counted structure left; 0 means
    // no quota. Mission 1 cannot be won by destroying the enemy.
    if (creditQuota != 0 && credits >= creditQuota) {
        result = Victory;
    } else if (tally.player == 0) {
        result = Defeat;
    } else if (mission > 1 && tally.enemy == 0) {
        result = Victory;
    }
}

void Game::startClock() {
    if (started) return;
    const bool shotsRunning =
        std::any_of(shots.begin(), shots.end(), [](const Shot& s) { return s.steering.nextMoveFrame > 0; });
    if (!shotsRunning) serial = 0;
    started = true;
    if (teamTimer <= 1) {
        // The low three bits give 0 to 7, so the timer starts at 6 to 13; a byte of 45 gives 5 and
        // a timer of 11.
        teamTimer = (Rng24::nextByte(rng) & 7) + 6;
        updateTeams();
    }
}

// A living counted structure whose house is neither the player's nor within 0 to houseCount - 1
// counts for no side, which also bounds the perHouse index.
StructureTally Game::structureTally() const {
    StructureTally tally;
    for (const Entity& e : entities) {
        if (!isCountedStructure(e)) continue;
        if (e.house == playerHouse) {
            ++tally.player;
        } else if (e.house >= 0 && e.house < houseCount) {
            ++tally.perHouse[static_cast<size_t>(e.house)];
            ++tally.enemy;
        }
    }
    tally.credits = credits;
    tally.quota = creditQuota;
    tally.laterMission = mission > 1;
    return tally;
}

int Game::playerConstructionYard() const {
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (e.isStructure && e.type == ConstructionYard && e.house == playerHouse && e.isAlive()) return static_cast<int>(i);
    }
    return -1;
}

int Game::visibleEntityAt(Cell c) const {
    if (!isInMap(c)) return -1;
    const int index = entityAt(c, false);
    return index >= 0 && isVisible(entities[static_cast<size_t>(index)]) ? index : -1;
}

}  // namespace zerl
