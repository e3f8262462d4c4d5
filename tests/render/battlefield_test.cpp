/*
 * Tests the battlefield renderer from two sides. The first half calls its helper functions
 * directly with small tables of inputs and expected results: wall masks, art keys, blink timing,
 * camera shake and transport houses. The second half draws prepared games on a software renderer
 * and reads back single pixels, so the sampled positions and colours carry the meaning of those
 * tests. Both halves build a small game on campaign data, alter entity or game fields by hand to
 * reach the wanted state, and usually start each table row from a new game so that rows cannot
 * affect one another.
 */
#include "render/battlefield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "render/battlefield_fixture.h"
#include "render/graphics.h"
#include "sim/game.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

// Takes the int index that the place helpers return and gives a reference into the game's own
// entity, so writing through it changes the game. The index must name an existing entity: -1, used
// elsewhere for "none", would turn into a huge size_t.
Entity& at(Game& game, int index) { return game.entities[size_t(index)]; }

// ---- Walls, structure art, blinks and shake

TEST(WallNeighbourMask, CountsLiveWallsBesideTheCellAndNothingOffTheMap) {
    // The fixture owns the campaign data that each game is built on, so it has to outlive the
    // games made below.
    CampaignFixture campaign;
    struct Case {
        std::vector<Cell> walls;
        Cell cell;
        int mask;
    };
    // One bit per side: 1 above, 2 right, 4 below, 8 left. In the top-left corner the walls at (1,
    // 0) and (0, 1) give 2 + 4 = 6; in the bottom-right one, left and above give 8 + 1 = 9.
    const Case cases[] = {
        {{}, {5, 5}, 0},
        {{{4, 5}, {5, 6}, {6, 5}, {5, 4}}, {5, 5}, 15},
        {{{4, 5}}, {5, 5}, 8},
        {{{5, 6}}, {5, 5}, 4},
        {{{6, 5}}, {5, 5}, 2},
        {{{5, 4}}, {5, 5}, 1},
        {{{1, 0}, {0, 1}}, {0, 0}, 6},      // top-left corner: nothing left or above
        {{{30, 31}, {31, 30}}, {31, 31}, 9},  // bottom-right corner
        {{{4, 4}, {6, 6}}, {5, 5}, 0},        // diagonals do not join
    };
    for (const Case& c : cases) {
        // A new 32 x 32 game per row, as walls left over from an earlier row would add bits to the
        // mask.
        Game game = makeGame(campaign.campaign(), 32);
        for (Cell w : c.walls) placeStructure(game, Calverin, Wall, w.x, w.y);
        EXPECT_EQ(wallNeighbourMask(c.cell, game, wallBitmap(game)), c.mask) << c.cell.x << "," << c.cell.y;
    }
}

// The bitmap has one entry per cell, indexed x + y * width, so the wall at (3, 4) on this map is
// entry 3 + 4 * 32 = 131.
TEST(WallBitmap, HoldsOnlyLiveFreeWalls) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    placeStructure(game, Ilvex, Wall, 3, 4);
    const int dead = placeStructure(game, Ilvex, Wall, 4, 4);
    const int carried = placeStructure(game, Ilvex, Wall, 5, 4);
    placeStructure(game, Ilvex, GunTurret, 6, 4);
    // Dead and carried walls stay in the entity list with their old cell, so the bitmap has to
    // look at hp and the carried flag and not just at type and position.
    at(game, dead).hp = 0;
    at(game, carried).carried = true;
    // Built only after the edits above, since the bitmap is a separate value that does not follow
    // later changes to the game.
    const WallBitmap walls = wallBitmap(game);
    EXPECT_EQ(walls[size_t(3 + 4 * 32)], 1);
    EXPECT_EQ(walls[size_t(4 + 4 * 32)], 0);
    EXPECT_EQ(walls[size_t(5 + 4 * 32)], 0);
    EXPECT_EQ(walls[size_t(6 + 4 * 32)], 0);
    // Entries are 0 or 1, so their sum is the number of marked cells. A total of 1 proves that
    // nothing outside the four cells checked above is set either.
    int count = 0;
    for (uint8_t b : walls) count += b;
    EXPECT_EQ(count, 1);
}

