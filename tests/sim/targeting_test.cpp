/*
 * Checks how units and structures score, find, aim at and fire on targets. The early tests compare
 * plain functions with tables of expected numbers; the later ones set up a small battle, call a
 * Game method directly and read the outcome from the entities, the shot list or the generator.
 * Entities are named by index in order of placement, starting at 0, and -1 stands for no target.
 * Calverin is the player's house and the other houses belong to the computer, which changes what
 * may be targeted. Headings run from 0 to 255, with 0 north, 64 east and 128 south.
 */
#include "sim/targeting.h"

#include <gtest/gtest.h>

#include <iterator>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

// The index must come from placeUnit or placeStructure. Passing -1, the value for no target, would
// turn into a huge subscript through the cast.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

TEST(TargetPriority, ByTypeAndDistance) {
    struct Case {
        bool structure;
        int type, distance, priority;
    };
    // The score does not simply fall with distance: a saboteur gets 700 at 0 and 701 at 128. Unit
    // type 18, structure type 19 and type -1 must come out as 0, so a negative type has to be
    // handled too.
    const Case cases[] = {
        {false, Saboteur, 0, 700},
        {false, Saboteur, 128, 701},
        {true, Palace, 640, 133},
        {false, 18, 0, 0},
        {true, 19, 0, 0},
        {true, -1, 0, 0},
        {false, HeavyTank, 1000, 71},
        {true, Wall, 2000, 3},
        {false, Soldier, 127, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(targetPriority(c.structure, c.type, c.distance), c.priority) << c.type;
}

TEST(WeaponSounds, CueBitsByShooterAndKind) {
    // These three checks pin soundBit itself, since the table below is built with it. A sound
    // without a bit, such as 35, gives 0, and a table row made from such a sound would prove
    // little.
    EXPECT_EQ(soundBit(34), 1u);
    EXPECT_EQ(soundBit(83), 32u);
    EXPECT_EQ(soundBit(35), 0u);
    struct Case {
        int shooter, kind;
        uint32_t bits;
    };
    // The kind alone does not settle the sound: a shell is 69 from a tank, 73 from a trooper and
    // 72 from a soldier. With shooter -1 a turret rocket still has a cue, while a shell has none.
    // Two cues can be requested together, hence the combined bits.
    const Case cases[] = {
        {Tank, Shell, soundBit(69)},
        {UltraTank, SonicWave, soundBit(34)},
        {TrooperSquad, Rocket, soundBit(72) | soundBit(74)},
        {Trooper, Shell, soundBit(73)},
        {Launcher, Missile, soundBit(74)},
        {-1, TurretRocket, soundBit(74)},
        {-1, Shell, 0},
        {Ornithopter, Rocket, soundBit(72) | soundBit(74)},
        {Jeep, Shell, soundBit(73)},
        {Soldier, Shell, soundBit(72)},
    };
    for (const Case& c : cases) EXPECT_EQ(weaponSoundBits(c.shooter, c.kind), c.bits) << c.shooter << " " << c.kind;
}

// The campaign is declared before the game because members are initialised in that order and the
// game is made from the campaign.
class FindTarget : public ::testing::Test {
protected:
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
};

TEST_F(FindTarget, ComputerHousesNeverTargetOneAnother) {
    const int seeker = placeUnit(game, Emperor, Tank, 10, 10);
    placeUnit(game, Ilvex, Tank, 11, 10);
    placeStructure(game, Mercenaries, PowerPlant, 12, 12);
    // Both rivals stand within two cells, so the -1 comes from their houses and not from their
    // distance. The player's soldier is farther off than the tank beside the seeker and is still
    // picked.
    for (int mode : {0, 1}) EXPECT_EQ(game.findTarget(at(game, seeker), mode), -1);
    const int player = placeUnit(game, Calverin, Soldier, 13, 10);
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), player);
}

