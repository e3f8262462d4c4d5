// Ground marks and structure collapses: broken paving, ruins and craters
// from the cell mark layer, then the worm strikes still rising, the sinking
// of destroyed structures and the soot of destroyed units. Drawn right after
// the terrain, under everything that stands on the ground.

#include "render/ground_marks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/graphics.h"
#include "sim/game.h"

namespace zerl {

namespace {

// Modulating by white leaves a texture's own colours unchanged.
constexpr int whiteTint = 0xffffff;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// SDL reports the size as floats; the sheet geometry works in whole pixels and needs only the
// width.
int textureWidth(SDL_Texture* texture) {
    float w = 0;
    float h = 0;
    SDL_GetTextureSize(texture, &w, &h);
    return int(w);
}

}  // namespace

// Dividing by 12 before multiplying keeps the side a multiple of six that fits in half the sheet.
// A sheet 1000 wide gives side 83 * 6 = 498, half 500 and margin 1, so cell 3 starts at (501,
// 501).
SDL_FRect sheetCellSource(int sheetWidth, int cell) {
    const int side = sheetWidth / 12 * 6;
    const int half = sheetWidth / 2;
    const int margin = (half - side) / 2;
    return {float(half * (cell % 2) + margin), float(half * (cell / 2) + margin), float(side), float(side)};
}

// The fixed rectangles are in sheet pixels and do not scale with sheetWidth, which matters only
// for the fallback. A 3 x 3 footprint takes that fallback.
SDL_FRect ruinRegion(int sheetWidth, int width, int height) {
    if (width == 1) return {120, 116, 366, 396};
    if (width == 2) return {650, 42, 570, 540};
    if (width > 2 && height == 2) return {6, 694, 612, 466};
    return sheetCellSource(sheetWidth, 3);
}

// Each byte packs a size and a position in base four. With a = 14 and b = 9 the footprint is 3 x 2
// and the cell is column 2, row 1; the region (6, 694, 612, 466) splits into parts of 204 x 233,
// so the source starts at (414, 927).
bool ruinPartSource(int sheetWidth, int markA, int markB, SDL_FRect& source) {
    const int width = markA / 4;
    const int column = markA % 4;
    const int height = markB / 4;
    const int row = markB % 4;
    // A mark read from a save may name no footprint; a zero side would divide by zero.
    if (width < 1 || height < 1 || column >= width || row >= height) return false;
    const SDL_FRect region = ruinRegion(sheetWidth, width, height);
    const float pw = region.w / float(width);
    const float ph = region.h / float(height);
    source = {region.x + float(column) * pw, region.y + float(row) * ph, pw, ph};
    return true;
}

// alpha is the fraction of the current tick, so the fade moves between ticks too: two ticks on
// with alpha 0.5 gives 0.625.
float markFadeIn(int markTick, int tick, float alpha) {
    if (markTick < 0) return 1;
    return clamp01((float(tick - markTick) + alpha) * 0.25f);
}

float collapseProgress(float age) { return clamp01((age - 2) / 11); }

// The top drops by the same amount the height loses, which holds the bottom edge still. At
// progress 1 a height of 100 becomes 84 and the top moves down 16; squaring makes the sinking
// start slowly.
SDL_FRect collapseRect(SDL_FPoint centre, float w, float h, float progress) {
    const float sink = 0.16f * progress * progress;
    return {centre.x - w / 2, centre.y - h / 2 + sink * h, w, (1 - sink) * h};
}

void drawRotatedQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* source, SDL_FPoint point, float w,
                     float h, float alpha, float angleDegrees, SDL_FPoint pivot, int tint) {
    // Above this threshold the alpha byte is at least 1 (0.004 * 255 = 1.02), so quads that would
    // come out fully transparent are dropped here, as are those under a pixel.
    if (!texture || alpha <= 0.004f || w < 1 || h < 1) return;
    // The rectangle is shifted so that the pivot falls on point. SDL takes the rotation centre
    // relative to the rectangle, hence the second value without point in it; both must use the
    // same pivot or the quad swings away from its place.
    const SDL_FRect dest{point.x - pivot.x * w, point.y - pivot.y * h, w, h};
    const SDL_FPoint centre{pivot.x * w, pivot.y * h};
    const int rgb = tint < 0 ? whiteTint : tint;
    SDL_SetTextureAlphaMod(texture, Uint8(int(clamp01(alpha) * 255)));
    SDL_SetTextureColorMod(texture, Uint8((rgb >> 16) & 255), Uint8((rgb >> 8) & 255), Uint8(rgb & 255));
    SDL_RenderTextureRotated(renderer, texture, source, &dest, angleDegrees, &centre, SDL_FLIP_NONE);
}

