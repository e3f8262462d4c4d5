/*
 * Checks what createEntity fills in for a new unit or structure, and what the small queries on
 * Game and Entity answer from those fields. Tests that need a map build a fresh 32-cell Game from
 * a CampaignFixture; the others set a few fields on a bare Entity and ask it directly. Many are
 * tables of cases run in a loop, and the values streamed after an expectation name the case that
 * failed.
 */
#include "sim/entity.h"

#include <gtest/gtest.h>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

TEST(CreateEntity, ModeWaitAndCountersByHouseAndType) {
    struct Case {
        int house;
        int type;
        bool isStructure;
        int mode;
        int wait;
    };
    const Case cases[] = {
        {Calverin, Soldier, false, Guard, 0},   {Emperor, Soldier, false, Idle, 0},
        {Calverin, Harvester, false, Idle, 0},  {Calverin, Saboteur, false, Idle, 0},
        {Calverin, Jeep, false, Guard, 0},      {Calverin, Ornithopter, false, Idle, 0},
        {Calverin, MobileBase, false, Idle, 0}, {Emperor, GunTurret, true, Idle, 50},
        {Calverin, RocketTurret, true, Idle, 50}, {Calverin, Wall, true, Idle, 0},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        // Lowered by hand so that a raised flag after the call can only come from createEntity.
        game.enemyIndexDirty = false;
        const int index = game.createEntity(c.house, c.type, c.isStructure, {4, 5});
        // An ASSERT, because the lines below read entities[0] and make no sense if the entity went
        // elsewhere.
        ASSERT_EQ(index, 0);
        const Entity& e = game.entities[0];
        const std::string label = std::to_string(c.house) + "/" + std::to_string(c.type);
        EXPECT_EQ(e.mode, c.mode) << label;
        EXPECT_EQ(e.wait, c.wait) << label;
        EXPECT_EQ(e.hp, game.statsOf(e).maxHp) << label;
        EXPECT_EQ(e.cell(), (Cell{4, 5})) << label;
        EXPECT_EQ(e.prevX, 4);
        EXPECT_EQ(e.destination(), (Cell{4, 5})) << label;
        // The serial counts units only: the first unit takes it from 0 to 1, a structure leaves it
        // at 0.
        EXPECT_EQ(game.serial, c.isStructure ? 0 : 1) << label;
        // Only an entity of a house other than Calverin makes the enemy index stale.
        EXPECT_EQ(game.enemyIndexDirty, c.house != Calverin) << label;
    }
}

TEST(CreateEntity, AStructureClearsTheMarksUnderItsFootprintOnly) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // Has to differ from a default CellMark, or cleared and untouched cells would look alike
    // below.
    const CellMark crater{100, 50, LargeCrater, 1, 12};
    for (CellMark& m : game.marks) m = crater;
    placeStructure(game, Calverin, Refinery, 10, 10);  // 3 × 2
    // The window is one cell wider than the footprint on each side: 5 × 4 = 20 cells, of which 6
    // must be cleared and the 14 around them keep the crater.
    for (int y = 9; y <= 12; ++y) {
        for (int x = 9; x <= 13; ++x) {
            const bool under = x >= 10 && x <= 12 && y >= 10 && y <= 11;
            EXPECT_EQ(game.marks[static_cast<size_t>(game.cellIndex({x, y}))], under ? CellMark{} : crater) << x << "," << y;
        }
    }
    // A footprint hanging over the map's edge touches only cells inside it.
    placeStructure(game, Calverin, Starport, 30, 30);
    EXPECT_EQ(game.marks[static_cast<size_t>(game.cellIndex({31, 31}))], CellMark{});
}

TEST(EntityQueries, ProductionJobOfAnyIndex) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int yard = placeStructure(game, Calverin, ConstructionYard, 2, 2);
    game.entities[0].job.item = structureItem(PowerPlant);
    game.entities[0].job.remaining = 256;
    // The yard is the first entity placed, so its index is 0 and entities[0] is the same record.
    EXPECT_EQ(game.productionJobOf(yard).item, structureItem(PowerPlant));
    // With one entity in the list, -1 and 1 both lie outside it; each must give a job whose item
    // is -1 instead of reading past the list.
    EXPECT_EQ(game.productionJobOf(-1).item, -1);
    EXPECT_EQ(game.productionJobOf(1).item, -1);

    // Placement is pending only when three things hold at once: a yard is selected, its job has
    // nothing remaining, and the item is a structure. The steps below supply them one by one.
    EXPECT_FALSE(game.placementPending());
    game.selected = yard;
    EXPECT_FALSE(game.placementPending());  // still being built
    game.entities[0].job.remaining = 0;
    EXPECT_TRUE(game.placementPending());
    // A bare unit type, not wrapped in structureItem: a finished unit leaves nothing to place.
    game.entities[0].job.item = Tank;
    EXPECT_FALSE(game.placementPending());
}

TEST(EntityQueries, StatsOfDesertNatives) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int squad = placeUnit(game, Calverin, TrooperSquad, 1, 1);
    const int trooper = placeUnit(game, Calverin, Trooper, 2, 1);
    game.entities[static_cast<size_t>(squad)].sodrin = true;
    game.entities[static_cast<size_t>(trooper)].sodrin = true;
    // Compares addresses, not values, so the very row of the campaign's native table must be
    // returned: row 0 for the squad, row 1 for the trooper.
    EXPECT_EQ(&game.statsOf(game.entities[0]), &campaign->sodrinStats[0]);
    EXPECT_EQ(&game.statsOf(game.entities[1]), &campaign->sodrinStats[1]);
    Entity odd;
    odd.isStructure = true;
    odd.type = 19;
    // This structure type must end in an exception, not in a read beyond the stats.
    EXPECT_THROW(game.statsOf(odd), std::out_of_range);
}

