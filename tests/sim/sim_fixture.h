#pragma once
// Small battlefields built in code for the simulation's tests and benchmarks.

#include "../support/campaign_fixture.h"
#include "sim/game.h"

namespace zerl::testing {

// An empty N × N map of open sand with nothing explored.
inline Game makeGame(const CampaignData& campaign, int mapSize, int playerHouse = Calverin) {
    Game game(&campaign);
    game.playerHouse = playerHouse;
    game.mapSize = mapSize;
    const size_t cells = static_cast<size_t>(mapSize * mapSize);
    game.terrain.assign(cells, sandTerrain);
    game.explored.assign(cells, 0);
    game.spice.assign(cells, 0);
    game.marks.assign(cells, CellMark{});
    return game;
}

inline void paintTerrain(Game& game, int x, int y, int width, int height, uint8_t code) {
    for (int cy = y; cy < y + height; ++cy) {
        for (int cx = x; cx < x + width; ++cx) {
            if (game.isInMap({cx, cy})) game.terrain[static_cast<size_t>(game.cellIndex({cx, cy}))] = code;
        }
    }
}

inline int placeUnit(Game& game, int house, int type, int x, int y) { return game.createEntity(house, type, false, {x, y}); }

inline int placeStructure(Game& game, int house, int type, int x, int y) {
    return game.createEntity(house, type, true, {x, y});
}

// A player's move order to a cell, as a click leaves it.
inline void orderMove(Game& game, int unit, Cell to) {
    Entity& e = game.entities[static_cast<size_t>(unit)];
    e.destX = to.x;
    e.destY = to.y;
    e.target = -1;
    e.moveOrdered = true;
    e.wait = 0;
}

inline void runTicks(Game& game, int ticks) {
    for (int i = 0; i < ticks; ++i) game.runTick();
}

}  // namespace zerl::testing
