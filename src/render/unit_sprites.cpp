/*
 * Picks the drawing, mirroring and size for a unit's facing and draws units with their shadows.
 * Ground sprites go from a facing to a frame, then to an art key and raster size, and finally to a
 * cached texture. Tanks, winged craft and other flyers instead rotate their textures to the
 * heading. Shadows reuse the sprite's own texture with a temporary tint, so the tint must be
 * undone before that texture is drawn again.
 */
#include "render/unit_sprites.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/graphics.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr float headingToRadians = 2 * std::numbers::pi_v<float> / 256;

// Unknown types get size 0 instead of reading outside the table.
int sizeOf(int type) { return type >= 0 && type < int(unitSpriteSizes.size()) ? unitSpriteSizes[size_t(type)] : 0; }

}  // namespace

// Type 3, frame 7, run frame 2 gives "rom/unit3-7-run2"; run frame 0 adds no suffix.
std::string unitArtKey(int type, int frame, int runFrame) {
    std::string key = "rom/unit" + std::to_string(type) + "-" + std::to_string(frame);
    if (runFrame != 0) key += "-run" + std::to_string(runFrame);
    return key;
}

float unitSpriteSize(int type, float tileSize) { return float(sizeOf(type)) * tileSize / 32; }

// Rounds a 0 to 255 facing to the nearest of eight directions: 15 gives 0, 16 gives 1, and 250
// wraps round to 0 through the modulo.
int unitDirection(int facing) { return ((facing + 16) / 32) % 8; }

// Directions 5 to 7 are mirrored left to right onto 3 to 1, so direction 6 uses the art of
// direction 2 with flip bit 1. Flip bit 2 mirrors top to bottom; both match SDL's flip flags.
UnitFrame unitFrame(int type, int facing, bool stepping, int tick) {
    const int dir = unitDirection(facing);
    const int folded = dir <= 4 ? dir : 8 - dir;
    UnitFrame result;
    result.flip = dir > 4 ? 1 : 0;
    int directionIndex = folded;
    if (type >= 2 && type <= 6) {
        // The walk pose changes every 3 ticks and repeats after 9. At tick 7 the pose is 2, so a
        // unit stepping in folded direction 2 shows frame 8.
        const int walk = stepping ? (tick / 3) % 3 : 0;
        result.frame = 3 * folded + walk;
    } else if (type >= 13 && type <= 15) {
        result.frame = folded;
    } else if (type == 25 || type == 26) {
        result.frame = 0;
        directionIndex = 0;
    } else {
        // North, north-east and east are drawn; the south side mirrors them.
        result.frame = folded > 2 ? 4 - folded : folded;
        // Direction 5 folds to 3, then to frame 1 with both flip bits set; direction 4 becomes
        // frame 0 flipped vertically.
        if (folded > 2) result.flip |= 2;
        directionIndex = result.frame;
    }
    // Odd indices are the diagonals. This flag must reach both the raster side and the screen
    // rectangle, which each grow by 1.5.
    result.enlarged = directionIndex % 2 == 1 && type <= 17;
    return result;
}

UnitSpriteArt unitSpriteArt(const Entity& entity, int tick, int runFrame, float uiScale, bool hardwareRenderer) {
    UnitSpriteArt art;
    art.frame = unitFrame(entity.type, entity.facing, entity.stepCountdown != 0, tick);
    // Five raster pixels per size unit, rounded to nearest: size 16 on a diagonal at UI scale 1
    // gives 120.
    art.side = int(float(sizeOf(entity.type)) * 5 * (art.frame.enlarged ? 1.5f : 1.0f) * uiScale + 0.5f);
    art.key = unitArtKey(entity.type, art.frame.frame, runFrame);
    // The software renderer cannot flip while drawing, so flipped rasters are
    // cached under their own key there.
    art.bakedFlip = hardwareRenderer ? 0 : art.frame.flip;
    art.drawFlip = hardwareRenderer ? art.frame.flip : 0;
    return art;
}

