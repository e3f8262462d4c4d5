/*
 * Answers what a map cell shows, holds and is worth, and applies the map and entity changes that
 * follow from harvesting and capture. The queries read Game's per-cell arrays through cellIndex,
 * which takes no account of the map edge, so each one tests isInMap or stays off the border before
 * it indexes. Who stands on a cell comes from a scan of entities in index order, and so the index
 * settles which of several is reported. Dead, carried and docked entities are left out of those
 * scans.
 */
#include <algorithm>
#include <cmath>

#include "sim/game.h"

namespace zerl {

namespace {

// The footprint cell of a larger entity that faces a point, by octant.
constexpr int facingCellWidth2[8][2] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
constexpr int facingCellHeight2[8][2] = {{1, 0}, {2, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0}};
constexpr int facingCellOther[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};

// Division rounding down, where C++ rounds toward zero. floorDiv(-112, 32) starts from -3 with
// remainder -16; the signs differ, so the result is -4.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

bool Game::isRock(Cell c) const { return isInMap(c) && isRockTerrain(terrain[static_cast<size_t>(cellIndex(c))]); }

bool Game::isExplored(Cell c) const { return isInMap(c) && (reveal || explored[static_cast<size_t>(cellIndex(c))] != 0); }

// An unexplored cell also counts as revealed once its north, east, south and west neighbours are
// all explored, which closes one-cell holes in the explored area.
bool Game::isCellRevealed(Cell c) const {
    if (!isInMap(c)) return false;
    if (reveal || explored[static_cast<size_t>(cellIndex(c))] != 0) return true;
    // A border cell lacks a neighbour, so it can't be filled in this way. Leaving here also keeps
    // the loop's indices inside the array, since it has no bounds test of its own.
    if (c.x == 0 || c.y == 0 || c.x == mapSize - 1 || c.y == mapSize - 1) return false;
    for (int i = 0; i < 4; ++i) {
        if (explored[static_cast<size_t>(cellIndex({c.x + neighbourDx[i], c.y + neighbourDy[i]}))] == 0) return false;
    }
    return true;
}

bool Game::isVisible(const Entity& e) const {
    if (!e.isStructure) return isCellRevealed(e.cell());
    if (reveal) return true;
    const ItemStats& stats = statsOf(e);
    for (int dy = 0; dy < stats.height; ++dy) {
        for (int dx = 0; dx < stats.width; ++dx) {
            if (isCellRevealed({e.x + dx, e.y + dy})) return true;
        }
    }
    return false;
}

// Only the player's entities explore. A structure reveals an octagon around its middle cell, a
// unit a rounded area measured from the edge of its footprint, and sight counts as at least 1.
void Game::revealAround(const Entity& e) {
    if (e.house != playerHouse || !hasMap()) return;
    const ItemStats& stats = statsOf(e);
    const int r = std::max(stats.sight, 1);
    auto mark = [this](int cx, int cy) {
        if (isInMap({cx, cy})) explored[static_cast<size_t>(cellIndex({cx, cy}))] = 1;
    };
    if (e.isStructure) {
        const int cx = e.x + stats.width / 2;
        const int cy = e.y + stats.height / 2;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const int ax = 2 * std::abs(dx);
                const int ay = 2 * std::abs(dy);
                // Doubling both axes makes the halved smaller one exact. With r = 2, offset (2, 0)
                // gives 4 and is marked, while (2, 1) gives 4 + 1 = 5, over the limit of 4.
                if (std::max(ax, ay) + std::min(ax, ay) / 2 <= 2 * r) mark(cx + dx, cy + dy);
            }
        }
        return;
    }
    // Nearly the square of r + 0.5, which rounds the corners without floats. With r = 2 the limit
    // is 6, so (2, 1) with 5 is marked and (2, 2) with 8 is not.
    const int reach = r * (r + 1);
    for (int cy = e.y - r; cy <= e.y + stats.height - 1 + r; ++cy) {
        const int ey = cy < e.y ? e.y - cy : std::max(cy - (e.y + stats.height - 1), 0);
        for (int cx = e.x - r; cx <= e.x + stats.width - 1 + r; ++cx) {
            const int ex = cx < e.x ? e.x - cx : std::max(cx - (e.x + stats.width - 1), 0);
            if (ex * ex + ey * ey <= reach) mark(cx, cy);
        }
    }
}

