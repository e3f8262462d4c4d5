/*
 * Turns spice on the ground into house credits, and lays new spice on the map. updateHarvester
 * takes a harvester through moving, returning, docking, unloading and leaving, steered by its
 * harvesting and returning flags and by wait and dockCounter; harvestStep raises its load while it
 * gathers. On the way home it picks a refinery with chooseRefinery, docks there, empties the load
 * in portions and then seeks a new field. The searches near a cell share one ring walk. Random
 * bytes come from the game's one rng, so adding, dropping or reordering a draw changes what later
 * draws yield.
 */
#include <algorithm>

#include "sim/flight_tables.h"
#include "sim/game.h"

namespace zerl {

namespace {

inline constexpr int fullLoad = 100;
// Ceiling for the harvested tallies of the player and the other houses; credits are not bound by
// it.
inline constexpr int harvestedCap = 65000;

// Walks the square rings of radius 1..maxRadius around the origin, top row
// and bottom row cell by cell, the rows between only at their two ends;
// cells outside the map, and the border of a 64-cell map, are skipped. Stops
// at the first cell the visitor accepts.
template <typename Visit>
Cell walkRings(const Game& game, Cell origin, int maxRadius, Visit visit) {
    const int n = game.mapSize;
    auto usable = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= n || y >= n) return false;
        return n != 64 || (x != 0 && y != 0 && x != n - 1 && y != n - 1);
    };
    for (int r = 1; r <= maxRadius; ++r) {
        for (int y = origin.y - r; y <= origin.y + r; ++y) {
            const bool edgeRow = y == origin.y - r || y == origin.y + r;
            // A ring's inner rows jump from the left end to the right. With r = 2 the two edge
            // rows give 5 cells each and the three inner rows 2 each, 16 in all, none visited
            // twice. The origin itself is never visited.
            const int step = edgeRow ? 1 : 2 * r;
            for (int x = origin.x - r; x <= origin.x + r; x += step) {
                if (usable(x, y) && visit(Cell{x, y})) return Cell{x, y};
            }
        }
    }
    return noCell;
}

// The first spice cell near the origin that is not inside a field and passes
// the test; a thin one gives way to a thick one within two cells of it.
template <typename Test>
Cell firstSpiceNear(const Game& game, Cell origin, Test passes) {
    // Used by both walks, so a thick cell that replaces the first find has passed the caller's
    // test as well.
    auto candidate = [&](Cell c) {
        const size_t i = static_cast<size_t>(game.cellIndex(c));
        const uint8_t t = game.terrain[i];
        return game.spice[i] > 0 && t != 191 && t != 207 && passes(c);
    };
    const Cell first = walkRings(game, origin, 31, candidate);
    // The map test must come first: a failed walk returns noCell, which must not be used to index
    // spice.
    if (!game.isInMap(first) || game.spice[static_cast<size_t>(game.cellIndex(first))] == thickSpice) return first;
    const Cell thick = walkRings(game, first, 2, [&](Cell c) {
        return candidate(c) && game.spice[static_cast<size_t>(game.cellIndex(c))] == thickSpice;
    });
    return game.isInMap(thick) ? thick : first;
}

bool isRefinery(const Entity& e) { return e.isStructure && e.type == Refinery; }

}  // namespace

int Game::storageCapacity() const { return std::max(spiceCapacity(playerHouse), storageFloor); }

// One gathering step on the harvester's cell. It adds one unit or none, then either keeps
// gathering, stops because the cell is bare, or, on 1 of 32 byte values, retiles the surroundings
// and sends a harvester that is not yet full to another cell.
void Game::harvestStep(Entity& h) {
    if (!isInMap(h.cell())) return;
    const size_t cell = static_cast<size_t>(cellIndex(h.cell()));
    h.returning = false;
    h.spiceLoad += Rng24::nextByte(rng) & 1;
    const int v = Rng24::nextByte(rng);
    if ((v & 31) != 0) {
        if (h.spiceLoad < fullLoad && spice[cell] == 0) {
            h.harvesting = false;
            h.wait = 0;
            return;
        }
    } else {
        retileAround(h.cell());
        if (h.spiceLoad < fullLoad) {
            h.harvesting = false;
            const Cell thick = findThickSpiceNear(h.cell());
            // The ring walk skips the harvester's own cell, so that cell is the fallback when no
            // free thick spice is found.
            const Cell goal = isInMap(thick) ? thick : h.cell();
            h.destX = goal.x;
            h.destY = goal.y;
            h.wait = 6;
            return;
        }
    }
    h.harvesting = true;
    // A full harvester also stays in the harvesting state, with a wait of 5; updateHarvester holds
    // it in place until that wait is used up and then sends it home.
    h.wait = h.spiceLoad < fullLoad ? 4 : 5;
}

