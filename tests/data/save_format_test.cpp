/*
 * Checks the binary save format by writing a game through SaveArchive, reading the bytes back and
 * comparing the result with what went in. The same serializeGame call runs in both directions; the
 * archive's second argument chooses reading or writing. Writing can leave the version to the
 * archive or force an older one, which is how upgrades of old files are tested. Most games start
 * as a small fixture mission that a case then alters. Round trips compare the saved parts
 * directly, and several also run both games on in step. Damage tests patch bytes at fixed offsets,
 * which hold only for the version they were written in.
 */
#include "data/save_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/save_validation.h"
#include "save_fixture.h"

namespace zerl {
namespace {

using testing::buildFixtureMission;
using testing::CampaignFixture;
using testing::fixtureMission;
using testing::placeStructure;
using testing::placeUnit;
using testing::savedDifference;
using testing::savedPart;

// Milliseconds. The value does not fit in 32 bits, so a round trip depends on both words of the
// timestamp.
constexpr uint64_t someTime = 1700000000123;

// Takes the game by value because serializeGame works on mutable references in both directions, so
// the caller's game stays as it was. Version 0 lets the writer choose the version from the game's
// content; any other value forces that version.
std::string writePayload(Game game, View view = {}, uint32_t version = 0, uint64_t timestampMs = someTime) {
    std::string payload;
    SaveArchive archive{payload, false};
    archive.version = version;
    archive.serializeGame(game, view, timestampMs);
    return payload;
}

// What one read yields. The version is copied from the archive afterwards, since serializeGame
// reports it there and not through its arguments.
struct ReadBack {
    Game game;
    View view;
    uint64_t timestampMs = 0;
    uint32_t version = 0;
};

// The payload is a copy because the archive needs a mutable string even when it reads. A file does
// not stand alone: loadMission supplies the mission it builds on, here the fixture's builder
// instead of scenario files. Damaged input leaves as an exception, which readFails turns into a
// bool.
ReadBack readPayload(const CampaignData& campaign, std::string payload) {
    ReadBack r{Game(&campaign), View{}, 0, 0};
    SaveArchive archive{payload, true};
    archive.loadMission = &buildFixtureMission;
    archive.serializeGame(r.game, r.view, r.timestampMs);
    r.version = archive.version;
    return r;
}

// True only for a runtime_error that carries exactly saveErrorText. A read that succeeds or one
// that fails with another message gives false, and an exception of another type passes through and
// fails the test.
bool readFails(const CampaignData& campaign, const std::string& payload) {
    try {
        readPayload(campaign, payload);
    } catch (const std::runtime_error& e) {
        return std::string(e.what()) == saveErrorText;
    }
    return false;
}

// Overwrites four bytes in place, lowest byte first, matching the archive's byte order: 257
// becomes 01 01 00 00. The payload must already reach offset + 4, since nothing is appended.
void putU32(std::string& payload, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) payload[offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The fixed layout of a version-8 payload, up to the entity count.
size_t entityCountOffset(const Game& game) {
    const size_t cells = static_cast<size_t>(game.mapSize * game.mapSize);
    // The sum runs through the fixed head, three bytes per cell, a 96-byte block, the team count
    // with 28 bytes per team, and the event count with 24 bytes per event. A 32-cell map with one
    // team and one event gives 112 + 3072 + 96 + 4 + 28 + 4 + 24 = 3340.
    return 112 + 3 * cells + 96 + 4 + 28 * game.teams.size() + 4 + 24 * game.events.size();
}

// Runs both games tick by tick and reports the first tick whose saved parts
// differ, -1 when they never do.
int firstDivergentTick(Game& a, Game& b, int ticks) {
    // Both games are advanced for good, and the comparison comes after the tick, so 0 means they
    // parted during the first one. A difference already there at the start is not told apart from
    // that; callers compare the two games beforehand.
    for (int t = 0; t < ticks; ++t) {
        a.runTick();
        b.runTick();
        if (!savedDifference(a, b).empty()) return t;
    }
    return -1;
}

// The steering block repeats the end points in 1/256 of a cell, so both forms must describe the
// same places: 14.5 cells is 14 * 256 + 128 = 3712. Shooter and target are entity indices.
Shot guidedShot(int kind, int shooter, int target) {
    Shot s;
    s.fromX = 14.5f;
    s.fromY = 8.5f;
    s.toX = 20.5f;
    s.toY = 12.5f;
    s.shooter = shooter;
    s.target = target;
    s.duration = 30;
    s.damage = 40;
    s.kind = kind;
    s.steering = {14 * 256 + 128, 8 * 256 + 128, 20 * 256 + 128, 12 * 256 + 128, 90, 96, 5, 32767, 3, 2};
    return s;
}

// Returns the lowest matching index, or -1. Hit points are not looked at, so a destroyed unit is
// still found. Callers use the result as an index straight away, so the fixture must hold such a
// unit.
int firstUnitOf(const Game& game, int house, int type) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (!e.isStructure && e.house == house && e.type == type) return static_cast<int>(i);
    }
    return -1;
}

// The counterpart for structures. A structure at 0 hit points also matches, which lets a case find
// the one it has just ruined.
int firstStructureOf(const Game& game, int house, int type) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.house == house && e.type == type) return static_cast<int>(i);
    }
    return -1;
}

