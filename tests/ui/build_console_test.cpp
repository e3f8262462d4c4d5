/*
 * Checks the build console in stages that need more and more of the program. Plain functions run
 * over literal case tables first, then a fixture with a Game tests the order key and the delivery
 * line against stock, price and a running job. The last tests draw into a cleared surface and read
 * back single pixels or a summed box. Game state has to be set before draw(), because the pixels
 * reflect the state at that call.
 */
#include "ui/build_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::makeGame;
using testing::placeStructure;

// With no options the structure itself is the item, whatever the selection says. Otherwise the
// selection is an index into the options, and -1 gives -1.
TEST(ConsoleItems, TheSelectedItemComesFromTheOptionsOrTheStructureItself) {
    const std::vector<int> options{structureItem(PowerPlant), structureItem(Refinery), upgradeItem};
    struct Case {
        std::vector<int> options;
        int selected, item;
    };
    const std::vector<Case> cases = {
        {{}, -1, structureItem(Radar)},  // an information page shows the structure
        {{}, 4, structureItem(Radar)},
        {options, -1, -1},
        {options, 1, structureItem(Refinery)},
        {options, 2, upgradeItem},
        {options, 3, -1},  // past the list: nothing rather than a read past the end
    };
    for (const Case& c : cases) EXPECT_EQ(consoleSelectedItem(c.options, structureItem(Radar), c.selected), c.item);

    // Structure items from number 0 up to Radar have a fourth statistic row; the other values
    // tried here have three.
    for (int item = structureItem(0); item <= structureItem(Radar); ++item) EXPECT_EQ(consoleStatRows(item), 4) << item;
    for (int item : {-1, 0, static_cast<int>(Tank), 26, upgradeItem}) EXPECT_EQ(consoleStatRows(item), 3) << item;
}