// The larger of the gaps on the two axes, 0 for a cell inside the footprint. For an entity at x =
// 10 with width 3, a cell at x = 14 is 14 - 12 = 2 away.
int Game::footprintDistance(Cell c, const Entity& e) const {
    const ItemStats& stats = statsOf(e);
    const int dx = c.x < e.x ? e.x - c.x : std::max(c.x - (e.x + stats.width - 1), 0);
    const int dy = c.y < e.y ? e.y - c.y : std::max(c.y - (e.y + stats.height - 1), 0);
    return std::max(dx, dy);
}

// The first solid structure or unit in index order wins at once. Slabs and sandworms are only
// remembered during the scan, because something else may stand on the same cell; aircraft never
// count.
int Game::entityAt(Cell c, bool includeSlabs) const {
    if (!isInMap(c)) return -1;
    int lastSlab = -1;
    int lastWorm = -1;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (!e.isAlive() || !e.isFree()) continue;
        if (!e.isStructure && isAircraftType(e.type)) continue;
        if (c.x < e.x || c.y < e.y) continue;
        const ItemStats& stats = statsOf(e);
        if (c.x >= e.x + stats.width || c.y >= e.y + stats.height) continue;
        if (e.isStructure) {
            if (e.type != Slab && e.type != Slab2x2) return static_cast<int>(i);
            lastSlab = static_cast<int>(i);
        } else {
            if (e.type != Sandworm) return static_cast<int>(i);
            lastWorm = static_cast<int>(i);
        }
    }
    // The flag swaps one fallback for the other: with it a lone worm is not reported, without it a
    // bare slab is not.
    return includeSlabs ? lastSlab : lastWorm;
}

// Finds the slab even when a building or unit stands on it, which entityAt would return instead.
// If slabs overlap, the highest index wins.
int Game::slabAt(Cell c) const {
    if (!isInMap(c)) return -1;
    int found = -1;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (!e.isStructure || (e.type != Slab && e.type != Slab2x2) || !e.isAlive() || !e.isFree()) continue;
        if (footprintDistance(c, e) == 0) found = static_cast<int>(i);
    }
    return found;
}

// Distance in whole cells, rounded up, from a top-left point to the entity's top-left corner as
// drawn at the start of the tick. For a larger footprint the corner is first moved to the
// footprint cell that faces the point.
int Game::distanceToEntity(Float2 point, const Entity& e) const {
    const Float2 offset = e.drawOffset(0);
    int g = static_cast<int>((static_cast<float>(e.x) + offset.x) * 256.0f) - static_cast<int>(point.x * 256.0f);
    int h = static_cast<int>((static_cast<float>(e.y) + offset.y) * 256.0f) - static_cast<int>(point.y * 256.0f);
    const ItemStats& stats = statsOf(e);
    if (stats.width != 1 || stats.height != 1) {
        // The heading runs to the middle of the footprint: half its size is 128 per cell, less the
        // 128 for the middle of the point's own cell.
        const int heading = headingTo(stats.width * 128 + g - 128, stats.height * 128 + h - 128);
        // Eight sectors of 32, the first starting at heading 112. Heading 0 gives floorDiv(-112,
        // 32) = -4, and adding 8 makes it octant 4; without that step the table index would be
        // negative.
        const int octant = ((floorDiv(heading - 112, 32) % 8) + 8) % 8;
        const int(*table)[2] = stats.width == 2 ? facingCellWidth2 : stats.height == 2 ? facingCellHeight2 : facingCellOther;
        g += table[octant][0] * 256;
        h += table[octant][1] * 256;
    }
    return (octagonalDistance(g, h) + 255) / 256;
}

// Health runs from half of maxHp on bare ground to all of it when every cell lies on the player's
// slabs. Call it before the structure is added, since entityAt would then return the building and
// no slab would be counted.
int Game::structureStartHealth(int structureType, Cell c) const {
    Entity probe;
    probe.isStructure = true;
    probe.type = structureType;
    const ItemStats& stats = statsOf(probe);
    if (structureType == Slab || structureType == Slab2x2 || structureType == Wall) return stats.maxHp;
    int slabs = 0;
    for (int dy = 0; dy < stats.height; ++dy) {
        for (int dx = 0; dx < stats.width; ++dx) {
            const int slab = entityAt({c.x + dx, c.y + dy}, true);
            if (slab < 0) continue;
            const Entity& s = entities[static_cast<size_t>(slab)];
            if (s.isStructure && s.house == playerHouse && (s.type == Slab || s.type == Slab2x2)) ++slabs;
        }
    }
    const int area = stats.width * stats.height;
    // Multiplying first keeps the integer division from losing the fraction. With area 4, 2 slabs
    // and maxHp 400 it gives 6 * 400 / 8 = 300.
    return (area + slabs) * stats.maxHp / (2 * area);
}

