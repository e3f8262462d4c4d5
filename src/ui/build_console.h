#pragma once
// The building console over the battle: the grid of what a structure offers,
// the details and statistics of the chosen item and the order key. The click
// handler tests the same rectangles.

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "app/hit_rects.h"
#include "sim/game.h"

namespace zerl {

struct Graphics;

// The grid cells and the keys are in app/hit_rects.h.
inline constexpr SDL_FRect consoleArtRect{110, 40, 1060, 640};
// Inside the training pages the back and order keys sit higher.
inline constexpr float trainingConsoleKeyY = 560;
constexpr SDL_FRect consoleKeyRect(SDL_FRect key, bool training) {
    if (training) key.y = trainingConsoleKeyY;
    return key;
}

// The item the details show: the structure's own item on an information page
// (no options), none (-1) without a selection or for an index past the list,
// else the option at the index.
int consoleSelectedItem(const std::vector<int>& options, int ownItem, int selected);

// Rows of the statistics panel: four for a structure item (the footprint row
// below), three otherwise; pitch = 120 / rows.
int consoleStatRows(int item);

// Lamp phase 0..31 of a frame time in milliseconds.
int consoleLampPhase(uint64_t frameTicks);

// Lit segments (of 20) of a statistics bar; the magnitude of a negative value counts.
int statSegmentsLit(int value, int max);

// The power a structure shows on its information page: its rated output,
// scaled by its health when damaged but never below half.
int consolePowerShown(const ItemStats& stats, int hp, bool informationPage);

// " КЛЕТКА", " КЛЕТКИ" or " КЛЕТОК" after a cell count.
std::string cellCountWord(int cells);

// The label of the order key for an item, and whether the key is disabled.
struct OrderKey {
    std::string label;
    int icon = 5;
    bool disabled = false;
};
OrderKey consoleOrderKey(const Game& game, int structure, int item);

// A carryall bringing starport goods to the structure, drawn as its line of text.
std::string starportDeliveryText(const TransportMission& m);
bool isStarportDelivery(const TransportMission& m, int structure);

// One statistics row of the console's panel.
void drawStatRow(Graphics& graphics, int rows, int row, int icon, const std::string& caption, int value, int max,
                 uint32_t rgb);
// One indicator lamp.
void drawStatusLed(Graphics& graphics, float x, float y, uint32_t rgb, bool lit);

}  // namespace zerl