// Hangs the unit over the middle of its cell with no leg left to fly: position, previous position
// and leg end coincide. Cell 20 gives 20 * 256 + 128 = 5248. Mode 0 matters, because a unit
// without flight state has mode -1.
void makeAirborne(Entity& e) {
    const FinePos centre{e.x * 256 + 128, e.y * 256 + 128};
    e.flightPos = e.flightPrevPos = e.flightLegEnd = centre;
    e.flightMode = 0;
    e.flightHeading = e.flightPrevHeading = 64;
}

// Each case makes one small change to a fresh mission and names the version the writer must then
// choose. The untouched mission needs only 8. A new saved field usually calls for a case here, so
// that games which do not use it keep their lower version.
TEST(SaveFormat, WriterPicksTheLowestVersionAndTheGameComesBackWhole) {
    struct Case {
        const char* name;
        std::function<void(Game&)> change;
        uint32_t version;
    };
    const Case cases[] = {
        {"a mission just loaded", [](Game&) {}, 8},
        {"a move order", [](Game& g) { testing::orderMove(g, firstUnitOf(g, Calverin, Tank), {30, 30}); }, 12},
        {"a column",
         [](Game& g) {
             // The follower is simply the entity after the leader in the list, so the fixture must
             // have one there.
             const int leader = firstUnitOf(g, Calverin, Tank);
             g.entities[static_cast<size_t>(leader + 1)].leader = leader;
         },
         12},
        {"a guided shell in flight",
         [](Game& g) { g.shots.push_back(guidedShot(Shell, firstUnitOf(g, Calverin, Tank), 0)); }, 12},
        {"a burning wreck",
         [](Game& g) {
             // No hit points but a wreck counter still running: the entity has to stay in the list
             // and come back with its counter.
             Entity& tank = g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))];
             tank.hp = 0;
             tank.wreckCounter = 3;
         },
         13},
        {"a palace missile in flight",
         [](Game& g) {
             // The same steering as the guided shell, which needs only version 12; it is the
             // shot's kind that raises this case to 13.
             Shot s = guidedShot(PalaceMissile, 0, firstStructureOf(g, Morvathen, Factory));
             s.elapsed = 0;
             g.shots.push_back(s);
         },
         13},
        {"a ruin",
         [](Game& g) { g.marks[40] = CellMark{9, 4, Ruin, 0, -1}; }, 14},
        {"a structure to rebuild",
         [](Game& g) {
             // The ruined structure stays in the entity list at 0 hit points, and the house's
             // rebuild slot refers to it by index. The index must therefore mean the same entity
             // after loading.
             const int ruin = firstStructureOf(g, Morvathen, Factory);
             g.entities[static_cast<size_t>(ruin)].hp = 0;
             g.houses[Morvathen].rebuild[1] = ruin;
         },
         15},
        {"an airborne carryall", [](Game& g) { makeAirborne(g.entities[static_cast<size_t>(firstUnitOf(g, Emperor, Carryall))]); },
         18},
        {"a flying ornithopter",
         [](Game& g) { makeAirborne(g.entities[static_cast<size_t>(placeUnit(g, Calverin, Ornithopter, 20, 20))]); }, 19},
        {"a carryall taking a unit to a cell",
         [](Game& g) {
             // The lift is recorded twice, as a flag on the unit and as its index in the transport
             // mission, so both are set. Structure is -1 because the destination is a cell.
             const int tank = firstUnitOf(g, Calverin, Tank);
             g.entities[static_cast<size_t>(tank)].carried = true;
             TransportMission m;
             m.carried = tank;
             m.structure = -1;
             m.state = CarryToCell;
             m.from = g.entities[static_cast<size_t>(tank)].cell();
             m.to = {30, 30};
             m.duration = 49;
             g.transports.push_back(m);
         },
         20},
        {"broken paving", [](Game& g) { g.marks[70] = CellMark{3, 1, BrokenPaving, 2, 55}; }, 21},
        {"earlier missions", [](Game& g) { g.earlierTicks = 123456; }, 22},
        {"a repair at a facility",
         [](Game& g) {
             // The start value 80 differs from the current 90 on purpose. Files before version 22
             // fall back on the hit points, so equal numbers would not show whether the field was
             // really stored.
             const int facility = placeStructure(g, Calverin, RepairFacility, 10, 2);
             Entity& tank = g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))];
             tank.repairFacility = facility;
             tank.repairing = true;
             tank.hp = 90;
             tank.repairStartHp = 80;
         },
         22},
        {"a step with a sub-cell offset",
         [](Game& g) {
             // The tank is inside a step from the neighbouring cell, with 7 of 12 ticks to go. The
             // offsets 0.25 and -0.125 are exact in binary, so they can be compared without a
             // tolerance.
             Entity& tank = g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))];
             tank.prevX = tank.x - 1;
             tank.stepTicks = 12;
             tank.stepCountdown = 7;
             tank.subX = 0.25f;
             tank.subY = -0.125f;
         },
         23},
        {"a battle under way", [](Game& g) { g.runTick(); }, 23},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mission for each case, so that no change carries over into the next version
        // expectation.
        Game original = fixtureMission(campaign.campaign(), Calverin, 3);
        c.change(original);
        const View view{31.5f, 12.25f, 88, 2};
        // Rules out a state that is invalid in itself. A failure further down then points at the
        // format and not at the case's own setup.
        ASSERT_NO_THROW(original.validate(view));
        const std::string payload = writePayload(original, view);
        ReadBack loaded = readPayload(campaign.campaign(), payload);
        EXPECT_EQ(loaded.version, c.version);
        EXPECT_EQ(loaded.view, view);
        EXPECT_EQ(loaded.timestampMs, someTime);
        // Files before version 12 do not hold the order counter; the first
        // tick restarts it anyway.
        GameState expected = original;
        if (c.version < 12) expected.serial = 0;
        EXPECT_EQ(savedDifference(loaded.game, expected), "");
        // Compares with the original and not with the adjusted copy, because the first tick brings
        // the order counters together. It must come last, as it moves both games on.
        EXPECT_EQ(firstDivergentTick(original, loaded.game, 40), -1);
    }
}

