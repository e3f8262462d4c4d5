#pragma once
// Unit art: which of the drawn directions and walk or run frames a unit shows,
// the flips that let three or five drawn directions serve for eight, each
// type's sprite size, and the painters of tanks, the ornithopter's wings and
// craft in free flight.

#include <SDL3/SDL.h>

#include <array>
#include <string>

#include "sim/aircraft.h"

namespace zerl {

struct Entity;
struct Game;
struct Graphics;

// Sprite side per unit type 0..26, in 1/32 cell.
inline constexpr std::array<int, 27> unitSpriteSizes = {32, 24, 16, 16, 8,  8,  8,  24, 24, 24, 24, 24, 24, 16,
                                                        16, 16, 32, 24, 24, 16, 16, 16, 8,  10, 78, 32, 32};

// "rom/unit" + type + "-" + frame, with "-run" + runFrame for a run frame
// other than 0.
std::string unitArtKey(int type, int frame, int runFrame = 0);

// The sprite side in canvas units at the tile size.
float unitSpriteSize(int type, float tileSize);

// 0 north, clockwise to 7 north-west.
int unitDirection(int facing);

// The frame a unit shows and how it is turned: flip bit 0 mirrors left to
// right, bit 1 top to bottom; enlarged for a diagonal frame drawn 1.5 times
// larger.
struct UnitFrame {
    int frame = 0;
    int flip = 0;
    bool enlarged = false;
};
UnitFrame unitFrame(int type, int facing, bool stepping, int tick);

// The art Graphics::unitSprite draws for a unit: its key and square side in
// pixels, the flip baked into the raster (only where the renderer cannot flip
// while drawing) and the flip left to the drawing.
struct UnitSpriteArt {
    UnitFrame frame;
    std::string key;
    int side = 0;
    int bakedFlip = 0;
    int drawFlip = 0;
};
UnitSpriteArt unitSpriteArt(const Entity& entity, int tick, int runFrame, float uiScale, bool hardwareRenderer);

// With shadowOffset > 0 the dark shadow moved down and right, else the
// texture itself; rotated about the rect's centre.
void drawSpriteOrShadow(SDL_Texture* texture, const SDL_FRect& rect, double angleDegrees, float shadowOffset);

// The ornithopter in three slices, the wings stretched by the wing phase and
// the bank so that they seem to flap.
void drawOrnithopterWings(SDL_Texture* texture, const SDL_FRect& rect, float wingPhase, int bank, double angleDegrees);

// Where the battlefield frame puts craft in free flight: its origin, zoom and
// view height.
struct FlightView {
    float ox = 0;
    float oy = 0;
    float tileSize = 0;
    float viewHeight = 720;
};

// A carryall or other craft at its pose with its altitude shadow; another
// house's craft only over revealed cells.
void drawFlyingUnit(Graphics& graphics, const Game& game, const FlightView& view, FlightPose pose, int house, int type,
                    bool carrying);

}  // namespace zerl
