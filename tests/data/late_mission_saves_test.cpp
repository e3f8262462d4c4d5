// The late missions of every house, played hard by a script that sees the
// whole map (unlike the careful player of the campaign check, it aims at a
// busy battle, not a won one): its units sent at the enemy, every producer
// kept busy and each finished building placed. Every moment of such a battle is one a save accepts, and a
// game read back from a save plays on exactly as the game it was saved from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/save_format.h"
#include "data/save_store.h"
#include "save_fixture.h"
#include "built_campaign.h"

namespace zerl {
namespace {

using testing::builtCampaign;
using testing::loaded;
using testing::MissionId;
using testing::missionName;
using testing::savedDifference;

constexpr int battleTicks = 8000;
constexpr int ordersEvery = 12;
constexpr int sideBySideEvery = 1200;  // a loaded copy starts beside the game
constexpr int sideBySideTicks = 300;

std::vector<MissionId> lateMissions() {
    std::vector<MissionId> missions;
    for (int house = 0; house < 3; ++house) {
        for (int mission = 7; mission <= 9; ++mission) missions.push_back({house, mission});
    }
    return missions;
}

bool isEnemy(const Game& game, const Entity& e) {
    if (!e.isAlive() || e.house == game.playerHouse || !e.isFree()) return false;
    if (e.isStructure) return e.type != Slab && e.type != Slab2x2 && e.type != Wall;
    return e.type != Sandworm && e.type != Carryall;
}

// The enemy nearest to a cell, structures and units alike; -1 none.
int nearestEnemy(const Game& game, Cell from, bool structuresOnly) {
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (!isEnemy(game, e) || (structuresOnly && !e.isStructure)) continue;
        const int d = game.footprintDistance(from, e);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Each fighting unit is sent at its nearest enemy; every fourth in turn only
// drives to a cell beside it.
void sendTheArmy(Game& game, int round) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& u = game.entities[i];
        if (u.isStructure || !u.isAlive() || !u.isFree() || u.awaitingTransport || u.house != game.playerHouse) continue;
        if (u.type < InfantrySquad || u.type > Jeep || u.type == Devastator) continue;
        const int target = nearestEnemy(game, u.cell(), false);
        if (target < 0) continue;
        Cell at = game.entities[static_cast<size_t>(target)].cell();
        if ((static_cast<int>(i) + round) % 4 == 0) at = {at.x + (at.x > u.x ? -2 : 2), at.y};
        game.selected = static_cast<int>(i);
        game.commandAt(at, 0, false);
    }
    game.selected = -1;
}

// A finished building goes on the free rock nearest to its yard; when there
// is none the order is cancelled so that the yard builds on.
void placeFinishedBuilding(Game& game, int yard) {
    game.selected = yard;
    const Entity& y = game.entities[static_cast<size_t>(yard)];
    const Cell centre = y.cell();
    for (int ring = 0; ring <= 12; ++ring) {
        for (int dy = -ring; dy <= ring; ++dy) {
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const Cell c{centre.x + dx, centre.y + dy};
                if (game.isInMap(c) && game.placeBuilding(c)) return;
            }
        }
    }
    game.cancelProduction();
}

// Every producer of the player starts the next of its options in turn.
void keepProducing(Game& game, int round) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const int index = static_cast<int>(i);
        const Entity& s = game.entities[i];
        if (!s.isStructure || !s.isAlive() || s.house != game.playerHouse) continue;
        if (s.job.item >= 0) {
            game.selected = index;
            if (game.placementPending()) placeFinishedBuilding(game, index);
            continue;
        }
        const std::vector<ItemId> options = game.buildOptions(index);
        if (options.empty()) continue;
        game.startProduction(index, options[static_cast<size_t>((round + index) % static_cast<int>(options.size()))]);
    }
    game.selected = -1;
}

// The palace, once ready, fires at the enemy structure nearest to it.
void firePalace(Game& game) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& p = game.entities[i];
        if (!p.isStructure || p.type != Palace || !p.isAlive() || p.house != game.playerHouse || game.tick < p.readyTick) continue;
        const int target = nearestEnemy(game, p.cell(), true);
        if (target < 0) continue;
        game.selected = static_cast<int>(i);
        if (game.togglePalaceTargeting()) game.commandAt(game.entities[static_cast<size_t>(target)].cell(), 0, false);
    }
    game.selected = -1;
    game.palaceTargeting = -1;
}

// What the player does this tick; the orders depend on the state alone, so a
// game and its loaded copy get the same ones.
void play(Game& game) {
    if (game.tick % ordersEvery != 0) return;
    const int round = game.tick / ordersEvery;
    sendTheArmy(game, round);
    keepProducing(game, round);
    firePalace(game);
}

// The game as a slot holds it, read back with its mission rebuilt from the
// scenario.
Game throughASave(const Game& game, const View& view) {
    Game read(game.campaign);
    View readView;
    readSaveFile(writeSaveFile(game, view, 1700000000000), read, readView, &loadScenarioMission);
    EXPECT_EQ(readView, view);
    return read;
}

class BusyLateMission : public ::testing::TestWithParam<MissionId> {};

TEST_P(BusyLateMission, EveryMomentSavesAndALoadedGamePlaysOnAlike) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    Game game = loaded(house, mission);
    const float middle = static_cast<float>(game.mapSize) / 2;
    const View view{middle, middle, 104, 0};
    std::unique_ptr<Game> copy;  // read from a save, played beside the game
    int copyTicks = 0;
    while (game.tick < battleTicks) {
        play(game);
        if (copy) play(*copy);
        game.runTick();
        if (copy) copy->runTick();
        if (game.result != Running) break;
        if (copy) {
            ASSERT_EQ(savedDifference(*copy, game), "") << "tick " << game.tick << ", " << copyTicks << " after the load";
            if (++copyTicks == sideBySideTicks) copy.reset();
        }
        std::unique_ptr<Game> read;
        try {
            read = std::make_unique<Game>(throughASave(game, view));
        } catch (const std::runtime_error& e) {
            FAIL() << "the save of tick " << game.tick << " failed: " << e.what();
        }
        ASSERT_EQ(savedDifference(*read, game), "") << "tick " << game.tick;
        if (!copy && game.tick % sideBySideEvery == 0) {
            copy = std::move(read);
            copyTicks = 0;
        }
    }
    RecordProperty("ticks", game.tick);
    RecordProperty("result", game.result);
}

INSTANTIATE_TEST_SUITE_P(LateMissionSaves, BusyLateMission, ::testing::ValuesIn(lateMissions()), missionName);

}  // namespace
}  // namespace zerl