TEST_F(FindTarget, OrnithoptersOnlyForSomeSeekers) {
    struct Case {
        int seekerType;
        bool reveal;
        bool picks;
    };
    const Case cases[] = {
        {Soldier, false, false}, {Soldier, true, false}, {TrooperSquad, false, false}, {TrooperSquad, true, true},
        {Trooper, true, true},   {Launcher, true, true}, {Tank, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh game, so that the reveal flag and the units of the case before
        // cannot influence the search.
        Game g = makeGame(campaign.campaign(), 32);
        g.reveal = c.reveal;
        const int seeker = placeUnit(g, Calverin, c.seekerType, 10, 10);
        const int flyer = placeUnit(g, Emperor, Ornithopter, 12, 10);
        EXPECT_EQ(g.findTarget(at(g, seeker), 1), c.picks ? flyer : -1) << c.seekerType << " " << c.reveal;
    }
    // A computer trooper takes an ornithopter of the player without the map revealed.
    const int trooper = placeUnit(game, Emperor, Trooper, 10, 10);
    const int flyer = placeUnit(game, Calverin, Ornithopter, 12, 10);
    EXPECT_EQ(game.findTarget(at(game, trooper), 1), flyer);
}

// Among units in range the later index wins without a comparison of scores, so the order of
// placement is what is tested here: seeker 0, devastator 1, near soldier 2, far soldier 3.
TEST_F(FindTarget, TheHighestIndexUnitInRangeWhateverItsWorth) {
    const int seeker = placeUnit(game, Emperor, Launcher, 10, 10);
    placeUnit(game, Calverin, Devastator, 12, 10);  // worth more, lower index
    const int last = placeUnit(game, Calverin, Soldier, 13, 10);
    placeUnit(game, Calverin, Soldier, 25, 25);  // out of range
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), last);
    // Mode 0 ignores range.
    EXPECT_EQ(game.findTarget(at(game, seeker), 0), 3);
}

TEST_F(FindTarget, NeverAUnitCloserThanHalfACell) {
    const int seeker = placeUnit(game, Emperor, Tank, 10, 10);
    const int onTop = placeUnit(game, Calverin, Soldier, 10, 10);
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), -1);
    // Half a step away it counts.
    at(game, onTop).prevX = 11;
    // With 10 of 10 step ticks left the soldier is drawn at its previous cell, x 11, although its
    // own cell is still (10, 10). The search must therefore measure to the drawn position and not
    // to the cell.
    at(game, onTop).stepCountdown = at(game, onTop).stepTicks = 10;
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), onTop);
}

TEST_F(FindTarget, StructuresAgainstUnitsByScore) {
    const int seeker = placeUnit(game, Emperor, Tank, 10, 10);
    const int plant = placeStructure(game, Calverin, PowerPlant, 12, 10);
    const int soldier = placeUnit(game, Calverin, Soldier, 11, 12);
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), plant);  // 300 against 11
    // Changing the type in place keeps index and position, so only the score changes: a saboteur
    // is worth about 700 and now beats the plant's 300.
    at(game, soldier).type = Saboteur;
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), soldier);
    placeStructure(game, Calverin, Wall, 9, 10);  // walls and slabs are no targets
    placeStructure(game, Calverin, Slab, 10, 9);
    // With the plant and the saboteur at 0 hp, only the wall and the slab next to the tank are
    // alive. The -1 below thus covers two rules: the dead are skipped, and so are walls and slabs.
    at(game, plant).hp = 0;
    at(game, soldier).hp = 0;
    EXPECT_EQ(game.findTarget(at(game, seeker), 1), -1);
}

TEST(FindTargetBorder, AnOrnithopterOnTheBorderPrefersStructures) {
    CampaignFixture campaign;
    for (int x : {0, 5}) {
        Game game = makeGame(campaign.campaign(), 64);
        const int flyer = placeUnit(game, Emperor, Ornithopter, x, 20);
        const int yard = placeStructure(game, Calverin, Barracks, 30, 30);
        // The saboteur keeps the same offset from the flyer in both runs, so the border column x 0
        // is what makes the difference. Mode 0 leaves range out of it, which lets the distant
        // structure compete.
        const int saboteur = placeUnit(game, Calverin, Saboteur, x + 3, 21);
        EXPECT_EQ(game.findTarget(at(game, flyer), 0), x == 0 ? yard : saboteur) << x;
    }
}

