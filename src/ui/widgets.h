#pragma once
// What every screen shares: the text colours, the house display tables, the
// look of the one button widget and the title background. Screens are
// painted in immediate mode at the rectangles the click handler tests
// (app/hit_rects.h).

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "app/hit_rects.h"
#include "render/graphics.h"

namespace zerl {

inline constexpr uint32_t goldText = 0xFFD57A;   // titles, values, highlights
inline constexpr uint32_t creamText = 0xFFEFD1;  // body text, hovered names

// By house 0..2.
inline constexpr std::array<const char*, 3> housePluralNames{"МОРВАТЕНЫ", "КАЛВЕРИНЫ", "ИЛЬВЕКСЫ"};
inline constexpr std::array<const char*, 3> housePictures{"rom/house0", "rom/house1", "rom/house2"};

// The pointer as a button sees it.
struct PointerState {
    float x = -1;
    float y = -1;
    float pressX = 0;
    float pressY = 0;
    bool leftDown = false;
};

// Everything App::drawButton draws, worked out from the pointer.
struct ButtonLook {
    bool hovered = false;
    bool pressed = false;
    KeycapStyle keycap = KeycapStyle::Normal;
    SDL_FRect keycapRect{};  // the rect as the caller passed it
    uint32_t textRgb = 0;
    uint32_t iconTint = 0;
    SDL_FRect iconRect{};  // empty without an icon
    SDL_FRect labelRect{};
    int textPx = 0;
};

ButtonLook buttonLook(SDL_FRect rect, std::string_view label, int textPx, int icon, KeycapStyle style, bool disabled,
                      const PointerState& pointer);

// Top-bar buttons are 47 high and sit at y 8 (9 while pressed).
constexpr bool isTopBarButton(const SDL_FRect& r) { return r.y <= 9 && r.h == 47; }

// "rom/orbit" and then "title" over the whole canvas.
void drawTitleBackground(Graphics& graphics);
// "THE BATTLE FOR QUESSAR" with its shadow, as the opening leaves it.
void drawTitleLine(Graphics& graphics);

}  // namespace zerl