SDL_Texture* Graphics::unitSprite(const Entity& entity, int tick, SDL_FRect& rect, int runFrame, int* outFlip) {
    const UnitSpriteArt art = unitSpriteArt(entity, tick, runFrame, uiScale, hardwareRenderer);
    if (art.frame.enlarged) {
        // Moving by a quarter before widening by half keeps the centre in place: x - w/4 + 0.75w
        // is still x + w/2. The caller's rectangle is changed and must be the one drawn into.
        rect.x -= rect.w / 4;
        rect.y -= rect.h / 4;
        rect.w *= 1.5f;
        rect.h *= 1.5f;
    }
    // This is 0 with the software renderer, whose texture already holds the flip; applying it
    // again would undo the mirroring.
    if (outFlip) *outFlip = art.drawFlip;
    return artTexture(art.key, art.side, art.side, entity.house, art.bakedFlip);
}

// A positive offset draws only the shadow and zero draws only the sprite, so callers call it
// twice, shadow first. Rotation is about the rectangle's own centre, so the shadow falls to the
// lower right whatever the angle.
void drawSpriteOrShadow(SDL_Texture* texture, const SDL_FRect& rect, double angleDegrees, float shadowOffset) {
    SDL_Renderer* renderer = SDL_GetRendererFromTexture(texture);
    if (shadowOffset > 0) {
        const SDL_FRect shadow{rect.x + 0.7f * shadowOffset, rect.y + shadowOffset, rect.w, rect.h};
        SDL_SetTextureColorMod(texture, 40, 25, 10);
        SDL_SetTextureAlphaMod(texture, 118);
        SDL_RenderTextureRotated(renderer, texture, nullptr, &shadow, angleDegrees, nullptr, SDL_FLIP_NONE);
        // The colour and alpha settings belong to the texture, which is shared through the art
        // cache, so they are put back for its next use.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        return;
    }
    SDL_RenderTextureRotated(renderer, texture, nullptr, &rect, angleDegrees, nullptr, SDL_FLIP_NONE);
}

// Layers go from the bottom up: hull shadow, hull, turret shadow, turret, so the turret's shadow
// falls on the hull.
void Graphics::drawTank(const Entity& entity, SDL_FRect rect, int hullFrame, float recoilAge, float alpha) {
    const int side = int(uiScale * 180);
    const std::string base = "rom/unit" + std::to_string(entity.type);
    SDL_Texture* hull = artTexture(base + "-hull" + std::to_string(hullFrame), side, side, entity.house, 0);
    SDL_Texture* turret = artTexture(base + "-turret", side, side, entity.house, 0);

    const double hullAngle = double(entity.facing) * 360 / 256;
    drawSpriteOrShadow(hull, rect, hullAngle, 0.067f * rect.w);
    drawSpriteOrShadow(hull, rect, hullAngle, 0);

    // A negative turretFacing makes the turret follow the hull.
    float heading = float(entity.turretFacing >= 0 ? entity.turretFacing : entity.facing);
    // Eases the turret into its latest turn: with a turn of 8 and alpha 0.25 it is drawn 6 units
    // short, and at alpha 1 it has arrived. During the first tick of recoil it is drawn at its
    // full heading.
    if (recoilAge >= 1) heading -= float(entity.turretTurn) * (1 - alpha);
    // The barrel kicks back from where it points and returns over 4 ticks.
    const float kick = rect.w * 0.051f * std::clamp(1 - recoilAge / 4, 0.0f, 1.0f);
    const float theta = heading * headingToRadians;
    // Heading 0 points up and screen y grows downwards, so the kick moves the turret down; at
    // heading 64 it moves left. With a width of 100 and a recoil age of 2 the kick is 2.55.
    const SDL_FRect turretRect{rect.x - std::sin(theta) * kick, rect.y + std::cos(theta) * kick, rect.w, rect.h};
    const double turretAngle = double(heading) * 360 / 256;
    drawSpriteOrShadow(turret, turretRect, turretAngle, 0.035f * rect.w);
    drawSpriteOrShadow(turret, turretRect, turretAngle, 0);
}

