#pragma once
// Map positions, terrain classes and the distance measures every cell query
// shares.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zerl {

// A map position; x and y travel together as one 64-bit value (x low, y high).
struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr Cell noCell{-1, -1};

constexpr uint64_t packCell(Cell c) {
    return static_cast<uint32_t>(c.x) | (static_cast<uint64_t>(static_cast<uint32_t>(c.y)) << 32);
}
constexpr Cell unpackCell(uint64_t bits) {
    return {static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
}

// A point in cells (fractions allowed), as drawing and distances use it.
struct Float2 {
    float x = 0;
    float y = 0;
    friend constexpr bool operator==(const Float2&, const Float2&) = default;
};

// Terrain codes.
inline constexpr uint8_t sandTerrain = 127;
inline constexpr uint8_t pavedTerrain = 126;
inline constexpr uint8_t thinSpiceTerrain = 176;   // + edge mask
inline constexpr uint8_t thickSpiceTerrain = 192;  // + edge mask
inline constexpr uint8_t spiceBloomTerrain = 208;
inline constexpr uint8_t thinSpice = 9;
inline constexpr uint8_t thickSpice = 16;

constexpr bool isRockTerrain(int t) { return (t >= 60 && t <= 63) || (t >= 128 && t <= 143); }
constexpr bool isBoulderTerrain(int t) { return (t >= 96 && t <= 102) || (t >= 160 && t <= 175); }
constexpr bool isThickSpiceTerrain(int t) { return (t >= 68 && t <= 71) || (t >= 192 && t <= 207); }

// Larger axis plus half the smaller; for points in 1/256 cell.
constexpr int octagonalDistance(int dx, int dy) {
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    return std::max(ax, ay) + std::min(ax, ay) / 2;
}

constexpr int chebyshevDistance(Cell a, Cell b) {
    const int dx = a.x > b.x ? a.x - b.x : b.x - a.x;
    const int dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return std::max(dx, dy);
}

// The eight neighbours of a cell in the order every search tries them:
// N, E, S, W, NE, SE, SW, NW.
inline constexpr int neighbourDx[8] = {0, 1, 0, -1, 1, 1, -1, -1};
inline constexpr int neighbourDy[8] = {-1, 0, 1, 0, -1, 1, 1, -1};

struct Game;

// Edge mask of a spice cell: 8 west, 4 south, 2 east, 1 north neighbour holds
// spice (with thickOnly: thick spice).
int spiceNeighbourMask(Cell c, const Game& game, bool thickOnly);

// An idle turret's sweep: an eighth of a turn left, none or right now and
// then, paced in frames.
void stepRandomWander(uint32_t& rng, int& facing, int& timer, bool skip, int elapsed);

}  // namespace zerl
