// The built campaign as the game loads it: the tables and every mission
// through Game::loadScenario, held to what the game's rules and its test runs
// expect of them when a mission starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "data/save_format.h"
#include "sim/flight_tables.h"
#include "sim/game.h"
#include "built_campaign.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::allMissions;
using testing::builtCampaign;
using testing::builtPlay;
using testing::loaded;
using testing::MissionId;
using testing::missionName;

// Needs the built campaign, so a test calls REQUIRE_BUILT_CAMPAIGN before it comes here. Unit
// types serve directly as item numbers, while structure types go through structureItem first.
const ItemStats& stats(int item) { return builtCampaign()->itemStats(item); }

// The structures that turn out units; the construction yard is left out.
bool isProducerType(int type) {
    return type == Factory || type == UpgradedFactory || type == HighTechFactory || type == TrooperBarracks || type == Barracks;
}

// Looks for an item number, not a structure type, in the menu the entity has at this moment, so
// the answer changes as the base grows.
bool offers(const Game& game, int entity, int item) {
    const std::vector<ItemId> options = game.buildOptions(entity);
    return std::find(options.begin(), options.end(), item) != options.end();
}

// The yard's finished item placed at the cell through the placement rule.
bool placeFromYard(Game& game, int item, Cell cell) {
    // The job is started by the normal rules and then set to zero remaining time, which marks it
    // finished, so no ticks pass. placeBuilding is given only a cell and takes the building from
    // the selected yard, so the yard is selected first and stays selected afterwards.
    const int yard = game.playerConstructionYard();
    if (!game.startProduction(yard, item)) return false;
    game.entities[static_cast<size_t>(yard)].job.remaining = 0;
    game.selected = yard;
    return game.placeBuilding(cell);
}

// Finds the index of a living structure by the cell it was placed on, or gives -1. House and type
// must match as well, so a structure that was changed to another type on being placed is not found
// under its old one.
int structureAt(const Game& game, int house, int type, Cell cell) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.isAlive() && e.house == house && e.type == type && e.cell() == cell) return static_cast<int>(i);
    }
    return -1;
}

// Takes the first living unit on the cell, whatever its house or type; callers check those
// themselves.
int unitAt(const Game& game, Cell cell) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (!e.isStructure && e.isAlive() && e.cell() == cell) return static_cast<int>(i);
    }
    return -1;
}

// --- every mission -------------------------------------------------------------

class EveryMission : public ::testing::TestWithParam<MissionId> {};

// Loads a mission and runs no tick, so it sees the state exactly as the loader leaves it. The
// checks cover what the first tick would act on: a yard, a result still open, and entities with
// values the rules accept.
TEST_P(EveryMission, StartsWithAYardAnOpenResultAndEntitiesTheRulesKnow) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    const Game game = loaded(house, mission);
    EXPECT_EQ(game.playerHouse, house);
    EXPECT_EQ(game.mission, mission);

    const int yard = game.playerConstructionYard();
    // The yard is used as an index below, so a missing one has to end the test.
    ASSERT_GE(yard, 0);
    // In mission 2 the objectives test takes a hit point off the yard.
    if (mission == 2) {
        EXPECT_GE(game.entities[static_cast<size_t>(yard)].hp, 2);
    }

    // The result depends on these counts: no player structure is a loss, and no enemy structure a
    // win, except in mission 1, where the credit quota decides.
    const StructureTally tally = game.structureTally();
    EXPECT_GT(tally.player, 0) << "the player would lose on the first tick";
    if (mission == 1) {
        EXPECT_GT(game.creditQuota, 0) << "only the quota wins mission 1";
    } else {
        EXPECT_GT(tally.enemy, 0) << "no enemy structure counts, so the first tick wins";
    }
    // A quota of 0 means that the mission has none. Otherwise the starting credits must be
    // strictly lower, since equal credits would already meet it.
    if (game.creditQuota != 0) {
        EXPECT_LT(game.credits, game.creditQuota) << "the quota is met before the first tick";
    }
    // The counts kept from the start must agree with a fresh count of the loaded map, house by
    // house.
    EXPECT_EQ(game.startStructures, tally.perHouse);

    int worms = 0;
    for (const Entity& e : game.entities) {
        SCOPED_TRACE(::testing::Message() << (e.isStructure ? "structure " : "unit ") << e.type << " at " << e.x << ","
                                          << e.y);
        EXPECT_TRUE(game.isInMap(e.cell()));
        EXPECT_GE(e.hp, 1);
        EXPECT_LE(e.hp, game.statsOf(e).maxHp);
        if (e.isStructure) {
            // A scaffold is a building still going up, so a loaded map must not hold one. The rest
            // of the loop is for units, hence the continue.
            EXPECT_NE(e.type, Scaffold);
            continue;
        }
        // Map units are the types up to the mobile base and, apart from those, the sandworm.
        EXPECT_TRUE(e.type <= MobileBase || e.type == Sandworm);
        EXPECT_TRUE(isEntityMode(e.mode));
        EXPECT_LE(e.facing, 255);
        if (e.type == Sandworm) ++worms;
    }
    EXPECT_LE(worms, 2);

    // A computer house that produces is one that keeps a record, with credits
    // and room for units.
    for (const Entity& e : game.entities) {
        // Only the computer's producers matter here; the player's own house is skipped.
        if (!e.isStructure || e.house == house || !isProducerType(e.type)) continue;
        SCOPED_TRACE(::testing::Message() << "producer of house " << e.house << " at " << e.x << "," << e.y);
        // The house number is used as an index into the house records just below.
        EXPECT_TRUE(e.house == Morvathen || e.house == Calverin || e.house == Ilvex || e.house == Emperor);
        EXPECT_GT(game.houses[static_cast<size_t>(e.house)].unitLimit, 0);
        EXPECT_GT(game.houses[static_cast<size_t>(e.house)].credits, 0);
    }

    // The state is one a save accepts.
    EXPECT_NO_THROW(game.validate(View{}));
}

