/*
 * Draws with Graphics on a software surface and checks the result through pixels read back and
 * through the keys left in artCache and textCache. The first fixture writes a small art folder for
 * each test, while the info panel tests share one folder and get a fresh game and target each
 * time. A panel test adds entities, sets the selection or passes a hovered cell, calls
 * drawInfoPanel, and then looks for the expected lines. A found line proves the latest draw only
 * if no earlier draw could have left the same text in the cache.
 */
#include <gtest/gtest.h>

#include <string>

#include "../sim/sim_fixture.h"
#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::alphaOf;
using testing::ArtFolder;
using testing::RenderTarget;
using testing::rgbOf;

// 22 cells; cell n is grey 10 × (n + 1).
std::string iconStripSvg() {
    // The viewBox is 22 units wide, so each cell is one unit. Multiplying 0x0A0A0A adds 10 to each
    // channel per cell; the last cell reaches 220, still below 256, so no channel carries into the
    // next.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"22\" height=\"1\" viewBox=\"0 0 22 1\">";
    for (int n = 0; n < 22; ++n) {
        svg += "<rect x=\"" + std::to_string(n) + "\" width=\"1\" height=\"1\" fill=\"" + colourHex(0x0A0A0Au * (n + 1)) +
               "\"/>";
    }
    return svg + "</svg>";
}

class PrimitivesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so graphics already exists when the art is
    // written. The art therefore has to be looked up at draw time, not at construction.
    PrimitivesTest() {
        folder.asset("icons.svg", iconStripSvg());
        for (const char* name : {"unit9-0", "unit9-1", "unit3-1", "unit3-3", "unit18-1", "building2"}) {
            folder.vector(std::string(name) + ".svg", testing::solidSvg(8, 8, "#ffffff"));
        }
    }

    // The order of these members matters: graphics takes the renderer and the folder, so it is
    // built last and destroyed first.
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
};

TEST_F(PrimitivesTest, RectanglesFillAndOutline) {
    // The rectangle covers 10 to 29 on both axes, so 29 is its last pixel and 30 is already
    // outside.
    graphics.fillRect({10, 10, 20, 20}, 0x336699, 255);
    EXPECT_EQ(target.pixel(10, 10), 0xFF336699u);
    EXPECT_EQ(target.pixel(29, 29), 0xFF336699u);
    EXPECT_EQ(alphaOf(target.pixel(30, 30)), 0u);
    graphics.fillRect({40, 10, 20, 20}, 0xFFFFFF, 128);
    EXPECT_NEAR(static_cast<int>(alphaOf(target.pixel(45, 15))), 128, 1);

    // The 3-pixel border lies inside the rectangle, which spans x 100 to 149 and y 100 to 139. So
    // the left side is x 100 to 102, the right 147 to 149 and the bottom y 137 to 139. The second
    // list takes the first pixels beyond these on either side.
    graphics.outlineRect({100, 100, 50, 40}, 0x00FF00, 3);
    for (auto [x, y] : {std::pair{100, 100}, {102, 120}, {147, 120}, {149, 139}, {120, 137}}) {
        EXPECT_EQ(target.pixel(x, y), 0xFF00FF00u) << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{103, 120}, {146, 120}, {150, 120}, {120, 136}, {120, 140}}) {
        EXPECT_EQ(alphaOf(target.pixel(x, y)), 0u) << x << ", " << y;
    }
}

TEST_F(PrimitivesTest, IconsComeFromTheStripAtTwoCellSizes) {
    // Icon numbers start at 1 and end at 22, one above their cell. 0 and 23 fall outside the strip
    // and must not even load it.
    graphics.drawIcon(0, {0, 0, 32, 32}, 0xFFFFFF);
    EXPECT_TRUE(graphics.artCache.empty());
    graphics.drawIcon(23, {0, 0, 32, 32}, 0xFFFFFF);
    EXPECT_TRUE(graphics.artCache.empty());

    graphics.drawIcon(3, {0, 0, 32, 32}, 0xFFFFFF);
    // The key holds the size of the whole strip: 22 cells of 32 make 704. A side of 33 moves up to
    // cells of 54, and 22 * 54 = 1188. Icon 3 is cell 2, grey 30, which is 0x1E.
    EXPECT_EQ(graphics.artCache.count("icons_0_704x32"), 1u);
    EXPECT_EQ(rgbOf(target.pixel(16, 16)), 0x1E1E1Eu);
    graphics.drawIcon(22, {100, 0, 33, 33}, 0xFF0000);
    EXPECT_EQ(graphics.artCache.count("icons_0_1188x54"), 1u);
    // Cell 21 is grey 220, tinted to red only.
    EXPECT_EQ(rgbOf(target.pixel(116, 16)), 0xDC0000u);
}

