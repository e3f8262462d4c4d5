#pragma once
// A Graphics drawing battlefield frames on a 1280 x 720 software canvas, with
// plain land and a solid square for each art key a test names.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "render/graphics.h"
#include "render/render_fixture.h"
#include "sim/game.h"
#include "sim/sim_fixture.h"
#include "support/temp_folder.h"

namespace zerl::testing {

constexpr uint8_t rockTerrain = 128;

// Art folders for a Graphics: the font, a terrain table with open sand and
// plain land drawings, and a solid square for each art key a test draws.
class BattlefieldArt {
public:
    BattlefieldArt() {
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
        folder_.write("assets/font.ttf", std::string(std::istreambuf_iterator<char>(font), {}));
        std::string terrain = "LAND1";
        for (uint8_t code : {sandTerrain, rockTerrain}) {
            terrain += char(code);
            for (int i = 0; i < 256; ++i) terrain += std::string{char(code), char(160), char(90), char(255)};
        }
        folder_.write("vectors/terrain.dat", terrain);
        for (int t = 0; t < 4; ++t) folder_.write("vectors/land" + std::to_string(t) + ".svg", square("#c9a36b"));
        // The effects painters load every combat sheet; clear ones keep them
        // out of the pictures these tests look at.
        const std::string clearSheet = testing::solidPng(24, 24, 0x00000000);
        for (const char* name : {"craters", "paving", "impacts", "muzzles", "missiles", "trails", "sonic", "warheads"})
            folder_.write(std::string("assets/") + name + ".png", clearSheet);
        folder_.write("assets/ruins.png", testing::solidPng(1254, 1254, 0x00000000));
        for (const char* name : {"dust", "tread", "glow"})
            folder_.write(std::string("assets/") + name + ".svg", square("#808080"));
    }

    // "rom/" keys live in the vectors folder, the others in the assets.
    void add(const std::string& key, const std::string& colour) {
        const bool rom = key.rfind("rom/", 0) == 0;
        folder_.write(rom ? "vectors/" + key.substr(4) + ".svg" : "assets/" + key + ".svg", square(colour));
    }

    // Any file of the art folders, by its path inside them.
    void write(const std::string& relative, const std::string& text) { folder_.write(relative, text); }

    std::filesystem::path assets() const { return folder_.path() / "assets"; }

    static std::string square(const std::string& colour) {
        return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
               "<rect width='10' height='10' fill=\"" +
               colour + "\"/></svg>";
    }

private:
    TempFolder folder_;
};

constexpr uint32_t clearRgb = 0x09080b;

// A 1280 x 720 software canvas and a Graphics drawing on it.
class BattlefieldDrawing : public ::testing::Test {
protected:
    BattlefieldArt art;
    CampaignFixture campaign;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Graphics> graphics;

    // With the camera at (16, 8) and 64 units a cell, cell (x, y) starts at
    // (64 x - 384, 64 y - 124).
    static constexpr float tile = 64;
    static constexpr float camX = 16;
    static constexpr float camY = 8;
    static float cellX(int x) { return float(x) * tile - 384; }
    static float cellY(int y) { return float(y) * tile - 124; }

    void SetUp() override {
        art.add("rom/unit4-0", "#20c020");
        art.add("rom/building0", "#808080");
        art.add("rom/building6", "#a0a000");
        art.add("rom/building8", "#505050");
        art.add("rom/building9", "#404040");
        art.add("beacon", "#ffffff");
        surface = SDL_CreateSurface(1280, 720, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        // Anything but the clear colour, so that the frame must cover it.
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        graphics = std::make_unique<Graphics>(renderer, art.assets());
    }
    void TearDown() override {
        graphics.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }

    void draw(const Game& game, Cell hover = noCell, SDL_FPoint pointer = {-1, -1}) {
        graphics->drawBattlefield(game, camX, camY, tile, hover, 0, 720, pointer);
        SDL_FlushRenderer(renderer);
    }
    uint32_t pixel(float x, float y) const {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
        return reinterpret_cast<const uint32_t*>(row)[size_t(x)] & 0xffffff;
    }
    static int brightness(uint32_t rgb) { return int((rgb >> 16) & 255) + int((rgb >> 8) & 255) + int(rgb & 255); }
};

}  // namespace zerl::testing
