#pragma once
// Rendering tests draw with SDL's software renderer on a surface and read the
// pixels back. Their art folder is built here: assets/ with the font,
// vectors/ with an empty terrain sample table, and whatever art a test adds.

#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../support/temp_folder.h"

namespace zerl::testing {

inline constexpr const char* dejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A PNG of 8-bit RGBA pixels (given as 0xAARRGGBB), stored without compression.
std::string encodePng(int width, int height, const std::vector<uint32_t>& argb);
// A PNG of one colour.
std::string solidPng(int width, int height, uint32_t argb);

class ArtFolder : public TempFolder {
public:
    ArtFolder();
    std::filesystem::path assets() const { return path() / "assets"; }
    std::filesystem::path vectors() const { return path() / "vectors"; }
    void asset(std::string_view name, std::string_view bytes) const { write(std::filesystem::path("assets") / name, bytes); }
    void vector(std::string_view name, std::string_view bytes) const {
        write(std::filesystem::path("vectors") / name, bytes);
    }
    // Clear combat sheets and particle art, for draws that load them all
    // without showing them.
    void clearCombatArt() const;
};

// An SVG of w x h filled with one colour written as given ("#rrggbb").
std::string solidSvg(int width, int height, std::string_view fill);

class RenderTarget {
public:
    explicit RenderTarget(int width = 1280, int height = 720);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    // Transparent black.
    void clear() const;
    // 0xAARRGGBB of the target.
    uint32_t pixel(int x, int y) const;
    // The texture's own pixels: copied unblended to the top-left corner.
    std::vector<uint32_t> texturePixels(SDL_Texture* texture) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

inline uint32_t alphaOf(uint32_t p) { return p >> 24; }
inline uint32_t rgbOf(uint32_t p) { return p & 0xFFFFFF; }

}  // namespace zerl::testing