void drawSheetCell(SDL_Renderer* renderer, SDL_Texture* texture, int cell, SDL_FPoint point, float size, float alpha,
                   float angleDegrees, SDL_FPoint pivot, int tint) {
    // Callers pass mark values straight in as the cell, so one outside the 2 x 2 sheet draws
    // nothing.
    if (!texture || cell < 0 || cell > 3) return;
    const SDL_FRect source = sheetCellSource(textureWidth(texture), cell);
    drawRotatedQuad(renderer, texture, &source, point, size, size, alpha, angleDegrees, pivot, tint);
}

// ox and oy are the canvas position of the map's top-left corner. Marks are painted before the
// shots, so collapses, soot and worm strikes lie over them.
void Graphics::drawGroundDecals(const Game& game, float ox, float oy, float tileSize, float alpha) {
    // Only these two sheets trigger loading. Ruins and paving may still be null afterwards, which
    // the code below tolerates by skipping their marks.
    if (!combatTextures[int(CombatTexture::Craters)] || !combatTextures[int(CombatTexture::Impacts)]) {
        loadCombatTextures();
    }
    SDL_Texture* craters = combatTextures[int(CombatTexture::Craters)];
    SDL_Texture* ruins = combatTextures[int(CombatTexture::Ruins)];
    SDL_Texture* paving = combatTextures[int(CombatTexture::Paving)];
    const int n = game.mapSize;
    // The visible cells plus a margin, since craters can sit off-centre and reach over their
    // cell's edge. With ox = -100 and tiles of 40 the first cell in view is 2 and x0 is 1. The
    // upper bounds are exclusive and capped at the map size.
    const int x0 = std::max(0, -int(ox / tileSize) - 1);
    const int x1 = std::min(n, int((1280 - ox) / tileSize) + 2);
    const int y0 = std::max(0, -int(oy / tileSize) - 1);
    const int y1 = std::min(n, int((viewHeight - oy) / tileSize) + 2);
    const SDL_FPoint middle{0.5f, 0.5f};

    for (int y = y0; y < y1 && game.hasMap(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const CellMark& mark = game.marks[size_t(game.cellIndex({x, y}))];
            if (mark.kind == NoMark || !game.isCellRevealed({x, y})) continue;
            const SDL_FRect cell{float(x) * tileSize + ox, float(y) * tileSize + oy, tileSize, tileSize};
            const SDL_FPoint centre{cell.x + tileSize / 2, cell.y + tileSize / 2};
            if (mark.kind == BrokenPaving) {
                const float v = markFadeIn(mark.tick, game.tick, alpha);
                // The angle depends on the cell, not on time, so it stays put from frame to frame:
                // -12 to 12 degrees, plus 18 when b is set. Cell (2, 3) gives 95 % 25 - 12 = 8, or
                // 26 with b.
                const float angle = float((13 * x + 23 * y) % 25 - 12) + (mark.b != 0 ? 18.0f : 0.0f);
                // The preceding stage fades out while the new one fades in and grows from 84% to
                // full size. Stage 0 has no predecessor to fade.
                if (mark.a != 0 && v < 1) {
                    drawSheetCell(renderer, paving, mark.a - 1, centre, tileSize, 1 - v, angle, middle, whiteTint);
                }
                drawSheetCell(renderer, paving, mark.a, centre, (0.84f + 0.16f * v) * tileSize, v, angle, middle,
                              whiteTint);
            } else if (mark.kind == Ruin) {
                SDL_FRect source;
                if (!ruins || !ruinPartSource(textureWidth(ruins), mark.a, mark.b, source)) continue;
                // This branch draws without drawRotatedQuad, so it clears whatever modulation the
                // sheet still carries.
                SDL_SetTextureAlphaMod(ruins, 255);
                SDL_SetTextureColorMod(ruins, 255, 255, 255);
                SDL_RenderTexture(renderer, ruins, &source, &cell);
            } else if (mark.kind >= SmallCrater && mark.kind <= LargeCrater) {
                // A repeatable pseudo-random value, 0..46, varies size, sheet cell and angle
                // without being stored. Cell (3, 2) with a = 100 and b = 50 gives 1069 % 47 = 35:
                // size factor 1.0425, angle 12, and sheet cell 1, or 3 on rock.
                const int a = (7 * mark.a + mark.b + 53 * y + 71 * x) % 47;
                const float full = (0.18f * float(mark.kind) + 0.2f) * tileSize * (0.92f + 0.0035f * float(a));
                const float grown = markFadeIn(mark.tick, game.tick, alpha);
                // Growth is quick at first and then slows: halfway through the fade this is
                // already 0.75.
                const float eased = 1 - (1 - grown) * (1 - grown);
                // The mark bytes place the crater inside its cell, 0 at the left or top edge and
                // 255 at the opposite one.
                const SDL_FPoint point{(float(x) + float(mark.a) / 255) * tileSize + ox,
                                       (float(y) + float(mark.b) / 255) * tileSize + oy};
                const int sheetCell = a % 2 + (game.isRock({x, y}) ? 2 : 0);
                drawSheetCell(renderer, craters, sheetCell, point, (0.58f + 0.42f * eased) * full, 0.95f * eased,
                              float(a - 23), middle, whiteTint);
            }
        }
    }

    for (const Shot& shot : game.shots) {
        // Ticks since the impact, negative while the shot is under way: elapsed 10 of 12 with
        // alpha 0.5 gives -1.5.
        const float t = float(shot.elapsed - shot.duration) + alpha;
        // Handled before the t < 0 test below, because a strike is also drawn while the worm is
        // still rising.
        if (shot.kind == WormBite && !shot.killEffect) {
            if (!shot.visible || !game.isValidEntity(shot.shooter)) continue;
            const Entity& worm = game.entities[size_t(shot.shooter)];
            if (worm.isAlive() && worm.isFree()) {
                drawWormStrike(game, shot, shot.toX * tileSize + ox, shot.toY * tileSize + oy, tileSize, t);
            }
            continue;
        }
        if (!shot.visible || !shot.killEffect || t < 0 || !game.isValidEntity(shot.target)) continue;
        const Entity& target = game.entities[size_t(shot.target)];
        if (!game.isVisible(target)) continue;
        const SDL_FPoint end{shot.toX * tileSize + ox, shot.toY * tileSize + oy};
        // The point is the centre of what is drawn, so a footprint may still show when its centre
        // is off the canvas; hence three tiles of slack.
        if (end.x < -3 * tileSize || end.x > 1280 + 3 * tileSize || end.y < -3 * tileSize ||
            end.y > viewHeight + 3 * tileSize) {
            continue;
        }
        if (target.isStructure) {
            // At 13 the progress reaches 1 and the opacity 0, so nothing is left to draw. Slabs
            // and walls have no sinking.
            if (target.type <= Slab2x2 || target.type == Wall || t >= 13) continue;
            const ItemStats& stats = game.statsOf(target);
            const int width = stats.width;
            const int height = stats.height;
            // The art size follows uiScale and not tileSize, so zooming the battlefield reuses the
            // same cached texture.
            const int pw = int(float(width) * 160 * uiScale);
            const int ph = int(float(height) * 160 * uiScale);
            if (pw < 1 || ph < 1) continue;
            SDL_Texture* art = artTexture("rom/building" + std::to_string(target.type), pw, ph, target.house, 0);
            const float u = collapseProgress(t);
            const SDL_FRect dest = collapseRect(end, float(width) * tileSize, float(height) * tileSize, u);
            // The building darkens towards red, ending at (105, 45, 25), while its opacity falls
            // slowly at first: 75% remains at half progress.
            SDL_SetTextureColorMod(art, Uint8(int(255 - 150 * u)), Uint8(int(255 - 210 * u)), Uint8(int(255 - 230 * u)));
            SDL_SetTextureAlphaMod(art, Uint8(int((1 - u * u) * 255)));
            SDL_RenderTexture(renderer, art, nullptr, &dest);
            // The texture belongs to the art cache and is shared; without this reset the next
            // building drawn from it would be dark and transparent.
            SDL_SetTextureColorMod(art, 255, 255, 255);
            SDL_SetTextureAlphaMod(art, 255);
        } else {
            // A unit taken by a sandworm leaves no soot. The index is checked first because the
            // shooter may no longer be a valid entity.
            const bool byWorm = game.isValidEntity(shot.shooter) && !game.entities[size_t(shot.shooter)].isStructure &&
                                game.entities[size_t(shot.shooter)].type == Sandworm;
            if (byWorm) continue;
            const float size = (target.type <= Saboteur ? 0.4f : 0.88f) * tileSize;
            // Opacity holds at 0.74 until 14 ticks after the impact, then falls evenly to nothing
            // at 26; at 20 it is 0.37.
            drawEffectSprite("soot", end.x, end.y, size, 0.74f * clamp01((26 - t) / 12), 0, 0x542619);
        }
    }
}

}  // namespace zerl
