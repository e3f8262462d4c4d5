/*
 * Exercises the building economy from the list of offers to the finished unit or placed structure.
 * A job is started on a producer, advances while ticks run and credits last, and then either
 * delivers its unit or waits in the yard until placeBuilding uses it up. Base sets up a player
 * yard on rock and a distant enemy yard, and many tests shorten the path by writing a finished job
 * straight into the yard. Other tests cover the census that limits production, starport shipments
 * and deliveries by carryall. Entities are appended to one list, so a new unit is recognised by
 * the list's old size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/game.h"
#include "sim/production.h"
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

Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

bool offers(const Game& game, int entity, int item) {
    // Units, structures and the upgrade share one list of item ids, so a single search answers for
    // all three.
    const std::vector<ItemId> options = game.buildOptions(entity);
    return std::find(options.begin(), options.end(), item) != options.end();
}

// A 32-cell map, rock above row 20, with a player yard at (4, 4) and an
// enemy yard far away.
struct Base {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    int yard = -1;
    explicit Base(int house = Calverin, int mission = 2) {
        game.playerHouse = house;
        game.mission = mission;
        paintTerrain(game, 0, 0, 32, 20, rock);
        yard = placeStructure(game, house, ConstructionYard, 4, 4);
        placeStructure(game, Emperor, ConstructionYard, 28, 28);  // keeps the battle running
    }
    // Returns the new entity's index, which stays usable when later additions move the list.
    int add(int type, int x, int y) { return placeStructure(game, game.playerHouse, type, x, y); }
    // Runs ticks until the producer's job is done, at most limit ticks.
    int runUntilDone(int producer, int limit) {
        for (int t = 1; t <= limit; ++t) {
            game.runTick();
            // Fetched anew in each round, since the tick just run may have added entities.
            const ProductionJob& job = game.productionJobOf(producer);
            // A job can end in two ways: a delivered unit clears the item to -1, while a finished
            // structure keeps its item with nothing remaining until it is placed.
            if (job.item < 0 || job.remaining == 0) return t;
        }
        // Callers assert a result above 0, so running into the limit fails the test.
        return -1;
    }
};

TEST(BuildOptions, TheYardFollowsMissionHouseAndPrerequisites) {
    struct Case {
        std::string label;
        int house;
        int mission;
        std::initializer_list<int> owned;
        int item;
        bool offered;
    };
    const Case cases[] = {
        {"slabs always", Morvathen, 1, {}, structureItem(Slab2x2), true},
        {"a power plant from the start", Calverin, 1, {}, structureItem(PowerPlant), true},
        {"a refinery needs power", Calverin, 1, {}, structureItem(Refinery), false},
        {"a refinery with power", Calverin, 1, {PowerPlant}, structureItem(Refinery), true},
        {"no trooper barracks for house 2", Ilvex, 9, {PowerPlant, Barracks}, structureItem(TrooperBarracks), false},
        {"house 0 has trooper barracks from mission 2 without barracks",
         Morvathen,
         2,
         {PowerPlant},
         structureItem(TrooperBarracks),
         true},
        {"house 1 needs its barracks for them", Calverin, 2, {PowerPlant}, structureItem(TrooperBarracks), false},
        {"a factory from mission 2 for house 1", Calverin, 2, {PowerPlant, Refinery}, structureItem(Factory), true},
        {"not before", Calverin, 1, {PowerPlant, Refinery}, structureItem(Factory), false},
        {"no rocket turret before mission 6", Calverin, 5, {Radar}, structureItem(RocketTurret), false},
        {"mission 6 offers the yard's upgrade in its place", Calverin, 6, {Radar}, upgradeItem, true},
        {"and not the turret itself", Calverin, 6, {Radar}, structureItem(RocketTurret), false},
        {"a second palace is never offered", Calverin, 9, {Radar, Palace}, structureItem(Palace), false},
        {"the high-tech factory skips the upgraded factory from mission 5",
         Calverin,
         5,
         {PowerPlant, Factory},
         structureItem(HighTechFactory),
         true},
        {"but not in mission 4", Calverin, 4, {PowerPlant, Factory}, structureItem(HighTechFactory), false},
    };
    // Each row gets a fresh base, since an owned building or a house left over from the row before
    // would change the offers.
    for (const Case& c : cases) {
        Base base(c.house, c.mission);
        int x = 8;
        // The first building goes to x 12 and each further one four columns on, which keeps their
        // footprints apart.
        for (int type : c.owned) base.add(type, x += 4, 10);
        EXPECT_EQ(offers(base.game, base.yard, c.item), c.offered) << c.label;
    }
}

TEST(BuildOptions, FactoriesAndBarracksListTheirUnitsAndUpgrade) {
    struct Case {
        std::string label;
        int house;
        int mission;
        int producer;
        bool upgraded;
        std::vector<ItemId> expected;
    };
    const Case cases[] = {
        {"house 1 factory, mission 2", Calverin, 2, Factory, false, {Motorcycle}},
        {"house 0 factory, mission 4 with radar: the upgrade", Morvathen, 4, Factory, false, {Jeep, upgradeItem}},
        {"upgraded factory, mission 4", Morvathen, 4, UpgradedFactory, false, {Jeep, Harvester, Tank, upgradeItem}},
        {"house 2 factory, mission 7",
         Ilvex,
         7,
         Factory,
         false,
         {Motorcycle2, Jeep, Harvester, MobileBase, Tank, HeavyTank, Deviator}},
        {"barracks, mission 2", Calverin, 2, Barracks, false, {Soldier, upgradeItem}},
        {"upgraded barracks", Calverin, 2, Barracks, true, {Soldier, InfantrySquad}},
        {"high-tech factory, mission 7", Calverin, 7, HighTechFactory, false, {Carryall, upgradeItem}},
    };
    for (const Case& c : cases) {
        Base base(c.house, c.mission);
        // The column follows from the type number: a remainder of r by 7 gives x 4 + 4r, so the
        // buildings lie between x 4 and x 28.
        for (int type : {PowerPlant, Refinery, Radar, Barracks, RepairFacility}) base.add(type, 4 + 4 * (type % 7), 12);
        // Both factories stand in every row, so the producer under test is not the one that has to
        // satisfy a need for a factory.
        base.add(Factory, 14, 4);
        base.add(HighTechFactory, 20, 4);
        const int producer = base.add(c.producer, 24, 15);
        // The barracks row differs from the one before by this flag alone, whereas the upgraded
        // factory is a type of its own.
        at(base.game, producer).upgraded = c.upgraded;
        // Compares whole lists, so the order counts too, with the upgrade at the end.
        EXPECT_EQ(base.game.buildOptions(producer), c.expected) << c.label;
    }
    Base enemy;
    const int theirs = placeStructure(enemy.game, Emperor, Factory, 20, 10);
    // A building of another house offers nothing, and neither does -1, the index for no entity.
    EXPECT_TRUE(enemy.game.buildOptions(theirs).empty());
    EXPECT_TRUE(enemy.game.buildOptions(-1).empty());
}

TEST(ProductionLimits, TheCensusRefusesWhatTheLimitsForbid) {
    Base base(Calverin, 9);
    base.add(PowerPlant, 10, 10);
    // 70 counted with both yards and the plant: the limit is the whole battle's.
    for (int i = 0; i < 67; ++i) base.add(Silo, i % 16 * 2, 14 + (i / 16) * 2 % 6);
    ASSERT_EQ(base.game.countForces().structures, 70);
    EXPECT_EQ(base.game.productionBlockReason(base.yard, structureItem(Refinery)), StructureLimit);
    // Slabs and walls are exempt from the structure limit, so the yard can still build them at 70.
    EXPECT_EQ(base.game.productionBlockReason(base.yard, structureItem(Slab2x2)), BlockNone);
    EXPECT_EQ(base.game.productionBlockReason(base.yard, structureItem(Wall)), BlockNone);
    EXPECT_TRUE(base.game.startProduction(base.yard, structureItem(Slab2x2)));

    // Filled in by hand, so the reasons can be checked without a battle at its limits.
    ForceCounts counts;
    counts.units = 77;
    counts.aircraft = 11;
    counts.saboteurs = 1;
    counts.unitsByHouse[Emperor] = 5;
    struct Case {
        int house;
        int limit;
        int item;
        bool ignoreLimit;
        int reason;
    };
    // The first two rows show the order of the checks. Five units against a limit of 5 give
    // HouseLimit although the battle's 77 units are also too many; ignoring the house limit brings
    // out UnitLimit. An upgrade adds nothing to the census, so it passes with everything full.
    const Case cases[] = {
        {Emperor, 5, Tank, false, HouseLimit},         {Emperor, 5, Tank, true, UnitLimit},
        {Emperor, 6, Saboteur, false, SaboteurExists}, {Emperor, 0, Ornithopter, false, AircraftLimit},
        {Emperor, 0, upgradeItem, false, BlockNone},
    };
    for (const Case& c : cases) EXPECT_EQ(counts.blockReason(c.house, c.limit, c.item, c.ignoreLimit), c.reason) << c.item;
}

TEST(ProductionJob, StepsPayTheirShareAndWaitWithoutCredits) {
    struct Case {
        int credits;
        int cost;
        int buildTime;
        int speed;
        // Counted in 256ths of a credit: what is owed but has not yet added up to a whole credit.
        int fraction;
        int creditsAfter;
        int paid;
        int fractionAfter;
        int remaining;
        bool waiting;
    };
    // One step owes cost / buildTime credits. At 30 / 60 that is 128/256, so the first step takes
    // nothing and the second completes a credit. At 300 / 240 it is 320/256, which an empty purse
    // cannot meet, so the job waits. At 600 / 60 it is ten credits, but having one is enough: it
    // is taken and the rest is dropped. Half speed turns 320 into 160.
    const Case cases[] = {
        {100, 30, 60, 256, 0, 100, 0, 128, 256 * 59, false},          // half a credit owed
        {100, 30, 60, 256, 128, 99, 1, 0, 256 * 59, false},           // the second half paid
        {0, 300, 240, 256, 0, 0, 0, 0, 256 * 60, true},               // nothing to pay with
        {0, 30, 60, 256, 0, 0, 0, 128, 256 * 59, false},              // under a credit owed: the step runs
        {1, 600, 60, 256, 0, 0, 1, 0, 256 * 59, false},               // a few credits left: the step runs
        {100, 300, 240, 128, 0, 100, 0, 160, 256 * 60 - 128, false},  // half speed, half price
    };
    for (const Case& c : cases) {
        // Sixty steps of 256 units each. The total stays the same in the rows with a build time of
        // 240, so the price of a step comes from the arguments and not from the job.
        ProductionJob job{Tank, 256 * 60, 256 * 60, 0, 0, false, c.fraction};
        int credits = c.credits;
        job.advance(credits, c.cost, c.buildTime, c.speed);
        EXPECT_EQ(credits, c.creditsAfter) << c.cost << "/" << c.credits;
        EXPECT_EQ(job.paid, c.paid) << c.cost;
        EXPECT_EQ(job.creditFraction, c.fractionAfter) << c.cost;
        EXPECT_EQ(job.remaining, c.remaining) << c.cost;
        EXPECT_EQ(job.waitingForCredits, c.waiting) << c.cost;
    }
    // Health slows production; a computer house is capped by its level.
    EXPECT_EQ(productionSpeed(180, 180, -1), 256);
    EXPECT_EQ(productionSpeed(90, 180, -1), 128);
    EXPECT_EQ(productionSpeed(180, 180, 2), 135);
    EXPECT_EQ(productionSpeed(45, 180, 8), 64);
}

TEST(Production, AProducerDeliversItsUnitAtItsExit) {
    struct Case {
        int producerType;
        int unit;
        int cost;
        int steps;
        Cell exit;
    };
    // The soldier costs 30 over 60 steps, which comes out even. For the motorcycle 90 × 341 / 256
    // is 119.88, so 119 whole credits are taken and the remainder is not collected at delivery.
    const Case cases[] = {
        {Barracks, Soldier, 30, 60, {12, 12}},
        {Factory, Motorcycle, 119, 90, {13, 12}},  // 90 steps at 341/256 credits leave a fraction unpaid
    };
    for (const Case& c : cases) {
        Base base;
        base.game.credits = 1000;
        base.add(PowerPlant, 10, 4);
        const int producer = base.add(c.producerType, 10, 10);
        ASSERT_TRUE(base.game.startProduction(producer, c.unit)) << c.unit;
        EXPECT_EQ(base.game.selected, producer);
        // Refused even though it is the same item; a barracks or factory does not queue a second
        // unit.
        EXPECT_FALSE(base.game.startProduction(producer, c.unit)) << "one job at a time";
        const size_t before = base.game.entities.size();
        const int ticks = base.runUntilDone(producer, 2000);
        ASSERT_GT(ticks, 0) << c.unit;
        // Sixty steps come to 750 ticks and ninety to 1125. The tolerance of 13 allows for about
        // one step, depending on where the first one falls.
        EXPECT_NEAR(ticks, c.steps * 25 / 2, 13) << "a step every 12.5 ticks";
        ASSERT_EQ(base.game.entities.size(), before + 1) << c.unit;
        const Entity& unit = base.game.entities.back();
        EXPECT_EQ(unit.type, c.unit);
        EXPECT_EQ(unit.house, Calverin);
        EXPECT_EQ(unit.cell(), c.exit) << c.unit;
        EXPECT_EQ(base.game.credits, 1000 - c.cost) << c.unit;
        EXPECT_EQ(at(base.game, producer).lastItem, c.unit);
        // Delivery empties the job but records the item in lastItem.
        EXPECT_EQ(base.game.productionJobOf(producer).item, -1);
    }
}

// With every cell around the producer taken, a new unit waits inside: at a
// starport on the pad, docked, for a carryall; elsewhere it is carried out,
// or, with no carryall to be had, stays docked until one is.
TEST(Production, AUnitWithNoFreeExitWaitsInsideForACarryall) {
    struct Case {
        const char* label;
        int producerType;
        bool idleCarryall;
        bool skiesFull;  // eleven aircraft about and none of them idle
        Cell cell;
        bool carried;
        bool awaiting;
    };
    const Case cases[] = {
        {"at the starport it waits on the pad for the carryall", Starport, true, false, {12, 12}, false, true},
        {"or for one from beyond the map", Starport, false, false, {12, 12}, false, true},
        {"a barracks' soldier is carried out", Barracks, true, false, {10, 10}, true, true},
        {"with no carryall to be had it stays inside", Barracks, false, true, {10, 10}, false, false},
    };
    for (const Case& c : cases) {
        Base base;
        const int producer = base.add(c.producerType, 10, 10);
        const ItemStats& stats = base.game.statsOf(at(base.game, producer));
        // Walls go on whatever is free from one cell before the footprint to one cell after it;
        // for a building two cells wide that is x 9 to 12. Cells already covered are skipped, so
        // the producer stays as it is.
        for (int y = 9; y <= 10 + stats.height; ++y)
            for (int x = 9; x <= 10 + stats.width; ++x)
                if (base.game.entityAt({x, y}, true) < 0) base.add(Wall, x, y);
        const int carryall = c.idleCarryall ? placeUnit(base.game, Calverin, Carryall, 20, 4) : -1;
        std::vector<int> busy;
        if (c.skiesFull) {
            for (int i = 0; i < 11; ++i) {
                busy.push_back(placeUnit(base.game, Calverin, Carryall, 2 + 2 * i, 16));
                // Being carried makes a carryall not idle, so eleven of these fill the aircraft
                // limit without offering a lift.
                at(base.game, busy.back()).carried = true;
            }
        }
        const size_t before = base.game.entities.size();
        // Called directly, without a job, so nothing but the blocked exit decides what happens to
        // the unit.
        base.game.deliverUnit(producer, Soldier);
        ASSERT_EQ(base.game.entities.size(), before + 1) << c.label;
        const int unit = static_cast<int>(before);
        {
            // The reference lives in a block of its own, because the ticks run further down may
            // add entities and leave it dangling.
            const Entity& u = at(base.game, unit);
            EXPECT_EQ(u.type, Soldier) << c.label;
            EXPECT_EQ(u.dockedIn, producer) << c.label;
            EXPECT_EQ(u.cell(), c.cell) << c.label;
            EXPECT_EQ(u.carried, c.carried) << c.label;
            EXPECT_EQ(u.awaitingTransport, c.awaiting) << c.label;
            if (c.producerType == Starport) {
                EXPECT_EQ(u.facing, 128) << c.label << ": facing south";
            }
        }
        if (c.skiesFull) {
            EXPECT_TRUE(base.game.transports.empty()) << c.label;
            runTicks(base.game, 20);
            EXPECT_EQ(at(base.game, unit).dockedIn, producer) << c.label << ": it keeps waiting";
            // Freeing one carryall is enough: the docked soldier must then be picked up without
            // another call to deliverUnit.
            at(base.game, busy.back()).carried = false;  // a carryall comes free
        } else {
            ASSERT_EQ(base.game.transports.size(), 1u) << c.label;
            const TransportMission& m = base.game.transports[0];
            EXPECT_EQ(m.carried, unit) << c.label;
            EXPECT_EQ(m.structure, producer) << c.label;
            EXPECT_EQ(m.state, FlyToPickup) << c.label;
            // With no idle carryall the mission still exists, and its carrier is -1 until one
            // arrives from beyond the map.
            EXPECT_EQ(m.carrier, carryall) << c.label;
        }
        // Lifted out and set down beyond the walls.
        for (int t = 0; t < 600 && (at(base.game, unit).dockedIn >= 0 || at(base.game, unit).carried); ++t)
            base.game.runTick();
        const Entity& u = at(base.game, unit);
        EXPECT_EQ(u.dockedIn, -1) << c.label;
        EXPECT_FALSE(u.carried) << c.label;
        // The walls stand at distance 1 from the footprint, so anything greater lies outside them.
        EXPECT_GT(base.game.footprintDistance(u.cell(), at(base.game, producer)), 1) << c.label;
    }
}

// A carryall from the high-tech factory takes off from over it, whatever
// stands around; anything else it builds rolls out of its exit.
TEST(Production, AHighTechFactorysCarryallTakesOffFromOverIt) {
    Base base;
    const int factory = base.add(HighTechFactory, 10, 10);
    // The factory is three cells wide and two high, so its ring spans x 9 to 13 and y 9 to 12, and
    // every exit is walled up.
    for (int x = 9; x <= 13; ++x)
        for (int y = 9; y <= 12; ++y)
            if (base.game.entityAt({x, y}, true) < 0) base.add(Wall, x, y);
    base.game.deliverUnit(factory, Carryall);
    const int carryall = static_cast<int>(base.game.entities.size()) - 1;
    // Flight positions use 256 units to a cell, so the middle of cell 10 is 10 × 256 + 128 = 2688.
    const FinePos centre{10 * 256 + 128, 10 * 256 + 128};
    {
        const Entity& c = at(base.game, carryall);
        EXPECT_EQ(c.type, Carryall);
        EXPECT_EQ(c.cell(), (Cell{10, 10})) << "over the factory's top-left cell";
        EXPECT_EQ(c.facing, 0);
        EXPECT_EQ(c.flightHeading, 0);
        EXPECT_EQ(c.flightPrevHeading, 0);
        EXPECT_EQ(c.flightDesiredHeading, 0);
        EXPECT_EQ(c.flightTimer, 0);
        EXPECT_EQ(c.flightCounter, 0);
        EXPECT_EQ(c.flightLegSteps, 0);
        EXPECT_EQ(c.flightMode, 0) << "airborne";
        EXPECT_EQ(c.flightPos, centre);
        EXPECT_EQ(c.flightPrevPos, centre);
        EXPECT_EQ(c.flightLegEnd, centre);
        EXPECT_EQ(c.wait, 4);
        EXPECT_EQ(c.dockedIn, -1);
    }
    // No transport is requested: the blocked exit does not matter to a carryall that starts in the
    // air.
    EXPECT_TRUE(base.game.transports.empty());
    EXPECT_EQ(base.game.findIdleCarryall(Calverin, {10, 10}), carryall) << "ready for work at once";
    // It hovers out its wait of 4 ticks, then flies.
    runTicks(base.game, 4);
    EXPECT_EQ(at(base.game, carryall).flightPos, centre);
    base.game.runTick();
    EXPECT_NE(at(base.game, carryall).flightPos, centre);
    EXPECT_GE(at(base.game, carryall).flightMode, 0);

    Base open;
    const int other = open.add(HighTechFactory, 10, 10);
    // An aircraft too, yet it leaves by the ordinary exit, so the take-off from above is tied to
    // the carryall and not to flying.
    open.game.deliverUnit(other, Ornithopter);
    EXPECT_EQ(open.game.entities.back().type, Ornithopter);
    EXPECT_EQ(open.game.entities.back().cell(), (Cell{13, 12})) << "the exit, as for any unit";
}

TEST(Production, WithoutCreditsAJobWaitsUntilCreditsArrive) {
    Base base;
    base.add(PowerPlant, 10, 4);
    const int barracks = base.add(Barracks, 10, 10);
    ASSERT_TRUE(base.game.startProduction(barracks, Soldier));
    // Forty ticks are about three steps. The first owes half a credit and runs; the second would
    // complete a whole credit, and with none to pay the job stops there.
    runTicks(base.game, 40);
    const ProductionJob& job = base.game.productionJobOf(barracks);
    EXPECT_TRUE(job.waitingForCredits);
    EXPECT_LE(job.total - job.remaining, 256);  // at most the one step that cost under a credit
    // Copied as a number, so that the later checks compare against the state at the stall.
    const int stalled = job.remaining;
    runTicks(base.game, 100);
    EXPECT_EQ(base.game.productionJobOf(barracks).remaining, stalled);
    // The job must resume by itself once there is money, without being started again.
    base.game.credits = 500;
    runTicks(base.game, 100);
    EXPECT_LT(base.game.productionJobOf(barracks).remaining, stalled);
    EXPECT_FALSE(base.game.productionJobOf(barracks).waitingForCredits);
}

TEST(Production, ADamagedProducerWorksAtItsHealth) {
    // Short power wears buildings down; a worn producer builds more slowly.
    std::vector<int> durations;
    for (int percent : {100, 50, 25}) {
        Base base;
        base.game.credits = 1000;
        base.add(PowerPlant, 10, 4);
        const int barracks = base.add(Barracks, 10, 10);
        // The integer division rounds down, so the worn barracks may have slightly less than the
        // stated share of its health.
        at(base.game, barracks).hp = at(base.game, barracks).hp * percent / 100;
        ASSERT_TRUE(base.game.startProduction(barracks, Soldier));
        durations.push_back(base.runUntilDone(barracks, 8000));
        ASSERT_GT(durations.back(), 0);
    }
    // At half health a step advances the job by 128 instead of 256, so about 750 ticks become
    // 1500, and at a quarter about 3000. The steps come at the same pace, which is why a tolerance
    // of one step fits all three.
    EXPECT_NEAR(durations[1], 2 * durations[0], 13);
    EXPECT_NEAR(durations[2], 4 * durations[0], 13);
}

TEST(Placement, StructuresGoOnFreeRockNextToTheBase) {
    Base base;
    paintTerrain(base.game, 0, 20, 32, 12, sandTerrain);
    const int ownSlab = base.add(Slab, 7, 4);
    placeStructure(base.game, Emperor, Slab, 8, 6);
    placeUnit(base.game, Calverin, Soldier, 9, 9);
    struct Case {
        std::string label;
        int type;
        Cell cell;
        bool placeable;
    };
    // Each position fails on one cell of the plant's 2 × 2 footprint: from (7, 5) it reaches the
    // enemy slab at (8, 6), from (8, 8) the soldier at (9, 9), from (6, 19) the sand in row 20,
    // and from (31, 4) column 32 beyond the map.
    const Case cases[] = {
        {"next to the yard", PowerPlant, {6, 4}, true},         {"over an own slab", PowerPlant, {7, 3}, true},
        {"over an enemy slab", PowerPlant, {7, 5}, false},      {"over a unit", PowerPlant, {8, 8}, false},
        {"overlapping the yard", PowerPlant, {5, 5}, false},    {"away from the base", PowerPlant, {15, 10}, false},
        {"partly on sand", PowerPlant, {6, 19}, false},         {"off the map", PowerPlant, {31, 4}, false},
        {"a single slab is never placed", Slab, {6, 4}, false}, {"slabs next to the base", Slab2x2, {6, 6}, true},
        {"slabs away from it", Slab2x2, {20, 10}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(base.game.canPlaceBuilding(c.type, c.cell), c.placeable) << c.label;
    // One bit per cell of the 2 × 2 order. The own slab lies on (7, 4), the lower right cell, so
    // bit 8 is missing and the other three cells can still be laid.
    EXPECT_EQ(base.game.slabPlacementMask({6, 3}), 1 | 2 | 4) << "the own slab's cell is taken";
    EXPECT_EQ(base.game.slabPlacementMask({20, 10}), 0) << "away from the base";
    // Asking whether something can be built over a slab must not use the slab up.
    EXPECT_TRUE(base.game.entities[static_cast<size_t>(ownSlab)].isAlive());
}

TEST(Placement, PlacingUsesTheFinishedJobAndSlabsRaiseHealth) {
    struct Case {
        std::string label;
        int mission;
        int item;
        bool slabs;
        int placedType;
        int placedCount;
        // Expected health in eighths of the maximum, so 4 is half and 8 is full.
        int hpEighths;
        bool buildsUp;  // plays the build-up from the tick it was placed, else stands at once
    };
    const Case cases[] = {
        {"on bare rock at half health", 2, structureItem(PowerPlant), false, PowerPlant, 1, 4, true},
        {"on four own slabs at full health", 2, structureItem(PowerPlant), true, PowerPlant, 1, 8, true},
        {"a factory from mission 5 stands upgraded", 5, structureItem(Factory), false, UpgradedFactory, 1, 4, true},
        {"a wall stands at once", 4, structureItem(Wall), false, Wall, 1, 8, false},
        {"a slab order lays four slabs at once", 2, structureItem(Slab2x2), false, Slab, 4, 8, false},
    };
    for (const Case& c : cases) {
        Base base(Calverin, c.mission);
        base.game.tick = 300;
        if (c.slabs) {
            // Lays six slabs, x 6 to 8 and y 4 to 5. The plant at (6, 4) covers four of them.
            for (int dx = 0; dx < 3; ++dx)
                for (int dy = 0; dy < 2; ++dy) base.add(Slab, 6 + dx, 4 + dy);
        }
        // A job with nothing remaining of its 256 units counts as finished, which spares the test
        // the building time. The yard must also be selected for a placement to be pending.
        at(base.game, base.yard).job = ProductionJob{c.item, 0, 256, 0, 0, false, 0};
        base.game.selected = base.yard;
        ASSERT_TRUE(base.game.placementPending()) << c.label;
        // A refused placement must leave the job in the yard, or the valid attempt that follows
        // would have nothing to place.
        EXPECT_FALSE(base.game.placeBuilding({20, 15})) << c.label;  // not next to the base: the job waits
        const size_t before = base.game.entities.size();
        ASSERT_TRUE(base.game.placeBuilding({6, 4})) << c.label;
        // The slabs that the plant covers do not lower the count, so the list grows by exactly
        // what was placed: one structure, or four slabs from one order.
        ASSERT_EQ(base.game.entities.size(), before + static_cast<size_t>(c.placedCount)) << c.label;
        for (size_t i = before; i < base.game.entities.size(); ++i) {
            const Entity& placed = base.game.entities[i];
            EXPECT_EQ(placed.type, c.placedType) << c.label;
            EXPECT_EQ(placed.hp, base.game.statsOf(placed).maxHp * c.hpEighths / 8) << c.label;
            // 300 is the tick set above, and -48 is the value given to whatever skips the
            // build-up.
            EXPECT_EQ(placed.builtTick, c.buildsUp ? 300 : -48) << c.label;
        }
        EXPECT_EQ(base.game.productionJobOf(base.yard).item, -1) << c.label;
        // Records the item as ordered, so a factory that was placed as an upgraded one is still
        // remembered as a factory.
        EXPECT_EQ(at(base.game, base.yard).lastItem, c.item) << c.label;
        EXPECT_FALSE(base.game.placementPending()) << c.label;
    }
}

TEST(Placement, AYardBuildsAStructureThatIsPlacedOnSlabs) {
    Base base;
    base.game.credits = 5000;
    ASSERT_TRUE(base.game.startProduction(base.yard, structureItem(Slab2x2)));
    ASSERT_GT(base.runUntilDone(base.yard, 400), 0);
    EXPECT_TRUE(base.game.productionDone);
    ASSERT_TRUE(base.game.placeBuilding({6, 4}));
    // The order placed at (6, 4) reaches (7, 5) as its lower right cell, so finding a slab there
    // shows that the whole square was laid.
    EXPECT_GE(base.game.slabAt({7, 5}), 0);
    ASSERT_TRUE(base.game.startProduction(base.yard, structureItem(PowerPlant)));
    ASSERT_GT(base.runUntilDone(base.yard, 4000), 0);
    // The same cell again: the plant's four cells now all rest on own slabs, which is why it
    // starts with full health.
    ASSERT_TRUE(base.game.placeBuilding({6, 4}));
    const Entity& plant = base.game.entities.back();
    EXPECT_EQ(plant.type, PowerPlant);
    EXPECT_EQ(plant.hp, base.game.statsOf(plant).maxHp);
    EXPECT_EQ(base.game.powerSurplus(), 100);
}

TEST(Placement, ARefineryComesWithAHarvesterFlownIn) {
    Base base;
    base.add(PowerPlant, 6, 4);
    at(base.game, base.yard).job = ProductionJob{structureItem(Refinery), 0, 256, 0, 0, false, 0};
    base.game.selected = base.yard;
    ASSERT_TRUE(base.game.placeBuilding({4, 6}));
    // Placing a refinery appends two entities, the refinery first and its harvester last.
    const int refinery = static_cast<int>(base.game.entities.size()) - 2;
    const Entity& harvester = base.game.entities.back();
    EXPECT_EQ(harvester.type, Harvester);
    EXPECT_EQ(harvester.refinery, refinery);
    EXPECT_TRUE(harvester.carried);
    ASSERT_EQ(base.game.transports.size(), 1u);
    const TransportMission& m = base.game.transports[0];
    EXPECT_EQ(m.state, CarryToStructure);
    // The harvester is set down at the refinery's lower right cell, two to the right of and one
    // below the placement cell (4, 6).
    EXPECT_EQ(m.to, (Cell{6, 7}));
    EXPECT_GE(m.duration - m.elapsed, 68);  // lands no sooner than 68 ticks after placement
}

TEST(Upgrades, AFactoryUpgradeForHarvestersMakesAnUpgradedFactory) {
    Base base(Morvathen, 4);
    base.game.credits = 1000;
    base.add(PowerPlant, 10, 4);
    base.add(Radar, 14, 4);
    base.add(Refinery, 14, 10);
    const int factory = base.add(Factory, 10, 10);
    // The damage makes the health check below meaningful: the upgrade must bring the building to
    // the full health of its new type.
    at(base.game, factory).hp -= 100;
    ASSERT_EQ(base.game.itemPrice(factory, upgradeItem), 200);
    ASSERT_TRUE(base.game.startProduction(factory, upgradeItem));
    const int ticks = base.runUntilDone(factory, 400);
    // Ten steps at 12.5 ticks are 125 ticks, give or take one step.
    EXPECT_NEAR(ticks, 10 * 25 / 2, 13);  // a factory's upgrade takes ten steps
    // The building changes its type in place, so the index held from before the upgrade remains
    // valid.
    EXPECT_EQ(at(base.game, factory).type, UpgradedFactory);
    EXPECT_EQ(at(base.game, factory).hp, base.game.statsOf(at(base.game, factory)).maxHp);
    EXPECT_EQ(base.game.credits, 800);
    EXPECT_TRUE(offers(base.game, factory, Harvester));
}

TEST(Starport, APurchaseArrivesByCarryall440TicksLater) {
    Base base(Calverin, 6);
    base.game.credits = 1000;
    // Clears the stock of every item before two tanks are put in, so the third order has to fail
    // for lack of stock and not of credits: 370 are left, enough for another at 315.
    base.game.starportStock.fill(-1);
    base.game.starportStock[Tank] = 2;
    base.game.nextRepriceTick = 7200;  // the default prices hold until the first repricing
    base.add(PowerPlant, 10, 4);
    base.add(Factory, 16, 4);
    const int port = base.add(Starport, 10, 10);
    ASSERT_EQ(base.game.itemPrice(port, Tank), 315);
    ASSERT_TRUE(base.game.startProduction(port, Tank));
    ASSERT_TRUE(base.game.startProduction(port, Tank));   // the second joins the shipment
    EXPECT_FALSE(base.game.startProduction(port, Tank));  // sold out
    // The full price is taken when ordering, not in steps while something is built.
    EXPECT_EQ(base.game.credits, 1000 - 2 * 315);
    ASSERT_EQ(base.game.transports.size(), 1u);
    // Both tanks share one mission, and the census below counts a single aircraft for it although
    // no carryall has appeared yet.
    EXPECT_EQ(base.game.transports[0].queued.size(), 2u);
    EXPECT_EQ(base.game.countForces().aircraft, 1);
    const size_t before = base.game.entities.size();
    // Stops one tick short, so the next single tick proves that the first tank arrives on tick 440
    // exactly.
    runTicks(base.game, 439);
    EXPECT_EQ(base.game.entities.size(), before);
    base.game.runTick();
    ASSERT_EQ(base.game.entities.size(), before + 1);
    EXPECT_EQ(base.game.entities.back().type, Tank);
    EXPECT_EQ(base.game.entities.back().cell(), (Cell{13, 13}));  // the first free cell from the bottom right
    // The second tank comes out of the same shipment a little later and needs no further 440
    // ticks.
    runTicks(base.game, 40);
    EXPECT_EQ(base.game.entities.size(), before + 2);
}

TEST(Production, ARepairingProducerPausesAllButItsUpgrade) {
    Base base(Calverin, 2);
    base.game.credits = 1000;
    base.add(PowerPlant, 10, 4);
    const int barracks = base.add(Barracks, 10, 10);
    at(base.game, barracks).repairing = true;
    at(base.game, barracks).hp -= 200;  // the repair outlasts the test
    ASSERT_TRUE(base.game.startProduction(barracks, Soldier));
    runTicks(base.game, 30);
    // Starting is allowed during a repair, but no step may have been taken, so remaining still
    // equals the total.
    EXPECT_EQ(base.game.productionJobOf(barracks).remaining, base.game.productionJobOf(barracks).total);
    // A producer holds one job at a time, so the paused soldier has to be cleared before the
    // upgrade can start.
    at(base.game, barracks).job = ProductionJob{};
    ASSERT_TRUE(base.game.startProduction(barracks, upgradeItem));
    runTicks(base.game, 30);
    EXPECT_LT(base.game.productionJobOf(barracks).remaining, base.game.productionJobOf(barracks).total);
}

TEST(ProductionLimits, TheCensusCountsWhatIsOnItsWay) {
    Base base(Calverin, 6);
    Game& game = base.game;
    const int barracks = base.add(Barracks, 10, 10);
    at(game, barracks).job.item = Soldier;
    const int theirs = placeStructure(game, Emperor, Factory, 20, 10);
    // With a tank queued and a jeep in the job, one unit is counted for this factory and not two.
    at(game, theirs).aiQueuedItem = Tank;
    at(game, theirs).job.item = Jeep;  // the queue counts, not the job
    game.events.push_back(ScriptedEvent{Emperor, Trooper, 0, 1, 0, 500});
    game.events.push_back(ScriptedEvent{Emperor, Trooper, 0, 1, 0, 0});  // done
    const int port = base.add(Starport, 14, 14);
    game.deliverByCarryall(port, Jeep);
    // Joins the shipment that the jeep began, so the two orders bring one carrier between them.
    game.deliverByCarryall(port, Carryall);
    const int converted = placeUnit(game, Calverin, Tank, 2, 12);
    // The tank belongs to the player but is counted for the house it was converted from. The
    // Emperor therefore has 3, the queued tank, the trooper and this one, and Calverin has 2, the
    // soldier and the jeep.
    at(game, converted).convertedFrom = Emperor;
    const ForceCounts counts = game.countForces();
    EXPECT_EQ(counts.units, 5);  // the soldier, tank, trooper, jeep and the converted tank
    EXPECT_EQ(counts.unitsByHouse[Calverin], 2);
    EXPECT_EQ(counts.unitsByHouse[Emperor], 3);
    EXPECT_EQ(counts.aircraft, 2) << "the carryall on order and the one flying it in";
    // Two yards, the barracks, the enemy factory and the starport.
    EXPECT_EQ(counts.structures, 5);
}

}  // namespace
}  // namespace zerl
