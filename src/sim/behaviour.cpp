#include "sim/game.h"

namespace zerl {

// For now only bodies, steps and plain move orders run here; conversion,
// repairs, targets, harvesting and the other behaviours come later.
void Game::updateEntity(int index) {
    if (!isValidEntity(index)) return;
    Entity& e = entities[static_cast<size_t>(index)];
    if (!e.isAlive()) {
        if (e.deathTick >= 0 && tick - e.deathTick > 239) e.deathTick = -1;
        return;
    }
    if (e.isStructure || e.carried || e.awaitingTransport) return;
    if (e.reload > 0 && !e.firePending) --e.reload;
    if (e.stepCountdown > 0) {
        const int left = e.stepCountdown--;
        if (left >= 2) return;
    }
    if (!isGroundUnitType(e.type) || e.dockedIn >= 0) return;
    if (!e.moveOrdered || e.target >= 0) return;
    if (stepTowards(e, e.destination(), 0, false)) return;
    if (airliftIfUnreachable(index, false)) return;
    Entity& mover = entities[static_cast<size_t>(index)];
    mover.moveOrdered = false;
    if (mover.house == playerHouse && mover.type >= InfantrySquad && mover.type <= Jeep && mover.type != Saboteur) {
        mover.mode = Guard;
        mover.guardScan = 0;
        mover.wait = 0;
    }
}

// The rules of losing a target come later.
void Game::clearTarget(Entity&) {}

// The computer structures' pass comes later.
void Game::aiStructurePass(int, bool, bool) {}

}  // namespace zerl