// Follows each computer refinery to the flight that brings its harvester. When a row of the
// delivery table applies, the mission's start, timing and drop cell must agree with that row, and
// the flight paths must join up at the refinery's dock.
TEST_P(EveryMission, ComputerRefineriesGetTheirHarvesterByTheirDeliveryRow) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    const Game game = loaded(house, mission);
    // The table counts cells on a 64-cell grid with smaller maps in its middle. A 32-cell map has
    // a shift of (64 - 32) / 2 = 16, so table cell 20 is map cell 4; on a 64-cell map the shift is
    // 0.
    const int shift = (64 - game.mapSize) / 2;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& refinery = game.entities[i];
        if (!refinery.isStructure || refinery.type != Refinery || refinery.house == house) continue;
        SCOPED_TRACE(::testing::Message() << "refinery at " << refinery.x << "," << refinery.y);
        // A transport refers to its refinery by index in the entity list, so it is compared with
        // i, not with a cell.
        const auto m = std::find_if(game.transports.begin(), game.transports.end(),
                                    [&](const TransportMission& t) { return t.structure == static_cast<int>(i); });
        // Both the transport and its carried index are used below, so either one missing ends the
        // test for this mission.
        ASSERT_NE(m, game.transports.end());
        ASSERT_TRUE(game.isValidEntity(m->carried));
        const Entity& harvester = game.entities[static_cast<size_t>(m->carried)];
        EXPECT_EQ(harvester.type, Harvester);
        EXPECT_EQ(harvester.house, refinery.house);
        // In mission 1 only the harvester itself is checked, not its table row.
        if (mission == 1) continue;

        // A refinery without a row gets its first harvester by a plain flight.
        const int row = game.findScriptedDelivery(*m);
        if (row < 0) continue;
        const ScriptedDelivery& r = scriptedDeliveries[static_cast<size_t>(row)];
        // The harvester of a scripted delivery starts with a load of 1.
        EXPECT_EQ(harvester.spiceLoad, 1);
        // Start points are in 256ths of a cell: 5248 / 256 gives cell 20, and on a 32-cell map
        // that becomes map cell 4.
        EXPECT_EQ(m->from, (Cell{r.startX / 256 - shift, r.startY / 256 - shift}));
        EXPECT_TRUE(game.isInMap(m->from)) << "the carryall must appear inside the map";
        // The row's times are in frames while the mission runs in ticks. times[1] is the moment of
        // docking, where the approach path ends and the departure path begins.
        EXPECT_EQ(m->duration, framesToTicks(r.times[1]));
        const Cell drop{r.dropX - shift, r.dropY - shift};
        ASSERT_TRUE(game.isInMap(drop));
        EXPECT_GT(game.spice[static_cast<size_t>(game.cellIndex(drop))], 0) << "the harvester is set down on spice";
        // entityAt gives a negative number when it finds nothing.
        EXPECT_LT(game.entityAt(drop, false), 0) << "the drop cell is free";
        // The paths run from the start point to the dock and away again.
        const FlightScript& approach = approachScripts[static_cast<size_t>(row)];
        const FlightScript& departure = departureScripts[static_cast<size_t>(row)];
        ASSERT_FALSE(approach.keyframes.empty());
        ASSERT_FALSE(departure.keyframes.empty());
        EXPECT_EQ(approach.keyframes.front().x, r.startX);
        EXPECT_EQ(approach.keyframes.front().y, r.startY);
        EXPECT_EQ(approach.keyframes.back().time, r.times[1]);
        // The approach's key is its last keyframe, the arrival at the dock.
        EXPECT_EQ(approach.keyIndex, static_cast<int>(approach.keyframes.size()) - 1);
        EXPECT_EQ(departure.keyframes.front().time, r.times[1]);
        // The departure path must still be running at times[2], not end on it.
        EXPECT_GT(departure.keyframes.back().time, r.times[2]);
        const Cell dock = dockCell(refinery);
        // Adding 128, half of 256, aims at the middle of the dock cell. With a shift of 16, dock
        // column 10 becomes (10 + 16) * 256 + 128 = 6784.
        EXPECT_EQ(approach.keyframes.back().x, (dock.x + shift) * 256 + 128);
        EXPECT_EQ(approach.keyframes.back().y, (dock.y + shift) * 256 + 128);
    }
}

// missionName labels each instance with house and number, such as Morvathen3, so a failure names
// its mission.
INSTANTIATE_TEST_SUITE_P(CampaignMissions, EveryMission, ::testing::ValuesIn(allMissions()), missionName);

// Missions 2 to 9 are opened by their codes too.
class MissionWithACode : public ::testing::TestWithParam<MissionId> {};

TEST_P(MissionWithACode, ItsCodeOpensTheSameStart) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    Game byCode(builtCampaign());
    // Codes are stored mission by mission from mission 2, with three houses in each. House 2 in
    // mission 4 has index (4 - 2) * 3 + 2 = 8, and the last mission code is 23.
    ASSERT_TRUE(byCode.enterCode(builtCampaign()->codes[static_cast<size_t>((mission - 2) * 3 + house)]));
    // The casts limit the comparison to the GameState part of both games: entering the code must
    // leave the same state as loading the mission directly.
    EXPECT_EQ(static_cast<const GameState&>(byCode), static_cast<const GameState&>(loaded(house, mission)));
}

