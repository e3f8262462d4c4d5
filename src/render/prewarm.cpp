// Filling the caches ahead of need: everything a battle shows, behind the
// loading bar of its first frame, and then once per frame the tiles and art
// around the view, or lo-res tiles in the background when the view rests.
//
// The full prewarm is planned first: the same walk over the map, the art and
// the entities as the per-frame pass, where each texture still missing
// becomes a pixel job for the workers and a finish that makes the texture on
// the main thread. The finishes run in the planned order, so the caches take
// the same keys in the same order as making every texture in turn.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "render/battlefield.h"
#include "render/combat_effects.h"
#include "render/graphics.h"
#include "render/tile_cache.h"
#include "render/unit_sprites.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr int productCount = 46;
constexpr int portraitSheetCount = 10;

int scaled(float uiScale, float units) { return int(units * uiScale); }

// The cells the per-frame pass looks after.
struct ViewWindow {
    int startX = 0;
    int startY = 0;
    int stopX = 0;
    int stopY = 0;
};

// The full prewarm's plan: what is missing from the caches, in the order the
// walk asks for it, each at most once. The tiles go to the workers as the
// main thread comes near them; everything else is spare work, made while the
// main thread is busy with tiles or waits for the land textures.
class BattlePlan {
public:
    explicit BattlePlan(Graphics& graphics) : g(graphics) {}

    // False when the cell may not be shown yet.
    bool tile(const Game& game, Cell cell, bool hiRes);
    void art(const std::string& key, int width, int height, int house, int flip);
    void particle(std::string_view name);
    void combatTexture(int index);
    void portrait(int product, int width, int height);
    void flushPortraits();
    void progress(float value) { batch.progress(value); }
    void step(std::function<void()> step) { batch.step(std::move(step)); }
    void run(const ProgressReport& report) {
        // The sheets' pixels go with their last portrait's job.
        sheets.clear();
        // While the land textures are drawn the tiles could only wait for
        // them, so until then the workers make spare work.
        batch.run(g.workers(), report, [this] {
            if (g.landInProgress) {
                for (const std::shared_future<void>& drawn : g.landInProgress->drawn) drawn.wait();
            }
        });
    }

private:
    using SheetPixels = std::shared_ptr<const std::vector<uint32_t>>;
    std::shared_future<SheetPixels> sheet(int number);

    Graphics& g;
    PreparationBatch batch;
    std::set<std::string> plannedArt;
    std::set<std::string> plannedPortraits;
    std::array<bool, combatTextureCount> plannedCombat{};
    std::map<int, std::shared_future<SheetPixels>> sheets;
    bool portraitsFlushed = false;
};

Pixels pixelsOf(std::vector<uint32_t> data, int width, int height) { return {std::move(data), width, height}; }

SDL_Texture* textureOf(SDL_Renderer* renderer, const Pixels& pixels) {
    return textureFromPixels(renderer, pixels.data.data(), pixels.width, pixels.height);
}

bool BattlePlan::tile(const Game& game, Cell cell, bool hiRes) {
    if (!tileMayShow(game, cell)) return false;
    const TerrainSignature signature = terrainNeighbourhood(game, cell);
    const int key = tileKey(cell);
    std::map<int, TileCacheEntry>& tiles = hiRes ? g.hiResTiles : g.loResTiles;
    if (const auto found = tiles.find(key);
        found != tiles.end() && found->second.texture && found->second.signature == signature) {
        found->second.stamp = g.frameStamp;
        return true;
    }
    const int size = hiRes ? hiResTileSize(g.uiScale) : loResTileSize;
    g.startLandTextures();
    std::function<Pixels()> work;
    if (g.landInProgress) {
        work = [terrain = &g.terrain, land = *g.landInProgress, signature, cell, size] {
            std::vector<uint32_t> pixels = rasterizePaint(terrain->buildTileScene(signature, cell, size), size, size);
            terrain->blendLandTextures(land.wait(), pixels.data(), size, signature, cell, 0);
            return pixelsOf(std::move(pixels), size, size);
        };
    } else {
        work = [terrain = &g.terrain, land = g.terrain.landTextureSet(), signature, cell, size] {
            return pixelsOf(terrain->tilePixels(*land, signature, cell, size), size, size);
        };
    }
    batch.add(std::move(work), [&graphics = g, key, hiRes, signature](std::future<Pixels>& result) {
        TileCacheEntry& entry = (hiRes ? graphics.hiResTiles : graphics.loResTiles)[key];
        const Pixels pixels = result.get();
        graphics.landTexturesReady(true);
        SDL_Texture* texture = textureOf(graphics.renderer, pixels);
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry.texture = texture;
        entry.signature = signature;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        entry.stamp = graphics.frameStamp;
    });
    return true;
}

