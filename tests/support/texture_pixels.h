#pragma once
// A texture's own pixels, read back through the renderer it belongs to.

#include <SDL3/SDL.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace zerl::testing {

// Copied unblended to the top-left corner of the renderer's target (which
// must be large enough) and read back: 0xAARRGGBB, row after row.
inline std::vector<uint32_t> readTexturePixels(SDL_Renderer* renderer, SDL_Texture* texture) {
    float w = 0;
    float h = 0;
    SDL_GetTextureSize(texture, &w, &h);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_FRect to{0, 0, w, h};
    SDL_RenderTexture(renderer, texture, nullptr, &to);
    SDL_SetTextureBlendMode(texture, mode);
    const SDL_Rect area{0, 0, static_cast<int>(w), static_cast<int>(h)};
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, &area);
    if (!shot) throw std::runtime_error(SDL_GetError());
    SDL_Surface* argb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ARGB8888);
    SDL_DestroySurface(shot);
    if (!argb) throw std::runtime_error(SDL_GetError());
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        pixels.insert(pixels.end(), row, row + argb->w);
    }
    SDL_DestroySurface(argb);
    return pixels;
}

}  // namespace zerl::testing
