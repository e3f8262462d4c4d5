// Small scenario files written here, loaded like a campaign mission and
// played: the computer house builds, rebuilds and attacks, the starport
// market keeps its clock, and a scheduled reinforcement lands on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "data/save_format.h"
#include "sim/game.h"
#include "support/campaign_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::StatsRecord;

constexpr int mapSize = 32;
constexpr int reinforcementTick = 1205;  // period 1 with a time base of 0
// This comes to 32440 + 49 = 32489, divided by 50 as integers to 649, plus 1 for 650. The added 49
// makes the division round up.
constexpr int restockStart = (1622 * 20 + 49) / 50 + 1;

// Quick infantry and power plants, so that a battle of a few thousand ticks
// sees units come out and a building go up again.
void quickBuilds(std::vector<StatsRecord>& r) {
    for (int type : {InfantrySquad, Soldier, Trooper}) r[static_cast<size_t>(type)].buildTime = 2;
    // Stats are indexed by item, so a structure type has to go through structureItem first, while
    // unit types index the table directly.
    r[static_cast<size_t>(structureItem(PowerPlant))].buildTime = 4;
}

// House 1, mission 1 on a 32-cell map: the player's rock in the top-left
// corner, the Emperor's in the bottom-right one, spice between them.
struct PlayScenario {
    bool scout = true;      // an Emperor soldier in ambush where the player has looked
    int emperorLimit = 12;  // the Emperor's unit limit; 0 keeps him at rest
    int emperorCredits = 2000;

    // Cells go out row by row, two characters each and without separators, so the 32 by 32 map is
    // one line of 2048 characters. The three regions don't overlap: the player's rock covers
    // columns and rows 0 to 11, the Emperor's 18 to 31, and the spice ends at column 17.
    std::string terrain() const {
        std::string t;
        for (int y = 0; y < mapSize; ++y) {
            for (int x = 0; x < mapSize; ++x) {
                const bool playerRock = x < 12 && y < 12;
                const bool emperorRock = x >= 18 && y >= 18;
                const bool spice = x >= 13 && x <= 17 && y >= 21 && y <= 28;
                t += playerRock || emperorRock ? "85" : spice ? "C1" : "B0";
            }
        }
        return t;
    }

    // Each list is preceded by its count, so adding a unit or structure needs no other edit here.
    // The units come before the structures, and the tests rely on that order when they address
    // entities by index.
    std::string text() const {
        std::string t = "ZERL1\n1 1 32 1500 0\nБрифинг\nПобеда\nПоражение\nСовет\n" + terrain() + "\n";
        std::vector<std::string> units;
        // At 8,8 the soldier stands on the player's own rock.
        if (scout) units.push_back("4 4 256 8 8 128 8");
        t += std::to_string(units.size()) + "\n";
        for (const std::string& u : units) t += u + "\n";
        const std::vector<std::string> structures = {
            "1 8 256 2 2",     // the player's yard
            "1 9 256 5 2",     // power plant
            "1 10 256 2 6",    // barracks
            "1 11 256 6 6",    // starport
            "4 8 256 28 28",   // the Emperor's yard
            "4 12 256 22 20",  // refinery
            "4 17 256 28 24",  // silo
            "4 10 256 26 20",  // barracks
            "4 9 256 22 24",   // power plant
            "4 18 256 25 24",  // radar
        };
        t += std::to_string(structures.size()) + "\n";
        for (const std::string& s : structures) t += s + "\n";
        t += "1\n0 1 9 0 1 0\n";  // a tank for the player, once
        // The Emperor's two numbers come last, after six zeros.
        t += "0 0 0 0 0 0 " + std::to_string(emperorCredits) + " " + std::to_string(emperorLimit) + "\n";
        t += "1\n0 4 0 70 2 3\n";  // the Emperor's infantry attacks in twos and threes
        // One zero goes out for each unit type, so the row follows unitTypeCount.
        for (int i = 0; i < unitTypeCount; ++i) t += "0 ";
        return t + "\n0\n";
    }
};

// The stream is a temporary, so the file is flushed and closed at the end of that statement,
// before loadScenario reads it. The game is given a pointer to the fixture's campaign, so the
// fixture must outlive it; the tests declare the fixture first for that reason.
Game load(const CampaignFixture& campaign, const PlayScenario& scenario) {
    std::ofstream(campaign->folder / "SCENC001.dat", std::ios::binary | std::ios::trunc) << scenario.text();
    Game game(&campaign.campaign());
    game.loadScenario(Calverin, 1);
    return game;
}

int totalStock(const Game& game) { return std::accumulate(game.starportStock.begin(), game.starportStock.end(), 0); }

// The index may be a unit's target, which can be negative, so validity is checked before the
// entity is read.
bool isPlayerStructure(const Game& game, int index) {
    return game.isValidEntity(index) && game.entities[static_cast<size_t>(index)].isStructure &&
           game.entities[static_cast<size_t>(index)].house == game.playerHouse;
}

