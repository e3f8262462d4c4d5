/*
 * Decides which terrain tiles may be seen and supplies their textures from two caches, one per
 * resolution, keyed by cell. An entry is reused while its stored neighbourhood signature still
 * matches the map, and is redrawn in place otherwise. Each use stamps the entry with the current
 * frame, which is what eviction later goes by to drop the tiles unused for longest.
 */
#include "render/tile_cache.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "render/graphics.h"
#include "sim/game.h"

namespace zerl {

namespace {

uint64_t sdlClock() { return SDL_GetTicksNS(); }

}  // namespace

bool tileMayShow(const Game& game, Cell cell) {
    if (game.isCellRevealed(cell) || game.reveal) return true;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // For a cell on the map's edge this also asks about coordinates outside the map.
            if (game.isCellRevealed({cell.x + dx, cell.y + dy})) return true;
        }
    }
    return false;
}

TileClock tileClock = sdlClock;

bool wantsHiResTiles(SDL_Renderer* renderer, float tileSize) {
    float scaleX = 1;
    float scaleY = 1;
    if (!renderer || !SDL_GetRenderScale(renderer, &scaleX, &scaleY)) scaleX = 1;
    // A tile of exactly 96 stays lo-res; a scale of 2 with tileSize 64 gives 128 and goes hi-res.
    return scaleX * tileSize > 96;
}

// Returns null for a tile that may not be shown. A deadline of 0 means no time limit. The cache
// keeps ownership of the texture, which a later redraw or eviction destroys.
SDL_Texture* Graphics::terrainTileTexture(const Game& game, Cell cell, bool hiRes, uint64_t deadline) {
    if (!tileMayShow(game, cell)) return nullptr;
    const TerrainSignature signature = terrainNeighbourhood(game, cell);
    const int key = tileKey(cell);

    // A finished hi-res tile is returned even after the deadline, since only drawing costs time.
    // Using find rather than [] avoids leaving an empty hi-res entry behind when the call falls
    // back to lo-res.
    if (hiRes && deadline != 0) {
        const auto cached = hiResTiles.find(key);
        if (cached != hiResTiles.end() && cached->second.texture && cached->second.signature == signature) {
            cached->second.stamp = frameStamp;
            return cached->second.texture;
        }
        // Out of time this frame: the lo-res tile stands in.
        if (tileClock() >= deadline) hiRes = false;
    }

    std::map<int, TileCacheEntry>& tiles = hiRes ? hiResTiles : loResTiles;
    TileCacheEntry& entry = tiles[key];
    if (entry.texture && entry.signature == signature) {
        entry.stamp = frameStamp;
        return entry.texture;
    }

    const int size = hiRes ? hiResTileSize(uiScale) : loResTileSize;
    std::vector<uint32_t> pixels = rasterizePaint(terrain.buildTileScene(signature, cell, size), size, size);
    landTexturesReady(true);  // the workers' when they are drawing them
    terrain.applyLandTextures(pixels.data(), size, signature, cell, 0);
    SDL_Texture* texture = textureFromPixels(renderer, pixels.data(), size, size);
    // The old texture goes only once its replacement exists; it is here when the terrain around
    // the cell has changed.
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = texture;
    entry.signature = signature;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    entry.stamp = frameStamp;
    return texture;
}

// Entries stamped with the current frame are never dropped, so the cache can stay above its limit.
// With 580 entries, 10 of them from earlier frames, the 4 oldest go and 576 remain; equal stamps
// go in key order.
void Graphics::evictHiResTiles() {
    if (hiResTiles.size() <= hiResTileLimit) return;
    std::vector<std::pair<uint64_t, int>> old;  // stamp, key
    for (const auto& [key, entry] : hiResTiles) {
        if (entry.stamp != frameStamp) old.emplace_back(entry.stamp, key);
    }
    std::sort(old.begin(), old.end());
    for (const auto& [stamp, key] : old) {
        if (hiResTiles.size() <= hiResTileLimit) break;
        const auto found = hiResTiles.find(key);
        if (found->second.texture) SDL_DestroyTexture(found->second.texture);
        hiResTiles.erase(found);
    }
}

}  // namespace zerl