// A comparison right after loading sees only the saved parts. Running on also catches state that
// steers the battle but is missing from the file, since its effect shows in a saved part some
// ticks later.
TEST(SaveFormat, BusyBattlesContinueTickByTickAfterALoad) {
    struct Case {
        int house;
        int mission;
        int ticks;
    };
    const Case cases[] = {{Calverin, 9, 300}, {Morvathen, 2, 250}, {Ilvex, 6, 200}};
    CampaignFixture campaign;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "house " << c.house << " mission " << c.mission);
        Game original = testing::busyBattle(campaign.campaign(), c.house, c.mission, 120);
        // These ticks run before the save, so the file is taken from the middle of a battle, with
        // whatever orders, shots and counters it holds by then.
        for (int t = 0; t < c.ticks; ++t) original.runTick();
        const View view{20, 20, 104, 4};
        ASSERT_NO_THROW(original.validate(view));
        ReadBack loaded = readPayload(campaign.campaign(), writePayload(original, view));
        EXPECT_EQ(loaded.version, newestSaveVersion);
        EXPECT_EQ(savedDifference(loaded.game, original), "");
        EXPECT_EQ(firstDivergentTick(original, loaded.game, 200), -1);
    }
}

// A crowd far beyond any mission's unit limits makes one pass of the frame
// budget cost more than a hundred and fifty frames: every hunter idling in
// the census costs 0.22 of a frame. The accumulator and the timers set from it
// then run far ahead of the tick, and every such state still saves and loads.
TEST(SaveFormat, ACrowdThatRunsTheBudgetFarAheadStillSaves) {
    CampaignFixture campaign;
    Game game = testing::fixtureMission(campaign.campaign(), Calverin, 3);
    const int n = game.mapSize;
    int hunters = 0;
    for (int y = 20; y < n - 16 && hunters < 1000; ++y) {
        for (int x = 16; x < n - 4 && hunters < 1000; ++x) {
            // Occupied cells are skipped so that no two ground units share one. On a 64-cell map
            // the loops would span 28 rows of 44 cells, 1232 in all, which leaves room for 1000
            // hunters beside what already stands there.
            if (game.entityAt({x, y}, true) >= 0) continue;
            const int unit = placeUnit(game, Calverin, Soldier, x, y);
            game.entities[static_cast<size_t>(unit)].mode = Hunt;
            ++hunters;
        }
    }
    // A smaller or fuller map would end the loops early, and the lighter crowd might not push the
    // budget far enough for the checks at the end.
    ASSERT_EQ(hunters, 1000);
    game.started = true;
    const View view{20, 20, 104, 4};
    // Peaks over the whole run, because the accumulator and timers can come down again before the
    // last tick.
    int32_t mostBudget = 0;
    int32_t mostTeamTimer = 0;
    int32_t mostAiTimer = 0;
    for (int t = 0; t < 400; ++t) {
        game.runTick();
        mostBudget = std::max(mostBudget, game.budget);
        mostTeamTimer = std::max(mostTeamTimer, game.teamTimer);
        mostAiTimer = std::max({mostAiTimer, game.aiTimer60, game.aiTimer30, game.beaconTimer});
        ASSERT_NO_THROW(game.validate(view)) << t;
        // Any text but the empty one will do: empty means no difference, so a read that never
        // assigned a result cannot pass for a match.
        std::string difference = "not read";
        ASSERT_NO_THROW(difference = savedDifference(readPayload(campaign.campaign(), writePayload(game, view)).game, game))
            << "tick " << t;
        ASSERT_EQ(difference, "") << t;
    }
    // The run went well past what a mission of ours reaches.
    EXPECT_GT(mostBudget, 158000000);
    EXPECT_GT(mostTeamTimer, 62);
    EXPECT_GT(mostAiTimer, 218);
}