// Four milestones start at -1 and keep the tick on which each was first seen. The first loop ends
// at the attack or after 4000 ticks, and the assertions then check their order.
TEST(ScenarioPlay, TheComputerHouseBuildsGathersATeamAndAttacksThePlayersBase) {
    CampaignFixture campaign(quickBuilds);
    Game game = load(campaign, PlayScenario{});
    // Entities from this index on appeared during play, so the scout and the starting buildings
    // can't pass for trained infantry.
    const size_t initial = game.entities.size();
    std::array<int, 4> baseHp{};
    // The offset of one skips the scout at index 0; the player's four buildings follow at 1 to 4.
    for (size_t i = 0; i < baseHp.size(); ++i) baseHp[i] = game.entities[i + 1].hp;

    int woken = -1;
    int built = -1;
    int gathered = -1;
    int attacked = -1;
    for (int t = 0; t < 4000 && attacked < 0; ++t) {
        game.runTick();
        ASSERT_EQ(game.result, Running) << game.tick;
        if (woken < 0 && game.houses[Emperor].firstContactTick >= 0) woken = game.tick;
        for (size_t i = initial; i < game.entities.size(); ++i) {
            const Entity& e = game.entities[i];
            // Unit types past Saboteur are not infantry and are left out.
            if (e.isStructure || e.house != Emperor || e.type > Saboteur) continue;
            if (built < 0) built = game.tick;
            if (gathered < 0 && e.team == 0) gathered = game.tick;
            // A unit counts once it is out of the team, hunting, and aimed at a player's building.
            // Requiring gathered first keeps out a hunter seen before any team existed.
            if (gathered >= 0 && e.team < 0 && e.mode == Hunt && isPlayerStructure(game, e.target))
                attacked = game.tick;
        }
    }
    EXPECT_EQ(woken, 1) << "the scout stands where the player has looked";
    ASSERT_GT(built, 0) << "the barracks trained infantry";
    ASSERT_GE(gathered, built) << "the recruits gathered in the team";
    ASSERT_GT(attacked, gathered) << "the team went for the player's base";
    EXPECT_LT(game.houses[Emperor].credits, 2000);

    // The attack goes on until the base is hit.
    bool hit = false;
    for (int t = 0; t < 2000 && !hit; ++t) {
        game.runTick();
        // Keeping the earlier value of hit matters within this loop: otherwise an undamaged
        // building later in the list would clear it.
        for (size_t i = 0; i < baseHp.size(); ++i) hit = hit || game.entities[i + 1].hp < baseHp[i];
        hit = hit || game.entities[0].hp < game.statsOf(game.entities[0]).maxHp;
    }
    EXPECT_TRUE(hit);
}

TEST(ScenarioPlay, ALostStructureIsRebuiltOnItsFootprint) {
    CampaignFixture campaign(quickBuilds);
    PlayScenario scenario;
    scenario.scout = false;
    Game game = load(campaign, scenario);
    for (int t = 0; t < 20; ++t) game.runTick();
    int plant = -1;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.house == Emperor && e.type == PowerPlant) plant = static_cast<int>(i);
    }
    ASSERT_GE(plant, 0);
    // The player's guns bring it down.
    ASSERT_TRUE(game.damageEntity(0, plant, 10000, false));
    // The slot holds the lost building's entity index, and goes back to -1 once the replacement
    // stands.
    EXPECT_EQ(game.houses[Emperor].rebuild[0], plant);

    int rebuilt = -1;
    for (int t = 0; t < 1000 && rebuilt < 0; ++t) {
        game.runTick();
        ASSERT_EQ(game.result, Running);
        // The search starts past the destroyed plant's index, since the replacement is a new
        // entity and not the old one revived.
        for (size_t i = static_cast<size_t>(plant) + 1; i < game.entities.size(); ++i) {
            const Entity& e = game.entities[i];
            if (e.isStructure && e.type == PowerPlant && e.house == Emperor && e.isAlive())
                rebuilt = static_cast<int>(i);
        }
    }
    ASSERT_GE(rebuilt, 0);
    const Entity& r = game.entities[static_cast<size_t>(rebuilt)];
    EXPECT_EQ(r.cell(), (Cell{22, 24}));
    // The loop stops on the very tick the plant is found, so the current tick is still its
    // building tick.
    EXPECT_EQ(r.builtTick, game.tick);
    EXPECT_EQ(r.hp, game.statsOf(r).maxHp / 2);
    EXPECT_EQ(game.houses[Emperor].rebuild[0], -1);
}