TEST_F(PrimitivesTest, ProductIconsEnlargeOddStepFrames) {
    struct Case {
        int product, frame;
        const char* key;
    };
    // The key names the picture, then the 2 passed in the call, then the drawn size. Product 29
    // comes from building2, as 29 - 27 = 2; the panel tests below add the same 27 to a structure
    // type to find its stats record.
    const Case cases[] = {
        {9, 0, "rom/unit9-0_2_40x40"},  {9, 1, "rom/unit9-1_2_60x60"},   {3, 3, "rom/unit3-3_2_60x60"},
        {3, 1, "rom/unit3-1_2_40x40"},  {18, 1, "rom/unit18-1_2_40x40"}, {29, 0, "rom/building2_2_40x40"},
    };
    for (const Case& c : cases) {
        graphics.artCache.clear();
        target.clear();
        graphics.drawProductIcon(c.product, {100, 100, 40, 40}, 2, c.frame);
        EXPECT_EQ(graphics.artCache.count(c.key), 1u) << c.key;
        // A 60-pixel picture centred on the 40-pixel box at 100 starts at 120 - 30 = 90, so it
        // covers pixel 91. A 40-pixel one starts at 100 and leaves that pixel clear.
        const bool enlarged = std::string(c.key).find("60x60") != std::string::npos;
        EXPECT_EQ(alphaOf(target.pixel(91, 91)), enlarged ? 255u : 0u) << c.key;
    }
    graphics.artCache.clear();
    graphics.drawProductIcon(46, {100, 100, 40, 40}, 2, 0);
    EXPECT_TRUE(graphics.artCache.empty());
}

TEST_F(PrimitivesTest, KeycapsUseTheStyleSlot) {
    // Three calls must leave three separate slots in the cache. The width of 100.4 is keyed as
    // 100.
    graphics.drawShadedKeycap({0, 0, 100, 40}, true);
    graphics.drawShadedKeycap({0, 0, 100, 40}, false);
    graphics.drawKeycap({0, 0, 100.4f, 40}, KeycapStyle::Primary);
    EXPECT_EQ(graphics.artCache.count("keycap_4_100x40"), 1u);
    EXPECT_EQ(graphics.artCache.count("keycap_0_100x40"), 1u);
    EXPECT_EQ(graphics.artCache.count("keycap_1_100x40"), 1u);
}

// ---- The info panel

class InfoPanelTest : public ::testing::Test {
protected:
    // Runs once before the first fixture is built, so art is set by the time the graphics member
    // reads its path. Writing the large sheets once spares each test that work.
    static void SetUpTestSuite() {
        art = new ArtFolder;
        for (const char* sheet : {"previews1.png", "previews2.png", "previews5.png", "previews6.png", "previews7.png", "previews8.png"}) {
            art->asset(sheet, testing::solidPng(1642, 958, 0xFF405060));
        }
        art->asset("previews9.png", testing::solidPng(1161, 1354, 0xFF405060));
        art->asset("workshop.png", testing::solidPng(1642, 958, 0xFF405060));
        art->asset("icons.svg", iconStripSvg());
    }
    static void TearDownTestSuite() {
        delete art;
        art = nullptr;
    }

    // All map cells count as explored, so no test depends on what the game has uncovered. Tick
    // 1000 leaves room for a builtTick in the past, such as 1000 - 48.
    InfoPanelTest() {
        game.explored.assign(game.explored.size(), 1);
        game.tick = 1000;
    }

    int add(int house, int type, bool structure, int x, int y) { return game.createEntity(house, type, structure, {x, y}); }
    // Take the reference after the last add, because a new entity may make the list grow and move
    // its entries.
    Entity& entity(int index) { return game.entities[static_cast<size_t>(index)]; }
    // A key begins with the drawn text and a bar. Matching both at position 0 keeps "1 / 200" from
    // being found in "61 / 200|".
    bool drewLine(const std::string& text) const {
        for (const auto& [key, texture] : graphics.textCache) {
            if (key.rfind(text + "|", 0) == 0) return true;
        }
        return false;
    }
    // Gives the whole key so that a test can look at the font size and box in it. An empty result
    // contains neither, so such a check fails as it should.
    std::string keyOf(const std::string& text) const {
        for (const auto& [key, texture] : graphics.textCache) {
            if (key.rfind(text + "|", 0) == 0) return key;
        }
        return "";
    }