// The version is forced here instead of chosen by the writer, so an unchanged mission goes through
// the reading and writing path of each supported version.
TEST(SaveFormat, EveryVersionReadsAMissionJustLoaded) {
    CampaignFixture campaign;
    const Game original = fixtureMission(campaign.campaign(), Ilvex, 5);
    for (uint32_t version = oldestSaveVersion; version <= newestSaveVersion; ++version) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        ReadBack loaded = readPayload(campaign.campaign(), writePayload(original, {}, version));
        EXPECT_EQ(loaded.version, version);
        GameState expected = original;
        if (version < 12) expected.serial = 0;  // older files restart the count; the first tick does too
        EXPECT_EQ(savedDifference(loaded.game, expected), "");
    }
}

// Each case sets fields that its old version lacks or stores differently, writes the game in that
// version and checks what the reader puts in their place. The values set differ from the expected
// ones, so a field that slipped through unchanged would be noticed.
TEST(SaveFormat, OlderVersionsAreBroughtUpToDate) {
    struct Case {
        const char* name;
        uint32_t version;
        std::function<void(Game&)> before;
        std::function<void(const Game& original, const Game& loaded)> expect;
    };
    const Case cases[] = {
        {"version 1 keeps one job for the game, in thousandths", 1,
         [](Game& g) {
             // Job in the old unit, thousandths. The last field, 99, is not carried by this
             // version and must come back as 0.
             Entity& factory = g.entities[static_cast<size_t>(firstStructureOf(g, Calverin, Factory))];
             factory.job = {Tank, 12345, 240 * 1000, 30, 5, true, 99};
         },
         [](const Game& original, const Game& loaded) {
             const int factory = firstStructureOf(original, Calverin, Factory);
             const ProductionJob& job = loaded.entities[static_cast<size_t>(factory)].job;
             // The remainder is rounded up when converted: 12345 * 256 / 1000 is 3160.32 and
             // becomes 3161, so a job cannot lose a fraction of its work. The total is exact, 240
             // * 256 = 61440.
             EXPECT_EQ(job, (ProductionJob{Tank, (12345 * 256 + 999) / 1000, 240 * 256, 30, 5, true, 0}));
         }},
        {"before version 10 the clock counts as started once a tick ran", 9,
         [](Game& g) { g.tick = 15; },
         [](const Game&, const Game& loaded) {
             EXPECT_TRUE(loaded.started);
             // Comes to (51 - 25) / 2 = 13 for a game saved at tick 15.
             EXPECT_EQ(loaded.aiTimer30, (51 - 5 * 5) / 2);
         }},
        {"before version 12 guard scans restart, or keep the scenario's delay before the first tick", 11,
         [](Game& g) {
             g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))].guardScan = 200;
             g.entities[static_cast<size_t>(firstUnitOf(g, Morvathen, Jeep))].guardScan = 9;
         },
         [](const Game& original, const Game& loaded) {
             const Game scenario = fixtureMission(*original.campaign, Calverin, 3);
             const size_t tank = static_cast<size_t>(firstUnitOf(original, Calverin, Tank));
             // Guards the next check: if the scenario's delay were 0, a reader that merely cleared
             // the field would pass as well.
             EXPECT_NE(scenario.entities[tank].guardScan, 0);
             EXPECT_EQ(loaded.entities[tank].guardScan, scenario.entities[tank].guardScan);
             EXPECT_EQ(loaded.entities[static_cast<size_t>(firstUnitOf(original, Morvathen, Jeep))].guardScan, 0);
             EXPECT_EQ(loaded.serial, 0);
         }},
        {"version 16 holds no flight state", 16,
         [](Game& g) {
             makeAirborne(g.entities[static_cast<size_t>(firstUnitOf(g, Emperor, Carryall))]);
             makeAirborne(g.entities[static_cast<size_t>(placeUnit(g, Calverin, Ornithopter, 20, 20))]);
         },
         [](const Game& original, const Game& loaded) {
             const Entity defaults;
             for (int type : {Carryall, Ornithopter}) {
                 const int house = type == Carryall ? Emperor : Calverin;
                 // The index is looked up in the original and used in the loaded game, which works
                 // because loading keeps the order of the entities.
                 const Entity& e = loaded.entities[static_cast<size_t>(firstUnitOf(original, house, type))];
                 EXPECT_EQ(e.flightMode, -1);
                 EXPECT_EQ(e.flightPos, defaults.flightPos);
                 EXPECT_EQ(e.flightHeading, 0);
             }
         }},
        {"version 17 finds airborne carryalls by their position", 17,
         [](Game& g) {
             Entity& carryall = g.entities[static_cast<size_t>(firstUnitOf(g, Emperor, Carryall))];
             makeAirborne(carryall);
             carryall.flightDesiredHeading = 77;
             carryall.flightLegEnd = {carryall.flightPos.x + 40, carryall.flightPos.y};
             carryall.flightLegSteps = 40;
         },
         [](const Game& original, const Game& loaded) {
             const int index = firstUnitOf(original, Emperor, Carryall);
             const Entity& e = loaded.entities[static_cast<size_t>(index)];
             // The mode comes back as the desired heading, 77, not as the 0 that was set. The leg
             // collapses onto the current position: its end lay 40 further along x with 40 steps
             // to go, and both are dropped.
             EXPECT_EQ(e.flightMode, 77);
             EXPECT_EQ(e.flightLegEnd, original.entities[static_cast<size_t>(index)].flightPos);
             EXPECT_EQ(e.flightLegSteps, 0);
         }},
        {"before version 22 a repair starts from the hit points", 21,
         [](Game& g) {
             const int facility = placeStructure(g, Calverin, RepairFacility, 10, 2);
             Entity& tank = g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))];
             tank.repairFacility = facility;
             tank.repairing = true;
             tank.hp = 90;
             tank.repairStartHp = 40;
         },
         [](const Game& original, const Game& loaded) {
             // The 40 set before writing is lost; the tank's 90 hit points take its place.
             EXPECT_EQ(loaded.entities[static_cast<size_t>(firstUnitOf(original, Calverin, Tank))].repairStartHp, 90);
         }},
        {"before version 23 light cycles, beacons and sub-cell offsets start at 0", 22,
         [](Game& g) {
             g.entities[static_cast<size_t>(firstStructureOf(g, Calverin, Refinery))].dockCounter = 30;
             g.beaconTimer = 9;
             Entity& tank = g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Tank))];
             tank.prevX = tank.x - 1;
             tank.stepTicks = 12;
             tank.stepCountdown = 7;
             tank.subX = 0.25f;
         },
         [](const Game& original, const Game& loaded) {
             EXPECT_EQ(loaded.entities[static_cast<size_t>(firstStructureOf(original, Calverin, Refinery))].dockCounter, 0);
             EXPECT_EQ(loaded.beaconTimer, 0);
             const Entity& tank = loaded.entities[static_cast<size_t>(firstUnitOf(original, Calverin, Tank))];
             EXPECT_EQ(tank.subX, 0);
             // Only the sub-cell offset is new in version 23. The step itself was already stored,
             // so its countdown survives.
             EXPECT_EQ(tank.stepCountdown, 7);
         }},
        {"before version 7 a credit grant lifts the storage floor", 6,
         [](Game& g) { g.credits = 30000; },
         [](const Game&, const Game& loaded) { EXPECT_EQ(loaded.storageFloor, 25000); }},
        {"before version 5 marks and before 6 the alert cooldown come from the scenario", 4,
         [](Game& g) {
             g.marks[100] = CellMark{4, 4, LargeCrater, 0, -1};
             g.baseAttackCooldown = 5;
         },
         [](const Game&, const Game& loaded) {
             // The written crater is gone because the cell takes the fresh mission's state, which
             // has no mark there.
             EXPECT_EQ(loaded.marks[100], CellMark{});
             EXPECT_EQ(loaded.baseAttackCooldown, 0);
         }},
        {"every version puts the player's idle troops on guard", newestSaveVersion,
         [](Game& g) {
             g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Soldier))].mode = Idle;
             g.entities[static_cast<size_t>(firstUnitOf(g, Calverin, Harvester))].mode = Idle;
         },
         [](const Game& original, const Game& loaded) {
             EXPECT_EQ(loaded.entities[static_cast<size_t>(firstUnitOf(original, Calverin, Soldier))].mode, Guard);
             // The harvester is the counterexample: it was set to Idle just like the soldier and
             // must stay so.
             EXPECT_EQ(loaded.entities[static_cast<size_t>(firstUnitOf(original, Calverin, Harvester))].mode, Idle);
         }},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game original = fixtureMission(campaign.campaign(), Calverin, 3);
        c.before(original);
        // writePayload works on a copy, so the original handed to the case's check still holds the
        // values set before writing.
        const ReadBack loaded = readPayload(campaign.campaign(), writePayload(original, {}, c.version));
        c.expect(original, loaded.game);
    }
}