TEST(ScanForTarget, ThePlayerFallsBackOnVisibleBuildingsInRange) {
    // The palace's centre lies beyond the tank's range, its near side within.
    CampaignFixture campaign;
    for (int seekerHouse : {Calverin, Emperor}) {
        Game game = makeGame(campaign.campaign(), 32);
        // The fallback takes only visible buildings, so the map is revealed for both houses; the
        // computer's tank must still not use it.
        game.reveal = true;
        const int tank = placeUnit(game, seekerHouse, Tank, 10, 10);
        const int palace = placeStructure(game, seekerHouse == Calverin ? Emperor : Calverin, Palace, 13, 10);
        at(game, tank).wait = 3;
        // The palace is 3 × 3, so its centre is 4 cells across and 1 down from the tank's, while
        // its nearest column is 3 cells away. The ordinary search measures to the centre and finds
        // nothing.
        EXPECT_EQ(game.findTarget(at(game, tank), 1), -1);
        game.scanForTarget(at(game, tank));
        // When the fallback succeeds, the scan stores the target, sets the wait to 12 and leaves
        // guardScan at 0. When the scan finds nothing, the wait of 3 is untouched and guardScan is
        // set to 231.
        if (seekerHouse == Calverin) {
            EXPECT_EQ(at(game, tank).target, palace);
            EXPECT_EQ(at(game, tank).wait, 12);
            EXPECT_EQ(at(game, tank).guardScan, 0);
        } else {
            EXPECT_EQ(at(game, tank).target, -1);
            EXPECT_EQ(at(game, tank).wait, 3);
            EXPECT_EQ(at(game, tank).guardScan, 231);
        }
    }
}

TEST(ScanForTarget, ALauncherTurnsAtOnce) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int launcher = placeUnit(game, Emperor, Launcher, 10, 10);
    at(game, launcher).desiredFacing = 40;
    placeUnit(game, Calverin, Tank, 10, 15);
    game.scanForTarget(at(game, launcher));
    // The tank is due south, heading 128. The launcher takes that facing within the scan itself,
    // and the turn to 40 that was still pending is dropped, or it would swing the launcher away
    // again.
    EXPECT_EQ(at(game, launcher).facing, 128);
    EXPECT_EQ(at(game, launcher).desiredFacing, -1);
}

// Puts a unit mid-step: it left `from` for its cell and has `left` of `ticks`
// step ticks to go, so it is drawn left / ticks of a cell short of its cell.
void midStep(Entity& e, Cell from, int left, int ticks) {
    e.prevX = from.x;
    e.prevY = from.y;
    e.stepCountdown = left;
    e.stepTicks = ticks;
}

// Aim vectors truncate the difference of the two positions in 1/256 cell,
// never each position: a target drawn a third or a fifth of a step off its
// cell gives the vector below, whose heading (by the cotangent table) sits on
// a threshold that one 1/256 more or less would cross. The shooter stands at
// (10, 10).
struct AimCase {
    const char* side;
    Cell target;
    Cell targetFrom;
    int left, ticks;
    FinePos vector;  // written out from the rule
    // The y axis points south, so a negative y is northward: (-426, -256) lies between west, 192,
    // and north, 256, and gives 215.
    int heading;
};
constexpr AimCase movingTargets[] = {
    {"west", {8, 9}, {9, 9}, 1, 3, {-426, -256}, 215},    // x 8 + 1/3: (8.333 - 10) × 256 = -426.7
    {"north", {11, 8}, {11, 9}, 1, 3, {256, -426}, 23},   // y 8 + 1/3
    {"east", {13, 8}, {13, 9}, 1, 5, {768, -460}, 42},    // y 8.2: (8.2 - 10) × 256 = -460.8
    {"south", {8, 13}, {9, 13}, 1, 5, {-460, 768}, 150},  // x 8.2
};

