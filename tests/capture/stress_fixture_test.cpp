// The battle benchmark's fixture on the built campaign: house 0's last mission
// must hold the base, the army and every structure slot at each stress size,
// and build the same battle every time; retargeting and the status line on
// small battles built in code.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/stress_fixture.h"
#include "data/built_campaign.h"
#include "sim/game.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::builtCampaign;

// Each call builds the battle anew, so a test may change its game. A size the fixture refuses
// throws out of here and fails the calling test.
Game stressGame(int stressSize) {
    Game game(builtCampaign());
    setupStressFixture(game, stressSize);
    return game;
}

int playerUnits(const Game& game) {
    int count = 0;
    for (const Entity& e : game.entities) count += !e.isStructure && e.isAlive() && e.house == game.playerHouse;
    return count;
}

// Units of the player before the fixture adds any: the mission's own and the
// harvester that comes with the refinery.
int unitsBeforeTheArmy() {
    return playerUnits(testing::loaded(Morvathen, 9)) + 1;
}

bool isBoulderCell(const Game& game, Cell c) { return isBoulderTerrain(game.terrain[static_cast<size_t>(game.cellIndex(c))]); }

// --- the fixture on the built mission ----------------------------------------------

constexpr int unitLimit = -1;
constexpr int everyFreeCell = -2;  // counted by the full-map test below

struct SizeCase {
    int stressSize;
    int expectedUnits;  // or unitLimit, everyFreeCell
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SizeCase's namespace;
// without it a failed case would print the raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << "stress size " << c.stressSize; }

// Takes the full map too, but leaves its unit count to
// TheFullMapIsTheLargestFixtureWithAUnitOnEveryOtherCell, since that depends on how many cells are
// free.
class StressSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StressSizes, HoldTheArmyTheBaseAndEveryStructureSlot) {
    REQUIRE_BUILT_CAMPAIGN();
    const Game game = stressGame(GetParam().stressSize);
    // Size 0 asks for as many units as the house may have, so the number is read from the built
    // game instead of being written into the table.
    const int expected = GetParam().expectedUnits == unitLimit ? game.houses[Morvathen].unitLimit : GetParam().expectedUnits;
    if (expected != everyFreeCell) {
        EXPECT_EQ(playerUnits(game), expected);
    }
    EXPECT_EQ(game.countForces().structures, 70);
    EXPECT_GE(game.powerSurplus(), 0);
    EXPECT_FALSE(game.placementPending());

    struct Building {
        int type;
        Cell cell;
    };
    // The factory stands as the upgraded one in this mission.
    const Building base[] = {{PowerPlant, {11, 28}},      {Radar, {12, 26}},          {Refinery, {8, 29}},
                             {UpgradedFactory, {7, 27}}, {TrooperBarracks, {9, 31}}, {HighTechFactory, {7, 31}}};
    for (const Building& b : base) {
        const int at = game.entityAt(b.cell, false);
        ASSERT_GE(at, 0) << b.type;
        const Entity& s = game.entities[static_cast<size_t>(at)];
        EXPECT_TRUE(s.isStructure && s.house == Morvathen && s.type == b.type && s.cell() == b.cell) << b.type;
    }

    // The mission starts without turrets; every fourth the fixture puts up fires rockets.
    int gunTurrets = 0;
    int rocketTurrets = 0;
    for (const Entity& e : game.entities) {
        gunTurrets += e.isStructure && e.house == Morvathen && e.type == GunTurret;
        rocketTurrets += e.isStructure && e.house == Morvathen && e.type == RocketTurret;
    }
    EXPECT_GT(gunTurrets, 0);
    // The division rounds down: 11 turrets would have to be 9 with guns and 2 with rockets. The
    // check above keeps 0 == 0 from passing.
    EXPECT_EQ(rocketTurrets, (gunTurrets + rocketTurrets) / 4);