// Returns the index of the refinery with the lowest score, or -1 if the house has none alive. A
// harvester already docked keeps its host, and one bound for its current refinery's cell keeps
// that one whatever the score.
int Game::chooseRefinery(const Entity& h) const {
    if (h.dockedIn >= 0) return h.dockedIn;
    int best = -1;
    int bestScore = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& r = entities[i];
        const int index = static_cast<int>(i);
        if (!isRefinery(r) || !r.isAlive() || r.house != h.house) continue;
        const bool current = index == h.refinery;
        if (current && h.destX == r.x && h.destY == r.y) return index;
        int busy = 0;
        for (const Entity& o : entities) {
            if (&o == &h || !o.isAlive() || o.isStructure) continue;
            if (o.dockedIn == index) {
                ++busy;
            } else if (o.returning && o.refinery == index) {
                // A returning harvester that is pausing, free and not bound for the refinery's
                // cell has given way for now, so it does not count as queueing there.
                const bool waitsElsewhere =
                    o.wait > 0 && o.isFree() && !o.awaitingTransport && (o.destX != r.x || o.destY != r.y);
                if (!waitsElsewhere) ++busy;
            }
        }
        // Changing refinery costs mapSize and each busy unit 2 * mapSize + 1. On a 64-cell map the
        // current refinery at distance 5 with one unit queueing scores 5 + 129 = 134, so an idle
        // one at distance 30 wins with 30 + 64 = 94. Equal scores go to the lower index.
        const int score = footprintDistance(h.cell(), r) + (current ? 0 : mapSize) + (2 * mapSize + 1) * busy;
        if (best < 0 || score < bestScore) {
            best = index;
            bestScore = score;
        }
    }
    return best;
}

// A cell is taken if an entity stands on it, if a transport is carrying something to it, or if a
// harvester awaiting pickup has it as its destination. Missions that carry the asking harvester
// are passed over, so it does not block its own goal.
bool Game::isSpiceCellReserved(Cell c, int harvester) const {
    if (entityAt(c, false) >= 0) return true;
    for (const TransportMission& m : transports) {
        if (m.carried == harvester) continue;
        if (m.state == CarryToCell && m.to == c) return true;
        if (m.state != FlyToPickup || !isValidEntity(m.carried)) continue;
        const Entity& u = entities[static_cast<size_t>(m.carried)];
        if (u.isStructure || u.type != Harvester) continue;
        if ((u.dockedIn >= 0 || m.structure < 0) && !u.returning && u.destX == c.x && u.destY == c.y) return true;
    }
    return false;
}

Cell Game::findFreeSpiceNear(Cell from, int harvester) const {
    if (!hasMap()) return noCell;
    return firstSpiceNear(*this, from, [&](Cell c) { return !isSpiceCellReserved(c, harvester); });
}

Cell Game::findOpenSpiceNear(Cell from, const PathGrid& blocked) {
    if (!hasMap()) return noCell;
    // The path grid has its own row width, pathGridSide, so the index must not be built with
    // cellIndex, which serves the map arrays.
    return firstSpiceNear(*this, from, [&](Cell c) { return blocked[static_cast<size_t>(c.y * pathGridSide + c.x)] == 0; });
}

Cell Game::findThickSpiceNear(Cell from) const {
    if (!hasMap()) return noCell;
    return walkRings(*this, from, 31,
                     [&](Cell c) { return spice[static_cast<size_t>(cellIndex(c))] == thickSpice && entityAt(c, false) < 0; });
}