// A bar has 20 segments, so at a maximum of 100 one segment covers 5. A started segment counts as
// lit: 5 lights one, 6 already lights two, and 1 lights one where rounding down would light none.
TEST(ConsoleItems, StatisticBarsLightByMagnitudeAndSaturate) {
    struct Case {
        int value, max, lit;
    };
    const std::vector<Case> cases = {
        {0, 100, 0}, {1, 100, 1}, {5, 100, 1}, {6, 100, 2}, {50, 100, 10}, {100, 100, 20},
        {250, 100, 20},  // above the maximum: fully lit
        {-50, 100, 10},  // consumed power lights by its magnitude
        {-400, 100, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(statSegmentsLit(c.value, c.max), c.lit) << c.value << " of " << c.max;
}

// The stats hold production as a negative number and the page shows it as positive, so -100 reads
// 100. Hit points scale it: 135 of 180 gives 75. The floor of one half holds from 1 hit point up,
// while 0 gives 0, and hit points above the maximum add nothing.
TEST(ConsoleItems, ADamagedPlantShowsScaledPowerButNeverBelowHalf) {
    ItemStats plant;
    plant.maxHp = 180;
    plant.power = -100;
    ItemStats radar;
    radar.maxHp = 300;
    radar.power = 40;
    struct Case {
        const ItemStats* stats;
        int hp;
        bool informationPage;
        int shown;
    };
    const std::vector<Case> cases = {
        {&plant, 180, true, 100},  {&plant, 500, true, 100}, {&plant, 135, true, 75},
        {&plant, 90, true, 50},    {&plant, 1, true, 50},    {&plant, 0, true, 0},
        {&plant, 1, false, 100},  // the item's own rating when ordered
        {&radar, 10, true, -40},  // consumers are negative
    };
    for (const Case& c : cases) EXPECT_EQ(consolePowerShown(*c.stats, c.hp, c.informationPage), c.shown) << c.hp;
}

// Russian nouns change with the number: one form for 1, another for 2 to 4, a third from 5 on. The
// word brings its own leading space.
TEST(ConsoleItems, CellCountsTakeTheirWord) {
    struct Case {
        int cells;
        const char* word;
    };
    for (const Case& c : std::vector<Case>{{1, " КЛЕТКА"}, {2, " КЛЕТКИ"}, {4, " КЛЕТКИ"}, {6, " КЛЕТОК"}, {9, " КЛЕТОК"}})
        EXPECT_EQ(cellCountWord(c.cells), c.word) << c.cells;
}

class ConsoleGameTest : public ::testing::Test {
protected:
    testing::CampaignFixture campaign;
    // Built from campaign, so it must stay declared after it: members are initialised in
    // declaration order.
    Game game = makeGame(campaign.campaign(), 32);
};

TEST_F(ConsoleGameTest, TheOrderKeyNamesTheOrderAndRefusesWhatCannotBeDone) {
    const int yard = placeStructure(game, Calverin, ConstructionYard, 2, 2);
    const int port = placeStructure(game, Calverin, Starport, 10, 10);
    // 300 credits lie between the prices 250 and 400 set below, so the tank can be paid for and
    // the jeep cannot.
    game.credits = 300;
    game.starportStock.fill(-1);
    game.starportStock[Tank] = 2;
    game.starportStock[Harvester] = 0;
    game.starportPrice[Tank] = 250;
    game.starportPrice[Jeep] = 400;
    game.starportStock[Jeep] = 1;
    struct Case {
        std::string name;
        int structure, item;
        std::string label;
        int icon;
        bool disabled;
    };
    const std::vector<Case> cases = {
        {"a structure", yard, structureItem(PowerPlant), "СТРОИТЬ", 5, false},
        {"the upgrade", yard, upgradeItem, "УЛУЧШИТЬ", 15, false},
        {"nothing chosen", yard, -1, "ЗАКАЗАТЬ", 5, true},
        {"in stock", port, Tank, "ЗАКАЗАТЬ", 5, false},
        {"too dear", port, Jeep, "ЗАКАЗАТЬ", 5, true},
        {"sold out", port, Harvester, "НЕТ В НАЛИЧИИ", 5, true},
    };
    for (const Case& c : cases) {
        const OrderKey key = consoleOrderKey(game, c.structure, c.item);
        EXPECT_EQ(key.label, c.label) << c.name;
        EXPECT_EQ(key.icon, c.icon) << c.name;
        EXPECT_EQ(key.disabled, c.disabled) << c.name;
    }
    // The first case asked for the same item with this yard idle and got an enabled key, so the
    // job is what disables it here.
    game.entities[static_cast<size_t>(yard)].job.item = structureItem(Radar);
    EXPECT_TRUE(consoleOrderKey(game, yard, structureItem(PowerPlant)).disabled);  // one job at a time
}

TEST_F(ConsoleGameTest, OnlyNewUnitsFlyingToThisStarportAreListed) {
    TransportMission m;
    m.carried = -1;
    m.structure = 4;
    m.state = CarryToStructure;
    m.duration = 100;
    m.elapsed = 41;
    m.queued = {Tank, Tank, Jeep};
    EXPECT_TRUE(isStarportDelivery(m, 4));
    // 59 ticks remain, or 2.95 seconds at twenty ticks a second, and the text says 3 instead of
    // cutting off the fraction. The first 3 counts the queued units.
    EXPECT_EQ(starportDeliveryText(m), "В ПУТИ   3     •     3 С");
    m.elapsed = 100;
    EXPECT_EQ(starportDeliveryText(m), "В ПУТИ   3     •     0 С");

    // Each change is made to a fresh copy of m, so a refusal has a single cause.
    TransportMission other = m;
    EXPECT_FALSE(isStarportDelivery(other, 5));
    other.scriptRow = 2;  // a scripted arrival, not a purchase
    EXPECT_FALSE(isStarportDelivery(other, 4));
    other = m;
    other.carried = 7;
    EXPECT_FALSE(isStarportDelivery(other, 4));
    other = m;
    other.state = DropDelivered;
    EXPECT_FALSE(isStarportDelivery(other, 4));
}

using testing::pixelAt;

// Sum of the channels over a box, for comparing brightness.
long long brightness(SDL_Surface* surface, const SDL_FRect& box) {
    long long sum = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y) {
        for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
            const uint32_t p = pixelAt(surface, x, y);
            // Red is taken without a mask, so this relies on pixelAt returning 0xRRGGBB with
            // nothing above it.
            sum += (p >> 16) + ((p >> 8) & 255) + (p & 255);
        }
    }
    return sum;
}

