#pragma once
// The radar in the battle screen's bottom-right corner: the map as merged
// row runs of four terrain classes, the entity marks, the noise band after
// the radar turns on or off, and the outline of the view.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sim/game.h"

namespace zerl {

inline constexpr float radarSide = 154;

// The map picture and the frame around it; y follows the view height.
constexpr SDL_FRect radarRectFor(float viewHeight) { return {1112, viewHeight - 174, radarSide, radarSide}; }
constexpr SDL_FRect radarFrameFor(float viewHeight) { return {1108, viewHeight - 178, 162, 162}; }

enum RadarClass : int { RadarRock = 0, RadarSpice = 1, RadarSand = 2, RadarUnexplored = 3 };
inline constexpr int radarClassCount = 4;

// Fill colours by RadarClass, drawn at radarTerrainAlpha.
inline constexpr std::array<SDL_Color, radarClassCount> radarClassColors{{
    {85, 81, 108, 205},
    {157, 64, 27, 205},
    {195, 139, 81, 205},
    {2, 3, 10, 205},
}};

// Brighter than the art's house colours, by House 0..5.
inline constexpr std::array<uint32_t, 6> radarHouseColors{0xFF382A, 0x3899FF, 0x5CFC65, 0xFFC442, 0xDC6CFF, 0xEAE3C8};
constexpr uint32_t radarHouseColor(int house) {
    return house >= 0 && house < 6 ? radarHouseColors[static_cast<size_t>(house)] : 0xFFFFFF;
}

using RadarRuns = std::array<std::vector<SDL_FRect>, radarClassCount>;

// The class of a cell as the radar shows it; cells off the map or hidden by
// the fog are unexplored.
int radarTerrainClass(const Game& game, Cell c);

// Empties the run lists (keeping their capacity) and fills them with one
// rectangle per run of equal class along each map row.
void fillRadarRuns(const Game& game, const SDL_FRect& rect, RadarRuns& runs);

// A live radar and enough power.
bool radarAvailable(const Game& game);

// The rectangles of the map cells x0 <= x < x1, y0 <= y < y1 on the radar,
// with edges rounded so that neighbouring cells meet without gaps.
SDL_FRect radarCellsRect(const SDL_FRect& rect, int mapSize, int x0, int y0, int x1, int y1);

// Calls mark(rect, rgb) for every entity mark in index order.
template <typename Mark>
void forEachRadarMark(const Game& game, const SDL_FRect& rect, bool available, Mark&& mark);

// Half height of the noise band d ticks after the radar changed; -1 when it
// is not shown.
int radarNoiseHalfHeight(int tick, int changedTick);

// Grey of one noise cell: steps the generator state first.
int radarNoiseGrey(uint32_t& state, int row);

// The outline of the part of the map the view shows, relative to the radar
// rectangle's corner: x0, y0, x1, y1 in radar units.
struct RadarViewSpan {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};
RadarViewSpan radarViewSpan(int mapSize, float cameraX, float cameraY, float zoom, float viewHeight);

template <typename Mark>
void forEachRadarMark(const Game& game, const SDL_FRect& rect, bool available, Mark&& mark) {
    const int n = game.mapSize;
    for (const Entity& e : game.entities) {
        if (!e.isAlive() || !e.isFree()) continue;
        if (e.isStructure && (e.type == Slab || e.type == Slab2x2)) continue;
        const bool own = e.house == game.playerHouse;
        if (!available && !(own && e.isStructure)) continue;
        const ItemStats& stats = game.statsOf(e);
        const uint32_t rgb = radarHouseColor(e.house);
        if (own) {
            mark(radarCellsRect(rect, n, e.x, e.y, e.x + stats.width, e.y + stats.height), rgb);
            continue;
        }
        for (int dy = 0; dy < stats.height; ++dy) {
            for (int dx = 0; dx < stats.width; ++dx) {
                const Cell c{e.x + dx, e.y + dy};
                if (game.isCellRevealed(c)) mark(radarCellsRect(rect, n, c.x, c.y, c.x + 1, c.y + 1), rgb);
            }
        }
    }
}

}  // namespace zerl
