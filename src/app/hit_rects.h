#pragma once
// The keys of every screen that the click handler tests, in canvas units.
// The painters draw the same rectangles; a point is inside when
// x <= px < x + w and y <= py < y + h.

#include <SDL3/SDL_rect.h>

#include <array>

namespace zerl {

constexpr bool hits(const SDL_FRect& r, float x, float y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The battle's top bar: clicks above it are interface clicks, below it map clicks.
inline constexpr float topBarHeight = 64;

// Quit prompt and Confirm dialog.
inline constexpr SDL_FRect confirmNoRect{403, 394, 229, 50};
inline constexpr SDL_FRect confirmYesRect{648, 394, 229, 50};

// Title menu: the k-th of n shown keys, centred 192 apart about x 640.
constexpr SDL_FRect titleMenuKeyRect(int k, int n) {
    return {(static_cast<float>(k) - static_cast<float>(n - 1) / 2.0f) * 192.0f + 548.0f, 640, 184, 44};
}

// House choice: column c shows house houseColumnOrder[c].
inline constexpr std::array<int, 3> houseColumnOrder = {1, 2, 0};
constexpr SDL_FRect houseColumnRect(int c) { return {148.0f + 342.0f * static_cast<float>(c), 185, 300, 348}; }
inline constexpr SDL_FRect houseBackRect{442, 590, 396, 54};

// Training key row.
inline constexpr SDL_FRect trainingBackRect{26, 646, 175, 54};
inline constexpr SDL_FRect trainingPauseRect{212, 646, 190, 54};
inline constexpr SDL_FRect trainingNextRect{413, 646, 180, 54};
inline constexpr SDL_FRect trainingMenuRect{1060, 646, 194, 54};
// Any click above this line turns the page.
inline constexpr float trainingPageClickBottom = 630;

// Password screen: keys 0..25 are the letters, 26 erases.
inline constexpr int passwordKeyCount = 27;
inline constexpr int passwordEraseKey = 26;
constexpr SDL_FRect passwordKeyRect(int i) {
    return {211.0f + 96.0f * static_cast<float>(i % 9), 295.0f + 78.0f * static_cast<float>(i / 9), 90, 68};
}
inline constexpr SDL_FRect passwordEnterRect{442, 545, 396, 54};
inline constexpr SDL_FRect passwordBackRect{442, 610, 396, 54};

// Save and load slots.
constexpr SDL_FRect saveSlotRect(int i) { return {365, 193.0f + 113.0f * static_cast<float>(i), 550, 104}; }
constexpr SDL_FRect slotDeleteRect(int i) { return {855, 222.0f + 113.0f * static_cast<float>(i), 46, 46}; }
inline constexpr SDL_FRect saveLoadBackRect{377, 552, 526, 54};

// Mentor screens: the main key and the second key below it.
inline constexpr SDL_FRect mentorMainKeyRect{823, 578, 370, 56};
inline constexpr SDL_FRect mentorSecondKeyRect{823, 644, 370, 56};

// Pause menu.
inline constexpr SDL_FRect pauseResumeRect{377, 186, 526, 43};
inline constexpr SDL_FRect pauseSaveRect{377, 233, 258, 43};
inline constexpr SDL_FRect pauseLoadRect{645, 233, 258, 43};
inline constexpr SDL_FRect pausePasswordRect{377, 280, 258, 43};
inline constexpr SDL_FRect pauseRestartRect{645, 280, 258, 43};
inline constexpr SDL_FRect pauseEffectsRowRect{379, 340, 522, 53};
inline constexpr SDL_FRect pauseMusicRowRect{379, 396, 522, 53};
inline constexpr SDL_FRect pausePreviousTrackRect{377, 464, 61, 55};
inline constexpr SDL_FRect pauseNextTrackRect{842, 464, 61, 55};
inline constexpr SDL_FRect pauseMainMenuRect{377, 552, 526, 54};

// Results and NextPassword share one key.
inline constexpr SDL_FRect resultsKeyRect{55, 548, 378, 54};
inline constexpr SDL_FRect objectivesBackRect{377, 536, 526, 51};

// Building console.
inline constexpr int buildCellCount = 15;
constexpr SDL_FRect buildCellRect(int i) {
    return {148.0f + 161.0f * static_cast<float>(i % 3), 134.0f + 96.0f * static_cast<float>(i / 3), 159, 94};
}
inline constexpr SDL_FRect consoleRepairRect{460, 80, 163, 34};
inline constexpr SDL_FRect consoleStopRect{629, 80, 135, 34};
inline constexpr SDL_FRect consoleBackRect{665, 582, 164, 61};
inline constexpr SDL_FRect consoleOrderRect{841, 582, 234, 61};

// Battle top bar.
inline constexpr SDL_FRect topBarMenuRect{8, 8, 107, 47};
inline constexpr SDL_FRect topBarBuildRect{121, 8, 178, 47};
inline constexpr SDL_FRect topBarCancelRect{305, 8, 101, 47};
inline constexpr SDL_FRect topBarActionRect{412, 8, 135, 47};
inline constexpr SDL_FRect topBarMissionRect{553, 8, 135, 47};

}  // namespace zerl