    static ArtFolder* art;
    // Records 9 and 10 are the tank and the heavy tank; their names have 8 and 16 letters for the
    // name size test. Negative power is output, so -100 is shown as +100.
    testing::CampaignFixture campaign{[](std::vector<testing::StatsRecord>& r) {
        r[9].name = "ВОСЕМЬБУ";
        r[10].name = "ШЕСТНАДЦАТЬБУКВА";
        r[27 + PowerPlant].power = -100;
    }};
    Game game = testing::makeGame(campaign.campaign(), 32, Calverin);
    RenderTarget target;
    Graphics graphics{target.renderer(), art->assets()};
};

ArtFolder* InfoPanelTest::art = nullptr;

TEST_F(InfoPanelTest, LayoutHeights) {
    const int palace = add(Calverin, Palace, true, 1, 1);
    const int enemyPalace = add(Morvathen, Palace, true, 5, 1);
    const int plant = add(Calverin, PowerPlant, true, 9, 1);
    const int harvester = add(Morvathen, Harvester, false, 13, 1);
    const int factory = add(Calverin, Factory, true, 1, 5);
    const int barracks = add(Calverin, Barracks, true, 5, 5);
    entity(factory).job.item = Tank;
    entity(barracks).lastItem = InfantrySquad;

    struct Case {
        int object;
        int selected;
        float height;
    };
    // The plain panel is 135 high. The player's palace adds 28 for its charge, but an enemy palace
    // doesn't, while an enemy harvester still shows its load. A power plant adds 20. Production
    // shows only when the factory or barracks is itself selected: 124 more with a job, 116 with
    // just a last item to repeat.
    const Case cases[] = {
        {palace, -1, 163}, {enemyPalace, -1, 135}, {plant, -1, 155},  {harvester, -1, 163},
        {factory, -1, 135}, {factory, factory, 259}, {barracks, barracks, 251}, {barracks, factory, 135},
    };
    for (const Case& c : cases) {
        game.selected = c.selected;
        const SDL_FRect rect = infoPanelLayout(game, c.object, unitServedBy(game, c.object));
        EXPECT_EQ(rect.x, 1138);
        EXPECT_EQ(rect.y, 71);
        EXPECT_EQ(rect.w, 134);
        EXPECT_EQ(rect.h, c.height) << c.object;
    }
    game.selected = -1;
    // With nothing selected the rectangle has no size.
    const SDL_FRect none = infoPanelRect(game);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
    game.selected = palace;
    EXPECT_EQ(infoPanelRect(game).h, 163);
}

TEST_F(InfoPanelTest, RepairFacilityServesDockedThenCarriedUnits) {
    const int facility = add(Calverin, RepairFacility, true, 1, 1);
    const int enemyFacility = add(Morvathen, RepairFacility, true, 8, 1);
    const int first = add(Calverin, Tank, false, 10, 10);
    const int carried = add(Calverin, Tank, false, 11, 10);
    const int later = add(Calverin, Tank, false, 12, 10);
    const int dead = add(Calverin, Tank, false, 13, 10);
    EXPECT_EQ(unitServedBy(game, facility), -1);
    // All four units are bound for the facility. The first in the list is served until another is
    // carried, and a docked unit goes before a carried one. A facility without units, an entity
    // that is no facility and an index past the list all give -1.
    for (int u : {first, carried, later, dead}) entity(u).repairFacility = facility;
    entity(dead).hp = 0;
    EXPECT_EQ(unitServedBy(game, facility), first);
    entity(carried).carried = true;
    EXPECT_EQ(unitServedBy(game, facility), carried);
    entity(later).dockedIn = facility;
    EXPECT_EQ(unitServedBy(game, facility), later);
    EXPECT_EQ(unitServedBy(game, enemyFacility), -1);
    EXPECT_EQ(unitServedBy(game, first), -1);
    EXPECT_EQ(unitServedBy(game, 99), -1);

    game.selected = facility;
    EXPECT_EQ(infoPanelRect(game).h, 135 + 124);
    // Repair progress counts from the starting health: (150 - 100) / (200 - 100) is 50%. Counted
    // from zero it would read 75%.
    entity(later).hp = 150;
    entity(later).repairing = true;
    entity(later).repairStartHp = 100;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("РЕМОНТ 50%"));
    EXPECT_TRUE(drewLine("ВОСЕМЬБУ"));
}

