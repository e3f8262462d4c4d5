// Headless play of the built campaign with the computer houses running:
// every mission with the player idle; house 1's first mission played to its
// quota as the walkthrough plays it; house 0's last mission won by its
// starting army sent as the walkthrough's assault sends it; the staged combat
// fixture's power plant felled in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "data/save_format.h"
#include "sim/game.h"
#include "built_campaign.h"

namespace zerl {
namespace {

using testing::allMissions;
using testing::builtCampaign;
using testing::loaded;
using testing::MissionId;
using testing::missionName;

bool isProducerType(int type) {
    return type == Factory || type == UpgradedFactory || type == HighTechFactory || type == TrooperBarracks || type == Barracks;
}

bool isComputerSide(const Game& game, const Entity& e) { return e.house != game.playerHouse && e.house != Sodrin; }

// --- every mission with the player idle ------------------------------------------

inline constexpr int idleTicks = 6000;
inline constexpr int undecidedTicks = 420;

// What the computer houses did while the player sat still; -1: never.
struct IdleRecord {
    int firstProduction = -1;  // a computer factory or yard starts a job
    int firstUnitShot = -1;    // a computer unit fires at the player's side
    int firstBuiltShot = -1;   // ...a unit that came out of a computer factory
    int decided = -1;
};

// Ticks of one idle run, watching the computer houses.
class IdleWatch {
public:
    explicit IdleWatch(const Game& game) : known_(game.entities.size()), built_(game.entities.size(), false) {}

    void afterTick(const Game& game, IdleRecord& record) {
        // A new computer unit beside a producer of its house came out of it.
        for (size_t i = known_; i < game.entities.size(); ++i) {
            const Entity& u = game.entities[i];
            bool fromFactory = false;
            if (!u.isStructure && isComputerSide(game, u) && isGroundUnitType(u.type)) {
                fromFactory = std::any_of(game.entities.begin(), game.entities.end(), [&](const Entity& s) {
                    return s.isStructure && s.isAlive() && s.house == u.house && isProducerType(s.type) &&
                           game.footprintDistance(u.cell(), s) <= 1;
                });
            }
            built_.push_back(fromFactory);
        }
        known_ = game.entities.size();

        if (record.firstProduction < 0) {
            const bool producing = std::any_of(game.entities.begin(), game.entities.end(), [&](const Entity& e) {
                return e.isStructure && e.isAlive() && isComputerSide(game, e) && (e.aiQueuedItem >= 0 || e.job.item >= 0);
            });
            if (producing) record.firstProduction = game.tick;
        }
        for (const Shot& s : game.shots) {
            if (s.elapsed != 1 || !game.isValidEntity(s.shooter) || !game.isValidEntity(s.target)) continue;
            const Entity& shooter = game.entities[static_cast<size_t>(s.shooter)];
            if (shooter.isStructure || !isComputerSide(game, shooter) || shooter.type == Sandworm) continue;
            if (game.entities[static_cast<size_t>(s.target)].house != game.playerHouse) continue;
            if (record.firstUnitShot < 0) record.firstUnitShot = game.tick;
            if (record.firstBuiltShot < 0 && built_[static_cast<size_t>(s.shooter)]) record.firstBuiltShot = game.tick;
        }
        if (record.decided < 0 && game.result != Running) record.decided = game.tick;
    }

private:
    size_t known_;
    std::vector<bool> built_;
};

class IdlePlayer : public ::testing::TestWithParam<MissionId> {};

TEST_P(IdlePlayer, TheComputerHousesBuildAndAttackAndNothingFails) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    Game game = loaded(house, mission);
    IdleWatch watch(game);
    IdleRecord record;
    std::unique_ptr<Game> replay;
    while (game.tick < idleTicks && game.result == Running) {
        game.runTick();
        watch.afterTick(game, record);
        // A battle in progress is one a save accepts.
        if (game.result == Running && (game.tick % 1000 == 0 || game.tick == idleTicks)) {
            ASSERT_NO_THROW(game.validate(View{})) << "at tick " << game.tick;
        }
        if (game.tick == 2000) replay = std::make_unique<Game>(game);
    }
    EXPECT_TRUE(record.decided < 0 || record.decided > undecidedTicks) << "decided at tick " << record.decided;
    RecordProperty("firstProduction", record.firstProduction);
    RecordProperty("firstUnitShot", record.firstUnitShot);
    RecordProperty("firstBuiltShot", record.firstBuiltShot);
    RecordProperty("decided", record.decided);
    RecordProperty("result", game.result);

    EXPECT_GE(record.firstProduction, 0) << "no computer house started to build";
    EXPECT_GE(record.firstUnitShot, 0) << "no computer unit fired at the player";
    EXPECT_GE(record.firstBuiltShot, 0) << "no unit the computer built fired at the player";

