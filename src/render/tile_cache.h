#pragma once
// Terrain tile cache entries, and the tile sizes, bounds and budgets of the
// two tile caches held by Graphics.

#include <cstddef>
#include <cstdint>

#include <SDL3/SDL.h>

#include "render/terrain_rasterizer.h"

namespace zerl {

struct TileCacheEntry {
    TerrainSignature signature{};
    SDL_Texture* texture = nullptr;
    uint64_t stamp = 0;  // the frameStamp of its last use
};

inline constexpr int loResTileSize = 96;
inline constexpr size_t hiResTileLimit = 576;
inline constexpr int backgroundTilesPerCall = 128;
inline constexpr uint64_t prefetchBudgetNs = 2'600'000;
inline constexpr uint64_t hiResTileBudgetNs = 1'600'000;

// 160 pixels at UI scale 1, 224 at any other.
constexpr int hiResTileSize(float uiScale) { return uiScale == 1.0f ? 160 : 224; }

struct Game;

// A tile may be shown once the player has seen some cell of its
// neighbourhood, so explored ground never ends at a hard tile edge.
bool tileMayShow(const Game& game, Cell cell);

// The cache key of a cell.
constexpr int tileKey(Cell cell) { return cell.x + 64 * cell.y; }

// True when the renderer's horizontal render scale (1 when SDL cannot tell)
// x tileSize exceeds 96.
bool wantsHiResTiles(SDL_Renderer* renderer, float tileSize);

// The nanosecond clock the tile deadlines and the prefetch budget are read
// from: SDL's, unless a test puts its own in.
using TileClock = uint64_t (*)();
extern TileClock tileClock;

}  // namespace zerl