// Mission 1 has no code. Its index by the formula above would be negative, so it is removed from
// the list.
std::vector<MissionId> laterMissions() {
    std::vector<MissionId> missions = allMissions();
    std::erase_if(missions, [](const MissionId& m) { return m.mission == 1; });
    return missions;
}

INSTANTIATE_TEST_SUITE_P(CampaignMissions, MissionWithACode, ::testing::ValuesIn(laterMissions()), missionName);

// --- the tables -----------------------------------------------------------------

TEST(CampaignMissions, CodesAreDistinctCapitalsWithTheFixedOnesInPlace) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto& codes = builtCampaign()->codes;
    // A set drops repeats, so equal sizes prove that the codes differ from one another.
    const std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_EQ(distinct.size(), codes.size());
    for (const std::string& code : codes) {
        EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << code;
        EXPECT_NE(code, "COINFOUNTS") << "built in as another spelling of the credits code";
    }
    // Index 21 is the code of house 0 in mission 9; 24 to 28 lie past the 24 mission codes.
    const std::pair<int, const char*> fixed[] = {{21, "QUIBBLETON"}, {24, "ROLLTHEEND"}, {25, "MIRTHQUAKE"},
                                                 {26, "GRANTWHEEL"}, {27, "TRIALGUEST"}, {28, "BUILDLABEL"}};
    for (const auto& [index, code] : fixed) EXPECT_EQ(codes[static_cast<size_t>(index)], code);
    const auto oracle = std::find(codes.begin(), codes.end(), "GOODORACLE");
    ASSERT_NE(oracle, codes.end());
    const int index = static_cast<int>(oracle - codes.begin());
    EXPECT_LT(index, 24) << "GOODORACLE must start a mission";
    // Its plain factory must offer tanks.
    EXPECT_GE(index / 3 + 2, 5);
}

TEST(CampaignMissions, WeaponsFireTheShotKindsTheFixturesExpect) {
    REQUIRE_BUILT_CAMPAIGN();
    // These kinds come from the stats table, so a change to the data that gives a weapon another
    // shot shows up here.
    const std::pair<int, uint32_t> cases[] = {{Tank, Shell},          {InfantrySquad, Shell}, {Soldier, Shell},
                                              {Motorcycle, Shell},    {Motorcycle2, Shell},   {Jeep, Shell},
                                              {Ornithopter, Rocket},  {HeavyTank, Shell},     {Devastator, Shell},
                                              {UltraTank, SonicWave}, {Launcher, Missile},    {Deviator, GasMissile}};
    for (const auto& [type, kind] : cases) EXPECT_EQ(stats(type).shotKind, kind) << "unit type " << type;
}

TEST(CampaignMissions, FootprintsSightAndBuildTimes) {
    // The time limits further down are doubled on both sides to keep 12.5 ticks a step in whole
    // numbers: 8500 ticks allow a build time of up to 680 steps, and 600 ticks one of up to 48.
    REQUIRE_BUILT_CAMPAIGN();
    struct Case {
        int type;
        int width;
        int height;
    };
    const Case footprints[] = {{ConstructionYard, 2, 2}, {PowerPlant, 2, 2}, {Refinery, 3, 2}, {Starport, 3, 3},
                               {Slab, 1, 1},             {Slab2x2, 2, 2},    {Wall, 1, 1},     {GunTurret, 1, 1},
                               {RocketTurret, 1, 1}};
    for (const Case& c : footprints) {
        EXPECT_EQ(stats(structureItem(c.type)).width, c.width) << "structure " << c.type;
        EXPECT_EQ(stats(structureItem(c.type)).height, c.height) << "structure " << c.type;
    }
    EXPECT_GE(stats(structureItem(RepairFacility)).width, 2);
    EXPECT_GE(stats(structureItem(RepairFacility)).height, 2);
    // A tank at 99 hit points is below half health and fetched for repair.
    EXPECT_GT(stats(Tank).maxHp, 198);
    // A slab laid in the fog does not uncover the site beside it.
    EXPECT_LE(stats(structureItem(Slab)).sight, 1);
    EXPECT_LE(stats(structureItem(Slab2x2)).sight, 1);
    // Bought items finish within 8500 ticks at 12.5 ticks a step...
    for (int item : {36, 45, 39, 30, 34, 32, 16, 15}) EXPECT_LE(stats(item).buildTime * 25, 8500 * 2) << "item " << item;
    // ...and the first bases' buildings within the 600 ticks the walkthrough waits.
    for (int item : {36, 39, 45}) EXPECT_LE(stats(item).buildTime * 25, 600 * 2) << "item " << item;
}

TEST(CampaignMissions, MapsThatStagedChecksUseAreWide) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto& codes = builtCampaign()->codes;
    // The code's index also gives its house and mission, the remainder by 3 being the house: index
    // 10 means house 1 in mission 5.
    const int oracle = static_cast<int>(std::find(codes.begin(), codes.end(), "GOODORACLE") - codes.begin());
    const MissionId wide[] = {{0, 3}, {0, 6}, {0, 9}, {1, 6}, {oracle % 3, oracle / 3 + 2}};
    for (const MissionId& m : wide) EXPECT_EQ(loaded(m.house, m.mission).mapSize, 64) << m.house << " " << m.mission;
}

