// The fixtures' staging on the built campaign: the combat assault brings the
// power plant down early enough, every weapon row fires its kind, the repairs
// start, the impacts land, and the starport sells the mission's mobile base.
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>

#include "capture/fixture_staging.h"
#include "data/built_campaign.h"
#include "sim/game.h"

namespace zerl {
namespace {

using testing::builtCampaign;

// The index must be valid: -1, which game.selected uses for no selection, would turn into a huge
// one. The reference points into the game's own entities, so look an entity up again after a tick
// instead of keeping it.
const Entity& at(const Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// The first step after which the power plant has no hit points, -1 when it
// stands through the clip.
int collapseStep(Game& game, const CombatStage& stage) {
    // Steps count from 1, so a result of 1 means the plant fell in the very first tick. The game
    // is left at the step of the collapse, not at the end of the clip.
    for (int step = 1; step <= combatClipSteps; ++step) {
        game.runTick();
        // Less than 1 rather than equal to 0, so a hit that takes the hit points below zero counts
        // as well.
        if (at(game, stage.powerPlant).hp < 1) return step;
    }
    return -1;
}

TEST(CombatFixture, StagesTheAssaultOnThePowerPlant) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    const CombatStage stage = stageCombatFixture(game);
    EXPECT_EQ(game.playerHouse, Calverin);
    EXPECT_TRUE(game.events.empty());
    EXPECT_TRUE(game.reveal);
    EXPECT_EQ(game.selected, -1);

    const Entity& plant = at(game, stage.powerPlant);
    EXPECT_TRUE(plant.isStructure && plant.type == PowerPlant && plant.house == Morvathen);
    EXPECT_EQ(plant.cell(), (Cell{26, 29}));
    EXPECT_EQ(plant.hp, 180);
    EXPECT_EQ(at(game, stage.tank).hp, 112);
    // The turret and the tank on the defending side aim at the same attacker.
    EXPECT_EQ(at(game, stage.turret).target, stage.attacker);
    EXPECT_EQ(at(game, stage.turret).reload, 8);
    EXPECT_EQ(at(game, stage.tank).target, stage.attacker);
    EXPECT_EQ(at(game, stage.tank).reload, 11);

    // Launcher, heavy tank, ultra tank and tank, in that order after the tank H.
    struct Attacker {
        int type;
        Cell cell;
        int target;
        int reload;
    };
    // In the order the attackers are created, because the loop finds them by index and not by
    // type.
    const Attacker attackers[] = {{Launcher, {22, 29}, stage.powerPlant, 6},
                                  {HeavyTank, {22, 30}, stage.powerPlant, 10},
                                  {UltraTank, {20, 31}, stage.turret, 21},
                                  {Tank, {22, 32}, stage.tank, 3}};
    for (size_t i = 0; i < std::size(attackers); ++i) {
        // The four attackers directly follow the tank in the entity list, from tank + 1 for the
        // launcher to tank + 4 for the last tank. Staging another entity between them would shift
        // every row.
        const Entity& e = at(game, stage.tank + 1 + static_cast<int>(i));
        EXPECT_EQ(e.house, Calverin) << i;
        EXPECT_EQ(e.type, attackers[i].type) << i;
        EXPECT_EQ(e.cell(), attackers[i].cell) << i;
        EXPECT_EQ(e.target, attackers[i].target) << i;
        EXPECT_EQ(e.reload, attackers[i].reload) << i;
        EXPECT_EQ(e.facing, 64) << i;
    }
    const Entity& jeep = at(game, stage.jeep);
    EXPECT_TRUE(jeep.moveOrdered);
    EXPECT_EQ(jeep.destination(), (Cell{26, 33}));
    // Four slabs lie under the power plant.
    for (Cell c : {Cell{26, 29}, Cell{27, 29}, Cell{26, 30}, Cell{27, 30}}) EXPECT_GE(game.slabAt(c), 0);
}

TEST(CombatFixture, ThePowerPlantFallsEarlyEnoughForTheDebris) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    const CombatStage stage = stageCombatFixture(game);
    const int step = collapseStep(game, stage);
    // This must stop the test, because the -1 of a plant that still stands would pass the upper
    // bound below.
    ASSERT_GT(step, 0) << "the power plant stands through the clip";
    EXPECT_LE(step, latestCollapseStep);
    // Stores the step in the test report, so a collapse creeping towards the limit can be noticed
    // while the test still passes.
    RecordProperty("collapseStep", step);
}

TEST(CombatFixture, RunsTheSameAssaultEveryTime) {
    REQUIRE_BUILT_CAMPAIGN();
    Game first(builtCampaign());
    Game second(builtCampaign());
    const CombatStage stage = stageCombatFixture(first);
    // The second stage is not kept: the same staging gives the same indexes, so the first one
    // serves both games.
    stageCombatFixture(second);
    // Also moves both games on to their collapse, so the comparison below covers the whole fight
    // and not just the staging.
    EXPECT_EQ(collapseStep(first, stage), collapseStep(second, stage));
    // The casts choose the comparison of the GameState base, leaving out whatever Game adds to it.
    EXPECT_TRUE(static_cast<const GameState&>(first) == static_cast<const GameState&>(second));
}

TEST(ImpactFixture, ResolvesEightShotsOnSandAndRock) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    const ImpactStage stage = stageImpactFixture(game);
    EXPECT_EQ(game.terrain[static_cast<size_t>(game.cellIndex({21, 30}))], 127);
    EXPECT_EQ(game.terrain[static_cast<size_t>(game.cellIndex({22, 30}))], 143);
    EXPECT_TRUE(game.teams.empty());