// A computer shooter at (10, 10) and the case's target of the player's, mid-step.
struct AimScene {
    // Shooter and target are indices into this scene's own game, so they stay valid when the scene
    // is returned by value.
    Game game;
    int shooter;
    int target;
};
AimScene aimScene(const CampaignFixture& campaign, int shooterType, const AimCase& c) {
    AimScene scene{makeGame(campaign.campaign(), 32), -1, -1};
    scene.shooter = placeUnit(scene.game, Emperor, shooterType, 10, 10);
    scene.target = placeUnit(scene.game, Calverin, Tank, c.target.x, c.target.y);
    midStep(at(scene.game, scene.target), c.targetFrom, c.left, c.ticks);
    return scene;
}

TEST(Aiming, ALauncherTurnsByTheTruncatedVectorToAMovingTarget) {
    CampaignFixture campaign;
    for (const AimCase& c : movingTargets) {
        // Checks the table row itself first. If the vector and the heading did not belong
        // together, a failure further down would say nothing about aiming.
        ASSERT_EQ(headingTo(c.vector.x, c.vector.y), c.heading) << c.side;
        AimScene s = aimScene(campaign, Launcher, c);
        s.game.scanForTarget(at(s.game, s.shooter));
        ASSERT_EQ(at(s.game, s.shooter).target, s.target) << c.side;
        EXPECT_EQ(at(s.game, s.shooter).facing, c.heading) << c.side;
        // The facing error measures the same vector.
        at(s.game, s.shooter).facing = 0;
        // The error is signed, and the shorter way round decides the sign. From facing 0, heading
        // 23 is +23, while 215 is 215 - 256 = -41, a turn the other way.
        EXPECT_EQ(s.game.facingError(at(s.game, s.shooter)), c.heading < 128 ? c.heading : c.heading - 256) << c.side;
    }
}

TEST(Aiming, ATankTurretAimsByTheTruncatedVector) {
    CampaignFixture campaign;
    for (const AimCase& c : movingTargets) {
        AimScene s = aimScene(campaign, Tank, c);
        // The target is set by hand, so the turret's aim is tested without a scan choosing it.
        at(s.game, s.shooter).target = s.target;
        s.game.updateTankTurret(s.shooter);
        EXPECT_EQ(at(s.game, s.shooter).turretTargetFacing, c.heading) << c.side;
    }
    // The tank itself on the move, toward a standing target; the last aims at
    // the centre of a 2 × 2 building, half a cell in from its corner.
    struct Case {
        const char* side;
        Cell from;
        int left, ticks;
        Cell target;
        bool building;
        FinePos vector;
        int heading;
    };
    // Here the shooter's position carries the fraction and the same rule must hold. In the first
    // row, cutting 10 + 1/3 to 2645 before subtracting would give 3072 - 2645 = 427, not 426. For
    // the building, y is (11.5 - 10) × 256 = 384 with no remainder.
    const Case cases[] = {
        {"east", {11, 10}, 1, 3, {12, 9}, false, {426, -256}, 41},        // x 10 + 1/3: (12 - 10.333) × 256 = 426.7
        {"south", {10, 11}, 1, 3, {11, 12}, false, {256, 426}, 105},      // y 10 + 1/3
        {"west", {10, 11}, 1, 5, {7, 12}, false, {-768, 460}, 170},       // y 10.2: (12 - 10.2) × 256 = 460.8
        {"north", {11, 10}, 1, 5, {12, 7}, false, {460, -768}, 22},       // x 10.2
        {"a building", {11, 10}, 1, 5, {10, 11}, true, {76, 384}, 120},   // (10.5 - 10.2) × 256 = 76.8
    };
    for (const Case& c : cases) {
        ASSERT_EQ(headingTo(c.vector.x, c.vector.y), c.heading) << c.side;
        Game game = makeGame(campaign.campaign(), 32);
        const int tank = placeUnit(game, Emperor, Tank, 10, 10);
        midStep(at(game, tank), c.from, c.left, c.ticks);
        at(game, tank).target = c.building ? placeStructure(game, Calverin, PowerPlant, c.target.x, c.target.y)
                                           : placeUnit(game, Calverin, Tank, c.target.x, c.target.y);
        game.updateTankTurret(tank);
        EXPECT_EQ(at(game, tank).turretTargetFacing, c.heading) << c.side;
    }
}

