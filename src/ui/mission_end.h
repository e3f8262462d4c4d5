#pragma once
// The screens that close a mission: the fly-over of the won battlefield, the
// results with their count-up, the next mission's code and the ending with
// the credits roll. Their one key, resultsKeyRect, is in app/hit_rects.h.

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/hit_rects.h"
#include "sim/game.h"

namespace zerl {

inline constexpr int flyOverFadeStart = 50;
// Milliseconds: the ending's picture changes at 1200, the roll starts at 2100.
inline constexpr int endingTintMs = 1200;
inline constexpr int endingRollStartMs = 2100;

// Aircraft i = -3..3 of the fly-over formation and its rotation in degrees.
struct FormationPlane {
    SDL_FRect rect{};
    double angle = 0;
};
std::array<FormationPlane, 7> flyOverFormation(int mission, int screenCounter, float alpha);
// The black over the fly-over from counter 50 on; 0 before.
int flyOverFadeAlpha(int screenCounter);

// "MM : SS" of a battle's ticks.
std::string battleTimeText(int tick);
// Spice harvested by all six houses' records, capped at 65000 as it is summed.
int harvestedByHouses(const Game& game);
// How far a results row has counted up: 0..1, row r starting 12 r ticks in.
float resultsCountUp(int screenCounter, int row);
// The report picture by mission mod 3.
std::string reportArtKey(int mission);
// The next mission's code for the player's house; empty outside missions 1..8.
std::string nextMissionCode(const Game& game);

// One credit line placed on the ending's roll.
struct CreditPlacement {
    std::string text;  // without its marker
    float y = 0;
    bool heading = false;
};
struct CreditsRoll {
    std::vector<CreditPlacement> shown;  // the lines inside the screen
    bool allPlaced = false;
    float endY = 0;  // y after the last placed line
    // Every line has scrolled more than 80 units past the top.
    bool finished() const { return allPlaced && endY < -80; }
};
CreditsRoll creditsRoll(const std::vector<std::string>& lines, int64_t ms);
// The ending's flash and darkening alphas at ms.
int endingFlashAlpha(int64_t ms);
int endingDarkAlpha(int64_t ms);

}  // namespace zerl