TEST(CampaignMissions, CreditsThatTestRunsHandOutDoNotMeetTheQuota) {
    REQUIRE_BUILT_CAMPAIGN();
    struct Case {
        MissionId mission;
        int credits;
    };
    // The credits code in house 2's last mission; staged purchases in house
    // 0's fourth and last.
    const Case cases[] = {{{Ilvex, 9}, 25000}, {{Morvathen, 4}, 5000}, {{Morvathen, 9}, 5000}};
    for (const Case& c : cases) {
        const int quota = loaded(c.mission.house, c.mission.mission).creditQuota;
        // The comparison is strict because credits equal to the quota already meet it; a quota of
        // 0 cannot be met at all.
        EXPECT_TRUE(quota == 0 || quota > c.credits) << "house " << c.mission.house << " mission " << c.mission.mission;
    }
    // House 0's last mission is won by assault alone.
    EXPECT_EQ(loaded(Morvathen, 9).creditQuota, 0);
}

TEST(CampaignMissions, RefineriesOfTheGivenDeliveryRows) {
    REQUIRE_BUILT_CAMPAIGN();
    struct Case {
        int mission;
        Cell refinery;  // map cell
        int row;
    };
    // The cells are map cells, so the shift of the table's grid is not applied here. Each refinery
    // is found through the transport that serves it.
    const Case cases[] = {{2, {24, 29}, 0}, {3, {17, 59}, 1}, {6, {24, 3}, 7}};
    for (const Case& c : cases) {
        const Game game = loaded(Morvathen, c.mission);
        const auto m = std::find_if(game.transports.begin(), game.transports.end(), [&](const TransportMission& t) {
            // The index is checked first because it is used to reach into the entity list.
            return game.isValidEntity(t.structure) && game.entities[static_cast<size_t>(t.structure)].cell() == c.refinery;
        });
        ASSERT_NE(m, game.transports.end()) << "no computer refinery at the row's cell in mission " << c.mission;
        EXPECT_EQ(game.findScriptedDelivery(*m), c.row) << "mission " << c.mission;
    }
    // Row 0 is pinned exactly: 31 keyframes, numbered 0 to 30, with the last one as the key.
    EXPECT_EQ(approachScripts[0].keyframes.size(), 31u);
    EXPECT_EQ(approachScripts[0].keyIndex, 30);
}

// Each row of the table serves exactly one computer refinery of the maps.
TEST(CampaignMissions, EveryDeliveryRowBelongsToOneRefinery) {
    REQUIRE_BUILT_CAMPAIGN();
    // One counter for each row, filled over all the missions of the three houses. A 0 at the end
    // means that no refinery uses the row, and a 2 that two share it. Flights without a row are
    // not counted.
    std::vector<int> used(scriptedDeliveryRows, 0);
    for (const MissionId& id : allMissions()) {
        const Game game = loaded(id.house, id.mission);
        for (const TransportMission& m : game.transports) {
            const int row = game.findScriptedDelivery(m);
            if (row >= 0) ++used[static_cast<size_t>(row)];
        }
    }
    for (int row = 0; row < scriptedDeliveryRows; ++row) EXPECT_EQ(used[static_cast<size_t>(row)], 1) << "row " << row;
}

// Morvathen 3's scripted carryall sets down the harvester of Ilvex's first
// refinery, banks out over the dunes, fetches the harvester of the second
// refinery when its hold ends and sets it down on the spice to the west.
TEST(CampaignMissions, Morvathen3CarryallFetchesTheSecondRefinerysHarvester) {
    // Plays the opening through fixed ticks, 100, 144, 240 and 320, and at each one looks at where
    // the second refinery's harvester is and what the carryall does with it.
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 3);
    const auto refineryAt = [&](Cell cell) {
        for (size_t i = 0; i < game.entities.size(); ++i) {
            const Entity& e = game.entities[i];
            if (e.isStructure && e.type == Refinery && e.cell() == cell) return static_cast<int>(i);
        }
        return -1;
    };
    const int first = refineryAt({17, 59});
    const int second = refineryAt({20, 61});
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const auto missionOf = [&](int structure) {
        return std::find_if(game.transports.begin(), game.transports.end(),
                            [&](const TransportMission& t) { return t.structure == structure; });
    };
    const auto firstMission = missionOf(first);
    const auto secondMission = missionOf(second);
    ASSERT_NE(firstMission, game.transports.end());
    ASSERT_NE(secondMission, game.transports.end());
    // The index is copied out now because running ticks can change the transport list, after which
    // these iterators may no longer be used.
    const int secondHarvester = secondMission->carried;

    // Runs up to an absolute tick, not for a number of ticks, so the calls below must go in rising
    // order.
    const auto runTo = [&](int tick) {
        while (game.tick < tick) game.runTick();
    };
    // Searches by the carried harvester and is called again after each run, for the same reason:
    // an iterator from before the ticks may be stale.
    const auto fetching = [&]() {
        return std::find_if(game.transports.begin(), game.transports.end(),
                            [&](const TransportMission& t) { return t.carried == secondHarvester; });
    };
    runTo(100);
    auto m = fetching();
    ASSERT_NE(m, game.transports.end());
    // At tick 100 the carryall is still on its way, and the harvester is still docked in the
    // second refinery.
    EXPECT_EQ(m->state, FlyToPickup);
    EXPECT_EQ(m->to, dockCell(game.entities[static_cast<size_t>(second)]));
    EXPECT_EQ(game.entities[static_cast<size_t>(secondHarvester)].dockedIn, second);

    runTo(144);
    m = fetching();
    ASSERT_NE(m, game.transports.end());
    const FlightPose bank = game.transportPose(*m, 0);
    // Shows that the flight swings wide and does not go straight from one refinery to the next:
    // the refineries lie at 17,59 and 20,61, but the carryall is about ten rows further up. A cell
    // and a half of slack allows for the curve.
    EXPECT_NEAR(bank.x, 23.5f, 1.5f);
    EXPECT_NEAR(bank.y, 49.5f, 1.5f);

    runTo(240);
    m = fetching();
    ASSERT_NE(m, game.transports.end());
    // By tick 240 the pickup is done: the mission's target is now the drop cell, and the harvester
    // is marked as carried.
    EXPECT_EQ(m->state, CarryToCell);
    EXPECT_EQ(m->to, (Cell{13, 54}));
    EXPECT_TRUE(game.entities[static_cast<size_t>(secondHarvester)].carried);

    runTo(320);
    const Entity& harvester = game.entities[static_cast<size_t>(secondHarvester)];
    // By tick 320 the harvester is back on the ground, on the cell the mission gave as its target.
    EXPECT_FALSE(harvester.carried);
    EXPECT_EQ(harvester.cell(), (Cell{13, 54}));
}