void BattlePlan::art(const std::string& key, int width, int height, int house, int flip) {
    std::string cacheKey = artCacheKey(key, width, height, house, flip);
    if (const auto found = g.artCache.find(cacheKey); found != g.artCache.end() && found->second) return;
    if (!plannedArt.insert(cacheKey).second) return;
    batch.add(
        [assets = g.assetsDir, scale = g.uiScale, key, width, height, house, flip] {
            return pixelsOf(drawArtPixels(assets, scale, key, width, height, house, flip), width, height);
        },
        [&graphics = g, cacheKey = std::move(cacheKey)](std::future<Pixels>& result) {
            // Made null before the pixels are taken, as artTexture makes it.
            SDL_Texture*& entry = graphics.artCache[cacheKey];
            const Pixels pixels = result.get();
            if (!entry) entry = textureOf(graphics.renderer, pixels);
        },
        true);
}

void BattlePlan::particle(std::string_view name) {
    std::string key(name);
    if (const auto found = g.artCache.find(key); found != g.artCache.end() && found->second) return;
    if (!plannedArt.insert(key).second) return;
    batch.add(
        [key] {
            const int side = particleSide(key);
            return pixelsOf(particlePixels(key), side, side);
        },
        [&graphics = g, key](std::future<Pixels>& result) {
            SDL_Texture*& entry = graphics.artCache[key];
            const Pixels pixels = result.get();
            if (!entry) entry = textureOf(graphics.renderer, pixels);
        },
        true);
}

void BattlePlan::combatTexture(int index) {
    if (g.combatTextures[size_t(index)] || plannedCombat[size_t(index)]) return;
    plannedCombat[size_t(index)] = true;
    batch.add(
        [assets = g.assetsDir, index] {
            return combatSheetPixels(assets, combatTextureFiles[size_t(index)], combatTextureSquare(index));
        },
        [&graphics = g, index](std::future<Pixels>& result) {
            const Pixels pixels = result.get();
            graphics.combatTextures[size_t(index)] = textureOf(graphics.renderer, pixels);
        },
        true);
}

std::shared_future<BattlePlan::SheetPixels> BattlePlan::sheet(int number) {
    if (const auto found = sheets.find(number); found != sheets.end()) return found->second;
    auto decode = std::make_shared<std::packaged_task<SheetPixels()>>([assets = g.assetsDir, number] {
        return std::make_shared<const std::vector<uint32_t>>(decodePortraitSheet(assets, number));
    });
    std::shared_future<SheetPixels> decoded = decode->get_future().share();
    batch.feed([decode] { (*decode)(); }, true);
    sheets.emplace(number, decoded);
    return decoded;
}

void BattlePlan::portrait(int product, int width, int height) {
    const int code = portraitCode(product);
    if (code == 0) {
        // Thrown in its turn, as portraitTexture throws it.
        batch.step([product] { throw std::runtime_error("No portrait for product " + std::to_string(product)); });
        return;
    }
    std::string key = portraitCacheKey(code, width, height);
    if (!portraitsFlushed) {
        if (const auto found = g.portraitCache.find(key); found != g.portraitCache.end() && found->second) return;
    }
    if (!plannedPortraits.insert(key).second) return;
    batch.add(
        [decoded = sheet(code / 10), product, width, height] {
            return pixelsOf(portraitPixels(*decoded.get(), product, width, height), width, height);
        },
        [&graphics = g, key = std::move(key)](std::future<Pixels>& result) {
            const Pixels pixels = result.get();
            SDL_Texture*& entry = graphics.portraitCache[key];
            if (entry) return;
            entry = textureOf(graphics.renderer, pixels);
            ++graphics.portraitsMade;
        },
        true);
}

void BattlePlan::flushPortraits() {
    batch.step([&graphics = g] { graphics.flushPortraits(); });
    portraitsFlushed = true;
}

// A unit's sprite as Graphics::unitSprite makes it, given to warm.
template <class Warm>
void warmUnitSprite(const Graphics& graphics, const Entity& unit, int tick, int runFrame, Warm& warm) {
    const UnitSpriteArt art = unitSpriteArt(unit, tick, runFrame, graphics.uiScale, graphics.hardwareRenderer);
    warm(art.key, art.side, art.side, unit.house, art.bakedFlip);
}