    for (const Entity& e : game.entities) {
        if (e.isStructure) {
            EXPECT_EQ(e.builtTick, -48) << e.type << " at " << e.x << "," << e.y;
        }
    }
    EXPECT_EQ(game.credits, 25000);
    EXPECT_EQ(game.storageFloor, 25000);
    EXPECT_EQ(game.creditsRollTicks, 0);
    EXPECT_EQ(game.selected, -1);
    EXPECT_TRUE(game.radarOn);
    EXPECT_EQ(game.radarChangedTick, -100);
    // The fixture itself insists on this pair of flags:
    // NeedsTheRevealedMissionWithoutInvulnerability starts with one or the other flipped and is
    // refused.
    EXPECT_TRUE(game.reveal);
    EXPECT_FALSE(game.immortal);
}

// The sizes that stop before the full map covers every cell.
class StressArmies : public ::testing::TestWithParam<SizeCase> {};

// Entities are walked in list order, which has to be the order they were added in, and two
// counters run along: vehicles picks the front and next picks the type. The full map is left out
// because its extra units take their type from their cell and stand all over the map.
TEST_P(StressArmies, PutEveryVehicleOnAFrontInTheUnitMix) {
    REQUIRE_BUILT_CAMPAIGN();
    const Game game = stressGame(GetParam().stressSize);
    // The plain mission is loaded again for its entity count: anything at or past that index was
    // added by the fixture, as long as the fixture leaves the mission's entities at the front of
    // the list.
    const size_t scenarioEntities = testing::loaded(Morvathen, 9).entities.size();
    // The mix does not start at its first entry but goes on from the units already there. Were
    // there 13 of them, the first new unit would take entry 13 % 8 = 5.
    int next = unitsBeforeTheArmy();
    int vehicles = 0;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure || e.house != Morvathen || !e.isAlive()) continue;
        // Relies on the vehicle types being numbered in a row from Launcher to Jeep. The mission's
        // own vehicles are included, so they take turns between the fronts as well.
        if (e.type >= Launcher && e.type <= Jeep && e.isFree()) {
            // Every third vehicle holds the second front, north of the first.
            const bool second = vehicles++ % 3 == 2;
            // Vehicles 0 and 1 belong to the first front, 2 to the second, 3 and 4 to the first
            // again. Both fronts are squares of 20 by 20 cells, and they overlap at x 29 to 43, y
            // 31 to 34.
            const bool onFront = second ? e.x >= 24 && e.x <= 43 && e.y >= 15 && e.y <= 34
                                        : e.x >= 29 && e.x <= 48 && e.y >= 31 && e.y <= 50;
            EXPECT_TRUE(onFront) << "vehicle " << i << " at " << e.x << "," << e.y;
            // At rest with no target and no order, the state in which retargetIdleVehicles takes a
            // vehicle as idle.
            EXPECT_TRUE(e.cell() == e.destination() && e.target < 0 && !e.moveOrdered && e.stepCountdown == 0) << i;
        }
        // The army comes after the mission's own units and the refinery's harvester.
        if (i >= scenarioEntities && e.type != Harvester) {
            EXPECT_EQ(e.type, stressUnitMix[static_cast<size_t>(next % 8)]) << "unit " << next;
            ++next;
        }
    }
    // A second added harvester would show up here, since harvesters do not move next but are
    // counted by playerUnits.
    EXPECT_EQ(next, playerUnits(game));
    EXPECT_GT(vehicles, 0);
}

// GoogleTest allows only letters, digits and underscores in these names, so the negative full-map
// value needs a word of its own.
std::string sizeName(const ::testing::TestParamInfo<SizeCase>& info) {
    const int n = info.param.stressSize;
    return n == stressFullMap ? std::string("FullMap") : "Size" + std::to_string(n);
}

const SizeCase armies[] = {{0, unitLimit}, {30, 30}, {60, 60}, {250, 250}};

INSTANTIATE_TEST_SUITE_P(BuiltMission, StressSizes,
                         ::testing::Values(armies[0], armies[1], armies[2], armies[3], SizeCase{stressFullMap, everyFreeCell}),
                         sizeName);
INSTANTIATE_TEST_SUITE_P(BuiltMission, StressArmies, ::testing::ValuesIn(armies), sizeName);