    // The same battle again from a copy: the simulation reads nothing else.
    if (replay != nullptr) {
        while (replay->tick < game.tick) replay->runTick();
        EXPECT_EQ(static_cast<const GameState&>(*replay), static_cast<const GameState&>(game));
    }
}

INSTANTIATE_TEST_SUITE_P(CampaignPlay, IdlePlayer, ::testing::ValuesIn(allMissions()), missionName);

// --- house 1, mission 1, played as the walkthrough plays it -------------------------

// The view point of a cell's centre with the camera on (x, y) at 72 pixels a
// cell, on screen below the top bar.
bool onScreen(Cell c, float cameraX, float cameraY) {
    const float px = (static_cast<float>(c.x) + 0.5f - cameraX) * 72 + 640;
    const float py = (static_cast<float>(c.y) + 0.5f - cameraY) * 72 + 388;
    return px >= 0 && px <= 1279 && py >= 65 && py <= 719;
}

TEST(CampaignPlay, Calverin1ReachesItsQuotaWithAPowerPlantARefineryAndItsHarvester) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Calverin, 1);
    const int yard = game.playerConstructionYard();
    ASSERT_GE(yard, 0);
    const float cameraX = static_cast<float>(game.entities[static_cast<size_t>(yard)].x + 1);
    const float cameraY = static_cast<float>(game.entities[static_cast<size_t>(yard)].y + 1);

    // Each building is bought at the yard and placed on the last cell, in
    // index order, that takes it on screen.
    for (int type : {PowerPlant, Refinery}) {
        SCOPED_TRACE(::testing::Message() << "structure " << type);
        ASSERT_TRUE(game.startProduction(yard, structureItem(type)));
        for (int t = 0; t < 600 && game.entities[static_cast<size_t>(yard)].job.remaining >= 1; ++t) game.runTick();
        ASSERT_EQ(game.entities[static_cast<size_t>(yard)].job.remaining, 0) << "not built within 600 ticks";
        bool placed = false;
        for (int k = game.mapSize * game.mapSize - 1; k >= 0 && !placed; --k) {
            const Cell c{k % game.mapSize, k / game.mapSize};
            if (!game.canPlaceBuilding(type, c) || !onScreen(c, cameraX, cameraY)) continue;
            game.selected = yard;
            placed = game.placeBuilding(c) && game.playerHasStructure(type);
        }
        ASSERT_TRUE(placed) << "no place on screen";
    }
    for (int t = 0; t < 60; ++t) game.runTick();

    // The refinery starts damaged, so its repair can be switched on.
    int refinery = -1;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.type == Refinery && e.house == Calverin) refinery = static_cast<int>(i);
    }
    ASSERT_GE(refinery, 0);
    game.selected = refinery;
    ASSERT_TRUE(game.toggleHold());
    EXPECT_TRUE(game.entities[static_cast<size_t>(refinery)].repairing) << "repair unavailable";

    // A harvester with a part load is called back.
    bool recalled = false;
    for (int t = 0; t < 1600 && !recalled; ++t) {
        game.runTick();
        for (size_t i = 0; i < game.entities.size(); ++i) {
            const Entity& h = game.entities[i];
            if (h.isStructure || h.type != Harvester || h.house != Calverin || !h.isAlive() || h.carried || h.dockedIn >= 0 ||
                h.spiceLoad < 1 || h.spiceLoad > 99)
                continue;
            game.selected = static_cast<int>(i);
            game.toggleHold();
            recalled = game.entities[i].returning;
            break;
        }
    }
    ASSERT_TRUE(recalled) << "no harvester carried a part load within 1600 ticks";

    const int start = game.tick;
    while (game.result == Running && game.tick - start < 18000) game.runTick();
    RecordProperty("quotaTick", game.tick);
    EXPECT_EQ(game.result, Victory) << "credits " << game.credits << " of " << game.creditQuota;
}

// --- house 0, mission 9: the assault -------------------------------------------------

// The nearest structure of another house for a unit, by footprint distance
// with yards drawn 80 nearer; -1 when none lies within 1000.
int assaultTarget(const Game& game, const Entity& unit) {
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& s = game.entities[i];
        if (!s.isStructure || !s.isAlive() || s.house == game.playerHouse || s.type <= Slab2x2 || s.type == Wall) continue;
        const int d = game.footprintDistance(unit.cell(), s) - (s.type == ConstructionYard ? 80 : 0);
        if (d >= 1000) continue;
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

TEST(CampaignPlay, Morvathen9FallsToItsStartingArmy) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 9);
    ASSERT_TRUE(game.enterCode("TRIALGUEST"));
    ASSERT_TRUE(game.enterCode("MIRTHQUAKE"));
    ASSERT_TRUE(game.immortal);
    // Every fortieth tick each vehicle is sent at its nearest target.
    for (int pass = 0; pass < 30000 && game.result == Running; ++pass) {
        if (pass % 40 == 0) {
            for (size_t i = 0; i < game.entities.size(); ++i) {
                const Entity& u = game.entities[i];
                if (u.isStructure || !u.isAlive() || u.house != game.playerHouse || u.type < Launcher || u.type > Jeep) continue;
                const int target = assaultTarget(game, u);
                if (target < 0) continue;
                game.selected = static_cast<int>(i);
                game.commandAt(game.entities[static_cast<size_t>(target)].cell(), 0, false);
            }
        }
        game.runTick();
    }
    RecordProperty("assaultTick", game.tick);
    EXPECT_EQ(game.result, Victory) << "destroyed " << game.destroyed;
    for (const Entity& s : game.entities) {
        if (s.isStructure && s.isAlive() && s.house != game.playerHouse && s.type > Slab2x2 && s.type != Wall &&
            s.type != GunTurret && s.type != RocketTurret)
            ADD_FAILURE() << "standing " << s.type << " at " << s.x << "," << s.y << " health " << s.hp;
    }
}

