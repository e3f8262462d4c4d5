/*
 * Checks how player commands change the simulation: clicks on the map, the hold toggle and the
 * production helpers. A test places entities in a small game, keeps the index it gets back, issues
 * a command for the selected entity and then reads the entity's fields, the selection or the
 * credits. Most expectations hold right after the command, with no tick run; only the countdown
 * tests advance time. State carries over from step to step within a test, so the order of clicks
 * matters. Table-driven tests build a fresh game per case instead.
 */
#include <gtest/gtest.h>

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

// Tests keep the index and look the entity up again, so they do not rely on a reference staying
// valid while more entities are added. The index must be a real one: -1, used elsewhere for none,
// would turn into a huge size_t here.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

class Orders : public ::testing::Test {
protected:
    // Must be declared before game, because members are initialised in declaration order and
    // makeGame reads the campaign.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);

    // Covers only the fixture's own game; tests that build a local Game have to set reveal
    // themselves.
    void SetUp() override { game.reveal = true; }

    // Overwrites the selection before each command, with -1 standing for nothing selected. Note
    // that shift and subtick come in the opposite order in commandAt; bool and float convert
    // silently, so a swap would still compile.
    void click(int selection, Cell c, bool shift = false, float subtick = 0) {
        game.selected = selection;
        game.commandAt(c, subtick, shift);
    }
};

TEST_F(Orders, AMoveOrderSetsTheDestinationAndClearsTheSelection) {
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    // Non-default values are planted first, so the checks below prove that the order resets them.
    at(game, tank).holding = true;
    at(game, tank).guardScan = 40;
    at(game, tank).desiredFacing = 12;
    click(tank, {9, 7});
    const Entity& e = at(game, tank);
    EXPECT_EQ(e.destination(), (Cell{9, 7}));
    EXPECT_TRUE(e.moveOrdered);
    EXPECT_EQ(e.target, -1);
    EXPECT_FALSE(e.holding);
    EXPECT_EQ(e.guardScan, 0);
    EXPECT_EQ(e.desiredFacing, -1);
    EXPECT_EQ(game.selected, -1);
    // Outside the map nothing happens at all.
    click(tank, {32, 3});
    // Columns run from 0 to 31, so 32 is the first one outside. The selection stays as click set
    // it, whereas an accepted order resets it to -1.
    EXPECT_EQ(game.selected, tank);
}

TEST_F(Orders, AnAttackOrderMarksTheTargetAndKeepsAnAimOnTheSameTarget) {
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    const int enemy = placeUnit(game, Emperor, Soldier, 9, 5);
    game.tick = 40;
    click(tank, {9, 5}, false, 0.5f);
    EXPECT_EQ(at(game, tank).target, enemy);
    // The mark combines tick and subtick: 40 + 0.5 = 40.5.
    EXPECT_DOUBLE_EQ(at(game, enemy).targetedAt, 40.5);
    // Ordering the same target again keeps the 41 ticks of aim, while an order to empty ground
    // drops them to 0.
    at(game, tank).aimTicks = 41;
    click(tank, {9, 5});
    EXPECT_EQ(at(game, tank).aimTicks, 41);
    click(tank, {12, 5});
    EXPECT_EQ(at(game, tank).aimTicks, 0);
}

TEST_F(Orders, AHarvesterDrivesOverInfantryOnly) {
    struct Case {
        int enemyType;
        bool keepsTarget;
    };
    for (const Case c : {Case{Soldier, true}, Case{Tank, false}}) {
        Game g = makeGame(campaign.campaign(), 32);
        g.reveal = true;
        const int harvester = placeUnit(g, Calverin, Harvester, 5, 5);
        const int enemy = placeUnit(g, Emperor, c.enemyType, 8, 5);
        g.selected = harvester;
        g.commandAt({8, 5}, 0, false);
        // Both cases drive to the clicked cell with a move order; only the target differs, kept
        // for the soldier and -1 for the tank.
        EXPECT_EQ(at(g, harvester).target, c.keepsTarget ? enemy : -1) << c.enemyType;
        EXPECT_EQ(at(g, harvester).destination(), (Cell{8, 5}));
        EXPECT_TRUE(at(g, harvester).moveOrdered);
    }
}