// The console drawn on the software renderer over the first blue mission.
class ConsolePixelsTest : public AppTest {
protected:
    App& consoleApp() {
        App& a = makeApp();
        // SDL's default for draws is no blending, where a translucent fill replaces the pixels
        // beneath instead of mixing with them.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        a.game.loadScenario(Calverin, 1);
        a.pointerX = a.pointerY = -1;
        return a;
    }
    void draw(App& a, int selected, int structure) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        a.drawBuildConsole(a.game, selected, structure);
        // SDL may queue draw commands; presenting carries them out before a test reads the
        // surface.
        SDL_RenderPresent(renderer);
    }
    // A starport with everything a unit might need around it.
    int starport(App& a) {
        for (int type : {Factory, Refinery, Radar, HighTechFactory, Barracks, RepairFacility})
            placeStructure(a.game, a.game.playerHouse, type, 0, 0);
        a.game.starportStock.fill(-1);
        a.game.starportStock[Tank] = 0;
        a.game.starportStock[Harvester] = 2;
        return placeStructure(a.game, a.game.playerHouse, Starport, 1, 1);
    }
};

TEST_F(ConsolePixelsTest, AStructureWithoutOptionsShowsTheInformationPageAndNoOrderKey) {
    App& a = consoleApp();
    const int plant = placeStructure(a.game, Calverin, PowerPlant, 1, 1);
    const int yard = a.game.playerConstructionYard();
    ASSERT_TRUE(a.game.buildOptions(plant).empty());
    ASSERT_FALSE(a.game.buildOptions(yard).empty());
    // Fewer than 15 options leave cell 14 empty, which the colour check below depends on.
    ASSERT_LT(a.game.buildOptions(yard).size(), 15u);

    draw(a, 0, yard);
    // Kept as a reference: the same point must look different once the plant's page, which has no
    // order key, is drawn.
    const uint32_t orderKey = pixelAt(surface, 958, 630);
    const SDL_FRect lastCell = buildCellRect(14);
    EXPECT_EQ(pixelAt(surface, static_cast<int>(lastCell.x) + 10, static_cast<int>(lastCell.y) + 10), 0x14182Bu);

    draw(a, 0, plant);
    EXPECT_EQ(pixelAt(surface, 150, 140), 0x111526u);  // the page covers the grid
    EXPECT_NE(pixelAt(surface, 958, 630), orderKey);
}

TEST_F(ConsolePixelsTest, AStarportWithoutSelectionShowsItsDockAndDimsWhatIsSoldOut) {
    App& a = consoleApp();
    const int port = starport(a);
    const std::vector<int> options = a.game.buildOptions(port);
    // A stock of 0 keeps the tank listed as sold out, while the units left at -1 are not offered.
    ASSERT_EQ(options, (std::vector<int>{Tank, Harvester}));

    draw(a, -1, port);
    const SDL_FRect lastCell = buildCellRect(14);
    EXPECT_EQ(pixelAt(surface, static_cast<int>(lastCell.x) + 10, static_cast<int>(lastCell.y) + 10), 0x060D0Au);
    const SDL_FRect cell = buildCellRect(0);
    const SDL_FRect picture{cell.x + 3, cell.y + 30, 110, 40};  // clear of the badge
    const long long soldOut = brightness(surface, picture);

    a.game.starportStock[Tank] = 3;
    draw(a, -1, port);
    // Only the tank's stock changed between the two draws. The sold-out picture must have less
    // than half the brightness, so a slight dimming would not pass.
    EXPECT_LT(soldOut * 2, brightness(surface, picture));
}

TEST_F(ConsolePixelsTest, StatRowsLightTheirSegments) {
    App& a = consoleApp();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawStatRow(a.graphics, 3, 0, 13, "ЦЕНА", 2000, 1000, 0xFF8767);   // top 444
    drawStatRow(a.graphics, 3, 1, 14, "ЭНЕРГИЯ", -50, 100, 0x85D7FF);  // top 484
    SDL_RenderPresent(renderer);
    // Segments start at x 851 and repeat every 6 pixels. 2000 of 1000 saturates, so the last one,
    // index 19, is lit. For -50 of 100 ten are lit: index 9 has the row's colour and index 10 the
    // unlit one.
    EXPECT_EQ(pixelAt(surface, 851 + 6 * 19 + 1, 444 + 15), 0xFF8767u);
    EXPECT_EQ(pixelAt(surface, 851 + 6 * 9 + 1, 484 + 15), 0x85D7FFu);
    EXPECT_EQ(pixelAt(surface, 851 + 6 * 10 + 1, 484 + 15), 0x2D344Eu);
}

}  // namespace
}  // namespace zerl