TEST(ScenarioPlay, TheStarportRestocksAndRepricesOnTime) {
    CampaignFixture campaign;
    PlayScenario quiet;
    quiet.scout = false;
    quiet.emperorLimit = 0;
    Game game = load(campaign, quiet);
    ASSERT_EQ(game.restockStartTick, restockStart);
    ASSERT_EQ(totalStock(game), 0);

    game.runTick();
    // Priced on tick 1, the market is next due 7200 ticks later.
    EXPECT_EQ(game.nextRepriceTick, 7201) << "the first tick prices the market";
    // This is a copy, so it keeps the first prices while the game goes on.
    const auto firstPrices = game.starportPrice;
    for (int type = 0; type < unitTypeCount; ++type) {
        if (campaign->stats[static_cast<size_t>(type)].cost == 0) continue;
        EXPECT_NE(firstPrices[static_cast<size_t>(type)], 0) << type;
    }

    std::vector<int> restocks;
    int stock = 0;
    while (game.tick < 7200) {
        game.runTick();
        ASSERT_EQ(game.result, Running);
        // The test places no orders and the Emperor is at rest, so a change in the total marks a
        // restock.
        if (totalStock(game) != stock) restocks.push_back(game.tick);
        stock = totalStock(game);
    }
    std::vector<int> expected;
    // The series is 650, 1370, 2090 and so on up to 7130, ten restocks in all.
    for (int t = restockStart; t <= 7200; t += 720) expected.push_back(t);
    EXPECT_EQ(restocks, expected);
    EXPECT_EQ(game.starportPrice, firstPrices) << "no repricing before tick 7201";

    game.runTick();
    EXPECT_NE(game.starportPrice, firstPrices);
    EXPECT_EQ(game.nextRepriceTick, 7201 + 7200);
}

TEST(ScenarioPlay, AScheduledReinforcementArrivesOnItsDueTick) {
    CampaignFixture campaign;
    PlayScenario quiet;
    quiet.scout = false;
    quiet.emperorLimit = 0;
    Game game = load(campaign, quiet);
    ASSERT_EQ(game.events.size(), 1u);
    ASSERT_EQ(game.events[0].dueTick, reinforcementTick);

    // The list is built afresh on each call, so it shows the entities as they are at that moment.
    auto tanks = [&] {
        std::vector<int> found;
        for (size_t i = 0; i < game.entities.size(); ++i) {
            const Entity& e = game.entities[i];
            if (!e.isStructure && e.house == Calverin && e.type == Tank) found.push_back(static_cast<int>(i));
        }
        return found;
    };
    while (game.tick < reinforcementTick - 1) game.runTick();
    // The tick is 1204 here, one short of the due tick.
    EXPECT_TRUE(tanks().empty());
    game.runTick();
    ASSERT_EQ(tanks().size(), 1u);
    const int tank = tanks()[0];
    EXPECT_TRUE(game.entities[static_cast<size_t>(tank)].carried);
    const auto drop = std::find_if(game.transports.begin(), game.transports.end(),
                                   [&](const TransportMission& m) { return m.carried == tank; });
    ASSERT_NE(drop, game.transports.end());
    EXPECT_EQ(drop->state, DropDelivered);
    // The landing cell and duration are copied out before more ticks run, since a change to the
    // transport list could invalidate the iterator.
    const Cell landing = drop->to;
    const int duration = drop->duration;

    for (int t = 0; t < duration; ++t) game.runTick();
    const Entity& landed = game.entities[static_cast<size_t>(tank)];
    EXPECT_FALSE(landed.carried);
    EXPECT_EQ(landed.cell(), landing);
    // The offsets are taken from the origins of the player's yard, power plant, barracks and
    // starport; being near one of them is enough.
    const bool nearBase =
        octagonalDistance(landing.x - 2, landing.y - 2) <= 7 || octagonalDistance(landing.x - 5, landing.y - 2) <= 7 ||
        octagonalDistance(landing.x - 2, landing.y - 6) <= 7 || octagonalDistance(landing.x - 6, landing.y - 6) <= 7;
    EXPECT_TRUE(nearBase) << landing.x << " " << landing.y;
    EXPECT_EQ(landed.mode, Guard);
    EXPECT_EQ(game.events[0].dueTick, 0) << "it does not repeat";
}

// The copy is taken after 300 ticks, with play under way, and both games then run in step. State
// shared between them or kept outside the game could make them drift apart.
TEST(ScenarioPlay, CopiesOfAPlayedScenarioStayIdentical) {
    CampaignFixture campaign(quickBuilds);
    Game game = load(campaign, PlayScenario{});
    for (int t = 0; t < 300; ++t) game.runTick();
    Game copy = game;
    for (int t = 0; t < 2500; ++t) {
        game.runTick();
        copy.runTick();
        // Every state the rules reach is one a save may hold.
        if (t % 50 == 0) {
            ASSERT_NO_THROW(game.validate(View{})) << game.tick;
        }
    }
    // The casts pick the comparison of the GameState part alone.
    EXPECT_TRUE(static_cast<const GameState&>(game) == static_cast<const GameState&>(copy));
    // The scenario starts with 11 entities, one scout and ten structures, so at least two more
    // must have appeared.
    EXPECT_GT(game.entities.size(), 12u) << "the battle grew";
}

}  // namespace
}  // namespace zerl