// A shot's heading runs from the shooter's cell centre to the target's, so
// where a moving target is drawn plays no part in it.
TEST(Aiming, AShotLeavesTowardTheTargetsCellWhereverItIsDrawn) {
    CampaignFixture campaign;
    // The order must match movingTargets, as both arrays are read with the same index. The vectors
    // come from whole cells: the west target at (8, 9) is (-2, -1) cells away, hence (-512, -256).
    const int headings[] = {211, 19, 40, 152};  // of (-512, -256), (256, -512), (768, -512), (-512, 768)
    for (size_t i = 0; i < std::size(movingTargets); ++i) {
        AimScene s = aimScene(campaign, Launcher, movingTargets[i]);
        // Spawning the shot also turns the launcher to the shot's heading, which is where the test
        // reads it. For the west case that is 211, whereas aiming at the drawn position gives 215.
        s.game.spawnShot(s.shooter, s.target, Missile, 10);
        EXPECT_EQ(at(s.game, s.shooter).facing, headings[i]) << movingTargets[i].side;
    }
}

class FireWeapon : public ::testing::Test {
protected:
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);

    // Places the shooter and then an enemy tank on the same row, so in an empty game they are 0
    // and 1. The distance is handed to fireWeapon in whole cells and has to agree with the
    // placement. Returns the shooter's index, also when the shot was refused.
    int fireAt(int shooterType, bool structure, int distance, bool sodrin = false) {
        const int shooter = structure ? placeStructure(game, Calverin, shooterType, 5, 10)
                                      : placeUnit(game, Calverin, shooterType, 5, 10);
        at(game, shooter).sodrin = sodrin;
        const int target = placeUnit(game, Emperor, Tank, 5 + distance, 10);
        game.fireWeapon(shooter, target, distance);
        return shooter;
    }
};

TEST_F(FireWeapon, WeaponChoiceByShooter) {
    struct Case {
        int type;
        bool structure;
        bool sodrin;
        int distance;
        int kind;
        int damage;
    };
    // Distance picks the weapon for troopers and rocket turrets: a shell at 2, a rocket at 3 or
    // more in these rows. The native's rocket combines both damage rules: 60 less a quarter is 45.
    const Case cases[] = {
        {TrooperSquad, false, false, 3, Rocket, 15},  // 20 less a quarter
        {TrooperSquad, false, false, 2, Shell, 20},
        {Trooper, false, true, 3, Rocket, 45},  // natives hit four times as hard
        {Trooper, false, true, 2, Shell, 60},
        {Tank, false, false, 4, Shell, 25},
        {UltraTank, false, false, 4, SonicWave, 60},
        {Launcher, false, false, 4, Missile, 75},
        {GunTurret, true, false, 4, Shell, 20},
        {RocketTurret, true, false, 4, TurretRocket, 30},
        {RocketTurret, true, false, 2, Shell, 20},
    };
    for (const Case& c : cases) {
        // A fresh game empties the shot list and restores the ten slots, which the checks on
        // shots[0] and on the slot count rely on.
        game = makeGame(campaign.campaign(), 32);
        const int shooter = fireAt(c.type, c.structure, c.distance, c.sodrin);
        ASSERT_EQ(game.shots.size(), 1u) << c.type;
        EXPECT_EQ(game.shots[0].kind, c.kind) << c.type;
        EXPECT_EQ(game.shots[0].damage, c.damage) << c.type;
        EXPECT_EQ(game.shots[0].shooter, shooter);
        // A structure starts its reload with the shot, carries no pending mark and leaves all ten
        // slots free. A unit keeps the mark after firing and uses up one slot.
        if (c.structure) {
            const int reload = at(game, shooter).reload;
            if (c.kind == TurretRocket) {
                EXPECT_GE(reload, 76);
                EXPECT_LE(reload, 90);
            } else {
                EXPECT_EQ(reload, 60);
            }
            EXPECT_FALSE(at(game, shooter).firePending);
            EXPECT_EQ(game.shotSlots, 10);
        } else {
            EXPECT_TRUE(at(game, shooter).firePending);
            EXPECT_EQ(game.shotSlots, 9);
        }
    }
}

