/*
 * Turns a game into a byte buffer and back, with one routine that walks the fields in file order
 * for both directions. Scalars end in raw, which appends when writing and copies out when reading,
 * so the order of the calls is the file format. On reading, the mission is loaded first and the
 * saved fields are laid over it in place, so a throw part way leaves the game partly overwritten.
 * The version number decides which fields are present, and older layouts get their absent fields
 * filled in from what was read.
 */
#include "data/save_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zerl {

namespace {

// Element counts: their maxima and the least bytes one element takes.
constexpr uint32_t maxTeams = 256;
constexpr uint32_t maxEvents = 256;
constexpr uint32_t maxEntities = 65536;
constexpr uint32_t maxTransports = 8192;
constexpr uint32_t maxQueued = 65536;
constexpr uint32_t maxShots = 65536;
constexpr uint32_t teamBytes = 28;
constexpr uint32_t eventBytes = 24;
// The fields an entity stores in any version: 33 words of 4 bytes, one 8-byte double and 11 flags
// make 132 + 8 + 11 = 151. Fields that depend on the version, the type or the entity's state are
// not counted.
constexpr uint32_t entityCoreBytes = 151;
// Eleven words make 44; the other 4 bytes are the count of an empty queue.
constexpr uint32_t transportBytes = 48;
constexpr uint32_t queuedBytes = 4;
// Eleven words and three flags, 44 + 3; the steering fields come on top from version 9.
constexpr uint32_t shotBytes = 47;

constexpr uint64_t earlierTicksLimit = 1000000000000;

// The frame budget's accumulator saturates at the int range, so a crowded
// battle may run it that far ahead of the tick; the timers set from it then
// lie at most that many frames (plus their own periods) ahead.
constexpr uint32_t maxBudget = std::numeric_limits<int32_t>::max();
// Whole division: 2147930047 / 1000000 = 2147. The sum is above the int range but still fits 32
// unsigned bits.
constexpr uint32_t maxBudgetFrame = (maxBudget + 446400u) / 1000000u;

void require(bool condition) {
    if (!condition) throwSaveError();
}

// The signed field read as the unsigned pattern it travels as.
bool atMost(int32_t value, uint32_t limit) { return static_cast<uint32_t>(value) <= limit; }

// These type tests also decide which optional fields serializeGame stores for an entity, so
// widening one changes the layout of existing versions.
bool isUnitOf(const Entity& e, int type) { return !e.isStructure && e.type == type; }
bool isStructureOf(const Entity& e, int type) { return e.isStructure && e.type == type; }
bool isTank(const Entity& e) { return isUnitOf(e, Tank) || isUnitOf(e, HeavyTank); }
bool isTurret(const Entity& e) { return isStructureOf(e, GunTurret) || isStructureOf(e, RocketTurret); }
bool playerUnitGuardsByDefault(const Game& game, const Entity& e) {
    return !e.isStructure && e.house == game.playerHouse && e.type >= InfantrySquad && e.type <= Jeep && e.type != Saboteur;
}

// The production job that files of version 1 kept once for the whole game.
struct LegacyJob {
    int32_t item = -1;
    int32_t remaining = 0;
    int32_t entity = -1;
    int32_t total = 0;
    int32_t paid = 0;
    int32_t counter = 0;
    bool waitingForCredits = false;
};

// Version 1 has room for a single job, so the first entity with one supplies it and jobs of later
// entities are not written. With no job at all, item and entity both stay -1, the pairing the
// reader checks.
LegacyJob legacyJobOf(const Game& game) {
    LegacyJob job;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const ProductionJob& j = game.entities[i].job;
        if (j.item < 0) continue;
        job = {j.item, j.remaining, static_cast<int32_t>(i), j.total, j.paid, j.counter, j.waitingForCredits};
        break;
    }
    return job;
}

// Codes a saved cell may hold: those the mission's own map has, and those
// the simulation writes (sand, and the thin and thick spice edge codes).
std::bitset<256> terrainCodesOf(const std::vector<uint8_t>& terrain) {
    std::bitset<256> codes;
    for (uint8_t code : terrain) codes.set(code);
    codes.set(sandTerrain);
    // The loop stops short of the bloom code, so a saved bloom passes when the mission's own map
    // has that code.
    for (int code = thinSpiceTerrain; code < spiceBloomTerrain; ++code) codes.set(static_cast<size_t>(code));
    return codes;
}

}  // namespace

