/*
 * Drives the simulation's air transport through small hand-built battles and checks flight times,
 * carrier choice, drop cells, scripted deliveries, keyframes and flight poses. A test requests a
 * mission, pushes one into game.transports or lets runTick create it, and after some ticks reads
 * the mission and the entities it names. Missions and entities refer to one another by index, with
 * -1 for none. The carried flag marks a unit in the air and also a carryall on duty, while
 * awaitingTransport marks a unit waiting for its pick-up. One test runs a copied battle beside its
 * original and compares their states.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sim/flight_tables.h"
#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;
using testing::runTicks;

constexpr uint8_t rock = 133;

// Tests keep the index that placeUnit returns and look the entity up again here, because adding
// entities can move the stored ones and leave an older reference dangling.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Sets the amount and the terrain together so that the two grids agree about the cell; c has to
// lie on the map.
void laySpice(Game& game, Cell c) {
    game.spice[static_cast<size_t>(game.cellIndex(c))] = thickSpice;
    game.terrain[static_cast<size_t>(game.cellIndex(c))] = thickSpiceTerrain;
}

// A 32-cell battle with player and enemy yards that keep it running.
struct Skies {
    // Declared before game because members are initialised in declaration order and game is built
    // from it.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // The enemy is Emperor unless the player is, in which case it is Calverin, so the two yards
    // belong to different houses.
    explicit Skies(int playerHouse = Calverin, int mission = 2) {
        game.playerHouse = playerHouse;
        game.mission = mission;
        paintTerrain(game, 0, 0, 12, 10, rock);
        placeStructure(game, playerHouse, ConstructionYard, 1, 1);
        placeStructure(game, playerHouse == Emperor ? Calverin : Emperor, ConstructionYard, 28, 1);
    }
};

TEST(TransportFlightTime, GrowsWithDistanceAndLeavingTakesAtLeast24) {
    struct Case {
        Cell from;
        Cell to;
        int state;
        int ticks;
    };
    // The state matters as well as the distance: 5 cells take 49 ticks in CarryToCell but 26 in
    // Leave, where 4 cells or none fall to the floor of 24. The last row ends at x = -2, since a
    // departing carrier may head for a cell outside the map.
    const Case cases[] = {
        {{0, 0}, {0, 0}, FlyToPickup, 8},  {{0, 0}, {5, 0}, CarryToCell, 49},  {{0, 0}, {12, 0}, CarryToStructure, 73},
        {{0, 0}, {4, 2}, CarryToCell, 49}, {{0, 0}, {20, 0}, FlyToPickup, 89}, {{0, 0}, {4, 0}, Leave, 24},
        {{0, 0}, {5, 0}, Leave, 26},       {{0, 0}, {0, 0}, Leave, 24},        {{10, 10}, {-2, 6}, Leave, 44},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transportFlightTime(c.from, c.to, c.state), c.ticks) << c.to.x << "," << c.to.y << " state " << c.state;
    }
}

TEST(TransportRequest, GoalsCarriersAndTheAircraftLimit) {
    Skies s;
    const int tank = placeUnit(s.game, Calverin, Tank, 5, 12);
    // No carryall of the house: a virtual one, for the west half from x = -2 four rows north.
    ASSERT_TRUE(s.game.requestTransport(tank, -1, CarryToCell));
    EXPECT_EQ(s.game.transports.back().from, (Cell{-2, 8}));
    EXPECT_EQ(s.game.transports.back().carrier, -1);
    // CarryToCell starts with the load aboard, so the tank is carried as soon as the request
    // succeeds; FlyToPickup below sets awaitingTransport instead.
    EXPECT_TRUE(at(s.game, tank).carried);
    // Column 20 is in the east half, so the carrier enters at x = 33, two columns past the last
    // one, 31, just as -2 is two before column 0. The row is 12 - 4 = 8 again.
    const int east = placeUnit(s.game, Calverin, Tank, 20, 12);
    ASSERT_TRUE(s.game.requestTransport(east, -1, CarryToCell));
    EXPECT_EQ(s.game.transports.back().from, (Cell{33, 8}));

    // The nearest idle carryall of the house flies a pick-up and is marked busy.
    const int farCarryall = placeUnit(s.game, Calverin, Carryall, 30, 30);
    // Two cells from the jeep at (6, 14). The Emperor carryall placed next is just as near, so the
    // search has to weigh the house as well as the distance.
    const int nearCarryall = placeUnit(s.game, Calverin, Carryall, 8, 14);
    placeUnit(s.game, Emperor, Carryall, 6, 12);
    const int jeep = placeUnit(s.game, Calverin, Jeep, 6, 14);
    EXPECT_EQ(s.game.findIdleCarryall(Calverin, {6, 14}), nearCarryall);
    ASSERT_TRUE(s.game.requestTransport(jeep, -1, FlyToPickup));
    const TransportMission& pickup = s.game.transports.back();
    EXPECT_EQ(pickup.carrier, nearCarryall);
    EXPECT_EQ(pickup.from, (Cell{8, 14}));
    EXPECT_EQ(pickup.to, (Cell{6, 14}));
    EXPECT_EQ(pickup.duration, transportFlightTime({8, 14}, {6, 14}, FlyToPickup));
    EXPECT_TRUE(at(s.game, nearCarryall).carried);
    EXPECT_TRUE(at(s.game, jeep).awaitingTransport);
    // The near carryall is now busy and the Emperor one belongs to the wrong house, which leaves
    // the one at (30, 30).
    EXPECT_EQ(s.game.findIdleCarryall(Calverin, {6, 14}), farCarryall);

    // With 11 aircraft about, a request without an idle carryall is refused.
    Skies crowded;
    // These are Emperor's aircraft, yet they count against Calverin's request, so the limit is not
    // kept per house.
    for (int i = 0; i < 11; ++i) placeUnit(crowded.game, Emperor, Ornithopter, 2 + 2 * i, 25);
    const int stranded = placeUnit(crowded.game, Calverin, Tank, 5, 12);
    EXPECT_FALSE(crowded.game.requestTransport(stranded, -1, FlyToPickup));
    EXPECT_TRUE(crowded.game.transports.empty());
    // A refused request must leave no trace, or the tank would be marked as waiting for a carrier
    // nobody sent.
    EXPECT_FALSE(at(crowded.game, stranded).awaitingTransport);
    // This makes twelve aircraft, but using an idle carryall adds none, so the same tank is now
    // accepted.
    placeUnit(crowded.game, Calverin, Carryall, 10, 10);
    EXPECT_TRUE(crowded.game.requestTransport(stranded, -1, FlyToPickup));
}

TEST(TransportDrops, AHarvesterIsOnlySetDownOnSpiceAndDropCellsAreNeverShared) {
    Skies s;
    const int harvester = placeUnit(s.game, Calverin, Harvester, 14, 14);
    laySpice(s.game, {25, 20});
    EXPECT_EQ(s.game.findDropCell(harvester), (Cell{25, 20}));
    ASSERT_TRUE(s.game.requestTransport(harvester, -1, CarryToCell));
    s.game.transports.back().to = {16, 16};  // sand: no place for a harvester without orders
    // The duration is read before the ticks start, so this runs exactly the first leg. On arrival
    // the mission does not end: it keeps its state, takes (25, 20) as its new goal and gets a
    // duration for the extra leg.
    runTicks(s.game, s.game.transports.back().duration);
    ASSERT_EQ(s.game.transports.size(), 1u);
    EXPECT_EQ(s.game.transports[0].to, (Cell{25, 20}));
    EXPECT_EQ(s.game.transports[0].state, CarryToCell);
    runTicks(s.game, s.game.transports[0].duration);
    EXPECT_FALSE(at(s.game, harvester).carried);
    EXPECT_EQ(at(s.game, harvester).cell(), (Cell{25, 20}));

    // Two tanks bound for one cell are set down side by side.
    Skies pair;
    std::array<int, 2> tanks{};
    for (int i = 0; i < 2; ++i) {
        tanks[static_cast<size_t>(i)] = placeUnit(pair.game, Calverin, Tank, 20 + i, 20);
        // The request names no structure, so the drop cell comes from the tank's own destination,
        // which is the same for both tanks.
        at(pair.game, tanks[static_cast<size_t>(i)]).destX = 16;
        at(pair.game, tanks[static_cast<size_t>(i)]).destY = 16;
        ASSERT_TRUE(pair.game.requestTransport(tanks[static_cast<size_t>(i)], -1, FlyToPickup));
    }
    // Long enough for pick-up, carrying and the carriers' departure, which is why the list is
    // empty afterwards.
    runTicks(pair.game, 300);
    EXPECT_TRUE(pair.game.transports.empty());
    EXPECT_EQ(at(pair.game, tanks[0]).cell(), (Cell{16, 16}));
    // A distance of 1 means one of the eight cells around (16, 16); 0 would mean that both tanks
    // share it.
    EXPECT_EQ(chebyshevDistance(at(pair.game, tanks[1]).cell(), {16, 16}), 1);
    EXPECT_FALSE(at(pair.game, tanks[1]).carried);
}

TEST(TransportMissions, ACarryallFetchesAHarvesterAndDocksItAtItsRefinery) {
    Skies s;
    const int refinery = placeStructure(s.game, Calverin, Refinery, 5, 5);
    const int carryall = placeUnit(s.game, Calverin, Carryall, 8, 3);
    const int harvester = placeUnit(s.game, Calverin, Harvester, 24, 24);
    // A full load and the returning flag make the next tick ask for transport; the test sends no
    // request itself.
    at(s.game, harvester).spiceLoad = 100;
    at(s.game, harvester).returning = true;
    s.game.runTick();
    ASSERT_EQ(s.game.transports.size(), 1u) << "the loaded harvester calls the idle carryall";
    EXPECT_EQ(s.game.transports[0].carrier, carryall);
    EXPECT_EQ(s.game.transports[0].structure, refinery);
    bool carried = false;
    int t = 0;
    // The harvester is carried just during the flight, so the flag is collected tick by tick. The
    // bound of 1000 ends the loop if docking never happens, and the ASSERT below then reports it.
    for (; t < 1000 && at(s.game, harvester).dockedIn != refinery; ++t) {
        s.game.runTick();
        carried = carried || at(s.game, harvester).carried;
    }
    EXPECT_TRUE(carried);
    ASSERT_EQ(at(s.game, harvester).dockedIn, refinery);
    // The dock cell is the refinery's corner plus (2, 1), so (5, 5) gives (7, 6).
    EXPECT_EQ(at(s.game, harvester).cell(), (Cell{7, 6}));
    EXPECT_TRUE(at(s.game, carryall).carried) << "busy while it hovers over the pad";
    runTicks(s.game, 16);
    EXPECT_FALSE(at(s.game, carryall).carried);
    EXPECT_EQ(at(s.game, carryall).flightMode, 0);
    runTicks(s.game, 100);
    EXPECT_GT(s.game.credits, 0) << "the load is unloaded";
}

TEST(TransportMissions, AReinforcementDropArrivesOnTime) {
    Skies s;
    const int trooper = placeUnit(s.game, Calverin, Trooper, 0, 0);
    const int second = placeUnit(s.game, Calverin, Soldier, 0, 0);
    // Both start out aboard. The flags are set by hand because the mission is pushed directly and
    // does not pass through requestTransport.
    at(s.game, trooper).carried = at(s.game, second).carried = true;
    const Cell entry{1, 30};
    const Cell landing{14, 14};
    // Offsets of 13 and 16 cells give a distance of about 20.6; times 2.45 that is 50.5, rounded
    // to 51, and 8 more make 59 ticks.
    const int duration = static_cast<int>(std::lround(2.45 * std::hypot(entry.x - landing.x, entry.y - landing.y))) + 8;
    s.game.transports.push_back(
        TransportMission{trooper, -1, DropDelivered, entry, landing, duration, 0, {second}, -1, Calverin});
    // One tick short of the duration the trooper must still be in the air, so the following tick
    // pins the landing to tick 59.
    runTicks(s.game, duration - 1);
    EXPECT_TRUE(at(s.game, trooper).carried);
    s.game.runTick();
    EXPECT_FALSE(at(s.game, trooper).carried);
    EXPECT_EQ(at(s.game, trooper).cell(), landing);
    EXPECT_EQ(at(s.game, trooper).destination(), landing);
    // The same mission goes on after the drop: second moves from queued to carried, and from
    // becomes the cell just served.
    ASSERT_EQ(s.game.transports.size(), 1u);
    const TransportMission& m = s.game.transports[0];
    EXPECT_EQ(m.carried, second) << "the next unit of the queue rides on";
    EXPECT_TRUE(m.queued.empty());
    // The next unit goes down near the player's yard.
    EXPECT_EQ(m.from, landing);
    EXPECT_LE(chebyshevDistance(m.to, Cell{1, 1}), 5);
    // This leg costs one tick per cell plus 24, unlike the 2.45 per cell plus 8 of the first.
    EXPECT_EQ(m.duration, static_cast<int>(std::lround(std::hypot(m.to.x - landing.x, m.to.y - landing.y))) + 24);
}

TEST(TransportMissions, NewUnitsAreDeliveredFromTheBackOfTheQueue) {
    Skies s;
    const int port = placeStructure(s.game, Calverin, Starport, 5, 5);
    s.game.deliverByCarryall(port, Tank);
    // The second order joins the mission of the first. Nothing is added to entities until a unit
    // is set down, so the counts below rise one landing at a time.
    s.game.deliverByCarryall(port, Jeep);
    ASSERT_EQ(s.game.transports.size(), 1u);
    // Used just until the ticks run; after them transports is read again, because a tick can add
    // or remove missions.
    const TransportMission& m = s.game.transports[0];
    EXPECT_EQ(m.to, (Cell{7, 7}));
    EXPECT_EQ(m.from, (Cell{33, 33}));
    // The ticks still to fly decide the arrival, so the check holds whatever value elapsed starts
    // at.
    EXPECT_EQ(m.duration - m.elapsed, 440);
    const size_t before = s.game.entities.size();
    runTicks(s.game, 440);
    ASSERT_EQ(s.game.entities.size(), before + 1);
    EXPECT_EQ(s.game.entities.back().type, Jeep);
    runTicks(s.game, 40);
    ASSERT_EQ(s.game.entities.size(), before + 2);
    EXPECT_EQ(s.game.entities.back().type, Tank);
    EXPECT_EQ(s.game.transports[0].state, Leave);
}

TEST(ScriptedDeliveries, RowsAreFoundByHouseMissionAndRefineryCell) {
    struct Case {
        std::string label;
        int playerHouse;
        int mission;
        int mapSize;
        Cell refinery;
        bool placedByScenario;
        int row;
    };
    // A row of -1 means no match. Three cases take the mission 3 match and change the mission, the
    // house played or the refinery's origin. The last uses house 0, mission 0 and cell (0, 0), the
    // keys a zero-filled table row would hold, and must still find nothing.
    const Case cases[] = {
        {"house 0 mission 2 on a 32-cell map", Morvathen, 2, 32, {24, 29}, true, 0},
        {"house 0 mission 3", Morvathen, 3, 64, {17, 59}, true, 1},
        {"house 0 mission 6", Morvathen, 6, 64, {24, 3}, true, 7},
        {"another mission", Morvathen, 4, 64, {17, 59}, true, -1},
        {"another house played", Calverin, 3, 64, {17, 59}, true, -1},
        {"a refinery built in play", Morvathen, 3, 64, {17, 59}, false, -1},
        {"an empty row never matches", Morvathen, 0, 64, {0, 0}, true, -1},
    };
    for (const Case& c : cases) {
        CampaignFixture campaign;
        Game game = makeGame(campaign.campaign(), c.mapSize, c.playerHouse);
        game.mission = c.mission;
        const int refinery = placeStructure(game, Ilvex, Refinery, c.refinery.x, c.refinery.y);
        if (!c.placedByScenario) at(game, refinery).builtTick = 100;
        const int harvester = placeUnit(game, Ilvex, Harvester, c.refinery.x, c.refinery.y);
        ASSERT_TRUE(game.requestTransport(harvester, refinery, CarryToStructure)) << c.label;
        EXPECT_EQ(game.findScriptedDelivery(game.transports.back()), c.row) << c.label;
    }
    // Valid rows run from 0 to scriptedDeliveryRows - 1. The -1 that findScriptedDelivery returns
    // for no match can be passed on and gives null.
    EXPECT_EQ(scriptedDeliveryRow(-1), nullptr);
    EXPECT_EQ(scriptedDeliveryRow(scriptedDeliveryRows), nullptr);
}

TEST(ScriptedDeliveries, OrdersOnTheFirstTickStretchTheFirstLeg) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32, Morvathen);
    // Morvathen, mission 2 and a refinery at (24, 29) select row 0, as in the table above.
    game.mission = 2;
    placeStructure(game, Morvathen, ConstructionYard, 2, 2);
    const int refinery = placeStructure(game, Calverin, Refinery, 24, 29);
    const int harvester = placeUnit(game, Calverin, Harvester, 24, 29);
    ASSERT_TRUE(game.requestTransport(harvester, refinery, CarryToStructure));
    // Sets the first leg to its unstretched 77 frames, so that the 5 frames added by the tick show
    // in the comparison.
    game.transports.back().duration = framesToTicks(77);
    const int soldier = placeUnit(game, Morvathen, Soldier, 5, 5);
    // The order has to be in place before the first tick runs, as the stretch depends on it.
    at(game, soldier).moveOrdered = true;
    at(game, soldier).target = refinery;
    game.runTick();
    ASSERT_EQ(game.transports.size(), 1u);
    EXPECT_EQ(game.transports[0].duration, framesToTicks(5 + 77));
    // The wait lasts from the end of the first leg, frame 82, to frame 177. Both ends are
    // converted to ticks before subtracting, so leg and wait together end exactly on the tick of
    // frame 177.
    EXPECT_EQ(at(game, harvester).wait, framesToTicks(10 + 167) - framesToTicks(5 + 77));
    EXPECT_EQ(at(game, harvester).readyTick, framesToTicks(21 + 442));
}

TEST(ScriptedDeliveries, AHeldHarvesterIsFlownToItsDropCellWhenItsHoldEnds) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32, Morvathen);
    game.mission = 2;
    placeStructure(game, Morvathen, ConstructionYard, 2, 2);
    const int refinery = placeStructure(game, Calverin, Refinery, 24, 29);
    const int harvester = placeUnit(game, Calverin, Harvester, 26, 30);
    at(game, harvester).refinery = refinery;
    // The hold ends at tick 5: four ticks leave the mission in Leave and the fifth turns it into a
    // flight.
    at(game, harvester).readyTick = 5;
    at(game, harvester).returning = true;
    ASSERT_TRUE(game.dockEntity(harvester, refinery));
    // This is (14, 27), the drop cell expected below. It needs spice because a harvester without
    // orders is not set down on bare sand.
    laySpice(game, {30 - 16, 43 - 16});
    // Leave with equal from and to is a carrier hovering over the dock cell. Its 400 ticks reach
    // far beyond the hold, so the mission cannot run out first.
    game.transports.push_back(TransportMission{harvester, refinery, Leave, {26, 30}, {26, 30}, 400, 0, {}, -1, -1});
    runTicks(game, 4);
    EXPECT_EQ(game.transports[0].state, Leave);
    game.runTick();
    const TransportMission& m = game.transports[0];
    EXPECT_EQ(m.state, CarryToCell);
    EXPECT_EQ(m.to, (Cell{14, 27}));
    // The flight spans frames 442 to 616; 442 is also the frame from which the test above derives
    // readyTick.
    EXPECT_EQ(m.duration, framesToTicks(616) - framesToTicks(442));
    EXPECT_TRUE(at(game, harvester).carried);
    EXPECT_EQ(at(game, harvester).dockedIn, -1);
    EXPECT_EQ(at(game, harvester).refinery, -1);
}

TEST(FlightScripts, DurationsSamplesAndEasing) {
    // The columns are frame, x, y and angle, followed by a value that the samples do not check.
    constexpr std::array<FlightKeyframe, 3> keys = {{{77, 100, 200, 250, 0}, {115, 300, 200, 10, 0}, {211, 300, 500, 64, 1}}};
    const FlightScript script{-1, keys, 2};
    EXPECT_EQ(flightDuration(FlightScript{}), 0);
    // In integer division 4289 / 50 is 85 and 1589 / 50 is 31, so the script lasts 54 ticks.
    EXPECT_EQ(flightDuration(script), (211 * 20 + 69) / 50 - (77 * 20 + 49) / 50);
    struct Case {
        float frames;
        float x;
        float y;
        float angle;
    };
    // Frames before the first key or after the last are held at that key. Frame 96 is halfway from
    // 77 to 115: the angle goes the short way from 250 to 10, 16 steps through 256, and reads 258
    // without being wrapped. Frame 163 is halfway from 115 to 211, giving y = 350 and angle 37.
    const Case cases[] = {
        {0, 100, 200, 250}, {77, 100, 200, 250}, {96, 200, 200, 258}, {163, 300, 350, 37}, {500, 300, 500, 64}};
    for (const Case& c : cases) {
        const KeyframeSample sample = interpolateKeyframes(script, c.frames);
        EXPECT_FLOAT_EQ(sample.x, c.x) << c.frames;
        EXPECT_FLOAT_EQ(sample.y, c.y) << c.frames;
        EXPECT_FLOAT_EQ(sample.angle, c.angle) << c.frames;
    }
    EXPECT_FLOAT_EQ(interpolateKeyframes(FlightScript{}, 10).x, 0);
    // Two equal keys span no frames; the fraction is defined as 1, which avoids dividing zero by
    // zero.
    EXPECT_FLOAT_EQ(keyframeFraction(keys[0], keys[0], 77), 1);

    float last = 0;
    for (int i = 0; i <= 20; ++i) {
        // Samples the easing at 21 evenly spaced times. It may not run backwards, apart from a
        // rounding slack of 1e-4, or leave the range 0 to 1.
        const float p = flightProgress(12 * 256, 40, static_cast<float>(i) / 20);
        EXPECT_GE(p, last - 1e-4f) << i;
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 1);
        last = p;
    }
    EXPECT_FLOAT_EQ(flightProgress(12 * 256, 40, 1), 1);
    // With no distance to cover there is nothing to ease, so the time fraction comes back
    // unchanged.
    EXPECT_FLOAT_EQ(flightProgress(0, 40, 0.5f), 0.5f);
}

TEST(TransportPose, AHoveringCarryallLiftsOffFacingItsStructure) {
    Skies s;
    const int refinery = placeStructure(s.game, Calverin, Refinery, 5, 5);
    // From and to are the same cell, so there is no flight direction to face. The heading comes
    // from the structure instead, whose dock cell (7, 6) lies two rows below (7, 4).
    const TransportMission hovering{-1, refinery, Leave, {7, 4}, {7, 4}, 20, 0, {}, 3, -1};
    const FlightPose start = s.game.transportPose(hovering, 0);
    // Poses use cell centres, so column 7 becomes 7.5.
    EXPECT_FLOAT_EQ(start.x, 7.5f);
    EXPECT_FLOAT_EQ(start.lift, 0);
    EXPECT_FLOAT_EQ(start.headingDegrees, 180) << "the dock cell lies to the south";
    TransportMission later = hovering;
    later.elapsed = 20;
    EXPECT_FLOAT_EQ(s.game.transportPose(later, 0).lift, 1);
    // Halfway in time, 20 of 40 ticks, along row 6. The test bounds x without naming a value
    // because easing decides it; heading 90 is east.
    const TransportMission leg{-1, refinery, CarryToStructure, {0, 6}, {10, 6}, 40, 20, {}, -1, -1};
    const FlightPose mid = s.game.transportPose(leg, 0);
    EXPECT_GT(mid.x, 0.5f);
    EXPECT_LT(mid.x, 10.5f);
    EXPECT_FLOAT_EQ(mid.y, 6.5f);
    EXPECT_FLOAT_EQ(mid.headingDegrees, 90);
}

TEST(TransportMissions, FinishedMissionsLeaveTheListInOrder) {
    // Missions 0 and 3 are in Leave with their time used up, at 5 of 5 and 6 of 5, and go. Mission
    // 1 is overdue at 9 of 5 but not in Leave, and mission 2 has one tick left, so both stay and
    // are recognised by carried.
    std::vector<TransportMission> missions(4);
    missions[0].state = Leave;
    missions[0].duration = 5;
    missions[0].elapsed = 5;
    missions[1].duration = 5;
    missions[1].elapsed = 9;
    missions[1].carried = 1;
    missions[2].state = Leave;
    missions[2].duration = 5;
    missions[2].elapsed = 4;
    missions[2].carried = 2;
    missions[3].state = Leave;
    missions[3].duration = 5;
    missions[3].elapsed = 6;
    EXPECT_EQ(removeFinishedTransports(missions), 2);
    ASSERT_EQ(missions.size(), 2u);
    EXPECT_EQ(missions[0].carried, 1);
    EXPECT_EQ(missions[1].carried, 2);
}

// Harvesters, production, carryalls and a starport order in one battle: a
// copy taken mid-battle and the original stay identical tick by tick.
TEST(EconomyDeterminism, CopiesOfABusyEconomyStayIdentical) {
    Skies s;
    Game& game = s.game;
    game.credits = 3000;
    // The fill has to come first, or it would overwrite the stock of Jeep.
    game.starportStock.fill(-1);
    game.starportStock[Jeep] = 3;
    const int refinery = placeStructure(game, Calverin, Refinery, 5, 5);
    placeStructure(game, Calverin, PowerPlant, 8, 1);
    placeStructure(game, Calverin, Factory, 1, 7);
    const int barracks = placeStructure(game, Calverin, Barracks, 4, 1);
    const int port = placeStructure(game, Calverin, Starport, 9, 5);
    placeUnit(game, Calverin, Carryall, 10, 2);
    for (int y = 14; y < 24; ++y)
        for (int x = 14; x < 26; ++x) laySpice(game, {x, y});
    // Loads of 70, 80 and 90 on different cells keep the three harvesters out of step with one
    // another.
    for (int i = 0; i < 3; ++i) {
        const int h = placeUnit(game, Calverin, Harvester, 15 + 3 * i, 16 + i);
        at(game, h).refinery = refinery;
        at(game, h).spiceLoad = 70 + 10 * i;
    }
    placeUnit(game, Sodrin, Sandworm, 24, 28);
    ASSERT_TRUE(game.startProduction(barracks, Soldier));
    ASSERT_TRUE(game.startProduction(port, Jeep));
    const size_t placed = game.entities.size();
    runTicks(game, 300);
    // Taken with the battle under way. State that the copy shared with the original would be
    // advanced by both and could break the comparison.
    Game copy = game;
    for (int t = 0; t < 2500; ++t) {
        game.runTick();
        copy.runTick();
        // The casts compare the GameState base alone, so members that Game adds do not take part.
        ASSERT_TRUE(static_cast<const GameState&>(game) == static_cast<const GameState&>(copy)) << "tick " << game.tick;
        // Both battles get the same order after their comparison at this tick. Accepted or
        // refused, the answers must agree, and later ticks would show a difference in effect.
        if (t == 600) {
            ASSERT_TRUE(game.startProduction(barracks, Soldier) == copy.startProduction(barracks, Soldier));
        }
    }
    EXPECT_GE(game.entities.size(), placed + 3) << "two soldiers and a jeep";
    EXPECT_TRUE(std::any_of(game.entities.begin(), game.entities.end(),
                            [](const Entity& e) { return e.type == Sandworm && e.meals > 0; }) ||
                game.harvested > 0)
        << "the harvesters worked, or the worm ate them";
}

TEST(TransportMissions, AnEmptiedHarvesterIsFlownBackToTheField) {
    Skies s;
    const int refinery = placeStructure(s.game, Calverin, Refinery, 5, 5);
    const int carryall = placeUnit(s.game, Calverin, Carryall, 9, 2);
    for (int x = 20; x < 24; ++x) laySpice(s.game, {x, 22});
    const int harvester = placeUnit(s.game, Calverin, Harvester, 7, 6);
    // A load of 3 is soon unloaded, which leaves most of the 600 ticks for the flight and the
    // drop.
    at(s.game, harvester).spiceLoad = 3;
    at(s.game, harvester).returning = true;
    at(s.game, harvester).refinery = refinery;
    ASSERT_TRUE(s.game.dockEntity(harvester, refinery));
    // Set after dockEntity so that this value is in force, whatever docking itself sets.
    at(s.game, harvester).dockCounter = 0;
    bool flown = false;
    for (int t = 0; t < 600 && !at(s.game, harvester).harvesting; ++t) {
        s.game.runTick();
        // The mission may be gone by the end, so it is looked for after each tick and remembered.
        // Carrier and load must both match; a virtual carrier would not count.
        for (const TransportMission& m : s.game.transports) flown = flown || (m.carrier == carryall && m.carried == harvester);
    }
    EXPECT_TRUE(flown);
    EXPECT_TRUE(at(s.game, harvester).harvesting);
    EXPECT_EQ(at(s.game, harvester).cell().y, 22);
    EXPECT_GE(at(s.game, harvester).cell().x, 20);
    EXPECT_EQ(at(s.game, harvester).dockedIn, -1);
}

// The whole round on the harvester's own: it fills up, drives home and
// unloads; a carryall that has come in meanwhile flies it back to the spice.
TEST(TransportMissions, AHarvesterThatDroveHomeIsFlownBackToTheField) {
    Skies s;
    const int refinery = placeStructure(s.game, Calverin, Refinery, 5, 5);
    for (int y = 20; y < 23; ++y)
        for (int x = 20; x < 24; ++x) laySpice(s.game, {x, y});
    const int harvester = placeUnit(s.game, Calverin, Harvester, 21, 21);
    // Two units short of the full 100, so it harvests a little before it heads home.
    at(s.game, harvester).spiceLoad = 98;
    // A negative carrier accepts any mission carrying the harvester, virtual carriers included;
    // otherwise the carrier has to match too.
    auto involved = [&](int carrier) {
        return std::any_of(s.game.transports.begin(), s.game.transports.end(), [&](const TransportMission& m) {
            return m.carried == harvester && (carrier < 0 || m.carrier == carrier);
        });
    };
    bool filled = false;
    bool liftedBeforeDocking = false;
    bool flown = false;
    int carryall = -1;
    // Harvesting alone cannot end the loop, because the harvester also works the spice before its
    // trip; it counts once the flight has been seen.
    for (int t = 0; t < 3000 && !(flown && at(s.game, harvester).harvesting); ++t) {
        s.game.runTick();
        const Entity& h = at(s.game, harvester);
        filled = filled || h.spiceLoad == 100;
        if (carryall < 0) {
            liftedBeforeDocking = liftedBeforeDocking || involved(-1);
            // Placed after the tick that docks the harvester, so the house had no carryall during
            // the drive. From the next tick on, the other branch watches for this one.
            if (h.dockedIn == refinery) carryall = placeUnit(s.game, Calverin, Carryall, 9, 2);
        } else {
            flown = flown || involved(carryall);
        }
    }
    EXPECT_TRUE(filled);
    ASSERT_GE(carryall, 0) << "the harvester never reached its refinery";
    EXPECT_FALSE(liftedBeforeDocking) << "it drove home by itself";
    // A full load of 100 brings 700, or 7 credits a unit, so leaving the dock early would show
    // here.
    EXPECT_EQ(s.game.credits, 700) << "the whole load was unloaded";
    EXPECT_TRUE(flown) << "the idle carryall lifts it out of the refinery";
    const Entity& h = at(s.game, harvester);
    EXPECT_TRUE(h.harvesting);
    EXPECT_EQ(h.dockedIn, -1);
    EXPECT_FALSE(h.carried);
    EXPECT_GT(s.game.spice[static_cast<size_t>(s.game.cellIndex(h.cell()))], 0) << "set down on the spice";
}

TEST(TransportMissions, ADamagedTankIsCarriedToTheRepairFacility) {
    Skies s;
    s.game.credits = 500;  // repairs are paid
    const int facility = placeStructure(s.game, Calverin, RepairFacility, 5, 5);
    placeUnit(s.game, Calverin, Carryall, 9, 2);
    const int tank = placeUnit(s.game, Calverin, Tank, 24, 24);
    // Just under half of the maximum, for odd and even values alike.
    at(s.game, tank).hp = s.game.statsOf(at(s.game, tank)).maxHp / 2 - 1;
    const int hurt = at(s.game, tank).hp;
    bool docked = false;
    for (int t = 0; t < 800 && !docked; ++t) {
        s.game.runTick();
        docked = at(s.game, tank).dockedIn == facility;
    }
    ASSERT_TRUE(docked);
    // The dock cell here is the corner plus (1, 1), unlike the refinery's (2, 1).
    EXPECT_EQ(at(s.game, tank).cell(), (Cell{6, 6}));
    EXPECT_EQ(at(s.game, tank).repairFacility, facility);
    runTicks(s.game, 100);
    EXPECT_GT(at(s.game, tank).hp, hurt);
}

TEST(TransportMissions, AVehicleWalledInByItsOwnBaseIsAirlifted) {
    Skies s;
    placeUnit(s.game, Calverin, Carryall, 28, 28);
    const int tank = placeUnit(s.game, Calverin, Tank, 5, 5);
    // Walls on all eight neighbours, diagonals included, leave no way out on the ground.
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            if (x != 5 || y != 5) placeStructure(s.game, Calverin, Wall, x, y);
    testing::orderMove(s.game, tank, {20, 20});
    bool lifted = false;
    for (int t = 0; t < 600 && at(s.game, tank).cell() != Cell{20, 20}; ++t) {
        s.game.runTick();
        lifted = lifted || at(s.game, tank).carried;
    }
    EXPECT_TRUE(lifted);
    EXPECT_EQ(at(s.game, tank).cell(), (Cell{20, 20}));
    // The loop stops on the cell alone, so this confirms that the tank was set down there and is
    // no longer in the air.
    EXPECT_FALSE(at(s.game, tank).carried);
}

}  // namespace
}  // namespace zerl