TEST(BuildingArtKey, WallsByNeighboursTurretsByDirectionOthersByType) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int wall = placeStructure(game, Calverin, Wall, 10, 10);
    placeStructure(game, Calverin, Wall, 11, 10);
    placeStructure(game, Calverin, Wall, 10, 9);
    // Neighbours to the right (2) and above (1) make mask 3, which becomes the number at the end
    // of the key.
    EXPECT_EQ(buildingArtKey(game, at(game, wall), wallBitmap(game)), "rom/wall3");

    struct Case {
        int type;
        int facing;
        const char* key;
    };
    // A full turn is 256 facing steps and turrets have eight pictures, each centred on a multiple
    // of 32. Facing 15 still rounds down to picture 0, 16 rounds up to 1, and 240 wraps round to 0
    // again. Rocket turrets use the same steps counted from 8, so 128 gives 8 + 4 = 12. Other
    // structures ignore facing, as the refinery at 96 shows.
    const Case cases[] = {
        {GunTurret, 0, "rom/turret0"},      {GunTurret, 15, "rom/turret0"},    {GunTurret, 16, "rom/turret1"},
        {GunTurret, 64, "rom/turret2"},     {GunTurret, 224, "rom/turret7"},   {GunTurret, 240, "rom/turret0"},
        {RocketTurret, 0, "rom/turret8"},   {RocketTurret, 128, "rom/turret12"}, {RocketTurret, 224, "rom/turret15"},
        {Refinery, 96, "rom/building12"},   {Slab, 0, "rom/building0"},        {Palace, 0, "rom/building2"},
    };
    for (const Case& c : cases) {
        const int s = placeStructure(game, Calverin, c.type, 2, 20);
        at(game, s).facing = c.facing;
        EXPECT_EQ(buildingArtKey(game, at(game, s), wallBitmap(game)), c.key) << c.type << " facing " << c.facing;
    }
}

// The flash is on for the first three ticks of each period. Countdown 102 is n = 2, on; 101 is n =
// 3, off; 92 is n = 12, which starts the next period. From n = 80 the period is 5, so countdown 19
// (n = 85) is on and 0 (n = 104, remainder 4) is off.
TEST(CountdownFlash, BlinksFasterAsTheBlastNears) {
    struct Case {
        int countdown;
        bool on;
    };
    // n = 104 - countdown: every 12 below 48, every 8 to 79, every 5 from 80.
    const Case cases[] = {
        {104, true}, {102, true}, {101, false}, {93, false}, {92, true},  {57, false}, {56, true},
        {54, true},  {53, false}, {25, false},  {24, true},  {22, true},  {21, false}, {20, false},
        {19, true},  {1, false},  {0, false},
    };
    Entity devastator;
    devastator.type = Devastator;
    for (const Case& c : cases) {
        devastator.specialCountdown = c.countdown;
        EXPECT_EQ(countdownFlashOn(devastator), c.on) << c.countdown;
    }
    // At 104 a devastator flashes, so using the same countdown here shows that the type alone
    // keeps the flash off.
    Entity base;
    base.type = MobileBase;
    base.specialCountdown = 104;
    EXPECT_FALSE(countdownFlashOn(base));
    // The copy keeps the devastator's type number; only the structure flag differs. The countdown
    // is set again because the loop left it at 0, where the flash is off anyway.
    Entity structure = devastator;
    structure.isStructure = true;
    structure.specialCountdown = 104;
    EXPECT_FALSE(countdownFlashOn(structure));
}

