#pragma once
// The battlefields that the combat, impact, repair and weapons fixtures stage
// on a loaded mission, without any drawing: the drivers capture them, and the
// tests check the staging on the built campaign.

#include <array>
#include <string_view>

#include "sim/cells.h"
#include "sim/game.h"

namespace zerl {

// The mission loaded with its battlefield cleared: no entities, scripted
// events or teams, every house record at its defaults, the map revealed.
void clearFixtureGame(Game& game, int house, int mission);

// Every cell set to one terrain code, with no spice left anywhere.
void fillFixtureTerrain(Game& game, uint8_t terrain);

// The combat fixture's assault on house 0's power plant (house 1, mission 6).
struct CombatStage {
    int powerPlant = -1;
    int turret = -1;
    int tank = -1;
    int attacker = -1;  // the house-1 tank that the turret and the tank fire at
    int jeep = -1;
};
CombatStage stageCombatFixture(Game& game);

// The combat fixture's last steps: the clip runs this many, the stills stop
// by this one at the latest, and the collapse may come no later than this.
inline constexpr int combatClipSteps = 110;
inline constexpr int collapseTestSteps = 155;
inline constexpr int latestCollapseStep = combatClipSteps - 25;

// The impact fixture: house 1's tank S shelling house 0's power plant and
// two tanks with shells and missiles, every shot resolved at once.
struct ImpactStage {
    int shooter = -1;
    int powerPlant = -1;
};
ImpactStage stageImpactFixture(Game& game);

// The repair fixture's four half-wrecked house-0 buildings, each put into
// repair through the hold toggle: yard, radar, gun turret, rocket turret.
// Throws "Repair did not start" when a repair does not begin.
std::array<int, 4> stageRepairFixture(Game& game);

// The empty rock map of the weapons fixture: house 0, mission 9, cleared,
// all rock, a house-0 yard at (15, 30) and the clock started.
void resetWeaponsGame(Game& game);

// Broken paving: a house-0 power plant on a row of slabs and missiles from
// house 1 resolved onto the bare slabs beside it. Returns the power plant.
int stagePavingScene(Game& game);

// A house-0 starport at (22, 29), with the radar that a mobile base needs out
// of view to the west, and with the palace flag a palace beside it. Returns
// the starport.
int stageStarportScene(Game& game, bool withPalace);

// One row of a weapon group: a shooter of house 0 on (22, 28 + row) and a
// house-1 tank `distance` cells east of it.
struct WeaponRow {
    std::string_view caption;
    int type = 0;
    bool structure = false;
    bool sodrin = false;
    int distance = 0;
    int kind = 0;
};

struct WeaponGroup {
    std::string_view name;
    int ticks = 0;  // flown between the launch and the flight pictures
    std::array<WeaponRow, 4> rows;
};

// Captions are the system's own texts.
inline constexpr std::array<WeaponGroup, 6> weaponGroups = {{
    {"rifles",
     2,
     {{{"ПЕХОТА", InfantrySquad, false, false, 2, Shell},
       {"СОЛДАТ", Soldier, false, false, 2, Shell},
       {"НАЁМНИКИ", TrooperSquad, false, false, 2, Shell},
       {"НАЁМНИК", Trooper, false, false, 2, Shell}}}},
    {"troopers",
     4,
     {{{"НАЁМНИКИ", TrooperSquad, false, false, 3, Rocket},
       {"НАЁМНИК", Trooper, false, false, 3, Rocket},
       {"СОДРИНЫ", TrooperSquad, false, true, 3, Rocket},
       {"СОДРИН", Trooper, false, true, 3, Rocket}}}},
    {"vehicles",
     3,
     {{{"МОТОЦИКЛ", Motorcycle, false, false, 3, Shell},
       {"МОТОЦИКЛ 2", Motorcycle2, false, false, 3, Shell},
       {"ДЖИП", Jeep, false, false, 3, Shell},
       {"ПТИЦЕЛЁТ", Ornithopter, false, false, 4, Rocket}}}},
    {"armor",
     3,
     {{{"ТАНК", Tank, false, false, 4, Shell},
       {"ТЯЖ. ТАНК", HeavyTank, false, false, 4, Shell},
       {"ДЕВАСТАТОР", Devastator, false, false, 4, Shell},
       {"УЛЬТРАТАНК", UltraTank, false, false, 4, SonicWave}}}},
    {"rockets",
     5,
     {{{"ЗЕНИТКА", Launcher, false, false, 4, Missile},
       {"ДЕВИАТОР", Deviator, false, false, 4, GasMissile},
       {"Р-БАШНЯ", RocketTurret, true, false, 4, TurretRocket},
       {"ПТИЦЕЛЁТ", Ornithopter, false, false, 4, Rocket}}}},
    {"turrets",
     2,
     {{{"БАШНЯ", GunTurret, true, false, 4, Shell},
       {"Р-БАШНЯ ВБЛИЗИ", RocketTurret, true, false, 2, Shell},
       {"СОДРИНЫ", TrooperSquad, false, true, 2, Shell},
       {"СОДРИН", Trooper, false, true, 2, Shell}}}},
}};

// The first row's cell; row k stands k cells lower.
inline constexpr Cell weaponRowCell{22, 28};

// Stages the group's rows on the current battlefield and fires each once;
// rngAtReset is the generator as the battlefield was reset, restored before
// every scattering shot so that its scatter is the same in every run.
// Throws "Weapon mismatch for <caption>" when a row's newest shot is not
// its shooter's or not of the expected kind.
void fireWeaponGroup(Game& game, const WeaponGroup& group, uint32_t rngAtReset);

}  // namespace zerl
