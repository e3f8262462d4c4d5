#pragma once
// The title menu, the house choice and the pause menu: labels, icons and the
// rectangles that only the painters need; the keys' rectangles are the
// click handler's (app/hit_rects.h).

#include <SDL3/SDL_rect.h>

#include <array>
#include <string>

#include "app/hit_rects.h"
#include "render/graphics.h"

namespace zerl {

struct Audio;

// By the title menu's item (Continue, NewGame, Load, Password, Training, Quit).
inline constexpr int titleMenuItemCount = 6;
inline constexpr std::array<const char*, titleMenuItemCount> titleMenuLabels{
    "ПРОДОЛЖИТЬ", "НОВАЯ ИГРА", "ЗАГРУЗИТЬ", "ПАРОЛЬ", "ОБУЧЕНИЕ", "ВЫХОД"};
inline constexpr std::array<int, titleMenuItemCount> titleMenuIcons{1, 16, 18, 2, 4, 3};

// Continue is shown only while a valid save exists.
constexpr int titleMenuKeyCount(bool hasSave) { return hasSave ? titleMenuItemCount : titleMenuItemCount - 1; }
// The item behind the k-th of n shown keys.
constexpr int titleMenuItemAt(int k, int n) { return k + titleMenuItemCount - n; }

// House choice column c, below its picture.
constexpr SDL_FRect housePictureRect(int c) { return {148 + 342 * static_cast<float>(c), 185, 300, 286}; }
constexpr SDL_FRect houseKeycapRect(int c) { return {152 + 342 * static_cast<float>(c), 481, 292, 52}; }
constexpr SDL_FRect houseNameRect(int c) { return {148 + 342 * static_cast<float>(c), 481, 300, 52}; }

struct MenuKey {
    SDL_FRect rect;
    const char* label;
    int textPx;
    int icon;
    KeycapStyle style;
};

inline constexpr std::array<MenuKey, 8> pauseKeys{{
    {pauseResumeRect, "ПРОДОЛЖИТЬ", 19, 1, KeycapStyle::Primary},
    {pauseSaveRect, "СОХРАНИТЬ", 17, 17, KeycapStyle::Normal},
    {pauseLoadRect, "ЗАГРУЗИТЬ", 17, 18, KeycapStyle::Normal},
    {pausePasswordRect, "ВВЕСТИ ПАРОЛЬ", 17, 2, KeycapStyle::Normal},
    {pauseRestartRect, "НАЧАТЬ СНАЧАЛА", 17, 7, KeycapStyle::Normal},
    {pausePreviousTrackRect, "", 20, 11, KeycapStyle::Normal},
    {pauseNextTrackRect, "", 20, 12, KeycapStyle::Normal},
    {pauseMainMenuRect, "ГЛАВНОЕ МЕНЮ", 19, 8, KeycapStyle::Normal},
}};

// The current battle track's name between the two track keys.
inline constexpr SDL_FRect pauseTrackRect{444, 464, 392, 55};
inline constexpr SDL_FRect pauseTrackNameRect{454, 464, 372, 55};

// The name of the battleTrack-th (0..4) of the five battle tracks; empty when
// the tables name no such track.
const std::string& battleTrackName(const Audio& audio, int battleTrack);

}  // namespace zerl