TEST(StressFixture, TheFullMapIsTheLargestFixtureWithAUnitOnEveryOtherCell) {
    REQUIRE_BUILT_CAMPAIGN();
    const Game largest = stressGame(stressMaxUnits);
    const Game full = stressGame(stressFullMap);
    // Both build the same 250-unit fixture; the full map then only adds units.
    ASSERT_GT(full.entities.size(), largest.entities.size());
    // The entity count of the largest normal fixture marks where the full map's extra units begin
    // in the list.
    for (size_t i = largest.entities.size(); i < full.entities.size(); ++i) {
        const Entity& e = full.entities[i];
        EXPECT_TRUE(!e.isStructure && e.house == Morvathen) << i;
        EXPECT_EQ(e.type, stressUnitMix[static_cast<size_t>(full.cellIndex(e.cell()) % 8)]) << i;
    }
    // Adding the growth of the list to 250 gives the right sum only if the extra entities are
    // living units of the player.
    EXPECT_EQ(playerUnits(full), stressMaxUnits + static_cast<int>(full.entities.size() - largest.entities.size()));
    for (int y = 0; y < full.mapSize; ++y) {
        for (int x = 0; x < full.mapSize; ++x) {
            if (!isBoulderCell(full, {x, y})) {
                EXPECT_GE(full.entityAt({x, y}, false), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(full.countForces().structures, 70);
}

TEST(StressFixture, RefusesSizesOutsideItsRange) {
    REQUIRE_BUILT_CAMPAIGN();
    // 1 is fewer units than the mission starts with.
    for (int n : {251, 1000, -2, 1}) {
        Game game(builtCampaign());
        try {
            setupStressFixture(game, n);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << n << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Use -1 for a full map or a normal fixture up to 250") << n;
        }
    }
}

TEST(StressFixture, NeedsTheRevealedMissionWithoutInvulnerability) {
    REQUIRE_BUILT_CAMPAIGN();
    struct Case {
        const char* name;
        bool revealBefore;
        bool immortalBefore;
    };
    // The codes toggle: a game that already shows the map ends up hiding it.
    for (const Case& c : {Case{"revealed", true, false}, Case{"invulnerable", false, true}}) {
        Game game(builtCampaign());
        game.reveal = c.revealBefore;
        game.immortal = c.immortalBefore;
        try {
            // Size 0 is within the range, so the scenario check is what must throw.
            setupStressFixture(game, 0);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Wrong stress scenario") << c.name;
        }
    }
}

// The fixture enters codes from its own constants. If the campaign table changed, this test would
// show which code no longer matches, where the others would only fail to set up.
TEST(StressFixture, TypesTheCodesOfTheCampaignTable) {
    REQUIRE_BUILT_CAMPAIGN();
    const CampaignData& campaign = *builtCampaign();
    EXPECT_EQ(campaign.codes[21], stressMissionCode);
    EXPECT_EQ(campaign.codes[RevealMap], stressRevealCode);
    EXPECT_EQ(campaign.codes[Credits], stressCreditsCode);
}

// Both games get the same calls in step for 500 ticks, so a random source shared between them, or
// one seeded by the clock, would drive them apart.
TEST(StressFixture, BuildsTheSameBattleEveryTime) {
    REQUIRE_BUILT_CAMPAIGN();
    Game a = stressGame(60);
    Game b = stressGame(60);
    for (int i = 0; i < 500; ++i) {
        // As the benchmark keeps its army busy.
        if (i % 40 == 0) {
            retargetIdleVehicles(a, false);
            retargetIdleVehicles(b, false);
        }
        a.runTick();
        b.runTick();
    }
    // Equal states would prove little if the armies had not met.
    EXPECT_GT(a.kills + a.unitsLost, 0) << "no fighting in 500 ticks";
    EXPECT_TRUE(static_cast<const GameState&>(a) == static_cast<const GameState&>(b));
    EXPECT_EQ(battleStatusLine(a, "run"), battleStatusLine(b, "run"));
}

TEST(StressFixture, RetargetingSendsEveryIdleVehicleOfTheBuiltFixture) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = stressGame(0);
    retargetIdleVehicles(game, false);
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure || e.house != Morvathen || !e.isFree() || e.type < Launcher || e.type > Jeep) continue;
        ASSERT_TRUE(game.isValidEntity(e.target)) << i;
        const Entity& t = game.entities[static_cast<size_t>(e.target)];
        EXPECT_TRUE(t.isStructure && t.house == Emperor && t.type != Wall) << i;
        EXPECT_TRUE(e.moveOrdered && e.destination() == t.cell()) << i;
    }
    EXPECT_EQ(game.selected, -1);
}

// --- retargeting on battles built in code ------------------------------------------

class Retargeting : public ::testing::Test {
protected:
    testing::CampaignFixture campaign;

    // One terrain value covers all 64 by 64 cells, so the ground gives no target an advantage.
    Game battle() const {
        Game game = testing::makeGame(campaign.campaign(), 64, Morvathen);
        testing::paintTerrain(game, 0, 0, 64, 64, 143);
        game.reveal = true;
        return game;
    }
};

TEST_F(Retargeting, PicksTheNearestTargetWithBuildingsCountedTwoFurther) {
    struct Structure {
        int house;
        int type;
        Cell cell;
        bool alive = true;
    };
    struct Case {
        const char* name;
        std::vector<Structure> structures;
        bool limitToNine;
        int expected;  // index into structures, -1: no order
    };
    // The unit stands at 10,10. In the second row the building is 5 away and counts as 7, against
    // 8 for the turret. In the ninth the building is 8 away, counts as 10 and so falls outside the
    // limit of nine.
    const Case cases[] = {
        {"a turret as near as a building wins", {{Emperor, PowerPlant, {20, 8}}, {Emperor, GunTurret, {21, 10}}}, false, 1},
        {"a building three nearer than a turret wins", {{Emperor, PowerPlant, {15, 10}}, {Emperor, RocketTurret, {18, 10}}}, false, 0},
        {"ties go to the first found", {{Emperor, GunTurret, {10, 20}}, {Emperor, GunTurret, {20, 10}}}, false, 0},
        {"walls are passed over", {{Emperor, Wall, {11, 10}}, {Emperor, GunTurret, {20, 10}}}, false, 1},
        {"ruins are passed over", {{Emperor, GunTurret, {11, 10}, false}, {Emperor, GunTurret, {20, 10}}}, false, 1},
        {"other houses are passed over", {{Mercenaries, GunTurret, {11, 10}}, {Emperor, GunTurret, {20, 10}}}, false, 1},
        {"a turret at 9 is within the limit", {{Emperor, GunTurret, {19, 10}}}, true, 0},
        {"a turret at 10 is beyond it", {{Emperor, GunTurret, {20, 10}}}, true, -1},
        {"a building at 8 counts as 10", {{Emperor, PowerPlant, {18, 10}}}, true, -1},
        {"without the limit any distance goes", {{Emperor, GunTurret, {60, 60}}}, false, 0},
    };
    for (const Case& c : cases) {
        Game game = battle();
        // A case's expected value counts within its own table, while targets are entity indices,
        // so this list translates between the two.
        std::vector<int> indices;
        for (const Structure& s : c.structures) {
            indices.push_back(testing::placeStructure(game, s.house, s.type, s.cell.x, s.cell.y));
            // The structure just placed is the last entity. With its hp gone it stays in the list,
            // since no tick runs here, and has to be ignored as a ruin.
            if (!s.alive) game.entities.back().hp = 0;
        }
        const int unit = testing::placeUnit(game, Morvathen, HeavyTank, 10, 10);
        retargetIdleVehicles(game, c.limitToNine);
        const Entity& u = game.entities[static_cast<size_t>(unit)];
        if (c.expected < 0) {
            EXPECT_TRUE(u.target < 0 && !u.moveOrdered) << c.name;
            continue;
        }
        const int target = indices[static_cast<size_t>(c.expected)];
        EXPECT_EQ(u.target, target) << c.name;
        EXPECT_TRUE(u.moveOrdered && u.destination() == game.entities[static_cast<size_t>(target)].cell()) << c.name;
    }
}

// The two turrets stand at different distances from the units at x 5, near 7 columns away and far
// 35, so the target tells whether a unit got a new order, kept its old one or got none.
TEST_F(Retargeting, OrdersOnlyIdleFreeVehiclesOfHouseZero) {
    Game game = battle();
    const int far = testing::placeStructure(game, Emperor, GunTurret, 40, 10);
    const int near = testing::placeStructure(game, Emperor, GunTurret, 12, 10);
    struct Case {
        const char* name;
        int house;
        int type;
        bool gets;
    };
    const Case cases[] = {
        {"launcher", Morvathen, Launcher, true}, {"devastator", Morvathen, Devastator, true},
        {"jeep", Morvathen, Jeep, true},         {"harvester", Morvathen, Harvester, false},
        {"trooper", Morvathen, Trooper, false},  {"an ally's tank", Calverin, Tank, false},
    };
    std::vector<int> units;
    for (size_t i = 0; i < std::size(cases); ++i) {
        units.push_back(testing::placeUnit(game, cases[i].house, cases[i].type, 5, static_cast<int>(8 + i)));
    }
    const int busy = testing::placeUnit(game, Morvathen, Tank, 5, 20);
    game.entities[static_cast<size_t>(busy)].target = far;
    // A tank whose target has fallen counts as idle again. Its target index still points into the
    // list; only the hp there is gone.
    const int orphan = testing::placeUnit(game, Morvathen, Tank, 5, 21);
    const int fallen = testing::placeStructure(game, Emperor, GunTurret, 50, 50);
    game.entities[static_cast<size_t>(fallen)].hp = 0;
    game.entities[static_cast<size_t>(orphan)].target = fallen;
    const int carried = testing::placeUnit(game, Morvathen, Tank, 5, 22);
    game.entities[static_cast<size_t>(carried)].carried = true;

    retargetIdleVehicles(game, false);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Entity& u = game.entities[static_cast<size_t>(units[i])];
        EXPECT_EQ(u.target >= 0, cases[i].gets) << cases[i].name;
        if (cases[i].gets) {
            EXPECT_EQ(u.target, near) << cases[i].name;
        }
    }
    // The other turret is much closer, so still aiming at far shows that a live target was not
    // replaced.
    EXPECT_EQ(game.entities[static_cast<size_t>(busy)].target, far);
    EXPECT_EQ(game.entities[static_cast<size_t>(orphan)].target, near);
    EXPECT_LT(game.entities[static_cast<size_t>(carried)].target, 0);
}

