// Filling the caches ahead of need: everything a battle shows, behind the
// loading bar of its first frame, and then once per frame the tiles and art
// around the view, or lo-res tiles in the background when the view rests.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "render/battlefield.h"
#include "render/graphics.h"
#include "render/tile_cache.h"
#include "render/unit_sprites.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr int productCount = 46;
constexpr int portraitSheetCount = 10;

int scaled(float uiScale, float units) { return int(units * uiScale); }

// The nine combat sheets and the particle sprites.
void warmCombatTextures(Graphics& graphics) { graphics.loadCombatTextures(); }

void warmUnitSprite(Graphics& graphics, const Entity& unit, int tick, int runFrame) {
    const float side = float(unitSpriteSizes[size_t(unit.type)]) * 5;
    SDL_FRect box{0, 0, side, side};
    int flip = 0;
    graphics.unitSprite(unit, tick, box, runFrame, &flip);
}

void prewarmTransports(Graphics& graphics, const Game& game) {
    for (const TransportMission& mission : game.transports) {
        // The same house and craft as the battlefield draws for the mission.
        const int house = transportHouse(game, mission);
        if (house < 0) continue;
        const int type = transportCraftType(mission);
        const int size = int(float(unitSpriteSizes[size_t(type)]) * 160 / 32 * graphics.uiScale + 0.5f);
        graphics.artTexture(unitArtKey(type, 0), size, size, house, 0);
        if (mission.carried >= 0 || mission.scriptRow >= 0) graphics.artTexture("carry-load", size, size, house, 0);
    }
}

void prewarmPortraits(Graphics& graphics, const ProgressReport& progress) {
    graphics.flushPortraits();
    for (int sheet = 1; sheet <= portraitSheetCount; ++sheet) {
        if (progress) progress(0.7f + float(sheet - 1) * 0.01f);
        for (int product = 0; product < productCount; ++product) {
            if (portraitCode(product) / 10 != sheet) continue;
            graphics.portraitTexture(product, scaled(graphics.uiScale, 114), scaled(graphics.uiScale, 66));
            graphics.portraitTexture(product, scaled(graphics.uiScale, 153), scaled(graphics.uiScale, 72));
            graphics.portraitTexture(product, scaled(graphics.uiScale, 384), scaled(graphics.uiScale, 224));
        }
    }
    graphics.portraitScale = graphics.uiScale;
    graphics.decodedSheet = 0;
    graphics.sheetPixels.clear();
    graphics.sheetPixels.shrink_to_fit();
}

}  // namespace