TEST(CampaignPlay, Morvathen9LandsTheEmperorsFirstDropInTime) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 9);
    const auto dropping = [&] {
        return std::any_of(game.transports.begin(), game.transports.end(),
                           [](const TransportMission& m) { return m.state == DropDelivered; });
    };
    while (!dropping() && game.tick < 11920 && game.result == Running) game.runTick();
    RecordProperty("dropTick", game.tick);
    EXPECT_TRUE(dropping()) << "no carryall drop by tick " << game.tick << ", result " << game.result;
}

// --- house 0, mission 3: the scripted carryall in view --------------------------------

TEST(CampaignPlay, Morvathen3ScriptedCarryallFliesInOverItsRefinery) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Morvathen, 3);
    // The walkthrough watches the flight with the camera on (19, 60) at 115
    // pixels a cell, about five cells each way.
    for (int watched : {12, 80}) {
        while (game.tick < watched) game.runTick();
        const auto m = std::find_if(game.transports.begin(), game.transports.end(),
                                    [&](const TransportMission& t) { return game.findScriptedDelivery(t) >= 0; });
        ASSERT_NE(m, game.transports.end()) << "no scripted flight at tick " << watched;
        const FlightPose pose = game.transportPose(*m, 0);
        EXPECT_LE(std::abs(pose.x - 19), 5.5f) << "tick " << watched;
        EXPECT_LE(std::abs(pose.y - 60), 3.0f) << "tick " << watched;
    }
}

// --- the staged combat --------------------------------------------------------------

// A launcher and a heavy tank of house 1 fire on a house-0 power plant of
// 180 hit points while an ultra tank takes on a rocket turret; the plant
// must fall by step 85, early enough for its debris 25 steps later to be
// seen within 110 steps.
TEST(CampaignPlay, TheStagedCombatFellsThePowerPlantInTime) {
    REQUIRE_BUILT_CAMPAIGN();
    Game game = loaded(Calverin, 6);
    game.clearBattlefield();
    game.events.clear();
    game.reveal = true;
    auto structure = [&](int house, int type, Cell c) { return game.createEntity(house, type, true, c); };
    auto unit = [&](int house, int type, Cell c) { return game.createEntity(house, type, false, c); };
    auto arm = [&](int e, int target, int reload) {
        game.entities[static_cast<size_t>(e)].target = target;
        game.entities[static_cast<size_t>(e)].reload = reload;
    };
    structure(Calverin, ConstructionYard, {15, 30});
    structure(Morvathen, ConstructionYard, {36, 30});
    for (Cell c : {Cell{26, 29}, Cell{27, 29}, Cell{26, 30}, Cell{27, 30}}) structure(Morvathen, Slab, c);
    const int plant = structure(Morvathen, PowerPlant, {26, 29});
    game.entities[static_cast<size_t>(plant)].hp = 180;
    const int turret = structure(Morvathen, RocketTurret, {27, 31});
    const int tank = unit(Morvathen, Tank, {25, 32});
    game.entities[static_cast<size_t>(tank)].hp = 112;
    const int launcher = unit(Calverin, Launcher, {22, 29});
    const int heavy = unit(Calverin, HeavyTank, {22, 30});
    const int ultra = unit(Calverin, UltraTank, {20, 31});
    const int attacker = unit(Calverin, Tank, {22, 32});
    arm(launcher, plant, 6);
    arm(heavy, plant, 10);
    arm(ultra, turret, 21);
    arm(attacker, tank, 3);
    for (int e : {launcher, heavy, ultra, attacker}) game.entities[static_cast<size_t>(e)].facing = 64;
    arm(turret, attacker, 8);
    arm(tank, attacker, 11);
    game.selected = unit(Calverin, Jeep, {20, 33});
    game.commandAt({26, 33}, 0, false);
    game.selected = -1;

    int collapse = -1;
    for (int step = 1; step <= 155 && collapse < 0; ++step) {
        game.runTick();
        if (game.entities[static_cast<size_t>(plant)].hp < 1) collapse = step;
    }
    RecordProperty("collapseStep", collapse);
    ASSERT_GE(collapse, 1) << "the power plant stood";
    EXPECT_LE(collapse, 85);
}

}  // namespace
}  // namespace zerl