// After 38 the two pictures swap every three ticks: finished for 39 to 41, construction for 42 to
// 44, finished for 45 to 47. From 48 on the finished art stays, however old the structure gets.
TEST(ConstructionArt, ShownUntil38ThenBlinksUntil47) {
    struct Case {
        int age;
        bool construction;
    };
    const Case cases[] = {{0, true},   {38, true},  {39, false}, {41, false}, {42, true},
                          {44, true},  {45, false}, {47, false}, {48, false}, {500, false}};
    for (const Case& c : cases) EXPECT_EQ(constructionArtShown(c.age), c.construction) << c.age;
}

class CameraShakeTest : public ::testing::Test {
protected:
    // Must stay declared before game: members are initialised in declaration order, and game's
    // initialiser uses the campaign.
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);

    // A seen kill of the entity, its impact the given number of ticks ago.
    void addKill(int target, int age) {
        Shot s;
        s.target = target;
        s.killEffect = true;
        s.visible = true;
        s.duration = 10;
        s.elapsed = 10 + age;
        game.shots.push_back(s);
    }
    // Camera shake at a tile size of 64 units. The default arguments leave the view unscrolled, so
    // a test only names what it changes.
    SDL_Point shake(float alpha = 0, float ox = 0) { return cameraShake(game, ox, 0, 64, alpha, 720); }
};

TEST_F(CameraShakeTest, OnlySeenKillsOfVisibleStructuresInViewShakeForTwentyFourTicks) {
    game.reveal = true;
    const int palace = placeStructure(game, Ilvex, Palace, 4, 4);
    addKill(palace, 0);
    // The unchanged kill has to shake the view first, otherwise every quiet row below would pass
    // for a function that never shakes anything.
    const SDL_Point base = shake();
    EXPECT_TRUE(base.x != 0 || base.y != 0);

    struct Case {
        const char* name;
        std::function<void(Game&)> change;
    };
    // Each row breaks one condition of the shaking kill. Impact is at elapsed 10, so 9 is one tick
    // early, and 10 + 24 is the first tick after the shake, which covers ages 0 to 23. Target -1
    // means no entity and must not be looked up.
    const Case quiet[] = {
        {"too late", [](Game& g) { g.shots[0].elapsed = 10 + 24; }},
        {"before impact", [](Game& g) { g.shots[0].elapsed = 9; }},
        {"no kill", [](Game& g) { g.shots[0].killEffect = false; }},
        {"not seen", [](Game& g) { g.shots[0].visible = false; }},
        {"wall", [](Game& g) { g.shots[0].target = placeStructure(g, Ilvex, Wall, 20, 2); }},
        {"slab", [](Game& g) { g.shots[0].target = placeStructure(g, Ilvex, Slab2x2, 20, 2); }},
        {"unit", [](Game& g) { g.shots[0].target = placeUnit(g, Ilvex, Tank, 20, 2); }},
        {"hidden", [](Game& g) { g.reveal = false; }},
        {"no target", [](Game& g) { g.shots[0].target = -1; }},
    };
    for (const Case& c : quiet) {
        // The whole game is copied and put back, because some rows add entities as well as
        // changing the shot.
        Game saved = game;
        c.change(game);
        const SDL_Point p = shake();
        EXPECT_EQ(p.x, 0) << c.name;
        EXPECT_EQ(p.y, 0) << c.name;
        game = saved;
    }
    // Scrolled out of view to the left.
    const SDL_Point away = shake(0, -1000);
    EXPECT_EQ(away.x, 0);
    EXPECT_EQ(away.y, 0);
}

TEST_F(CameraShakeTest, NeverMovesTheViewMoreThanSevenUnits) {
    game.reveal = true;
    // Twenty-four structures in six columns and four rows, all hit at the same moment, so that
    // their shakes add up and the limit has to come into play.
    for (int i = 0; i < 24; ++i) addKill(placeStructure(game, Ilvex, Factory, (i % 6) * 3, (i / 6) * 2), 0);
    int largest = 0;
    // Steps through the whole life of the shake by resetting every shot to the same age; the two
    // alphas also cover a frame drawn halfway between ticks.
    for (int age = 0; age < 24; ++age) {
        for (Shot& s : game.shots) s.elapsed = s.duration + age;
        for (float alpha : {0.0f, 0.5f}) {
            const SDL_Point p = cameraShake(game, 0, 0, 64, alpha, 720);
            EXPECT_LE(std::abs(p.x), 7);
            EXPECT_LE(std::abs(p.y), 7);
            largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
        }
    }
    // The limit has to be reached as well as kept, or a view that hardly moves would pass.
    EXPECT_EQ(largest, 7);
}

