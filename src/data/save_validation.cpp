/*
 * Walks a whole game state and view and stops at the first value out of range, by way of check and
 * throwSaveError; nothing is changed on the way. Game::validate drives it: battle and view values
 * first, then the map layers, the houses' rebuild lists, each entity, and last the records, teams,
 * events, transports and shots. The order matters, because later checks index with what earlier
 * ones accepted: a link is compared with the entity count before the entity behind it is read, and
 * transports and shots rely on an entity list already found not to be empty.
 */
#include "data/save_validation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/flight_tables.h"

namespace zerl {

namespace {

void check(bool condition) {
    if (!condition) throwSaveError();
}

// Both ends count as inside. The 64-bit parameters let sums and products be tested before they
// could wrap in an int, and a high of -1 (a list of size 0) leaves -1 as the one link that passes.
bool within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// Counters and tick stamps stay this far from the int limits, so that the
// game's arithmetic on them (a stamp against the tick, a counter stepped by
// a few) cannot overflow.
constexpr int64_t counterLimit = 1100000000;
// The worst stamp against the largest tick validate accepts: 999999999 - (-1100000000) =
// 2099999999, still under the int limit of 2147483647. Raising either bound needs this sum done
// again.
bool sane(int64_t value) { return within(value, -counterLimit, counterLimit); }

// Shot times, in ticks, far inside int: a flight's frame is its age × 5 / 2
// plus a few, a sonic wave's fade takes its age × 9, and an age is compared
// with a duration by their difference.
constexpr int64_t shotTicksLimit = 10000000;

// Shot points, in cells: the reach of a guided flight, which may pass the
// map's edge.
constexpr float shotReachLow = -128.0f;
constexpr float shotReachHigh = 256.0f;
// The upper end is excluded, and a NaN fails both comparisons, so it is rejected too.
bool inShotReach(float value) { return value >= shotReachLow && value < shotReachHigh; }

// The sounds the simulation asks the App for.
bool isGameSound(int32_t request) { return request == -1 || request == 7 || request == 8; }

// Unit and structure types are both numbered from 0, so a type says nothing until isStructure is
// known.
bool isUnitOf(const Entity& e, int type) { return !e.isStructure && e.type == type; }
bool isStructureOf(const Entity& e, int type) { return e.isStructure && e.type == type; }

void checkMarks(const Game& g) {
    for (const CellMark& m : g.marks) {
        switch (m.kind) {
            case NoMark:
            case SmallCrater:
            case MediumCrater:
            case LargeCrater:
                break;
            case Ruin:
                // Each byte packs two 2-bit numbers, and the low one must be below the high one. 9
                // passes (9 & 3 = 1, 9 >> 2 = 2), 10 fails (2 against 2), and 0 fails because
                // nothing is below 0.
                check(m.a < 16 && (m.a & 3) < (m.a >> 2) && m.b < 16 && (m.b & 3) < (m.b >> 2));
                break;
            case BrokenPaving:
                check(m.a <= 3 && m.b <= 1);
                break;
            default:
                check(false);
        }
    }
}

// Called from checkEntity once the entity's house and type have passed. The item decides which of
// the rules below apply and which price limits the amount paid.
void checkJob(const Game& g, const Entity& e, int index) {
    const ProductionJob& job = e.job;
    check(job.item >= -1 && job.item <= upgradeItem);
    // With no item the job is idle, and its other fields are not looked at.
    if (job.item < 0) return;
    const int item = job.item;
    check(e.isStructure && e.isAlive());
    if (e.house != g.playerHouse) {
        if (e.type == ConstructionYard) {
            // A computer yard builds only to replace a loss: the list must still hold a dead
            // structure of its house and of this type, standing at the cell in the yard's destX
            // and destY.
            check(item >= structureItem(Palace) && item <= structureItem(Radar));
            const bool rebuilds = std::any_of(g.entities.begin(), g.entities.end(), [&](const Entity& d) {
                return d.isStructure && !d.isAlive() && d.house == e.house && structureItem(d.type) == item && d.x == e.destX &&
                       d.y == e.destY;
            });
            check(rebuilds);
        } else {
            // Other computer factories work on the unit in aiQueuedItem, so the two fields must
            // agree; clearing one without the other makes the state fail here.
            check(item == e.aiQueuedItem && item < unitTypeCount);
        }
    }
    // The upgrade is tested before the building's type, so a construction yard may hold an upgrade
    // job as well as a structure.
    if (item == upgradeItem) {
        check(g.upgradeOffer(e) >= 0);
    } else if (e.type == ConstructionYard) {
        check(item >= structureItem(Slab) && item <= structureItem(Radar));
    } else {
        check(item < unitTypeCount);
    }
    const ItemStats& stats = g.campaign->itemStats(item);
    // A build time of 0 counts as one step, which also keeps the division by steps below from
    // dividing by zero.
    const int64_t steps = std::max(1, stats.buildTime);
    check(job.total == steps * 256);
    check(within(job.remaining, 0, job.total));
    // Nothing left to do is a state only a structure item may rest in; a unit or upgrade job with
    // 0 remaining fails.
    check(job.remaining != 0 || (item >= structureItem(Slab) && item <= structureItem(Radar)));
    check(within(job.counter, 0, 24));
    const int64_t price = item == upgradeItem ? g.itemPrice(index, upgradeItem) : stats.cost;
    // An item may be paid slightly beyond its price, by one step's share and a rounding margin.
    // Price 300 over 48 steps: 300 + 347 / 48 (7) + 4095 / 256 (15) = 322. An upgrade gets no such
    // margin.
    const int64_t limit = item == upgradeItem ? price : price + (price + steps - 1) / steps + (steps * 80 + 255) / 256;
    check(within(job.paid, 0, limit));
    check(within(job.creditFraction, 0, 255));
}

void checkEntity(const Game& g, const Entity& e, int index) {
    const int n = g.mapSize;
    const int64_t count = static_cast<int64_t>(g.entities.size());
    const auto validOrNone = [&](int32_t link) { return within(link, -1, count - 1); };

    check(within(e.house, 0, houseCount - 1));
    check(e.isStructure ? within(e.type, 0, structureTypeCount - 1) : within(e.type, 0, unitTypeCount - 1));
    check(!e.sodrin || isUnitOf(e, TrooperSquad) || isUnitOf(e, Trooper));
    // The type selects the stats, so this must stay below the two range checks.
    const ItemStats& stats = g.statsOf(e);
    check(within(e.hp, 0, stats.maxHp));

    check(g.isInMap(e.cell()) && g.isInMap({e.prevX, e.prevY}) && g.isInMap(e.destination()));
    // The whole footprint must fit, with a size of 0 counted as one cell. On a 64-cell map a width
    // of 3 passes at x = 61 and fails at 62.
    check(static_cast<int64_t>(e.x) + std::max(stats.width, 1) <= n && static_cast<int64_t>(e.y) + std::max(stats.height, 1) <= n);

    check(e.stepTicks >= 1 && within(e.stepCountdown, 0, e.stepTicks) && within(e.spiceLoad, 0, 100));
    check(!e.firePending || (!e.isStructure && e.type >= Ornithopter && e.type <= Jeep && within(e.reload, 0, 255)));

    const bool turret = isStructureOf(e, GunTurret) || isStructureOf(e, RocketTurret);
    // Turrets face in eight directions, 0, 32 and so on to 224; a negative multiple of 32 gets
    // through here but fails on the next check.
    if (turret) check(within(e.turretAimTicks, 0, 22) && e.facing % 32 == 0);
    check(within(e.facing, 0, 255));
    if (isUnitOf(e, Tank) || isUnitOf(e, HeavyTank)) {
        check(within(e.turretFacing, -1, 255) && within(e.turretTargetFacing, -1, 255) && within(e.turretTurn, -4, 4));
    }
    check(isEntityMode(e.mode) && within(e.desiredFacing, -1, 255));

    if (e.reversing) {
        const bool reverses = !e.isStructure && ((e.type >= Launcher && e.type <= UltraTank) || e.type == Harvester ||
                                                 e.type == MobileBase);
        // Backing up exists only in the middle of a step, so the countdown is running and the
        // previous cell is a different one next to the current cell, diagonals included.
        check(reverses && e.stepCountdown != 0 && e.stepTicks <= 76);
        check(std::abs(e.prevX - e.x) <= 1 && std::abs(e.prevY - e.y) <= 1 && (e.prevX != e.x || e.prevY != e.y));
    }
    if (e.deathTick != -1) {
        check(!e.isStructure && e.hp == 0 && e.type >= InfantrySquad && e.type <= Saboteur && within(e.deathTick, 0, g.tick));
    }

    // The range test has to finish for all four links before the next loop uses three of them as
    // indices. A target is left out of that loop since it may be a unit.
    for (int32_t link : {e.target, e.repairFacility, e.refinery, e.dockedIn}) check(validOrNone(link));
    // A unit docks in, repairs at and unloads into structures only.
    for (int32_t host : {e.repairFacility, e.refinery, e.dockedIn}) check(host < 0 || g.entities[static_cast<size_t>(host)].isStructure);
    if (e.leader != -1) {
        // validOrNone comes first because the leader is read from the list right after this.
        check(validOrNone(e.leader) && e.leader != index && !e.isStructure && e.type >= InfantrySquad && e.type <= MobileBase);
        const Entity& leader = g.entities[static_cast<size_t>(e.leader)];
        check(!leader.isStructure && leader.type >= InfantrySquad && leader.type <= MobileBase);
    }
    check(within(e.lastItem, -1, upgradeItem) && within(e.aiQueuedItem, -1, unitTypeCount - 1));
    checkJob(g, e, index);
    check(within(e.team, -1, static_cast<int64_t>(g.teams.size()) - 1));
    check(e.convertedFrom == -1 || within(e.convertedFrom, 0, houseCount - 1));

    if (isStructureOf(e, Refinery)) check(within(e.wait, 0, 76));
    check(within(e.specialCountdown, 0, 104) && within(e.conversionTicks, 0, 3000));
    // stepTicks had only its lower bound checked above; this loop gives it the upper one.
    for (int32_t counter : {e.reload, e.wait, e.lastShotTick, e.barrel, e.repairAccumulator, e.repairStartHp, e.readyTick,
                            e.builtTick, e.meals, e.dockCounter, e.stepTicks})
        check(sane(counter));
    check(std::isfinite(e.targetedAt) && std::fabs(e.targetedAt) < static_cast<double>(counterLimit));
}

void checkTransport(const Game& g, const TransportMission& m) {
    const int n = g.mapSize;
    const int64_t count = static_cast<int64_t>(g.entities.size());
    const auto validOrNone = [&](int32_t link) { return within(link, -1, count - 1); };
    const auto entity = [&](int32_t index) -> const Entity& { return g.entities[static_cast<size_t>(index)]; };
    // Legs start and end up to a map's width beyond its edges (carryalls
    // from outside, scripted approaches).
    const auto inFlightRange = [&](Cell c) { return within(c.x, -n, 2 * n - 1) && within(c.y, -n, 2 * n - 1); };

    // The entity helper indexes without a test of its own, so these three links must pass before
    // it is used.
    check(validOrNone(m.carried) && validOrNone(m.structure) && validOrNone(m.carrier));
    // The time left (duration - elapsed) is counted down for the console too.
    check(m.duration > 0 && m.elapsed < m.duration && sane(m.duration) && sane(m.elapsed) &&
          sane(static_cast<int64_t>(m.duration) - m.elapsed));
    // The last word holds a house for scripted arrivals and a delivery row
    // for the computer's scripted harvester flights.
    if (m.state == DropDelivered) {
        check(within(m.scriptRow, -1, houseCount - 1));
    } else {
        check(within(m.scriptRow, -1, scriptedDeliveryRows - 1));
    }
    check(m.carried < 0 || !entity(m.carried).isStructure);
    check(m.structure < 0 || entity(m.structure).isStructure);
    check(m.carrier < 0 || isUnitOf(entity(m.carrier), Carryall));
    // On a 64-cell map each coordinate may run from -64 to 127.
    check(inFlightRange(m.from) && inFlightRange(m.to));

    switch (m.state) {
        case DropDelivered:
            check(m.carried >= 0 && g.isInMap(m.to));
            break;
        case Leave:
            break;
        default:
            // A flight to a bare cell rather than a structure: the unit must still be waiting
            // before the pickup and be marked as carried after it.
            if ((m.state == FlyToPickup || m.state == CarryToCell) && m.structure < 0 && m.carried >= 0) {
                const Entity& u = entity(m.carried);
                check(g.isInMap(m.to) && u.type >= Launcher && u.type <= MobileBase && g.isInMap(u.destination()));
                check(m.state == FlyToPickup ? u.awaitingTransport : u.carried);
            } else {
                check(m.structure >= 0);
                // Without a carried unit the flight is a plain delivery, which needs something
                // queued and no script row.
                if (m.carried < 0) check(m.scriptRow == -1 && !m.queued.empty());
            }
            if (m.state == CarryToCell) check(g.isInMap(m.to));
    }
    // Decides what the queue's numbers mean: unit types when nothing is carried and no script row
    // is set, otherwise indices of units already in the entity list.
    const bool newUnits = m.carried < 0 && m.scriptRow < 0;
    for (int32_t q : m.queued) {
        if (newUnits) {
            check(within(q, 0, unitTypeCount - 1));
        } else {
            check(within(q, 0, count - 1) && !entity(q).isStructure);
        }
    }
}

void checkShot(const Game& g, const Shot& s) {
    const int64_t count = static_cast<int64_t>(g.entities.size());
    // Unlike an entity's links, these two may not be -1.
    check(within(s.shooter, 0, count - 1) && within(s.target, 0, count - 1));
    check(within(s.duration, 0, shotTicksLimit) && within(s.elapsed, -shotTicksLimit, shotTicksLimit));
    check(within(s.kind, Effect, WormBite) && (s.kind != SonicWave || s.duration >= 1));
    check(s.steering.nextMoveFrame >= 0);
    for (float point : {s.fromX, s.fromY, s.toX, s.toY}) check(inShotReach(point));
    check(within(s.facing, 0, 255) && sane(s.damage) && sane(s.serial));
    const ShotSteering& f = s.steering;
    // A next move frame of 0 marks a shot that is not steered, and its other steering fields go
    // unchecked.
    if (f.nextMoveFrame == 0) return;
    check(isGuidedShotKind(s.kind) && !s.killEffect && !s.delayed);
    // A flight waits, past its planned duration, while the frame budget has
    // no pass for it or skips it behind a shot of the same serial that moved,
    // so its steps may lag back to its first frames. Ahead of its frames it
    // is at most as far as a shot fired inside the budget starts: the 3-frame
    // timer (up to 6) plus 3 for its move, the 2-frame timer (up to 5) for its
    // turn. The view replays a flight up to its next move frame.
    check(within(s.elapsed, 0, s.duration - 1));
    // Ticks to flight frames, 5 frames for every 2 ticks: 20 elapsed ticks give 50, so the next
    // move may be at frame 1 to 59 and the next turn at 0 to 55.
    const int64_t m = static_cast<int64_t>(s.elapsed) * 50 / 20;
    check(within(f.nextMoveFrame, 1, m + 9) && within(f.nextTurnFrame, 0, m + 5));
    check(within(f.heading, 0, 255) && within(f.desiredHeading, 0, 255) && within(f.reaimSteps, 0, 120));
    check(within(f.lastDistance, 0, 65535));
    // The same reach as the shot points, in 256ths of a cell: -128 × 256 = -32768 and 256 × 256 -
    // 1 = 65535.
    for (int32_t coordinate : {f.x, f.y, f.aimX, f.aimY}) check(within(coordinate, -32768, 65535));
}

}  // namespace

void Game::validate(const View& view) const {
    const Game& g = *this;
    const int n = g.mapSize;
    const int64_t count = static_cast<int64_t>(g.entities.size());
    const auto validOrNone = [&](int32_t link) { return within(link, -1, count - 1); };

    // The battle and the view.
    check(g.result == Running);
    check(within(g.playerHouse, 0, 2) && within(g.mission, 1, 9) && (n == 32 || n == 64) && g.hasMap());
    const float size = static_cast<float>(n);
    check(view.mode <= 4 && view.zoom >= 48 && view.zoom <= 160);
    check(view.x >= 0 && view.x <= size && view.y >= 0 && view.y <= size);
    check(g.credits >= 0 && within(g.tick, 0, 999999999) && within(g.creditsRollTicks, 0, 65));
    check(g.marks.size() == g.terrain.size() && within(g.baseAttackCooldown, 0, 8));
    check(within(g.storageFloor, 1000, 65536) && within(g.nextRepriceTick, 0, static_cast<int64_t>(g.tick) + 7200));
    for (int t = 0; t < unitTypeCount; ++t) {
        const int32_t stock = g.starportStock[static_cast<size_t>(t)];
        const int32_t price = g.starportPrice[static_cast<size_t>(t)];
        const int64_t cost = g.campaign->stats[static_cast<size_t>(t)].cost;
        check(within(stock, -1, 10));
        // A price of 0 means none is set. Otherwise the type must be in the starport's stock list,
        // even at 0 left, and cost 60 to 160 percent of its normal cost: 240 to 640 for a cost of
        // 400.
        check(price == 0 || (stock >= 0 && within(price, cost * 60 / 100, cost * 160 / 100)));
    }
    checkMarks(g);
    // Values the game never writes into the layers or the counters.
    for (uint8_t e : g.explored) check(e <= 1);
    for (uint8_t s : g.spice) check(s == 0 || s == thinSpice || s == thickSpice);
    check(within(g.credits, 0, 16777215) && within(g.creditsRollFrom, 0, 16777215));
    check(within(g.harvested, 0, 65000) && isGameSound(g.soundRequest) && within(g.serial, 0, counterLimit));
    for (int32_t counter : {g.radarChangedTick, g.kills, g.unitsLost, g.destroyed, g.structuresLost}) check(sane(counter));

    check(!g.entities.empty() && validOrNone(g.selected) && validOrNone(g.palaceTargeting));
    for (int k = 0; k < houseCount; ++k) {
        for (int32_t slot : g.houses[static_cast<size_t>(k)].rebuild) {
            // An unused place is skipped rather than ending the list, so gaps are allowed.
            if (slot == -1) continue;
            check(k != g.playerHouse && within(slot, 0, count - 1));
            const Entity& d = g.entities[static_cast<size_t>(slot)];
            // Only a destroyed structure of the same house can be listed, and never paving or a
            // wall; the player's house must have no entries.
            check(d.isStructure && d.hp < 1 && d.house == k && d.type != Slab && d.type != Slab2x2 && d.type != Wall);
        }
    }
    if (g.palaceTargeting >= 0) check(isStructureOf(g.entities[static_cast<size_t>(g.palaceTargeting)], Palace));

    for (size_t i = 0; i < g.entities.size(); ++i) checkEntity(g, g.entities[i], static_cast<int>(i));

    for (const HouseRecord& h : g.houses) {
        check(h.credits >= 0 && within(h.unitLimit, 0, 256));
        check(within(h.harvested, 0, 65000) && within(h.firstContactTick, -1, g.tick));
    }
    for (const Team& t : g.teams) {
        check(within(t.house, 0, houseCount - 1) && t.min >= 1 && t.min <= t.max && t.max <= 100);
        check(sane(t.size) && sane(t.startTick));
    }
    for (const ScriptedEvent& e : g.events) {
        check(within(e.house, 0, houseCount - 1) && within(e.unitType, 0, unitTypeCount - 1) && within(e.repeat, 0, 65535));
        // The loader's longest period, 65535, with a time base of 0 is due at tick 94724049, well
        // inside the limit.
        check(within(e.first, 0, 65535) && within(e.period, 0, 65535) && within(e.dueTick, 0, counterLimit));
    }
    for (const TransportMission& m : g.transports) checkTransport(g, m);
    for (const Shot& s : g.shots) checkShot(g, s);
}

}  // namespace zerl
