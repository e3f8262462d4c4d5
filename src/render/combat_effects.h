#pragma once
// The pieces of the combat effects that are plain functions: the particle
// pictures made in code, debris chunks, thick lines, the frames of the
// warhead strip and the numbers that shape an impact.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zerl {

struct Shot;

// The files of the nine combat sheets, in their loading order; all but the
// last (the warheads) must be square with an even side.
inline constexpr std::array<const char*, 9> combatTextureFiles = {
    "craters.png", "ruins.png", "paving.png", "impacts.png", "muzzles.png",
    "missiles.png", "trails.png", "sonic.png", "warheads.png"};
constexpr bool combatTextureSquare(int index) { return index != 8; }

// The effect sprites made with the combat sheets, in order.
inline constexpr std::array<const char*, 5> warmedEffectSprites = {"tread", "dust", "soot", "flame", "spark"};

// The names made in code rather than read from art files.
bool isParticleName(std::string_view name);
// The side, in pixels, of a particle picture: 64 for "spark", else 192.
int particleSide(std::string_view name);
// Straight-alpha ARGB pixels of "spark", "flame" or "soot".
std::vector<uint32_t> particlePixels(std::string_view name);
SDL_Texture* makeParticleTexture(SDL_Renderer* renderer, std::string_view name);

// The raster size of an effect sprite that comes from art: 160 for "tread",
// 224 for the worm art, 96 for the rest, times the UI scale.
int effectSpriteBase(std::string_view name);
// That size in pixels at the UI scale.
int effectSpriteSide(std::string_view name, float uiScale);

// The debris chunk of the combat sheets, drawn for a sheet of 1254 pixels
// and scaled for others.
SDL_FRect debrisSource(int sheetWidth);
// A debris chunk with its flat shadow under it. tint -1 for none.
void drawShadowedSprite(SDL_Renderer* renderer, SDL_Texture* texture, SDL_FPoint centre, SDL_FPoint shadowPoint,
                        float size, float alpha, float angleDegrees, int tint);
// One quad of the given width from a to b.
void drawThickLine(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, SDL_FColor colour);

// Frame 0..15 of the warhead strip (4 x 4 frames, each inset by 3 pixels).
SDL_FRect warheadFrameSource(int sheetWidth, int sheetHeight, int frame);

// How long an impact plays, in ticks, and its debris count.
int impactDebrisCount(const Shot& shot, int kind);
int impactDuration(const Shot& shot, int kind);

}  // namespace zerl