TEST(TransportHouse, ArrivalsKeepTheirHouseElseTheCarriedUnitsElseTheStructures) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int soldier = placeUnit(game, Ilvex, Soldier, 5, 5);
    const int port = placeStructure(game, Sodrin, Starport, 10, 10);
    struct Case {
        const char* name;
        int carried;
        int structure;
        int scriptRow;
        int house;
        int craft;
    };
    // The script row wins when it is a real house, from 0 to houseCount - 1; otherwise the carried
    // unit's house counts, then the structure's, then -1. In the second row the Ilvex soldier
    // beats the Sodrin port. The craft depends only on whether something is carried.
    const Case cases[] = {
        {"a drop of arrivals", soldier, -1, Emperor, Emperor, Carryall},
        {"a carried unit", soldier, port, -1, Ilvex, Carryall},
        {"new units for a structure", -1, port, -1, Sodrin, Unit26},
        {"nothing names a house", -1, -1, -1, -1, Unit26},
        {"a row past the houses", soldier, -1, houseCount, Ilvex, Carryall},
    };
    for (const Case& c : cases) {
        TransportMission m;
        m.carried = c.carried;
        m.structure = c.structure;
        m.scriptRow = c.scriptRow;
        EXPECT_EQ(transportHouse(game, m), c.house) << c.name;
        EXPECT_EQ(transportCraftType(m), c.craft) << c.name;
    }
}

// ---- Drawing on a software renderer

using testing::BattlefieldDrawing;
using testing::clearRgb;
using testing::rockTerrain;

TEST_F(BattlefieldDrawing, AGameWithoutAMapDrawsOnlyTheClearColour) {
    // Made directly from the campaign and not with makeGame, so it has no map. The selected unit
    // gives the renderer something it might wrongly try to draw.
    Game game(&campaign.campaign());
    placeUnit(game, Calverin, Soldier, 0, 0);
    game.selected = 0;
    draw(game, {0, 0});
    for (int y = 0; y < 720; y += 23) {
        // A coarse grid of samples stands in for the full canvas; ASSERT stops at the first wrong
        // pixel rather than reporting hundreds.
        for (int x = 0; x < 1280; x += 37) ASSERT_EQ(pixel(float(x), float(y)), clearRgb) << x << "," << y;
    }
}

TEST_F(BattlefieldDrawing, FogCoversTheTilesOfHiddenCellsWithTheClearColour) {
    Game game = makeGame(campaign.campaign(), 32);
    for (int y = 3; y <= 7; ++y) {
        for (int x = 8; x <= 12; ++x) game.explored[size_t(game.cellIndex({x, y}))] = 1;
    }
    draw(game);
    // Inside the explored block the land shows.
    EXPECT_NE(pixel(cellX(10) + 32, cellY(5) + 32), clearRgb);
    // Cell 13 is hidden but beside an explored one, so its tile is drawn; the
    // fog tile from the centre of (13, 4) to that of (14, 5) has four hidden
    // corners and is filled over it.
    const float left = cellX(13) + 32;
    const float top = cellY(4) + 32;
    // A tile is 64 units wide, so an offset of 63 is its last pixel. The four corners and one
    // inner point show that the fill reaches every edge.
    for (SDL_FPoint p : {SDL_FPoint{left, top}, {left + 63, top}, {left, top + 63}, {left + 63, top + 63},
                         {left + 20, top + 30}}) {
        EXPECT_EQ(pixel(p.x, p.y), clearRgb) << p.x << "," << p.y;
    }
}

