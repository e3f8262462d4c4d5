#pragma once
// An App on a software renderer over the build's data folders, and an audio
// output that counts what each slot is given.

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"

namespace zerl::testing {

inline const std::filesystem::path gameFolder = std::filesystem::path(QUESSAR_GAME_DIR);

// The first data file App construction needs that the build has not made.
inline std::string missingGameFile() {
    for (const char* file : {"play/stats.txt", "vectors/terrain.dat", "vectors/regions.dat", "assets/font.ttf",
                             "score/tracks.txt", "score/field.txt"}) {
        if (!std::filesystem::exists(gameFolder / file)) return file;
    }
    return {};
}

// Counts puts per slot and plays nothing.
struct CountingOutput {
    std::array<int, audioSlotCount> puts{};
    std::array<bool, audioSlotCount> paused{};

    AudioOutput output() {
        AudioOutput out;
        out.initialised = [] { return true; };
        out.open = [](int, const SDL_AudioSpec&) { return true; };
        out.close = [](int) {};
        out.clear = [](int) {};
        out.setInputFormat = [](int, const SDL_AudioSpec&) {};
        out.setGain = [](int, float) {};
        out.put = [this](int slot, const void*, int) {
            ++puts.at(static_cast<size_t>(slot));
            return true;
        };
        out.flush = [](int) {};
        out.resume = [this](int slot) { paused.at(static_cast<size_t>(slot)) = false; };
        out.pause = [this](int slot) { paused.at(static_cast<size_t>(slot)) = true; };
        out.queued = [](int) { return 0; };
        out.gain = [](int) { return 1.0f; };
        out.paused = [this](int slot) { return paused.at(static_cast<size_t>(slot)); };
        out.setPostmix = [](int, SDL_AudioPostmixCallback, void*) { return true; };
        out.lastError = [] { return std::string(); };
        return out;
    }
};

// The 0xRRGGBB of a pixel of the App's canvas.
inline uint32_t pixelAt(SDL_Surface* surface, int x, int y) {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// The 0xRRGGBB of a canvas pixel, after everything drawn so far.
inline uint32_t canvasPixel(SDL_Renderer* renderer, int x, int y) {
    const SDL_Rect one{x, y, 1, 1};
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, &one);
    if (!shot) return 0xDEAD;
    const uint32_t rgb = pixelAt(shot, 0, 0);
    SDL_DestroySurface(shot);
    return rgb;
}

// Every channel within the tolerance.
inline bool near(uint32_t got, uint32_t want, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = missingGameFile();
        if (!missing.empty()) GTEST_SKIP() << "the build has not made " << missing << " yet";
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        surface = SDL_CreateSurface(1280, 720, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        app.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
        SDL_Quit();
    }
    App& makeApp(bool testMode = true) {
        app = std::make_unique<App>(renderer, gameFolder, testMode, nullptr);
        return *app;
    }
    // Sounds counted instead of played.
    void countSounds() { app->audio.output = sounds.output(); }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<App> app;
    CountingOutput sounds;
};

}  // namespace zerl::testing
