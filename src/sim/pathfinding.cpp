/*
 * Chooses the next cell for a ground unit by breadth-first search and sets how many ticks the step
 * takes. stepTowards marks the cells other entities block, hands a fixed goal to the row search or
 * measures spice and moving targets cell by cell itself, then moves the unit and starts its
 * countdown. redirectMidStep runs stepTowards again from the cell a moving unit is drawn over, and
 * airliftIfUnreachable floods the map to tell whether a vehicle is shut in by its own side's
 * buildings. Search grids have rows of 64 cells, while terrain and spice have rows of mapSize, so
 * the two kinds of index must not be mixed.
 */
#include "sim/pathfinding.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sim/game.h"

namespace zerl {

namespace {

// The values are the first index of vehicleTicks, so they must stay in the order of that table's
// rows.
enum TerrainClass { OpenGround = 0, RockGround = 1, SoftGround = 2, PavedGround = 3 };

// Ticks per cell of vehicle types 7..17, by terrain class, then straight or diagonal.
constexpr int vehicleTicks[4][2][11] = {
    {{17, 17, 21, 26, 45, 17, 15, 15, 15, 17, 25}, {21, 21, 21, 27, 52, 21, 16, 16, 16, 19, 26}},
    {{15, 15, 15, 20, 32, 15, 15, 15, 15, 13, 20}, {15, 15, 15, 21, 34, 15, 15, 15, 15, 15, 21}},
    {{15, 15, 15, 20, 33, 15, 15, 15, 15, 13, 23}, {16, 16, 16, 21, 35, 16, 16, 16, 18, 16, 24}},
    {{14, 14, 14, 14, 21, 14, 14, 14, 14, 13, 15}, {15, 15, 15, 15, 23, 15, 15, 15, 15, 14, 17}},
};

// Ticks per cell of infantry types 2..5.
constexpr int infantryRockTicks[4] = {60, 36, 40, 24};
// Both of these tables are read by type minus InfantrySquad, and just off rock; on rock the step
// costs the same straight or diagonal.
constexpr int infantryStraightTicks[4] = {80, 40, 60, 30};
constexpr int infantryDiagonalTicks[4] = {90, 50, 60, 30};

// Ticks of a harvester turning onto its spice cell, by the turn in eighths (0..4).
constexpr int harvesterTurnStraightTicks[5] = {16, 27, 33, 40, 52};
constexpr int harvesterTurnDiagonalTicks[5] = {17, 28, 35, 41, 53};

int sign(int v) { return (v > 0) - (v < 0); }

// Terrain that stops movers, by code: bit 1 for vehicles and worms (boulders),
// bit 2 for worms only (rock).
constexpr std::array<uint8_t, 256> terrainStops = [] {
    std::array<uint8_t, 256> stops{};
    // A code that is both boulder and rock would hold 3. The table covers all 256 codes, so a
    // terrain byte can index it without a range check.
    for (int t = 0; t < 256; ++t) stops[static_cast<size_t>(t)] = (isBoulderTerrain(t) ? 1 : 0) | (isRockTerrain(t) ? 2 : 0);
    return stops;
}();

// The row stride is 64 even on a smaller map: cell (5, 2) is 2 * 64 + 5 = 133. Nothing is range
// checked here, so callers clip x and y first.
int gridIndex(int x, int y) { return y * pathGridSide + x; }

}  // namespace

// Facings run clockwise in 256ths of a turn, from 0 for up, with y growing downward. A vector
// counts as straight when one part is less than half the other: (3, 1) gives 64, but (2, 1) gives
// the diagonal 96. A zero vector falls through to 224, so callers that need a real direction must
// rule it out first.
int facingOfStep(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    if (2 * ax < ay) return dy <= 0 ? 0 : 128;
    if (2 * ay < ax) return dx <= 0 ? 192 : 64;
    if (dx <= 0) return dy <= 0 ? 224 : 160;
    return dy <= 0 ? 32 : 96;
}

// The clamp keeps the column index within 0..10 for a type outside the table. A Launcher, the
// first column, going straight over open ground takes 17 ticks, or 22 if it also turned.
int vehicleStepTime(int type, uint8_t terrain, bool onSlab, bool diagonal, bool turned) {
    type = std::clamp(type, static_cast<int>(Launcher), static_cast<int>(MobileBase));
    const bool rock128 = terrain >= 128 && terrain <= 143;
    // Within 128..143 the low four bits decide: 131 has two of them set and is rough, while 129
    // has one and stays open ground.
    const bool roughRock = rock128 && std::popcount(static_cast<unsigned>(terrain & 15)) >= 2;
    TerrainClass ground = OpenGround;
    // The slab test comes first, so a slab laid on rough rock is timed as paved ground.
    if (onSlab || terrain == pavedTerrain) {
        ground = PavedGround;
    } else if (roughRock) {
        ground = RockGround;
    } else if ((terrain >= 144 && terrain <= 159) || (terrain >= 176 && terrain <= 207)) {
        ground = SoftGround;
    }
    int ticks = vehicleTicks[ground][diagonal ? 1 : 0][type - Launcher];
    // A jeep bounces over flat rock.
    if (ground == OpenGround && type == Jeep && ((terrain >= 60 && terrain <= 63) || rock128)) ticks += 5;
    if (turned) ticks += type == Harvester ? 4 : 5;
    return ticks;
}


uint8_t terrainStopClasses(uint8_t terrain) { return terrainStops[terrain]; }

namespace {

// The goal edges are inclusive, and a cell inside the box has distance 0. With columns 10..12 and
// the row inside the box, x = 7 gives 3.
int boxDistance(int x, int y, const StepQuery& q) {
    const int dx = x < q.goalX0 ? q.goalX0 - x : std::max(x - q.goalX1, 0);
    const int dy = y < q.goalY0 ? q.goalY0 - y : std::max(y - q.goalY1, 0);
    return std::max(dx, dy);
}

using RowBits = std::array<uint64_t, pathGridSide>;

// Bit x stands for column x. A bit pushed past column 63 drops off, and one pushed to column n of
// a smaller map is removed later, when the row is masked with the open cells.
uint64_t spreadRow(uint64_t r) { return r | (r << 1) | (r >> 1); }

// The smallest horizontal distance from the box's columns to a set bit.
int nearestColumn(uint64_t bits, int x0, int x1) {
    // The box may lie partly or wholly off the map, so its edges are clamped for the masks. The
    // cases for lo of 0 or 64 and hi of -1 or 63 are split off because shifting a 64-bit value by
    // 64 or by a negative count is undefined.
    const int lo = std::clamp(x0, 0, 64);
    const int hi = std::clamp(x1, -1, 63);
    const uint64_t below = lo == 0 ? 0 : bits & (lo >= 64 ? ~0ull : (1ull << lo) - 1);
    const uint64_t above = hi >= 63 ? 0 : hi < 0 ? bits : bits & ~((2ull << hi) - 1);
    const uint64_t inside = bits & ~below & ~above;
    if (inside != 0 && hi >= lo) return 0;
    int best = 1 << 20;
    // The highest bit left of the box and the lowest bit right of it are the two candidates. With
    // bits at columns 3 and 20 and a box over 8..9 they are 8 - 3 = 5 and 20 - 9 = 11, so the
    // answer is 5.
    if (below != 0) best = std::min(best, x0 - (63 - std::countl_zero(below)));
    if (above != 0) best = std::min(best, std::countr_zero(above) - x1);
    return best;
}

}  // namespace

int firstStepByQueue(const StepQuery& q) {
    // The search works on a copy because it writes its visited marks into the grid. A cell is
    // marked before it is queued and the caller has marked the start, so no cell enters twice and
    // the queue cannot overflow.
    PathGrid grid = *q.blocked;
    const int n = q.mapSize;
    uint16_t queue[pathGridSide * pathGridSide];
    uint16_t firstStep[pathGridSide * pathGridSide];
    int head = 0;
    int tail = 0;
    queue[tail++] = static_cast<uint16_t>(q.start);
    // Starting from the start's own distance means a step is chosen just when it leads to a
    // strictly nearer cell; otherwise the start comes back.
    int best = q.best;
    int chosen = q.start;
    while (head < tail) {
        const int current = queue[head++];
        const int cx = current & (pathGridSide - 1);
        const int cy = current / pathGridSide;
        for (int k : q.order) {
            const int nx = cx + neighbourDx[k];
            const int ny = cy + neighbourDy[k];
            if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
            const int next = gridIndex(nx, ny);
            if (grid[static_cast<size_t>(next)] != 0) continue;
            // Marking comes before the terrain test, so a cell that stops this mover is not looked
            // at again from its other neighbours.
            grid[static_cast<size_t>(next)] = 1;
            if ((terrainStops[q.terrain[ny * n + nx]] & q.stopMask) != 0) continue;
            // A neighbour of the start begins a path of its own, and a later cell inherits the
            // first step of the cell it was reached from. The answer is thus known without walking
            // the path back.
            const int first = current == q.start ? next : firstStep[current];
            firstStep[next] = static_cast<uint16_t>(first);
            queue[tail++] = static_cast<uint16_t>(next);
            const int distance = boxDistance(nx, ny, q);
            if (distance < best) {
                best = distance;
                chosen = first;
                if (distance <= q.stopDistance) return chosen;
            }
        }
    }
    return chosen;
}

// The queue search visits the cells depth by depth, and within a depth in the
// order of the start's neighbours that their paths begin with; so every depth
// is a set of rows per first step, taken in that order.
int firstStepByRows(const StepQuery& q) {
    const int n = q.mapSize;
    // A full-width map needs its own case, since shifting by 64 is undefined.
    const uint64_t columns = n >= 64 ? ~0ull : (1ull << n) - 1;
    // The cells a search may accept, row by row, worked out as rows are met.
    RowBits openRows;
    // Bit y says that openRows[y] has been filled. The array itself starts uninitialised, so it
    // must be read through open() alone.
    uint64_t rowsKnown = 0;
    auto open = [&](int y) {
        const uint64_t flag = 1ull << y;
        if ((rowsKnown & flag) == 0) {
            rowsKnown |= flag;
            const uint8_t* row = q.terrain + y * n;
            const uint8_t* marks = q.blocked->data() + y * pathGridSide;
            uint64_t bits = 0;
            for (int x = 0; x < n; ++x) {
                const bool enters = marks[x] == 0 && (terrainStops[row[x]] & q.stopMask) == 0;
                bits |= static_cast<uint64_t>(enters) << x;
            }
            openRows[static_cast<size_t>(y)] = bits & columns;
        }
        return openRows[static_cast<size_t>(y)];
    };
    auto rowDistance = [&](int y) { return y < q.goalY0 ? q.goalY0 - y : std::max(y - q.goalY1, 0); };

    // No accepted cell can lie nearer the goal than the nearest open cell;
    // rows are taken outward from the goal until none can be nearer.
    int floorDistance = 2 * n;
    // Rows that cross the goal box come first, because there the distance is purely horizontal.
    for (int y = std::max(q.goalY0, 0); y <= std::min(q.goalY1, n - 1); ++y) {
        if (const uint64_t bits = open(y)) floorDistance = std::min(floorDistance, nearestColumn(bits, q.goalX0, q.goalX1));
    }
    // A row r away holds no cell nearer than r, so the loop ends once r reaches the best found. If
    // an open cell lies 4 columns off in the box's own rows, just r = 1 to 3 are looked at.
    for (int r = 1; r < floorDistance && (q.goalY0 - r >= 0 || q.goalY1 + r < n); ++r) {
        for (int y : {q.goalY0 - r, q.goalY1 + r}) {
            if (y < 0 || y >= n) continue;
            if (const uint64_t bits = open(y)) {
                floorDistance = std::min(floorDistance, std::max(r, nearestColumn(bits, q.goalX0, q.goalX1)));
            }
        }
    }
    int best = q.best;
    int chosen = q.start;
    // No open cell is nearer than the start itself, so the search could not find a step and is
    // skipped.
    if (best <= floorDistance) return chosen;
    // A cell at the floor distance cannot be beaten, so reaching it ends the search as well as the
    // asked distance does. The floor ignores whether that cell can be reached; if it cannot, the
    // loop below runs until all frontiers die out.
    const int stopDistance = std::max(q.stopDistance, floorDistance);

    // All cells at the current depth whose paths begin with the same step. A group with lo above
    // hi has died out. The start has eight neighbours, so eight groups are enough.
    struct Group {
        int first;  // grid index of the step that its paths begin with
        RowBits frontier;
        int lo, hi;  // rows of the frontier
    };
    std::array<Group, 8> groups;
    int groupCount = 0;
    RowBits visited{};
    const int sx = q.start & (pathGridSide - 1);
    const int sy = q.start / pathGridSide;
    visited[static_cast<size_t>(sy)] |= 1ull << sx;
    for (int k : q.order) {
        const int nx = sx + neighbourDx[k];
        const int ny = sy + neighbourDy[k];
        if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
        const uint64_t bit = 1ull << nx;
        if ((visited[static_cast<size_t>(ny)] & bit) != 0) continue;
        visited[static_cast<size_t>(ny)] |= bit;
        if ((open(ny) & bit) == 0) continue;
        // Groups are stored in the order of q.order and later grown in that order. This decides
        // which first step wins a tie, so they must not be sorted or compacted differently.
        Group& g = groups[static_cast<size_t>(groupCount++)];
        g.first = gridIndex(nx, ny);
        g.frontier = RowBits{};
        g.frontier[static_cast<size_t>(ny)] = bit;
        g.lo = g.hi = ny;
        const int distance = boxDistance(nx, ny, q);
        if (distance < best) {
            best = distance;
            chosen = g.first;
            if (distance <= stopDistance) return chosen;
        }
    }

    bool growing = groupCount > 0;
    while (growing) {
        growing = false;
        // One pass over the groups is one depth of the search. The visited rows are shared, so an
        // earlier group claims a cell that two groups reach at the same depth, just as the earlier
        // queue entry would.
        for (int i = 0; i < groupCount; ++i) {
            Group& g = groups[static_cast<size_t>(i)];
            if (g.lo > g.hi) continue;
            const int lo = std::max(g.lo - 1, 0);
            const int hi = std::min(g.hi + 1, n - 1);
            int newLo = hi + 1;
            int newHi = lo - 1;
            int nearest = best;
            // Rows are overwritten in place from top to bottom, so the old value of the row above
            // has to be carried along. The row below has not been replaced yet and can still be
            // read directly.
            uint64_t previous = 0;  // the old frontier row above y
            for (int y = lo; y <= hi; ++y) {
                const uint64_t here = g.frontier[static_cast<size_t>(y)];
                const uint64_t below = y + 1 <= g.hi ? g.frontier[static_cast<size_t>(y + 1)] : 0;
                const uint64_t around = spreadRow(previous) | spreadRow(here) | spreadRow(below);
                previous = here;
                // Rows with nothing around them are not passed to open(), which avoids working out
                // map rows the search never touches.
                const uint64_t reached = around == 0 ? 0 : around & open(y) & ~visited[static_cast<size_t>(y)];
                g.frontier[static_cast<size_t>(y)] = reached;
                if (reached == 0) continue;
                visited[static_cast<size_t>(y)] |= reached;
                newLo = std::min(newLo, y);
                newHi = y;
                const int dy = rowDistance(y);
                // The distance is the larger of the row and column parts, so a row already as far
                // off as the nearest cell cannot improve on it.
                if (dy < nearest) nearest = std::min(nearest, std::max(dy, nearestColumn(reached, q.goalX0, q.goalX1)));
            }
            g.lo = newLo;
            g.hi = newHi;
            if (newLo <= newHi) growing = true;
            // The comparison is strict: at equal distance the group that got there first keeps the
            // choice.
            if (nearest < best) {
                best = nearest;
                chosen = g.first;
                if (best <= stopDistance) return chosen;
            }
        }
    }
    return chosen;
}

// Returns true once a step or a lunge has begun, and false when the unit is near enough, boxed in
// or finds no nearer cell. When seeking spice the passed goal is replaced, and e's destination may
// have been rewritten even if the result is false.
bool Game::stepTowards(Entity& e, Cell goal, int range, bool seekSpice) {
    if (!hasMap() || e.isStructure) return false;
    if (!seekSpice && !isInMap(goal)) return false;
    const Cell start = e.cell();
    if (!isInMap(start) || isBoxedIn(e)) return false;

    // With a range of at least 1, an entity standing on the goal cell makes its whole footprint
    // the goal, so a unit stops beside a building rather than measuring to one of its cells.
    const int goalObject = range >= 1 ? entityAt(goal, false) : -1;
    const Entity* target = isValidEntity(e.target) ? &entities[static_cast<size_t>(e.target)] : nullptr;
    const bool chasing = range >= 2 && target != nullptr && target->x == goal.x && target->y == goal.y;
    const bool closing = chasing && e.mode == Hunt && !e.moveOrdered && target->isStructure;
    // A hunter without a move order walks right up to a structure: a weapon range of 3 is cut to 1
    // here, so the early return below no longer stops it 3 cells out.
    if (closing) range = 1;
    // The order of the tests matters. Closing implies chasing, so it must be asked first or the
    // structure would be measured with distanceToEntity.
    auto goalDistance = [&](Cell c) {
        if (closing) return footprintDistance(c, *target);
        if (chasing) return distanceToEntity({static_cast<float>(c.x), static_cast<float>(c.y)}, *target);
        if (goalObject < 0) return chebyshevDistance(c, goal);
        return footprintDistance(c, entities[static_cast<size_t>(goalObject)]);
    };
    if (!seekSpice && goalDistance(start) <= range) return false;

    // Who blocks whom: aircraft and slabs nobody, worms only worms, other
    // units only non-worms; infantry this mover may crush is prey, not a wall.
    PathGrid grid;
    grid.fill(0);
    const bool moverIsWorm = e.type == Sandworm;
    const bool moverCrushes = (e.type >= Launcher && e.type <= UltraTank) || e.type == Harvester || e.type == MobileBase;
    bool preyAdjacent = false;
    for (const Entity& o : entities) {
        if (!o.isAlive() || !o.isFree()) continue;
        if (o.isStructure) {
            if (o.type == Slab || o.type == Slab2x2) continue;
        } else {
            if (isAircraftType(o.type) || (o.type == Sandworm) != moverIsWorm) continue;
            if (moverCrushes && isInfantryType(o.type) && canCrush(e, o)) {
                // The prey's cell stays open for the search, and the flag lets the end of this
                // method tell a lunge from an ordinary step.
                if (chebyshevDistance(o.cell(), start) == 1) preyAdjacent = true;
                continue;
            }
        }
        const ItemStats& stats = statsOf(o);
        // Footprints are clipped to the map because gridIndex would turn an outside cell into some
        // other cell's index.
        const int x0 = std::max(o.x, 0);
        const int y0 = std::max(o.y, 0);
        const int x1 = std::min(o.x + stats.width, mapSize);
        const int y1 = std::min(o.y + stats.height, mapSize);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) grid[static_cast<size_t>(gridIndex(x, y))] = 1;
        }
    }
    const int startIndex = gridIndex(start.x, start.y);
    // Both searches rely on the start being closed: they treat it as already visited, and a
    // returned start index means that no step was found.
    grid[static_cast<size_t>(startIndex)] = 1;

    int best;
    if (seekSpice) {
        const Cell dest = e.destination();
        // The old destination is kept while it still holds spice and is open. The start is closed
        // in the grid, so a harvester already standing on its destination gets a new one.
        if (isInMap(dest) && spice[static_cast<size_t>(cellIndex(dest))] > 0 &&
            grid[static_cast<size_t>(gridIndex(dest.x, dest.y))] == 0) {
            goal = dest;
        } else {
            goal = findOpenSpiceNear(start, grid);
            if (!isInMap(goal)) return false;
        }
        e.destX = goal.x;
        e.destY = goal.y;
        // Spice distances are 0 on the goal and 1 elsewhere, so nothing but the goal itself can
        // beat this.
        best = 1;
    } else {
        best = goalDistance(start);
    }

    // Units that mean to go somewhere try the goal-ward neighbour first.
    int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const bool isTank = e.type == Tank || e.type == HeavyTank;
    if (seekSpice || e.moveOrdered || (chasing && (isTank || e.mode == Hunt)) || moverIsWorm || e.leader >= 0) {
        const int dx = goal.x - start.x;
        const int dy = goal.y - start.y;
        // A direction is dropped when its offset is less than half the other. For dx = 1, dy = 5
        // this gives straight down, and for dx = 3, dy = 2 the diagonal. With no offset at all no
        // neighbour matches and the order stays as it was.
        const int sx = std::abs(dy) <= 2 * std::abs(dx) ? sign(dx) : 0;
        const int sy = std::abs(dx) <= 2 * std::abs(dy) ? sign(dy) : 0;
        for (int k = 0; k < 8; ++k) {
            if (neighbourDx[k] == sx && neighbourDy[k] == sy) {
                // Moves entry k to the front and keeps the others in sequence: k = 5 gives 5, 0,
                // 1, 2, 3, 4, 6, 7.
                std::rotate(order, order + k, order + k + 1);
                break;
            }
        }
    }

    const int n = mapSize;
    // Vehicles and worms keep off boulders, worms off rock; infantry go anywhere.
    const uint8_t stopMask = moverIsWorm ? 3 : e.type > Saboteur ? 1 : 0;
    const uint8_t* const ground = terrain.data();

    int chosen = startIndex;
    int fallbackSpice = -1;
    int fallbackFirst = -1;
    if (!seekSpice && !chasing) {
        // A cell or a footprint as the goal: the row search finds the step.
        StepQuery query;
        query.blocked = &grid;
        query.terrain = ground;
        query.mapSize = n;
        query.stopMask = stopMask;
        query.start = startIndex;
        for (int k = 0; k < 8; ++k) query.order[static_cast<size_t>(k)] = static_cast<uint8_t>(order[k]);
        const Entity* object = closing ? target : goalObject >= 0 ? &entities[static_cast<size_t>(goalObject)] : nullptr;
        query.goalX0 = query.goalX1 = goal.x;
        query.goalY0 = query.goalY1 = goal.y;
        if (object != nullptr) {
            const ItemStats& stats = statsOf(*object);
            query.goalX0 = object->x;
            query.goalY0 = object->y;
            query.goalX1 = object->x + stats.width - 1;
            query.goalY1 = object->y + stats.height - 1;
        }
        query.best = best;
        query.stopDistance = range;
        chosen = firstStepByRows(query);
    } else {
        // Spice and moving targets are measured cell by cell.
        const uint8_t* const spiceLayer = spice.data();
        // Same scheme as firstStepByQueue, but the marks go straight into grid, which is not
        // needed afterwards.
        uint16_t queue[pathGridSide * pathGridSide];
        uint16_t firstStep[pathGridSide * pathGridSide];
        int head = 0;
        int tail = 0;
        queue[tail++] = static_cast<uint16_t>(startIndex);
        bool done = false;
        while (head < tail && !done) {
            const int current = queue[head++];
            const int cx = current & (pathGridSide - 1);
            const int cy = current / pathGridSide;
            for (int k : order) {
                const int nx = cx + neighbourDx[k];
                const int ny = cy + neighbourDy[k];
                if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
                const int next = gridIndex(nx, ny);
                if (grid[static_cast<size_t>(next)] != 0) continue;
                grid[static_cast<size_t>(next)] = 1;
                const int cellOffset = ny * n + nx;
                if ((terrainStops[ground[cellOffset]] & stopMask) != 0) continue;
                const int first = current == startIndex ? next : firstStep[current];
                firstStep[next] = static_cast<uint16_t>(first);
                queue[tail++] = static_cast<uint16_t>(next);
                int distance;
                if (seekSpice) {
                    distance = nx == goal.x && ny == goal.y ? 0 : 1;
                    // Cells come out in order of steps from the start, so the first spice met is
                    // also one of the closest by path. It serves as the new destination if the
                    // wanted cell is not reached.
                    if (fallbackSpice < 0 && spiceLayer[cellOffset] > 0) {
                        fallbackSpice = next;
                        fallbackFirst = first;
                    }
                } else {
                    distance = goalDistance({nx, ny});
                }
                if (distance < best) {
                    best = distance;
                    chosen = first;
                    if (distance <= range) {
                        done = true;
                        break;
                    }
                }
            }
        }
    }
    if (seekSpice && chosen == startIndex && fallbackSpice >= 0) {
        e.destX = fallbackSpice & (pathGridSide - 1);
        e.destY = fallbackSpice / pathGridSide;
        chosen = fallbackFirst;
    }
    if (chosen == startIndex) return false;

    const Cell step{chosen & (pathGridSide - 1), chosen / pathGridSide};
    const int oldFacing = e.facing;
    // The facing must be taken before e.x and e.y change, because the step vector starts from the
    // old cell. The old facing is kept for the turning time.
    e.facing = facingOfStep(step.x - e.x, step.y - e.y);
    if (preyAdjacent && entityAt(step, false) >= 0) {
        // Lunge at the prey: the vehicle stays on its cell and runs the step backwards.
        e.reversing = true;
        e.prevX = step.x;
        e.prevY = step.y;
    } else {
        // The unit holds its new cell from the start of the step; the previous cell records where
        // it is coming from.
        e.prevX = e.x;
        e.prevY = e.y;
        e.x = step.x;
        e.y = step.y;
    }
    const bool diagonal = e.prevX != e.x && e.prevY != e.y;
    const bool turned = e.facing != oldFacing;
    const uint8_t t = terrain[static_cast<size_t>(cellIndex(e.cell()))];

    // The general rule, replaced below for worms, infantry and vehicles: a speed of 20 gives 17
    // ticks. The inner max prevents a division by zero.
    int ticks = std::clamp(340 / std::max(statsOf(e).speed, 1), 4, 76);
    if (moverIsWorm) {
        ticks = diagonal ? 18 : 14;
    } else if (e.type >= InfantrySquad && e.type <= Trooper) {
        const int i = e.type - InfantrySquad;
        ticks = isRockTerrain(t) ? infantryRockTicks[i] : diagonal ? infantryDiagonalTicks[i] : infantryStraightTicks[i];
    } else if (isVehicleType(e.type)) {
        const bool onSlab = isRockTerrain(t) && slabAt(e.cell()) >= 0;
        ticks = vehicleStepTime(e.type, t, onSlab, diagonal, turned);
    }
    if (seekSpice && e.type == Harvester && e.x == e.destX && e.y == e.destY && turned) {
        // The mask wraps the difference, and the next line takes the shorter way round. From 224
        // to 32 the change is -192 & 255 = 64, two eighths, so a diagonal step takes 35 - 6 = 29
        // ticks.
        const int change = (e.facing - oldFacing) & 255;
        const int turn = change > 128 ? 256 - change : change;
        ticks = (diagonal ? harvesterTurnDiagonalTicks : harvesterTurnStraightTicks)[turn / 32] - 6;
    }
    e.subX = 0;
    e.subY = 0;
    e.stepCountdown = e.stepTicks = ticks;
    revealAround(e);
    return true;
}