TEST(SaveFormat, Version7JobsInThousandthsBecome256ths) {
    // The build time ties the job's numbers together: 20 is 20000 in thousandths and 20 * 256 =
    // 5120 in the new unit.
    CampaignFixture campaign([](std::vector<testing::StatsRecord>& r) { r[Tank].buildTime = 20; });
    Game original = fixtureMission(campaign.campaign(), Calverin, 3);
    Entity& factory = original.entities[static_cast<size_t>(firstStructureOf(original, Calverin, Factory))];
    factory.job = {Tank, 7777, 20000, 10, 3, false, 0};
    const std::string payload = writePayload(original, {}, 7);
    const ReadBack loaded = readPayload(campaign.campaign(), payload);
    const ProductionJob& job = loaded.game.entities[static_cast<size_t>(firstStructureOf(original, Calverin, Factory))].job;
    EXPECT_EQ(job.total, 5120);
    // 7777 * 256 / 1000 is 1990.912, rounded up to 1991.
    EXPECT_EQ(job.remaining, (7777 * 256 + 999) / 1000);

    // A total that is not the build time in thousandths is no old job.
    factory.job.total = 19999;
    EXPECT_TRUE(readFails(campaign.campaign(), writePayload(original, {}, 7)));
}

TEST(SaveFormat, Version9KeepsTheGeneratorInItsSecondOldWord) {
    CampaignFixture campaign;
    const Game original = fixtureMission(campaign.campaign(), Calverin, 3);
    // Written as version 9 explicitly, since the offset patched below belongs to that layout; an
    // unchanged mission would otherwise be written as version 8.
    std::string payload = writePayload(original, {}, 9);
    // Header 24, view 16, counters 21, requests 12, seed and generator 8,
    // then the ignored word and the generator state.
    putU32(payload, 85, 0x123456);
    EXPECT_EQ(readPayload(campaign.campaign(), payload).game.rng, 0x123456u);
}

