#pragma once
// The battle benchmark's large battle: house 0's last mission with a full base
// and an army on two fronts against the Emperor, built through the game's own
// codes, production and placement so that it stands as a real game would.
// The benchmark driver builds it, keeps the army fighting and reports on it.

#include <array>
#include <string>
#include <string_view>

#include "sim/entity.h"
#include "sim/game.h"

namespace zerl {

// Built-in copies of the codes the fixture types; the benchmark must not
// depend on which codes a campaign's table happens to hold.
inline constexpr std::string_view stressMissionCode = "QUIBBLETON";  // house 0, mission 9
inline constexpr std::string_view stressRevealCode = "MIRTHQUAKE";
inline constexpr std::string_view stressCreditsCode = "GRANTWHEEL";

// Player units produced or spawned by the fixture, indexed by the number of
// player units (or, when the map is filled, the cell index) modulo 8.
inline constexpr std::array<int, 8> stressUnitMix = {HeavyTank, Launcher, Tank,     HeavyTank,
                                                     Devastator, Launcher, Tank, HeavyTank};

inline constexpr int stressFullMap = -1;
inline constexpr int stressMaxUnits = 250;

// Builds the fixture on the game; stressSize -1 fills the map, 0 takes the
// player's unit limit, 1..250 that many player units. Throws a runtime error
// with the failed step's text.
void setupStressFixture(Game& game, int stressSize);

// Sends every idle player vehicle at the nearest Emperor structure; with
// limitToNine only at one no further than 9.
void retargetIdleVehicles(Game& game, bool limitToNine);

// The benchmark's status line for the game, newline included.
std::string battleStatusLine(const Game& game, std::string_view label);

}  // namespace zerl