void throwSaveError() { throw std::runtime_error(saveErrorText); }

void loadScenarioMission(Game& game, int house, int mission) { game.loadScenario(house, mission); }

// Picks the version from what the state holds. The tests run in rising order and each hit
// overwrites the last, so the highest one wins and a new test must go in by its number. For
// example, a game not yet started with a Ruin mark and a Carryall in flight mode 0 goes from 8 to
// 14 to 18.
uint32_t chooseSaveVersion(const GameState& g) {
    const auto anyEntity = [&](auto test) { return std::any_of(g.entities.begin(), g.entities.end(), test); };
    const auto anyShot = [&](auto test) { return std::any_of(g.shots.begin(), g.shots.end(), test); };
    const auto anyMark = [&](uint8_t kind) {
        return std::any_of(g.marks.begin(), g.marks.end(), [&](const CellMark& m) { return m.kind == kind; });
    };

    uint32_t version = 8;
    const bool wrecks = anyEntity([](const Entity& e) { return e.wreckCounter != 0; });
    const bool palaceMissileFlying =
        anyShot([](const Shot& s) { return s.kind == PalaceMissile && s.steering.nextMoveFrame > 0; });
    // A steered shot needs 12, not 9: its path is stored from 9, its scheduled flag from 11 and
    // its serial from 12.
    if (anyEntity([](const Entity& e) { return e.leader >= 0 || e.moveOrdered; }) ||
        anyShot([](const Shot& s) { return s.steering.nextMoveFrame > 0; }))
        version = 12;
    if (wrecks || palaceMissileFlying) version = 13;
    if (anyMark(Ruin)) version = 14;
    if (std::any_of(g.houses.begin(), g.houses.end(), [](const HouseRecord& h) {
            return std::any_of(h.rebuild.begin(), h.rebuild.end(), [](int32_t slot) { return slot >= 0; });
        }))
        version = 15;
    if (g.started) version = 16;
    if (anyEntity([](const Entity& e) { return e.flightMode >= 0; })) version = 18;
    if (anyEntity([](const Entity& e) { return isUnitOf(e, Ornithopter) && e.flightMode >= 0; })) version = 19;
    // Versions 14, 20 and 21 add no field in serializeGame; for them the number alone marks that
    // the state occurs.
    if (std::any_of(g.transports.begin(), g.transports.end(), [](const TransportMission& m) {
            return m.structure < 0 && m.carried >= 0 && (m.state == FlyToPickup || m.state == CarryToCell);
        }))
        version = 20;
    if (anyMark(BrokenPaving)) version = 21;
    if (g.earlierTicks != 0 || anyEntity([](const Entity& e) { return e.repairFacility >= 0 && e.repairing; })) version = 22;
    // A started game ends at 23 whatever the tests above chose, because this is the last
    // assignment.
    if (g.started || anyEntity([](const Entity& e) { return e.stepCountdown != 0 && (e.subX != 0 || e.subY != 0); }))
        version = 23;
    return version;
}

// The one place where bytes enter or leave the buffer. When writing, data is left unchanged, which
// lets the callers decode it again in both directions.
void SaveArchive::raw(void* data, size_t size) {
    if (reading) {
        // The position is compared first because buffer.size() - readPos is unsigned and would
        // wrap to a huge number if readPos were past the end.
        if (readPos > buffer.size() || buffer.size() - readPos < size) throwSaveError();
        std::memcpy(data, buffer.data() + readPos, size);
        readPos += size;
    } else {
        if (buffer.size() + size > maxSavePayload) throwSaveError();
        buffer.append(static_cast<const char*>(data), size);
    }
}

void SaveArchive::u8(uint8_t& v) { raw(&v, 1); }