// Each case spoils one thing in an otherwise good payload and must end in the regular save error.
// The two entity cases differ in what stops them: 65537 is over the limit, while 65536 is allowed
// as a count but has no data behind it.
TEST(SaveFormat, DamagedPayloadsFail) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    CampaignFixture campaign;
    const Game original = fixtureMission(campaign.campaign(), Calverin, 2);
    const size_t entities = entityCountOffset(original);
    // Copies the bit pattern instead of converting the value, since NaN and infinity have no
    // integer equivalent.
    const auto putFloat = [](std::string& p, size_t offset, float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        putU32(p, offset, bits);
    };
    const Case cases[] = {
        {"bad magic", [](std::string& p) { p[0] = 'X'; }},
        {"version 0", [](std::string& p) { putU32(p, 4, 0); }},
        {"version 24", [](std::string& p) { putU32(p, 4, 24); }},
        {"timestamp 0", [](std::string& p) { p.replace(8, 8, std::string(8, '\0')); }},
        {"timestamp past the year 2999", [](std::string& p) { putU32(p, 12, 0x7600); }},
        {"house 3", [](std::string& p) { putU32(p, 16, 3); }},
        {"mission 10", [](std::string& p) { putU32(p, 20, 10); }},
        {"a NaN view zoom", [&](std::string& p) { putFloat(p, 32, std::numeric_limits<float>::quiet_NaN()); }},
        {"an infinite view x", [&](std::string& p) { putFloat(p, 24, std::numeric_limits<float>::infinity()); }},
        {"a flag byte of 2", [](std::string& p) { p[52] = 2; }},
        {"a terrain code the mission does not know", [](std::string& p) { p[112] = static_cast<char>(250); }},
        {"65537 entities", [&](std::string& p) { putU32(p, entities, 65537); }},
        {"65536 entities with no data for them", [&](std::string& p) { putU32(p, entities, 65536); }},
        {"one byte too many", [](std::string& p) { p += '\0'; }},
    };
    // No version is given, so the writer picks 8 for this untouched mission, and the offsets used
    // in the cases apply to that layout.
    const std::string payload = writePayload(original);
    // Shows that the undamaged payload loads; otherwise the failures below would prove nothing
    // about the damage.
    ASSERT_NO_THROW(readPayload(campaign.campaign(), payload));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = payload;
        c.damage(damaged);
        EXPECT_TRUE(readFails(campaign.campaign(), damaged));
    }
}