// Cuts the texture into three vertical slices and narrows or widens the outer two to make the
// wings beat, leaving the body slice at its normal width.
void drawOrnithopterWings(SDL_Texture* texture, const SDL_FRect& rect, float wingPhase, int bank, double angleDegrees) {
    SDL_Renderer* renderer = SDL_GetRendererFromTexture(texture);
    float width = 0;
    float height = 0;
    SDL_GetTextureSize(texture, &width, &height);
    // Left wing, body, right wing.
    static constexpr int sides[3] = {-1, 0, 1};
    static constexpr float starts[3] = {0, 0.32f, 0.68f};
    static constexpr float widths[3] = {0.32f, 0.36f, 0.32f};
    for (int i = 0; i < 3; ++i) {
        const int c = sides[i];
        const float e = starts[i];
        const float d = widths[i];
        const SDL_FRect source{width * e, 0, width * d, height};
        const float g = rect.w * d;
        float h = g;
        float shift = 0;
        if (c != 0) {
            // At bank 0, phase 0 gives 0.91 of the wing's width and phase 1 the full width. A bank
            // of 10 adds 0.04 to the right wing and takes 0.04 from the left.
            h = g * (float(bank * c) * 0.004f + wingPhase * 0.09f + 0.91f);
            // The left wing keeps its inner edge at the body.
            if (c < 0) shift = g - h;
        }
        // The extra 0.45 closes the seams between the slices.
        const SDL_FRect dest{rect.x + rect.w * e + shift, rect.y, h + 0.45f, rect.h};
        // SDL takes the pivot relative to the destination's corner, so subtracting each slice's
        // offset makes all three turn about the centre of rect and stay together.
        const SDL_FPoint pivot{rect.w / 2 - (rect.w * e + shift), rect.h / 2};
        SDL_RenderTextureRotated(renderer, texture, &source, &dest, angleDegrees, &pivot, SDL_FLIP_NONE);
    }
}

// The pose is in cells and marks the craft's centre. The player's own craft always pass the
// visibility test; others need the cell beneath them revealed.
void drawFlyingUnit(Graphics& graphics, const Game& game, const FlightView& view, FlightPose pose, int house, int type,
                    bool carrying) {
    if (house != game.playerHouse && !game.isCellRevealed({int(pose.x), int(pose.y)})) return;
    const float ts = view.tileSize;
    const float h = float(sizeOf(type)) * ts / 32;
    const float cornerX = pose.x * ts + view.ox - h / 2;
    const float cornerY = pose.y * ts + view.oy - h / 2;
    const SDL_FRect lifted{cornerX, cornerY - pose.lift * 0.19f * ts, h, h};
    // Only the lifted body is tested, so the shadow is skipped along with a body that is off
    // screen.
    if (lifted.x + h < 0 || lifted.y + h < 0 || lifted.x >= 1280 || lifted.y >= view.viewHeight) return;

    const int n = int(float(sizeOf(type)) * 5 * graphics.uiScale + 0.5f);
    SDL_Texture* body = graphics.artTexture(unitArtKey(type, 0), n, n, house, 0);
    const double angle = pose.headingDegrees;

    // The higher the craft, the farther and fainter its shadow.
    const SDL_FRect shadow{cornerX + (pose.lift * 0.16f + 0.04f) * ts, cornerY + (pose.lift * 0.14f + 0.06f) * ts, h, h};
    SDL_SetTextureColorMod(body, 27, 17, 14);
    // Alpha falls from 124 on the ground to 82 at lift 1; clamping comes before the cast because a
    // negative value would wrap to a strong shadow.
    SDL_SetTextureAlphaMod(body, Uint8(std::clamp(int(124 - 42 * pose.lift), 0, 255)));
    SDL_RenderTextureRotated(graphics.renderer, body, nullptr, &shadow, angle, nullptr, SDL_FLIP_NONE);
    SDL_SetTextureColorMod(body, 255, 255, 255);
    SDL_SetTextureAlphaMod(body, 255);

    if (carrying) {
        // The load is drawn before the body, so the craft covers it where they overlap.
        SDL_Texture* load = graphics.artTexture("carry-load", n, n, house, 0);
        SDL_RenderTextureRotated(graphics.renderer, load, nullptr, &lifted, angle, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderTextureRotated(graphics.renderer, body, nullptr, &lifted, angle, nullptr, SDL_FLIP_NONE);
}

}  // namespace zerl
