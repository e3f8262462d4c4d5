#pragma once
// The marks a battle leaves on the ground (craters, ruins, broken paving) and
// the two quad painters that every effect shares: a rotated, tinted quad and
// a cell of a 2 x 2 combat sheet.

#include <SDL3/SDL.h>

namespace zerl {

// The source rectangle of cell 0..3 (top-left, top-right, bottom-left,
// bottom-right) of a 2 x 2 sheet of this width: a square of side
// (width / 12) * 6 centred in its quarter.
SDL_FRect sheetCellSource(int sheetWidth, int cell);

// The ruin image of a footprint in the ruins sheet: fixed regions for one
// and two cells wide and for wider ones two cells high, else sheet cell 3.
SDL_FRect ruinRegion(int sheetWidth, int width, int height);

// The part of the ruin image that one cell of a ruined footprint shows,
// from its mark bytes (a = 4 width + column, b = 4 height + row); false for
// bytes that name no footprint.
bool ruinPartSource(int sheetWidth, int markA, int markB, SDL_FRect& source);

// How far a fresh crater or paving change has shown: 1 for a mark without
// a tick, else over 4 ticks from its tick.
float markFadeIn(int markTick, int tick, float alpha);

// A destroyed structure's sinking, 0 until 2 ticks after its impact, 1 at
// 13; the rectangle it is drawn into, centred on the end point over its
// footprint of w x h, with the bottom edge kept where it stands.
float collapseProgress(float age);
SDL_FRect collapseRect(SDL_FPoint centre, float w, float h, float progress);

// pivot as fractions of w and h, placed on point; tint 0xRRGGBB. Leaves the
// texture's modulation set.
void drawRotatedQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* source, SDL_FPoint point, float w,
                     float h, float alpha, float angleDegrees, SDL_FPoint pivot, int tint);
void drawSheetCell(SDL_Renderer* renderer, SDL_Texture* texture, int cell, SDL_FPoint point, float size, float alpha,
                   float angleDegrees, SDL_FPoint pivot, int tint);

}  // namespace zerl
