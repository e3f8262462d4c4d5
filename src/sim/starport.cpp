/*
 * Brings supplies and reinforcements into the game by the tick counter. Starport stock and prices
 * change at fixed intervals, with types and amounts drawn from the game's rng. runScriptedEvents
 * gathers the events due on one tick into a single carryall mission, and puts off those that
 * cannot join it by moving their due tick. startScriptedDelivery takes over when a scripted
 * harvester has been flown in, and turns the same mission into its next leg: a linked pick-up or
 * the way off the map.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "sim/flight_tables.h"
#include "sim/game.h"

namespace zerl {

namespace {

inline constexpr int restockPeriod = 720;
inline constexpr int repricePeriod = 7200;
inline constexpr int maxStock = 10;
// An arrival that cannot come now comes back this much later.
inline constexpr int longDelay = 2409;
// For when the carryall is the obstacle; a missing landing cell or too many troopers costs the
// longer delay.
inline constexpr int shortDelay = 241;
// The Emperor stops sending anything while this many of his troopers stand.
inline constexpr int emperorTrooperCap = 9;

// A squad and a single trooper weigh the same where they are counted.
bool isTrooperType(int type) { return type == TrooperSquad || type == Trooper; }

// The row's start: the frame at which the delivered harvester starts work in
// its refinery, the same moment the stretched schedule gives its wait.
int startFrames(const ScriptedDelivery& row) { return row.times[3]; }

// The row's hold column: when the harvester leaves its refinery again.
int holdFrames(const ScriptedDelivery& row) { return row.times[4] != 0 ? row.times[4] : row.times[5]; }

}  // namespace

void Game::restockStarport() {
    // The first restock falls on restockStartTick itself, then one every 720 ticks.
    if (tick < restockStartTick || (tick - restockStartTick) % restockPeriod != 0) return;
    // The type is drawn from all units, offered or not. A negative stock marks a type not on
    // offer, so drawing it, or one already at 10, lets the period pass without change.
    int& stock = starportStock[static_cast<size_t>(Rng24::below(rng, unitTypeCount))];
    if (stock >= 0 && stock < maxStock) ++stock;
}

void Game::repriceStarport() {
    if (tick < nextRepriceTick) return;
    // The last mission of the red campaign opens at the default prices.
    const bool keepsDefaults = nextRepriceTick == 0 && playerHouse == Morvathen && mission == 9;
    if (!keepsDefaults) {
        for (int type = 0; type < unitTypeCount; ++type) {
            if (starportStock[static_cast<size_t>(type)] < 0) continue;
            // The two draws add up to 0 to 100, so prices run from 60 to 160 percent of cost, with
            // the middle likeliest. Draws of 10 and 35 give 105 percent: 400 becomes 420. Types
            // not on offer draw nothing.
            const int r1 = Rng24::below(rng, 51);
            const int r2 = Rng24::below(rng, 51);
            const int64_t cost = campaign->stats[static_cast<size_t>(type)].cost;
            starportPrice[static_cast<size_t>(type)] = static_cast<int32_t>((r1 + r2 + 60) * cost / 100);
        }
    }
    nextRepriceTick = tick + repricePeriod;
}

void Game::runScriptedEvents() {
    if (!hasMap()) return;
    bool due = false;
    // Needs an exact match, so this must run every tick, and an event put off must get a later due
    // tick.
    for (const ScriptedEvent& e : events) due = due || e.dueTick == tick;
    if (!due) return;

    // The Emperor's troopers in the field and on their way, the event itself apart.
    auto emperorTroopers = [&](size_t self) {
        int count = 0;
        for (const Entity& e : entities) {
            // Troopers flagged sodrin do not count, and a converted one counts for the house it
            // came from.
            if (e.isStructure || !e.isAlive() || !isTrooperType(e.type) || e.sodrin) continue;
            if ((e.convertedFrom >= 0 ? e.convertedFrom : e.house) == Emperor) ++count;
        }
        for (size_t k = 0; k < events.size(); ++k) {
            const ScriptedEvent& e = events[k];
            // A due tick of 0 means the event is spent. Others due on this same tick still count.
            if (k != self && e.house == Emperor && isTrooperType(e.unitType) && e.dueTick != 0 && e.dueTick >= tick)
                ++count;
        }
        return count;
    };

    bool grouped = false;
    int groupHouse = 0;
    Cell landing = noCell;
    Cell entry = noCell;
    std::vector<int32_t> arrivals;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].dueTick != tick) continue;
        const int house = events[i].house;
        const int type = events[i].unitType;
        // With exactly nine others the event still comes; 6 in the field and 4 on their way make
        // 10 and put it off.
        if (mission < 9 && house == Emperor && emperorTroopers(i) > emperorTrooperCap) {
            events[i].dueTick += longDelay;
            continue;
        }
        const Cell cell = randomTileNearPlayerBase(type, false);
        if (!isInMap(cell)) {
            events[i].dueTick += longDelay;
            continue;
        }
        // The first event that passes fixes house, landing cell and entry for the whole group.
        // Later ones need a valid cell of their own to join, but land with the first.
        if (!grouped) {
            if (countForces().aircraft > 10) {
                events[i].dueTick += shortDelay;
                continue;
            }
            grouped = true;
            groupHouse = house;
            landing = cell;
            // The carryall comes in over a random edge of the map.
            const int side = Rng24::below(rng, 4);
            // Both numbers are drawn though one goes unused, so the rng moves on equally for every
            // side. On a 64 map they give 1 to 62, which keeps the entry off the outermost ring.
            const int v = Rng24::below(rng, mapSize - 2);
            const int w = Rng24::below(rng, mapSize - 2);
            switch (side) {
                case 0:
                    entry = {v + 1, 1};
                    break;
                case 1:
                    entry = {mapSize - 2, w + 1};
                    break;
                case 2:
                    entry = {v + 1, mapSize - 2};
                    break;
                default:
                    entry = {1, w + 1};
                    break;
            }
        } else if (house != groupHouse) {
            // One carryall a tick, and it flies for one house.
            events[i].dueTick += shortDelay;
            continue;
        }

        Entity u;
        u.house = groupHouse;
        u.type = type;
        u.hp = statsOf(u).maxHp;
        // Previous and destination cells match the landing cell, so the unit has no step or order
        // pending when it is set down.
        u.x = u.prevX = u.destX = landing.x;
        u.y = u.prevY = u.destY = landing.y;
        u.mode = groupHouse == playerHouse ? Guard : Hunt;
        // The unit rides in the carryall until it is set down.
        u.carried = true;
        entities.push_back(u);
        if (groupHouse != playerHouse) enemyIndexDirty = true;
        arrivals.push_back(static_cast<int32_t>(entities.size() - 1));

        ScriptedEvent& event = events[i];
        event.dueTick = 0;
        // If the house is blocked from having more of this type now, the event is not renewed and
        // stays spent.
        if (event.repeat != 0 && countForces().blockReason(event.house, 0, event.unitType, true) == BlockNone) {
            // Adding 199 before dividing by 200 rounds up: period 10 gives 61 * 48180 + 199 =
            // 2939179, or 14695 ticks. The sum is made in 64 bits and capped, so a long period
            // cannot wrap into the past.
            const int64_t period = (static_cast<int64_t>(6) * event.period + 1) * 48180 + 199;
            const int64_t next = tick + period / 200;
            event.dueTick = static_cast<int32_t>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));
        }
    }
    // Every due event was put off, so no carryall is sent.
    if (arrivals.empty()) return;

    TransportMission m;
    // The last arrival hangs under the carryall and the others wait in queued, in order of
    // arrival.
    m.carried = arrivals.back();
    arrivals.pop_back();
    m.structure = -1;
    m.state = DropDelivered;
    m.from = entry;
    m.to = landing;
    // 2.45 ticks a cell plus 8: a distance of 20 cells takes 49 + 8 = 57 ticks.
    m.duration = static_cast<int32_t>(std::lround(2.45 * std::hypot(entry.x - landing.x, entry.y - landing.y))) + 8;
    m.elapsed = 0;
    m.queued = std::move(arrivals);
    m.carrier = -1;
    m.scriptRow = groupHouse;  // a drop of arrivals keeps its house here
    transports.push_back(std::move(m));
}

// A false return leaves the mission and the harvester untouched, since all checks come before the
// first change.
bool Game::startScriptedDelivery(TransportMission& m) {
    const int rowIndex = findScriptedDelivery(m);
    const ScriptedDelivery* row = scriptedDeliveryRow(rowIndex);
    // The script runs only on time: the leg ends on this very tick.
    if (row == nullptr || !isInMap(m.from) || m.elapsed != m.duration) return false;
    if (!isValidEntity(m.carried) || entities[static_cast<size_t>(m.carried)].isStructure) return false;
    {
        Entity& h = entities[static_cast<size_t>(m.carried)];
        h.dockCounter = 0;
        // Set once only; a harvester that already has a readyTick keeps its schedule. A start at
        // tick 300 seen from tick 250 leaves a wait of 50, and a start already past gives 0.
        if (h.readyTick == 0) {
            h.wait = std::max(framesToTicks(startFrames(*row)) - std::max(tick, 1), 0);
            h.readyTick = framesToTicks(holdFrames(*row));
        }
    }
    // The next leg begins where this one ended.
    m.from = m.to;
    m.elapsed = 0;

    const FlightScript& departure = departureScripts[static_cast<size_t>(rowIndex)];
    const int linkedRow = departure.linkedRow;
    if (const ScriptedDelivery* linked = scriptedDeliveryRow(linkedRow)) {
        // The carryall goes on to fetch the harvester of the linked refinery.
        const int shift = (64 - mapSize) / 2;
        // The rows use the coordinates of a 64-cell map, and a smaller map sits in its middle: at
        // size 32 the shift is 16, so column 40 becomes 24.
        const Cell at{linked->refineryX - shift, linked->refineryY - shift};
        const int house = entities[static_cast<size_t>(m.carried)].house;
        int refinery = -1;
        for (size_t i = 0; i < entities.size() && refinery < 0; ++i) {
            const Entity& r = entities[i];
            if (r.isStructure && r.type == Refinery && r.isAlive() && r.house == house && r.cell() == at &&
                r.readyTick <= 0)
                refinery = static_cast<int>(i);
        }
        // Does not run when no refinery was found, and the carryall then leaves the map.
        for (size_t i = 0; i < entities.size() && refinery >= 0; ++i) {
            const Entity& h = entities[i];
            if (static_cast<int>(i) == m.carried || h.isStructure || h.type != Harvester || !h.isAlive() ||
                h.house != house)
                continue;
            // The harvester must belong to that refinery and be docked there or still hanging
            // under a carryall.
            if (h.refinery != refinery || (h.dockedIn != refinery && !h.carried)) continue;
            const int hold = h.readyTick != 0 ? h.readyTick : framesToTicks(holdFrames(*linked));
            if (hold <= tick) continue;
            m.carried = static_cast<int32_t>(i);
            m.structure = refinery;
            m.state = FlyToPickup;
            m.to = dockCell(entities[static_cast<size_t>(refinery)]);
            // The flight lasts just until the harvester is done: hold 500 at tick 420 gives 80
            // ticks. A hold already past was skipped above, so this is at least 1.
            m.duration = hold - tick;
            return true;
        }
    }

    m.state = Leave;
    // Leaves over the nearer side edge, four rows higher: from (20, 30) on a 64 map to (-2, 26),
    // and from column 32 on to column 65.
    m.to = {m.from.x < mapSize / 2 ? -2 : mapSize + 1, m.from.y - 4};
    if (linkedRow < 0 && !departure.keyframes.empty()) {
        // The time from the delivery to the last keyframe, in ticks and rounded up: frames 100 to
        // 150 give 1049 / 50 = 20.
        m.duration = std::max((departure.keyframes.back().time * 20 - startFrames(*row) * 20 + 49) / 50, 1);
    } else {
        m.duration = transportFlightTime(m.from, m.to, Leave);
    }
    return true;
}

}  // namespace zerl
