/*
 * Checks the starport market and the units that arrive by carryall during a battle. Market sets up
 * a small battle in which stock, prices and scripted events can be run one call at a time, with
 * the tick set by hand, or through whole ticks with runTicks. ScriptedRefinery sets up the moment
 * at which a carryall has just brought a harvester to its refinery. Many checks compare the random
 * generator's state as well as the visible result, since one draw too many or too few would shift
 * whatever is drawn later in the battle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

// Take the reference again after entities are added, since the list may have moved them.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Takes the state by value and returns it n draws further on, so a test can state exactly how many
// draws a call should have made.
uint32_t stepped(uint32_t state, int n) {
    for (int i = 0; i < n; ++i) Rng24::nextByte(state);
    return state;
}

// A type that is not sold holds -1 and would lower the sum, so the tests that use this fill the
// stock with 0 first.
int totalStock(const Game& game) { return std::accumulate(game.starportStock.begin(), game.starportStock.end(), 0); }

// A quiet 32-cell battle: the player's yard at (2, 2) on rock, an enemy yard
// far away that keeps the battle running, and a market of every unit type.
struct Market {
    CampaignFixture campaign;
    // Must follow campaign, whose data the Game points to.
    Game game = makeGame(campaign.campaign(), 32);
    int yard = -1;
    explicit Market(int playerHouse = Calverin, int mission = 2) {
        game.playerHouse = playerHouse;
        game.mission = mission;
        // A fixed seed makes the draws repeatable; tests that need variety set their own.
        game.rng = 0x436f3d;
        paintTerrain(game, 0, 0, 14, 14, rock);
        yard = placeStructure(game, playerHouse, ConstructionYard, 2, 2);
        placeStructure(game, Emperor, ConstructionYard, 28, 28);
    }
    // With the defaults the event happens once; period and repeat are for arrivals that come
    // again.
    void schedule(int house, int type, int dueTick, int period = 0, int repeat = 0) {
        game.events.push_back(ScriptedEvent{house, type, 0, period, repeat, dueTick});
    }
    // The entities appended by one run of the scripted events at the tick.
    std::vector<int> arrivalsAt(int tick) {
        // Jumps straight to the tick and runs the events alone, so carryalls do not fly and units
        // do not move between two calls. New entities are expected at the end of the list, which
        // is why the old size marks the first of them.
        game.tick = tick;
        const size_t before = game.entities.size();
        game.runScriptedEvents();
        std::vector<int> made;
        for (size_t i = before; i < game.entities.size(); ++i) made.push_back(static_cast<int>(i));
        return made;
    }
};

// Restocking happens when the ticks since the start are a multiple of 720 and the start has been
// reached. From 650 that means 650, 1370 and 2090, but not 720, which is 70 ticks on. Tick 0 with
// a start of 720 shows why the second condition is needed: the difference of -720 is a multiple as
// well.
TEST(RestockStarport, OneUnitEvery720TicksFromTheStart) {
    struct Case {
        int start;
        int tick;
        bool restocks;
    };
    const Case cases[] = {
        {720, 0, false},   {720, 719, false}, {720, 720, true},  {720, 721, false},  {720, 1439, false},
        {720, 1440, true}, {720, 2160, true}, {650, 650, true},  {650, 1369, false}, {650, 1370, true},
        {650, 640, false}, {650, 2090, true}, {650, 720, false},
    };
    for (const Case& c : cases) {
        Market m;
        m.game.starportStock.fill(0);
        m.game.restockStartTick = c.start;
        m.game.tick = c.tick;
        const uint32_t rng = m.game.rng;
        m.game.restockStarport();
        EXPECT_EQ(totalStock(m.game), c.restocks ? 1 : 0) << c.start << " " << c.tick;
        // Choosing the type costs one draw; a tick without restocking must leave the generator
        // alone.
        EXPECT_EQ(m.game.rng, c.restocks ? stepped(rng, 1) : rng) << c.start << " " << c.tick;
    }
}

TEST(RestockStarport, ATypeNotSoldOrFullStaysAsItIs) {
    // -1 stands for a type that is not sold and 10 is the most the market holds. Neither may
    // change on a restocking tick, so no unsold type slips into the market and no stock reaches
    // 11.
    for (int stock : {-1, 10}) {
        Market m;
        m.game.starportStock.fill(stock);
        m.game.tick = 720;
        m.game.restockStarport();
        for (int s : m.game.starportStock) EXPECT_EQ(s, stock);
    }
}

TEST(RestockStarport, EveryTypeCanComeUp) {
    Market m;
    m.game.starportStock.fill(0);
    // 400 restockings in a row from the fixed seed, enough for each type to be chosen at least
    // once.
    for (int i = 1; i <= 400; ++i) {
        m.game.tick = 720 * i;
        m.game.restockStarport();
    }
    for (int type = 0; type < unitTypeCount; ++type)
        EXPECT_GT(m.game.starportStock[static_cast<size_t>(type)], 0) << type;
}

TEST(RepriceStarport, PricesLieBetween60And160PercentOfTheCost) {
    Market m;
    m.game.starportStock.fill(0);
    m.game.starportStock[Ornithopter] = -1;
    for (uint32_t seed = 1; seed < 3000; seed += 37) {
        m.game.rng = seed;
        m.game.tick = 5;
        // Reset for each seed, because the previous pass left 7205 here and tick 5 would then be
        // too early to reprice.
        m.game.nextRepriceTick = 0;
        m.game.repriceStarport();
        EXPECT_EQ(m.game.nextRepriceTick, 7205);
        // The ornithopter is off the market and takes no draws, which leaves 26 types and 52
        // draws.
        EXPECT_EQ(m.game.rng, stepped(seed, 2 * 26)) << "two draws per type on offer";
        EXPECT_EQ(m.game.starportPrice[Ornithopter], 0) << "not sold, not priced";
        for (int type = 0; type < unitTypeCount; ++type) {
            if (type == Ornithopter) continue;
            const int cost = m.game.campaign->stats[static_cast<size_t>(type)].cost;
            const int price = m.game.starportPrice[static_cast<size_t>(type)];
            // The bounds use whole-number division: a unit costing 300 may be priced from 180 to
            // 480.
            EXPECT_GE(price, cost * 60 / 100) << type;
            EXPECT_LE(price, cost * 160 / 100) << type;
        }
    }
}

// The next repricing is counted from the tick of the last one: 1 + 7200 = 7201, then 14401. Tick
// 7200 is one short and must change neither prices nor generator.
TEST(RepriceStarport, NothingChangesBeforeTheNextRepricing) {
    Market m;
    m.game.starportStock.fill(0);
    m.game.tick = 1;
    m.game.repriceStarport();
    const auto prices = m.game.starportPrice;
    const uint32_t rng = m.game.rng;
    m.game.tick = 7200;
    m.game.repriceStarport();
    EXPECT_EQ(m.game.starportPrice, prices);
    EXPECT_EQ(m.game.rng, rng);
    EXPECT_EQ(m.game.nextRepriceTick, 7201);
    m.game.tick = 7201;
    m.game.repriceStarport();
    // The generator is compared here rather than the prices, because its state shows directly that
    // new prices were drawn.
    EXPECT_NE(m.game.rng, rng);
    EXPECT_EQ(m.game.nextRepriceTick, 14401);
}

// For this one house and mission the first repricing leaves the prices at 0 and makes no draws,
// yet it still sets the next repricing to 7201. The other cases change the house or the mission to
// show that both must match.
TEST(RepriceStarport, TheLastRedMissionOpensAtTheDefaultPrices) {
    struct Case {
        int house;
        int mission;
        bool firstKeepsDefaults;
    };
    const Case cases[] = {{Morvathen, 9, true}, {Morvathen, 8, false}, {Calverin, 9, false}, {Ilvex, 9, false}};
    for (const Case& c : cases) {
        Market m(c.house, c.mission);
        m.game.starportStock.fill(0);
        m.game.tick = 1;
        const uint32_t rng = m.game.rng;
        m.game.repriceStarport();
        // A stored price of 0 means that none has been drawn yet, in which case the default price
        // applies.
        const bool defaults =
            std::all_of(m.game.starportPrice.begin(), m.game.starportPrice.end(), [](int p) { return p == 0; });
        EXPECT_EQ(defaults, c.firstKeepsDefaults) << c.house << " " << c.mission;
        EXPECT_EQ(m.game.rng == rng, c.firstKeepsDefaults) << c.house << " " << c.mission;
        EXPECT_EQ(m.game.nextRepriceTick, 7201);
        m.game.tick = 7201;
        m.game.repriceStarport();
        EXPECT_NE(m.game.starportPrice[Tank], 0) << "the second repricing always draws";
    }
}

TEST(RepriceStarport, APurchaseIsPricedAfresh) {
    Market m(Calverin, 6);
    m.game.credits = 5000;
    // The tank is the one type on offer, with three in stock.
    m.game.starportStock.fill(-1);
    m.game.starportStock[Tank] = 3;
    placeStructure(m.game, Calverin, PowerPlant, 5, 2);
    placeStructure(m.game, Calverin, Refinery, 8, 2);
    placeStructure(m.game, Calverin, Radar, 5, 5);
    placeStructure(m.game, Calverin, Factory, 2, 9);
    const int port = placeStructure(m.game, Calverin, Starport, 8, 5);
    // Must be read before the purchase, which draws new prices.
    ASSERT_EQ(m.game.itemPrice(port, Tank), 315) << "the default before any repricing";
    ASSERT_TRUE(m.game.startProduction(port, Tank));
    // Read after the call, because buying reprices the market first and then charges the new
    // price. The credits must fall by exactly this amount, and the next repricing moves to 7200 as
    // the purchase is made at tick 0.
    const int price = m.game.starportPrice[Tank];
    EXPECT_NE(price, 0);
    EXPECT_EQ(m.game.credits, 5000 - price);
    EXPECT_EQ(m.game.nextRepriceTick, 7200);
    EXPECT_EQ(m.game.starportStock[Tank], 2);
}

TEST(ScriptedEvents, AnArrivalIsFlownInFromAnEdgeAndSetDownNearTheBase) {
    Market m;
    m.schedule(Calverin, Tank, 50);
    // Stops one tick before the event is due, to show that nothing arrives early.
    runTicks(m.game, 49);
    const size_t before = m.game.entities.size();
    ASSERT_TRUE(m.game.transports.empty());
    m.game.runTick();
    ASSERT_EQ(m.game.entities.size(), before + 1);
    // New entities go to the end of the list, so the old size is the tank's index.
    const int tank = static_cast<int>(before);
    const Entity& u = at(m.game, tank);
    EXPECT_EQ(u.house, Calverin);
    EXPECT_EQ(u.type, Tank);
    EXPECT_EQ(u.hp, m.game.statsOf(u).maxHp);
    EXPECT_EQ(u.mode, Guard);
    EXPECT_TRUE(u.carried) << "it rides in the carryall";
    // A due tick of 0 marks an event that is over and will not run again.
    EXPECT_EQ(m.game.events[0].dueTick, 0);

    ASSERT_EQ(m.game.transports.size(), 1u);
    // A copy, since the plan is still needed after the flight has ended and the mission list has
    // changed.
    const TransportMission t = m.game.transports[0];
    EXPECT_EQ(t.state, DropDelivered);
    EXPECT_EQ(t.carried, tank);
    EXPECT_EQ(t.structure, -1);
    EXPECT_EQ(t.carrier, -1);
    // For a scripted arrival this field holds the house, which is how later events find a carryall
    // they can share.
    EXPECT_EQ(t.scriptRow, Calverin);
    EXPECT_TRUE(t.queued.empty());
    EXPECT_EQ(t.to, u.cell());
    EXPECT_LE(octagonalDistance(t.to.x - 2, t.to.y - 2), 7);
    // Entry points lie one cell inside the map, so on 32 cells the edges are 1 and 30.
    const bool onAnEdge = t.from.x == 1 || t.from.y == 1 || t.from.x == 30 || t.from.y == 30;
    EXPECT_TRUE(onAnEdge && m.game.isInMap(t.from)) << t.from.x << " " << t.from.y;
    // The flight takes 2.45 ticks a cell, rounded, plus 8. A distance of 20 cells gives 49 + 8 =
    // 57.
    EXPECT_EQ(t.duration, static_cast<int>(std::lround(2.45 * std::hypot(t.from.x - t.to.x, t.from.y - t.to.y))) + 8);

    // The unit stays aboard until the last tick of the flight; the tick after this run sets it
    // down and uncovers the landing cell.
    runTicks(m.game, t.duration - 1);
    EXPECT_TRUE(at(m.game, tank).carried);
    m.game.runTick();
    EXPECT_FALSE(at(m.game, tank).carried);
    EXPECT_EQ(at(m.game, tank).cell(), t.to);
    EXPECT_TRUE(m.game.isExplored(t.to));
}

TEST(ScriptedEvents, EventsOfOneHouseOnOneTickShareACarryall) {
    Market m;
    m.schedule(Calverin, Soldier, 50);
    m.schedule(Calverin, Trooper, 50);
    const std::vector<int> made = m.arrivalsAt(50);
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(m.game.transports.size(), 1u);
    const TransportMission& t = m.game.transports[0];
    EXPECT_EQ(t.carried, made[1]) << "the last one is dropped first";
    // The carried unit is the one dropped next and the others wait in the queue. While aboard they
    // share the landing cell, which is allowed because they are still marked as carried.
    EXPECT_EQ(t.queued, std::vector<int32_t>{made[0]});
    for (int unit : made) {
        EXPECT_TRUE(at(m.game, unit).carried);
        EXPECT_EQ(at(m.game, unit).cell(), t.to);
    }
}

// The first due event decides whose carryall comes. The second event belongs to another house and
// is put off by 241 ticks, to 291, while the third still joins the first, so a postponed event
// does not hold up those behind it.
TEST(ScriptedEvents, ACarryallOfAnotherHouseComes241TicksLater) {
    Market m;
    m.schedule(Calverin, Soldier, 50);
    m.schedule(Emperor, Trooper, 50);
    m.schedule(Calverin, Soldier, 50);
    const std::vector<int> made = m.arrivalsAt(50);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(m.game.events[1].dueTick, 50 + 241);
    ASSERT_EQ(m.game.transports.size(), 1u);
    EXPECT_EQ(m.game.transports[0].scriptRow, Calverin);

    const std::vector<int> later = m.arrivalsAt(291);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(at(m.game, later[0]).house, Emperor);
    // The Emperor's arrivals go hunting, unlike the player's, which stand guard.
    EXPECT_EQ(at(m.game, later[0]).mode, Hunt);
}

TEST(ScriptedEvents, WithoutALandingPlaceAnArrivalComesBack2409TicksLater) {
    Market m;
    // The yard is destroyed and a wall is the one structure left to the house. A wall does not
    // count as a base, so no landing place is found and the event is retried at 2459 without
    // creating a unit.
    at(m.game, m.yard).hp = 0;
    placeStructure(m.game, Calverin, Wall, 5, 5);  // no base to land near
    m.schedule(Calverin, Soldier, 50);
    EXPECT_TRUE(m.arrivalsAt(50).empty());
    EXPECT_EQ(m.game.events[0].dueTick, 50 + 2409);
    EXPECT_TRUE(m.game.transports.empty());
}

TEST(ScriptedEvents, TooManyAircraftDelayTheCarryall) {
    Market m;
    // Eleven aircraft in the field are too many for another carryall. This is the short delay of
    // 241 ticks, not the long one of 2409 used when there is nowhere to land.
    for (int i = 0; i < 11; ++i) placeUnit(m.game, Emperor, Carryall, 20 + i % 5, 20 + i / 5);
    m.schedule(Calverin, Soldier, 50);
    EXPECT_TRUE(m.arrivalsAt(50).empty());
    EXPECT_EQ(m.game.events[0].dueTick, 50 + 241);
}

// Ten is the limit, made up of troopers and squads in the field plus troopers still scheduled.
// Natives are left out, converted troopers count for the house they came from, and mission 9 has
// no such limit. The event held back is a tank, so the rule is not confined to new troopers.
TEST(ScriptedEvents, TheEmperorHoldsBackWhileTenOfHisTroopersStand) {
    struct Case {
        std::string label;
        int fielded;
        bool extraSodrin;
        bool extraConverted;
        int pending;
        int mission;
        bool postponed;
    };
    const Case cases[] = {
        {"nine troopers", 9, false, false, 0, 2, false},
        {"ten troopers", 10, false, false, 0, 2, true},
        {"nine and one on its way", 9, false, false, 1, 2, true},
        {"natives do not count", 9, true, false, 0, 2, false},
        {"a converted trooper counts for the Emperor", 9, false, true, 0, 2, true},
        {"not in the last mission", 12, false, false, 0, 9, false},
    };
    for (const Case& c : cases) {
        Market m(Calverin, c.mission);
        for (int i = 0; i < c.fielded; ++i)
            placeUnit(m.game, Emperor, i % 2 == 0 ? Trooper : TrooperSquad, 16 + i % 8, 16 + i / 8);
        if (c.extraSodrin) at(m.game, placeUnit(m.game, Emperor, Trooper, 16, 20)).sodrin = true;
        // The trooper now fights for the player, and convertedFrom alone ties it to the Emperor.
        if (c.extraConverted) at(m.game, placeUnit(m.game, Calverin, Trooper, 17, 20)).convertedFrom = Emperor;
        m.schedule(Emperor, Tank, 50);
        // Due at 5000, far beyond the tick being run, so these events count as pending without
        // arriving themselves.
        for (int i = 0; i < c.pending; ++i) m.schedule(Emperor, Trooper, 5000);
        const std::vector<int> made = m.arrivalsAt(50);
        EXPECT_EQ(made.empty(), c.postponed) << c.label;
        EXPECT_EQ(m.game.events[0].dueTick, c.postponed ? 50 + 2409 : 0) << c.label;
    }
}

TEST(ScriptedEvents, ARepeatingArrivalIsRescheduledUnlessTheCensusIsFull) {
    Market m;
    m.schedule(Calverin, Soldier, 50, 2, 1);
    ASSERT_EQ(m.arrivalsAt(50).size(), 1u);
    // The delay is (6 × period + 1) × 240.9 ticks, rounded up. A period of 2 gives 13 × 48180 /
    // 200 = 3131.7 and so 3132, which makes the event due again at 3182.
    EXPECT_EQ(m.game.events[0].dueTick, 50 + ((6 * 2 + 1) * 48180 + 199) / 200);
    // The census includes scheduled arrivals, so the rescheduled event counts as a unit already.
    EXPECT_EQ(m.game.countForces().unitsByHouse[Calverin], 2) << "the unit in the air and the next one";

    Market full;
    // 76 units of a third house, placed below the base. The arrival itself still comes and makes
    // 77; what the full census prevents is its repetition.
    for (int i = 0; i < 76; ++i) placeUnit(full.game, Mercenaries, Soldier, i % 16, 16 + i / 16);
    full.schedule(Calverin, Soldier, 50, 2, 1);
    ASSERT_EQ(full.arrivalsAt(50).size(), 1u);
    EXPECT_EQ(full.game.events[0].dueTick, 0) << "77 units: no more come";
}

// 42 seeds, each in a fresh battle, must between them use all four edges. A corner would count for
// two sides, which does no harm as the test asks only that no side stays empty.
TEST(ScriptedEvents, EntryPointsLieOnTheEdgesInsideTheMap) {
    int sides[4] = {0, 0, 0, 0};
    for (uint32_t seed = 1; seed < 4000; seed += 97) {
        Market m;
        m.game.rng = seed;
        m.schedule(Calverin, Soldier, 50);
        ASSERT_EQ(m.arrivalsAt(50).size(), 1u);
        const Cell from = m.game.transports[0].from;
        ASSERT_TRUE(m.game.isInMap(from));
        if (from.y == 1) ++sides[0];
        if (from.x == 30) ++sides[1];
        if (from.y == 30) ++sides[2];
        if (from.x == 1) ++sides[3];
        EXPECT_TRUE(from.y == 1 || from.x == 30 || from.y == 30 || from.x == 1) << from.x << " " << from.y;
    }
    for (int side : sides) EXPECT_GT(side, 0);
}

// Row 0 of the scripted deliveries: house 0, mission 2, refinery (40, 45).
struct ScriptedRefinery {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 64, Morvathen);
    // Negative if the scripted deliveries have no such row, in which case the tests skip
    // themselves.
    int row = findScriptedDeliveryRow(Morvathen, 2, {40, 45});
    int refinery = -1;
    int harvester = -1;
    TransportMission mission;
    ScriptedRefinery() {
        game.mission = 2;
        placeStructure(game, Morvathen, ConstructionYard, 4, 4);
        refinery = placeStructure(game, Emperor, Refinery, 40, 45);
        harvester = placeUnit(game, Emperor, Harvester, 40, 45);
        at(game, harvester).refinery = refinery;
        at(game, harvester).returning = true;
        // Docking comes last because it needs both the harvester and the refinery in place.
        game.dockEntity(harvester, refinery);
        game.tick = 31;
        // Elapsed and duration are both 31, equal to the current tick: the leg to the refinery
        // ends right now, which is the state startScriptedDelivery accepts.
        mission = TransportMission{
            harvester, refinery, CarryToStructure, {41, 44}, dockCell(at(game, refinery)), 31, 31, {}, -1, -1};
    }
};

TEST(StartScriptedDelivery, TheCarryallLeavesAndTheHarvesterWaitsForItsHold) {
    ScriptedRefinery s;
    if (s.row < 0) GTEST_SKIP() << "no scripted row for the refinery";
    const ScriptedDelivery& row = scriptedDeliveries[static_cast<size_t>(s.row)];
    const FlightScript& departure = departureScripts[static_cast<size_t>(s.row)];
    if (departure.linkedRow >= 0) GTEST_SKIP() << "the row flies on to another refinery";
    // Any value but 0 will do; it shows that the call clears the counter.
    at(s.game, s.harvester).dockCounter = 9;
    // Saved first, because the call turns the mission round: the dock becomes its start and
    // mission.to is overwritten.
    const Cell dock = s.mission.to;
    ASSERT_TRUE(s.game.startScriptedDelivery(s.mission));
    EXPECT_EQ(s.mission.state, Leave);
    EXPECT_EQ(s.mission.from, dock);
    // The dock lies right of the middle of the 64-cell map, so the carryall leaves to the right,
    // and x = 65 is beyond the edge.
    EXPECT_EQ(s.mission.to, (Cell{65, dock.y - 4})) << "off the nearer side, four rows north";
    EXPECT_EQ(s.mission.elapsed, 0);
    // Without keyframes the ordinary flight time applies. With them it is the time from the fourth
    // row entry to the last keyframe, in ticks and rounded up: frames 80 to 100 give (2000 - 1600
    // + 49) / 50 = 8.
    const int expected = departure.keyframes.empty()
                             ? transportFlightTime(dock, s.mission.to, Leave)
                             : (departure.keyframes.back().time * 20 - row.times[3] * 20 + 49) / 50;
    EXPECT_EQ(s.mission.duration, expected);
    const Entity& h = at(s.game, s.harvester);
    EXPECT_EQ(h.dockCounter, 0);
    // The row's times count from the start of the battle, so the 31 ticks already gone are taken
    // off, and a moment already past gives no wait.
    EXPECT_EQ(h.wait, std::max(framesToTicks(row.times[3]) - 31, 0));
    // The fifth entry sets the hold when it is given; 0 there falls back to the sixth.
    EXPECT_EQ(h.readyTick, framesToTicks(row.times[4] != 0 ? row.times[4] : row.times[5]));
}

TEST(StartScriptedDelivery, AHarvesterWithAHoldKeepsIt) {
    ScriptedRefinery s;
    if (s.row < 0) GTEST_SKIP() << "no scripted row for the refinery";
    // A ready tick that is already set must survive, together with the wait. The call still
    // succeeds, since the carryall has to leave either way.
    at(s.game, s.harvester).readyTick = 400;
    at(s.game, s.harvester).wait = 3;
    ASSERT_TRUE(s.game.startScriptedDelivery(s.mission));
    EXPECT_EQ(at(s.game, s.harvester).readyTick, 400);
    EXPECT_EQ(at(s.game, s.harvester).wait, 3);
}

// Each case breaks one condition and leaves the others as the accepted setup has them. A refusal
// must also leave the mission and the harvester's wait untouched, so that the caller can go on
// with them as an ordinary delivery.
TEST(StartScriptedDelivery, RefusedOffScheduleOffTheMapOrWithoutARow) {
    struct Case {
        std::string label;
        int elapsed;
        Cell from;
        int builtTick;
    };
    const Case cases[] = {
        {"the leg ended before this tick", 32, {41, 44}, -48},
        {"the carryall is still off the map", 31, {-2, 44}, -48},
        {"a refinery placed during the battle", 31, {41, 44}, 10},
    };
    for (const Case& c : cases) {
        ScriptedRefinery s;
        if (s.row < 0) GTEST_SKIP() << "no scripted row for the refinery";
        s.mission.elapsed = c.elapsed;
        s.mission.from = c.from;
        at(s.game, s.refinery).builtTick = c.builtTick;
        const TransportMission before = s.mission;
        const int wait = at(s.game, s.harvester).wait;
        EXPECT_FALSE(s.game.startScriptedDelivery(s.mission)) << c.label;
        EXPECT_EQ(s.mission, before) << c.label;
        EXPECT_EQ(at(s.game, s.harvester).wait, wait) << c.label;
    }
}

TEST(StarportAndArrivals, CopiesOfAGameWithAMarketAndArrivalsStayIdentical) {
    Market m;
    m.game.starportStock.fill(0);
    m.game.restockStartTick = 100;
    m.schedule(Calverin, Tank, 40, 1, 1);
    m.schedule(Calverin, Soldier, 40);
    m.schedule(Emperor, Trooper, 40, 1, 1);
    runTicks(m.game, 30);
    // Copied at tick 30, before the first arrival at 40 and the first restocking at 100, so both
    // games go through those random choices separately.
    Game copy = m.game;
    runTicks(m.game, 3000);
    runTicks(copy, 3000);
    // Compares the GameState part of the two games.
    EXPECT_TRUE(static_cast<const GameState&>(m.game) == static_cast<const GameState&>(copy));
    EXPECT_EQ(m.game.result, Running);
    EXPECT_GT(totalStock(m.game), 0);
    const auto landed = std::count_if(m.game.entities.begin(), m.game.entities.end(), [](const Entity& e) {
        return !e.isStructure && e.house == Calverin && (e.type == Tank || e.type == Soldier) && !e.carried;
    });
    // The tank returns at 40 + 1687 = 1727, well before the run ends at 3030, and a further one
    // could not come before 3414. That makes two tanks and one soldier.
    EXPECT_EQ(landed, 3) << "both arrivals were set down, and the tank came again 1687 ticks later";
}

}  // namespace
}  // namespace zerl