// Lets a unit obey a new destination in the middle of a step. The cell it is drawn over becomes
// its cell, stepTowards picks a step from there, and the drawn offset and a shortened countdown
// keep it from jumping. A unit that is lunging is left alone.
void Game::redirectMidStep(Entity& e) {
    if (e.isStructure || !isGroundUnitType(e.type) || e.stepCountdown == 0 || e.reversing) return;
    const Cell cell = e.cell();
    const Cell dest = e.destination();
    if (dest == cell) return;
    const Float2 offset = e.drawOffset(0);
    const float drawnX = static_cast<float>(e.x) + offset.x;
    const float drawnY = static_cast<float>(e.y) + offset.y;
    const Cell over{static_cast<int>(drawnX + 0.5f), static_cast<int>(drawnY + 0.5f)};
    if (!isInMap(over)) return;
    if (over != cell) {
        if (entityAt(over, false) >= 0) return;
        if (!isInfantryType(e.type) && isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(over))])) return;
    }
    // The unit already faces the way it would go, so the present step is simply finished.
    if (over != dest && facingOfStep(dest.x - over.x, dest.y - over.y) == e.facing) return;

    // The whole entity is saved because stepTowards changes its position, facing and timing; if it
    // fails or starts a lunge, the old step goes on as if nothing had happened.
    const Entity before = e;
    e.x = e.prevX = over.x;
    e.y = e.prevY = over.y;
    e.stepCountdown = 0;
    const Float2 f{drawnX - static_cast<float>(over.x), drawnY - static_cast<float>(over.y)};
    if (over == dest) {
        if (f.x == 0 && f.y == 0) return;
        // Already over the destination, the unit just settles on its centre, so it faces against
        // its offset. Scaling by 256 keeps the direction when the fractions become integers: an
        // offset of (0.25, 0) gives (-64, 0), facing 192.
        e.facing = facingOfStep(static_cast<int>(-f.x * 256), static_cast<int>(-f.y * 256));
    } else if (!stepTowards(e, dest, 0, false) || e.reversing) {
        e = before;
        return;
    }
    e.subX = f.x;
    e.subY = f.y;
    const float sx = static_cast<float>(e.x - over.x);
    const float sy = static_cast<float>(e.y - over.y);
    const float remaining = std::hypot(sx - f.x, sy - f.y);
    // The step length is 0 when the unit merely settles on its cell, so 1 is the least divisor.
    const float stepLength = std::max(std::hypot(sx, sy), 1.0f);
    // The pace of the interrupted step carries over. A unit 0.25 along a straight step that took
    // 20 ticks has 0.75 left and gets 15.
    e.stepCountdown = e.stepTicks =
        std::max(1, static_cast<int>(std::lround(remaining * static_cast<float>(before.stepTicks) / stepLength)));
}

