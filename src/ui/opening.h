#pragma once
// The opening: the maker's logo, a starfield with the maker's name, the orbit
// sliding in, three shuttles flying past and the title fading in. Every
// picture is a pure function of the opening frame (49.70146 a second).

#include <SDL3/SDL_rect.h>

#include <array>
#include <optional>
#include <span>

namespace zerl {

struct Graphics;

// x 0..320 maps to 4 × x canvas units, y 0..224 to y × 720 / 224; size is a
// quarter of the drawn width.
struct ShuttleKey {
    float frame;
    float x;
    float y;
    float size;
};

inline constexpr std::array<ShuttleKey, 11> firstShuttleFlight{{
    {1552, 52, -20, 96}, {1560, 72, 8, 86}, {1570, 104, 13, 72}, {1580, 129, 20, 31},
    {1590, 153, 31, 23}, {1600, 186, 46, 15}, {1610, 208, 57, 10}, {1620, 226, 66, 8},
    {1630, 242, 73, 5},  {1640, 248, 76, 3},  {1644, 249, 77, 0},
}};
inline constexpr std::array<ShuttleKey, 12> secondShuttleFlight{{
    {1641, 88, 247, 96}, {1646, 95, 205, 96}, {1650, 99, 202, 96}, {1660, 113, 179, 72},
    {1670, 125, 162, 31}, {1680, 136, 144, 23}, {1690, 151, 122, 15}, {1700, 162, 105, 10},
    {1710, 170, 93, 8},  {1720, 178, 83, 5},  {1730, 180, 78, 3},  {1734, 181, 77, 0},
}};
inline constexpr std::array<ShuttleKey, 12> thirdShuttleFlight{{
    {1730, 320, -24, 96}, {1735, 303, -5, 96}, {1740, 290, 13, 72}, {1750, 290, 29, 58},
    {1760, 289, 48, 31},  {1770, 280, 66, 23}, {1780, 268, 91, 15}, {1790, 261, 108, 9},
    {1800, 254, 122, 8},  {1810, 251, 134, 5}, {1820, 246, 138, 3}, {1824, 245, 140, 0},
}};
// The house whose colours each flight wears.
inline constexpr std::array<int, 3> shuttleFlightHouses{1, 0, 2};

inline constexpr float openingMusicStartFrame = 410;
inline constexpr float openingTitleFrame = 2020;  // the title art starts to fade in

// Where a flight's shuttle is drawn at the frame; none outside its keys
// (at the last key's frame it is gone).
std::optional<SDL_FRect> shuttleRect(std::span<const ShuttleKey> keys, float frame);

// Black's alpha over the logo, the starfield's fade-in and the maker's name.
int logoFadeAlpha(float frame);
int starfieldFadeAlpha(float frame);
int makerNameFadeAlpha(float frame);
// The orbit's left edge while it slides in.
float orbitOffset(float frame);
// The title art's alpha modulation 0..1 from frame 2020.
float titleFadeIn(float frame);

void drawShuttleFlight(Graphics& graphics, float frame, std::span<const ShuttleKey> keys, int house);
void drawOpening(Graphics& graphics, float frame);

}  // namespace zerl