TEST_F(BattlefieldDrawing, CellsOffTheMapStayHiddenWhenEverythingIsRevealed) {
    Game game = makeGame(campaign.campaign(), 32);
    game.reveal = true;
    // The map's left edge at x = 320.
    graphics->drawBattlefield(game, 5, camY, tile, noCell, 0, 720, {-1, -1});
    // SDL may queue drawing commands, so they are carried out here before any pixel is read.
    SDL_FlushRenderer(renderer);
    EXPECT_EQ(pixel(300, 300), clearRgb);
    // The fog's soft edge darkens the first column of the map.
    EXPECT_LT(brightness(pixel(322, 300)) * 2, brightness(pixel(380, 300)));
}

TEST_F(BattlefieldDrawing, CursorIsAimWithAUnitOrAnAimedPalaceElsePointer) {
    struct Case {
        const char* name;
        int select;  // 0 nothing, 1 the unit, 2 the palace, 3 the palace being aimed
        bool aim;
    };
    const Case cases[] = {
        {"nothing selected", 0, false},
        {"unit selected", 1, true},
        {"palace selected", 2, false},
        {"palace aimed", 3, true},
    };
    const Cell hover{20, 5};
    // Where only one of the two pictures has a stroke (32 x 32 art at 64 units).
    const SDL_FPoint aimOnly{cellX(hover.x) + 32, cellY(hover.y) + 8.5f};
    // The art is doubled in size, so each of its pixels covers 2 x 2 units: offset (8.5, 16) falls
    // in art pixel (4, 8).
    const SDL_FPoint pointerOnly{cellX(hover.x) + 8.5f, cellY(hover.y) + 16};
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        const int palace = placeStructure(game, Calverin, Palace, 1, 1);
        const int unit = placeUnit(game, Calverin, Soldier, 1, 28);
        at(game, palace).readyTick = 1000;
        if (c.select == 1) game.selected = unit;
        if (c.select >= 2) game.selected = palace;
        if (c.select == 3) game.palaceTargeting = palace;
        // The hover cell has to be hidden, so that a bright sample can come only from the cursor
        // and not from the land below it.
        ASSERT_FALSE(game.isCellRevealed(hover));
        draw(game, hover);
        // Checking both strokes means that drawing no cursor, or both at once, fails as well as
        // drawing the wrong one.
        EXPECT_EQ(brightness(pixel(aimOnly.x, aimOnly.y)) > 500, c.aim) << c.name;
        EXPECT_EQ(brightness(pixel(pointerOnly.x, pointerOnly.y)) > 500, !c.aim) << c.name;
    }
}

TEST_F(BattlefieldDrawing, CursorFollowsAPointerInsideTheCanvasAndNeedsAHoverCell) {
    Game game = makeGame(campaign.campaign(), 32);
    // The pointer lies inside the canvas, yet without a hover cell no cursor may appear. The
    // samples subtract 32 because the 64-unit picture is centred on the pointer.
    draw(game, noCell, {500, 300});
    EXPECT_EQ(pixel(500 - 32 + 8.5f, 300 - 32 + 16), clearRgb);
    draw(game, {20, 5}, {500, 300});
    // "pointer" centred on the pointer at 64 units.
    EXPECT_GT(brightness(pixel(500 - 32 + 8.5f, 300 - 32 + 16)), 500);
    EXPECT_EQ(pixel(cellX(20) + 8.5f, cellY(5) + 16), clearRgb);
}