template <class Warm>
void warmTransports(const Graphics& graphics, const Game& game, Warm& warm) {
    for (const TransportMission& mission : game.transports) {
        // The same house and craft as the battlefield draws for the mission.
        const int house = transportHouse(game, mission);
        if (house < 0) continue;
        const int type = transportCraftType(mission);
        const int size = int(float(unitSpriteSizes[size_t(type)]) * 160 / 32 * graphics.uiScale + 0.5f);
        warm(unitArtKey(type, 0), size, size, house, 0);
        if (mission.carried >= 0 || mission.scriptRow >= 0) warm("carry-load", size, size, house, 0);
    }
}

// The view pass over the entities: before(index) ahead of each, warm(key,
// width, height, house, flip) for each picture, and more() after each entity
// that made art, false to stop. In full mode every visible entity counts and
// the first of each house and type warms all its headings or turret frames.
template <class Before, class Warm, class More>
bool warmEntities(const Graphics& graphics, const Game& game, bool full, const ViewWindow& view, Before before,
                  Warm& warm, More more) {
    const WallBitmap walls = wallBitmap(game);
    const float uiScale = graphics.uiScale;
    std::set<std::pair<int, int>> turretsSeen;  // house, type
    std::set<std::pair<int, int>> unitsSeen;
    const size_t entityCount = game.entities.size();
    for (size_t index = 0; index < entityCount; ++index) {
        before(index, entityCount);
        const Entity& entity = game.entities[index];
        if (entity.hp <= 0 || entity.carried || entity.dockedIn >= 0 || !game.isVisible(entity)) continue;
        if (!full) {
            const ItemStats& stats = game.statsOf(entity);
            const int width = std::max(1, int(stats.width));
            const int height = std::max(1, int(stats.height));
            if (entity.x + width <= view.startX || entity.x >= view.stopX || entity.y + height <= view.startY ||
                entity.y >= view.stopY) {
                continue;
            }
        }
        if (entity.isStructure) {
            const ItemStats& stats = game.statsOf(entity);
            warm(buildingArtKey(game, entity, walls), int(float(stats.width) * 160 * uiScale),
                 int(float(stats.height) * 160 * uiScale), entity.house, 0);
            if (full && (entity.type == 15 || entity.type == 16) && turretsSeen.emplace(entity.house, entity.type).second) {
                const int side = int(160 * uiScale);
                for (int d = 0; d < 8; ++d) {
                    warm("rom/turret" + std::to_string(entity.type * 8 + d - 120), side, side, entity.house, 0);
                }
            }
        } else if (entity.type == 25) {
            const int side = int(224 * uiScale);
            for (const char* key : {"worm-sand", "worm-maw", "worm-jaw"}) warm(key, side, side, 1, 0);
        } else if (entity.type == 9 || entity.type == 10) {
            const int side = int(180 * uiScale);
            const std::string base = "rom/unit" + std::to_string(entity.type);
            warm(base + "-turret", side, side, entity.house, 0);
            for (int f = 0; f < 3; ++f) warm(base + "-hull" + std::to_string(f), side, side, entity.house, 0);
        } else {
            warmUnitSprite(graphics, entity, game.tick, 0, warm);
            if (full && entity.type <= 17 && unitsSeen.emplace(entity.house, entity.type).second) {
                Entity turned = entity;
                turned.stepCountdown = std::max(turned.stepCountdown, 1);
                for (int heading = 0; heading < 256; heading += 32) {
                    turned.facing = heading;
                    const bool infantry = entity.type <= 6;
                    warmUnitSprite(graphics, turned, 0, 0, warm);
                    warmUnitSprite(graphics, turned, 3, infantry ? 0 : 1, warm);
                    warmUnitSprite(graphics, turned, 6, infantry ? 0 : 2, warm);
                }
            }
        }
        if (!more()) return false;
    }
    return true;
}

ViewWindow prefetchWindow(int n, float viewX, float viewY, float viewHeight) {
    // The window around the view at a reference zoom of 48 pixels per cell.
    const float halfW = 13.333333f;
    const float halfH = std::min(float(n) / 2, (viewHeight - 56) / 96);
    ViewWindow view;
    view.startX = std::max(0, int(std::clamp(viewX, halfW, float(n) - halfW) - halfW) - 1);
    view.startY = std::max(0, int(std::clamp(viewY, halfH, float(n) - halfH) - halfH - 1.1666666f) - 1);
    view.stopX = std::min(n, view.startX + 30);
    view.stopY = std::min(n, view.startY + int(std::ceil(viewHeight / 48)) + 4);
    return view;
}

