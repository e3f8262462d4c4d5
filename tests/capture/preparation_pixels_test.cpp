// The battle's preparation on the built content, done by one worker and by
// eight: every cache must end with the same keys and every texture with the
// same pixels, for a mission as the player starts it and for the battle
// benchmark's stress fixture; and the prepared tiles must be the very tiles
// the battlefield makes one at a time on the main thread.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/stress_fixture.h"
#include "data/built_campaign.h"
#include "render/graphics.h"
#include "sim/game.h"
#include "support/texture_pixels.h"

namespace zerl {
namespace {

using testing::builtCampaign;

const std::filesystem::path assetsFolder = std::filesystem::path(QUESSAR_GAME_DIR) / "assets";

// A software renderer over a surface large enough for the largest texture
// (the ruins sheet).
class Canvas {
public:
    Canvas() {
        surface_ = SDL_CreateSurface(1280, 1280, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) throw std::runtime_error(SDL_GetError());
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) throw std::runtime_error(SDL_GetError());
    }
    ~Canvas() {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroySurface(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }

    // FNV-1a of the texture's size and its own pixels.
    uint64_t hash(SDL_Texture* texture) const {
        float w = 0;
        float h = 0;
        SDL_GetTextureSize(texture, &w, &h);
        uint64_t hash = 1469598103934665603ull;
        const auto mix = [&hash](uint32_t v) {
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (v >> shift) & 255;
                hash *= 1099511628211ull;
            }
        };
        mix(uint32_t(w));
        mix(uint32_t(h));
        for (uint32_t pixel : testing::readTexturePixels(renderer_, texture)) mix(pixel);
        return hash;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Every cache after a full preparation: its key, the pixels' hash; and the
// progress the loading bar was given.
struct Prepared {
    std::map<std::string, uint64_t> textures;
    std::vector<float> progress;
    int portraitsMade = 0;
};

// The view the player first sees, at a zoom that also asks for hi-res tiles.
constexpr float viewX = 24;
constexpr float viewY = 30;
constexpr float zoom = 160;

Prepared prepare(const Game& game, int workers) {
    Canvas canvas;
    Graphics graphics(canvas.renderer(), assetsFolder);
    graphics.setPreparationWorkers(workers);
    Prepared out;
    graphics.prewarmTextures(game, viewX, viewY, zoom, true, 720, [&](float p) { out.progress.push_back(p); });
    for (const auto& [key, entry] : graphics.loResTiles) out.textures["lo " + std::to_string(key)] = canvas.hash(entry.texture);
    for (const auto& [key, entry] : graphics.hiResTiles) out.textures["hi " + std::to_string(key)] = canvas.hash(entry.texture);
    for (const auto& [key, texture] : graphics.artCache) out.textures["art " + key] = canvas.hash(texture);
    for (const auto& [key, texture] : graphics.portraitCache) out.textures["portrait " + key] = canvas.hash(texture);
    for (int i = 0; i < combatTextureCount; ++i)
        out.textures["combat " + std::to_string(i)] = canvas.hash(graphics.combatTextures[size_t(i)]);
    out.portraitsMade = graphics.portraitsMade;
    return out;
}

void expectSamePreparation(const Game& game) {
    const Prepared one = prepare(game, 1);
    const Prepared eight = prepare(game, 8);
    ASSERT_EQ(one.textures.size(), eight.textures.size());
    for (const auto& [key, hash] : one.textures) {
        const auto found = eight.textures.find(key);
        ASSERT_NE(found, eight.textures.end()) << key;
        EXPECT_EQ(found->second, hash) << key;
    }
    EXPECT_EQ(one.progress, eight.progress);
    EXPECT_EQ(one.portraitsMade, eight.portraitsMade);

    // All of the map, hi-res tiles around the view, the art of the battle
    // and every portrait: a preparation, not a partial one.
    const size_t cells = size_t(game.mapSize) * size_t(game.mapSize);
    size_t lo = 0;
    size_t hi = 0;
    size_t portraits = 0;
    for (const auto& [key, hash] : one.textures) {
        lo += key.rfind("lo ", 0) == 0;
        hi += key.rfind("hi ", 0) == 0;
        portraits += key.rfind("portrait ", 0) == 0;
    }
    EXPECT_EQ(lo, cells);
    EXPECT_GT(hi, 0u);
    EXPECT_EQ(size_t(one.portraitsMade), portraits);
    EXPECT_GT(portraits, 0u);
}

TEST(PreparationPixels, AMissionAsThePlayerStartsItIsTheSameWithOneWorkerOrEight) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    game.loadScenario(Morvathen, 1);
    game.reveal = true;  // every tile, not only the explored ones
    expectSamePreparation(game);
}

TEST(PreparationPixels, TheStressFixtureIsTheSameWithOneWorkerOrEight) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    setupStressFixture(game, 40);
    expectSamePreparation(game);
}

TEST(PreparationPixels, PreparedTilesAreTheTilesTheBattlefieldMakesItself) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    game.loadScenario(Morvathen, 9);
    game.reveal = true;

    Canvas canvas;
    Graphics prepared(canvas.renderer(), assetsFolder);
    prepared.setPreparationWorkers(8);
    prepared.prewarmTextures(game, viewX, viewY, zoom, true, 720, {});
    Graphics lazy(canvas.renderer(), assetsFolder);
    for (const auto& [key, entry] : prepared.hiResTiles) {
        const Cell cell{key % 64, key / 64};
        EXPECT_EQ(canvas.hash(lazy.terrainTileTexture(game, cell, true, 0)), canvas.hash(entry.texture)) << key;
    }
    // Every seventh lo-res tile: rows and columns of every residue.
    for (const auto& [key, entry] : prepared.loResTiles) {
        if (key % 7 != 0) continue;
        const Cell cell{key % 64, key / 64};
        EXPECT_EQ(canvas.hash(lazy.terrainTileTexture(game, cell, false, 0)), canvas.hash(entry.texture)) << key;
    }
}

}  // namespace
}  // namespace zerl