// Picks the next field, measured from the refinery's dock if there is one, else from the
// harvester. Houses other than the player's try the ring search first; if that finds nothing, they
// share the player's scan of the whole map, which also reaches cells the rings skip or cannot
// reach.
Cell Game::findSpiceFor(int harvester, int refinery) const {
    if (!hasMap()) return noCell;
    Cell origin = noCell;
    if (isValidEntity(refinery)) {
        origin = dockCell(entities[static_cast<size_t>(refinery)]);
    } else if (isValidEntity(harvester)) {
        origin = entities[static_cast<size_t>(harvester)].cell();
    }
    if (isValidEntity(harvester) && isValidEntity(refinery) && entities[static_cast<size_t>(harvester)].house != playerHouse) {
        const Cell free = findFreeSpiceNear(origin, harvester);
        if (isInMap(free)) return free;
    }
    Cell best = noCell;
    int bestDistance = 2 * mapSize;
    for (int y = 0; y < mapSize; ++y) {
        for (int x = 0; x < mapSize; ++x) {
            const size_t i = static_cast<size_t>(y * mapSize + x);
            if (spice[i] == 0 || isBoulderTerrain(terrain[i])) continue;
            const int d = octagonalDistance(x - origin.x, y - origin.y);
            // The distance test comes first, so the walk over the transports is spared for cells
            // that could not win. An equal distance does not replace the best, so the first cell
            // in row order stays.
            if (d >= bestDistance || isSpiceCellReserved({x, y}, harvester)) continue;
            best = {x, y};
            bestDistance = d;
        }
    }
    return best;
}

// Puts the unit on the structure's dock cell and returns true, or changes nothing and returns
// false if an index is invalid or another living entity is docked there. The destination is left
// alone, because updateHarvester later reads it to decide how the harvester leaves.
bool Game::dockEntity(int unit, int structure) {
    if (!isValidEntity(unit) || !isValidEntity(structure) || unit == structure) return false;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& o = entities[i];
        if (static_cast<int>(i) != unit && o.dockedIn == structure && o.isAlive()) return false;
    }
    const Entity& host = entities[static_cast<size_t>(structure)];
    const Cell dock = dockCell(host);
    const bool intoRefinery = isRefinery(host);
    const int hostCounter = host.dockCounter;
    Entity& u = entities[static_cast<size_t>(unit)];
    u.harvesting = false;
    u.ambushWaiting = false;
    u.dockedIn = structure;
    u.carried = false;
    u.stepCountdown = 0;
    u.reversing = false;
    if (!u.isStructure && u.type == Harvester && intoRefinery && u.readyTick == 0) u.dockCounter = hostCounter + 6;
    u.facing = 128;
    // Current and previous position are set together, so the jump does not look like a step just
    // taken.
    u.x = u.prevX = dock.x;
    u.y = u.prevY = dock.y;
    return true;
}

// Releases a unit onto a free neighbouring cell if there is one. Otherwise a starport, refinery or
// repair facility sets it down on the dock cell and asks for a pickup, while with other hosts it
// stays docked and is marked carried only if a transport accepts.
void Game::undockEntity(int unit) {
    if (!isValidEntity(unit)) return;
    const int host = entities[static_cast<size_t>(unit)].dockedIn;
    entities[static_cast<size_t>(unit)].dockCounter = 0;
    if (!isValidEntity(host)) {
        entities[static_cast<size_t>(unit)].dockedIn = -1;
        return;
    }
    const Entity& structure = entities[static_cast<size_t>(host)];
    const Cell free = freeCellAround(structure, 1);
    if (isInMap(free)) {
        Entity& u = entities[static_cast<size_t>(unit)];
        u.x = u.prevX = u.destX = free.x;
        u.y = u.prevY = u.destY = free.y;
        u.dockedIn = -1;
        revealAround(u);
        return;
    }
    const int hostType = structure.isStructure ? structure.type : -1;
    if (hostType != Starport && hostType != Refinery && hostType != RepairFacility) {
        if (requestTransport(unit, host, FlyToPickup)) entities[static_cast<size_t>(unit)].carried = true;
        return;
    }
    const Cell dock = dockCell(structure);
    Entity& u = entities[static_cast<size_t>(unit)];
    u.x = u.prevX = u.destX = dock.x;
    u.y = u.prevY = u.destY = dock.y;
    u.facing = 128;
    u.dockedIn = -1;
    u.refinery = -1;
    requestTransport(unit, -1, FlyToPickup);
}