int Game::spiceCapacity(int house) const {
    int capacity = 0;
    for (const Entity& e : entities) {
        if (!e.isStructure || e.house != house || !e.isAlive()) continue;
        if (e.type == Refinery) capacity += 1005;
        if (e.type == Silo) capacity += 1000;
    }
    return capacity;
}

// Picks what a shot strikes: 5 infantry, 4 structure, 3 another unit, 2 rock or boulders, 1 other
// ground or off the map. The intended target is asked first, then whatever covers the impact cell,
// and terrain decides only if both give 0.
int Game::impactClass(const Shot& shot, float subtick) const {
    // floor instead of a plain cast, because -0.5 must become cell -1, off the map, and not cell
    // 0.
    const Cell c{static_cast<int>(std::floor(shot.toX)), static_cast<int>(std::floor(shot.toY))};
    if (!isInMap(c)) return 1;
    auto classOf = [&](int index) {
        if (!isValidEntity(index)) return 0;
        const Entity& e = entities[static_cast<size_t>(index)];
        if (!e.isAlive() || !e.isFree()) return 0;
        if (e.isStructure) return footprintDistance(c, e) == 0 ? 4 : 0;
        if (e.type == Sandworm || !shotOverEntity(subtick, shot, e)) return 0;
        return isInfantryType(e.type) ? 5 : 3;
    };
    if (const int k = classOf(shot.target)) return k;
    if (const int k = classOf(entityAt(c, true))) return k;
    const uint8_t t = terrain[static_cast<size_t>(cellIndex(c))];
    return isRockTerrain(t) || isBoulderTerrain(t) ? 2 : 1;
}

// True only when none of the eight neighbours could be entered: each is off the map, impassable to
// this unit or held by something it can't crush.
bool Game::isBoxedIn(const Entity& e) const {
    if (!e.isStructure && e.type == Sandworm) return false;
    // The question is worth asking only on a crowded map; a 64-cell map needs at least 1024
    // entities, dead ones included, before the neighbours are looked at.
    if (!hasMap() || entities.size() < static_cast<size_t>(mapSize * mapSize / 4)) return false;
    std::vector<int32_t>& cache = occupancy;
    // The size doubles as the validity mark: a cache that doesn't match the map is rebuilt here,
    // one that does is used as it stands. Slabs, aircraft and worms are left out because they
    // don't block a cell.
    if (cache.size() != static_cast<size_t>(mapSize * mapSize)) {
        cache.assign(static_cast<size_t>(mapSize * mapSize), -1);
        for (size_t i = 0; i < entities.size(); ++i) {
            const Entity& o = entities[i];
            if (!o.isAlive() || !o.isFree()) continue;
            if (!o.isStructure && (isAircraftType(o.type) || o.type == Sandworm)) continue;
            if (o.isStructure && (o.type == Slab || o.type == Slab2x2)) continue;
            const ItemStats& stats = statsOf(o);
            for (int dy = 0; dy < stats.height; ++dy) {
                for (int dx = 0; dx < stats.width; ++dx) {
                    const Cell c{o.x + dx, o.y + dy};
                    if (isInMap(c)) cache[static_cast<size_t>(cellIndex(c))] = static_cast<int32_t>(i);
                }
            }
        }
    }
    for (int i = 0; i < 8; ++i) {
        const Cell c{e.x + neighbourDx[i], e.y + neighbourDy[i]};
        if (!isInMap(c)) continue;
        if (!e.isStructure && e.type > Saboteur && isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))])) continue;
        const int occupant = cache[static_cast<size_t>(cellIndex(c))];
        if (!isValidEntity(occupant)) return false;
        const Entity& o = entities[static_cast<size_t>(occupant)];
        // The cached occupant may have died or been picked up since the cache was filled, so its
        // state is tested again.
        if (!o.isAlive() || !o.isFree() || canCrush(e, o)) return false;
    }
    return true;
}