void planPortraits(Graphics& graphics, BattlePlan& plan) {
    plan.flushPortraits();
    for (int sheet = 1; sheet <= portraitSheetCount; ++sheet) {
        plan.progress(0.7f + float(sheet - 1) * 0.01f);
        for (int product = 0; product < productCount; ++product) {
            if (portraitCode(product) / 10 != sheet) continue;
            plan.portrait(product, scaled(graphics.uiScale, 114), scaled(graphics.uiScale, 66));
            plan.portrait(product, scaled(graphics.uiScale, 153), scaled(graphics.uiScale, 72));
            plan.portrait(product, scaled(graphics.uiScale, 384), scaled(graphics.uiScale, 224));
        }
    }
    plan.step([&graphics] {
        graphics.portraitScale = graphics.uiScale;
        graphics.decodedSheet = 0;
        graphics.sheetPixels.clear();
        graphics.sheetPixels.shrink_to_fit();
    });
}

}  // namespace

void Graphics::prewarmTextures(const Game& game, float viewX, float viewY, float tileSize, bool full,
                               float viewHeight, const ProgressReport& progress) {
    const int n = game.mapSize;
    if (n <= 0) return;
    const int cellCount = n * n;
    const ViewWindow view = prefetchWindow(n, viewX, viewY, viewHeight);

    if (full) {
        BattlePlan plan(*this);
        auto warm = [&plan](const std::string& key, int width, int height, int house, int flip) {
            plan.art(key, width, height, house, flip);
        };
        const bool hi = wantsHiResTiles(renderer, tileSize);
        frameStamp += 1;
        for (int index = 0; index < cellCount; ++index) {
            if (index % 32 == 0) plan.progress(float(index) * 0.7f / float(cellCount));
            const Cell cell{index % n, index / n};
            if (!plan.tile(game, cell, false)) continue;
            if (hi && std::abs(float(cell.x) + 0.5f - viewX) < 640 / tileSize + 1 &&
                std::abs(float(cell.y) + 0.5f - viewY) < viewHeight / (2 * tileSize) + 2) {
                plan.tile(game, cell, true);
            }
        }
        plan.step([this] { evictHiResTiles(); });
        for (int variant = 0; variant < 4; ++variant) {
            warm(cragArtKey(variant), cragSide(variant, uiScale), cragSide(variant, uiScale), 1, 0);
        }
        const int fogSide = int(uiScale * 160);
        for (int mask = 1; mask <= 14; ++mask) warm("fog" + std::to_string(mask), fogSide, fogSide, 1, 0);
        for (int i = 0; i < combatTextureCount; ++i) plan.combatTexture(i);
        for (const char* name : warmedEffectSprites) {
            if (isParticleName(name)) {
                plan.particle(name);
            } else {
                warm(name, effectSpriteSide(name, uiScale), effectSpriteSide(name, uiScale), 1, 0);
            }
        }
        warm("console", int(uiScale * 1060), int(uiScale * 640), 1, 0);
        if (portraitScale != uiScale) planPortraits(*this, plan);
        warmTransports(*this, game, warm);
        warmEntities(
            *this, game, true, view,
            [&plan](size_t index, size_t count) { plan.progress(0.8f + float(index + 1) * 0.2f / float(count)); },
            warm, [] { return true; });
        plan.run(progress);
        backgroundCursor = 0;
    } else {
        const uint64_t deadline = tileClock() + prefetchBudgetNs;
        // While the workers draw the land textures no tile can be made; the
        // marks stay, so a later frame does this one's work.
        if (landInProgress && !landTexturesReady(false)) return;
        if (view.startX == prefetchColumn && view.startY == prefetchRow && game.reveal == prefetchReveal &&
            game.tick >= prefetchTick && game.tick < prefetchTick + 20) {
            for (int built = 0; built < backgroundTilesPerCall && tileClock() < deadline; ++built) {
                if (backgroundCursor >= cellCount) backgroundCursor = 0;
                terrainTileTexture(game, {backgroundCursor % n, backgroundCursor / n}, false, 0);
                ++backgroundCursor;
            }
            return;
        }
        for (int y = view.startY; y < view.stopY; ++y) {
            for (int x = view.startX; x < view.stopX; ++x) {
                terrainTileTexture(game, {x, y}, false, 0);
                const int variant = cragVariant(game.terrain[size_t(y * n + x)]);
                if (variant >= 0) cragTexture(variant);
                // The marks stay as they were, so the next frame tries again.
                if (tileClock() >= deadline) return;
            }
        }
        auto warm = [this](const std::string& key, int width, int height, int house, int flip) {
            artTexture(key, width, height, house, flip);
        };
        const bool done = warmEntities(
            *this, game, false, view, [](size_t, size_t) {}, warm, [deadline] { return tileClock() < deadline; });
        if (!done) return;
    }

    prefetchTick = game.tick;
    prefetchColumn = view.startX;
    prefetchRow = view.startY;
    prefetchReveal = game.reveal;
}

}  // namespace zerl
