/*
 * Flies units between cells and structures as missions made of timed legs. requestTransport and
 * deliverByCarryall queue a mission, and updateTransports advances its elapsed count each tick.
 * When a leg runs out, the mission's state and the condition of its unit and structure choose the
 * next leg, until a Leave leg ends and the mission is removed. A mission may be flown by a
 * carryall entity, which is reserved until then, or by one from beyond the map. transportPose
 * reads the same record to place the carryall in the air and changes nothing.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "sim/flight_tables.h"
#include "sim/game.h"

namespace zerl {

namespace {

// Limits only missions without an idle carryall of their own; requestTransport refuses those once
// this many aircraft exist.
inline constexpr int aircraftCap = 11;
inline constexpr int deliveryLeadTicks = 440;
// 360 / 256, as a full turn has 256 headings.
inline constexpr float degreesPerHeading = 1.40625f;

bool isStructureOf(const Entity& e, int type) { return e.isStructure && e.type == type; }

// Where a carryall from beyond the map leaves to, or comes from: two cells
// past the nearer side edge, four rows north.
Cell offMapBeside(Cell c, int mapSize) { return {c.x < mapSize / 2 ? -2 : mapSize + 1, c.y - 4}; }

// Eases in and out with no slope at either end; 0.25 gives 0.0625 * 2.5, about 0.16. Input outside
// 0 to 1 is clamped, so callers may pass a ramp that starts late or ends early.
float smoothStep(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

// Degrees (0 north, clockwise) of the direction dx east, dy south.
float degreesOf(float dx, float dy) {
    // y grows southward, hence -dy. Due east gives 90; due west gives -90, which the next line
    // turns into 270.
    const float degrees = std::atan2(dx, -dy) * 180.0f / 3.14159265f;
    return degrees < 0 ? degrees + 360.0f : degrees;
}

}  // namespace

// The offset from the top left cell is 1,1 for a repair facility, 2,2 for a starport and 2,1 for
// the rest. Missions compare their end cells with this result to tell whether they are over a
// dock, so it must stay the same for a structure that does not move.
Cell dockCell(const Entity& s) {
    return {s.x + 1 + (isStructureOf(s, RepairFacility) ? 0 : 1), s.y + 1 + (isStructureOf(s, Starport) ? 1 : 0)};
}

// Time in ticks for one leg, without the extra some callers add for a real carryall.
int transportFlightTime(Cell from, Cell to, int state) {
    const int d = octagonalDistance(to.x - from.x, to.y - from.y);
    // Leaving: a short hop takes a fixed time, a longer one grows with distance.
    if (state == Leave) return d <= 4 ? 24 : 2 * d + 16;
    // The first 3 cells cost 11 ticks each, the next 7 cost 4 each and those beyond 10 cost 2
    // each, on top of a fixed 8. A distance of 12 gives 33 + 28 + 4 + 8 = 73, and a distance of 0
    // still takes 8.
    return 11 * std::min(d, 3) + 2 * (2 * (std::min(std::max(d - 3, 0), 7) + 2) + std::max(d - 10, 0));
}

// Converts script time to ticks at 20 to 50. The start rounds up, and the end counts one time unit
// past the last keyframe before rounding up, so 0 to 100 gives 2069 / 50 - 49 / 50 = 41. An empty
// script gives 0, which the caller takes as no scripted duration.
int flightDuration(const FlightScript& script) {
    if (script.keyframes.empty()) return 0;
    return (script.keyframes.back().time * 20 + 69) / 50 - (script.keyframes.front().time * 20 + 49) / 50;
}

// Only a finished Leave leg ends a mission; other states must start a new leg instead. Erasing
// shifts the later missions, so indices and references into the vector do not survive the call.
int removeFinishedTransports(std::vector<TransportMission>& missions) {
    const size_t before = missions.size();
    std::erase_if(missions, [](const TransportMission& m) { return m.state == Leave && m.elapsed >= m.duration; });
    return static_cast<int>(before - missions.size());
}

// Maps the share of time flown to the share of distance covered. It steers a trial carryall along
// a straight line, records the distance after each step, and reads that record at t, so speeding
// up and slowing down show in the pose.
float flightProgress(int length, int speed, float t) {
    // The ends map to themselves, and a leg without length never reaches the division by length.
    if (length <= 0 || t <= 0 || t >= 1) return t;
    constexpr int maxSamples = 192;
    std::array<float, maxSamples + 1> covered{};
    FinePos position{0, 0};
    const FinePos end{length, 0};
    // Heading 64 of 256 is due east, along the x axis on which the trial line lies.
    int heading = 64;
    int n = 0;
    while (n < maxSamples && position.x < length) {
        // The last 64 units, a quarter of a cell, are covered in steps of 16 with the end clamped,
        // so the trial stops on the target instead of circling or overshooting it.
        if (length - position.x <= 64) {
            position.x = std::min(position.x + 16, length);
        } else {
            steerCarryall(position, end, heading, speed);
        }
        covered[static_cast<size_t>(++n)] = static_cast<float>(std::clamp(position.x, 0, length));
    }
    if (n == 0) return t;
    const float c = static_cast<float>(n) * t;
    const int i = static_cast<int>(std::floor(c));
    const float f = c - static_cast<float>(i);
    // Clamping the index lets the blend below reach one sample past either end.
    auto at = [&](int k) { return covered[static_cast<size_t>(std::clamp(k, 0, n))]; };
    // Blends three neighbouring samples with weights that sum to 1, which hides the corners
    // between steps. At f = 0.5 they are 0.125, 0.75 and 0.125.
    const float s = at(i - 1) * (1 - f) * (1 - f) / 2 + at(i) * (f + 0.5f - f * f) + at(i + 1) * f * f / 2;
    return s / static_cast<float>(length);
}

float keyframeFraction(const FlightKeyframe& a, const FlightKeyframe& b, float frames) {
    const float span = static_cast<float>(b.time - a.time);
    // Two keyframes at the same time would divide by zero; the flight jumps to the later one
    // instead.
    if (span <= 0) return frames >= static_cast<float>(b.time) ? 1.0f : 0.0f;
    return std::clamp((frames - static_cast<float>(a.time)) / span, 0.0f, 1.0f);
}

// Outside the script's time range the first or last keyframe holds. Keyframe times must not
// decrease, since the scan stops at the first one later than frames.
KeyframeSample interpolateKeyframes(const FlightScript& script, float frames) {
    const std::span<const FlightKeyframe> keys = script.keyframes;
    if (keys.empty()) return {};
    size_t next = 0;
    while (next < keys.size() && static_cast<float>(keys[next].time) <= frames) ++next;
    if (next == 0)
        return {static_cast<float>(keys.front().x), static_cast<float>(keys.front().y), static_cast<float>(keys.front().angle)};
    if (next == keys.size())
        return {static_cast<float>(keys.back().x), static_cast<float>(keys.back().y), static_cast<float>(keys.back().angle)};
    const FlightKeyframe& a = keys[next - 1];
    const FlightKeyframe& b = keys[next];
    const float f = keyframeFraction(a, b, frames);
    // Angles turn the shorter way.
    const int turn = ((b.angle - a.angle + 128) % 256 + 256) % 256 - 128;
    return {static_cast<float>(a.x) + static_cast<float>(b.x - a.x) * f,
            static_cast<float>(a.y) + static_cast<float>(b.y - a.y) * f,
            static_cast<float>(a.angle) + static_cast<float>(turn) * f};
}

// Picks the nearest living carryall of the house that is not flying a mission, docked, under
// orders, in mid-step, holding or waiting for transport. On equal distance the lower index wins;
// -1 means none is free.
int Game::findIdleCarryall(int house, Cell cell) const {
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& c = entities[i];
        if (c.isStructure || c.type != Carryall || c.house != house || !c.isAlive()) continue;
        if (c.carried || c.dockedIn >= 0 || c.moveOrdered || c.stepCountdown != 0 || c.holding || c.awaitingTransport) continue;
        const int d = chebyshevDistance(c.cell(), cell);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Starts a mission for a unit that exists and returns false, with nothing changed, if it cannot. A
// structure of -1 means the unit goes to a cell. Only FlyToPickup looks for a real carryall; in
// other states the unit counts as already in the air.
bool Game::requestTransport(int unit, int structure, int state) {
    if (!isValidEntity(unit) || entities[static_cast<size_t>(unit)].isStructure) return false;
    if (structure >= 0 && !isValidEntity(structure)) return false;
    Cell goal = entities[static_cast<size_t>(unit)].cell();
    if (structure >= 0) {
        const Entity& s = entities[static_cast<size_t>(structure)];
        const Entity& u = entities[static_cast<size_t>(unit)];
        // A docked unit is fetched at the dock rather than at its own cell. One that stands inside
        // the footprint without being docked is fetched at the structure's middle.
        if (state != FlyToPickup || u.dockedIn == structure) {
            goal = dockCell(s);
        } else if (footprintDistance(u.cell(), s) == 0) {
            const ItemStats& stats = statsOf(s);
            goal = {s.x + stats.width / 2, s.y + stats.height / 2};
        }
    }
    const int carrier = state != FlyToPickup ? -1 : findIdleCarryall(entities[static_cast<size_t>(unit)].house, goal);
    if (carrier < 0 && countForces().aircraft >= aircraftCap) return false;

    Cell from{0, 0};
    bool airborneCarrier = false;
    if (carrier >= 0) {
        Entity& c = entities[static_cast<size_t>(carrier)];
        from = c.cell();
        airborneCarrier = c.flightMode >= 0;
        // Reserves the carryall, as findIdleCarryall passes over carried ones. The end of the
        // Leave leg clears it again.
        c.carried = true;
    } else if (state != FlyToPickup) {
        from = offMapBeside(goal, mapSize);
    }
    Entity& u = entities[static_cast<size_t>(unit)];
    u.harvesting = false;
    // A unit to be picked up waits on the ground; otherwise it is aboard from the start. Exactly
    // one of the two flags is set.
    u.awaitingTransport = state == FlyToPickup;
    u.carried = state != FlyToPickup;
    u.stepCountdown = 0;
    u.reversing = false;

    int duration = transportFlightTime(from, goal, state);
    // A carryall already flying to a harvester bound to a refinery uses straight distance plus 90
    // ticks. Over 20 cells that is 1.3 * 20 + 90 = 116 for a docked harvester and 2.45 * 20 + 90 =
    // 139 for one in the field.
    if (u.type == Harvester && airborneCarrier && structure >= 0 &&
        isStructureOf(entities[static_cast<size_t>(structure)], Refinery)) {
        const double k = u.dockedIn >= 0 ? 1.3 : 2.45;
        duration = static_cast<int>(std::lround(k * std::hypot(from.x - goal.x, from.y - goal.y) + 90));
    }
    transports.push_back(TransportMission{unit, structure, state, from, goal, duration, 0, {}, carrier, -1});
    return true;
}

// Adds the unit type to an unscripted flight already on its way to the structure, if there is one,
// so a single carryall brings several. Here queued holds unit types, and the units are created on
// arrival.
void Game::deliverByCarryall(int structure, int unitType) {
    if (!isValidEntity(structure)) return;
    for (TransportMission& m : transports) {
        if (m.structure == structure && m.carried < 0 && m.scriptRow < 0 && m.state == CarryToStructure) {
            m.queued.push_back(unitType);
            return;
        }
    }
    const Cell dock = dockCell(entities[static_cast<size_t>(structure)]);
    // Comes from below the map, at the side farther from the dock.
    const Cell from{dock.x < mapSize / 2 ? mapSize + 1 : -2, mapSize + 1};
    // Elapsed starts at duration - 440, so the carryall arrives 440 ticks from now whatever the
    // distance. A flight of 73 ticks starts at -367, and transportPose holds it at its starting
    // point until the count turns positive.
    const int duration = transportFlightTime(from, dock, CarryToStructure);
    transports.push_back(TransportMission{
        -1, structure, CarryToStructure, from, dock, duration, duration - deliveryLeadTicks, {unitType}, -1, -1});
}

// Gives noCell when nothing fits, so callers test the result with isInMap. A harvester without a
// move order goes to spice; other units get the first free cell found in growing square rings
// around their destination.
Cell Game::findDropCell(int unit) const {
    if (!isValidEntity(unit)) return noCell;
    const Entity& u = entities[static_cast<size_t>(unit)];
    if (!u.isStructure && u.type == Harvester && !u.moveOrdered) return findSpiceFor(unit, -1);
    const Cell centre = u.destination();
    for (int ring = 0; ring <= mapSize; ++ring) {
        for (int y = centre.y - ring; y <= centre.y + ring; ++y) {
            for (int x = centre.x - ring; x <= centre.x + ring; ++x) {
                const Cell c{x, y};
                // The loops cover the whole square, and this keeps only its rim, since the inner
                // cells were tried in earlier rings.
                if (chebyshevDistance(c, centre) != ring || !isInMap(c)) continue;
                if (isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))]) || entityAt(c, false) >= 0) continue;
                // A cell another mission is already heading for counts as taken, or two units
                // could be set down on it. The unit's own mission is left out, so it may keep its
                // cell.
                const bool pending = std::any_of(transports.begin(), transports.end(), [&](const TransportMission& m) {
                    return m.carried != unit && (m.state == CarryToCell || m.state == DropDelivered) && m.to == c;
                });
                if (!pending) return c;
            }
        }
    }
    return noCell;
}

// Gives the scripted row for a mission serving a computer refinery with a negative builtTick, or
// -1. A mission flown by a real carryall never matches, nor does a DropDelivered one.
int Game::findScriptedDelivery(const TransportMission& m) const {
    if (!isValidEntity(m.structure) || m.carrier >= 0 || m.state == DropDelivered) return -1;
    if (m.carried < 0 && m.scriptRow < 0) return -1;
    const Entity& s = entities[static_cast<size_t>(m.structure)];
    if (!isStructureOf(s, Refinery) || s.house == playerHouse || s.builtTick >= 0) return -1;
    // Rows use a 64-cell grid with the map centred in it. A map of 32 has a shift of 16, so cell 5
    // there is 21 in the table.
    const int shift = (64 - mapSize) / 2;
    return findScriptedDeliveryRow(playerHouse, mission, {s.x + shift, s.y + shift});
}

namespace {

// The moves that end a leg: the mission flies on from where it is.
void startLeg(TransportMission& m, int state, Cell to, int duration) {
    // The new leg starts where the last one was to end, so from must be set before to is
    // overwritten. A duration of at least 1 keeps the leg from being over before it starts.
    m.state = state;
    m.from = m.to;
    m.to = to;
    m.elapsed = 0;
    m.duration = std::max(duration, 1);
}

// Keeps the state and cell, so the same decision is tried again when the pause ends. Equal from
// and to are how transportPose recognises hovering.
void hover(TransportMission& m, int ticks) { startLeg(m, m.state, m.to, ticks); }

// The last leg: a carryall from beyond the map flies off again, a real one
// hovers before it is released.
void startLastLeg(TransportMission& m, int mapSize) {
    if (m.carrier >= 0) {
        // These 15 ticks let it climb in place; the carryall entity then takes over from the same
        // cell.
        startLeg(m, Leave, m.to, 15);
        return;
    }
    const Cell exit = offMapBeside(m.to, mapSize);
    startLeg(m, Leave, exit, transportFlightTime(m.to, exit, Leave));
}

}  // namespace

// Runs one tick of all missions. Below the elapsed test the code is reached only when a leg is
// over, so each path there must start a new leg or leave a finished Leave leg for removal.
void Game::updateTransports() {
    if (!hasMap()) return;
    const int shift = (64 - mapSize) / 2;

    if (tick == 1) {
        int ordered = 0;
        for (const Entity& e : entities) {
            if (!e.isStructure && e.type >= InfantrySquad && e.type <= Jeep && e.type != Saboteur && e.isAlive() &&
                e.isFree() && e.moveOrdered && e.target >= 0)
                ++ordered;
        }
        if (ordered > 0) {
            // Scripted deliveries wait for a battle that opens with orders.
            auto stretch = [](int t) { return std::min((t + 8) / 16, 16); };
            for (TransportMission& m : transports) {
                const ScriptedDelivery* row = scriptedDeliveryRow(findScriptedDelivery(m));
                if (row == nullptr || m.state != CarryToStructure || m.elapsed != 0) continue;
                const std::array<int32_t, 6>& t = row->times;
                // A duration that no longer matches the table belongs to a leg started in another
                // way and is left alone.
                if (m.duration != framesToTicks(t[1])) continue;
                m.duration = std::max(framesToTicks(stretch(t[1]) * ordered + t[1]), 1);
                if (isValidEntity(m.carried)) {
                    Entity& h = entities[static_cast<size_t>(m.carried)];
                    // The wait is what remains of the stretched time after the flight, so the two
                    // together add up to it.
                    h.wait = framesToTicks(stretch(t[3]) * ordered + t[3]) - m.duration;
                    h.readyTick = framesToTicks(21 * ordered + (t[4] != 0 ? t[4] : t[5]));
                }
            }
        }
    }

    struct Delivery {
        int structure;
        int type;
    };
    // Units are created after the loop, since creating them inside it could add missions and move
    // the one m refers to.
    std::vector<Delivery> deliveries;
    // Taken once, so missions added during the loop first advance on the next tick.
    const size_t count = transports.size();
    for (size_t i = 0; i < count; ++i) {
        TransportMission& m = transports[i];

        // A computer harvester whose scripted hold ends is flown to the field.
        if (const ScriptedDelivery* row = scriptedDeliveryRow(findScriptedDelivery(m));
            row != nullptr && row->times[4] != 0 && isValidEntity(m.carried)) {
            Entity& h = entities[static_cast<size_t>(m.carried)];
            const Cell drop{row->dropX - shift, row->dropY - shift};
            const bool refineryHeld = isValidEntity(h.refinery) && entities[static_cast<size_t>(h.refinery)].isAlive() &&
                                      entities[static_cast<size_t>(h.refinery)].house == h.house &&
                                      m.to == dockCell(entities[static_cast<size_t>(h.refinery)]);
            // The test is for the exact tick. If the drop cell is occupied or out of spice then,
            // this branch does not take the harvester on a later tick either, as long as readyTick
            // stays put.
            if (!h.isStructure && h.type == Harvester && h.house != playerHouse && h.isAlive() && tick == h.readyTick &&
                refineryHeld && isInMap(drop) && spice[static_cast<size_t>(cellIndex(drop))] > 0 && entityAt(drop, false) < 0) {
                h.readyTick = 0;
                h.refinery = -1;
                h.dockedIn = -1;
                h.returning = false;
                h.carried = true;
                startLeg(m, CarryToCell, drop, framesToTicks(row->times[5]) - framesToTicks(row->times[4]));
                continue;
            }
        }

        if (++m.elapsed < m.duration) continue;

        if (m.state == Leave) {
            if (isValidEntity(m.carrier)) {
                // The byte is discarded, but the draw moves the shared generator on; dropping it
                // would change the random numbers that follow.
                Rng24::nextByte(rng);
                const FlightPose pose = transportPose(m, 1);
                // Degrees become one of 256 headings, 90 giving 64; the mask folds a rounded 256
                // back to 0.
                const int facing = static_cast<int>(std::lround(pose.headingDegrees * 256.0f / 360.0f)) & 255;
                const Cell at{std::clamp(m.to.x, 0, mapSize - 1), std::clamp(m.to.y, 0, mapSize - 1)};
                Entity& c = entities[static_cast<size_t>(m.carrier)];
                c.carried = false;
                // Previous and current positions are set alike, so the entity does not appear to
                // slide from where it was reserved. The fine position is the centre of the cell,
                // 128 of 256.
                c.x = c.prevX = at.x;
                c.y = c.prevY = at.y;
                c.facing = facing;
                c.flightPos = c.flightPrevPos = c.flightLegEnd = FinePos{at.x * 256 + 128, at.y * 256 + 128};
                c.flightHeading = c.flightPrevHeading = facing;
                c.flightDesiredHeading = 0;
                c.flightTimer = 15;
                c.flightCounter = 0;
                c.flightMode = 0;
                c.flightLegSteps = 0;
            }
            continue;
        }

        if (m.state == DropDelivered) {
            if (!isValidEntity(m.carried)) {
                startLastLeg(m, mapSize);
                continue;
            }
            const Cell at = m.to;
            const int type = entities[static_cast<size_t>(m.carried)].type;
            // Types below Launcher may be set down on boulders; the rest need clear ground.
            const bool usable = isInMap(at) && entityAt(at, false) < 0 &&
                                (type < Launcher || !isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(at))]));
            if (!usable) {
                const Cell other = randomTileNearPlayerBase(type, true);
                if (!isInMap(other)) {
                    // With no other tile on the map to be had, the unit stays aboard and the
                    // search is repeated in 20 ticks.
                    hover(m, 20);
                    continue;
                }
                const int extra = m.carrier >= 0 ? 12 : 0;
                // Three ticks a cell but at least 12, so 5 cells take 15, and 27 with a real
                // carryall.
                startLeg(m, DropDelivered, other, std::max(12, 3 * chebyshevDistance(at, other)) + extra);
                continue;
            }
            {
                Entity& u = entities[static_cast<size_t>(m.carried)];
                u.destX = u.x = u.prevX = at.x;
                u.destY = u.y = u.prevY = at.y;
                u.carried = false;
                revealAround(u);
                if (u.house != playerHouse) wakeHouseAi(u.house);
            }
            if (m.queued.empty()) {
                startLastLeg(m, mapSize);
                continue;
            }
            // In this state queued holds entity indices, not the unit types that deliverByCarryall
            // puts there. The last one queued is dropped next.
            m.carried = m.queued.back();
            m.queued.pop_back();
            const int nextType = isValidEntity(m.carried) ? entities[static_cast<size_t>(m.carried)].type : -1;
            Cell next = randomTileNearPlayerBase(nextType, true);
            if (!isInMap(next)) next = at;
            startLeg(m, DropDelivered, next,
                     static_cast<int>(std::lround(std::hypot(next.x - at.x, next.y - at.y))) + 24);
            continue;
        }

        if (m.carried < 0) {
            // At a player's structure the delivery waits while a living unit is docked there.
            // Structures of other houses take theirs without this check.
            const bool hostBusy = isValidEntity(m.structure) && entities[static_cast<size_t>(m.structure)].isAlive() &&
                                  entities[static_cast<size_t>(m.structure)].house == playerHouse &&
                                  std::any_of(entities.begin(), entities.end(),
                                              [&](const Entity& o) { return o.dockedIn == m.structure && o.isAlive(); });
            if (hostBusy) {
                hover(m, 5);
                continue;
            }
            // If the structure is gone, the types still queued are lost with the flight.
            if (!isValidEntity(m.structure) || m.queued.empty()) {
                startLastLeg(m, mapSize);
                continue;
            }
            deliveries.push_back({m.structure, m.queued.back()});
            m.queued.pop_back();
            if (m.queued.empty()) {
                startLastLeg(m, mapSize);
            } else {
                // Units for the same structure follow each other 40 ticks apart.
                hover(m, 40);
            }
            continue;
        }

        if (!isValidEntity(m.carried) || !entities[static_cast<size_t>(m.carried)].isAlive()) {
            // A dead unit may still have a valid index, so its waiting flag is cleared before the
            // carryall leaves empty.
            if (isValidEntity(m.carried)) entities[static_cast<size_t>(m.carried)].awaitingTransport = false;
            startLastLeg(m, mapSize);
            continue;
        }
        const int unit = m.carried;
        const int extra = m.carrier >= 0 ? 12 : 0;
        // Tested again on landing, because the cell was chosen when the leg began and may have
        // been taken since.
        auto fits = [&](Cell c, bool spiceOnly) {
            const Entity& u = entities[static_cast<size_t>(unit)];
            if (!isInMap(c) || entityAt(c, false) >= 0) return false;
            const size_t cell = static_cast<size_t>(cellIndex(c));
            if (u.type >= Launcher && isBoulderTerrain(terrain[cell])) return false;
            return !spiceOnly || spice[cell] > 0;
        };
        auto putDown = [&](Cell c) {
            Entity& u = entities[static_cast<size_t>(unit)];
            u.carried = false;
            // With the destination on the same cell the unit does not set off again once it is
            // down.
            u.x = u.prevX = u.destX = c.x;
            u.y = u.prevY = u.destY = c.y;
            revealAround(u);
        };
        // Finds a drop cell near the unit's destination and carries it there.
        auto carryToDropCell = [&]() {
            // On failure nothing is changed, and the caller decides whether to leave or to hover.
            const Cell d = findDropCell(unit);
            if (!isInMap(d)) return false;
            entities[static_cast<size_t>(unit)].carried = true;
            startLeg(m, CarryToCell, d, transportFlightTime(m.to, d, CarryToCell) + extra);
            return true;
        };
        entities[static_cast<size_t>(unit)].awaitingTransport = false;

        if (m.structure < 0) {
            const Entity& u = entities[static_cast<size_t>(unit)];
            const bool spiceOnly = u.type == Harvester && !u.moveOrdered;
            if (m.state == CarryToCell && fits(m.to, spiceOnly)) {
                entities[static_cast<size_t>(unit)].moveOrdered = false;
                putDown(m.to);
                startLastLeg(m, mapSize);
                continue;
            }
            if (carryToDropCell()) continue;
            // The unit is still on the ground, so with nowhere to take it the carryall just
            // leaves.
            if (m.state == FlyToPickup) {
                startLastLeg(m, mapSize);
                continue;
            }
            // Already in the air, a harvester that found no spice must still come down. The order
            // makes findDropCell search around its destination instead of for spice.
            entities[static_cast<size_t>(unit)].moveOrdered = true;
            if (!carryToDropCell()) hover(m, 10);
            continue;
        }

        const int host = m.structure;
        // The structure must be alive and still belong to the unit's house; one that changed hands
        // counts as lost.
        const bool hostHeld = isValidEntity(host) && entities[static_cast<size_t>(host)].isAlive() &&
                              entities[static_cast<size_t>(host)].house == entities[static_cast<size_t>(unit)].house;
        auto dropLinks = [&]() {
            Entity& u = entities[static_cast<size_t>(unit)];
            u.repairFacility = -1;
            u.refinery = -1;
            u.repairing = false;
        };

        if (m.state == FlyToPickup) {
            Entity& u = entities[static_cast<size_t>(unit)];
            if (u.dockedIn == host) {
                if (u.type == Harvester && isStructureOf(entities[static_cast<size_t>(host)], Refinery)) {
                    const Cell field = hostHeld ? findSpiceFor(unit, host) : noCell;
                    // Without a field to go to, or with the refinery lost, the harvester keeps its
                    // dock link and the carryall leaves without it.
                    if (!isInMap(field)) {
                        startLastLeg(m, mapSize);
                        continue;
                    }
                    Entity& h = entities[static_cast<size_t>(unit)];
                    h.dockedIn = -1;
                    h.dockCounter = 0;
                    h.carried = true;
                    h.destX = field.x;
                    h.destY = field.y;
                    startLeg(m, CarryToCell, field, transportFlightTime(m.to, field, CarryToCell) + extra);
                    continue;
                }
                const int wasIn = u.dockedIn;
                u.dockedIn = -1;
                if (!carryToDropCell()) {
                    // Undoes the undocking, so a unit that cannot be taken anywhere stays in the
                    // structure.
                    entities[static_cast<size_t>(unit)].dockedIn = wasIn;
                    startLastLeg(m, mapSize);
                }
                continue;
            }
            if (!hostHeld) {
                // The unit was never lifted, so it stays where it stands and only forgets the lost
                // structure.
                dropLinks();
                startLastLeg(m, mapSize);
                continue;
            }
            u.carried = true;
            const Cell dock = dockCell(entities[static_cast<size_t>(host)]);
            startLeg(m, CarryToStructure, dock, transportFlightTime(m.to, dock, CarryToStructure) + extra);
            continue;
        }

        if (m.state == CarryToStructure) {
            const Entity& u = entities[static_cast<size_t>(unit)];
            if (u.type == Harvester && u.returning) {
                // The choice is made again on arrival, so a loaded flight can go on to a better
                // refinery than the one it set out for. The mission and the harvester must name
                // the same one.
                const int refinery = chooseRefinery(u);
                if (refinery >= 0 && refinery != host) {
                    entities[static_cast<size_t>(unit)].refinery = refinery;
                    m.structure = refinery;
                    const Cell dock = dockCell(entities[static_cast<size_t>(refinery)]);
                    startLeg(m, CarryToStructure, dock, transportFlightTime(m.to, dock, CarryToStructure));
                    continue;
                }
            }
            if (hostHeld) {
                // A refused docking is tried again every 5 ticks. After a successful one the plain
                // last leg is used only if no scripted delivery takes over the mission.
                if (dockEntity(unit, host)) {
                    if (!startScriptedDelivery(m)) startLastLeg(m, mapSize);
                } else {
                    hover(m, 5);
                }
                continue;
            }
            dropLinks();
            // The unit is aboard and its structure lost, so it is set down elsewhere, or the
            // carryall hovers until a cell turns up.
            if (!carryToDropCell()) hover(m, 10);
            continue;
        }

        // Carrying to a cell.
        if (fits(m.to, false)) {
            putDown(m.to);
            const Entity& u = entities[static_cast<size_t>(unit)];
            const bool fromRepair =
                u.repairFacility >= 0 || (isValidEntity(host) && isStructureOf(entities[static_cast<size_t>(host)], RepairFacility));
            // A computer unit fresh from delivery gets something to do: ornithopters hunt and
            // others join a team. Harvesters and repaired units are left as they are.
            if (u.house != playerHouse && u.type != Harvester && !fromRepair) {
                if (u.type == Ornithopter) {
                    entities[static_cast<size_t>(unit)].mode = Hunt;
                } else {
                    assignTeam(unit);
                }
            }
            const int rowIndex = findScriptedDelivery(m);
            const ScriptedDelivery* row = scriptedDeliveryRow(rowIndex);
            // Compared before startLastLeg, which replaces m.to with the exit.
            const bool scriptedDrop = row != nullptr && m.to == Cell{row->dropX - shift, row->dropY - shift};
            startLastLeg(m, mapSize);
            if (scriptedDrop) {
                const int departure = flightDuration(departureScripts[static_cast<size_t>(rowIndex)]);
                // Set after startLastLeg, which would otherwise overwrite it with the plain flight
                // time.
                if (departure > 0) m.duration = departure;
            }
            continue;
        }
        // The cell was taken during the flight. The search moves to the first living construction
        // yard of the unit's house, or failing that to the mission's structure.
        int base = -1;
        for (size_t k = 0; k < entities.size() && base < 0; ++k) {
            const Entity& e = entities[k];
            if (isStructureOf(e, ConstructionYard) && e.isAlive() && e.house == entities[static_cast<size_t>(unit)].house)
                base = static_cast<int>(k);
        }
        if (base < 0 && isValidEntity(host)) base = host;
        const Cell free = base >= 0 ? freeCellAround(entities[static_cast<size_t>(base)], mapSize) : noCell;
        if (isInMap(free)) {
            startLeg(m, CarryToCell, free, transportFlightTime(m.to, free, CarryToCell) + extra);
        } else {
            hover(m, 10);
        }
    }

    for (const Delivery& d : deliveries) deliverUnit(d.structure, d.type);
    // Comes last, because erasing missions inside the loop would shift the ones still to be
    // visited.
    removeFinishedTransports(transports);
}

// subtick moves the pose on between ticks: 10 elapsed plus 0.5 of 42 gives p = 0.25. The clamp
// keeps a delivery with negative elapsed at its start and a finished leg at its end.
FlightPose Game::transportPose(const TransportMission& m, float subtick) const {
    const float p = std::clamp(static_cast<float>(m.elapsed) + subtick, 0.0f, static_cast<float>(std::max(m.duration, 0))) /
                    static_cast<float>(std::max(m.duration, 1));
    const float fromX = static_cast<float>(m.from.x) + 0.5f;
    const float fromY = static_cast<float>(m.from.y) + 0.5f;
    const float toX = static_cast<float>(m.to.x) + 0.5f;
    const float toY = static_cast<float>(m.to.y) + 0.5f;

    // A hovering carryall faces the structure it serves.
    auto facingStructure = [&](float x, float y) {
        if (!isValidEntity(m.structure)) return 180.0f;
        const Entity& s = entities[static_cast<size_t>(m.structure)];
        float tx;
        float ty;
        if (isStructureOf(s, Starport) || isStructureOf(s, Refinery)) {
            const Cell dock = dockCell(s);
            tx = static_cast<float>(dock.x) + 0.5f;
            ty = static_cast<float>(dock.y) + 0.5f;
        } else {
            const ItemStats& stats = statsOf(s);
            tx = static_cast<float>(s.x) + static_cast<float>(stats.width) / 2;
            ty = static_cast<float>(s.y) + static_cast<float>(stats.height) / 2;
        }
        // Straight above its target there is no direction to take, so it faces south.
        if (tx == x && ty == y) return 180.0f;
        return degreesOf(tx - x, ty - y);
    };

    if (m.from == m.to) {
        // Only a real carryall on its last leg rises here; it stays down for the first 15 percent
        // and then climbs. Other hovering is at full height.
        const float lift = m.state == Leave && m.carrier >= 0 ? smoothStep((p - 0.15f) / 0.85f) : 1.0f;
        return {toX, toY, lift, facingStructure(toX, toY)};
    }

    const int row = findScriptedDelivery(m);
    if (row >= 0 && row < scriptedDeliveryRows && isValidEntity(m.structure)) {
        const ScriptedDelivery& r = scriptedDeliveries[static_cast<size_t>(row)];
        const int shift = (64 - mapSize) / 2;
        const FlightScript* script = nullptr;
        // The script is used only if the leg begins where the row does; table positions are in
        // 1/256 cell on the 64-cell grid.
        if (m.state == CarryToStructure && m.from == Cell{r.startX / 256 - shift, r.startY / 256 - shift}) {
            script = &approachScripts[static_cast<size_t>(row)];
        } else if (m.state == Leave && m.from == dockCell(entities[static_cast<size_t>(m.structure)])) {
            script = &departureScripts[static_cast<size_t>(row)];
        } else if (m.state == FlyToPickup) {
            // A carryall sent on from another refinery flies that row's departure,
            // which ends over this dock.
            for (int other = 0; other < scriptedDeliveryRows && script == nullptr; ++other) {
                const ScriptedDelivery& o = scriptedDeliveries[static_cast<size_t>(other)];
                const Cell otherDock{o.refineryX - shift + 2, o.refineryY - shift + 1};
                if (departureScripts[static_cast<size_t>(other)].linkedRow == row && o.house == r.house &&
                    o.mission == r.mission && m.from == otherDock)
                    script = &departureScripts[static_cast<size_t>(other)];
            }
        }
        if (script != nullptr && !script->keyframes.empty()) {
            const float first = static_cast<float>(script->keyframes.front().time);
            const float last = static_cast<float>(script->keyframes.back().time);
            // The script's whole time range is spread over the leg, so a stretched duration slows
            // the flight but still ends it on the last keyframe.
            const KeyframeSample s = interpolateKeyframes(*script, first + (last - first) * p);
            return {s.x / 256.0f - static_cast<float>(shift), s.y / 256.0f - static_cast<float>(shift), 1.0f,
                    s.angle * degreesPerHeading};
        }
    }

    const float dx = toX - fromX;
    const float dy = toY - fromY;
    const int length = static_cast<int>(std::hypot(dx, dy) * 256.0f);
    // Without a carryall entity the speed comes from the campaign's carryall stats.
    const int speed =
        isValidEntity(m.carrier) ? statsOf(entities[static_cast<size_t>(m.carrier)]).speed : campaign->stats[Carryall].speed;
    const float f = flightProgress(length, speed, p);
    // Every leg but the last ends on the ground; legs within the map start there.
    float lift = 1.0f;
    // The descent takes the last 15 percent of the leg: at p = 0.925 the ramp is 0.5 and so is the
    // lift. The climb below mirrors it, except on the way to a pickup, and the lower of the two
    // holds.
    if (m.state != Leave && isInMap(m.to)) lift = std::min(lift, smoothStep((1 - p) / 0.15f));
    if (m.state != FlyToPickup && isInMap(m.from)) lift = std::min(lift, smoothStep(p / 0.15f));
    return {fromX + dx * f, fromY + dy * f, lift, degreesOf(dx, dy)};
}

}  // namespace zerl