TEST_F(Orders, ClickingTheSelectedSoldierStopsHim) {
    const int soldier = placeUnit(game, Calverin, Soldier, 5, 5);
    // Moves the destination to (20, 5), so finding (5, 5) afterwards shows that stopping is done
    // as a move order to the unit's own cell.
    at(game, soldier).destX = 20;
    at(game, soldier).target = 3;
    at(game, soldier).barrel = 1;
    click(soldier, {5, 5});
    EXPECT_EQ(at(game, soldier).destination(), (Cell{5, 5}));
    EXPECT_EQ(at(game, soldier).target, -1);
    EXPECT_EQ(at(game, soldier).barrel, 0);
    EXPECT_TRUE(at(game, soldier).moveOrdered);
    EXPECT_EQ(game.selected, -1);
}

TEST_F(Orders, AMobileBaseDeploysOnlyWhereTheYardCanStand) {
    const int onSand = placeUnit(game, Calverin, MobileBase, 5, 5);
    click(onSand, {5, 5});
    EXPECT_TRUE(game.commandFailed);
    EXPECT_EQ(at(game, onSand).specialCountdown, 0);
    EXPECT_EQ(game.selected, -1);

    // Cleared by hand so that the later check cannot read the failure left by the refused click.
    game.commandFailed = false;
    // Paints cells 14 to 17 in both directions, which surrounds the unit at (15, 15).
    paintTerrain(game, 14, 14, 4, 4, 133);
    placeStructure(game, Calverin, Radar, 20, 20);  // something counted, so the battle runs on
    const int onRock = placeUnit(game, Calverin, MobileBase, 15, 15);
    click(onRock, {15, 15});
    EXPECT_FALSE(game.commandFailed);
    EXPECT_EQ(at(game, onRock).specialCountdown, 103);
    // Of the 103 ticks, 102 pass with the unit still alive; the single tick after them swaps it
    // for the yard, which pins the exact moment.
    runTicks(game, 102);
    EXPECT_TRUE(at(game, onRock).isAlive());
    game.runTick();
    EXPECT_FALSE(at(game, onRock).isAlive());
    // Relies on the new yard being appended last in entities.
    const Entity& yard = game.entities.back();
    EXPECT_TRUE(yard.isStructure);
    EXPECT_EQ(yard.type, ConstructionYard);
    EXPECT_EQ(yard.cell(), (Cell{15, 15}));
    EXPECT_EQ(yard.builtTick, game.tick);
    EXPECT_EQ(game.soundRequest, 8);
}

TEST_F(Orders, ADevastatorBlowsItselfUpAfterItsCountdown) {
    placeStructure(game, Calverin, Radar, 20, 20);
    const int devastator = placeUnit(game, Calverin, Devastator, 5, 5);
    const int neighbour = placeUnit(game, Emperor, Tank, 6, 5);
    click(devastator, {5, 5});
    EXPECT_EQ(at(game, devastator).specialCountdown, 104);
    at(game, neighbour).holding = true;
    runTicks(game, 104);
    EXPECT_FALSE(at(game, devastator).isAlive());
    EXPECT_LT(at(game, neighbour).hp, game.statsOf(at(game, neighbour)).maxHp);
    // Hold cancels a countdown.
    const int second = placeUnit(game, Calverin, Devastator, 10, 10);
    click(second, {10, 10});
    // The click that started the countdown also cleared the selection, and toggleHold acts on the
    // selected entity.
    game.selected = second;
    EXPECT_TRUE(game.toggleHold());
    EXPECT_EQ(at(game, second).specialCountdown, 0);
}

TEST_F(Orders, InfantryOrderedOntoABuildingMeanToCaptureItWhenShiftedOrWhenItIsWeak) {
    struct Case {
        int structure;
        int hp;
        bool shift;
        bool capture;
    };
    // Without shift the limit lies between 124, which means capture, and 125, which does not.
    // Shift forces capture even at 500, but not for the palace.
    const Case cases[] = {
        {Factory, 500, false, false}, {Factory, 500, true, true}, {Factory, 124, false, true},
        {Factory, 125, false, false}, {Palace, 100, true, false},  // not capturable
    };
    for (const Case& c : cases) {
        Game g = makeGame(campaign.campaign(), 32);
        g.reveal = true;
        const int soldier = placeUnit(g, Calverin, Soldier, 5, 5);
        const int tank = placeUnit(g, Calverin, Tank, 5, 6);
        const int building = placeStructure(g, Emperor, c.structure, 10, 10);
        at(g, building).hp = c.hp;
        g.selected = soldier;
        g.commandAt({10, 10}, 0, c.shift);
        EXPECT_EQ(at(g, soldier).target, building);
        EXPECT_EQ(at(g, soldier).forceCapture, c.capture) << c.structure << " " << c.hp << " " << c.shift;
        g.selected = tank;
        // The tank always clicks with shift, so this shows that neither shift nor a weak building
        // makes a vehicle capture.
        g.commandAt({10, 10}, 0, true);
        EXPECT_FALSE(at(g, tank).forceCapture);
    }
}

