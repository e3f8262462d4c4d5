#pragma once
// The pieces of the battle view's frame that are plain functions of the game:
// the wall bitmap and wall shapes, the art key of a structure, the crags, the
// devastator's countdown blink, the construction blink and the camera shake.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "sim/cells.h"

namespace zerl {

struct Entity;
struct Game;
struct TransportMission;

// One byte per cell of a 64-cell map, index x + y × mapSize: 1 where a live
// wall stands.
using WallBitmap = std::array<uint8_t, 4096>;
WallBitmap wallBitmap(const Game& game);

// Walled orthogonal neighbours: 8 left, 4 below, 2 right, 1 above; outside
// the map counts as no wall.
int wallNeighbourMask(Cell c, const Game& game, const WallBitmap& walls);

// "rom/wall" + neighbour mask, "rom/turret" + direction (+ 8 for a rocket
// turret), else "rom/building" + type.
std::string buildingArtKey(const Game& game, const Entity& structure, const WallBitmap& walls);

// The outcrop drawn over a terrain code, -1 for none.
int cragVariant(int terrainCode);
// Side of crag variant 0..3 in cells.
inline constexpr std::array<float, 4> cragScales = {1.625f, 1.125f, 1.0f, 1.25f};
// The art key of rock outcrop 0..3 and its raster side at the UI scale.
std::string cragArtKey(int variant);
int cragSide(int variant, float uiScale);

// The devastator's warning blink while it counts down to its blast.
bool countdownFlashOn(const Entity& entity);

// A structure of this age since placement shows its construction art
// (finished art blinks in from age 39, and stays from 48).
bool constructionArtShown(int age);

// The house a transport mission's craft flies for: the house a drop of
// arrivals keeps in scriptRow, else its carried unit's, else its
// structure's; -1 when none of them names one.
int transportHouse(const Game& game, const TransportMission& mission);
// Unit type 26 for a delivery of new units, else the carryall.
int transportCraftType(const TransportMission& mission);

// The view's offset, whole canvas units, from destroyed structures in view
// during the 24 ticks after their impact.
SDL_Point cameraShake(const Game& game, float ox, float oy, float tileSize, float alpha, float viewHeight);

}  // namespace zerl