// --- the status line ---------------------------------------------------------------

TEST(BattleStatusLine, CountsBothSidesAndEndsWithTheLostResult) {
    testing::CampaignFixture campaign;
    Game game = testing::makeGame(campaign.campaign(), 64, Morvathen);
    const int yard = testing::placeStructure(game, Morvathen, ConstructionYard, 2, 2);
    testing::placeStructure(game, Morvathen, Slab, 4, 2);
    testing::placeStructure(game, Morvathen, Wall, 5, 2);
    testing::placeStructure(game, Morvathen, GunTurret, 6, 2);
    testing::placeStructure(game, Morvathen, RocketTurret, 7, 2);
    testing::placeUnit(game, Morvathen, Tank, 2, 6);
    testing::placeUnit(game, Morvathen, Harvester, 3, 6);
    testing::placeStructure(game, Emperor, Factory, 50, 50);
    testing::placeStructure(game, Emperor, Wall, 54, 50);
    testing::placeStructure(game, Emperor, GunTurret, 55, 50);
    testing::placeUnit(game, Emperor, Trooper, 50, 55);
    testing::placeStructure(game, Mercenaries, Radar, 30, 50);
    // Set by hand, as nothing has fought: the line prints the game's counters instead of working
    // them out from the entities.
    game.kills = 3;
    game.destroyed = 2;

    EXPECT_EQ(battleStatusLine(game, "start"),
              "start ticks=0 units=2 buildings=4 walls=1 towers=2 power=-30 purpleUnits=1 purpleBases=1 kills=3 "
              "destroyed=2 result=0\n");

    // The yard is the player's last counted structure: losing it loses the battle.
    game.entities[static_cast<size_t>(yard)].hp = 0;
    // The defeat is settled in the tick, not when the hp drops, hence ticks=1 below. The two units
    // still standing do not prevent it.
    game.runTick();
    ASSERT_EQ(game.result, Defeat);
    const std::string line = battleStatusLine(game, "simulation");
    EXPECT_EQ(line,
              "simulation ticks=1 units=2 buildings=3 walls=1 towers=2 power=-30 purpleUnits=1 purpleBases=1 kills=3 "
              "destroyed=2 result=-1\n");
}

}  // namespace
}  // namespace zerl