TEST_F(BattlefieldDrawing, SelectionBracketsAndHealthBars) {
    struct Case {
        const char* name;
        int type;
        bool structure;
        bool selected;
        int hpPercent;
        bool brackets;
        uint32_t bar;  // 0 none
    };
    // A bar appears for anything selected and for damaged units, but a damaged slab shows one only
    // while selected. Brackets depend on selection alone. The bar colours stand for full, half and
    // one-fifth health.
    const Case cases[] = {
        {"selected unit", Soldier, false, true, 100, true, 0x6adb42},
        {"undamaged unit", Soldier, false, false, 100, false, 0},
        {"damaged unit", Soldier, false, false, 50, false, 0xffd57a},
        {"badly damaged unit", Soldier, false, false, 20, false, 0xff5634},
        {"damaged slab", Slab, true, false, 50, false, 0},
        {"selected slab", Slab, true, true, 50, true, 0xffd57a},
    };
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        const int e = game.createEntity(Calverin, c.type, c.structure, {10, 5});
        // Everything is explored so that fog cannot cover or darken the sampled pixels.
        game.explored.assign(game.explored.size(), 1);
        // Multiplies before dividing: these are integers, so taking 50 / 100 first would give 0.
        at(game, e).hp = game.statsOf(at(game, e)).maxHp * c.hpPercent / 100;
        if (c.selected) game.selected = e;
        draw(game);
        const float x = cellX(10);
        const float y = cellY(5);
        // Samples both strokes of two opposite corners, top left and bottom right, and counts
        // brackets as drawn only if all four match.
        const bool bracket = pixel(x + 2, y) == 0xf7f5ff && pixel(x, y + 2) == 0xf7f5ff &&
                             pixel(x + 61, y + 63) == 0xf7f5ff && pixel(x + 63, y + 61) == 0xf7f5ff;
        EXPECT_EQ(bracket, c.brackets) << c.name;
        const uint32_t bar = pixel(x + 6, y + 5);
        if (c.bar != 0) {
            EXPECT_EQ(bar, c.bar) << c.name;
            EXPECT_EQ(pixel(x + 4, y + 3), 0x140e0b) << c.name;  // the bar's background
        } else {
            EXPECT_NE(bar, 0x6adb42) << c.name;
            // The background pixel rules out a bar of any colour, where the check above it rules
            // out only the full-health one.
            EXPECT_NE(pixel(x + 4, y + 3), 0x140e0b) << c.name;
        }
    }
}

TEST_F(BattlefieldDrawing, AUnitJustChosenAsATargetBlinksOut) {
    Game game = makeGame(campaign.campaign(), 32);
    const int e = placeUnit(game, Calverin, Soldier, 10, 5);
    game.explored.assign(game.explored.size(), 1);
    game.tick = 50;
    const float cx = cellX(10) + 32;
    const float cy = cellY(5) + 32;
    // This first draw is the control: the unit must be visible before a changed pixel can count as
    // a blink. Setting targetedAt to the current tick then makes the choice zero ticks old.
    draw(game);
    EXPECT_EQ(pixel(cx, cy), 0x20c020);
    at(game, e).targetedAt = 50;
    draw(game);
    EXPECT_NE(pixel(cx, cy), 0x20c020);
}

TEST_F(BattlefieldDrawing, NewStructuresShowConstructionThenBlinkToTheFinishedArt) {
    struct Case {
        int age;
        bool finished;
    };
    // The ages follow constructionArtShown on both sides of its changes: construction up to 37,
    // finished at 39, construction again at 42, then finished for good by 45.
    const Case cases[] = {{0, false}, {20, false}, {37, false}, {39, true}, {42, false}, {45, true}, {48, true}};
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        game.tick = 100;
        const int plant = placeStructure(game, Calverin, PowerPlant, 10, 5);
        // With the tick at 100, even the oldest case has a positive build tick: 100 - 48 = 52.
        at(game, plant).builtTick = game.tick - c.age;
        draw(game);
        // Away from the scan line, the progress bar and the beacon.
        const uint32_t centre = pixel(cellX(11) + 10, cellY(5) + 90);
        EXPECT_EQ(centre == 0x404040, c.finished) << c.age;
        // Only the early ages must match the construction colour exactly; at 37 and 42 it is
        // enough that the finished art is not showing.
        if (c.age < 36) {
            EXPECT_EQ(centre, 0xa0a000u) << c.age;
        }
    }
}

