/*
 * Draws the radar panel and holds the geometry behind it. Terrain is merged into runs per class
 * and filled in batches, then come the marks, the burst of noise that follows radarChangedTick,
 * and last the outline of the camera's view, which so stays visible above the noise. Availability
 * decides between terrain and a dark panel; the noise runs in either case.
 */
#include "ui/radar.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"

namespace zerl {

namespace {

constexpr int noiseTicks = 54;
constexpr int noiseMaxHalf = 77;  // half the radar's height
constexpr int noiseCellWidth = 4;
constexpr int noiseRowPitch = 3;
constexpr uint32_t noiseSeedFactor = 0x9E3779B1u;

// Rounds borders rather than sizes, so neighbours share an edge without gaps: a 100-unit panel
// with 64 cells puts cell 0 at 0..2 and cell 1 at 2..3.
float radarEdge(int cell, float step) { return std::round(static_cast<float>(cell) * step); }

}  // namespace

int radarTerrainClass(const Game& game, Cell c) {
    // Tested first, so hidden rock or spice does not show.
    if (!game.isCellRevealed(c)) return RadarUnexplored;
    if (game.isRock(c)) return RadarRock;
    if (game.spice[static_cast<size_t>(game.cellIndex(c))] != 0) return RadarSpice;
    return RadarSand;
}

SDL_FRect radarCellsRect(const SDL_FRect& rect, int mapSize, int x0, int y0, int x1, int y1) {
    if (mapSize <= 0) return {rect.x, rect.y, 0, 0};
    const float s = rect.w / static_cast<float>(mapSize);
    const float left = radarEdge(x0, s);
    const float top = radarEdge(y0, s);
    return {left + rect.x, top + rect.y, radarEdge(x1, s) - left, radarEdge(y1, s) - top};
}

void fillRadarRuns(const Game& game, const SDL_FRect& rect, RadarRuns& runs) {
    // Done before the size check, so a game without a map leaves no old runs.
    for (std::vector<SDL_FRect>& list : runs) list.clear();
    const int n = game.mapSize;
    if (n <= 0) return;
    for (int y = 0; y < n; ++y) {
        int previous = -1;
        int start = 0;
        for (int x = 0; x <= n; ++x) {
            // The extra column n stands for no class, which closes the row's last run without
            // reading outside the map. Sand, sand, rock gives runs 0..2 and 2..3.
            const int cls = x == n ? -1 : radarTerrainClass(game, {x, y});
            if (cls == previous) continue;
            if (previous >= 0) runs[static_cast<size_t>(previous)].push_back(radarCellsRect(rect, n, start, y, x, y + 1));
            previous = cls;
            start = x;
        }
    }
}

bool radarAvailable(const Game& game) {
    if (!game.playerHasStructure(Radar)) return false;
    const PowerBalance power = game.powerBalance();
    return power.produced >= power.consumed;
}

int radarNoiseHalfHeight(int tick, int changedTick) {
    // Unsigned, so a change tick later than tick wraps to a huge distance and counts as no noise.
    const uint32_t d = static_cast<uint32_t>(tick) - static_cast<uint32_t>(changedTick);
    if (d >= static_cast<uint32_t>(noiseTicks)) return -1;
    const int age = static_cast<int>(d);
    // Opens by 5 a tick, holds at 77 and closes: age 3 gives 15, age 16 gives 77, age 53 gives 5.
    // Age 0 gives 0, which still differs from the -1 for none.
    return std::min({noiseMaxHalf, 5 * age, 5 * (noiseTicks - age)});
}

int radarNoiseGrey(uint32_t& state, int row) {
    state = state * 1664525u + 1013904223u;
    // The top byte scaled by 7/8 or 5/8: odd rows reach 223, even ones 159.
    return static_cast<int>(((state >> 24) * (row % 2 != 0 ? 7u : 5u)) >> 3);
}

RadarViewSpan radarViewSpan(int mapSize, float cameraX, float cameraY, float zoom, float viewHeight) {
    // Without a map there is nothing to outline; a zero span keeps the rects finite.
    if (mapSize <= 0 || zoom <= 0) return {};
    const auto n = static_cast<float>(mapSize);
    const float s = radarSide / n;
    const float hx = 640 / zoom;
    // Middle between 56 and the bottom: a height of 720 gives 388, and so 332 / zoom cells to
    // either side.
    const float top = (viewHeight + 56) * 0.5f;
    const float hy = (viewHeight - top) / zoom;
    auto edge = [&](float v) { return std::round(s * std::clamp(v, 0.0f, n)); };
    return {edge(cameraX - hx), edge(cameraY - hy), edge(cameraX + hx), edge(cameraY + hy)};
}

void App::drawRadar() {
    const bool available = radarAvailable(game);

    graphics.outlineRect(radarFrame, 0x101220, 4);
    graphics.outlineRect(radarFrame, radarHouseColor(game.playerHouse), 2);

    if (!available) {
        graphics.fillRect(radarRect, 0x02030A, 196);
    } else {
        fillRadarRuns(game, radarRect, radarRuns);
        for (size_t c = 0; c < radarRuns.size(); ++c) {
            const std::vector<SDL_FRect>& list = radarRuns[c];
            if (list.empty()) continue;
            const SDL_Color colour = radarClassColors[c];
            SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
            SDL_RenderFillRects(renderer, list.data(), static_cast<int>(list.size()));
        }
    }

    forEachRadarMark(game, radarRect, available,
                     [this](const SDL_FRect& mark, uint32_t rgb) { graphics.fillRect(mark, rgb, 255); });

    const int half = radarNoiseHalfHeight(game.tick, game.radarChangedTick);
    if (half >= 0) {
        graphics.fillRect(radarRect, 0x010509, 210);
        // Seeded by the tick, so redrawing within one tick repeats the same picture.
        uint32_t state = static_cast<uint32_t>(game.tick) * noiseSeedFactor;
        int height = 2 * half;
        // height is what remains, which trims the last strip: half 5 gives rows at 72, 75, 78 and
        // 81 with heights 3, 3, 3 and 1.
        for (int r = noiseMaxHalf - half; r < noiseMaxHalf + half; r += noiseRowPitch, height -= noiseRowPitch) {
            for (int x = 0; x < static_cast<int>(radarSide); x += noiseCellWidth) {
                const int grey = radarNoiseGrey(state, r);
                const SDL_FRect cell{radarRect.x + static_cast<float>(x), radarRect.y + static_cast<float>(r),
                                     static_cast<float>(std::min(static_cast<int>(radarSide) - x, noiseCellWidth)),
                                     static_cast<float>(std::min(height, noiseRowPitch))};
                graphics.fillRect(cell, static_cast<uint32_t>(grey) * 0x010101u, 255);
            }
        }
        if (half < noiseMaxHalf) graphics.fillRect({radarRect.x, radarRect.y + 76, radarSide, 3}, 0xEBFAFF, 255);
    }

    const RadarViewSpan view = radarViewSpan(game.mapSize, cameraX, cameraY, zoom, viewHeight());
    graphics.outlineRect({view.x0 + radarRect.x - 1, view.y0 + radarRect.y - 1, view.x1 - view.x0 + 2, view.y1 - view.y0 + 2},
                         0x0B0D16, 1);
    graphics.outlineRect({view.x0 + radarRect.x, view.y0 + radarRect.y, view.x1 - view.x0, view.y1 - view.y0}, 0xFFFFFF, 1);
}

}  // namespace zerl