// --- missions the test runs stage on ----------------------------------------------

TEST(CampaignMissions, Calverin1HasRockOnScreenForThePowerPlantAndADamagedRefinery) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Calverin, 1);
    for (const Entity& e : game.entities) {
        EXPECT_FALSE(e.isStructure && (e.type == Slab || e.type == Slab2x2)) << "no slabs are laid";
    }
    // The starting credits must cover the power plant and the refinery that are placed below.
    EXPECT_GE(game.credits, stats(36).cost + stats(39).cost);
    const int yard = game.playerConstructionYard();
    EXPECT_EQ(game.entities[static_cast<size_t>(yard)].hp, game.statsOf(game.entities[static_cast<size_t>(yard)]).maxHp)
        << "a damaged yard builds slower";
    // The camera on the yard at 72 pixels a cell; the placement walk of the
    // first mission runs from the last cell back.
    const float cameraX = static_cast<float>(game.entities[static_cast<size_t>(yard)].x + 1);
    const float cameraY = static_cast<float>(game.entities[static_cast<size_t>(yard)].y + 1);
    for (int type : {PowerPlant, Refinery}) {
        SCOPED_TRACE(::testing::Message() << "structure " << type);
        ASSERT_TRUE(offers(game, yard, structureItem(type)));
        Cell spot = noCell;
        // k counts cells row by row. On a 32-cell map 1023 is cell 31,31, and the walk ends at the
        // first cell that passes.
        for (int k = game.mapSize * game.mapSize - 1; k >= 0 && spot == noCell; --k) {
            const Cell c{k % game.mapSize, k / game.mapSize};
            // The cell's centre is measured from the camera, scaled by 72 and moved to the view's
            // centre at 640,388. A cell three columns right of the camera lies at 3.5 * 72 + 640 =
            // 892.
            const float px = (static_cast<float>(c.x) + 0.5f - cameraX) * 72 + 640;
            const float py = (static_cast<float>(c.y) + 0.5f - cameraY) * 72 + 388;
            if (px >= 0 && px <= 1279 && py >= 65 && py <= 719 && game.canPlaceBuilding(type, c)) spot = c;
        }
        ASSERT_NE(spot, noCell) << "no free rock beside the yard on screen";
        if (type == Refinery) {
            // With no slabs under it the refinery starts below its maximum, which the later repair
            // depends on.
            EXPECT_LT(game.structureStartHealth(Refinery, spot), stats(structureItem(Refinery)).maxHp)
                << "a refinery at full health cannot be repaired";
        }
        // The power plant is really placed before the refinery is tried, so the refinery's menu
        // entry and its site are tested on the base as it then stands.
        ASSERT_TRUE(placeFromYard(game, structureItem(type), spot));
    }
}

TEST(CampaignMissions, Morvathen3KeepsARockSiteInTheFog) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 3);
    // These twelve cells hold both footprints used below: the 2x2 slab covers 51 to 52 by 13 to
    // 14, and the power plant 53 to 54 by 12 to 13.
    for (int x = 51; x <= 54; ++x) {
        for (int y = 12; y <= 14; ++y) {
            EXPECT_TRUE(game.isRock({x, y})) << x << "," << y;
            EXPECT_LT(game.entityAt({x, y}, true), 0) << x << "," << y;
        }
    }
    EXPECT_FALSE(game.isExplored({53, 12}));
    EXPECT_FALSE(game.isExplored({54, 12}) && game.isExplored({53, 11}));
    // A slab at 51,13 beside the base, then a power plant in the fog at 53,12.
    ASSERT_TRUE(placeFromYard(game, structureItem(Slab2x2), {51, 13}));
    // The slab reaches 52,13, diagonally next to this cell, so a slab that saw any further would
    // uncover it.
    EXPECT_FALSE(game.isCellRevealed({53, 12})) << "the slab explored the site";
    // Placement works on a cell in the fog, and the finished building then reveals it.
    ASSERT_TRUE(placeFromYard(game, structureItem(PowerPlant), {53, 12}));
    EXPECT_TRUE(game.isCellRevealed({53, 12}));
    // 54,13 is the corner of the power plant furthest from the cell it was placed on, so a hit
    // there shows that the whole footprint is occupied.
    EXPECT_GE(game.entityAt({54, 13}, true), 0);
    // The computer's scripted carryall flies in at the start.
    EXPECT_TRUE(std::any_of(game.transports.begin(), game.transports.end(),
                            [&](const TransportMission& m) { return game.findScriptedDelivery(m) == 1; }));
}

TEST(CampaignMissions, Calverin6KeepsTheStagedFieldPassable) {
    REQUIRE_BUILT_CAMPAIGN();
    const Game game = loaded(Calverin, 6);
    // A field 22 cells wide and 5 high; one boulder or spice bloom in it would get in the way of
    // the staged units.
    for (int x = 15; x <= 36; ++x) {
        for (int y = 29; y <= 33; ++y) {
            const int terrain = game.terrain[static_cast<size_t>(game.cellIndex({x, y}))];
            EXPECT_FALSE(isBoulderTerrain(terrain)) << x << "," << y;
            EXPECT_NE(terrain, spiceBloomTerrain) << x << "," << y;
        }
    }
    // House 0's buildings are the staged fights' targets and must not build.
    EXPECT_EQ(game.houses[Morvathen].unitLimit, 0);
}