// Encodes low byte first, calls raw, then decodes. Writing 0x1234 sends 34 12 and gets the same
// value back; reading replaces the two bytes in between, so the old value does not matter.
void SaveArchive::u16(uint16_t& v) {
    std::array<uint8_t, 2> b{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    raw(b.data(), b.size());
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void SaveArchive::u32(uint32_t& v) {
    std::array<uint8_t, 4> b{};
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    raw(b.data(), b.size());
    v = 0;
    // The cast comes before the shift because a uint8_t is promoted to signed int, where a top
    // byte of 128 or more shifted by 24 would not fit.
    for (size_t i = 0; i < b.size(); ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
}

void SaveArchive::u32(int32_t& v) {
    // The unsigned copy selects the other overload; passing v itself would call this function
    // again. A -1 travels as four FF bytes.
    uint32_t bits = static_cast<uint32_t>(v);
    u32(bits);
    v = static_cast<int32_t>(bits);
}

void SaveArchive::u64(uint64_t& v) {
    std::array<uint8_t, 8> b{};
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    raw(b.data(), b.size());
    v = 0;
    for (size_t i = 0; i < b.size(); ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
}

void SaveArchive::f32(float& v) {
    // An exponent with its bits all set means infinity or NaN. The test before the transfer keeps
    // such a value out of a file, the one after it keeps it out of the game. When reading, the
    // first test sees the field's old value, so that must be finite too.
    uint32_t bits = std::bit_cast<uint32_t>(v);
    if ((bits & 0x7F800000u) == 0x7F800000u) throwSaveError();
    u32(bits);
    if ((bits & 0x7F800000u) == 0x7F800000u) throwSaveError();
    v = std::bit_cast<float>(bits);
}

void SaveArchive::f64(double& v) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    constexpr uint64_t exponent = 0x7FF0000000000000ull;
    if ((bits & exponent) == exponent) throwSaveError();
    u64(bits);
    if ((bits & exponent) == exponent) throwSaveError();
    v = std::bit_cast<double>(bits);
}

void SaveArchive::flag(bool& v) {
    uint8_t b = v ? 1 : 0;
    u8(b);
    // Bytes above 1 are refused, so a flag has exactly one encoding for each value.
    if (b > 1) throwSaveError();
    v = b == 1;
}

// No length is stored: the vector must already have the map's size, which on reading comes from
// the mission just loaded.
void SaveArchive::layer(std::vector<uint8_t>& cells, size_t size) {
    if (cells.size() != size) throwSaveError();
    raw(cells.data(), size);
}

void SaveArchive::serializeGame(Game& game, View& view, uint64_t& timestampMs) {
    // Header.
    uint32_t magic = saveMagic;
    u32(magic);
    require(magic == saveMagic);
    // A version set by the caller is kept, so a game can also be written in an older layout; 0
    // asks for the choice from the state.
    if (!reading && version == 0) version = chooseSaveVersion(game);
    u32(version);
    require(version >= oldestSaveVersion && version <= newestSaveVersion);
    const uint32_t v = version;
    u64(timestampMs);
    require(timestampMs >= 1 && timestampMs <= latestSaveTimestamp);
    int32_t house = game.playerHouse;
    int32_t mission = game.mission;
    u32(house);
    u32(mission);

    std::bitset<256> terrainCodes;
    std::array<int32_t, unitTypeCount> scenarioStock{};
    // The mission must be loaded before any game field is read, as the file does not hold the map
    // size and the load would overwrite fields read earlier. House and mission are range-checked
    // first because they select the scenario. Terrain codes and starport stock are copied now,
    // since the saved values replace them further down.
    if (reading) {
        require(house >= 0 && house <= 2 && mission >= 1 && mission <= 9);
        loadMission(game, house, mission);
        require(game.playerHouse == house && game.mission == mission && game.hasMap());
        terrainCodes = terrainCodesOf(game.terrain);
        scenarioStock = game.starportStock;
    }
    if (v >= 22) {
        u64(game.earlierTicks);
        require(game.earlierTicks < earlierTicksLimit);
    }

    // The view and the player's counters.
    f32(view.x);
    f32(view.y);
    f32(view.zoom);
    u32(view.mode);
    u32(game.credits);
    u32(game.tick);
    u32(game.selected);
    flag(game.commandFailed);
    u32(game.creditsRollFrom);
    u32(game.creditsRollTicks);

    // Version 1 splits its job into two runs with other counters between them. The parts are
    // gathered here and handed to an entity once the entities have been read.
    LegacyJob legacy;
    if (v == 1 && !reading) legacy = legacyJobOf(game);
    if (v == 1) {
        u32(legacy.item);
        u32(legacy.remaining);
        u32(legacy.entity);
    }
    u32(game.soundRequest);
    u32(game.palaceTargeting);
    u32(game.harvested);
    if (v == 1) {
        u32(legacy.total);
        u32(legacy.paid);
        u32(legacy.counter);
        flag(legacy.waitingForCredits);
    }
    u32(game.seedOverride);
    u32(game.rng);
    // Before version 10 two more generator words follow. The second one is kept and replaces the
    // value just read into game.rng; the first is read to stay in step with the file.
    if (v < 10) {
        uint32_t ignored = game.rng;
        uint32_t generator = game.rng;
        u32(ignored);
        u32(generator);
        game.rng = generator;
    }
    flag(game.radarOn);
    u32(game.radarChangedTick);
    u32(game.kills);
    u32(game.unitsLost);
    u32(game.destroyed);
    u32(game.structuresLost);
    flag(game.reveal);
    flag(game.immortal);

    // The cell layers.
    const size_t cells = static_cast<size_t>(game.mapSize) * static_cast<size_t>(game.mapSize);
    // Checked before the layers move, so cells is 1024 or 4096 from here on.
    require(game.mapSize == 32 || game.mapSize == 64);
    layer(game.terrain, cells);
    layer(game.explored, cells);
    layer(game.spice, cells);
    if (reading) {
        for (uint8_t code : game.terrain) require(terrainCodes.test(code));
    }

    for (HouseRecord& h : game.houses) {
        u32(h.credits);
        u32(h.unitLimit);
        u32(h.firstContactTick);
        u32(h.harvested);
    }

    count(game.teams, maxTeams, teamBytes);
    for (Team& t : game.teams) {
        for (int32_t* field : {&t.house, &t.kind, &t.unitClass, &t.min, &t.max, &t.size, &t.startTick}) u32(*field);
    }
    count(game.events, maxEvents, eventBytes);
    for (ScriptedEvent& e : game.events) {
        for (int32_t* field : {&e.house, &e.unitType, &e.first, &e.period, &e.repeat, &e.dueTick}) u32(*field);
    }

    // Entities.
    count(game.entities, maxEntities, entityCoreBytes);
    for (Entity& e : game.entities) {
        u32(e.house);
        u32(e.type);
        u32(e.hp);
        u32(e.x);
        u32(e.y);
        flag(e.isStructure);
        for (int32_t* field : {&e.facing, &e.mode, &e.prevX, &e.prevY, &e.destX, &e.destY, &e.target, &e.stepCountdown,
                               &e.stepTicks, &e.reload, &e.spiceLoad, &e.wait, &e.lastShotTick, &e.barrel,
                               &e.repairAccumulator})
            u32(*field);
        f64(e.targetedAt);
        for (int32_t* field : {&e.lastItem, &e.aiQueuedItem, &e.readyTick, &e.team, &e.specialCountdown}) u32(*field);
        flag(e.yardRaid);
        flag(e.harvesting);
        flag(e.ambushWaiting);
        for (int32_t* field : {&e.repairFacility, &e.refinery, &e.dockedIn, &e.leader}) u32(*field);
        flag(e.carried);
        flag(e.awaitingTransport);
        u32(e.builtTick);
        for (bool* field : {&e.upgraded, &e.moveOrdered, &e.returning, &e.repairing, &e.holding}) flag(*field);
        u32(e.convertedFrom);
        u32(e.conversionTicks);
        u32(e.meals);
        // The hit points at the start of a repair exist just for an entity under repair at a
        // facility. Files before version 22 lack them, so the current hp stands in.
        if (e.repairFacility >= 0 && e.repairing) {
            if (v >= 22) {
                u32(e.repairStartHp);
            } else if (reading) {
                e.repairStartHp = e.hp;
            }
            require(atMost(e.repairStartHp, 65535));
        }
        if (v >= 2) {
            // The item doubles as a presence mark: a negative one ends the job's record after 4
            // bytes.
            u32(e.job.item);
            if (e.job.item >= 0) {
                for (int32_t* field : {&e.job.remaining, &e.job.total, &e.job.paid, &e.job.counter}) u32(*field);
                flag(e.job.waitingForCredits);
                if (v >= 8) u32(e.job.creditFraction);
            }
        }
        if (v >= 3) {
            flag(e.reversing);
            u32(e.deathTick);
        }
        // Depends on isStructure and type read above, so those must stay ahead of this test.
        if (v >= 4 && isTank(e)) {
            u32(e.turretFacing);
            u32(e.turretTargetFacing);
            u32(e.turretTurn);
        }
        if (v >= 5 && isTurret(e)) u32(e.turretAimTicks);
    }

    // Runs before the rescaling below, so that the job of a version 1 file is converted as well.
    // Item and entity must be both set or both -1.
    if (v == 1 && reading) {
        const int64_t entityCount = static_cast<int64_t>(game.entities.size());
        require(legacy.item >= -1 && legacy.entity >= -1 && legacy.entity < entityCount);
        require((legacy.item < 0) == (legacy.entity < 0));
        if (legacy.entity >= 0) {
            game.entities[static_cast<size_t>(legacy.entity)].job = {legacy.item,  legacy.remaining,         legacy.total,
                                                                     legacy.paid,  legacy.counter,           legacy.waitingForCredits,
                                                                     0};
        }
    }
    if (v < 8 && reading) {
        // Job progress was kept in thousandths.
        for (Entity& e : game.entities) {
            ProductionJob& job = e.job;
            if (job.item < 0) continue;
            // The upper bound comes before itemStats, which throws its own out_of_range for an
            // unknown item instead of the save error.
            require(job.item <= upgradeItem && job.remaining >= 0 && job.remaining <= job.total);
            const int32_t steps = std::max(1, game.campaign->itemStats(job.item).buildTime);
            require(static_cast<int64_t>(job.total) == static_cast<int64_t>(steps) * 1000);
            job.total = steps * 256;
            // Rounds up so an unfinished job cannot become finished. With a build time of 20,
            // total goes from 20000 to 5120 and remaining from 10001 to 2561; a remaining of 1
            // stays 1. The product is taken in 64 bits because it can exceed the int range.
            job.remaining = static_cast<int32_t>((static_cast<int64_t>(job.remaining) * 256 + 999) / 1000);
        }
    }

    // Carryall missions.
    count(game.transports, maxTransports, transportBytes);
    for (TransportMission& m : game.transports) {
        u32(m.carried);
        u32(m.structure);
        u32(m.state);
        // A negative state fails too, as its unsigned reading is far above Leave.
        require(atMost(m.state, Leave));
        for (int32_t* field : {&m.from.x, &m.from.y, &m.to.x, &m.to.y, &m.duration, &m.elapsed, &m.carrier, &m.scriptRow})
            u32(*field);
        count(m.queued, maxQueued, queuedBytes);
        for (int32_t& q : m.queued) u32(q);
    }

    // Shots.
    count(game.shots, maxShots, shotBytes);
    for (Shot& s : game.shots) {
        for (float* field : {&s.fromX, &s.fromY, &s.toX, &s.toY}) f32(*field);
        for (int32_t* field : {&s.shooter, &s.target, &s.facing, &s.duration, &s.damage}) u32(*field);
        flag(s.killEffect);
        flag(s.visible);
        flag(s.delayed);
        u32(s.elapsed);
        u32(s.kind);
        if (v >= 9) {
            ShotSteering& f = s.steering;
            u32(f.nextMoveFrame);
            // nextMoveFrame marks a steered shot; for others the record ends here. The guided test
            // below relies on this value to find the same shots again in the later passes.
            if (f.nextMoveFrame >= 1) {
                for (int32_t* field :
                     {&f.nextTurnFrame, &f.x, &f.y, &f.aimX, &f.aimY, &f.heading, &f.desiredHeading, &f.reaimSteps, &f.lastDistance})
                    u32(*field);
            }
        }
    }
    const auto guided = [](const Shot& s) { return s.steering.nextMoveFrame >= 1; };

    if (v >= 5) {
        // The marks carry no count; the loaded mission must have given them one entry for each
        // cell.
        require(game.marks.size() == cells);
        for (CellMark& m : game.marks) {
            u8(m.a);
            u8(m.b);
            u8(m.kind);
        }
    }
    if (v >= 6) u32(game.baseAttackCooldown);

    if (v >= 7) {
        u32(game.storageFloor);
        flag(game.silosFull);
        for (Entity& e : game.entities) {
            flag(e.sodrin);
            flag(e.forceCapture);
        }
        if (v < 10) {
            // Another generator word, read and dropped; game.rng keeps the value from the header
            // part.
            uint32_t ignored = game.rng;
            u32(ignored);
        }
        u32(game.nextRepriceTick);
        for (size_t t = 0; t < game.starportStock.size(); ++t) {
            u32(game.starportStock[t]);
            u32(game.starportPrice[t]);
            // The sign of a stock entry is fixed by the scenario: a negative entry must stay
            // negative, and one of 0 or more may not turn negative.
            if (reading) require((game.starportStock[t] < 0) == (scenarioStock[t] < 0));
        }
    } else if (reading && game.credits >= 25000) {
        // Matches enterCode, which sets both credits and storageFloor to 25000; older files hold
        // the credits alone.
        game.storageFloor = 25000;
    }

    if (v >= 10) {
        u32(game.budget);
        for (int32_t* field : {&game.budgetPhase, &game.frameTimer3, &game.frameTimer2, &game.frameTimer5, &game.frameTimer60,
                               &game.frameTimer20, &game.teamTimer})
            u32(*field);
        flag(game.started);
        flag(game.frameToggle);
        // maxBudget is the top of the int range, so this test refuses just the negative values.
        require(atMost(game.budget, maxBudget) && atMost(game.budgetPhase, 3));
        // The frame timers are set from the frame within the tick (at most 3);
        // the team timer from the accumulator, which a costly pass runs ahead.
        for (int32_t timer : {game.frameTimer3, game.frameTimer2, game.frameTimer5, game.frameTimer60, game.frameTimer20})
            require(atMost(timer, 62));
        // The limit is 2147 + 12 = 2159 frames.
        require(atMost(game.teamTimer, maxBudgetFrame + 12));
    } else if (reading) {
        game.started = game.tick != 0;
    }

    if (v >= 11) {
        // A second walk over the entities: these flags lie together after the earlier blocks, not
        // inside the entity records.
        for (Entity& e : game.entities) flag(e.firePending);
        for (Shot& s : game.shots) {
            if (guided(s)) flag(s.scheduled);
        }
    }

    if (v >= 12) {
        u32(game.aiTimer60);
        require(atMost(game.aiTimer60, maxBudgetFrame + 60));
        u32(game.serial);
        for (Shot& s : game.shots) {
            if (guided(s)) u32(s.serial);
        }
        for (Entity& e : game.entities) {
            u8(e.aimTicks);
            u8(e.guardScan);
            // Goes through an unsigned copy, so -1 is stored as FFFF and comes back as -1. The
            // range check then refuses what lies outside -1 to 255.
            uint16_t facing = static_cast<uint16_t>(e.desiredFacing);
            u16(facing);
            e.desiredFacing = static_cast<int16_t>(facing);
            require(e.aimTicks <= 98 && e.desiredFacing >= -1 && e.desiredFacing <= 255);
        }
    } else if (reading) {
        game.serial = 0;
        for (Entity& e : game.entities) {
            // The scan survives just in a game at tick 0, for a guarding unit with neither a
            // leader nor a move order. This must run before the Idle units below are switched to
            // Guard, or they would pass the test as well.
            const bool keepsScan = game.tick == 0 && !e.isStructure && e.mode == Guard && e.leader < 0 && !e.moveOrdered;
            if (!keepsScan) e.guardScan = 0;
        }
    }

    // Done for files of any version, and after the sodrin flags are read, because those units are
    // left Idle.
    if (reading) {
        for (Entity& e : game.entities) {
            if (playerUnitGuardsByDefault(game, e) && !e.sodrin && e.mode == Idle) e.mode = Guard;
        }
    }

    if (v >= 13) {
        for (Entity& e : game.entities) {
            u8(e.wreckCounter);
            require(e.wreckCounter <= 26);
            // A running wreck counter is accepted for a dead unit of the listed vehicle range
            // alone, with Devastator left out.
            if (e.wreckCounter != 0) {
                require(!e.isStructure && e.hp <= 0 && e.type >= Launcher && e.type <= UltraTank && e.type != Devastator);
            }
        }
    }

    if (v >= 15) {
        for (HouseRecord& h : game.houses) {
            for (int32_t& slot : h.rebuild) u32(slot);
        }
    }

    if (v >= 16) {
        u32(game.aiTimer30);
        require(atMost(game.aiTimer30, maxBudgetFrame + 30));
    } else if (reading && game.started) {
        // Rebuilds the timer from the tick's place in a cycle of ten: remainder 0 gives 51 / 2 =
        // 25, remainder 3 gives 36 / 2 = 18 and remainder 9 gives 6 / 2 = 3.
        game.aiTimer30 = (51 - (game.tick % 10) * 5) / 2;
    }

    // Flight state of carryalls, and of ornithopters from version 19.
    const uint32_t fineLimit = static_cast<uint32_t>(game.mapSize) * 256 - 1;
    for (Entity& e : game.entities) {
        const bool carryall = isUnitOf(e, Carryall);
        const bool ornithopter = isUnitOf(e, Ornithopter);
        if (!carryall && !ornithopter) continue;
        const bool stored = v >= 17 && (carryall || v >= 19);
        // Nothing is in the file for this flyer, so reading clears its flight state and sets the
        // mode to -1; writing passes over it.
        if (!stored) {
            if (reading) {
                e.flightPos = e.flightPrevPos = e.flightLegEnd = FinePos{};
                e.flightHeading = e.flightPrevHeading = e.flightDesiredHeading = 0;
                e.flightTimer = e.flightCounter = e.flightLegSteps = 0;
                e.flightMode = -1;
            }
            continue;
        }
        for (int32_t* field : {&e.flightPos.x, &e.flightPos.y, &e.flightPrevPos.x, &e.flightPrevPos.y, &e.flightHeading,
                               &e.flightPrevHeading, &e.flightDesiredHeading, &e.flightTimer, &e.flightCounter})
            u32(*field);
        if (v >= 18) {
            for (int32_t* field : {&e.flightMode, &e.flightLegEnd.x, &e.flightLegEnd.y, &e.flightLegSteps}) u32(*field);
        } else if (reading) {
            // Version 17 has no mode. A position with x other than 0 counts as flying and takes
            // the desired heading as its mode, with the leg ending where the flyer is.
            e.flightMode = e.flightPos.x != 0 ? e.flightDesiredHeading : -1;
            e.flightLegEnd = e.flightPos;
            e.flightLegSteps = 0;
        }
        // The coordinates are bounded before the subtractions below, which therefore cannot
        // overflow.
        for (int32_t word : {e.flightPos.x, e.flightPos.y, e.flightPrevPos.x, e.flightPrevPos.y, e.flightLegEnd.x, e.flightLegEnd.y})
            require(atMost(word, fineLimit));
        require(e.flightMode >= -1 && e.flightMode <= 255 && atMost(e.flightLegSteps, 191));
        // On each axis the rest of the leg may be no longer than its steps: with 100 steps left,
        // an end 100 away passes and one 101 away fails.
        require(std::abs(e.flightLegEnd.x - e.flightPos.x) <= e.flightLegSteps &&
                std::abs(e.flightLegEnd.y - e.flightPos.y) <= e.flightLegSteps);
        require(atMost(e.flightHeading, 255) && atMost(e.flightPrevHeading, 255) && atMost(e.flightDesiredHeading, 255));
        require(atMost(e.flightTimer, 28) && atMost(e.flightCounter, 3));
    }

    if (v >= 23) {
        u32(game.beaconTimer);
        require(atMost(game.beaconTimer, maxBudgetFrame + 5));
    } else if (reading) {
        game.beaconTimer = 0;
    }

    for (Entity& e : game.entities) {
        const bool refinery = isStructureOf(e, Refinery);
        const bool dockedHarvester = isUnitOf(e, Harvester) && e.dockedIn >= 0;
        // Which entities have a counter follows from type and dockedIn, both read much earlier.
        // The two kinds have different ranges, and a harvester's may go down to -2.
        if (v >= 23 && (refinery || dockedHarvester)) {
            u32(e.dockCounter);
            require(refinery ? e.dockCounter >= 0 && e.dockCounter <= 46 : e.dockCounter >= -2 && e.dockCounter <= 52);
        } else if (reading) {
            e.dockCounter = 0;
        }
        // The offsets are stored just while a step is under way; otherwise reading sets them to 0.
        // A reversing unit must have both at 0.
        if (v >= 23 && e.stepCountdown != 0) {
            f32(e.subX);
            f32(e.subY);
            require(std::fabs(e.subX) <= 0.501f && std::fabs(e.subY) <= 0.501f);
            require(!e.reversing || (e.subX == 0 && e.subY == 0));
        } else if (reading) {
            e.subX = 0;
            e.subY = 0;
        }
    }

    // Bytes left over mean that the file and this layout disagree, so the load fails even though
    // each field passed.
    if (reading) require(readPos == buffer.size());
}

}  // namespace zerl