// The entity already counts as standing on its new cell, so the offset points back to the old one:
// -(countdown - subtick) / stepTicks, for example -(2 - 0.5) / 10 = -0.15. Reversing mirrors the
// progress: at countdown 10 the offset is 0 instead of -1.
TEST(EntityQueries, DrawOffsetAlongAStep) {
    struct Case {
        int countdown;
        float subtick;
        bool reversing;
        float x;
    };
    const Case cases[] = {
        {10, 0, false, -1.0f}, {5, 0, false, -0.5f}, {10, 0, true, 0.0f},
        {5, 0, true, -0.5f},   {2, 0.5f, false, -0.15f}, {0, 0, false, 0.0f},
        {1, 3.0f, false, 0.0f},  // never overshoots the cell
    };
    for (const Case& c : cases) {
        Entity e;  // stepping east from (4, 7) to (5, 7) in 10 ticks
        e.x = 5;
        e.y = 7;
        e.prevX = 4;
        e.prevY = 7;
        e.stepTicks = 10;
        e.stepCountdown = c.countdown;
        e.reversing = c.reversing;
        const Float2 offset = e.drawOffset(c.subtick);
        EXPECT_FLOAT_EQ(offset.x, c.x) << c.countdown << " " << c.subtick << " " << c.reversing;
        EXPECT_FLOAT_EQ(offset.y, 0.0f);
    }
}

TEST(EntityQueries, DrawOffsetOfAnAirborneOrnithopterAndSubCellOffsets) {
    Entity bird;
    bird.type = Ornithopter;
    bird.x = 3;
    bird.y = 3;
    bird.flightMode = 0;
    // Flight positions are in 256ths of a cell, with the centre at +128. Halfway between (3.5,
    // 3.5) and (4.5, 3.0) is (4.0, 3.25), which is (0.5, -0.25) from the centre of cell (3, 3).
    bird.flightPrevPos = {3 * 256 + 128, 3 * 256 + 128};
    bird.flightPos = {4 * 256 + 128, 3 * 256};
    const Float2 halfway = bird.drawOffset(0.5f);
    EXPECT_FLOAT_EQ(halfway.x, 0.5f);
    EXPECT_FLOAT_EQ(halfway.y, -0.25f);

    Entity redirected;
    redirected.x = 6;
    redirected.y = 5;
    redirected.prevX = 6;
    redirected.prevY = 5;
    // The previous cell equals the current one, so the step itself adds nothing and the whole
    // offset comes from subX.
    redirected.subX = -0.5f;
    redirected.stepTicks = 10;
    redirected.stepCountdown = 10;
    EXPECT_FLOAT_EQ(redirected.drawOffset(0).x, -0.5f);
}

TEST(EntityQueries, TargetFlashBlinksThreeTimes) {
    struct Case {
        double sinceChosen;
        bool on;
    };
    const Case cases[] = {{0, true}, {2.9, true}, {5.7, true}, {1, false}, {20, false}, {-0.5, false}, {5.0, false}};
    for (const Case& c : cases) {
        Entity e;
        // A negative age puts the choice after the time asked about, and the flash must then be
        // off.
        e.targetedAt = 100.0 - c.sinceChosen;
        EXPECT_EQ(e.targetFlashOn(100, 0), c.on) << c.sinceChosen;
        // The same moment asked of a structure, which must not flash even where the unit does.
        e.isStructure = true;
        EXPECT_FALSE(e.targetFlashOn(100, 0));
    }
}

TEST(EntityQueries, AirborneCarrier) {
    Entity carryall;
    carryall.type = Carryall;
    carryall.hp = 10;
    EXPECT_FALSE(carryall.isAirborneCarrier());
    carryall.flightMode = 0;
    EXPECT_TRUE(carryall.isAirborneCarrier());
    carryall.dockedIn = 3;
    EXPECT_FALSE(carryall.isAirborneCarrier());
    // Undocked again, so that the type alone explains the last refusal.
    carryall.dockedIn = -1;
    carryall.type = Ornithopter;
    EXPECT_FALSE(carryall.isAirborneCarrier());
}

TEST(EntityQueries, TurretShotKindByReach) {
    struct Case {
        int turret;
        int targetType;
        int dx;
        int kind;
    };
    const Case cases[] = {
        {GunTurret, Tank, 4, Shell},         {GunTurret, Tank, 5, -1},  // centre 5.5 cells away
        {RocketTurret, Tank, 2, Shell},      {RocketTurret, Tank, 3, TurretRocket},
        {RocketTurret, Tank, 7, TurretRocket}, {RocketTurret, Tank, 8, -1},
        {GunTurret, Ornithopter, 14, Shell},  // three times the reach against aircraft
    };
    for (const Case& c : cases) {
        Entity turret;
        turret.isStructure = true;
        turret.type = c.turret;
        Entity target;
        target.type = c.targetType;
        target.x = c.dx;
        // Equal to x, so the target stands on its cell and is not in the middle of a step.
        target.prevX = c.dx;
        EXPECT_EQ(turret.turretShotKind(target), c.kind) << c.turret << " at " << c.dx;
    }
}

}  // namespace
}  // namespace zerl
