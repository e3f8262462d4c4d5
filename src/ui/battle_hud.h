#pragma once
// The battle screen's heads-up display: the top bar with its keys and
// readouts, the selection block, and the texts they show. The keys the
// click handler tests are in app/hit_rects.h.

#include <SDL3/SDL.h>

#include <string>

#include "app/hit_rects.h"
#include "sim/game.h"

namespace zerl {

// The top bar's art; its keys are in app/hit_rects.h.
inline constexpr SDL_FRect topBarRect{0, 0, 1280, 64};

// The selection block and the readouts.
inline constexpr SDL_FRect selectionHouseRect{709, 5, 198, 51};
inline constexpr SDL_FRect selectionNameRect{709, 5, 199, 30};
inline constexpr SDL_FRect selectionStatusRect{709, 30, 199, 25};
inline constexpr SDL_FRect powerIconRect{913, 18, 26, 26};
inline constexpr SDL_FRect powerTextRect{940, 6, 81, 49};
inline constexpr SDL_FRect creditsIconRect{1045, 18, 27, 27};
inline constexpr SDL_FRect creditsTextRect{1077, 5, 179, 51};
inline constexpr SDL_FRect creditsWarningTextRect{1077, 9, 179, 25};
inline constexpr SDL_FRect storageWarningRect{1077, 33, 179, 18};

// The production key's progress bar at full length.
inline constexpr SDL_FRect productionBarRect{129, 46, 162, 4};

// The map cell under the pointer by the camera alone, without any test of
// what covers the map.
Cell pointerCell(float pointerX, float pointerY, float cameraX, float cameraY, float zoom, float viewHeight);

// The production key: its label, whether it is lit as Primary (a finished
// structure waits to be placed), and the filled share of its bar (< 0: no bar).
struct ProductionKey {
    std::string label = "СТРОИТЕЛЬСТВО";
    int px = 14;
    bool primary = false;
    float progress = -1;
};
ProductionKey productionKey(const Game& game);

// The palace's charge in whole percent while it recharges.
int palaceChargePercent(const Game& game, const Entity& palace);
// The status line of a selected entity.
std::string selectionStatusText(const Game& game, const Entity& e);
// The action key's label; empty when the placeholder is drawn instead.
std::string selectionActionLabel(const Game& game, const Entity& e);
// The action key's icon: repair for a structure that is neither repairing
// nor a palace.
int selectionActionIcon(const Entity& e);

// The power readout's text: "+" before a surplus.
std::string powerText(int balance);
// Credits shown with the roll, then the quota after a slash when there is one.
std::string creditsText(const Game& game);
// Silos are full and the credits have reached the storage.
bool storageWarning(const Game& game);

}  // namespace zerl