TEST(CampaignMissions, Morvathen4FactoryUpgradesAndThenBuildsHarvesters) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 4);
    game.clearBattlefield();
    game.teams.clear();
    game.events.clear();
    // With the teams, the events and the house records emptied, nothing from the mission joins in
    // while the ticks run, and only the entities created below take part.
    for (HouseRecord& record : game.houses) record = HouseRecord{};
    game.credits = 5000;
    // The first tick would end the mission if these credits met its quota.
    game.createEntity(Morvathen, ConstructionYard, true, {4, 4});
    game.createEntity(Morvathen, PowerPlant, true, {6, 4});
    game.createEntity(Morvathen, Radar, true, {8, 4});
    const int factory = game.createEntity(Morvathen, Factory, true, {11, 4});
    game.createEntity(Morvathen, Refinery, true, {11, 10});
    // This enemy yard in the far corner keeps the mission open: with no enemy structure left, the
    // first tick would count as a win and the upgrade would never finish.
    game.createEntity(Calverin, ConstructionYard, true, {60, 60});
    ASSERT_TRUE(offers(game, factory, upgradeItem));
    ASSERT_TRUE(game.startProduction(factory, upgradeItem));
    // A job's item falls below 0 when the job ends, so the loop stops on the tick the upgrade
    // completes, or after 8500 ticks.
    for (int t = 0; t < 8500 && game.entities[static_cast<size_t>(factory)].job.item >= 0; ++t) game.runTick();
    ASSERT_EQ(game.entities[static_cast<size_t>(factory)].job.item, -1) << "the upgrade did not finish";
    // The harvester is looked up only after the upgrade, in a menu worked out anew.
    EXPECT_TRUE(offers(game, factory, Harvester));
}

TEST(CampaignMissions, Calverin4BuildsARadarBesideAPowerPlant) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Calverin, 4);
    game.clearBattlefield();
    // No tick runs in this test, so it needs no enemy structure to keep the mission open.
    const int yard = game.createEntity(Calverin, ConstructionYard, true, {4, 4});
    game.createEntity(Calverin, PowerPlant, true, {6, 4});
    EXPECT_TRUE(offers(game, yard, structureItem(Radar)));
}

// The mission behind GOODORACLE: a power plant, a refinery and a radar, each
// bought within 600 ticks and placed on the first cell that takes it, leave a
// yard of at least nine options with the factory and the starport, and a
// plain factory offers tanks.
TEST(CampaignMissions, TheOracleMissionBuildsABroadBase) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    // The code alone picks the house and the mission, so the test reads the player's house from
    // the game and assumes none.
    ASSERT_TRUE(game.enterCode("GOODORACLE"));
    const int yard = game.playerConstructionYard();
    ASSERT_GE(yard, 0);
    EXPECT_EQ(game.entities[static_cast<size_t>(yard)].hp, game.statsOf(game.entities[static_cast<size_t>(yard)]).maxHp);
    for (int type : {PowerPlant, Refinery, Radar}) {
        SCOPED_TRACE(::testing::Message() << "structure " << type);
        ASSERT_TRUE(game.startProduction(yard, structureItem(type)));
        // The building time really passes here, unlike in placeFromYard. The loop also ends if the
        // mission is decided, and the check after it then reports the unfinished job.
        for (int t = 0; t < 600 && game.entities[static_cast<size_t>(yard)].job.remaining != 0 && game.result == Running; ++t)
            game.runTick();
        ASSERT_EQ(game.entities[static_cast<size_t>(yard)].job.remaining, 0) << "not built within 600 ticks";
        game.selected = yard;
        // Tries the cells row by row and ignores the refusals; owning the structure is what ends
        // the walk. The selection made just above tells placeBuilding which yard's product to use.
        for (int k = 0; k < game.mapSize * game.mapSize && !game.playerHasStructure(type); ++k)
            game.placeBuilding({k % game.mapSize, k / game.mapSize});
        ASSERT_TRUE(game.playerHasStructure(type));
    }
    const std::vector<ItemId> menu = game.buildOptions(yard);
    EXPECT_GE(menu.size(), 9u);
    EXPECT_TRUE(offers(game, yard, structureItem(Factory)));
    EXPECT_TRUE(offers(game, yard, structureItem(Starport)));
    // The factory is created directly, without yard or placement rule, because only its menu is of
    // interest.
    const int factory = game.createEntity(game.playerHouse, Factory, true, {1, 1});
    EXPECT_TRUE(offers(game, factory, Tank));
}

// House 0's last mission, as the walkthrough and the benchmark play it.
class Morvathen9 : public ::testing::Test {
protected:
    // After the skip the test bodies do not run, so they can use game without a null check. The
    // pointer is there because a Game can be made only once the campaign is known to exist.
    void SetUp() override {
        if (builtCampaign() == nullptr) GTEST_SKIP() << "the game's data folders are not built";
        game = std::make_unique<Game>(loaded(Morvathen, 9));
    }
    std::unique_ptr<Game> game;
};