TEST_F(InfoPanelTest, UnitsOnTheirWayShowTheirTransportState) {
    const int facility = add(Calverin, RepairFacility, true, 1, 1);
    const int tank = add(Calverin, Tank, false, 10, 10);
    // The tank is assigned but neither docked nor carried, so it counts as on its way. Waiting for
    // transport changes the wording.
    entity(tank).repairFacility = facility;
    game.selected = facility;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("В ПУТИ"));
    entity(tank).awaitingTransport = true;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ЖДЁТ БОРТ"));
}

TEST_F(InfoPanelTest, PalaceChargeLines) {
    const int palace = add(Calverin, Palace, true, 1, 1);
    game.selected = palace;
    entity(palace).builtTick = 0;
    // Time is shown at 20 ticks a second and rounded up: 61 ticks are 3.05 seconds, shown as 0:04,
    // and 1500 ticks are exactly 1:15.
    entity(palace).readyTick = game.tick + 61;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ЗАРЯД 0:04"));
    entity(palace).readyTick = game.tick + 1500;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ЗАРЯД 1:15"));
    entity(palace).readyTick = game.tick;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ГОТОВО"));
}

TEST_F(InfoPanelTest, HealthBarColourAndLengthFollowTheFraction) {
    // A tank of 200 hp: the bar's fill row at y 172, from x 1150.
    const int tank = add(Calverin, Tank, false, 4, 4);
    game.selected = tank;
    struct Case {
        int hp;
        uint32_t colour;
        int width;
        const char* line;
    };
    // The full bar is 110 wide: 121 of 200 gives 66.55, drawn as 67, and 1 hp gives 0.55, drawn as
    // 1. Health above the maximum is cut to 200. The first colour needs more than 60% and the
    // second more than 30%, so 120 and 60 already take the lower colour.
    const Case cases[] = {
        {250, 0x70D737, 110, "200 / 200"}, {121, 0x70D737, 67, "121 / 200"}, {120, 0xF9BD33, 66, "120 / 200"},
        {61, 0xF9BD33, 34, "61 / 200"},    {60, 0xFF5333, 33, "60 / 200"},   {1, 0xFF5333, 1, "1 / 200"},
    };
    for (const Case& c : cases) {
        target.clear();
        entity(tank).hp = c.hp;
        graphics.drawInfoPanel(game, noCell);
        EXPECT_EQ(target.pixel(1150, 172), 0xFF000000u | c.colour) << c.hp;
        EXPECT_EQ(target.pixel(1150 + c.width - 1, 172), 0xFF000000u | c.colour) << c.hp;
        EXPECT_EQ(target.pixel(1150 + c.width, 172), 0xFF040608u) << c.hp;
        EXPECT_TRUE(drewLine(c.line)) << c.hp;
    }
}

TEST_F(InfoPanelTest, PalaceBarMeasuresAgainstItsFullCharge) {
    // The charge bar's fill row at y 200: half of 110 units is 55.
    const int palace = add(Calverin, Palace, true, 1, 1);
    game.selected = palace;
    struct Case {
        int builtTick, remaining, width;
    };
    // The first row has 24 of 48 ticks left, so half. In the second, 2875 of 5750 are left, again
    // half; measured from builtTick 0 to tick 3875 it would be about 28 wide. In the third, 110 *
    // 5726 / 5750 is 109.5, drawn as 110.
    const Case cases[] = {
        {1000 - 24, 24, 55},   // just built: 48 ticks
        {0, 2875, 55},         // the blue house recharges in 25 x 230 ticks
        {0, 24, 110},          // against 5750 ticks 24 are nearly nothing
        {1000 - 48, 0, 110},   // ready
    };
    for (const Case& c : cases) {
        target.clear();
        entity(palace).builtTick = c.builtTick;
        entity(palace).readyTick = game.tick + c.remaining;
        graphics.drawInfoPanel(game, noCell);
        EXPECT_EQ(target.pixel(1150 + c.width - 1, 200), 0xFF358EFFu) << c.builtTick << " " << c.remaining;
        // A full bar has no empty part to look at.
        if (c.width < 110) {
            EXPECT_EQ(target.pixel(1150 + c.width, 200), 0xFF040608u) << c.builtTick;
        }
    }
}