int spiceNeighbourMask(Cell c, const Game& game, bool thickOnly) {
    auto holds = [&](int x, int y) {
        const Cell n{x, y};
        if (!game.isInMap(n)) return false;
        const size_t i = static_cast<size_t>(game.cellIndex(n));
        return game.spice[i] > 0 && (!thickOnly || isThickSpiceTerrain(game.terrain[i]));
    };
    return (holds(c.x - 1, c.y) ? 8 : 0) | (holds(c.x, c.y + 1) ? 4 : 0) | (holds(c.x + 1, c.y) ? 2 : 0) |
           (holds(c.x, c.y - 1) ? 1 : 0);
}

// Takes one stage of spice from a cell, thick to thin or thin to none, then redraws the edges of
// its neighbours. The cell must change first, because the neighbours' masks read it.
void Game::retileAround(Cell c) {
    if (!isInMap(c)) return;
    const size_t i = static_cast<size_t>(cellIndex(c));
    if (spice[i] == thickSpice) {
        spice[i] = thinSpice;
        // 191 is thinSpiceTerrain plus the full edge mask, 176 + 15.
        terrain[i] = 191;
    } else {
        spice[i] = 0;
        terrain[i] = sandTerrain;
    }
    for (int k = 0; k < 4; ++k) {
        const Cell n{c.x + neighbourDx[k], c.y + neighbourDy[k]};
        if (!isInMap(n)) continue;
        const size_t j = static_cast<size_t>(cellIndex(n));
        if (spice[j] == 0) continue;
        const bool thick = isThickSpiceTerrain(terrain[j]);
        // A neighbour keeps its thickness and only its edges change. A thin cell with spice to the
        // west and north has mask 8 + 1 = 9 and becomes 185; a thick one whose west and north are
        // thick becomes 201.
        terrain[j] = static_cast<uint8_t>((thick ? thickSpiceTerrain : thinSpiceTerrain) + spiceNeighbourMask(n, *this, thick));
    }
}

// Hands an entity to another house and drops the orders and links it had under the old one. The
// house is set before revealAround, which does nothing for an entity that isn't the player's.
void Game::changeOwner(int index, int house) {
    if (!isValidEntity(index) || house < 0) return;
    Entity& e = entities[static_cast<size_t>(index)];
    if (e.house == house) return;
    const int oldHouse = e.house;
    e.house = house;
    crushCandidatesTick = -1;  // the crush lists are kept by side
    // The first change remembers the old house and starts 3000 ticks; another change while that
    // mark is set clears both.
    e.convertedFrom = e.convertedFrom == -1 ? oldHouse : -1;
    e.conversionTicks = e.convertedFrom != -1 ? 3000 : 0;
    enemyIndexDirty = true;
    e.repairFacility = e.team = e.target = e.leader = -1;
    e.specialCountdown = e.barrel = 0;
    e.repairing = e.holding = e.moveOrdered = false;
    e.destX = e.x;
    e.destY = e.y;
    e.mode = house == playerHouse ? Guard : Hunt;
    if (selected == index) selected = -1;
    const bool newOwnerIsPlayer = house == playerHouse;
    for (Entity& other : entities) {
        // Sides here are player against everyone else, so attackers now on the same side as the
        // entity let go of it. Followers are stricter and leave unless their house is exactly the
        // new one.
        if (other.target == index && (other.house == playerHouse) == newOwnerIsPlayer) {
            other.target = -1;
            other.moveOrdered = false;
            other.barrel = 0;
        }
        if (other.leader == index && other.house != house) other.leader = -1;
    }
    revealAround(e);
}

void stepRandomWander(uint32_t& rng, int& facing, int& timer, bool skip, int elapsed) {
    if (skip) return;
    if (elapsed < timer) {
        timer -= elapsed;
        return;
    }
    const int turn = Rng24::below(rng, 3);
    // The draw 0, 1 or 2 becomes -32, 0 or +32. Adding 256 keeps the sum positive before the mask,
    // so facing 0 turned left gives 224. The turn is drawn before the timer; swapping them would
    // change both results for the same seed.
    facing = (facing + turn * 32 - 32 + 256) & 255;
    timer = Rng24::below(rng, 26) + 100;
}

}  // namespace zerl