TEST_F(FireWeapon, AQuickSecondShotThenTwiceTheReload) {
    const int tank = fireAt(HeavyTank, false, 3);
    Entity& e = at(game, tank);
    // Barrel 1 means the first shot of a pair is out and the second follows after a short reload
    // of 5 or 6. The second shot sets barrel back to 0 and brings the long reload.
    EXPECT_EQ(e.barrel, 1);
    EXPECT_TRUE(e.reload == 5 || e.reload == 6);
    // The mark and the reload are cleared by hand because no ticks run here; the pending mark
    // alone would block the second shot.
    e.firePending = false;
    e.reload = 0;
    // Index 1 is the enemy tank that fireAt placed after the shooter.
    game.fireWeapon(tank, 1, 3);
    EXPECT_EQ(at(game, tank).barrel, 0);
    EXPECT_TRUE(at(game, tank).reload == 90 || at(game, tank).reload == 91);
    // Below half health there is no quick shot.
    at(game, tank).firePending = false;
    at(game, tank).hp = 100;
    game.fireWeapon(tank, 1, 3);
    EXPECT_EQ(at(game, tank).barrel, 0);
    EXPECT_GE(at(game, tank).reload, 90);
}

TEST_F(FireWeapon, UnderOrdersItFirstRequestsAnAim) {
    const int launcher = placeUnit(game, Calverin, Launcher, 5, 10);
    const int target = placeUnit(game, Emperor, Tank, 5, 14);
    at(game, launcher).moveOrdered = true;
    at(game, launcher).target = target;
    at(game, launcher).facing = 64;  // a quarter turn off
    game.fireWeapon(launcher, target, 4);
    EXPECT_TRUE(game.shots.empty());
    // The first call only records the request on the launcher. The target is due south at 128 and
    // the launcher faces 64, so it also gets a wait for the turn.
    EXPECT_EQ(at(game, launcher).aimTicks, 98);
    EXPECT_TRUE(at(game, launcher).firePending);
    EXPECT_EQ(at(game, launcher).wait, 5);  // it has to turn first
    // The pending mark blocks any further order to fire.
    at(game, launcher).aimTicks = 5;
    // No shot comes out although aimTicks has changed, because the mark from the first call is
    // still set.
    game.fireWeapon(launcher, target, 4);
    EXPECT_TRUE(game.shots.empty());
}

TEST_F(FireWeapon, TheEleventhShotInFlightIsRefused) {
    for (int i = 0; i < 10; ++i) {
        Shot s;
        s.kind = Missile;
        // A shot counts as in flight while elapsed is below duration, so these ten fill the limit.
        s.duration = 20;
        game.shots.push_back(s);
    }
    EXPECT_FALSE(game.canLaunchShot());
    const int tank = fireAt(Tank, false, 3);
    EXPECT_EQ(game.shots.size(), 10u);
    // A refused shot still leaves the pending mark but starts no reload.
    EXPECT_TRUE(at(game, tank).firePending);
    EXPECT_EQ(at(game, tank).reload, 0);
    // Delayed blasts and finished flights do not count.
    game.shots[0].delayed = true;
    // Elapsed 20 of 20 is a finished flight. With the delayed shot also left out, eight of the ten
    // still count.
    game.shots[1].elapsed = 20;
    EXPECT_TRUE(game.canLaunchShot());
    at(game, tank).firePending = false;
    game.fireWeapon(tank, 1, 3);
    // The list may grow past ten entries, since the limit applies to shots in flight and not to
    // the size of the list.
    EXPECT_EQ(game.shots.size(), 11u);
}

TEST_F(FireWeapon, UnitsNeedAShotSlot) {
    game.shotSlots = 0;
    const int soldier = fireAt(Soldier, false, 1);
    EXPECT_TRUE(game.shots.empty());
    EXPECT_TRUE(at(game, soldier).firePending);
    fireAt(GunTurret, true, 2);
    EXPECT_EQ(game.shots.size(), 1u);  // structures do not use slots
}

