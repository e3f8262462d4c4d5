#pragma once
// Ground movement: the per-step breadth-first search and the step timing.

#include <array>
#include <cstdint>

namespace zerl {

// The search's blocked grid, which is also its visited marks: index y × 64 + x
// on either map size; nonzero is blocked or visited.
inline constexpr int pathGridSide = 64;
using PathGrid = std::array<uint8_t, pathGridSide * pathGridSide>;

// One breadth-first search for the first step toward a goal box (a cell or a
// footprint), measured in Chebyshev cells: cells are accepted when they are
// not blocked and their terrain has none of stopMask's classes (1 boulders,
// 2 rock); the first accepted cell nearer than every earlier one gives the
// step, and one at stopDistance or nearer ends the search.
struct StepQuery {
    const PathGrid* blocked = nullptr;  // the start cell marked too
    const uint8_t* terrain = nullptr;   // the map's layer, y × mapSize + x
    int mapSize = 0;
    uint8_t stopMask = 0;
    int start = 0;  // grid index
    std::array<uint8_t, 8> order{};  // neighbour order, indices into N, E, S, W, NE, SE, SW, NW
    int goalX0 = 0, goalY0 = 0, goalX1 = 0, goalY1 = 0;
    int best = 0;  // the start's own distance
    int stopDistance = 0;
};

// The grid index of the chosen first step, or start when none. The queue
// search is the plain form; the row search reaches the same step by whole
// rows of bits and stops once no nearer cell is left to find.
int firstStepByQueue(const StepQuery& query);
int firstStepByRows(const StepQuery& query);

// Terrain classes that stop a mover, by terrain code: 1 boulders, 2 rock.
uint8_t terrainStopClasses(uint8_t terrain);

// The eight-way facing of a step vector.
int facingOfStep(int dx, int dy);

// Ticks a vehicle of the type takes to enter a cell.
int vehicleStepTime(int type, uint8_t terrain, bool onSlab, bool diagonal, bool turned);

}  // namespace zerl
