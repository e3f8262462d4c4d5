#pragma once
// The mentor screens (HouseIntro, Briefing, Outcome, Debrief): their keys and
// the rectangles the click handler tests (the main and second keys are in
// app/hit_rects.h).

#include <SDL3/SDL_rect.h>

#include <array>
#include <string_view>

#include "app/app.h"
#include "app/hit_rects.h"

namespace zerl {

inline constexpr SDL_FRect outcomeKeyRect{442, 594, 396, 54};
inline constexpr SDL_FRect outcomeSceneRect{85, 65, 1110, 438};
// The Outcome title shows while the screen counter mod 24 is below 19.
inline constexpr int outcomeBlinkPeriod = 24;
inline constexpr int outcomeBlinkShown = 19;

// One key of a mentor screen; an empty label means no key.
struct MentorKey {
    SDL_FRect rect{};
    std::string_view label;
    int textPx = 0;
    int icon = 0;
    KeycapStyle style = KeycapStyle::Normal;
};

// The upper and lower keys of HouseIntro, Briefing and Debrief: only the
// skip key while the text is still typing.
std::array<MentorKey, 2> mentorKeys(ScreenState screen, bool finished, bool advice);

}  // namespace zerl