TEST(TankTurret, TurnsFourATickAndFiresWhenOnTarget) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int tank = placeUnit(game, Emperor, Tank, 10, 10);
    const int target = placeUnit(game, Calverin, Soldier, 13, 10);
    at(game, tank).turretFacing = 48;
    at(game, tank).target = target;
    at(game, tank).mode = Hunt;
    // From 48 to 64 at 4 a tick takes four ticks. The shot leaves in the same tick in which the
    // turret reaches 64, not one tick later.
    for (int facing : {52, 56, 60}) {
        game.updateTankTurret(tank);
        EXPECT_EQ(at(game, tank).turretFacing, facing);
        EXPECT_EQ(at(game, tank).turretTurn, 4);
        EXPECT_TRUE(game.shots.empty());
    }
    game.updateTankTurret(tank);
    EXPECT_EQ(at(game, tank).turretFacing, 64);
    ASSERT_EQ(game.shots.size(), 1u);
    EXPECT_EQ(game.shots[0].facing, 64);
    // A guard that is pausing holds its fire.
    Game guard = makeGame(campaign.campaign(), 32);
    const int g = placeUnit(guard, Emperor, Tank, 10, 10);
    placeUnit(guard, Calverin, Soldier, 13, 10);
    // The turret already points at the soldier, so only the guard's wait of 3 can be what holds
    // the fire.
    at(guard, g).turretFacing = 64;
    at(guard, g).target = 1;
    at(guard, g).mode = Guard;
    at(guard, g).wait = 3;
    guard.updateTankTurret(g);
    EXPECT_TRUE(guard.shots.empty());
}

TEST(SpecialCountdown, TheSelfDestructBlastsSevenRingsAtOnce) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.rng = 0x2468ac;
    const int palace = placeStructure(game, Emperor, Palace, 9, 9);  // 3 × 3 around the blast
    const int devastator = placeUnit(game, Calverin, Devastator, 10, 10);
    // The expected damage is worked out on a copy of the generator, so the game's own still starts
    // from the seed. The draws have to be repeated in the game's order, including the ones whose
    // values are not used here.
    uint32_t rng = game.rng;
    int total = 25 + Rng24::below(rng, 26);
    int sum = 0;
    for (int ring = 0; ring < 7; ++ring) {
        // The sum carries over from ring to ring, so ring 3 does the damage of three draws
        // together. At most the total is 50 + 25 × 28 = 750, which leaves the palace standing with
        // its 1000 hp and makes the subtraction exact.
        sum += 10 + Rng24::below(rng, 16);
        for (int draw = 0; draw < 4; ++draw) Rng24::below(rng, draw % 2 == 0 ? 8 : 2);
        total += sum;
    }
    game.selected = devastator;
    game.endSpecialCountdown(devastator);
    // Equal generator states show that the blast made the same draws as the loop above, neither
    // more nor fewer.
    EXPECT_EQ(game.rng, rng);
    EXPECT_EQ(at(game, devastator).hp, 0);
    EXPECT_EQ(game.selected, -1);
    EXPECT_EQ(game.soundRequest, 7);
    EXPECT_EQ(at(game, palace).hp, 1000 - total);
    ASSERT_EQ(game.shots.size(), 8u);
    EXPECT_TRUE(game.shots[0].killEffect);
    for (int ring = 1; ring <= 7; ++ring) {
        // The damage is already done, but the effects start one after another: ring 1 begins at -2
        // and ring 7 at -14. Entry 0 is the kill effect, so rings are counted from 1.
        EXPECT_EQ(game.shots[static_cast<size_t>(ring)].elapsed, -2 * ring);
        EXPECT_TRUE(game.shots[static_cast<size_t>(ring)].delayed);
    }
}

TEST(SpecialCountdown, AMobileBaseThatCannotDeployStaysAUnit) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int base = placeUnit(game, Calverin, MobileBase, 10, 10);  // on sand
    game.endSpecialCountdown(base);
    EXPECT_TRUE(game.commandFailed);
    // A failed deployment must cost nothing: the base keeps full health, and the single entity
    // shows that no structure was added.
    EXPECT_EQ(at(game, base).hp, game.statsOf(at(game, base)).maxHp);
    EXPECT_EQ(game.entities.size(), 1u);
}

}  // namespace
}  // namespace zerl