TEST(SaveFormat, TruncationAtEveryLengthFails) {
    CampaignFixture campaign;
    Game original = testing::busyBattle(campaign.campaign(), Ilvex, 2, 20);
    // One tick is enough to make the writer use the newest version, so the cuts also fall inside
    // the fields that only later versions hold.
    original.runTick();
    const std::string payload = writePayload(original);
    ASSERT_NO_THROW(readPayload(campaign.campaign(), payload));
    int accepted = 0;
    for (size_t length = 0; length < payload.size(); ++length) {
        // Counted instead of checked one by one, so a reader that accepts short files gives one
        // failed expectation and not one for each length.
        if (!readFails(campaign.campaign(), payload.substr(0, length))) ++accepted;
    }
    EXPECT_EQ(accepted, 0);
}

TEST(SaveFormat, CountsHaveMaximaBothWays) {
    CampaignFixture campaign;
    Game game = fixtureMission(campaign.campaign(), Calverin, 2);
    // Replaces the fixture's teams with exactly the largest number allowed; one more is added
    // below.
    game.teams.assign(256, Team{Morvathen, 78, 84, 1, 3, 0, 0});
    std::string payload = writePayload(game);
    EXPECT_EQ(readPayload(campaign.campaign(), payload).game.teams.size(), 256u);

    game.teams.push_back(game.teams.back());
    // The writer refuses the 257th team itself. The failed call built its own string, so payload
    // still holds the good file with 256 teams and can be patched next.
    EXPECT_THROW(writePayload(game), std::runtime_error);
    // The team count sits before the teams, at the fixed version-8 offset.
    const size_t teamCount = 112 + 3 * static_cast<size_t>(game.mapSize * game.mapSize) + 96;
    putU32(payload, teamCount, 257);
    EXPECT_TRUE(readFails(campaign.campaign(), payload));
}