bool Game::updateHarvester(Entity& harvester) {
    if (entities.empty() || &harvester < entities.data() || &harvester >= entities.data() + entities.size()) return false;
    const int index = static_cast<int>(&harvester - entities.data());
    // Looks the entity up by index each time, which stays valid even if a call makes the vector
    // move its storage.
    auto self = [this, index]() -> Entity& { return entities[static_cast<size_t>(index)]; };
    if (!hasMap() || !self().isAlive() || self().isStructure) return false;

    {
        Entity& h = self();
        if (h.harvesting && !h.returning) {
            const bool onSpice = isInMap(h.cell()) && spice[static_cast<size_t>(cellIndex(h.cell()))] > 0;
            // Gathering goes on while there is room and spice, or while a full harvester's last
            // wait runs. This branch does not lower wait itself. Once neither holds, wait is
            // cleared so that the harvester acts in this same call.
            if ((h.spiceLoad < fullLoad && onSpice) || (h.spiceLoad >= fullLoad && h.wait > 0)) return true;
            h.harvesting = false;
            h.wait = 0;
        }
        if (h.wait > 0) {
            --h.wait;
            return true;
        }
        if (h.spiceLoad >= fullLoad) h.returning = true;
    }

    if (!self().returning) {
        Entity& h = self();
        const Cell here = h.cell();
        const bool onSpice = isInMap(here) && spice[static_cast<size_t>(cellIndex(here))] > 0;
        if (onSpice) {
            const Cell dest = h.destination();
            const int occupant = isInMap(dest) ? entityAt(dest, false) : -1;
            const bool destUsable =
                isInMap(dest) && spice[static_cast<size_t>(cellIndex(dest))] > 0 && (occupant < 0 || occupant == index);
            // Standing on spice, it gathers here if this is its goal or if the goal is off the
            // map, bare or occupied by another entity; otherwise it moves on to the goal.
            if (dest == here || !destUsable) {
                h.destX = here.x;
                h.destY = here.y;
                h.harvesting = true;
                if (h.prevX != here.x || h.prevY != here.y) h.wait = 3;
                return true;
            }
        }
        h.harvesting = false;
        if (stepTowards(h, h.destination(), 0, true)) return true;
        if (self().spiceLoad == 0 && airliftIfUnreachable(index, true)) return true;
        Entity& stuck = self();
        // With no way forward, a partial load is taken home: 40 units set returning, while an
        // empty harvester keeps its goal and tries again after the wait.
        stuck.returning = stuck.spiceLoad > 0;
        if (stuck.returning) stuck.refinery = chooseRefinery(stuck);
        stuck.wait = 15;
        return true;
    }

    const int refinery = chooseRefinery(self());
    self().refinery = refinery;
    if (!isValidEntity(refinery)) {
        self().wait = 23;
        return true;
    }
    const Cell refineryCell = entities[static_cast<size_t>(refinery)].cell();
    const bool docked = self().dockedIn == refinery;
    if (!docked && self().destination() != refineryCell) {
        // The refinery takes one harvester at a time: the first that heads for it.
        // One the player sent there (bound for the refinery's cell) never yields.
        bool yields = false;
        for (size_t i = 0; i < entities.size() && !yields; ++i) {
            const Entity& o = entities[i];
            if (static_cast<int>(i) == index || !o.isAlive()) continue;
            if (o.dockedIn == refinery) {
                yields = true;
            } else if (!o.isStructure && o.type == Harvester && o.returning && o.refinery == refinery && o.wait == 0) {
                // The index breaks the tie between two that have not set off. If harvesters 4 and
                // 7 both want this refinery, 4 goes ahead and 7 yields; the wait of 23 then keeps
                // 7 out of this test, so they cannot block each other.
                yields = o.carried || o.awaitingTransport || o.stepCountdown > 0 || o.destination() == refineryCell ||
                         static_cast<int>(i) < index;
            }
        }
        if (yields) {
            self().wait = 23;
            return true;
        }
    }

    if (!docked && footprintDistance(self().cell(), entities[static_cast<size_t>(refinery)]) > 1) {
        const int house = self().house;
        const bool refineryFree = std::none_of(entities.begin(), entities.end(),
                                               [&](const Entity& o) { return o.dockedIn == refinery && o.isAlive(); });
        // A carryall is asked for only while the dock is empty; otherwise, or if the request
        // fails, the harvester drives.
        if (refineryFree && findIdleCarryall(house, self().cell()) >= 0 && requestTransport(index, refinery, FlyToPickup))
            return true;
        if (stepTowards(self(), refineryCell, 1, false)) return true;
        if (isInMap(freeCellAround(entities[static_cast<size_t>(refinery)], 1))) {
            self().wait = 9;
        } else {
            requestTransport(index, refinery, FlyToPickup);
        }
        return true;
    }

    if (!docked && !dockEntity(index, refinery)) return true;
    if (self().dockCounter >= 1) return true;

    if (self().spiceLoad == 0 && self().readyTick != 0) {
        if (tick < self().readyTick) return true;
        const Entity& r = entities[static_cast<size_t>(refinery)];
        // Converts a map cell to coordinates of a 64-cell map with this one at its centre: on a
        // 32-cell map the shift is 16, so (5, 7) becomes (21, 23).
        const int shift = (64 - mapSize) / 2;
        if (findScriptedDeliveryRow(playerHouse, mission, {r.x + shift, r.y + shift}) >= 0) {
            self().readyTick = 0;
            self().returning = false;
            self().refinery = -1;
            undockEntity(index);
            return true;
        }
    }

    if (self().spiceLoad > 0) {
        const Entity& r = entities[static_cast<size_t>(refinery)];
        // Damage slows unloading. At full health the ratio is 256 and (768 + 80) / 256 gives 3
        // units a portion; at half health, 128, it gives (384 + 80) / 256 = 1. The lower bound of
        // 1 keeps a badly damaged refinery from stalling the load.
        const int rate = std::clamp((3 * static_cast<int>(fixedRatio(r.hp, statsOf(r).maxHp)) + 80) / 256, 1, 65535);
        Entity& h = self();
        const int amount = std::min(h.spiceLoad, rate);
        h.spiceLoad -= amount;
        if (h.house == playerHouse) {
            harvested = std::min(harvested + 7 * amount, harvestedCap);
            // Credits stop at the storage capacity, yet harvested counts the whole portion. With
            // room for 10 credits, a portion of 3 units is worth 21, pays 10 and sets silosFull.
            // The inner max gives 0 when credits already exceed the capacity.
            const int gain = std::min(7 * amount, std::max(storageCapacity() - credits, 0));
            if (gain > 0) {
                creditsRollFrom = displayedCredits();
                creditsRollTicks = 65;
                credits += gain;
            }
            if (gain < 7 * amount) silosFull = true;
        } else if (h.house >= 0 && h.house < houseCount) {
            HouseRecord& record = houses[static_cast<size_t>(h.house)];
            // Other houses get 6 to 9 credits a unit, one draw per portion, with no storage limit
            // applied here.
            const int gain = amount * (6 + (Rng24::nextByte(rng) & 3));
            record.credits += gain;
            record.harvested = std::min(record.harvested + gain, harvestedCap);
        }
        if (h.readyTick == 0) {
            // Spaces out the portions, with a longer pause after the last. A harvester with a
            // readyTick skips this pause and unloads on every call.
            h.dockCounter += h.spiceLoad == 0 ? 37 : 22;
            return true;
        }
        if (h.spiceLoad > 0) return true;
    }

    if (tick < self().readyTick) return true;
    // Must precede the reset below, since it reads the harvester's counter. From 0 the refinery
    // gets 42, and while that stands dockEntity starts the next harvester without a readyTick at
    // 42 + 6 = 48.
    entities[static_cast<size_t>(refinery)].dockCounter = self().dockCounter + 42;
    {
        Entity& h = self();
        h.dockCounter = 0;
        h.readyTick = 0;
        h.returning = false;
    }
    const Entity& h = self();
    const bool walksOut = h.house == playerHouse && h.destination() == refineryCell &&
                          isInMap(freeCellAround(entities[static_cast<size_t>(refinery)], 1));
    if (!walksOut && findIdleCarryall(h.house, h.cell()) >= 0) {
        const Cell field = findSpiceFor(index, refinery);
        if (isInMap(field)) {
            // Set before the request, with returning already cleared, so that the pickup mission
            // reserves this cell against other harvesters in isSpiceCellReserved.
            self().destX = field.x;
            self().destY = field.y;
            if (requestTransport(index, refinery, FlyToPickup)) return true;
        }
    }
    self().refinery = -1;
    undockEntity(index);
    return true;
}

