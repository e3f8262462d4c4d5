/*
 * Checks the decals on the ground: craters, broken paving, ruins, collapsing buildings and soot.
 * Plain tests compare source rectangles and timings as numbers; fixture tests put marks or shots
 * into a Game, call drawGroundDecals and read pixels back. Most sheets have one colour per
 * quarter, so the colour found tells which cell was picked. Tiles are 64 pixels and the view
 * starts at 0, 0, so map cell (x, y) has its centre at pixel (64x + 32, 64y + 32).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sim/sim_fixture.h"
#include "render/graphics.h"
#include "render/ground_marks.h"
#include "render_fixture.h"
#include "sim/impacts.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

// A 2 x 2 sheet of 64 pixels, each quarter one colour.
std::string quarterSheet(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) pixels[size_t(y * 64 + x)] = y < 32 ? (x < 32 ? c0 : c1) : (x < 32 ? c2 : c3);
    }
    return testing::encodePng(64, 64, pixels);
}

// The channel that stands out: 'r', 'g', 'b', or '-' for none.
char dominant(uint32_t rgb) {
    // Yellow has both red and green above 200 and so gives '-', the same answer as an empty pixel.
    const int r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
    if (r > 200 && g < 40 && b < 40) return 'r';
    if (g > 200 && r < 40 && b < 40) return 'g';
    if (b > 200 && r < 40 && g < 40) return 'b';
    return '-';
}

constexpr uint32_t red = 0xFFFF0000;
constexpr uint32_t green = 0xFF00FF00;
constexpr uint32_t blue = 0xFF0000FF;
constexpr uint32_t yellow = 0xFFFFFF00;

class GroundMarksTest : public ::testing::Test {
protected:
    GroundMarksTest() {
        // graphics is already constructed when this body runs, so the art written here has to be
        // read later than in its constructor. Sheet cells 0 to 3 are red, green, blue and yellow.
        const std::string sheet = quarterSheet(red, green, blue, yellow);
        for (const char* name : {"craters.png", "paving.png", "impacts.png", "muzzles.png", "missiles.png",
                                 "trails.png", "sonic.png", "warheads.png"}) {
            folder.asset(name, sheet);
        }
        folder.asset("ruins.png", testing::solidPng(1254, 1254, 0xFF00FFFF));
        for (const char* name : {"dust", "tread", "glow"}) {
            folder.asset(std::string(name) + ".svg", testing::solidSvg(8, 8, "#808080"));
        }
        folder.vector("building9.svg", testing::solidSvg(32, 32, "#ffffff"));
        folder.vector("building14.svg", testing::solidSvg(16, 16, "#ffffff"));
        game.reveal = true;
    }

    void draw(float alpha = 0) {
        target.clear();
        graphics.drawGroundDecals(game, 0, 0, 64, alpha);
    }

    CellMark& markAt(int x, int y) { return game.marks[size_t(game.cellIndex({x, y}))]; }
    uint32_t rgbAt(int x, int y) const { return testing::rgbOf(target.pixel(x, y)); }

    // Pixels of a window that were drawn on.
    int drawnIn(int x0, int y0, int w, int h) const {
        // Looks at every second pixel both ways, so a 64 x 64 window gives at most 1024. The
        // result suits comparisons, not exact areas.
        int n = 0;
        for (int y = y0; y < y0 + h; y += 2) {
            for (int x = x0; x < x0 + w; x += 2) n += testing::alphaOf(target.pixel(x, y)) != 0 ? 1 : 0;
        }
        return n;
    }

    // Declaration order matters: graphics needs the folder and the target's renderer, and game
    // needs the campaign. Destruction runs backwards, so graphics goes before its renderer.
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
    testing::CampaignFixture campaign;
    Game game = testing::makeGame(campaign.campaign(), 32);
};

TEST(SheetGeometry, CellsAreCentredSquaresOfAWholeSixth) {
    struct Case {
        int width, cell;
        SDL_FRect expected;
    };
    // Half the sheet width is cut down to a multiple of 6 and centred in its quarter. For width
    // 130, half is 65, the side 60 and the margin 5 / 2 = 2, so cell 2 starts at y = 65 + 2 = 67.
    const Case cases[] = {
        {12, 3, {6, 6, 6, 6}},          {64, 0, {1, 1, 30, 30}},        {64, 1, {33, 1, 30, 30}},
        {64, 2, {1, 33, 30, 30}},       {64, 3, {33, 33, 30, 30}},      {130, 2, {2, 67, 60, 60}},
        {1254, 3, {628, 628, 624, 624}}, {4096, 1, {2049, 1, 2046, 2046}},
    };
    for (const Case& c : cases) {
        const SDL_FRect r = sheetCellSource(c.width, c.cell);
        EXPECT_EQ(r.x, c.expected.x) << c.width << " cell " << c.cell;
        EXPECT_EQ(r.y, c.expected.y) << c.width << " cell " << c.cell;
        EXPECT_EQ(r.w, c.expected.w) << c.width << " cell " << c.cell;
        EXPECT_EQ(r.h, c.expected.h) << c.width << " cell " << c.cell;
    }
}

TEST(SheetGeometry, RuinRegionsByFootprint) {
    struct Case {
        int width, height;
        SDL_FRect expected;
    };
    const SDL_FRect cell3 = sheetCellSource(1254, 3);
    const Case cases[] = {
        {1, 1, {120, 116, 366, 396}}, {1, 2, {120, 116, 366, 396}}, {2, 2, {650, 42, 570, 540}},
        {2, 3, {650, 42, 570, 540}},  {3, 2, {6, 694, 612, 466}},   {4, 2, {6, 694, 612, 466}},
        {3, 3, cell3},                {4, 4, cell3},
    };
    for (const Case& c : cases) {
        const SDL_FRect r = ruinRegion(1254, c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
        EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
    }
}

TEST(SheetGeometry, TheCellsOfARuinPieceItsImageTogether) {
    // A 3 x 2 footprint takes its six parts from (6, 694, 612, 466).
    float area = 0;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const CellMark mark = makeRuinMark(column, row, 3, 2);
            SDL_FRect part;
            ASSERT_TRUE(ruinPartSource(1254, mark.a, mark.b, part));
            // 612 / 3 = 204 and 466 / 2 = 233, so the six parts lie edge to edge and their areas
            // add up to the whole region.
            EXPECT_FLOAT_EQ(part.x, 6 + float(column) * 204);
            EXPECT_FLOAT_EQ(part.y, 694 + float(row) * 233);
            area += part.w * part.h;
        }
    }
    EXPECT_FLOAT_EQ(area, 612.0f * 466);
}

TEST(SheetGeometry, RuinBytesThatNameNoFootprintAreRefused) {
    SDL_FRect part;
    // The first byte holds width x 4 + column, the second height x 4 + row: 2 reads as width 0,
    // column 2, and 8 + 1 as column 1 of a ruin 2 wide. A size of 0 or a part outside the size is
    // refused.
    EXPECT_FALSE(ruinPartSource(1254, 2, 4 + 0, part));   // width 0
    EXPECT_FALSE(ruinPartSource(1254, 4 + 1, 4, part));   // column 1 of a 1-wide ruin
    EXPECT_FALSE(ruinPartSource(1254, 8, 8 + 2, part));   // row 2 of a 2-high ruin
    EXPECT_TRUE(ruinPartSource(1254, 8 + 1, 8 + 1, part));
}

TEST(MarkTiming, CratersAndPavingShowOverFourTicks) {
    struct Case {
        int markTick, tick;
        float alpha, expected;
    };
    // The fade is (tick + alpha - markTick) / 4, held at 1 from the fourth tick on: half a tick
    // gives 0.5 / 4 = 0.125. A markTick of -1 shows the mark in full.
    const Case cases[] = {
        {-1, 100, 0, 1}, {100, 100, 0, 0}, {100, 100, 0.5f, 0.125f}, {100, 102, 0, 0.5f}, {100, 104, 0, 1}, {100, 140, 0.3f, 1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(markFadeIn(c.markTick, c.tick, c.alpha), c.expected) << c.tick;
}

TEST(MarkTiming, ACollapseSinksFromTickTwoToThirteenWithItsBottomKept) {
    // Progress is (age - 2) / 11, held between 0 and 1: at 7.5 it is 5.5 / 11 = 0.5.
    EXPECT_EQ(collapseProgress(0), 0);
    EXPECT_EQ(collapseProgress(2), 0);
    EXPECT_FLOAT_EQ(collapseProgress(7.5f), 0.5f);
    EXPECT_EQ(collapseProgress(13), 1);
    EXPECT_EQ(collapseProgress(30), 1);
    // At u = 0 the rect runs from y 36 to 164, centred on 100. At u = 1 its height is 0.84 x 128 =
    // 107.52, so the top drops to 56.48 while the bottom stays at 164.
    for (float u : {0.0f, 0.5f, 1.0f}) {
        const SDL_FRect r = collapseRect({100, 100}, 64, 128, u);
        EXPECT_FLOAT_EQ(r.y + r.h, 164) << u;
        EXPECT_FLOAT_EQ(r.h, (1 - 0.16f * u * u) * 128) << u;
    }
}

TEST_F(GroundMarksTest, ACraterOnRockUsesTheLowerSheetCells) {
    // At (5, 5) with a = b = 128 the variety number is 46: sheet cell 0 on sand, 2 on rock.
    markAt(5, 5) = {128, 128, LargeCrater, 0, -1};
    draw();
    EXPECT_EQ(dominant(rgbAt(5 * 64 + 32, 5 * 64 + 32)), 'r');
    testing::paintTerrain(game, 5, 5, 1, 1, 130);
    draw();
    EXPECT_EQ(dominant(rgbAt(5 * 64 + 32, 5 * 64 + 32)), 'b');
}

TEST_F(GroundMarksTest, AFreshCraterGrowsInAndAHiddenOneIsNotDrawn) {
    game.tick = 50;
    markAt(5, 5) = {128, 128, LargeCrater, 0, 50};
    draw(0);
    EXPECT_EQ(drawnIn(5 * 64, 5 * 64, 64, 64), 0);
    draw(0.5f);
    // The window reaches 32 pixels past the cell on each side. Counting pixels shows growth in
    // area, since a change in opacity alone would leave the number the same.
    const int early = drawnIn(5 * 64 - 32, 5 * 64 - 32, 128, 128);
    game.tick = 54;
    draw(0);
    const int full = drawnIn(5 * 64 - 32, 5 * 64 - 32, 128, 128);
    EXPECT_GT(early, 0);
    EXPECT_GT(full, early);
    game.reveal = false;
    draw(0);
    EXPECT_EQ(drawnIn(5 * 64 - 32, 5 * 64 - 32, 128, 128), 0);
}

TEST_F(GroundMarksTest, BrokenPavingFadesThePreviousStateUnderTheNext) {
    game.tick = 80;
    // The first value is the paving state, which picks the sheet cell: state 1 is green and state
    // 0 before it red, so red has to outweigh green early in the fade.
    markAt(3, 3) = {1, 0, BrokenPaving, 1, 80};
    draw(0.5f);  // the new state at an eighth, the previous one at seven eighths
    const uint32_t early = rgbAt(3 * 64 + 32, 3 * 64 + 32);
    EXPECT_GT((early >> 16) & 255, (early >> 8) & 255);
    game.tick = 84;
    draw(0);
    EXPECT_EQ(rgbAt(3 * 64 + 32, 3 * 64 + 32), 0x00FF00u);
    // The first state has no previous one under it: only red at an eighth.
    markAt(3, 3) = {0, 0, BrokenPaving, 0, 84};
    draw(0.5f);
    const uint32_t first = rgbAt(3 * 64 + 32, 3 * 64 + 32);
    // 255 / 8 is about 32, with a margin of 4 for blending. The shift yields red alone because
    // rgbAt has dropped the alpha byte.
    EXPECT_NEAR(double(first >> 16), 32, 4);
    EXPECT_EQ(first & 0xFFFF, 0u);
}

TEST_F(GroundMarksTest, RuinCellsAreDrawnUnrotatedIntoTheirCells) {
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) markAt(4 + column, 6 + row) = makeRuinMark(column, row, 3, 2);
    }
    draw();
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // One pixel in from the corner is where a tilted or shrunken piece would leave a hole.
            EXPECT_EQ(rgbAt((4 + column) * 64 + 1, (6 + row) * 64 + 1), 0x00FFFFu) << column << "," << row;
        }
    }
    EXPECT_EQ(testing::alphaOf(target.pixel(7 * 64 + 1, 6 * 64 + 1)), 0u);
}

TEST_F(GroundMarksTest, DestroyedStructuresSinkForThirteenTicksButWallsDoNot) {
    struct Case {
        int type;
        int age;
        bool drawn;
    };
    const Case cases[] = {{PowerPlant, 0, true}, {PowerPlant, 7, true}, {PowerPlant, 12, true},
                          {PowerPlant, 13, false}, {Wall, 3, false}, {Slab, 3, false}};
    for (const Case& c : cases) {
        Game g = testing::makeGame(campaign.campaign(), 32);
        g.reveal = true;
        const int building = testing::placeStructure(g, Calverin, c.type, 4, 4);
        g.entities[size_t(building)].hp = 0;
        Shot shot;
        shot.target = building;
        shot.shooter = building;
        // The collapse is drawn from a shot with killEffect set, and its elapsed count is the age.
        // Point (5, 5) is where the four cells from (4, 4) to (5, 5) meet.
        shot.killEffect = true;
        shot.visible = true;
        shot.toX = 5;
        shot.toY = 5;
        shot.elapsed = c.age;
        g.shots.push_back(shot);
        target.clear();
        graphics.drawGroundDecals(g, 0, 0, 64, 0);
        // Twelve is the last age drawn; at 13 collapseProgress reaches 1 and the building is gone.
        EXPECT_EQ(testing::alphaOf(target.pixel(5 * 64 - 2, 5 * 64 + 30)) != 0, c.drawn) << c.type << " at " << c.age;
    }
}

TEST_F(GroundMarksTest, SootOfADestroyedUnitHoldsAndFadesButNotForAWormMeal) {
    const int soldier = testing::placeUnit(game, Morvathen, Soldier, 6, 6);
    const int tank = testing::placeUnit(game, Calverin, Tank, 2, 2);
    const int worm = testing::placeUnit(game, Sodrin, Sandworm, 9, 9);
    game.entities[size_t(soldier)].hp = 0;
    struct Case {
        int shooter;
        int age;
        bool drawn;
    };
    // The worm case uses age 5, between two ages at which the tank's kill does leave soot, so the
    // shooter alone explains the empty pixel. The tank's soot ends after age 20 and by 26.
    const Case cases[] = {{tank, 0, true}, {tank, 20, true}, {tank, 26, false}, {worm, 5, false}};
    for (const Case& c : cases) {
        game.shots.clear();
        Shot shot;
        shot.shooter = c.shooter;
        shot.target = soldier;
        shot.killEffect = true;
        shot.visible = true;
        shot.toX = 6.5f;
        shot.toY = 6.5f;
        shot.elapsed = c.age;
        game.shots.push_back(shot);
        draw();
        EXPECT_EQ(testing::alphaOf(target.pixel(6 * 64 + 32, 6 * 64 + 32)) != 0, c.drawn) << c.age;
    }
}

TEST_F(GroundMarksTest, TheSameMomentDrawsTheSamePixels) {
    game.tick = 30;
    // These ticks catch the marks in mid-fade: with alpha 0.37 the crater is at 1.37 / 4 = 0.34
    // and the paving at 2.37 / 4 = 0.59.
    markAt(2, 2) = {40, 200, MediumCrater, 0, 29};
    markAt(3, 2) = {2, 1, BrokenPaving, 2, 28};
    markAt(4, 2) = makeRuinMark(0, 0, 1, 1);
    const int building = testing::placeStructure(game, Calverin, PowerPlant, 6, 3);
    game.entities[size_t(building)].hp = 0;
    Shot shot;
    shot.target = building;
    shot.killEffect = true;
    shot.visible = true;
    shot.toX = 7;
    shot.toY = 4;
    shot.elapsed = 5;
    game.shots.push_back(shot);
    const Game copy = game;
    const auto snapshot = [&](const Game& g) {
        target.clear();
        graphics.drawGroundDecals(g, 0, 0, 64, 0.37f);
        std::vector<uint32_t> pixels;
        for (int y = 100; y < 400; y += 3) {
            for (int x = 100; x < 600; x += 3) pixels.push_back(target.pixel(x, y));
        }
        return pixels;
    };
    // Drawing the same game twice shows that earlier draws leave no trace in the picture; the copy
    // shows that equal state is enough for equal pixels.
    const auto first = snapshot(game);
    EXPECT_EQ(snapshot(game), first);
    EXPECT_EQ(snapshot(copy), first);
    EXPECT_TRUE(static_cast<const GameState&>(game) == copy);  // drawing left the game as it was
}

}  // namespace
}  // namespace zerl