// Pins the byte order and the strictness that the whole-game tests rely on.
TEST(SaveArchive, PrimitivesAreLittleEndianAndStrict) {
    std::string bytes;
    SaveArchive out{bytes, false};
    uint32_t word = 0x11223344;
    uint16_t half = 0xFFFF;
    int32_t negative = -2;
    out.u32(word);
    out.u16(half);
    out.u32(negative);
    // Ten bytes: four, two and four, lowest first, with -2 stored as two's complement. The
    // explicit length matters for such literals, because a string built without one stops at the
    // first zero byte.
    EXPECT_EQ(bytes, std::string("\x44\x33\x22\x11\xFF\xFF\xFE\xFF\xFF\xFF", 10));

    SaveArchive in{bytes, true};
    uint32_t word2 = 0;
    uint16_t half2 = 0;
    int32_t negative2 = 0;
    in.u32(word2);
    in.u16(half2);
    in.u32(negative2);
    EXPECT_EQ(word2, word);
    EXPECT_EQ(static_cast<int16_t>(half2), -1);
    EXPECT_EQ(negative2, -2);
    uint8_t past = 0;
    // The three reads used up all ten bytes, so even a single further byte must throw instead of
    // returning a made-up value.
    EXPECT_THROW(in.u8(past), std::runtime_error);

    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(SaveArchive&)> read;
    };
    const Case bad[] = {
        {"flag 2", "\x02", [](SaveArchive& a) { bool f = false; a.flag(f); }},
        {"float NaN", std::string("\x00\x00\xC0\x7F", 4), [](SaveArchive& a) { float f = 0; a.f32(f); }},
        {"float infinity", std::string("\x00\x00\x80\xFF", 4), [](SaveArchive& a) { float f = 0; a.f32(f); }},
        {"double NaN", std::string("\x00\x00\x00\x00\x00\x00\xF8\x7F", 8), [](SaveArchive& a) { double d = 0; a.f64(d); }},
        {"short word", std::string("\x01\x02\x03", 3), [](SaveArchive& a) { uint32_t w = 0; a.u32(w); }},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        // The archive needs a mutable string, and the case is const.
        std::string data = c.bytes;
        SaveArchive a{data, true};
        EXPECT_THROW(c.read(a), std::runtime_error);
    }

    std::string written;
    SaveArchive writer{written, false};
    float nan = std::numeric_limits<float>::quiet_NaN();
    // A value the reader would reject is already refused when writing, so it does not end up in a
    // save that cannot be loaded.
    EXPECT_THROW(writer.f32(nan), std::runtime_error);
    // Two bytes below the limit, a four-byte word would end two bytes above it. The write must
    // throw although part of the word would still fit.
    written.assign(maxSavePayload - 2, '\0');
    EXPECT_THROW(writer.u32(word), std::runtime_error);
}

}  // namespace
}  // namespace zerl