bool Game::triggerSpiceBloom(Cell c) {
    if (!isInMap(c) || terrain[static_cast<size_t>(cellIndex(c))] != spiceBloomTerrain) return false;
    // The bloom becomes sand first because sand is a ground that spreadSpice accepts for its
    // centre.
    terrain[static_cast<size_t>(cellIndex(c))] = sandTerrain;
    spreadSpice(c, 5);
    if (isCellRevealed(c)) soundRequest = 7;
    return true;
}

void Game::spreadSpice(Cell centre, int radius) {
    if (!hasMap()) return;
    auto underStructure = [&](Cell c) {
        return std::any_of(entities.begin(), entities.end(),
                           [&](const Entity& e) { return e.isStructure && e.isAlive() && footprintDistance(c, e) == 0; });
    };
    auto takesSpice = [&](Cell c) {
        const uint8_t t = terrain[static_cast<size_t>(cellIndex(c))];
        return (t == sandTerrain || (t >= thinSpiceTerrain && t <= 207)) && !underStructure(c);
    };
    // Read before the loop, which may itself put thin spice on the centre; read later, a bare
    // centre would pass for one that held spice and turn thick.
    const bool centreHeldSpice = isInMap(centre) && spice[static_cast<size_t>(cellIndex(centre))] > 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int d = octagonalDistance(dx, dy);
            if (d > radius) continue;
            // The rim is ragged: each rim cell takes spice on one coin toss.
            if (d == radius && (Rng24::nextByte(rng) & 1) == 0) continue;
            const Cell c{centre.x + dx, centre.y + dy};
            if (!isInMap(c)) continue;
            const size_t i = static_cast<size_t>(cellIndex(c));
            if (spice[i] != 0 || !takesSpice(c)) continue;
            spice[i] = thinSpice;
            terrain[i] = thinSpiceTerrain;
            marks[i] = CellMark{};
        }
    }
    if (isInMap(centre) && takesSpice(centre)) {
        const size_t i = static_cast<size_t>(cellIndex(centre));
        spice[i] = centreHeldSpice ? thickSpice : thinSpice;
        terrain[i] = centreHeldSpice ? thickSpiceTerrain : thinSpiceTerrain;
    }
    // Retiling waits until all spice is laid, because each tile depends on its neighbours. The
    // square reaches one cell past the radius, since older spice there may have gained a
    // neighbour.
    for (int y = centre.y - radius - 1; y <= centre.y + radius + 1; ++y) {
        for (int x = centre.x - radius - 1; x <= centre.x + radius + 1; ++x) {
            const Cell c{x, y};
            if (!isInMap(c)) continue;
            const size_t i = static_cast<size_t>(cellIndex(c));
            if (spice[i] == 0) continue;
            const bool thick = isThickSpiceTerrain(terrain[i]);
            terrain[i] =
                static_cast<uint8_t>((thick ? thickSpiceTerrain : thinSpiceTerrain) + spiceNeighbourMask(c, *this, thick));
        }
    }
}

void Game::animateRefineries() {
    for (size_t i = 0; i < entities.size(); ++i) {
        Entity& r = entities[i];
        if (!isRefinery(r) || !r.isAlive()) continue;
        const int index = static_cast<int>(i);
        bool docked = false;
        bool awaited = false;
        for (const Entity& h : entities) {
            if (h.isStructure || h.type != Harvester || !h.isAlive()) continue;
            if (h.dockedIn == index) docked = true;
            if (h.house == r.house && h.returning && h.refinery == index && h.spiceLoad > 0) awaited = true;
        }
        // For a refinery, wait serves as an animation counter: while a loaded harvester of its
        // house is on the way it runs 1 to 76 and wraps, as 76 % 76 + 1 = 1. A docked harvester,
        // or none expected, sets it to 0.
        r.wait = docked ? 0 : awaited ? r.wait % 76 + 1 : 0;
    }
}

}  // namespace zerl
