/*
 * Exercises the computer-controlled houses of the simulation: what a factory may build, how a
 * house is woken, how its factories and construction yard work, how its units gather into teams,
 * and how upkeep, repairs and harvester replacement treat it. Nearly every test builds an Arena,
 * sets the tick, the random state or a house record by hand, calls one step of the game directly
 * and reads the entities back by index. The tests named ComputerOpponents run whole ticks instead,
 * so that the same steps meet in their real order. Expected random draws are worked out beside the
 * game on a copy of its generator state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/game.h"
#include "sim/opponents.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;
using testing::runTicks;
using testing::StatsRecord;

// Terrain values handed to paintTerrain. Both sides build on rock; boulders are ground that a
// soldier may cross and a tank may not, which the last placement test relies on.
constexpr uint8_t rock = 133;
constexpr uint8_t boulders = 100;

// Looks an entity up afresh by its index. Adding an entity may move the others in memory, so the
// tests keep indices and call this again after a step instead of holding a reference across it.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Packs type numbers into a mask with bit t set for type t, so bits({1, 3}) is 2 + 8 = 10. Every
// type must lie between 0 and 31, since a larger shift of a 32-bit value is undefined. A type
// listed twice does no harm.
uint32_t bits(std::initializer_list<int> types) {
    uint32_t set = 0;
    for (int t : types) set |= 1u << t;
    return set;
}

// The generator state after n steps from the given one.
uint32_t stepped(uint32_t state, int n) {
    // The byte itself is thrown away; only the advance of the state matters. The state is a
    // by-value parameter, so the caller's seed stays as it was and can be reused.
    for (int i = 0; i < n; ++i) Rng24::nextByte(state);
    return state;
}

// Quick infantry so that a few hundred ticks see units come out.
void quickInfantry(std::vector<StatsRecord>& r) {
    // A job's length is buildTime * 256, so a build time of 2 makes 512 units of work.
    for (int type : {InfantrySquad, Soldier, Trooper}) r[static_cast<size_t>(type)].buildTime = 2;
}

// A 32-cell map: the player's rock in the top-left corner with his yard at
// (2, 2), the computer's rock in the bottom-right corner; the Emperor has
// credits and a unit limit but has not met the player.
struct Arena {
    // Declared before the game on purpose: members are built in this order, and the game is made
    // from this campaign and goes on reading its stats through a pointer. Swapping the two would
    // hand the game an unbuilt campaign.
    CampaignFixture campaign;
    Game game;
    int playerYard = -1;
    // The tweak edits the stats records before the game exists, so everything placed below already
    // sees the changed values.
    explicit Arena(int mission = 2, int playerHouse = Calverin, const CampaignFixture::Tweak& tweak = {})
        : campaign(tweak), game(makeGame(campaign.campaign(), 32, playerHouse)) {
        game.mission = mission;
        // Position, then width and height: the first patch covers cells 0 to 11 both ways, the
        // second 16 to 31. Cells outside the two patches keep the terrain that makeGame gave them.
        paintTerrain(game, 0, 0, 12, 12, rock);
        paintTerrain(game, 16, 16, 16, 16, rock);
        playerYard = placeStructure(game, playerHouse, ConstructionYard, 2, 2);
        game.houses[Emperor].credits = 1000;
        game.houses[Emperor].unitLimit = 20;
    }
    int enemy(int type, int x, int y) { return placeStructure(game, Emperor, type, x, y); }
    // Leaves a destroyed structure in the entity list without going through damageEntity. Nothing
    // is entered in the house's rebuild slots and the house is not woken, so a test that wants a
    // rebuild has to fill the slot itself.
    int dead(int house, int type, int x, int y) {
        const int index = placeStructure(game, house, type, x, y);
        at(game, index).hp = 0;
        return index;
    }
};

// Checks the option mask as a pure function of its six inputs, with no game involved. Many rows
// differ from a neighbour in one input, so a failing label points at a single rule.
TEST(ProductionOptions, FollowTypeHouseMissionAndLevel) {
    struct Case {
        std::string label;
        int structure;
        int house;
        int mission;
        int playerHouse;
        // Bit mask of structure types, built with bits() like the options but numbered by
        // structure.
        uint32_t owned;
        int level;
        uint32_t options;
    };
    const uint32_t radar = bits({Radar});
    const uint32_t radarAndHighTech = bits({Radar, HighTechFactory});
    // The upgraded factory shows how the conditions combine. In mission 4 with a radar and level 1
    // it offers tanks and mobile bases; without the radar both go, at level 0 only the mobile base
    // goes. The heaviest unit depends on the high-tech factory alone: the Emperor with that but no
    // radar still gets the Devastator, while launchers, tanks and heavy tanks drop out.
    const Case cases[] = {
        {"barracks: soldiers", Barracks, Calverin, 2, Morvathen, 0, 0, bits({Soldier})},
        {"barracks with the level: squads too", Barracks, Calverin, 2, Morvathen, 0, 1, bits({InfantrySquad, Soldier})},
        {"the Emperor's barracks add troopers", Barracks, Emperor, 2, Calverin, 0, 0, bits({Soldier, Trooper})},
        {"house 0's trooper barracks", TrooperBarracks, Morvathen, 4, Calverin, 0, 1, bits({TrooperSquad, Trooper})},
        {"house 2's trooper barracks", TrooperBarracks, Ilvex, 4, Calverin, 0, 0,
         bits({InfantrySquad, Soldier, Trooper})},
        {"the Emperor's trooper barracks", TrooperBarracks, Emperor, 4, Calverin, 0, 1, bits({Soldier, Trooper})},
        {"anyone else's trooper barracks", TrooperBarracks, Mercenaries, 4, Calverin, 0, 1, bits({Soldier})},
        {"no aircraft before mission 5", HighTechFactory, Emperor, 4, Calverin, radar, 1, 0},
        {"carryalls from mission 5", HighTechFactory, Emperor, 5, Calverin, radar, 1, bits({Carryall})},
        {"ornithopters from mission 7 with the level", HighTechFactory, Emperor, 7, Calverin, 0, 1,
         bits({Carryall, Ornithopter})},
        {"no ornithopters without the level", HighTechFactory, Morvathen, 7, Calverin, 0, 0, bits({Carryall})},
        {"house 0's factory has no motorcycle", Factory, Morvathen, 2, Calverin, radar, 1, 0},
        {"house 1's factory: motorcycle and jeep", Factory, Calverin, 3, Morvathen, radar, 1, bits({Motorcycle, Jeep})},
        {"house 2's factory without the level", Factory, Ilvex, 3, Morvathen, radar, 0, bits({Motorcycle2})},
        {"a plain factory never builds tanks", Factory, Emperor, 9, Calverin, radarAndHighTech, 1,
         bits({Motorcycle, Jeep})},
        {"upgraded, mission 4", UpgradedFactory, Calverin, 4, Morvathen, radar, 1,
         bits({Tank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"upgraded, mission 4, no radar", UpgradedFactory, Calverin, 4, Morvathen, 0, 1,
         bits({Motorcycle, Jeep, Harvester})},
        {"upgraded, mission 4, level 0", UpgradedFactory, Calverin, 4, Morvathen, radar, 0,
         bits({Tank, Motorcycle, Jeep, Harvester})},
        {"upgraded, mission 5: launchers", UpgradedFactory, Calverin, 5, Morvathen, radar, 2,
         bits({Launcher, Tank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"upgraded, mission 5: none for house 2", UpgradedFactory, Ilvex, 5, Morvathen, radar, 2,
         bits({Tank, Motorcycle2, Jeep, Harvester, MobileBase})},
        {"upgraded, mission 6: heavy tanks", UpgradedFactory, Calverin, 6, Morvathen, radar, 3,
         bits({Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"upgraded, mission 6 below level 3", UpgradedFactory, Calverin, 6, Morvathen, radar, 2,
         bits({Launcher, Tank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"house 0's heavy unit", UpgradedFactory, Morvathen, 7, Calverin, radarAndHighTech, 3,
         bits({Launcher, Tank, HeavyTank, Devastator, Jeep, Harvester, MobileBase})},
        {"house 2's heavy unit", UpgradedFactory, Ilvex, 7, Calverin, radarAndHighTech, 3,
         bits({Deviator, Tank, HeavyTank, Motorcycle2, Jeep, Harvester, MobileBase})},
        {"no heavy unit without a high-tech factory", UpgradedFactory, Calverin, 7, Morvathen, radar, 3,
         bits({Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"the Emperor against house 0", UpgradedFactory, Emperor, 7, Morvathen, radarAndHighTech, 3,
         bits({Launcher, Tank, HeavyTank, UltraTank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"the Emperor against house 1", UpgradedFactory, Emperor, 7, Calverin, radarAndHighTech, 3,
         bits({Launcher, Tank, HeavyTank, Devastator, Motorcycle, Jeep, Harvester, MobileBase})},
        {"the Emperor against house 2", UpgradedFactory, Emperor, 7, Ilvex, radarAndHighTech, 3,
         bits({Launcher, Tank, HeavyTank, Devastator, UltraTank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"the natives have no heavy unit", UpgradedFactory, Sodrin, 7, Calverin, radarAndHighTech, 3,
         bits({Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase})},
        {"no radar, no heavy vehicles", UpgradedFactory, Emperor, 7, Calverin, bits({HighTechFactory}), 3,
         bits({Devastator, Motorcycle, Jeep, Harvester})},
        {"a radar builds nothing", Radar, Emperor, 9, Calverin, radarAndHighTech, 3, 0},
    };
    for (const Case& c : cases) {
        // Compares the whole mask, so an option too many fails just as a missing one does.
        EXPECT_EQ(productionOptions(c.structure, c.house, c.mission, c.playerHouse, c.owned, c.level), c.options)
            << c.label;
    }
}

// The choice walks the options in order and draws one byte for each. A byte whose low two bits are
// zero, one chance in four, takes that option at once; if no draw hits, the heaviest option wins.
TEST(ChooseAiProduction, AQuickPickOrElseTheHeaviestWithOneDrawPerOption) {
    Arena a(3);
    const int factory = a.enemy(Factory, 20, 20);  // motorcycle, then jeep
    for (uint32_t seed = 1; seed < 300; seed += 7) {
        a.game.rng = seed;
        uint32_t probe = seed;
        // The probe runs ahead on a copy, leaving the game's own state at the seed. A first byte
        // of 0x10 gives 0x10 & 3 = 0 and takes the motorcycle after one draw. With 0x13 the result
        // is 3, the jeep gets its own draw, and it is chosen whether that draw hits or not.
        const bool quickMotorcycle = (Rng24::nextByte(probe) & 3) == 0;
        const int type = a.game.chooseAiProduction(at(a.game, factory));
        // Taken at once, or else the jeep outweighs the motorcycle.
        EXPECT_EQ(type, quickMotorcycle ? Motorcycle : Jeep) << seed;
        // The number of draws is part of the contract: one draw more or less would shift every
        // later random decision of a battle.
        EXPECT_EQ(a.game.rng, stepped(seed, quickMotorcycle ? 1 : 2)) << seed;
    }
}

// The squad and the trooper both weigh 20, so the comparison for the heaviest must be strict: a
// later option of equal weight may not displace the earlier one.
TEST(ChooseAiProduction, EqualWeightsKeepTheFirst) {
    Arena a;
    const int barracks = a.enemy(Barracks, 20, 20);  // squad 20, soldier 10, trooper 20
    int heaviest = 0;
    for (uint32_t seed = 1; seed < 600; seed += 5) {
        a.game.rng = seed;
        uint32_t probe = seed;
        bool quick = false;
        // Repeats the walk over the three options and stops at the first hit, as the choice itself
        // does.
        for (int i = 0; i < 3 && !quick; ++i) quick = (Rng24::nextByte(probe) & 3) == 0;
        const int type = a.game.chooseAiProduction(at(a.game, barracks));
        // A quick pick can land on any of the three, so such seeds say nothing about the tie and
        // are skipped.
        if (quick) continue;
        EXPECT_EQ(type, InfantrySquad) << seed;
        ++heaviest;
    }
    // Guards against an empty test: if every seed had ended in a quick pick, the expectation in
    // the loop would not have run once.
    EXPECT_GT(heaviest, 0);
}

// By the option table this factory could also offer harvesters and mobile bases in mission 4. The
// computer's choice leaves them out, and the final count shows that the three remaining types can
// all still come up.
TEST(ChooseAiProduction, TheUpgradedFactoryNeverPicksHarvestersOrMobileBases) {
    Arena a(4);
    // Tanks need a radar on the computer's side; without this one only the motorcycle and the jeep
    // would be left.
    a.enemy(Radar, 28, 16);
    const int factory = a.enemy(UpgradedFactory, 20, 20);
    std::vector<int> seen;
    for (uint32_t seed = 1; seed < 2000; seed += 3) {
        a.game.rng = seed;
        const int type = a.game.chooseAiProduction(at(a.game, factory));
        EXPECT_TRUE(type == Tank || type == Motorcycle || type == Jeep) << type;
        if (std::find(seen.begin(), seen.end(), type) == seen.end()) seen.push_back(type);
    }
    EXPECT_EQ(seen.size(), 3u);
}

// The owned mask for a computer factory is gathered over all computer houses, not just the
// factory's own. A tank in the choices serves as the sign that a radar was counted.
TEST(ChooseAiProduction, TheSideOwnsTheStructuresOfEveryComputerHouse) {
    Arena a(4);
    const int factory = a.enemy(UpgradedFactory, 20, 20);
    // Resets the generator for each seed and stops at the first tank. A false result therefore
    // means that none of 399 seeds led to one. The game is captured by reference, so each call
    // sees the structures placed up to then.
    auto choosesTanks = [&] {
        for (uint32_t seed = 1; seed < 400; ++seed) {
            a.game.rng = seed;
            if (a.game.chooseAiProduction(at(a.game, factory)) == Tank) return true;
        }
        return false;
    };
    placeStructure(a.game, Calverin, Radar, 6, 6);  // the player's radar does not count
    EXPECT_FALSE(choosesTanks());
    // The radar belongs to another computer house than the factory. It is the only change between
    // the two sweeps, so it alone accounts for the tanks.
    placeStructure(a.game, Morvathen, Radar, 28, 16);
    EXPECT_TRUE(choosesTanks());
}

// In mission 5 the carryall is the only option of this factory, so ruling it out leaves an empty
// choice, reported as -1.
TEST(ChooseAiProduction, NoCarryallWhileTheHouseHasOne) {
    Arena a(5);
    const int highTech = a.enemy(HighTechFactory, 20, 20);
    a.game.rng = 0x123456;
    EXPECT_EQ(a.game.chooseAiProduction(at(a.game, highTech)), Carryall);

    const int carryall = placeUnit(a.game, Emperor, Carryall, 25, 25);
    const uint32_t before = a.game.rng;
    EXPECT_EQ(a.game.chooseAiProduction(at(a.game, highTech)), -1);
    EXPECT_EQ(a.game.rng, before) << "nothing to choose from, nothing drawn";

    // The carryall entity is killed first, so that the refusal below can come only from the
    // transport mission. A carryall in flight exists as such a mission and not as a living unit,
    // and both forms have to be counted.
    at(a.game, carryall).hp = 0;
    a.game.transports.push_back(
        TransportMission{-1, highTech, CarryToStructure, {33, 33}, {22, 21}, 40, 0, {Tank}, -1, -1});
    EXPECT_EQ(a.game.chooseAiProduction(at(a.game, highTech)), -1) << "a carryall flies for the house";
}

// Waking sets the house's first contact tick and gives each factory its own ready tick, so they do
// not all deliver at once. At tick 100 the delays are 39, 74 and 145 ticks. The last gap is about
// twice the first because the power plant, placed between barracks and high-tech factory, used up
// a turn, though it gets no ready tick itself. The order of placement therefore matters here.
TEST(WakeHouseAi, FirstContactStaggersTheFactories) {
    Arena a;
    const int refinery = a.enemy(Refinery, 16, 16);
    const int factory = a.enemy(Factory, 20, 16);
    a.enemy(Wall, 24, 16);
    const int barracks = a.enemy(Barracks, 16, 20);
    a.enemy(Slab, 30, 30);
    const int plant = a.enemy(PowerPlant, 20, 20);
    const int highTech = a.enemy(HighTechFactory, 16, 24);
    a.game.tick = 100;
    a.game.wakeHouseAi(Emperor);
    EXPECT_EQ(a.game.houses[Emperor].firstContactTick, 100);
    EXPECT_EQ(at(a.game, factory).readyTick, 139);
    EXPECT_EQ(at(a.game, barracks).readyTick, 174);  // the wall did not count
    EXPECT_EQ(at(a.game, highTech).readyTick, 245);  // the power plant did
    // A refinery's ready tick has another use, marking whether its harvester was delivered, so
    // waking must leave it alone.
    EXPECT_EQ(at(a.game, refinery).readyTick, 0);
    EXPECT_EQ(at(a.game, plant).readyTick, 0);

    // A second contact must change nothing: resetting the ready ticks would put off the units of a
    // house that is already fighting.
    a.game.tick = 300;
    a.game.wakeHouseAi(Emperor);
    EXPECT_EQ(a.game.houses[Emperor].firstContactTick, 100) << "woken once";
    EXPECT_EQ(at(a.game, factory).readyTick, 139);
}

// Compares the complete state before and after, so any side effect of a refused call shows up, not
// just a changed contact tick.
TEST(WakeHouseAi, ThePlayerAndTheNativesAreNeverWoken) {
    Arena a;
    const Game before = a.game;
    // The values -1 and houseCount lie just outside the valid houses and must be turned away
    // before they index anything. The braces turn the enumerators into int, because a braced list
    // in a range-for needs one element type.
    for (int house : {int{Calverin}, int{Sodrin}, -1, houseCount}) a.game.wakeHouseAi(house);
    EXPECT_TRUE(static_cast<const GameState&>(a.game) == static_cast<const GameState&>(before));
}

// The house has everything it needs, credits, a barracks, a team and a guard, except first
// contact. Standing idle for 3000 ticks is then due to that alone.
TEST(ComputerOpponents, AHouseThatIsNeverMetNeverBuildsOrAttacks) {
    Arena a(2, Calverin, quickInfantry);
    // Gives the credits a place to be stored. With no storage the periodic upkeep would cut them
    // to 0, and the check for 1000 at the end would fail.
    a.enemy(Silo, 24, 24);
    const int barracks = a.enemy(Barracks, 20, 20);
    const int guard = placeUnit(a.game, Emperor, Soldier, 26, 20);
    at(a.game, guard).mode = Guard;
    a.game.teams.push_back(Team{Emperor, 0, footClass, 1, 2, 0, 0});
    const int soldier = placeUnit(a.game, Calverin, Soldier, 6, 6);
    const size_t count = a.game.entities.size();
    for (int t = 0; t < 3000; ++t) {
        a.game.runTick();
        // Asserted on every tick, since a job queued and finished in between would leave no trace
        // in a check at the end.
        ASSERT_EQ(at(a.game, barracks).aiQueuedItem, -1) << a.game.tick;
    }
    EXPECT_EQ(a.game.houses[Emperor].firstContactTick, -1);
    EXPECT_EQ(a.game.entities.size(), count);
    EXPECT_EQ(a.game.houses[Emperor].credits, 1000);
    EXPECT_EQ(at(a.game, soldier).hp, a.game.statsOf(at(a.game, soldier)).maxHp);
    EXPECT_EQ(at(a.game, guard).target, -1);
    EXPECT_EQ(a.game.result, Running);
}

// Follows a recruit the whole way: waking, a job in the barracks, the unit placed beside it and
// its entry into a team.
TEST(ComputerOpponents, AWokenHouseBuildsAndItsUnitsJoinTheirTeam) {
    Arena a(2, Calverin, quickInfantry);
    a.enemy(Silo, 24, 24);
    const int barracks = a.enemy(Barracks, 20, 20);
    // A team of another class comes first, so joining team 1 proves that the class is compared and
    // not merely the house.
    a.game.teams.push_back(Team{Emperor, 0, tankClass, 1, 1, 0, 0});
    a.game.teams.push_back(Team{Emperor, 0, footClass, 4, 6, 0, 0});
    a.game.wakeHouseAi(Emperor);
    const size_t count = a.game.entities.size();
    int t = 0;
    // Stops on the very tick that adds an entity, so the recruit is the last one in the list and
    // has had no time to walk away from the barracks.
    for (; t < 800 && a.game.entities.size() == count; ++t) a.game.runTick();
    ASSERT_EQ(a.game.entities.size(), count + 1) << "a unit came out of the barracks";
    const Entity& recruit = a.game.entities.back();
    EXPECT_EQ(recruit.house, Emperor);
    EXPECT_TRUE(recruit.type == InfantrySquad || recruit.type == Soldier || recruit.type == Trooper);
    EXPECT_EQ(a.game.footprintDistance(recruit.cell(), at(a.game, barracks)), 1);
    EXPECT_EQ(recruit.team, 1);
    EXPECT_EQ(recruit.mode, Guard);
    // The first member makes the team draw its size from its range of 4 to 6. One recruit is short
    // of the minimum of 4, which is why it is still on guard.
    EXPECT_GE(a.game.teams[1].size, 4);
    EXPECT_LE(a.game.teams[1].size, 6);
    EXPECT_LT(a.game.houses[Emperor].credits, 1000) << "the house paid for it";
}

// Each refused row spoils one condition of the first. Health is sound at exactly half and above:
// 50 percent starts a job, 49 percent does not.
TEST(AiProductionStep, StartsOnlyForAnAwakeHouseWithCreditsAndASoundFactory) {
    struct Case {
        std::string label;
        int unitLimit;
        bool woken;
        int credits;
        int hpPercent;
        bool starts;
    };
    const Case cases[] = {
        {"awake, paid and sound", 10, true, 500, 100, true},
        {"at half health", 10, true, 500, 50, true},
        {"below half health", 10, true, 500, 49, false},
        {"asleep", 10, false, 500, 100, false},
        {"no credits", 10, true, 0, 100, false},
        {"no unit limit", 0, true, 500, 100, false},
    };
    for (const Case& c : cases) {
        Arena a;
        const int barracks = a.enemy(Barracks, 20, 20);
        Entity& b = at(a.game, barracks);
        b.hp = a.game.statsOf(b).maxHp * c.hpPercent / 100;
        // The third value is the first contact tick, where -1 means the house has not been met and
        // 0 counts as woken. The five -1 entries are empty rebuild slots.
        a.game.houses[Emperor] = HouseRecord{c.credits, c.unitLimit, c.woken ? 0 : -1, 0, {-1, -1, -1, -1, -1}};
        const int serial = a.game.serial;
        a.game.aiProductionStep(at(a.game, barracks));
        const Entity& after = at(a.game, barracks);
        EXPECT_EQ(after.aiQueuedItem >= 0, c.starts) << c.label;
        // A refused start leaves the queued item at -1, which must not be used as an index into
        // the stats below.
        if (!c.starts) continue;
        EXPECT_EQ(after.job.item, after.aiQueuedItem) << c.label;
        // The item drawn varies, so the expected length is read from the stats of whatever was
        // chosen. A fresh job has all of it remaining.
        const int total = a.game.campaign->stats[static_cast<size_t>(after.aiQueuedItem)].buildTime * 256;
        EXPECT_EQ(after.job.total, total) << c.label;
        EXPECT_EQ(after.job.remaining, total) << c.label;
        EXPECT_EQ(a.game.serial, serial + 1) << c.label;
    }
}

// One living unit against a limit of 1 already refuses: the house must be below its limit to
// start. The refusal is not free, as it adds 50000 to the budget counter.
TEST(AiProductionStep, TheHouseLimitRefusesAndChargesTheFrameBudget) {
    Arena a;
    const int barracks = a.enemy(Barracks, 20, 20);
    placeUnit(a.game, Emperor, Soldier, 26, 26);
    a.game.houses[Emperor].unitLimit = 1;
    a.game.houses[Emperor].firstContactTick = 0;
    const int budget = a.game.budget;
    a.game.aiProductionStep(at(a.game, barracks));
    EXPECT_EQ(at(a.game, barracks).aiQueuedItem, -1);
    EXPECT_EQ(a.game.budget, budget + 50000);
}

// Runs one job by hand: 200 units are left, the first step takes 115 and leaves 85, a repairing
// factory leaves 85, and the next step needs more than is left, so the job ends.
TEST(AiProductionStep, AQueuedJobAdvancesFromTheHouseCreditsAndEmptiesWhenDone) {
    Arena a;
    const int barracks = a.enemy(Barracks, 20, 20);
    a.game.houses[Emperor].firstContactTick = 0;
    Entity& b = at(a.game, barracks);
    b.aiQueuedItem = Soldier;
    // The first three values are the item, the work remaining and the total. The small remainder
    // lets the job finish in two working steps.
    b.job = ProductionJob{Soldier, 200, 60 * 256, 0, 0, false, 0};
    a.game.aiProductionStep(at(a.game, barracks));
    EXPECT_EQ(at(a.game, barracks).job.remaining, 200 - 115) << "mission 2 works at level 1";

    at(a.game, barracks).repairing = true;
    a.game.aiProductionStep(at(a.game, barracks));
    EXPECT_EQ(at(a.game, barracks).job.remaining, 200 - 115) << "a repairing factory pauses";

    at(a.game, barracks).repairing = false;
    a.game.aiProductionStep(at(a.game, barracks));
    EXPECT_EQ(at(a.game, barracks).job.item, -1) << "finished: the unit waits for its ready tick";
    // The queued item outlives the job: it remembers which unit is owed until the factory may
    // release it, and keeps a new choice from being made meanwhile.
    EXPECT_EQ(at(a.game, barracks).aiQueuedItem, Soldier);
}

// With one refinery the cap is 1005, and two refineries with a silo give 2 * 1005 + 1000 = 3010.
// The cap only cuts and does not fill up, so 500 stays 500. A house with a unit limit of 0 is left
// out altogether.
TEST(PeriodicUpkeep, ComputerCreditsAreCappedByTheirStorage) {
    struct Case {
        std::string label;
        int refineries;
        int silos;
        int credits;
        int unitLimit;
        int after;
    };
    const Case cases[] = {
        {"one refinery", 1, 0, 5000, 10, 1005},
        {"two refineries and a silo", 2, 1, 5000, 10, 3010},
        {"below the capacity", 1, 1, 500, 10, 500},
        {"nothing to store it in", 0, 0, 300, 10, 0},
        {"a house without units keeps its credits", 0, 0, 300, 0, 300},
    };
    for (const Case& c : cases) {
        Arena a;
        // A ready tick of -1 is the mark of a refinery that has had its free harvester.
        for (int i = 0; i < c.refineries; ++i) at(a.game, a.enemy(Refinery, 16 + 4 * i, 16)).readyTick = -1;
        for (int i = 0; i < c.silos; ++i) a.enemy(Silo, 16 + 3 * i, 20);
        a.game.houses[Emperor].credits = c.credits;
        a.game.houses[Emperor].unitLimit = c.unitLimit;
        // The tick is set directly and upkeep called by itself, so nothing else of a tick runs.
        // Tick 9 must leave the credits alone; tick 10 applies the cap.
        a.game.tick = 9;
        a.game.periodicUpkeep();
        EXPECT_EQ(a.game.houses[Emperor].credits, c.credits) << c.label << ": only every 10 ticks";
        a.game.tick = 10;
        a.game.periodicUpkeep();
        EXPECT_EQ(a.game.houses[Emperor].credits, c.after) << c.label;
    }
}

// Under a shortage, buildings lose health down to a floor. With the plant standing the loss is a
// twentieth: 25 of 500, 50 of 1000, 20 of 400 and 9 of 180. Walls are spared, and a building
// already under the floor keeps what it has.
TEST(PeriodicUpkeep, ShortPowerWearsThePlayersBuildingsDownEvery360Ticks) {
    // A silo with a single point of health is the sharpest case for the rule that the drain does
    // not destroy: losing even one point would kill it.
    const auto tweak = [](std::vector<StatsRecord>& r) { r[static_cast<size_t>(structureItem(Silo))].maxHp = 1; };
    struct Case {
        std::string label;
        bool powered;  // a power plant gives 100 of the 165 consumed
        int type;
        int hpBefore;
        int hpAfter;
    };
    const Case cases[] = {
        {"a factory", true, Factory, 500, 475},
        {"the palace", true, Palace, 1000, 950},
        {"the yard", true, ConstructionYard, 400, 380},
        {"the plant itself", true, PowerPlant, 180, 171},
        {"already below the floor", true, Starport, 200, 200},
        {"a wall", true, Wall, 140, 140},
        {"without any power half is the floor", false, Factory, 500, 468},
        {"the drain never destroys", false, Silo, 1, 1},
    };
    for (const Case& c : cases) {
        Arena a(2, Calverin, tweak);
        at(a.game, a.playerYard).hp = 400;
        const int factory = a.game.createEntity(Calverin, Factory, true, {6, 2});
        const int palace = a.game.createEntity(Calverin, Palace, true, {2, 5});
        const int port = a.game.createEntity(Calverin, Starport, true, {6, 5});
        // Without power there is no plant and the index stays -1. A row that picks the plant as
        // its subject must therefore be a powered one.
        const int plant = c.powered ? a.game.createEntity(Calverin, PowerPlant, true, {9, 9}) : -1;
        const int wall = a.game.createEntity(Calverin, Wall, true, {0, 10});
        const int silo = a.game.createEntity(Calverin, Silo, true, {0, 0});
        // Makes sure that the layout really is short of power; otherwise the rows expecting no
        // loss would pass for the wrong reason.
        ASSERT_LT(a.game.powerBalance().produced, a.game.powerBalance().consumed);
        const int subject = c.type == Factory            ? factory
                            : c.type == Palace           ? palace
                            : c.type == ConstructionYard ? a.playerYard
                            : c.type == PowerPlant       ? plant
                            : c.type == Starport         ? port
                            : c.type == Wall             ? wall
                                                         : silo;
        at(a.game, subject).hp = c.hpBefore;
        // One tick early nothing may happen. The health is then unchanged for the call at 360, so
        // the expected value reflects a single drain.
        a.game.tick = 359;
        a.game.periodicUpkeep();
        EXPECT_EQ(at(a.game, subject).hp, c.hpBefore) << c.label;
        a.game.tick = 360;
        a.game.periodicUpkeep();
        EXPECT_EQ(at(a.game, subject).hp, c.hpAfter) << c.label;
    }
}

// The counterpart of the shortage: at the same tick 360, a plant that covers the yard and the
// factory leaves the factory at its full 500.
TEST(PeriodicUpkeep, EnoughPowerWearsNothing) {
    Arena a;
    const int factory = a.game.createEntity(Calverin, Factory, true, {6, 2});
    a.game.createEntity(Calverin, PowerPlant, true, {9, 9});
    a.game.tick = 360;
    a.game.periodicUpkeep();
    EXPECT_EQ(at(a.game, factory).hp, 500);
}

// A refinery placed in play starts with ready tick 0, which means its harvester is still due.
// Upkeep delivers it from tick 240 on and sets -1, so each refinery gives one only.
TEST(PeriodicUpkeep, ARefineryBuiltDuringTheBattleGetsAFreeHarvesterFromTick240) {
    Arena a;
    const int refinery = a.enemy(Refinery, 20, 20);
    const size_t count = a.game.entities.size();
    // Also a multiple of ten, so the ten-tick upkeep does run here and it is the 240 limit that
    // holds the harvester back.
    a.game.tick = 230;
    a.game.periodicUpkeep();
    EXPECT_EQ(a.game.entities.size(), count);
    a.game.tick = 240;
    a.game.periodicUpkeep();
    ASSERT_EQ(a.game.entities.size(), count + 1);
    const Entity& h = a.game.entities.back();
    EXPECT_EQ(h.type, Harvester);
    EXPECT_EQ(h.house, Emperor);
    EXPECT_EQ(a.game.footprintDistance(h.cell(), at(a.game, refinery)), 1);
    EXPECT_EQ(at(a.game, refinery).readyTick, -1) << "served";
    a.game.tick = 250;
    a.game.periodicUpkeep();
    EXPECT_EQ(a.game.entities.size(), count + 1) << "one harvester per refinery";

    // A separate game, in which only the unit limit of 0 differs, since the first refinery has
    // already been served.
    Arena resting;
    resting.game.houses[Emperor].unitLimit = 0;
    resting.enemy(Refinery, 20, 20);
    const size_t before = resting.game.entities.size();
    resting.game.tick = 240;
    resting.game.periodicUpkeep();
    EXPECT_EQ(resting.game.entities.size(), before) << "a house without units gets none";
}

// Repair needs an awake house, credits and health below half; the palace is excused from the
// credits. Each refused row changes one of these against the first.
TEST(PeriodicUpkeep, AnAwakeHouseRepairsItsDamagedStructures) {
    struct Case {
        std::string label;
        bool woken;
        int credits;
        int type;
        int hpPercent;
        bool repairs;
    };
    const Case cases[] = {
        {"damaged, awake and paid", true, 100, Barracks, 40, true},
        {"asleep", false, 100, Barracks, 40, false},
        {"no credits", true, 0, Barracks, 40, false},
        {"a palace repairs for nothing", true, 0, Palace, 40, true},
        {"above half health", true, 100, Barracks, 60, false},
    };
    for (const Case& c : cases) {
        Arena a(8);
        // Storage for the credits. Without it the cap applied in the same upkeep could empty the
        // house, and the paid rows would no longer be paid.
        a.enemy(Silo, 28, 28);
        const int s = a.enemy(c.type, 20, 20);
        at(a.game, s).hp = a.game.statsOf(at(a.game, s)).maxHp * c.hpPercent / 100;
        a.game.houses[Emperor].credits = c.credits;
        a.game.houses[Emperor].firstContactTick = c.woken ? 0 : -1;
        a.game.tick = 20;
        a.game.periodicUpkeep();
        EXPECT_EQ(at(a.game, s).repairing, c.repairs) << c.label;
    }
}

// Plays the whole rebuild in real ticks: the player destroys the refinery, the house wakes and
// notes it, the yard builds a new one and places it on the old ground.
TEST(AiConstructionYard, ADestroyedRefineryIsRebuiltOnItsFootprintBuryingWhoeverStandsThere) {
    const auto quickRefinery = [](std::vector<StatsRecord>& r) {
        r[static_cast<size_t>(structureItem(Refinery))].buildTime = 4;
    };
    Arena a(2, Calverin, quickRefinery);
    const int yard = a.enemy(ConstructionYard, 26, 26);
    a.enemy(Silo, 22, 26);
    const int refinery = a.enemy(Refinery, 20, 20);
    at(a.game, refinery).readyTick = -1;
    const int shooter = placeUnit(a.game, Calverin, Tank, 9, 9);
    // Uses real damage, unlike Arena::dead, because two side effects are wanted: the refinery's
    // index enters the first rebuild slot, and an attack by the player wakes the house.
    ASSERT_TRUE(a.game.damageEntity(shooter, refinery, 1000, false));
    EXPECT_EQ(a.game.houses[Emperor].rebuild[0], refinery);
    EXPECT_GE(a.game.houses[Emperor].firstContactTick, 0) << "the player's attack woke the house";
    // Inside the footprint, which is three cells wide and two high from (20, 20). Selecting the
    // soldier also tests that burying him clears the player's selection instead of leaving it on a
    // dead unit.
    const int soldier = placeUnit(a.game, Calverin, Soldier, 21, 21);
    a.game.selected = soldier;
    const int credits = a.game.houses[Emperor].credits;

    int rebuilt = -1;
    for (int t = 0; t < 400 && rebuilt < 0; ++t) {
        a.game.runTick();
        // Starts behind the old refinery, because a destroyed entity stays in the list and its
        // replacement is added as a new one.
        for (size_t i = static_cast<size_t>(refinery) + 1; i < a.game.entities.size(); ++i) {
            const Entity& e = a.game.entities[i];
            if (e.isStructure && e.type == Refinery && e.isAlive()) rebuilt = static_cast<int>(i);
        }
    }
    ASSERT_GE(rebuilt, 0);
    const Entity& r = at(a.game, rebuilt);
    EXPECT_EQ(r.house, Emperor);
    EXPECT_EQ(r.cell(), (Cell{20, 20}));
    EXPECT_EQ(r.builtTick, a.game.tick);
    EXPECT_EQ(r.hp, 450 / 2) << "bare rock: half health";
    EXPECT_FALSE(at(a.game, soldier).isAlive());
    EXPECT_EQ(a.game.selected, -1);
    // The slot is freed once the refinery stands; a slot left filled would have the yard build it
    // again.
    EXPECT_EQ(a.game.houses[Emperor].rebuild[0], -1);
    EXPECT_LT(a.game.houses[Emperor].credits, credits);
    EXPECT_EQ(at(a.game, yard).job.item, -1);
    // While building, the yard keeps the site in its destination. Going back to its own cell marks
    // it as idle.
    EXPECT_EQ(at(a.game, yard).destination(), at(a.game, yard).cell());
}

// Each row puts one destroyed structure in a rebuild slot and asks whether an idle yard starts it.
// The outcome depends on the type, the house, the player's house, the mission and, for palace and
// starport, on whether one already stands.
TEST(AiConstructionYard, AnIdleYardTakesTheFirstSlotItMayBuild) {
    // Makes two rules visible. With a first mission of 4 for the factory, house 0 must wait in
    // mission 3 while the Emperor builds it in mission 2. Taking the Emperor's bit out of the
    // silo's mask bars him from it even in mission 9.
    const auto tweak = [](std::vector<StatsRecord>& r) {
        r[static_cast<size_t>(structureItem(Factory))].firstMission = 4;
        r[static_cast<size_t>(structureItem(Silo))].houseMask = testing::allHouses & ~(1u << Emperor);
    };
    struct Case {
        std::string label;
        int type;
        int house;
        int playerHouse;
        int mission;
        bool anotherStands;
        bool starts;
    };
    const Case cases[] = {
        {"a refinery", Refinery, Emperor, Calverin, 2, false, true},
        {"never an upgraded factory", UpgradedFactory, Emperor, Calverin, 9, false, false},
        {"never the scaffold", Scaffold, Emperor, Calverin, 9, false, false},
        {"no trooper barracks against house 2", TrooperBarracks, Emperor, Ilvex, 9, false, false},
        {"trooper barracks against house 1", TrooperBarracks, Emperor, Calverin, 3, false, true},
        {"trooper barracks wait for their first mission", TrooperBarracks, Emperor, Calverin, 2, false, false},
        {"house 0's trooper barracks from mission 2", TrooperBarracks, Morvathen, Calverin, 2, false, true},
        {"a factory of house 4 from mission 2", Factory, Emperor, Calverin, 2, false, true},
        {"a factory of house 0 waits for its first mission", Factory, Morvathen, Calverin, 3, false, false},
        {"a palace while none stands", Palace, Emperor, Calverin, 8, false, true},
        {"not a second palace", Palace, Emperor, Calverin, 8, true, false},
        {"not a second starport", Starport, Emperor, Calverin, 8, true, false},
        {"a second refinery", Refinery, Emperor, Calverin, 2, true, true},
        {"not outside the house mask", Silo, Emperor, Calverin, 9, false, false},
    };
    for (const Case& c : cases) {
        Arena a(c.mission, c.playerHouse, tweak);
        a.game.houses[c.house].credits = 500;
        const int yard = placeStructure(a.game, c.house, ConstructionYard, 28, 28);
        const int destroyed = a.dead(c.house, c.type, 20, 20);
        // The second slot is used, so the yard has to look past the first one.
        a.game.houses[c.house].rebuild[1] = destroyed;
        if (c.anotherStands) placeStructure(a.game, c.house, c.type, 16, 26);
        a.game.aiConstructionYardStep(yard);
        const Entity& y = at(a.game, yard);
        EXPECT_EQ(y.job.item == structureItem(c.type), c.starts) << c.label;
        // Together with the line above this also catches a yard that starts some other item: no
        // job at all may be running in a refused row.
        EXPECT_EQ(y.job.item >= 0, c.starts) << c.label;
        if (!c.starts) continue;
        // The site is taken from the destroyed structure, which is why its entity must stay in the
        // list with its cell intact.
        EXPECT_EQ(y.destination(), (Cell{20, 20})) << c.label;
        EXPECT_EQ(y.job.remaining, y.job.total) << c.label;
        EXPECT_EQ(y.job.total, a.game.campaign->itemStats(structureItem(c.type)).buildTime * 256) << c.label;
    }
}

// The first half refuses for want of credits. The second restores them, so that only the structure
// limit can stand in the way.
TEST(AiConstructionYard, NothingStartsWithoutCreditsOrBeyondTheStructureLimit) {
    Arena a;
    const int yard = a.enemy(ConstructionYard, 28, 28);
    a.game.houses[Emperor].rebuild[0] = a.dead(Emperor, Refinery, 20, 20);
    a.game.houses[Emperor].credits = 0;
    a.game.aiConstructionYardStep(yard);
    EXPECT_EQ(at(a.game, yard).job.item, -1);

    a.game.houses[Emperor].credits = 500;
    // The turrets of a third house fill the count up to 70, which shows that the limit spans all
    // houses. They keep to columns 0 to 11, clear of the refinery's site at (20, 20), so no
    // blocked footprint can explain the refusal.
    for (int i = 0; a.game.countForces().structures < 70; ++i)
        placeStructure(a.game, Mercenaries, GunTurret, i % 12, 14 + i / 12);
    a.game.aiConstructionYardStep(yard);
    EXPECT_EQ(at(a.game, yard).job.item, -1);
}

// Starts from a job with no work left, so the step goes straight to placing. Slots are tried in
// order: a blocked site is passed over and keeps its slot, and only when no site is free is the
// cost paid back.
TEST(AiConstructionYard, AFinishedJobCountsTheSlabsAndRefundsWhenNoFootprintIsFree) {
    Arena a;
    const int yard = a.enemy(ConstructionYard, 28, 28);
    const int refinery = a.dead(Emperor, Refinery, 20, 20);
    const int blocked = a.dead(Emperor, Refinery, 16, 16);
    a.enemy(Silo, 17, 17);  // stands on the first footprint
    // The blocked site comes first on purpose; a yard that looked only at the first matching slot
    // would refund here instead of building.
    a.game.houses[Emperor].rebuild = {blocked, refinery, -1, -1, -1};
    // Two of the six footprint cells have slabs. Health is then (2 + 6) * 450 / 12 = 300, between
    // 225 on bare rock and the full 450 with all six covered.
    a.enemy(Slab, 20, 20);
    a.enemy(Slab, 21, 21);
    const int standing = placeUnit(a.game, Emperor, Soldier, 22, 20);
    // Three soldiers mark the edges of the burying rule: (22, 20) is the last column of the
    // footprint, (23, 20) is one cell beyond it, and the third shares the footprint but hangs in a
    // carryall.
    const int outside = placeUnit(a.game, Calverin, Soldier, 23, 20);
    const int inCarryall = placeUnit(a.game, Calverin, Soldier, 22, 21);
    at(a.game, inCarryall).carried = true;
    const int total = 360 * 256;
    // No work remains, and 400 is the cost already paid, the amount that a refund returns.
    at(a.game, yard).job = ProductionJob{structureItem(Refinery), 0, total, 400, 0, false, 0};
    a.game.houses[Emperor].credits = 100;

    a.game.aiConstructionYardStep(yard);
    const Entity& r = a.game.entities.back();
    ASSERT_TRUE(r.isStructure);
    EXPECT_EQ(r.type, Refinery);
    EXPECT_EQ(r.cell(), (Cell{20, 20})) << "the blocked footprint is passed over";
    EXPECT_EQ(r.hp, (2 + 6) * 450 / 12);
    EXPECT_FALSE(at(a.game, standing).isAlive()) << "the house's own soldier is buried too";
    EXPECT_TRUE(at(a.game, outside).isAlive());
    EXPECT_TRUE(at(a.game, inCarryall).isAlive());
    EXPECT_EQ(a.game.houses[Emperor].rebuild, (std::array<int32_t, 5>{blocked, -1, -1, -1, -1}));
    EXPECT_EQ(a.game.houses[Emperor].credits, 100);

    // The same finished job again, but now the blocked site is the only one left in the slots.
    at(a.game, yard).job = ProductionJob{structureItem(Refinery), 0, total, 400, 0, false, 0};
    const size_t count = a.game.entities.size();
    a.game.aiConstructionYardStep(yard);
    EXPECT_EQ(a.game.entities.size(), count);
    EXPECT_EQ(a.game.houses[Emperor].credits, 100 + 400) << "the cost comes back";
    EXPECT_EQ(at(a.game, yard).job.item, -1);
}

// A unit joins the first team in the list that matches both its house and its class. Without one
// it hunts straight away; a team of the hunting kind sends it off after a wait of 24 and takes no
// member.
TEST(AssignTeam, TheFirstTeamOfTheHouseAndClassDecides) {
    struct Case {
        std::string label;
        std::vector<Team> teams;
        int type;
        int mode;
        int team;
        int wait;
    };
    const Case cases[] = {
        {"no team of the class: it hunts", {{Emperor, 0, tankClass, 2, 3, 0, 0}}, Soldier, Hunt, -1, 0},
        {"a team that hunts at once", {{Emperor, huntAtOnceKind, footClass, 1, 1, 0, 0}}, Trooper, Hunt, -1, 24},
        {"a gathering team", {{Emperor, 0, footClass, 3, 5, 0, 0}}, Saboteur, Guard, 0, 0},
        {"another house's team does not count",
         {{Morvathen, 0, wheelClass, 1, 1, 0, 0}, {Emperor, 0, wheelClass, 1, 1, 0, 0}},
         Motorcycle,
         Guard,
         1,
         0},
        {"tanks up to the ultra tank", {{Emperor, 0, tankClass, 1, 1, 0, 0}}, UltraTank, Guard, 0, 0},
        {"harvesters with the light vehicles", {{Emperor, 0, wheelClass, 1, 1, 0, 0}}, Harvester, Guard, 0, 0},
        {"the first of two teams",
         {{Emperor, 0, tankClass, 1, 1, 0, 0}, {Emperor, 78, tankClass, 1, 1, 0, 0}},
         Launcher,
         Guard,
         0,
         0},
    };
    for (const Case& c : cases) {
        Arena a;
        a.game.teams = c.teams;
        // An uncommon tick, so that a start tick of 77 can only have been copied from the clock.
        a.game.tick = 77;
        const int unit = placeUnit(a.game, Emperor, c.type, 20, 20);
        a.game.assignTeam(unit);
        const Entity& u = at(a.game, unit);
        EXPECT_EQ(u.mode, c.mode) << c.label;
        EXPECT_EQ(u.team, c.team) << c.label;
        EXPECT_EQ(u.wait, c.wait) << c.label;
        // Hunters carry team -1, which is no valid index, so the team checks are for gathering
        // teams only.
        if (c.team < 0) continue;
        const Team& t = a.game.teams[static_cast<size_t>(c.team)];
        // The size is drawn at random between minimum and maximum when the first member joins, so
        // only the range can be checked.
        EXPECT_GE(t.size, t.min) << c.label;
        EXPECT_LE(t.size, t.max) << c.label;
        EXPECT_EQ(t.startTick, 77) << c.label;
    }
}

// Carryalls must be turned away before any team is touched: an unchanged generator and a size
// still at 0 show that no team size was drawn for one.
TEST(AssignTeam, CarryallsJoinNothing) {
    Arena a;
    a.game.teams = {Team{Emperor, 0, footClass, 1, 1, 0, 0}, Team{Emperor, 0, wheelClass, 1, 1, 0, 0}};
    const int carryall = placeUnit(a.game, Emperor, Carryall, 20, 20);
    const uint32_t rng = a.game.rng;
    a.game.assignTeam(carryall);
    EXPECT_EQ(at(a.game, carryall).team, -1);
    EXPECT_EQ(at(a.game, carryall).mode, Idle);
    EXPECT_EQ(a.game.rng, rng);
    EXPECT_EQ(a.game.teams[1].size, 0);
}

// The minimum of 3 decides, even if a size of 4 or 5 was drawn, and only living members count.
TEST(UpdateTeams, ATeamAttacksOnceItsMinimumHasGatheredWhateverSizeWasDrawn) {
    Arena a;
    a.game.teams = {Team{Emperor, 0, footClass, 3, 5, 0, 0}};
    std::vector<int> members;
    for (int i = 0; i < 3; ++i) {
        members.push_back(placeUnit(a.game, Emperor, Soldier, 20 + i, 20));
        a.game.assignTeam(members.back());
    }
    // One of three members dies, leaving two against a minimum of 3, so the team must hold. It
    // also keeps its size, as it is still gathering.
    at(a.game, members[0]).hp = 0;
    a.game.updateTeams();
    EXPECT_EQ(at(a.game, members[1]).mode, Guard) << "two live members wait for a third";
    EXPECT_NE(a.game.teams[0].size, 0);

    members.push_back(placeUnit(a.game, Emperor, Trooper, 24, 20));
    a.game.assignTeam(members.back());
    a.game.updateTeams();
    // The dead member is in this list too: sending the team off releases everyone who belonged to
    // it, whatever their health.
    for (int m : members) {
        EXPECT_EQ(at(a.game, m).mode, Hunt) << m;
        EXPECT_EQ(at(a.game, m).team, -1) << m;
    }
    // Size 0 means no gathering is under way, so the next recruit begins a new one with a fresh
    // draw.
    EXPECT_EQ(a.game.teams[0].size, 0);
}

// After an attack, the definition used moves behind the other one of its class, so the two take
// turns. The list goes from tank, gathering, at once to tank, at once, gathering; the tank team
// keeps its place.
TEST(UpdateTeams, TheNextAttackOfTheClassTakesTheOtherDefinition) {
    Arena a;
    const Team gathering{Emperor, 0, footClass, 1, 2, 0, 0};
    const Team atOnce{Emperor, huntAtOnceKind, footClass, 1, 1, 0, 0};
    const Team otherClass{Emperor, 0, tankClass, 1, 1, 0, 0};
    a.game.teams = {otherClass, gathering, atOnce};
    const int first = placeUnit(a.game, Emperor, Soldier, 20, 20);
    a.game.assignTeam(first);
    ASSERT_EQ(at(a.game, first).team, 1);
    a.game.updateTeams();
    EXPECT_EQ(a.game.teams[0], otherClass);
    EXPECT_EQ(a.game.teams[1], atOnce);
    // Only the kind and size are compared, because the definition picked up a start tick while it
    // gathered and no longer equals the original.
    EXPECT_EQ(a.game.teams[2].kind, gathering.kind);
    EXPECT_EQ(a.game.teams[2].size, 0);

    const int second = placeUnit(a.game, Emperor, Soldier, 21, 20);
    a.game.assignTeam(second);
    EXPECT_EQ(at(a.game, second).mode, Hunt);
    EXPECT_EQ(at(a.game, second).wait, 24);
}

// A refinery counts as having lost its harvester only if it once had one. For a computer house the
// mark is ready tick -1, so a refinery still waiting for its free harvester gets nothing here; the
// player's refinery qualifies at 0.
TEST(ReplaceLostHarvesters, ARefineryWithoutHarvesterGetsOneFlownIn) {
    struct Case {
        std::string label;
        int house;
        int readyTick;
        bool keepsHarvester;
        bool replaced;
    };
    const Case cases[] = {
        {"the player's", Calverin, 0, false, true},
        {"the player's, still harvesting", Calverin, 0, true, false},
        {"a computer refinery once served", Emperor, -1, false, true},
        {"a computer refinery never served", Emperor, 0, false, false},
    };
    for (const Case& c : cases) {
        Arena a;
        const int first = placeStructure(a.game, c.house, Refinery, 20, 20);
        // The second refinery shows the limits of one call: the player has two without harvesters,
        // yet just one harvester is sent, to the first. A single living harvester is enough to
        // stop the replacement for both.
        placeStructure(a.game, c.house, Refinery, 16, 24);
        at(a.game, first).readyTick = c.readyTick;
        if (c.keepsHarvester) placeUnit(a.game, c.house, Harvester, 26, 26);
        const size_t count = a.game.entities.size();
        a.game.replaceLostHarvesters();
        EXPECT_EQ(a.game.entities.size() == count + 1, c.replaced) << c.label;
        if (!c.replaced) continue;
        const Entity& h = a.game.entities.back();
        EXPECT_EQ(h.type, Harvester) << c.label;
        EXPECT_EQ(h.house, c.house) << c.label;
        EXPECT_EQ(h.refinery, first) << c.label;
        EXPECT_TRUE(h.returning) << c.label;
        // The harvester arrives hanging from a carryall, so the unit and its transport mission
        // must be created together and name the same refinery.
        EXPECT_TRUE(h.carried) << c.label;
        ASSERT_EQ(a.game.transports.size(), 1u) << c.label;
        EXPECT_EQ(a.game.transports[0].state, CarryToStructure) << c.label;
        EXPECT_EQ(a.game.transports[0].structure, first) << c.label;
    }
}

// Soldiers of a third house fill the count of units, so the limit is shared by all houses. The
// player's refinery would otherwise qualify, as the first row of the previous test shows.
TEST(ReplaceLostHarvesters, AFullCensusStopsTheRound) {
    Arena a;
    placeStructure(a.game, Calverin, Refinery, 6, 6);
    for (int i = 0; i < 77; ++i) placeUnit(a.game, Mercenaries, Soldier, i % 16, 16 + i / 16);
    const size_t count = a.game.entities.size();
    a.game.replaceLostHarvesters();
    EXPECT_EQ(a.game.entities.size(), count);
}

// Checks properties of the result over many seeds instead of exact cells: off the outermost row
// and column of the 32-cell map, free of entities, and within distance 7 of the yard or the
// barracks. The two soldiers give the search occupied cells to avoid.
TEST(RandomTileNearPlayerBase, AFreeCellOffTheBorderNearAPlayerBuilding) {
    Arena a;
    placeStructure(a.game, Calverin, Barracks, 6, 6);
    placeUnit(a.game, Calverin, Soldier, 3, 5);
    placeUnit(a.game, Calverin, Soldier, 4, 5);
    for (uint32_t seed = 1; seed < 2000; seed += 13) {
        a.game.rng = seed;
        const Cell c = a.game.randomTileNearPlayerBase(Soldier, false);
        ASSERT_TRUE(a.game.isInMap(c)) << seed;
        EXPECT_GE(std::min(c.x, c.y), 1) << seed;
        EXPECT_LE(std::max(c.x, c.y), 30) << seed;
        EXPECT_LT(a.game.entityAt(c, false), 0) << seed;
        const bool nearBase = octagonalDistance(c.x - 2, c.y - 2) <= 7 || octagonalDistance(c.x - 6, c.y - 6) <= 7;
        EXPECT_TRUE(nearBase) << seed;
    }
}

// When no cell suits, the search gives up after a fixed number of draws. One yard costs 4 draws in
// each of 5 rounds, 20 in all. The wall and the slab must add none, or the final state would
// differ.
TEST(RandomTileNearPlayerBase, FiveRoundsOfFourDrawsEachAndThenNone) {
    Arena a;
    paintTerrain(a.game, 0, 0, 32, 32, boulders);
    placeStructure(a.game, Calverin, Wall, 20, 20);  // walls and slabs are no base
    placeStructure(a.game, Calverin, Slab, 21, 21);
    const uint32_t seed = 0x3a5c17;
    a.game.rng = seed;
    EXPECT_EQ(a.game.randomTileNearPlayerBase(Tank, true), noCell);
    EXPECT_EQ(a.game.rng, stepped(seed, 5 * 4)) << "one yard, five rounds";

    a.game.rng = seed;
    // The flag turns the terrain check on: a soldier passes it on boulders, and the tank finds a
    // cell once it is off. The same seed is used each time, so only the arguments differ.
    EXPECT_TRUE(a.game.isInMap(a.game.randomTileNearPlayerBase(Soldier, true))) << "infantry cross boulders";
    a.game.rng = seed;
    EXPECT_TRUE(a.game.isInMap(a.game.randomTileNearPlayerBase(Tank, false)));

    Arena empty;
    // A destroyed yard is no base either, and with nothing to search around the generator must
    // stay untouched.
    at(empty.game, empty.playerYard).hp = 0;
    empty.game.rng = seed;
    EXPECT_EQ(empty.game.randomTileNearPlayerBase(Soldier, false), noCell);
    EXPECT_EQ(empty.game.rng, seed) << "no base, nothing drawn";
}

// The player's plant stands three cells from the guard, close enough to be engaged, but only after
// the wait of 5 has counted down to 0. If the wait did not run out, no target would be taken
// within the 300 ticks.
TEST(ComputerOpponents, AnAreaGuardsWaitRunsOut) {
    Arena a;
    a.enemy(Silo, 28, 28);  // keeps the battle running
    const int guard = placeUnit(a.game, Emperor, Soldier, 20, 20);
    at(a.game, guard).mode = AreaGuard;
    at(a.game, guard).wait = 5;
    const int plant = placeStructure(a.game, Calverin, PowerPlant, 23, 20);
    bool engaged = false;
    for (int t = 0; t < 300 && !engaged; ++t) {
        a.game.runTick();
        engaged = at(a.game, guard).target == plant;
    }
    EXPECT_TRUE(engaged);
    EXPECT_EQ(at(a.game, guard).wait, 0);
}

// A running battle with an awake computer house: production, teams, a
// rebuild and carryalls.
Game busyBattle(const CampaignData& campaign) {
    // The game goes on using the campaign it was made from, so the caller has to keep that alive
    // as long as the returned game or any copy of it.
    Game g = makeGame(campaign, 32);
    g.mission = 4;
    g.rng = 0x6fdee3;
    paintTerrain(g, 0, 0, 12, 12, rock);
    paintTerrain(g, 16, 16, 16, 16, rock);
    placeStructure(g, Calverin, ConstructionYard, 2, 2);
    placeStructure(g, Calverin, Barracks, 6, 2);
    for (int i = 0; i < 4; ++i) placeUnit(g, Calverin, Soldier, 3 + i, 7);
    placeStructure(g, Emperor, ConstructionYard, 28, 28);
    placeStructure(g, Emperor, Silo, 24, 28);
    placeStructure(g, Emperor, Barracks, 20, 20);
    placeStructure(g, Emperor, TrooperBarracks, 24, 20);
    const int lost = placeStructure(g, Emperor, PowerPlant, 20, 26);
    g.entities[static_cast<size_t>(lost)].hp = 0;
    // The first contact tick is set to -1 so that the call to wakeHouseAi below takes effect; a
    // house already woken would be skipped. The first slot gives the yard a power plant to
    // rebuild.
    g.houses[Emperor] = HouseRecord{1000, 12, -1, 0, {lost, -1, -1, -1, -1}};
    // Two teams of one class, so that after the first attack the other definition takes over and
    // both kinds can come into play.
    g.teams = {Team{Emperor, 0, footClass, 2, 4, 0, 0}, Team{Emperor, huntAtOnceKind, footClass, 1, 1, 0, 0}};
    // Comes last because waking hands ready ticks to the factories that stand at that moment.
    g.wakeHouseAi(Emperor);
    return g;
}

// A copy taken in mid-battle must carry everything that steers the simulation. Anything kept
// outside the copied state, or still pointing into the original, would let the two drift apart
// over 1500 ticks.
TEST(ComputerOpponents, CopiesOfABattleWithAnAwakeHouseStayIdentical) {
    CampaignFixture campaign(quickInfantry);
    Game original = busyBattle(campaign.campaign());
    // Lets production and gathering get going first, so the copy is taken with work in progress
    // and not from a fresh setup.
    runTicks(original, 150);
    Game copy = original;
    runTicks(original, 1500);
    runTicks(copy, 1500);
    EXPECT_TRUE(static_cast<const GameState&>(original) == static_cast<const GameState&>(copy));
    // A battle that had ended would make the comparison much weaker, as little might happen after
    // its end.
    EXPECT_EQ(original.result, Running);
    // Looks for hunting units of the Emperor. None are placed at the start, so finding one means
    // the house built units and sent them out during the run.
    const bool recruited = std::any_of(original.entities.begin(), original.entities.end(), [](const Entity& e) {
        return !e.isStructure && e.house == Emperor && e.mode == Hunt;
    });
    EXPECT_TRUE(recruited) << "the battle had computer hunters to compare";
}

}  // namespace
}  // namespace zerl
