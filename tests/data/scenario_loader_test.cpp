/*
 * Runs the scenario loader on files written into a campaign folder and checks the game state that
 * comes out. A test changes fields of a ScenarioFile, text() lays them out in file order, write()
 * stores them under the name made from house and mission, and loadScenario() reads them back
 * through a Game bound to that campaign. Writing the same house and mission again replaces the
 * file, so a loop over cases can share one fixture. Entity indexes follow the file: units first,
 * then structures with the default yard leading, then the harvesters that the loader adds. For bad
 * files loadError() turns the exception into a string to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/campaign_data.h"
#include "sim/frame_budget.h"
#include "sim/game.h"
#include "support/campaign_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;

// A scenario file as sections of text; every field can be changed by a case
// before it is written. The default is a 32-cell sand map with the player's
// construction yard.
struct ScenarioFile {
    int house = Calverin;
    int mission = 1;
    int size = 32;
    int credits = 900;
    int quota = 1000;
    std::string magic = "ZERL1";
    // Follows the quota with nothing in between, so a value must bring its own leading blank; a
    // digit at its start would become part of the quota.
    std::string headerRest;
    std::array<std::string, 4> texts = {"Брифинг", "Победа", "Поражение", "Совет"};
    std::string terrain;  // empty: sand (B0) on every cell
    std::vector<std::string> units;
    bool playerYard = true;  // the first structure: the player's yard at (4, 4)
    std::vector<std::string> structures;
    std::vector<std::string> reinforcements;
    int entitySections = 3;  // how many of units, structures and reinforcements are written
    std::string optional;    // sections 7 to 10 as written
    std::string lineEnd = "\n";

    // Builds the sections in the order the loader reads them. Cutting off after units or
    // structures also drops the optional part, so optional has an effect only while entitySections
    // is 3.
    std::string text() const {
        std::string t = magic + lineEnd;
        t += std::to_string(house) + " " + std::to_string(mission) + " " + std::to_string(size) + " " + std::to_string(credits) +
             " " + std::to_string(quota) + headerRest + lineEnd;
        // An empty text still gets its line end, so the texts after it keep their places.
        for (const std::string& line : texts) t += line + lineEnd;
        if (terrain.empty()) {
            // One pair per cell of the chosen size, so a case that only changes size still gets a
            // terrain line of matching length. Size 0 gives an empty line.
            for (int i = 0; i < size * size; ++i) t += "B0";
        } else {
            t += terrain;
        }
        t += lineEnd;
        t += section(units);
        if (entitySections < 2) return t;
        std::vector<std::string> allStructures = structures;
        // Uses the header's house, so the yard stays the player's when a case changes house.
        // Inserting at the front makes it the first entity after the units: with two units in the
        // file it is entity 2.
        if (playerYard) allStructures.insert(allStructures.begin(), std::to_string(house) + " 8 256 4 4");
        t += section(allStructures);
        if (entitySections < 3) return t;
        t += section(reinforcements);
        return t + optional;
    }

    // The count is taken from the list, so it always agrees with the number of lines written. An
    // empty list gives a lone 0.
    std::string section(const std::vector<std::string>& lines) const {
        std::string t = std::to_string(lines.size()) + lineEnd;
        for (const std::string& line : lines) t += line + lineEnd;
        return t;
    }
};

// The house picks its letter from the literal, so only 0 to 2 make sense here, and the two fixed
// zeros leave room for a one-digit mission. House 2, mission 9 gives SCENI009.dat.
std::string fileName(int house, int mission) {
    return std::string("SCEN") + "MCI"[house] + "00" + std::to_string(mission) + ".dat";
}

// The temporary stream is closed at the end of the statement, so the whole text is on disk before
// a load follows. Binary mode keeps the line ends exactly as the case wrote them, and truncation
// leaves nothing of a longer earlier file.
void write(const CampaignData& campaign, const std::string& name, const std::string& text) {
    std::ofstream(campaign.folder / name, std::ios::binary | std::ios::trunc) << text;
}

void write(const CampaignData& campaign, const ScenarioFile& s) { write(campaign, fileName(s.house, s.mission), s.text()); }

// The error text of loading the request, or "loaded".
std::string loadError(const CampaignData& campaign, int house, int mission) {
    // Each call starts from a new Game, so no state of an earlier load can affect the answer.
    // Exceptions not derived from runtime_error pass through and fail the test.
    Game game(&campaign);
    try {
        game.loadScenario(house, mission);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "loaded";
}

// Writes the file under the name its own header calls for, so header and request agree. A test of
// a mismatch has to call write() with a name instead.
std::string loadError(const CampaignData& campaign, const ScenarioFile& s) {
    write(campaign, s);
    return loadError(campaign, s.house, s.mission);
}

// The Game was given a pointer to the campaign, so the fixture must outlive the returned object.
// Options such as seedOverride can't be set through this helper, because the load is already done
// when it returns.
Game load(const CampaignData& campaign, const ScenarioFile& s) {
    write(campaign, s);
    Game game(&campaign);
    game.loadScenario(s.house, s.mission);
    return game;
}

// The reference points into the game's entity list and lasts only as long as that list is
// unchanged. A wrong index throws from at() rather than reading past the end.
const Entity& entity(const Game& game, size_t index) { return game.entities.at(index); }

// Numbers for the optional sections: house records, team counts, stock.
std::string zeros(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "0 ";
    return text;
}
// Every house record, no team and a stock of 0 for every type.
const std::string beforeBlooms = zeros(8 + 1 + 27);

// The terrain line with one pair replaced.
std::string terrainWith(int size, size_t cell, const std::string& pair) {
    std::string terrain;
    for (int i = 0; i < size * size; ++i) terrain += "B0";
    // A cell takes two characters, so cell 9 starts at offset 18. The pair must be two characters
    // long to keep the line at its full length.
    terrain.replace(2 * cell, 2, pair);
    return terrain;
}

TEST(ScenarioLoader, BuildsTheMission) {
    CampaignFixture campaign;
    ScenarioFile s;
    s.headerRest = " and the rest of the line is ignored";
    s.texts = {"Первая строка брифинга", "", "Поражение", "Совет: стройте на скалах"};
    s.units = {"1 9 128 10 11 64 3", "4 4 256 20 21 200 11"};
    s.structures = {"4 10 256 25 25", "1 8 256 20 4"};
    s.reinforcements = {"1 4 9 7 0 1"};
    s.optional = "100 5 200 6 300 7 400 8\n";
    const Game game = load(campaign.campaign(), s);

    EXPECT_EQ(game.playerHouse, Calverin);
    EXPECT_EQ(game.mission, 1);
    EXPECT_EQ(game.mapSize, 32);
    EXPECT_EQ(game.credits, 900);
    EXPECT_EQ(game.creditQuota, 1000);
    EXPECT_EQ(game.storageFloor, 1000);
    EXPECT_EQ(game.briefingText, s.texts[0]);
    EXPECT_EQ(game.victoryText, "");
    EXPECT_EQ(game.defeatText, s.texts[2]);
    EXPECT_EQ(game.adviceText, s.texts[3]);
    EXPECT_EQ(game.terrain.size(), 1024u);
    EXPECT_EQ(game.terrain[0], sandTerrain);
    EXPECT_TRUE(game.hasMap());

    ASSERT_EQ(game.entities.size(), 5u);
    const Entity& tank = entity(game, 0);
    EXPECT_EQ(tank.type, Tank);
    EXPECT_FALSE(tank.isStructure);
    EXPECT_EQ(tank.hp, 100);  // half of 200
    EXPECT_EQ(tank.cell(), (Cell{10, 11}));
    EXPECT_EQ(tank.facing, 64);
    EXPECT_EQ(tank.mode, Guard);
    const Entity& soldier = entity(game, 1);
    EXPECT_EQ(soldier.house, Emperor);
    EXPECT_EQ(soldier.facing, 200);
    EXPECT_EQ(soldier.mode, Hunt);
    const Entity& yard = entity(game, 2);
    EXPECT_TRUE(yard.isStructure);
    EXPECT_EQ(yard.type, ConstructionYard);
    EXPECT_EQ(yard.builtTick, 0);
    EXPECT_EQ(entity(game, 4).builtTick, -48);  // only the player's first yard

    ASSERT_EQ(game.events.size(), 1u);
    // The line reads 1 4 9 7 0 1. Its leading 1 doesn't appear in the event; 4 is the house, 9 the
    // type, then 7, the period 0 and 1 follow. The last field is the due tick, which is computed
    // and is 0 for period 0.
    EXPECT_EQ(game.events[0], (ScriptedEvent{Emperor, Tank, 7, 0, 1, 0}));
    // The four records are pairs of credits and unit limit for houses 0, 1, 2 and 4. The last
    // pair, 400 8, therefore lands on Emperor. The player's credits stay at 900 from the header
    // even though record 1 says 200.
    EXPECT_EQ(game.houses[Morvathen].credits, 100);
    EXPECT_EQ(game.houses[Morvathen].unitLimit, 5);
    EXPECT_EQ(game.houses[Calverin].unitLimit, 6);
    EXPECT_EQ(game.houses[Ilvex].credits, 300);
    EXPECT_EQ(game.houses[Emperor].credits, 400);
    EXPECT_EQ(game.houses[Emperor].unitLimit, 8);
    EXPECT_TRUE(game.teams.empty());
    for (int stock : game.starportStock) EXPECT_EQ(stock, -1);

    // Of the three structures in the file only the one of house 4 is counted; the player's two
    // yards leave their entry at 0.
    std::array<int32_t, houseCount> counted{};
    counted[Emperor] = 1;
    EXPECT_EQ(game.startStructures, counted);
    EXPECT_EQ(game.serial, 2);  // one per unit created
}

TEST(ScenarioLoader, AppliesTheMissionParameters) {
    struct Case {
        int house;
        int mission;
        int seedOverride;
        uint32_t rng;
        int restockStartTick;
        int turretWait;
    };
    // The expected tick scales the first number by 20/50, rounds up and adds 1. For 1636 that is
    // 32720 / 50 = 654.4, so 655 and then 656. The third case also sets a seed, which must replace
    // the one from the mission's row.
    const Case cases[] = {
        {Morvathen, 1, 0, 0xF1CDFF, (1620 * 20 + 49) / 50 + 1, 50},
        {Calverin, 5, 0, 0xFEF18C, (1636 * 20 + 49) / 50 + 1, 40},
        {Ilvex, 5, 0x123456, 0x123456, (1631 * 20 + 49) / 50 + 1, 35},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        s.house = c.house;
        s.mission = c.mission;
        s.structures = {"4 15 256 20 20", "4 16 256 22 20"};
        write(campaign.campaign(), s);
        Game game(&campaign.campaign());
        // Must be set before the load, which is why load() isn't used here. A value of 0 leaves
        // the seed of the mission's row in force, and the load doesn't clear the override.
        game.seedOverride = c.seedOverride;
        game.loadScenario(c.house, c.mission);
        const auto& row = missionParamsRow(c.house, c.mission);
        EXPECT_EQ(game.rng, c.rng) << c.house << " " << c.mission;
        EXPECT_EQ(game.seedOverride, c.seedOverride);
        EXPECT_EQ(game.restockStartTick, c.restockStartTick);
        EXPECT_EQ(game.frameTimer3, row[ParamFrameTimer3]);
        EXPECT_EQ(game.frameTimer5, row[ParamFrameTimer5]);
        EXPECT_EQ(game.aiTimer60, row[ParamAiTimer60]);
        EXPECT_EQ(game.frameTimer2, 0);
        EXPECT_EQ(game.beaconTimer, 0);
        EXPECT_EQ(game.budget, 1457940);
        // With no units the player's yard is entity 0, so 1 and 2 are the structures of types 15
        // and 16. Both take the same wait, which differs between the three missions.
        EXPECT_EQ(entity(game, 1).wait, c.turretWait);
        EXPECT_EQ(entity(game, 2).wait, c.turretWait);
    }
}

TEST(ScenarioLoader, TerrainPairsSetTerrainAndSpice) {
    struct Case {
        std::string pair;
        int terrain;
        int spice;
    };
    // Two pairs aren't stored as written: B0 becomes 0x7F and C0 becomes 0xBF, and their spice
    // matches the stored value, so C0 carries 9 just like BF. The other entries sit on both sides
    // of the limits between 0, 9 and 16, and c5 shows that small hex letters are accepted.
    const Case cases[] = {
        {"B0", 0x7F, 0},  {"C0", 0xBF, 9},  {"B1", 0xB1, 9},  {"BF", 0xBF, 9},  {"C1", 0xC1, 16},
        {"CF", 0xCF, 16}, {"40", 0x40, 9},  {"43", 0x43, 9},  {"44", 0x44, 16}, {"47", 0x47, 16},
        {"48", 0x48, 0},  {"3F", 0x3F, 0},  {"D0", 0xD0, 0},  {"8F", 0x8F, 0},  {"c5", 0xC5, 16},
        {"00", 0, 0},     {"FF", 0xFF, 0},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        // Index 1022, near the end of the map, so a slip in the pair offset or row width would
        // show. Its pair starts at character 2044 of 2048.
        const size_t cell = 31 * 32 + 30;  // (30, 31)
        s.terrain = terrainWith(32, cell, c.pair);
        const Game game = load(campaign.campaign(), s);
        EXPECT_EQ(game.terrain[cell], c.terrain) << c.pair;
        EXPECT_EQ(game.spice[cell], c.spice) << c.pair;
    }
}

TEST(ScenarioLoader, HitPointsFromHealthStayWithinTheMaximum) {
    struct Case {
        int health;
        int hp;  // of a tank, maxHp 200
    };
    // Hit points are health * maxHp / 256 rounded down, then held between 1 and the maximum. 255
    // gives 51000 / 256 = 199, 1 would give 0 and is raised to 1, and 257 gives just 200. Health
    // may exceed 256 in the file without being an error.
    const Case cases[] = {{256, 200}, {128, 100}, {1, 1}, {0, 1}, {255, 199}, {257, 200}, {65535, 200}};
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        s.units = {"1 9 " + std::to_string(c.health) + " 10 10 0 0"};
        s.structures = {"4 8 " + std::to_string(c.health) + " 20 20"};
        const Game game = load(campaign.campaign(), s);
        EXPECT_EQ(entity(game, 0).hp, c.hp) << c.health;
        // Entity 1 is the player's default yard at full health, so 2 is the computer's yard. Its
        // maximum is 400, which makes 255 come out as 398.
        EXPECT_EQ(entity(game, 2).hp, std::min(400, std::max(1, c.health * 400 / 256))) << c.health;
    }
}

TEST(ScenarioLoader, ThirdAndLaterWormLinesAreSkipped) {
    CampaignFixture campaign;
    ScenarioFile s;
    s.house = Morvathen;
    s.mission = 6;  // worm delays -4 and 11
    // The third and fifth lines are read but create nothing. The tank between them checks that a
    // skipped line is consumed to its end, as otherwise its numbers would shift.
    s.units = {"3 25 256 1 1 0 8", "3 25 256 2 2 0 8", "3 25 256 3 3 0 8", "4 9 256 12 13 32 11", "3 25 256 5 5 0 0"};
    const Game game = load(campaign.campaign(), s);
    ASSERT_EQ(game.entities.size(), 4u);  // two worms, the tank, the yard
    EXPECT_EQ(entity(game, 0).cell(), (Cell{1, 1}));
    EXPECT_TRUE(entity(game, 0).ambushWaiting);
    // A negative delay means waiting in ambush with one less than its size, so -4 gives 3. The
    // second worm's 11 is positive and is taken as it is, without the waiting flag.
    EXPECT_EQ(entity(game, 0).wait, 3);
    EXPECT_EQ(entity(game, 1).cell(), (Cell{2, 2}));
    EXPECT_FALSE(entity(game, 1).ambushWaiting);
    EXPECT_EQ(entity(game, 1).wait, 11);
    const Entity& tank = entity(game, 2);
    EXPECT_EQ(tank.type, Tank);
    EXPECT_EQ(tank.cell(), (Cell{12, 13}));
    EXPECT_EQ(tank.facing, 32);
    EXPECT_EQ(tank.mode, Hunt);
    EXPECT_TRUE(entity(game, 3).isStructure);
}

TEST(ScenarioLoader, WormsOutOfAmbushGetTheirReload) {
    CampaignFixture campaign;
    ScenarioFile s;
    // Both worms differ only in their last number: mode 11 is Hunt and gets a reload of 50, mode 8
    // is Ambush and stays at 0.
    s.units = {"3 25 256 1 1 0 11", "3 25 256 2 2 0 8"};
    const Game game = load(campaign.campaign(), s);
    EXPECT_EQ(entity(game, 0).reload, 50);
    EXPECT_EQ(entity(game, 1).reload, 0);
}

TEST(ScenarioLoader, AmbushersTakeTheDelaysInFileOrder) {
    // House 0, mission 1: columns 10..19 hold -7 -8 -3 -6 7 8 0 0 -2 0.
    struct Expected {
        bool waiting;
        int wait;
    };
    // Ten delays serve the first ten ambushers: -7 becomes waiting with 6, while 7 becomes a plain
    // wait of 7. The eleventh finds no delay left and is marked as waiting with 0, unlike a delay
    // of 0, which doesn't set the flag.
    const Expected expected[] = {{true, 6},  {true, 7},  {true, 2},  {true, 5},  {false, 7}, {false, 8},
                                 {false, 0}, {false, 0}, {true, 1},  {false, 0}, {true, 0}};
    CampaignFixture campaign;
    ScenarioFile s;
    s.house = Morvathen;
    for (int i = 0; i < 11; ++i) s.units.push_back("4 4 256 " + std::to_string(i) + " 20 0 8");
    // Placed as the third unit, so the ambushers behind it have an entity index one higher than
    // their place in the list of delays.
    s.units.insert(s.units.begin() + 2, "4 9 256 20 25 0 11");  // a hunter takes no delay
    const Game game = load(campaign.campaign(), s);
    size_t index = 0;
    for (const Expected& e : expected) {
        // Steps over the hunter. The third delay, -3, must then be found on entity 3.
        if (index == 2) ++index;
        EXPECT_EQ(entity(game, index).ambushWaiting, e.waiting) << index;
        EXPECT_EQ(entity(game, index).wait, e.wait) << index;
        EXPECT_EQ(entity(game, index).mode, Ambush);
        ++index;
    }
}

TEST(ScenarioLoader, GuardsTakeTheScanDelaysOfTheirTypes) {
    // House 0, mission 5: columns 20..32 hold 22 10 16 12 14 18 31 41 22 36 34 30 19.
    const int delays[] = {22, 10, 16, 12, 14, 18, 31, 41, 22, 36, 34, 30, 19};
    CampaignFixture campaign;
    ScenarioFile s;
    s.house = Morvathen;
    s.mission = 5;
    s.units.push_back("0 16 256 0 0 0 3");  // a harvester is no guard
    s.units.push_back("4 9 256 0 1 0 0");   // nor an idle tank
    // Types run from 2 to 15 in file order, and the two units above shift the indexes by two, so
    // entity i + 2 is of type i + 2 and is compared with delays[i].
    for (int i = 0; i < 14; ++i) s.units.push_back("4 " + std::to_string(2 + i % 14) + " 256 " + std::to_string(i) + " 10 0 3");
    const Game game = load(campaign.campaign(), s);
    EXPECT_EQ(entity(game, 0).guardScan, 0);
    EXPECT_EQ(entity(game, 1).guardScan, 0);
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(entity(game, i + 2).guardScan, delays[i]) << i;
    EXPECT_EQ(entity(game, 15).guardScan, 0);  // the fourteenth guard
}

TEST(ScenarioLoader, ReinforcementsAreDueFromTheirPeriod) {
    struct Case {
        int period;
        int dueTick;
    };
    // House 0, mission 4: time base 433.
    const Case cases[] = {
        {0, 0},
        {1, 1378},
        {65535, static_cast<int>((((6LL * 65535 - 1) * 2409 + 4 * 433) * 20 + 199) / 200)},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        s.house = Morvathen;
        s.mission = 4;
        // Both the unused leading number and the last one are at 65535, the top of the accepted
        // range, and the last must arrive in the event unchanged.
        s.reinforcements = {"65535 4 10 3 " + std::to_string(c.period) + " 65535"};
        const Game game = load(campaign.campaign(), s);
        ASSERT_EQ(game.events.size(), 1u);
        EXPECT_EQ(game.events[0], (ScriptedEvent{Emperor, HeavyTank, 3, c.period, 65535, c.dueTick})) << c.period;
    }
}

TEST(ScenarioLoader, OptionalSections) {
    struct Case {
        std::string label;
        int mission;
        std::string optional;
        int playerLimit;
        size_t teams;
        std::vector<int> stocked;  // unit types with stock 1; all others -1
        int bloomCell;             // -1 none
    };
    // The single 1 stands at position 7, counted from 0, which is the Launcher. The -1 entries
    // must come through as -1.
    const std::string stock27 = "-1 -1 -1 -1 -1 -1 -1 1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n";
    const std::vector<int> defaultStock = {Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase};
    // The file may stop before an optional section or inside the house records. In 0 0 0 9 7 the
    // second pair sets the player's limit to 9 and the lone 7 does no harm. Without stock numbers,
    // the missions from 6 on in this table get the default stock and the lower ones get none.
    // Bloom cells count 64 to a row whatever the map size, so 5 * 64 + 7 = 327 means row 5, column
    // 7, which is cell 167 on a 32-cell map.
    const Case cases[] = {
        {"ends after the reinforcements, mission 1", 1, "", 25, 0, {}, -1},
        {"ends after the reinforcements, mission 5", 5, "", 18, 0, {}, -1},
        {"ends after the reinforcements, mission 6", 6, "", 20, 0, defaultStock, -1},
        {"ends after the reinforcements, mission 9", 9, "", 25, 0, defaultStock, -1},
        {"ends inside the house records", 6, "0 0 0 9 7", 9, 0, defaultStock, -1},
        {"a word ends the optional sections", 7, "0 0 0 0 0 0 0 0 END 1 1 1 1 1 1", 22, 0, defaultStock, -1},
        {"a player limit of 0 takes the default", 2, "0 0 0 0 0 0 0 0", 12, 0, {}, -1},
        {"teams, then no stock", 6, "0 0 0 0 0 0 0 0 2\n1 4 78 70 1 1\n2 4 71 84 3 100\n", 20, 2, defaultStock, -1},
        {"stock given", 6, zeros(8 + 1) + stock27, 20, 0, {Launcher}, -1},
        {"blooms", 1, zeros(8 + 1) + stock27 + "1\n" + std::to_string(5 * 64 + 7) + "\n", 25, 0, {Launcher}, 5 * 32 + 7},
        {"anything after the blooms is ignored", 1, zeros(8 + 1) + stock27 + "0\n-5 junk +", 25, 0, {Launcher}, -1},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        s.mission = c.mission;
        s.optional = c.optional;
        // The bloom's cell starts as C5 with spice 16, so a bloom must be seen to replace the
        // terrain and clear the spice, and without one both must be left alone.
        s.terrain = terrainWith(32, 5 * 32 + 7, "C5");
        const Game game = load(campaign.campaign(), s);
        EXPECT_EQ(game.houses[Calverin].unitLimit, c.playerLimit) << c.label;
        EXPECT_EQ(game.teams.size(), c.teams) << c.label;
        for (int t = 0; t < unitTypeCount; ++t) {
            const bool stocked = std::find(c.stocked.begin(), c.stocked.end(), t) != c.stocked.end();
            EXPECT_EQ(game.starportStock[static_cast<size_t>(t)], stocked ? 1 : -1) << c.label << " type " << t;
        }
        const size_t cell = 5 * 32 + 7;
        EXPECT_EQ(game.terrain[cell], c.bloomCell >= 0 ? spiceBloomTerrain : 0xC5) << c.label;
        EXPECT_EQ(game.spice[cell], c.bloomCell >= 0 ? 0 : 16) << c.label;
    }
}

TEST(ScenarioLoader, TeamsAreRead) {
    CampaignFixture campaign;
    ScenarioFile s;
    // As with reinforcements, the first number of a line isn't kept: 1 and 65535 leave no trace in
    // the teams. The two zeros at the end of each expected Team don't come from the file.
    s.optional = "0 0 0 0 0 0 0 0\n2\n1 4 78 70 1 1\n65535 0 71 87 3 100\n";
    const Game game = load(campaign.campaign(), s);
    ASSERT_EQ(game.teams.size(), 2u);
    EXPECT_EQ(game.teams[0], (Team{Emperor, 78, 70, 1, 1, 0, 0}));
    EXPECT_EQ(game.teams[1], (Team{Morvathen, 71, 87, 3, 100, 0, 0}));
}

TEST(ScenarioLoader, LayoutOfTheTextDoesNotMatter) {
    CampaignFixture campaign;
    ScenarioFile lf;
    lf.units = {"1 9 128 10 11 64 3"};
    lf.optional = "1 2 3 4 5 6 7 8 1\n1 4 78 70 1 1\n";
    const Game expected = load(campaign.campaign(), lf);

    ScenarioFile crlf = lf;
    crlf.lineEnd = "\r\n";
    // text() appends the optional part unchanged, so its line ends have to be switched here as
    // well as in lineEnd.
    crlf.optional = "1 2 3 4 5 6 7 8 1\r\n1 4 78 70 1 1\r\n";
    EXPECT_EQ(static_cast<const GameState&>(load(campaign.campaign(), crlf)), expected);

    // Numbers may span lines and be padded with any white space.
    std::string spread = lf.text();
    const std::string unitLine = "1\n1 9 128 10 11 64 3\n";
    // Puts the count and the first field on one line and splits the unit over several. Only the
    // number sections are free in this way; the texts and the terrain are left as single lines.
    spread.replace(spread.find(unitLine), unitLine.size(), " \t1 1\n\n9\t128 10\v11 64\f3\n");
    write(campaign.campaign(), fileName(Calverin, 1), spread);
    Game game(&campaign.campaign());
    game.loadScenario(Calverin, 1);
    EXPECT_EQ(static_cast<const GameState&>(game), expected);
}

TEST(ScenarioLoader, FaultsGiveTheCampaignError) {
    struct Case {
        std::string label;
        std::function<void(ScenarioFile&)> change;
    };
    // The unchanged file loads, so each entry brings in the fault that must be refused. All of
    // them expect the same general error text, not one that names the fault. The limits tested are
    // inclusive: 65535 is accepted elsewhere while 65536 fails here. Unlike house records, teams,
    // stock and blooms that have begun must be complete.
    const Case cases[] = {
        {"wrong magic", [](ScenarioFile& s) { s.magic = "ZERL2"; }},
        {"magic with trailing blank", [](ScenarioFile& s) { s.magic = "ZERL1 "; }},
        {"map size 48", [](ScenarioFile& s) { s.size = 48; }},
        {"map size 65", [](ScenarioFile& s) { s.size = 65; }},
        {"map size 0", [](ScenarioFile& s) { s.size = 0; }},
        {"credits 65536", [](ScenarioFile& s) { s.credits = 65536; }},
        {"quota -1", [](ScenarioFile& s) { s.quota = -1; }},
        {"terrain one character short", [](ScenarioFile& s) { s.terrain = std::string(2047, '0'); }},
        {"terrain one character long", [](ScenarioFile& s) { s.terrain = std::string(2049, '0'); }},
        {"terrain pair starting with a non-digit", [](ScenarioFile& s) { s.terrain = terrainWith(32, 9, "G0"); }},
        {"terrain pair ending with a non-digit", [](ScenarioFile& s) { s.terrain = terrainWith(32, 9, "0G"); }},
        {"terrain pair with a blank", [](ScenarioFile& s) { s.terrain = terrainWith(32, 9, " 1"); }},
        {"terrain pair with a sign", [](ScenarioFile& s) { s.terrain = terrainWith(32, 9, "+1"); }},
        {"number with trailing junk", [](ScenarioFile& s) { s.units = {"1 9 128x 10 11 64 3"}; }},
        {"sign where none belongs", [](ScenarioFile& s) { s.units = {"+1 9 128 10 11 64 3"}; }},
        {"negative zero where no sign belongs", [](ScenarioFile& s) { s.units = {"1 9 -0 10 11 64 3"}; }},
        {"a word for a count", [](ScenarioFile& s) { s.units = {"one"}; }},
        {"unit of house 6", [](ScenarioFile& s) { s.units = {"6 9 128 10 11 64 3"}; }},
        {"unit of type 27", [](ScenarioFile& s) { s.units = {"1 27 128 10 11 64 3"}; }},
        {"unit health 65536", [](ScenarioFile& s) { s.units = {"1 9 65536 10 11 64 3"}; }},
        {"unit x outside the map", [](ScenarioFile& s) { s.units = {"1 9 128 32 11 64 3"}; }},
        {"unit y outside the map", [](ScenarioFile& s) { s.units = {"1 9 128 10 32 64 3"}; }},
        {"facing 256", [](ScenarioFile& s) { s.units = {"1 9 128 10 11 256 3"}; }},
        {"mode 5", [](ScenarioFile& s) { s.units = {"1 9 128 10 11 64 5"}; }},
        {"mode 65535", [](ScenarioFile& s) { s.units = {"1 9 128 10 11 64 65535"}; }},
        {"number beyond 32 bits", [](ScenarioFile& s) { s.units = {"1 9 99999999999 10 11 64 3"}; }},
        {"4097 units", [](ScenarioFile& s) { s.units.assign(4097, "1 9 128 10 11 64 3"); }},
        {"file ends inside the units",
         [](ScenarioFile& s) {
             // The seventh number is left out. Stopping after the units matters, since numbers may
             // span lines and the structure count would otherwise be read as the missing mode.
             s.units = {"1 9 128 10 11 64"};
             s.entitySections = 1;
         }},
        {"file ends before the structures", [](ScenarioFile& s) { s.entitySections = 1; }},
        {"structure of type 19", [](ScenarioFile& s) { s.structures = {"4 19 256 20 20"}; }},
        {"structure outside the map", [](ScenarioFile& s) { s.structures = {"4 9 256 20 32"}; }},
        {"yard footprint past the right edge", [](ScenarioFile& s) { s.structures = {"4 8 256 31 20"}; }},
        {"starport footprint past the bottom edge", [](ScenarioFile& s) { s.structures = {"4 11 256 20 30"}; }},
        {"no construction yard for the player", [](ScenarioFile& s) { s.playerYard = false; }},
        {"only a computer yard",
         [](ScenarioFile& s) {
             // The yard of house 4 is a valid structure, but it doesn't meet the need for one that
             // belongs to the player.
             s.playerYard = false;
             s.structures = {"4 8 256 20 20"};
         }},
        {"reinforcement house 6", [](ScenarioFile& s) { s.reinforcements = {"1 6 9 0 0 0"}; }},
        {"reinforcement type 27", [](ScenarioFile& s) { s.reinforcements = {"1 4 27 0 0 0"}; }},
        {"reinforcement number 65536", [](ScenarioFile& s) { s.reinforcements = {"1 4 9 0 65536 0"}; }},
        {"257 reinforcements", [](ScenarioFile& s) { s.reinforcements.assign(257, "1 4 9 0 0 0"); }},
        {"file ends before the reinforcements", [](ScenarioFile& s) { s.entitySections = 2; }},
        {"reinforcement line runs short", [](ScenarioFile& s) { s.reinforcements = {"1 4 9 0 0"}; }},
        {"house credits 65536", [](ScenarioFile& s) { s.optional = "65536 0"; }},
        {"unit limit 257", [](ScenarioFile& s) { s.optional = "0 257"; }},
        {"team count whose lines run short", [](ScenarioFile& s) { s.optional = "0 0 0 0 0 0 0 0 2\n1 4 78 70 1 1\n"; }},
        {"team min 0", [](ScenarioFile& s) { s.optional = "0 0 0 0 0 0 0 0 1\n1 4 78 70 0 1\n"; }},
        {"team max below min", [](ScenarioFile& s) { s.optional = "0 0 0 0 0 0 0 0 1\n1 4 78 70 5 4\n"; }},
        {"team max 101", [](ScenarioFile& s) { s.optional = "0 0 0 0 0 0 0 0 1\n1 4 78 70 5 101\n"; }},
        {"256 teams", [](ScenarioFile& s) { s.optional = "0 0 0 0 0 0 0 0 256\n"; }},
        {"26 stock numbers", [](ScenarioFile& s) { s.optional = zeros(8 + 1 + 26); }},
        {"stock 11", [](ScenarioFile& s) { s.optional = zeros(8 + 1) + "11"; }},
        {"stock -2", [](ScenarioFile& s) { s.optional = zeros(8 + 1) + "-2"; }},
        {"stock with a plus sign", [](ScenarioFile& s) { s.optional = zeros(8 + 1) + "+1"; }},
        {"bloom 4095 on a 32-cell map", [](ScenarioFile& s) { s.optional = beforeBlooms + "1 4095"; }},
        {"bloom column outside a 32-cell map", [](ScenarioFile& s) { s.optional = beforeBlooms + "1 32"; }},
        {"bloom row outside a 32-cell map", [](ScenarioFile& s) { s.optional = beforeBlooms + "1 2048"; }},
        {"bloom count above N x N", [](ScenarioFile& s) { s.optional = beforeBlooms + "1025"; }},
        {"bloom cells run short", [](ScenarioFile& s) { s.optional = beforeBlooms + "2 33"; }},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        c.change(s);
        EXPECT_EQ(loadError(campaign.campaign(), s), campaignErrorText) << c.label;
    }
}

TEST(ScenarioLoader, TheHeaderMustMatchTheRequest) {
    CampaignFixture campaign;
    ScenarioFile s;
    s.mission = 3;
    // The name asks for mission 4 while the header still says 3. The second half keeps the mission
    // right and makes the house wrong, so each of the two header numbers is checked by itself.
    write(campaign.campaign(), fileName(Calverin, 4), s.text());
    EXPECT_EQ(loadError(campaign.campaign(), Calverin, 4), campaignErrorText);
    s.mission = 4;
    s.house = Ilvex;
    write(campaign.campaign(), fileName(Calverin, 4), s.text());
    EXPECT_EQ(loadError(campaign.campaign(), Calverin, 4), campaignErrorText);
}

TEST(ScenarioLoader, RequestsOutsideTheCampaign) {
    CampaignFixture campaign;
    // House -1 and 3, mission 0 and 10 lie just outside the valid ranges of 0 to 2 and 1 to 9.
    // They get the general error, not one about a missing file.
    for (auto [house, mission] : {std::pair{-1, 1}, {3, 1}, {0, 0}, {0, 10}}) {
        EXPECT_EQ(loadError(campaign.campaign(), house, mission), campaignErrorText) << house << " " << mission;
    }
    // House 2 and mission 9 are a valid request, but this test writes no file for it, so the error
    // names the resource.
    EXPECT_EQ(loadError(campaign.campaign(), Ilvex, 9), "Missing or empty resource: SCENI009.dat");
}

TEST(ScenarioLoader, ResetsTheBattleAndKeepsTheSwitches) {
    CampaignFixture campaign;
    ScenarioFile first;
    first.units = {"4 9 256 10 10 0 11"};
    first.reinforcements = {"1 4 9 0 1 0"};
    first.optional = "0 0 0 0 0 0 0 0 1\n1 4 78 70 1 1\n";
    Game game = load(campaign.campaign(), first);
    // Dirties state from several parts of the battle. Of what is set here, only reveal, immortal
    // and seedOverride may survive the next load.
    game.tick = 500;
    game.result = Defeat;
    game.earlierTicks = 1234;
    game.kills = 3;
    game.selected = 0;
    game.reveal = true;
    game.immortal = true;
    game.seedOverride = 77;
    game.explored.assign(game.explored.size(), 1);

    ScenarioFile second;
    second.house = Ilvex;
    second.mission = 2;
    second.credits = 64999;
    write(campaign.campaign(), second);
    game.loadScenario(Ilvex, 2);

    // A new Game with the same three switches is the yardstick. Comparing the whole GameState
    // catches a leftover in a field that the checks below don't mention.
    Game fresh(&campaign.campaign());
    fresh.reveal = true;
    fresh.immortal = true;
    fresh.seedOverride = 77;
    fresh.loadScenario(Ilvex, 2);
    EXPECT_EQ(static_cast<const GameState&>(game), fresh);
    EXPECT_EQ(game.tick, 0);
    EXPECT_EQ(game.result, Running);
    EXPECT_EQ(game.earlierTicks, 0u);
    EXPECT_TRUE(game.reveal);
    EXPECT_TRUE(game.immortal);
    EXPECT_EQ(game.rng, 77u);
    // The header's 64999 credits give a floor of 65000, while 900 credits gave 1000 in the first
    // test.
    EXPECT_EQ(game.storageFloor, 65000);
    EXPECT_TRUE(game.teams.empty());
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(game.entities.size(), 1u);
}

TEST(ScenarioLoader, AFailedLoadLeavesTheGameAsItWas) {
    CampaignFixture campaign;
    ScenarioFile good;
    good.units = {"4 9 256 10 10 0 11"};
    Game game = load(campaign.campaign(), good);
    game.tick = 42;
    game.earlierTicks = 99;
    const Game before = game;

    ScenarioFile bad;
    bad.house = Morvathen;
    bad.units = {"4 9 256 10 10 0 11"};
    // The team line lacks its last number, so the load fails only after header, terrain, units and
    // structures have been read. Anything written into the game during reading would then show up
    // as a difference from the copy.
    bad.optional = "0 0 0 0 0 0 0 0 1\n1 4 78 70 1\n";
    write(campaign.campaign(), bad);
    EXPECT_THROW(game.loadScenario(Morvathen, 1), std::runtime_error);
    EXPECT_EQ(static_cast<const GameState&>(game), before);
}

TEST(ScenarioLoader, RadarNeedsPower) {
    struct Case {
        std::vector<std::string> structures;
        bool radarOn;
    };
    // Type 18 is the radar and type 9 supplies power. The radar must belong to the player: in the
    // third case the player has the power but house 4 has the radar, so it stays off.
    const Case cases[] = {
        {{"1 18 256 10 10", "1 9 256 14 10"}, true},
        {{"1 18 256 10 10"}, false},  // the radar uses 40 and nothing produces
        {{"4 18 256 10 10", "1 9 256 14 10"}, false},
        {{}, false},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        ScenarioFile s;
        s.structures = c.structures;
        const Game game = load(campaign.campaign(), s);
        EXPECT_EQ(game.radarOn, c.radarOn) << c.structures.size();
        // The same value is expected whether the radar starts on or off, so loading doesn't count
        // as a change at tick 0.
        EXPECT_EQ(game.radarChangedTick, -100);
    }
}

TEST(ScenarioLoader, ComputerRefineriesGetAHarvesterByCarryall) {
    CampaignFixture campaign;
    ScenarioFile s;
    s.structures = {"4 12 256 20 20", "1 12 256 10 10", "2 12 256 20 10"};
    const Game game = load(campaign.campaign(), s);
    // The yard, three refineries and two harvesters. The harvesters come after everything from the
    // file, at 4 and 5, in the order of the computer refineries 1 and 3.
    ASSERT_EQ(game.entities.size(), 6u);
    EXPECT_EQ(entity(game, 1).readyTick, -1);
    EXPECT_EQ(entity(game, 2).readyTick, 0);  // the player's own refinery
    ASSERT_EQ(game.transports.size(), 2u);
    const int refineries[] = {1, 3};
    for (size_t k = 0; k < 2; ++k) {
        const size_t harvesterIndex = 4 + k;
        const Entity& refinery = entity(game, static_cast<size_t>(refineries[k]));
        const Entity& harvester = entity(game, harvesterIndex);
        EXPECT_EQ(harvester.type, Harvester);
        EXPECT_EQ(harvester.house, refinery.house);
        EXPECT_TRUE(harvester.returning);
        EXPECT_EQ(harvester.refinery, refineries[k]);
        EXPECT_EQ(harvester.spiceLoad, 0);  // no scripted delivery in mission 1
        // Transport, harvester and refinery refer to each other by entity index, so adding or
        // reordering entities during a load would break these links.
        const TransportMission& m = game.transports[k];
        EXPECT_EQ(m.carried, static_cast<int>(harvesterIndex));
        EXPECT_EQ(m.structure, refineries[k]);
        EXPECT_EQ(m.state, CarryToStructure);
    }
}

TEST(ScenarioLoader, ScriptedHarvesterDeliveriesStartFromTheirRow) {
    // House 0, mission 2: the row of the refinery at (40, 45) on the 64-cell
    // frame starts at (10681, 11753) in 1/256 cell with a first leg of 77
    // frames; a 32-cell map lies 16 cells into that frame.
    CampaignFixture campaign;
    ScenarioFile s;
    s.house = Morvathen;
    s.mission = 2;
    // Adding the 16-cell offset turns (24, 29) into (40, 45), the cell of the scripted row. The
    // second refinery has no match there and gets the ordinary delivery with an empty harvester.
    s.structures = {"1 12 256 24 29", "1 12 256 10 20"};
    const Game game = load(campaign.campaign(), s);
    ASSERT_EQ(game.transports.size(), 2u);
    const TransportMission& scripted = game.transports[0];
    // 10681 / 256 is 41 and 11753 / 256 is 45, both rounded down, so the carryall starts at (25,
    // 29) on this map. The subtraction comes after the division.
    EXPECT_EQ(scripted.from, (Cell{10681 / 256 - 16, 11753 / 256 - 16}));
    // Frames become ticks at 20 to 50, rounded up: 1540 / 50 = 30.8 gives 31.
    EXPECT_EQ(scripted.duration, (77 * 20 + 49) / 50);
    EXPECT_EQ(entity(game, static_cast<size_t>(scripted.carried)).spiceLoad, 1);
    const TransportMission& plain = game.transports[1];
    EXPECT_EQ(entity(game, static_cast<size_t>(plain.carried)).spiceLoad, 0);
    EXPECT_NE(plain.from, scripted.from);
}

TEST(ScenarioLoader, ARefusedCarryallIsTheCampaignError) {
    // Eleven aircraft in the air leave no carryall for the harvester.
    CampaignFixture campaign;
    ScenarioFile s;
    for (int i = 0; i < 11; ++i) s.units.push_back("4 0 256 " + std::to_string(i) + " 30 0 0");
    // Loads while no refinery asks for a delivery, which shows that the eleven aircraft are
    // accepted by themselves. Adding the computer's refinery below is what makes the load fail.
    EXPECT_EQ(loadError(campaign.campaign(), s), "loaded");
    s.structures = {"4 12 256 20 20"};
    EXPECT_EQ(loadError(campaign.campaign(), s), campaignErrorText);
}

TEST(ScenarioLoader, LoadsTheSameEveryTime) {
    CampaignFixture campaign;
    ScenarioFile s;
    s.house = Ilvex;
    s.mission = 7;
    s.size = 64;
    s.units = {"2 9 200 40 41 96 3", "4 25 256 50 50 0 8", "5 13 256 60 60 0 11"};
    s.structures = {"2 9 256 10 10", "4 15 100 30 30"};
    s.reinforcements = {"1 4 9 0 2 1"};
    // Two separate Game objects read the same text, so any dependence on unset memory or on an
    // earlier load could appear as a difference. The file mixes houses, a worm, a hunter and a
    // reinforcement on the larger map size to reach many parts of the loader.
    const Game a = load(campaign.campaign(), s);
    const Game b = load(campaign.campaign(), s);
    EXPECT_EQ(static_cast<const GameState&>(a), b);
    EXPECT_EQ(a.mapSize, 64);
    EXPECT_EQ(a.terrain.size(), 4096u);
}

}  // namespace
}  // namespace zerl