TEST_F(InfoPanelTest, HoveredWallsShowNothingSelectedOnesDo) {
    const int wall = add(Calverin, Wall, true, 4, 4);
    graphics.drawInfoPanel(game, {4, 4});
    EXPECT_TRUE(graphics.textCache.empty());
    EXPECT_EQ(alphaOf(target.pixel(1200, 100)), 0u);
    game.selected = wall;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_FALSE(graphics.textCache.empty());
    // The point (1200, 100) lies inside the panel, which starts at x 1138 and y 71.
    EXPECT_EQ(alphaOf(target.pixel(1200, 100)), 255u);
}

TEST_F(InfoPanelTest, NothingForTheDeadOrAnEmptyCell) {
    const int tank = add(Calverin, Tank, false, 4, 4);
    // Three draws that must show nothing: a hovered cell without an entity, no cell at all, and a
    // selected unit with no health. One check at the end covers them all, since any of them would
    // leave a cache entry.
    graphics.drawInfoPanel(game, {20, 20});
    graphics.drawInfoPanel(game, noCell);
    entity(tank).hp = 0;
    game.selected = tank;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(graphics.textCache.empty());
    EXPECT_TRUE(graphics.artCache.empty());
}

TEST_F(InfoPanelTest, NameSizeFollowsItsLength) {
    const int light = add(Calverin, Tank, false, 4, 4);
    const int heavy = add(Calverin, HeavyTank, false, 6, 4);
    graphics.drawInfoPanel(game, {4, 4});
    graphics.drawInfoPanel(game, {6, 4});
    // The box stays 118 by 21 for both names; the 8-letter one is set at size 14 and the 16-letter
    // one at 10.
    EXPECT_NE(keyOf("ВОСЕМЬБУ").find(".14:118.000000x21.000000:"), std::string::npos) << keyOf("ВОСЕМЬБУ");
    EXPECT_NE(keyOf("ШЕСТНАДЦАТЬБУКВА").find(".10:118.000000x21.000000:"), std::string::npos);
    EXPECT_TRUE(drewLine("200 / 200"));
    (void)light;
    (void)heavy;
}

TEST_F(InfoPanelTest, SpecialLines) {
    const int plant = add(Calverin, PowerPlant, true, 1, 1);
    const int harvester = add(Calverin, Harvester, false, 8, 8);
    game.selected = plant;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ВЫХОД +100"));
    // Half health: ratio 128 of 256.
    entity(plant).hp = campaign->stats[27 + PowerPlant].maxHp / 2;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ВЫХОД +50"));
    game.selected = harvester;
    // The load is printed directly as a percentage.
    entity(harvester).spiceLoad = 40;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("СПАЙС 40%"));
}

TEST_F(InfoPanelTest, ProductionLines) {
    const int factory = add(Calverin, Factory, true, 1, 1);
    const int yard = add(Calverin, ConstructionYard, true, 6, 1);
    game.selected = factory;
    Entity& f = entity(factory);
    // With no job running, the last item is offered for repeating.
    f.lastItem = Tank;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ПКМ ПОВТОР"));
    f.job.item = Tank;
    f.job.total = 1000;
    f.job.remaining = 500;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("В РАБОТЕ"));
    // The job is still half done; lack of credits takes the place of the working line.
    f.job.waitingForCredits = true;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("НЕТ СРЕДСТВ"));

    game.selected = yard;
    entity(yard).job.item = structureItem(Wall);
    entity(yard).job.remaining = 0;
    // Emptied so that the ready line must come from the next draw.
    graphics.textCache.clear();
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("ГОТОВО"));
    // An upgrade shows the repair icon, not a portrait.
    entity(yard).job.item = upgradeItem;
    entity(yard).job.remaining = 10;
    graphics.drawInfoPanel(game, noCell);
    EXPECT_TRUE(drewLine("УЛУЧШИТЬ"));
    // 1188 is 22 cells of 54, the larger cell size, so the icon was drawn more than 32 wide.
    EXPECT_EQ(graphics.artCache.count("icons_0_1188x54"), 1u);
}

}  // namespace
}  // namespace zerl