TEST_F(Orders, APendingBuildingIsPlacedByAClickOnFreeGround) {
    paintTerrain(game, 0, 0, 12, 12, 133);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 2, 2);
    const int tank = placeUnit(game, Calverin, Tank, 8, 8);
    // A job in this state counts as ready, so clicks made with the yard selected try to place the
    // building.
    at(game, yard).job = ProductionJob{structureItem(PowerPlant), 0, 256, 0, 0, false, 0};
    // A click on one's own unit selects it instead.
    click(yard, {8, 8});
    EXPECT_EQ(game.selected, tank);
    // A place the building cannot go: refused without a refusal message.
    click(yard, {25, 25});
    EXPECT_FALSE(game.commandFailed);
    EXPECT_EQ(game.entities.size(), 2u);
    click(yard, {4, 2});
    // An assertion that stops the test, since back() would otherwise inspect the wrong entity.
    ASSERT_EQ(game.entities.size(), 3u);
    EXPECT_EQ(game.entities.back().type, PowerPlant);
    EXPECT_EQ(game.entities.back().cell(), (Cell{4, 2}));
}

TEST_F(Orders, ClicksOnOwnUnitsFollowRefineriesAndRepairPads) {
    const int leader = placeUnit(game, Calverin, Jeep, 10, 10);
    const int follower = placeUnit(game, Calverin, Tank, 12, 12);
    game.tick = 7;
    click(follower, {10, 10});
    EXPECT_EQ(at(game, follower).leader, leader);
    EXPECT_FALSE(at(game, follower).moveOrdered);
    EXPECT_DOUBLE_EQ(at(game, leader).targetedAt, 7.0);
    EXPECT_EQ(game.selected, -1);

    const int refinery = placeStructure(game, Calverin, Refinery, 20, 20);
    const int harvester = placeUnit(game, Calverin, Harvester, 18, 18);
    at(game, harvester).spiceLoad = 40;
    at(game, harvester).harvesting = true;
    // Clicks a cell beside the refinery's origin; the harvester is still sent to the origin (20,
    // 20).
    click(harvester, {21, 20});
    EXPECT_TRUE(at(game, harvester).returning);
    EXPECT_EQ(at(game, harvester).refinery, refinery);
    EXPECT_FALSE(at(game, harvester).harvesting);
    EXPECT_EQ(at(game, harvester).destination(), (Cell{20, 20}));

    const int facility = placeStructure(game, Calverin, RepairFacility, 25, 5);
    // Damage is what turns the next click into a repair order, which also ends the following set
    // up above.
    at(game, follower).hp = 20;
    click(follower, {25, 5});
    EXPECT_EQ(at(game, follower).repairFacility, facility);
    EXPECT_EQ(at(game, follower).leader, -1);

    // An undamaged unit clicking the facility just selects it.
    click(leader, {25, 5});
    EXPECT_EQ(game.selected, facility);
    EXPECT_EQ(at(game, leader).repairFacility, -1);
}

TEST_F(Orders, TheRepairPadSelectsTheUnitInside) {
    const int facility = placeStructure(game, Calverin, RepairFacility, 10, 10);
    const int tank = placeUnit(game, Calverin, Tank, 5, 5);
    at(game, tank).repairFacility = facility;
    at(game, tank).dockedIn = facility;
    // The tank's own cell is still (5, 5), so it is found through its docking and not its
    // position. The corner cell (10, 10) selects the facility itself.
    click(-1, {11, 11});
    EXPECT_EQ(game.selected, tank);
    click(-1, {10, 10});
    EXPECT_EQ(game.selected, facility);
}