// Asks for a carryall when one of the player's idle vehicles can reach its goal just by passing
// through the player's own structures. Two floods settle this: the first must fail with those
// structures closed, and the second must succeed with them open. Units are left out of both, so a
// cell held by one counts as passable.
bool Game::airliftIfUnreachable(int unit, bool toSpice) {
    if (!isValidEntity(unit) || !hasMap()) return false;
    {
        const Entity& u = entities[static_cast<size_t>(unit)];
        if (u.isStructure || !isVehicleType(u.type) || u.house != playerHouse || !u.isAlive() || u.stepCountdown != 0 ||
            !u.isFree() || u.awaitingTransport || u.conversionTicks != 0 || !isInMap(u.cell()))
            return false;
    }
    const Cell start = entities[static_cast<size_t>(unit)].cell();
    const Cell dest = entities[static_cast<size_t>(unit)].destination();
    if (toSpice) {
        if (std::none_of(spice.begin(), spice.end(), [](uint8_t s) { return s > 0; })) return false;
    } else if (!isInMap(dest) || dest == start || isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(dest))]) ||
               entityAt(dest, false) >= 0) {
        return false;
    }

    // 2 under the player's own structures, 1 under everybody else's.
    PathGrid structures;
    structures.fill(0);
    for (const Entity& o : entities) {
        if (!o.isStructure || !o.isAlive() || !o.isFree() || o.type == Slab || o.type == Slab2x2) continue;
        const ItemStats& stats = statsOf(o);
        for (int y = std::max(o.y, 0); y < std::min(o.y + stats.height, mapSize); ++y) {
            for (int x = std::max(o.x, 0); x < std::min(o.x + stats.width, mapSize); ++x) {
                structures[static_cast<size_t>(gridIndex(x, y))] = o.house == playerHouse ? 2 : 1;
            }
        }
    }
    const Cell goal = toSpice ? findSpiceFor(unit, -1) : dest;
    if (!isInMap(goal)) return false;
    // For spice any cell that holds some ends the flood, although the carryall later takes the
    // unit to the one cell picked as goal.
    auto isGoal = [&](int x, int y) {
        return toSpice ? spice[static_cast<size_t>(cellIndex({x, y}))] > 0 : x == goal.x && y == goal.y;
    };

    PathGrid visited;
    visited.fill(0);
    uint16_t queue[pathGridSide * pathGridSide];
    int tail = 0;
    // Fills from the queued cells; true when the goal is reached.
    auto flood = [&](int head, bool throughOwn) {
        while (head < tail) {
            const int current = queue[head++];
            const int cx = current & (pathGridSide - 1);
            const int cy = current / pathGridSide;
            for (int k = 0; k < 8; ++k) {
                const int nx = cx + neighbourDx[k];
                const int ny = cy + neighbourDy[k];
                if (!isInMap({nx, ny})) continue;
                const int next = gridIndex(nx, ny);
                if (visited[static_cast<size_t>(next)] != 0) continue;
                const uint8_t owner = structures[static_cast<size_t>(next)];
                // A refused structure cell is not marked visited, so the second flood can still
                // enter it.
                if (owner == 1 || (owner == 2 && !throughOwn)) continue;
                if (isBoulderTerrain(terrain[static_cast<size_t>(cellIndex({nx, ny}))])) continue;
                visited[static_cast<size_t>(next)] = 1;
                if (isGoal(nx, ny)) return true;
                queue[tail++] = static_cast<uint16_t>(next);
            }
        }
        return false;
    };
    visited[static_cast<size_t>(gridIndex(start.x, start.y))] = 1;
    queue[tail++] = static_cast<uint16_t>(gridIndex(start.x, start.y));
    if (flood(0, false)) return false;  // reachable on the ground
    // Starting at the head of the queue again takes all cells reached so far as starting points,
    // while their visited marks keep them from being queued twice.
    if (!flood(0, true)) return false;  // walled in by more than its own buildings

    const int house = entities[static_cast<size_t>(unit)].house;
    if (findIdleCarryall(house, start) < 0) return false;
    // If no transport is granted the result differs: true for a move to a cell, false for spice,
    // and the destination stays unchanged in both cases.
    if (!requestTransport(unit, -1, FlyToPickup)) return !toSpice;
    Entity& u = entities[static_cast<size_t>(unit)];
    u.destX = goal.x;
    u.destY = goal.y;
    u.wait = 0;
    return true;
}

// Searches ring by ring, each from the bottom right to the top left; for a 2x2 building the first
// cell tried is (x + 2, y + 2). Returns noCell when the rings are full, so callers must test the
// result with isInMap.
Cell Game::freeCellAround(const Entity& e, int rings) const {
    const ItemStats& stats = statsOf(e);
    for (int j = 1; j <= rings; ++j) {
        for (int dy = stats.height + j - 1; dy >= -j; --dy) {
            for (int dx = stats.width + j - 1; dx >= -j; --dx) {
                const Cell c{e.x + dx, e.y + dy};
                // The loops sweep the whole rectangle, and this drops the footprint and the inner
                // rings that were already tried.
                if (footprintDistance(c, e) != j || !isInMap(c)) continue;
                if (isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))]) || entityAt(c, false) >= 0) continue;
                // A cell to which a carryall is bringing something is still empty but already
                // promised.
                const bool dropCell = std::any_of(transports.begin(), transports.end(), [&](const TransportMission& m) {
                    return m.state == CarryToCell && m.to == c;
                });
                if (!dropCell) return c;
            }
        }
    }
    return noCell;
}

}  // namespace zerl
