/*
 * Copies, moves and resets a battle without letting cached entity indices outlive the entities
 * they refer to. Construction starts with default caches, while assignment and clearing empty them
 * through invalidateCaches. Two queries check the cell layers' sizes and work out the credit
 * figure to show.
 */
#include "sim/game.h"

#include <utility>

namespace zerl {

Game::Game(const CampaignData* campaignData) : campaign(campaignData) {}

Game::Game(const Game& other) : GameState(other), campaign(other.campaign), shotSlots(other.shotSlots) {}

Game::Game(Game&& other) noexcept
    : GameState(std::move(other)), campaign(other.campaign), shotSlots(other.shotSlots) {
    // The entities have moved out, so the source's cached indices would refer to nothing.
    other.invalidateCaches();
}

// Assignment replaces the battle but keeps this Game's campaign tables.
Game& Game::operator=(const Game& other) {
    if (this != &other) {
        GameState::operator=(other);
        shotSlots = other.shotSlots;
        invalidateCaches();
    }
    return *this;
}

Game& Game::operator=(Game&& other) noexcept {
    if (this != &other) {
        GameState::operator=(std::move(other));
        shotSlots = other.shotSlots;
        invalidateCaches();
        other.invalidateCaches();
    }
    return *this;
}

void Game::invalidateCaches() {
    enemyIndex.clear();
    occupancy.clear();
    enemyIndexDirty = true;
    for (auto& side : crushCandidates) side.clear();
    crushCandidatesTick = -1;
}

bool Game::hasMap() const {
    // Missions are 32 or 64 cells; the training's demonstration world is smaller.
    if (mapSize < 1 || mapSize > 64) return false;
    // The range test must come first: a mapSize of -1 would wrap and square to 1 cell.
    const size_t cells = static_cast<size_t>(mapSize) * static_cast<size_t>(mapSize);
    return terrain.size() == cells && explored.size() == cells && spice.size() == cells && marks.size() == cells;
}

void Game::clearBattlefield() {
    entities.clear();
    transports.clear();
    shots.clear();
    serial = 0;
    for (HouseRecord& house : houses) house.rebuild.fill(-1);
    invalidateCaches();
    palaceTargeting = -1;
    selected = -1;
}

int Game::displayedCredits() const {
    if (creditsRollTicks == 0) return credits;
    // At 65 ticks this equals creditsRollFrom; going from 100 to 165 with 13 left gives 165 - 65 ×
    // 13 / 65 = 152.
    return credits + (creditsRollFrom - credits) * creditsRollTicks / 65;
}

}  // namespace zerl