TEST_F(Morvathen9, TheNamedUnitsStandWhereTheChecksLookForThem) {
    const int tank = unitAt(*game, {11, 30});
    ASSERT_GE(tank, 0);
    EXPECT_EQ(game->entities[static_cast<size_t>(tank)].house, Morvathen);
    EXPECT_EQ(game->entities[static_cast<size_t>(tank)].type, HeavyTank);
    // A unit on guard does not set off by itself, so later steps still find the tank on this cell.
    EXPECT_EQ(game->entities[static_cast<size_t>(tank)].mode, Guard) << "the heavy tank stays where it is";
    const int devastator = unitAt(*game, {17, 29});
    ASSERT_GE(devastator, 0);
    EXPECT_EQ(game->entities[static_cast<size_t>(devastator)].house, Morvathen);
    EXPECT_EQ(game->entities[static_cast<size_t>(devastator)].type, Devastator);
    // A mobile base later deploys on the devastator's cell.
    EXPECT_TRUE(game->canDeployMobileBase(devastator));
}

TEST_F(Morvathen9, TheEmperorDefendsAndLandsEarly) {
    EXPECT_GT(game->startStructures[Emperor], 0);
    // The starport must be missing at the start so that the later purchases have it to add.
    EXPECT_FALSE(game->playerHasStructure(Starport));
    EXPECT_TRUE(std::any_of(game->events.begin(), game->events.end(), [](const ScriptedEvent& e) {
        return e.house == Emperor && e.dueTick > 0 && e.dueTick <= 11920;
    })) << "a carryall must arrive within 11920 ticks";
    // The fronts are mostly free of boulders.
    int rough = 0;
    int cells = 0;
    for (int x = 24; x <= 48; ++x) {
        // The block is 25 cells wide and 36 high, 900 in all, so the limit below of one tenth
        // allows at most 90 boulder cells.
        for (int y = 15; y <= 50; ++y, ++cells) rough += isBoulderTerrain(game->terrain[static_cast<size_t>(game->cellIndex({x, y}))]);
    }
    EXPECT_LE(rough * 10, cells);
}

TEST_F(Morvathen9, TheStarportSellsTheSevenTypesWithTwoJeepsAndAMobileBase) {
    // A stock of -1 means that the type is not sold at all, while 0 is a type on sale that has run
    // out. The types in this set therefore only need 0 or more.
    const std::set<int> sold = {Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase};
    for (int type = 0; type < unitTypeCount; ++type) {
        const int stock = game->starportStock[static_cast<size_t>(type)];
        if (sold.count(type) != 0) {
            EXPECT_GE(stock, 0) << "unit type " << type;
        } else {
            EXPECT_EQ(stock, -1) << "unit type " << type;
        }
    }
    EXPECT_GE(game->starportStock[Jeep], 2);
    EXPECT_GE(game->starportStock[MobileBase], 1);
}

// The six buildings of the walkthrough, bought in this order and placed on
// their cells, with the menus each step expects.
TEST_F(Morvathen9, TheBaseGoesUpInOrderOnItsCells) {
    Game& g = *game;
    const int yard = g.playerConstructionYard();
    int price = 0;
    // Items in the order of the steps below. The sum is compared with the credits before the first
    // purchase, so running short is reported here and not as a failed placement halfway through.
    for (int item : {36, 45, 39, 30, 34, 32}) price += stats(item).cost;
    price += stats(structureItem(TrooperBarracks)).cost / 2;  // the barracks' upgrade
    EXPECT_GE(g.credits, price) << "the starting credits pay for every purchase";

    struct Step {
        int type;
        Cell cell;
    };
    // The order is part of the test: each building must be on the yard's menu when its turn comes,
    // with only the earlier ones standing.
    const Step steps[] = {{PowerPlant, {11, 28}}, {Radar, {12, 26}},           {Refinery, {8, 29}},
                          {Factory, {7, 27}},     {TrooperBarracks, {9, 31}}, {HighTechFactory, {7, 31}}};
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "structure " << s.type);
        ASSERT_TRUE(offers(g, yard, structureItem(s.type)));
        ASSERT_TRUE(g.canPlaceBuilding(s.type, s.cell));
        // Counted before the placement, so that the refinery's case can tell the new carryall from
        // flights already under way.
        const size_t transports = g.transports.size();
        ASSERT_TRUE(placeFromYard(g, structureItem(s.type), s.cell));
        switch (s.type) {
            case Radar: {
                // Read after the radar is up, so its own consumption is already included.
                const PowerBalance power = g.powerBalance();
                EXPECT_GE(power.produced, power.consumed) << "radar offline";
                break;
            }
            case Refinery:
                EXPECT_GT(g.transports.size(), transports) << "a carryall brings the refinery's harvester";
                EXPECT_TRUE(offers(g, yard, structureItem(Starport)));
                break;
            case Factory:
                EXPECT_TRUE(offers(g, yard, structureItem(RepairFacility)));
                EXPECT_GE(g.buildOptions(yard).size(), 4u);
                break;
            case TrooperBarracks: {
                // The upgrade is looked up on the barracks just placed, found again by its cell
                // because placeFromYard does not return an index.
                const int barracks = structureAt(g, Morvathen, TrooperBarracks, s.cell);
                ASSERT_GE(barracks, 0);
                const std::vector<ItemId> options = g.buildOptions(barracks);
                ASSERT_GE(options.size(), 2u);
                // The position counts here, not only the presence: the upgrade must be the second
                // entry of the menu.
                EXPECT_EQ(options[1], upgradeItem);
                break;
            }
            default:
                break;
        }
    }
    // From mission 5 a factory goes up upgraded.
    const int factory = structureAt(g, Morvathen, UpgradedFactory, {7, 27});
    ASSERT_GE(factory, 0);
    for (int item : {Launcher, Tank, HeavyTank, Devastator, Jeep}) EXPECT_TRUE(offers(g, factory, item)) << "unit " << item;
    EXPECT_GE(g.buildOptions(factory).size(), 4u);
    EXPECT_GE(g.buildOptions(yard).size(), 4u);
}