void Graphics::prewarmTextures(const Game& game, float viewX, float viewY, float tileSize, bool full,
                               float viewHeight, const ProgressReport& progress) {
    const int n = game.mapSize;
    if (n <= 0) return;
    const int cellCount = n * n;

    if (full) {
        const bool hi = wantsHiResTiles(renderer, tileSize);
        frameStamp += 1;
        for (int index = 0; index < cellCount; ++index) {
            if (index % 32 == 0 && progress) progress(float(index) * 0.7f / float(cellCount));
            const Cell cell{index % n, index / n};
            if (!terrainTileTexture(game, cell, false, 0)) continue;
            if (hi && std::abs(float(cell.x) + 0.5f - viewX) < 640 / tileSize + 1 &&
                std::abs(float(cell.y) + 0.5f - viewY) < viewHeight / (2 * tileSize) + 2) {
                terrainTileTexture(game, cell, true, 0);
            }
        }
        evictHiResTiles();
        for (int variant = 0; variant < 4; ++variant) cragTexture(variant);
        const int fogSide = int(uiScale * 160);
        for (int mask = 1; mask <= 14; ++mask) artTexture("fog" + std::to_string(mask), fogSide, fogSide, 1, 0);
        warmCombatTextures(*this);
        artTexture("console", int(uiScale * 1060), int(uiScale * 640), 1, 0);
        if (portraitScale != uiScale) prewarmPortraits(*this, progress);
        prewarmTransports(*this, game);
        backgroundCursor = 0;
    }

    // The window around the view at a reference zoom of 48 pixels per cell.
    const float halfW = 13.333333f;
    const float halfH = std::min(float(n) / 2, (viewHeight - 56) / 96);
    const int startX = std::max(0, int(std::clamp(viewX, halfW, float(n) - halfW) - halfW) - 1);
    const int startY = std::max(0, int(std::clamp(viewY, halfH, float(n) - halfH) - halfH - 1.1666666f) - 1);
    const int stopX = std::min(n, startX + 30);
    const int stopY = std::min(n, startY + int(std::ceil(viewHeight / 48)) + 4);
    const uint64_t deadline = tileClock() + prefetchBudgetNs;

    if (!full) {
        if (startX == prefetchColumn && startY == prefetchRow && game.reveal == prefetchReveal &&
            game.tick >= prefetchTick && game.tick < prefetchTick + 20) {
            for (int built = 0; built < backgroundTilesPerCall && tileClock() < deadline; ++built) {
                if (backgroundCursor >= cellCount) backgroundCursor = 0;
                terrainTileTexture(game, {backgroundCursor % n, backgroundCursor / n}, false, 0);
                ++backgroundCursor;
            }
            return;
        }
        for (int y = startY; y < stopY; ++y) {
            for (int x = startX; x < stopX; ++x) {
                terrainTileTexture(game, {x, y}, false, 0);
                const int variant = cragVariant(game.terrain[size_t(y * n + x)]);
                if (variant >= 0) cragTexture(variant);
                // The marks stay as they were, so the next frame tries again.
                if (tileClock() >= deadline) return;
            }
        }
    }

    const WallBitmap walls = wallBitmap(game);
    std::set<std::pair<int, int>> turretsSeen;  // house, type
    std::set<std::pair<int, int>> unitsSeen;
    const size_t entityCount = game.entities.size();
    for (size_t index = 0; index < entityCount; ++index) {
        if (full && progress) progress(0.8f + float(index + 1) * 0.2f / float(entityCount));
        const Entity& entity = game.entities[index];
        if (entity.hp <= 0 || entity.carried || entity.dockedIn >= 0 || !game.isVisible(entity)) continue;
        if (!full) {
            const ItemStats& stats = game.statsOf(entity);
            const int width = std::max(1, int(stats.width));
            const int height = std::max(1, int(stats.height));
            if (entity.x + width <= startX || entity.x >= stopX || entity.y + height <= startY ||
                entity.y >= stopY) {
                continue;
            }
        }
        if (entity.isStructure) {
            const ItemStats& stats = game.statsOf(entity);
            artTexture(buildingArtKey(game, entity, walls), int(float(stats.width) * 160 * uiScale),
                       int(float(stats.height) * 160 * uiScale), entity.house, 0);
            if (full && (entity.type == 15 || entity.type == 16) && turretsSeen.emplace(entity.house, entity.type).second) {
                const int side = int(160 * uiScale);
                for (int d = 0; d < 8; ++d) {
                    artTexture("rom/turret" + std::to_string(entity.type * 8 + d - 120), side, side, entity.house, 0);
                }
            }
        } else if (entity.type == 25) {
            const int side = int(224 * uiScale);
            for (const char* key : {"worm-sand", "worm-maw", "worm-jaw"}) artTexture(key, side, side, 1, 0);
        } else if (entity.type == 9 || entity.type == 10) {
            const int side = int(180 * uiScale);
            const std::string base = "rom/unit" + std::to_string(entity.type);
            artTexture(base + "-turret", side, side, entity.house, 0);
            for (int f = 0; f < 3; ++f) artTexture(base + "-hull" + std::to_string(f), side, side, entity.house, 0);
        } else {
            warmUnitSprite(*this, entity, game.tick, 0);
            if (full && entity.type <= 17 && unitsSeen.emplace(entity.house, entity.type).second) {
                Entity turned = entity;
                turned.stepCountdown = std::max(turned.stepCountdown, 1);
                for (int heading = 0; heading < 256; heading += 32) {
                    turned.facing = heading;
                    const bool infantry = entity.type <= 6;
                    warmUnitSprite(*this, turned, 0, 0);
                    warmUnitSprite(*this, turned, 3, infantry ? 0 : 1);
                    warmUnitSprite(*this, turned, 6, infantry ? 0 : 2);
                }
            }
        }
        if (!full && tileClock() >= deadline) return;
    }

    prefetchTick = game.tick;
    prefetchColumn = startX;
    prefetchRow = startY;
    prefetchReveal = game.reveal;
}

}  // namespace zerl