    int placed = 0;
    int shells = 0;
    for (const Shot& s : game.shots) {
        // Other kinds of shot may be in flight too and are not counted.
        if (s.kind != Shell && s.kind != Missile) continue;
        ++placed;
        shells += s.kind == Shell;
        EXPECT_EQ(s.shooter, stage.shooter);
        EXPECT_EQ(s.damage, s.kind == Shell ? 38 : 112);
        EXPECT_NE(s.impact, 0) << "every record is resolved";
    }
    // Eight placed shots of which four are shells leave exactly four missiles.
    EXPECT_EQ(placed, 8);
    EXPECT_EQ(shells, 4);
    // The power plant's own hit, on rock east of x 22, leaves a crater beside it.
    EXPECT_NE(game.marks[static_cast<size_t>(game.cellIndex({22, 29}))].kind, NoMark);
}

TEST(RepairFixture, PutsFourHalfWreckedBuildingsIntoRepair) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    const std::array<int, 4> buildings = stageRepairFixture(game);
    // The same order in which stageRepairFixture returns its indexes.
    const int types[4] = {ConstructionYard, Radar, GunTurret, RocketTurret};
    for (size_t i = 0; i < buildings.size(); ++i) {
        const Entity& e = at(game, buildings[i]);
        EXPECT_EQ(e.type, types[i]);
        EXPECT_TRUE(e.repairing);
        // An integer division, so an odd maximum rounds down.
        EXPECT_EQ(e.hp, game.statsOf(e).maxHp / 2);
    }
}

TEST(WeaponsFixture, EveryRowFiresItsKind) {
    REQUIRE_BUILT_CAMPAIGN();
    for (const WeaponGroup& group : weaponGroups) {
        // A new game for each group, so that the shots counted below all come from this one.
        Game game(builtCampaign());
        resetWeaponsGame(game);
        EXPECT_TRUE(game.started);
        ASSERT_NO_THROW(fireWeaponGroup(game, group, game.rng)) << group.name;
        int fired = 0;
        // Depends on the order of the shot kinds: those from PalaceMissile to SonicWave must stay
        // together, and a kind added outside that range would not be counted.
        for (const Shot& s : game.shots) fired += s.kind >= PalaceMissile && s.kind <= SonicWave;
        EXPECT_GE(fired, 4) << group.name;
    }
}

TEST(WeaponsFixture, NamesTheRowWhoseWeaponDiffers) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    resetWeaponsGame(game);
    // A copy, so the wrong kind set below does not reach the shared table that other tests read.
    WeaponGroup group = weaponGroups[0];
    group.rows[1].kind = Missile;
    try {
        fireWeaponGroup(game, group, game.rng);
        FAIL() << "no mismatch reported";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Weapon mismatch for СОЛДАТ");
    }
}

TEST(WeaponsFixture, ScattersRocketsTheSameWayEveryRun) {
    REQUIRE_BUILT_CAMPAIGN();
    const WeaponGroup& rockets = weaponGroups[4];
    Game first(builtCampaign());
    Game second(builtCampaign());
    resetWeaponsGame(first);
    resetWeaponsGame(second);
    // Taken before anything else draws, as it is the value both games are given for the
    // scattering.
    const uint32_t atReset = first.rng;
    // Other draws on the way to the scattering shots change nothing.
    second.rng ^= 0x5A5A5A;
    // Both calls receive the reset value although the games' own generators now differ, so equal
    // steering shows that the scatter follows the argument and not game.rng.
    fireWeaponGroup(first, rockets, atReset);
    fireWeaponGroup(second, rockets, atReset);
    ASSERT_EQ(first.shots.size(), second.shots.size());
    int scattering = 0;
    for (size_t i = 0; i < first.shots.size(); ++i) {
        if (first.shots[i].kind != Missile && first.shots[i].kind != GasMissile) continue;
        ++scattering;
        EXPECT_EQ(first.shots[i].steering, second.shots[i].steering) << i;
    }
    // Without this count the loop would also pass if no scattering shot had been fired at all.
    EXPECT_EQ(scattering, 2);
}

TEST(WeaponsFixture, TheStarportSellsTheMissionsMobileBase) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    resetWeaponsGame(game);
    const int starport = stageStarportScene(game, false);
    // Checked before buying, so that an empty stock is told apart from a purchase refused for
    // another reason.
    EXPECT_GE(game.starportStock[MobileBase], 1);
    EXPECT_TRUE(game.startProduction(starport, MobileBase)) << "credits " << game.credits;
    // Must stop the test on failure, because the next line reads the first transport.
    ASSERT_EQ(game.transports.size(), 1u);
    EXPECT_EQ(game.transports[0].queued.back(), MobileBase);
}

TEST(WeaponsFixture, PavingBreaksUnderTheMissiles) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game(builtCampaign());
    resetWeaponsGame(game);
    const int plant = stagePavingScene(game);
    EXPECT_EQ(at(game, plant).hp, game.statsOf(at(game, plant)).maxHp);
    int broken = 0;
    for (const CellMark& m : game.marks) broken += m.kind == BrokenPaving;
    EXPECT_EQ(broken, 4);
    // The mark's counter starts at 0 for the first hit, so two hits on the cell leave 1.
    EXPECT_EQ(game.marks[static_cast<size_t>(game.cellIndex({25, 29}))].a, 1) << "the second hit counts";
    // The slabs under the power plant hold.
    EXPECT_GE(game.slabAt({23, 29}), 0);
}

}  // namespace
}  // namespace zerl