TEST_F(Orders, SelectingAReadyPalaceArmsItsWeapon) {
    const int palace = placeStructure(game, Calverin, Palace, 10, 10);
    at(game, palace).readyTick = 100;
    click(-1, {11, 11});
    EXPECT_EQ(game.selected, palace);
    EXPECT_EQ(game.palaceTargeting, -1);  // not charged yet
    // Tick 100 equals readyTick, so the limit is inclusive. The palace is clicked again because
    // arming is tied to selecting it.
    game.tick = 100;
    click(-1, {11, 11});
    EXPECT_EQ(game.palaceTargeting, palace);
    click(palace, {12, 12});  // inside its own footprint: nothing
    EXPECT_EQ(game.palaceTargeting, palace);
    EXPECT_EQ(game.selected, palace);
}

TEST_F(Orders, HoldAndRepairToggles) {
    const int wall = placeStructure(game, Calverin, Wall, 1, 1);
    const int radar = placeStructure(game, Calverin, Radar, 3, 3);
    game.selected = wall;
    // A damaged wall still refuses the toggle, so the cause is its type and not its health.
    at(game, wall).hp = 10;
    EXPECT_FALSE(game.toggleHold());
    game.selected = radar;
    EXPECT_FALSE(game.toggleHold());  // at full health
    at(game, radar).hp = 100;
    at(game, radar).repairAccumulator = 9;
    EXPECT_TRUE(game.toggleHold());
    EXPECT_TRUE(at(game, radar).repairing);
    EXPECT_EQ(at(game, radar).repairAccumulator, 0);

    const int tank = placeUnit(game, Calverin, Tank, 8, 8);
    at(game, tank).moveOrdered = true;
    at(game, tank).target = radar;
    game.selected = tank;
    EXPECT_TRUE(game.toggleHold());
    EXPECT_TRUE(at(game, tank).holding);
    EXPECT_FALSE(at(game, tank).moveOrdered);
    EXPECT_EQ(at(game, tank).target, -1);
    EXPECT_TRUE(game.toggleHold());
    EXPECT_FALSE(at(game, tank).holding);
    // Index 0 is a valid leader, the wall placed first. One toggle only ends the following;
    // holding would take a second one.
    at(game, tank).leader = 0;
    EXPECT_TRUE(game.toggleHold());
    EXPECT_EQ(at(game, tank).leader, -1);
    EXPECT_FALSE(at(game, tank).holding);

    const int harvester = placeUnit(game, Calverin, Harvester, 12, 12);
    game.selected = harvester;
    EXPECT_FALSE(game.toggleHold());  // empty
    at(game, harvester).spiceLoad = 50;
    EXPECT_FALSE(game.toggleHold());  // no refinery
    placeStructure(game, Calverin, Refinery, 20, 20);
    EXPECT_TRUE(game.toggleHold());
    EXPECT_TRUE(at(game, harvester).returning);
    EXPECT_TRUE(game.toggleHold());
    EXPECT_FALSE(at(game, harvester).returning);

    const int enemy = placeUnit(game, Emperor, Tank, 25, 25);
    // Selected directly, without a click, to show that toggleHold itself refuses enemy units.
    game.selected = enemy;
    EXPECT_FALSE(game.toggleHold());
}

TEST_F(Orders, ProductionHelpers) {
    const int yard = placeStructure(game, Calverin, ConstructionYard, 2, 2);
    const int factory = placeStructure(game, Calverin, Factory, 6, 2);
    const int plant = placeStructure(game, Calverin, PowerPlant, 10, 2);
    EXPECT_EQ(game.readyStructureHolder(), -1);
    game.selected = plant;
    // A plant has no panel of its own, so the yard's is used; a factory gives its own.
    EXPECT_EQ(game.buildPanelStructure(), yard);
    game.selected = factory;
    EXPECT_EQ(game.buildPanelStructure(), factory);
    at(game, yard).job = ProductionJob{structureItem(Radar), 0, 256, 300, 3, false, 0};
    EXPECT_EQ(game.readyStructureHolder(), yard);
    game.selected = plant;
    EXPECT_EQ(game.buildPanelStructure(), yard);

    game.credits = 100;
    // Cancelled halfway, the job pays back its 123 credits: 100 + 123 = 223.
    at(game, factory).job = ProductionJob{Tank, 1000, 2000, 123, 4, false, 17};
    game.selected = factory;
    game.cancelProduction();
    EXPECT_EQ(game.credits, 223);
    EXPECT_EQ(at(game, factory).job, ProductionJob{});
    EXPECT_FALSE(game.repeatLastOrder());  // nothing ordered here yet
}

}  // namespace
}  // namespace zerl