TEST_F(Morvathen9, APlainFactoryBuildsJeeps) {
    game->clearBattlefield();
    game->createEntity(Morvathen, ConstructionYard, true, {15, 18});
    game->createEntity(Morvathen, PowerPlant, true, {17, 18});
    game->createEntity(Morvathen, Refinery, true, {12, 19});
    // Created directly and not placed from the yard, which in this mission would put up the
    // upgraded kind.
    const int factory = game->createEntity(Morvathen, Factory, true, {19, 18});
    EXPECT_TRUE(offers(*game, factory, Jeep));
}

// --- broken data --------------------------------------------------------------------

// A copy of the built play folder with one file damaged.
struct DamagedPlayFolder {
    // The order of these two members matters: play is built from the folder's path, so folder has
    // to be declared first.
    testing::TempFolder folder;
    std::filesystem::path play = folder.path() / "play";

    DamagedPlayFolder(const std::string& file, const std::function<std::string(std::string)>& damage) {
        // The copy makes the play folder and takes the files directly in it, so the built data
        // itself is never changed.
        std::filesystem::copy(builtPlay, play);
        // Read and written in binary, so that line endings and Cyrillic text pass through
        // unchanged and the damage is the only difference.
        std::ifstream in(play / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The input is closed before the same file is opened for writing. By then the text is in
        // memory, so emptying the file loses nothing.
        in.close();
        std::ofstream(play / file, std::ios::binary | std::ios::trunc) << damage(text.str());
    }
};

// Text without the searched part comes back unchanged. The mission then loads, and the test
// reports that as a failure, so a case that no longer fits the data does not pass unnoticed.
std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The nth line (from 0) replaced.
std::function<std::string(std::string)> replaceLine(int n, const std::string& line) {
    // The lambda copies n and line, because it is kept in the table of cases and called long after
    // this function returns.
    return [=](std::string text) {
        size_t start = 0;
        // Each step moves just past the next line break, so n steps reach the start of line n. The
        // text must have more than n lines.
        for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
        // The line break itself stays, so the lines after the replaced one keep their numbers.
        const size_t end = text.find('\n', start);
        return text.replace(start, end - start, line);
    };
}

// The first n lines.
std::function<std::string(std::string)> keepLines(int n) {
    return [=](std::string text) {
        size_t end = 0;
        for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
}

TEST(CampaignMissions, ADamagedFileGivesTheCampaignError) {
    REQUIRE_BUILT_CAMPAIGN();
    struct Case {
        std::string label;
        std::string file;
        std::function<std::string(std::string)> damage;
        bool tables;  // the fault shows when the tables load, else when the mission does
        // The defaults fit the cases that damage SCENM004.dat; a case for another mission's file
        // gives its own house and mission.
        int house = Morvathen;
        int mission = 4;
    };
    // A line number in stats.txt is also the record's index, and in codes.txt the code's. The
    // cases marked true must fail in CampaignData, the others only in loadScenario.
    const Case cases[] = {
        {"stats cut short", "stats.txt", [](std::string t) { return t.substr(0, t.size() / 2); }, true},
        {"a footprint of 4", "stats.txt", replaceLine(35, "1000 4 900 100 1 4 2 0 0 0 0 0 23 0 0 ГЛАВНАЯ БАЗА"), true},
        {"a hit point maximum of 0", "stats.txt", replaceLine(9, "0 3 300 50 4 1 1 0 16 26 4 30 23 262144 23 ТАНК"), true},
        {"a name missing", "stats.txt", replaceLine(45, "700 6 400 44 3 2 2 30 0 0 0 0 23 512"), true},
        {"a nine-letter code", "codes.txt", replaceLine(3, "EMBERSTOR"), true},
        {"codes missing", "codes.txt", [](std::string t) { return t.substr(0, t.find("ROLLTHEEND")); }, true},
        {"a wrong magic", "SCENM004.dat", [](std::string t) { return replaceFirst(t, "ZERL1", "ZERL2"); }, false},
        {"another mission's header", "SCENM004.dat", [](std::string t) { return replaceFirst(t, "0 4 64", "0 5 64"); }, false},
        {"a map size of 48", "SCENM004.dat", [](std::string t) { return replaceFirst(t, "0 4 64", "0 4 48"); }, false},
        {"a short terrain line", "SCENM004.dat", replaceLine(6, "B0B0"), false},
        {"cut after the map", "SCENM004.dat", keepLines(7), false},
        {"a unit off the map", "SCENM004.dat", replaceLine(8, "0 10 256 64 5 0 3"), false},
        // Cell 40 of a 64-wide grid lies beyond a 32-cell map.
        {"a bloom off the map", "SCENC001.dat", [](std::string t) { return t.substr(0, t.size() - 2) + "1 40\n"; }, false,
         Calverin, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case, so one fault cannot hide the next.
        DamagedPlayFolder damaged(c.file, c.damage);
        try {
            CampaignData campaign(damaged.play);
            // Reached only when the tables loaded without an error, which is wrong for a case
            // whose fault lies in them.
            ASSERT_FALSE(c.tables) << "the tables loaded";
            // The game is given the campaign's address, so the campaign is declared first and
            // outlives it.
            Game game(&campaign);
            game.loadScenario(c.house, c.mission);
            ADD_FAILURE() << "the mission loaded";
        } catch (const std::runtime_error& e) {
            // Faults in the tables and in the mission files give the same text, so the flag above
            // is what tells the two stages apart.
            EXPECT_STREQ(e.what(), campaignErrorText);
        }
    }
}

}  // namespace
}  // namespace zerl