TEST_F(BattlefieldDrawing, PlacementFootprintIsGreenOnFreeRockBesideTheBaseElseRed) {
    struct Case {
        Cell hover;
        bool ok;
    };
    // The first spot is free rock next to the yard, the second lies beyond the painted rock, and
    // the third overlaps the yard itself.
    const Case cases[] = {{{10, 3}, true}, {{14, 3}, false}, {{9, 4}, false}};
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        testing::paintTerrain(game, 6, 2, 7, 5, rockTerrain);
        const int yard = placeStructure(game, Calverin, ConstructionYard, 8, 3);
        game.explored.assign(game.explored.size(), 1);
        game.selected = yard;
        at(game, yard).job.item = structureItem(PowerPlant);
        // No work remaining means the power plant is ready to place, which together with the
        // selected yard brings up the footprint.
        at(game, yard).job.remaining = 0;
        // Ties the expected colour to the game's own placement rule, so a mistake in the terrain
        // or yard setup stops the test before any pixel is judged.
        ASSERT_EQ(game.canPlaceBuilding(PowerPlant, c.hover), c.ok);
        draw(game, c.hover);
        const float x = cellX(c.hover.x);
        const float y = cellY(c.hover.y);
        EXPECT_EQ(pixel(x + 64, y), c.ok ? 0x72ff7eu : 0xff5030u) << c.hover.x;
        // The plant covers 2 x 2 cells, or 128 units, so offset 127 is the last pixel of its far
        // corner.
        EXPECT_EQ(pixel(x + 127, y + 127), c.ok ? 0x72ff7eu : 0xff5030u) << c.hover.x;
        // A structure on bare rock starts at half health; the bar says so.
        EXPECT_EQ(pixel(x + 2, y - 6) == 0xffd57a, c.ok) << c.hover.x;
        // Half of the 128-unit width is about 64, so offset 2 is in the filled part of the bar and
        // offset 100 in the empty part.
        EXPECT_EQ(pixel(x + 100, y - 6) == 0x140e0b, c.ok) << c.hover.x;
    }
}

TEST_F(BattlefieldDrawing, CarryallsOnTheGroundStandWithTheUnitsAndFlyingOnesAboveTheFog) {
    // Gives the carryall a colour of its own, so a sampled pixel shows whether the craft was drawn
    // there.
    art.add("rom/unit0-0", "#20c0c0");
    struct Case {
        const char* name;
        int flightMode;
        int house;
        bool explored;
        uint32_t ground;  // the cell's centre
        uint32_t lifted;  // above the cell, where only a flying craft reaches
    };
    // Zero means that no exact colour is required at that point. A flying craft of another house
    // stays hidden by fog, while Calverin's own shows above it.
    const Case cases[] = {
        {"landed", -1, Calverin, true, 0x20c0c0, 0},
        {"flying over fog", 0, Calverin, false, 0, 0x20c0c0},
        {"another house's over fog", 0, Morvathen, false, clearRgb, clearRgb},
    };
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        const int craft = placeUnit(game, c.house, Carryall, 10, 5);
        at(game, craft).flightMode = c.flightMode;
        // Flight positions count 256 steps per cell, so this is the centre of cell (10, 5): 2688
        // and 1408. The previous position is set to the same point so that the craft is drawn at
        // rest, not partway along a move.
        at(game, craft).flightPos = {10 * 256 + 128, 5 * 256 + 128};
        at(game, craft).flightPrevPos = at(game, craft).flightPos;
        game.explored.assign(game.explored.size(), c.explored ? 1 : 0);
        draw(game);
        const float cx = cellX(10) + 32;
        if (c.ground != 0) {
            EXPECT_EQ(pixel(cx, cellY(5) + 32), c.ground) << c.name;
        }
        if (c.lifted != 0) {
            EXPECT_EQ(pixel(cx, cellY(5) - 6), c.lifted) << c.name;
        } else {
            // A landed craft must stay within its cell; its colour 6 units above the cell would
            // mean it was drawn lifted.
            EXPECT_NE(pixel(cx, cellY(5) - 6), 0x20c0c0u) << c.name;
        }
    }
}

}  // namespace
}  // namespace zerl
