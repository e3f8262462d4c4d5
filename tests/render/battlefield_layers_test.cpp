// What a battlefield frame shows of the badges, the order of its passes, the
// structure lights, the tank's turret and the ornithopter's wings, read from
// the pixels of frames drawn with plain coloured art.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "render/battlefield_fixture.h"
#include "sim/game.h"

namespace zerl {
namespace {

using testing::BattlefieldDrawing;
using testing::clearRgb;
using testing::placeStructure;
using testing::placeUnit;

Entity& at(Game& game, int index) { return game.entities[size_t(index)]; }

bool near(uint32_t got, uint32_t want, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((got >> shift) & 255) - int((want >> shift) & 255);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

constexpr uint32_t badgeRgb = 0xff00ff;
constexpr uint32_t okTextRgb = 0x87e9ff;

class BattlefieldLayers : public BattlefieldDrawing {
protected:
    void SetUp() override {
        BattlefieldDrawing::SetUp();
        // Light structures, so that the dark keycap of the prompt stands out.
        for (const char* key : {"rom/building2", "rom/building8", "rom/building9", "rom/building11", "rom/building12"})
            art.add(key, "#c8c8c8");
        art.add("rom/turret0", "#c8c8c8");
        art.add("rom/wall0", "#c8c8c8");
        art.add("repair-badge", "#ff00ff");
        art.add("glow", "#ffffff");
    }

    // A close view: cell (10, 5) a quarter of the canvas wide, its centre at
    // (640, 388); fine offsets stand out of the renderer's whole pixels.
    static constexpr float closeTile = 256;
    static constexpr SDL_FPoint closeCentre{640, 388};
    void drawCloseUp(const Game& game, float alpha) {
        graphics->drawBattlefield(game, 10.5f, 5.5f, closeTile, noCell, alpha, 720, {-1, -1});
        SDL_FlushRenderer(renderer);
    }

    void drawAt(const Game& game, float alpha) {
        graphics->drawBattlefield(game, camX, camY, tile, noCell, alpha, 720, {-1, -1});
        SDL_FlushRenderer(renderer);
    }

    // The footprint centre of a structure on the canvas.
    SDL_FPoint centreOf(const Game& game, int index) const {
        const Entity& e = game.entities[size_t(index)];
        const ItemStats& stats = game.statsOf(e);
        return {(float(e.x) + float(stats.width) / 2) * tile - 384, (float(e.y) + float(stats.height) / 2) * tile - 124};
    }
    // Pixels of the "OK" text inside a box.
    int okTextPixels(float x, float y, float w, float h) const {
        int n = 0;
        for (float py = y; py < y + h; ++py) {
            for (float px = x; px < x + w; ++px) n += near(pixel(px, py), okTextRgb, 24) ? 1 : 0;
        }
        return n;
    }
};

Game revealedGame(const CampaignData& campaign) {
    Game game = testing::makeGame(campaign, 32);
    game.reveal = true;
    return game;
}

// ---- Repair badges and the "OK" prompt

TEST_F(BattlefieldLayers, TheRepairBadgeBlinksOutOneFrameInEight) {
    // The blink frame counts 50 Hz frames of the tick and its fraction; the
    // badge is gone while that count is 7 modulo 8.
    struct Case {
        int tick;
        float alpha;
        bool shown;
    };
    const Case cases[] = {
        {0, 0, true},      // frame 0
        {2, 0.5f, true},   // 6
        {2, 0.9f, false},  // 7
        {3, 0, false},     // 7
        {3, 0.3f, true},   // 8: 0
        {6, 0, false},     // 15: 7
        {6, 0.5f, true},   // 16: 0
        {9, 0, true},      // 22: 6
        {9, 0.3f, false},  // 23: 7
        {403, 0.1f, false},  // 1007: 7
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = c.tick;
        const int plant = placeStructure(game, Calverin, PowerPlant, 10, 5);
        at(game, plant).hp = 120;
        at(game, plant).repairing = true;
        drawAt(game, c.alpha);
        // A 2-cell-high structure: a badge of 0.625 of a tile on its centre.
        const SDL_FPoint centre = centreOf(game, plant);
        const float half = 0.625f * tile / 2;
        EXPECT_EQ(pixel(centre.x, centre.y) == badgeRgb, c.shown) << c.tick << "+" << c.alpha;
        if (c.shown) {
            EXPECT_EQ(pixel(centre.x - half + 2, centre.y + half - 2), badgeRgb) << c.tick;
            EXPECT_NE(pixel(centre.x - half - 2, centre.y), badgeRgb) << c.tick;
            EXPECT_NE(pixel(centre.x, centre.y + half + 2), badgeRgb) << c.tick;
        }
    }
}

TEST_F(BattlefieldLayers, EveryRepairingStructureShowsTheBadgeWhileTheBattleRuns) {
    struct Case {
        const char* name;
        int house;
        int type;
        bool repairing;
        int result;
        bool shown;
    };
    const Case cases[] = {
        {"own plant", Calverin, PowerPlant, true, Running, true},
        {"another house's plant", Ilvex, PowerPlant, true, Running, true},
        {"not repairing", Calverin, PowerPlant, false, Running, false},
        {"another house's, not repairing", Ilvex, PowerPlant, false, Running, false},
        {"won", Calverin, PowerPlant, true, 1, false},
        {"lost", Calverin, PowerPlant, true, -1, false},
        // One cell high: 0.55 of a tile.
        {"own turret", Calverin, GunTurret, true, Running, true},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        const int s = placeStructure(game, c.house, c.type, 10, 5);
        at(game, s).hp = game.statsOf(at(game, s)).maxHp * 2 / 3;
        at(game, s).repairing = c.repairing;
        game.result = c.result;
        drawAt(game, 0);
        const SDL_FPoint centre = centreOf(game, s);
        const float half = (game.statsOf(at(game, s)).height == 1 ? 0.55f : 0.625f) * tile / 2;
        EXPECT_EQ(pixel(centre.x, centre.y) == badgeRgb, c.shown) << c.name;
        EXPECT_EQ(pixel(centre.x + half - 2, centre.y - half + 2) == badgeRgb, c.shown) << c.name;
        EXPECT_NE(pixel(centre.x + half + 2, centre.y), badgeRgb) << c.name;
    }
}

TEST_F(BattlefieldLayers, TheOkPromptShowsAReadyPalaceUnlessAimedAndAFinishedStructureUnlessSelected) {
    struct Case {
        const char* name;
        std::function<int(Game&)> setUp;  // returns the entity that may prompt
        bool prompt;
    };
    const auto palace = [](int house, int readyTick, bool select, bool aim) {
        return [=](Game& g) {
            const int p = placeStructure(g, house, Palace, 10, 4);
            at(g, p).readyTick = readyTick;
            if (select) g.selected = p;
            if (aim) g.palaceTargeting = p;
            return p;
        };
    };
    const auto yard = [](int item, int remaining, bool select) {
        return [=](Game& g) {
            const int y = placeStructure(g, Calverin, ConstructionYard, 10, 4);
            at(g, y).job.item = item;
            at(g, y).job.total = 4096;
            at(g, y).job.remaining = remaining;
            if (select) g.selected = y;
            return y;
        };
    };
    const Case cases[] = {
        {"ready palace", palace(Calverin, 20, false, false), true},
        {"ready palace, due this tick", palace(Calverin, 40, false, false), true},
        {"charging palace", palace(Calverin, 41, false, false), false},
        {"ready palace, selected", palace(Calverin, 20, true, false), true},
        {"ready palace, being aimed", palace(Calverin, 20, true, true), false},
        {"ready palace, aimed but another selected",
         [&palace](Game& g) {
             const int p = palace(Calverin, 20, false, true)(g);
             g.selected = placeUnit(g, Calverin, Soldier, 2, 2);
             return p;
         },
         true},
        {"another house's ready palace", palace(Ilvex, 20, false, false), false},
        {"finished structure", yard(structureItem(Radar), 0, false), true},
        {"finished first structure", yard(structureItem(Slab), 0, false), true},
        {"finished last structure", yard(structureItem(structureTypeCount - 1), 0, false), true},
        {"finished structure, selected", yard(structureItem(Radar), 0, true), false},
        {"structure still building", yard(structureItem(Radar), 1, false), false},
        {"finished unit", yard(Tank, 0, false), false},
        {"finished upgrade", yard(upgradeItem, 0, false), false},
        {"nothing ordered", yard(-1, 0, false), false},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = 40;  // an even ten-tick phase: the prompt is lit
        const int e = c.setUp(game);
        drawAt(game, 0);
        // The blue keycap (62 x 36) sits 18 above the centre with "OK" on it.
        const SDL_FPoint centre = centreOf(game, e);
        const float top = centre.y - 18;
        EXPECT_EQ(okTextPixels(centre.x - 30, top, 60, 36) > 6, c.prompt) << c.name;
        EXPECT_EQ(okTextPixels(centre.x - 60, top - 40, 120, 116), okTextPixels(centre.x - 30, top, 60, 36)) << c.name;
        // Its dark face on the light structure.
        EXPECT_EQ(brightness(pixel(centre.x - 24, centre.y)) < 300, c.prompt) << c.name;
    }
}

TEST_F(BattlefieldLayers, TheOkPromptIsLitForTenTicksInTwenty) {
    for (int tick : {0, 9, 10, 19, 20, 29, 30, 415}) {
        Game game = revealedGame(campaign.campaign());
        game.tick = tick;
        const int p = placeStructure(game, Calverin, Palace, 10, 4);
        at(game, p).readyTick = 0;
        drawAt(game, 0.9f);  // the fraction does not move it
        const SDL_FPoint centre = centreOf(game, p);
        EXPECT_EQ(okTextPixels(centre.x - 30, centre.y - 18, 60, 36) > 6, (tick / 10) % 2 == 0) << tick;
    }
}

TEST_F(BattlefieldLayers, ARepairingStructureWithAPromptShowsTheBadgeAboveAndTheOkBelow) {
    Game game = revealedGame(campaign.campaign());
    const int y = placeStructure(game, Calverin, ConstructionYard, 10, 4);
    at(game, y).hp = 300;
    at(game, y).repairing = true;
    at(game, y).job.item = structureItem(Radar);
    at(game, y).job.total = 4096;
    drawAt(game, 0);
    const SDL_FPoint centre = centreOf(game, y);
    const float o = 0.625f * tile;
    // The badge 18 up: its top edge at centre - o/2 - 18.
    EXPECT_EQ(pixel(centre.x, centre.y - 18), badgeRgb);
    EXPECT_EQ(pixel(centre.x, centre.y - o / 2 - 18 + 2), badgeRgb);
    EXPECT_NE(pixel(centre.x, centre.y - o / 2 - 18 - 2), badgeRgb);
    // The prompt o/2 + 3 down from its usual place, clear of the badge.
    const float top = centre.y + o / 2 + 3 - 18;
    EXPECT_GT(okTextPixels(centre.x - 30, top, 60, 36), 6);
    EXPECT_EQ(okTextPixels(centre.x - 30, centre.y - 40, 60, top - (centre.y - 40)), 0);
}

// ---- The order of the passes

TEST_F(BattlefieldLayers, EachPassDrawsOverTheOnesBeforeIt) {
    art.add("rom/unit1-0", "#e0c020");  // ornithopter
    art.add("rom/unit0-0", "#20c0c0");  // carryall
    art.add("rom/building0", "#808080");
    art.add("rom/building9", "#404040");
    struct Case {
        const char* name;
        // Builds the scene; returns where to look.
        std::function<SDL_FPoint(Game&)> setUp;
        uint32_t expected;
    };
    const float cx = cellX(10) + 32;
    const float cy = cellY(5) + 32;
    const Case cases[] = {
        {"a slab lies under the structure on it, whatever their order",
         [=](Game& g) {
             placeStructure(g, Calverin, PowerPlant, 10, 5);
             placeStructure(g, Calverin, Slab, 10, 5);
             return SDL_FPoint{cx, cy};
         },
         0x404040},
        {"a unit stands over a structure listed after it",
         [=](Game& g) {
             placeUnit(g, Calverin, Soldier, 10, 5);
             placeStructure(g, Calverin, PowerPlant, 10, 5);
             return SDL_FPoint{cx, cy};
         },
         0x20c020},
        {"an ornithopter flies over a ground unit listed after it",
         [=](Game& g) {
             at(g, placeUnit(g, Calverin, Ornithopter, 10, 5)).flightMode = -1;
             placeUnit(g, Calverin, Soldier, 10, 5);
             return SDL_FPoint{cx, cy};
         },
         0xe0c020},
        {"a palace missile's flash covers the unit it hits",
         [=](Game& g) {
             const int soldier = placeUnit(g, Calverin, Soldier, 10, 5);
             Shot s;
             s.kind = PalaceMissile;
             s.shooter = -1;
             s.target = soldier;
             s.fromX = 2.5f;
             s.fromY = 5.5f;
             s.toX = 10.5f;
             s.toY = 5.5f;
             s.duration = 10;
             s.elapsed = 10;
             s.visible = true;
             g.shots.push_back(s);
             return SDL_FPoint{cx, cy};
         },
         0xffffbd},
        {"fog hides the part of an ornithopter over hidden cells",
         [=](Game& g) {
             g.reveal = false;
             // On its revealed cell, but drawn a whole cell to the west, where
             // the fog tile between the centres of (8, 4) and (9, 5) is solid.
             const int o = placeUnit(g, Calverin, Ornithopter, 10, 5);
             g.explored.assign(g.explored.size(), 0);
             g.explored[size_t(g.cellIndex({10, 5}))] = 1;
             at(g, o).flightMode = 0;
             at(g, o).flightPos = at(g, o).flightPrevPos = {9 * 256 + 128, 5 * 256 + 128};
             return SDL_FPoint{cellX(9) + 14, cellY(5) + 14};
         },
         clearRgb},
        {"the same ornithopter shows where its cell is revealed",
         [=](Game& g) {
             g.reveal = false;
             const int o = placeUnit(g, Calverin, Ornithopter, 10, 5);
             g.explored.assign(g.explored.size(), 0);
             for (int x = 7; x <= 11; ++x) {
                 for (int y = 3; y <= 7; ++y) g.explored[size_t(g.cellIndex({x, y}))] = 1;
             }
             at(g, o).flightMode = 0;
             at(g, o).flightPos = at(g, o).flightPrevPos = {9 * 256 + 128, 5 * 256 + 128};
             return SDL_FPoint{cellX(9) + 14, cellY(5) + 14};
         },
         0xe0c020},
        {"a carryall in flight stays above the fog",
         [=](Game& g) {
             g.reveal = false;
             const int c = placeUnit(g, Calverin, Carryall, 9, 5);
             g.explored.assign(g.explored.size(), 0);
             at(g, c).flightMode = 0;
             at(g, c).flightPos = at(g, c).flightPrevPos = {9 * 256 + 128, 5 * 256 + 128};
             return SDL_FPoint{cellX(9) + 32, cellY(5) + 24};
         },
         0x20c0c0},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = 100;
        const SDL_FPoint probe = c.setUp(game);
        drawAt(game, 0);
        EXPECT_EQ(pixel(probe.x, probe.y), c.expected) << c.name;
    }
}

// ---- Structure lights and the beacon

TEST_F(BattlefieldLayers, TheBeaconShowsFromAge48OnStructuresButTurretsWallsAndSlabs) {
    struct Case {
        int type;
        int age;
        bool beacon;
    };
    const Case cases[] = {
        {PowerPlant, 0, false},   {PowerPlant, 38, false},  {PowerPlant, 40, false}, {PowerPlant, 47, false},
        {PowerPlant, 48, true},   {PowerPlant, 900, true},  {Palace, 48, true},       {Refinery, 48, true},
        {ConstructionYard, 60, true}, {GunTurret, 100, false}, {Wall, 100, false},    {Slab, 100, false},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = 1000;
        const int s = placeStructure(game, Calverin, c.type, 10, 5);
        at(game, s).builtTick = game.tick - c.age;
        drawAt(game, 0);
        const ItemStats& stats = game.statsOf(at(game, s));
        // The beacon's square, 0.32 of a tile, 0.04 in from the left and 0.04
        // up from the bottom; its centre is white whichever way it turns.
        const float x = cellX(10) + 0.2f * tile;
        const float y = cellY(5) + float(stats.height) * tile - 0.2f * tile;
        EXPECT_EQ(pixel(x, y) == 0xffffff, c.beacon) << c.type << " at age " << c.age;
    }
}

TEST_F(BattlefieldLayers, TheBeaconTurnsOnceEveryTwentyTicks) {
    struct Case {
        int tick;
        float alpha;
        bool square;  // turned a whole number of quarter turns
    };
    const Case cases[] = {{1000, 0, true},     {1005, 0, true},   {1002, 0.5f, false}, {1010, 0, true},
                          {1007, 0.5f, false}, {1022, 0.5f, false}, {1015, 0, true}};
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = c.tick;
        placeStructure(game, Calverin, PowerPlant, 10, 5);
        drawAt(game, c.alpha);
        // Near a corner of the unturned square: covered only when the turn
        // is a multiple of 90 degrees.
        const float left = cellX(10) + 0.04f * tile;
        const float top = cellY(5) + 2 * tile - 0.36f * tile;
        EXPECT_EQ(pixel(left + 1.5f, top + 1.5f) == 0xffffff, c.square) << c.tick << "+" << c.alpha;
        EXPECT_EQ(pixel(left + 0.16f * tile, top + 0.16f * tile), 0xffffffu) << c.tick;
    }
}

TEST_F(BattlefieldLayers, RefineryLightsFollowItsUnloadingCountdown) {
    art.add("rom/building12", "#303030");
    // The light art is 96 x 64 over the 3 x 2 refinery; its middle lamps stand
    // at x 76 and, by state 0, 1, 2, at y 28, 36 and 44.
    struct Case {
        int wait;
        int age;
        int state;  // -1 no lights
    };
    const Case cases[] = {{0, 100, -1},  {1, 100, 0},  {19, 100, 0}, {20, 100, 1}, {38, 100, 1},
                          {39, 100, 2},  {57, 100, 2}, {58, 100, -1}, {5, 47, -1}, {5, 48, 0}};
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = 1000;
        const int r = placeStructure(game, Calverin, Refinery, 8, 5);
        at(game, r).wait = c.wait;
        at(game, r).builtTick = game.tick - c.age;
        drawAt(game, 0);
        for (int state = 0; state < 3; ++state) {
            const uint32_t lamp = pixel(cellX(8) + 76 * 2, cellY(5) + float(28 + 8 * state) * 2);
            EXPECT_EQ(brightness(lamp) > 600, state == c.state)
                << "wait " << c.wait << " age " << c.age << " lamp " << state;
        }
    }
}

TEST_F(BattlefieldLayers, StarportLightsCycleWhileACarryallBringsItsOrder) {
    art.add("rom/port-lights0", "#ff0000");
    art.add("rom/port-lights1", "#00ff00");
    art.add("rom/port-lights2", "#0000ff");
    struct Case {
        const char* name;
        int tick;
        int carried;
        int scriptRow;
        int state;
        int age;
        uint32_t light;  // at the starport's centre; the art's own colour when none
    };
    const uint32_t none = 0xc8c8c8;
    const Case cases[] = {
        {"first light", 1900, -1, -1, CarryToStructure, 100, 0xff0000},
        {"first light to its end", 1918, -1, -1, CarryToStructure, 100, 0xff0000},
        {"second light", 1919, -1, -1, CarryToStructure, 100, 0x00ff00},
        {"third light", 1938, -1, -1, CarryToStructure, 100, 0x0000ff},
        {"dark quarter", 1957, -1, -1, CarryToStructure, 100, none},
        {"round again", 1976, -1, -1, CarryToStructure, 100, 0xff0000},
        {"a unit carried there", 1900, 0, -1, CarryToStructure, 100, none},
        {"a drop of arrivals", 1900, -1, 2, CarryToStructure, 100, none},
        {"another leg", 1900, -1, -1, FlyToPickup, 100, none},
        {"still being built", 1900, -1, -1, CarryToStructure, 47, none},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = c.tick;
        placeUnit(game, Calverin, Soldier, 1, 1);
        const int port = placeStructure(game, Calverin, Starport, 8, 3);
        at(game, port).builtTick = game.tick - c.age;
        TransportMission m;
        m.carried = c.carried;
        m.structure = port;
        m.scriptRow = c.scriptRow;
        m.state = c.state;
        m.elapsed = -1;  // still off the map: no craft drawn
        game.transports.push_back(m);
        drawAt(game, 0);
        EXPECT_EQ(pixel(cellX(9) + 32, cellY(4) + 32), c.light) << c.name;
    }
}

// ---- The tank's turret

// The centroid of the pixels of one colour in a box.
SDL_FPoint centroidOf(uint32_t rgb, float x0, float y0, float size, const std::function<uint32_t(float, float)>& pixelAt) {
    double sx = 0, sy = 0;
    int n = 0;
    for (float y = y0; y < y0 + size; ++y) {
        for (float x = x0; x < x0 + size; ++x) {
            if (!near(pixelAt(x, y), rgb, 24)) continue;
            sx += x + 0.5;
            sy += y + 0.5;
            ++n;
        }
    }
    return n == 0 ? SDL_FPoint{-1000, -1000} : SDL_FPoint{float(sx / n), float(sy / n)};
}

TEST_F(BattlefieldLayers, TheTankTurretTurnsAndKicksBackFromWhereItPoints) {
    // A barrel from the turret's centre to the top edge of its square: its
    // centroid sits half the sprite's half side out from the centre.
    const std::string barrel =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
        "<rect x='4' y='0' width='2' height='5' fill='#ff2080'/></svg>";
    for (const char* type : {"9", "10"}) {
        art.add(std::string("rom/unit") + type + "-hull0", "#506070");
        art.write(std::string("vectors/unit") + type + "-turret.svg", barrel);
    }
    struct Case {
        const char* name;
        int type;
        int facing;
        int turretFacing;
        int turretTurn;
        int sinceShot;
        float alpha;
        float heading;  // where the barrel points
        float kick;     // how far it is pulled back
    };
    const float w = 0.75f * closeTile;  // the sprite: 24 / 32 of a tile
    const float fullKick = w * 0.051f;
    const Case cases[] = {
        {"follows the hull without a turret heading", Tank, 64, -1, 0, 100, 0, 64, 0},
        {"its own heading", Tank, 0, 64, 0, 100, 0, 64, 0},
        {"the last tick's turn, at its start", Tank, 0, 64, 32, 100, 0, 32, 0},
        {"the last tick's turn, half way", Tank, 0, 64, 32, 100, 0.5f, 48, 0},
        {"the last tick's turn, done", Tank, 0, 64, 32, 100, 1, 64, 0},
        {"just fired: no turn, the full kick", Tank, 0, 64, 32, 0, 0, 64, fullKick},
        {"fired half a tick ago", Tank, 0, 64, 32, 0, 0.5f, 64, fullKick * (1 - 0.5f / 4)},
        {"fired a tick ago: the turn again", Tank, 0, 64, 32, 1, 0, 32, fullKick * 0.75f},
        {"two ticks on", Tank, 0, 0, 0, 2, 0, 0, fullKick * 0.5f},
        {"back in place after four", Tank, 0, 0, 0, 4, 0, 0, 0},
        {"pointing south", Tank, 0, 128, 0, 0, 0, 128, fullKick},
        {"the heavy tank alike", HeavyTank, 0, 192, 0, 0, 0, 192, fullKick},
    };
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = 500;
        const int t = placeUnit(game, Calverin, c.type, 10, 5);
        at(game, t).facing = c.facing;
        at(game, t).turretFacing = c.turretFacing;
        at(game, t).turretTurn = c.turretTurn;
        at(game, t).lastShotTick = game.tick - c.sinceShot;
        drawCloseUp(game, c.alpha);
        const float cx = closeCentre.x;
        const float cy = closeCentre.y;
        const float theta = c.heading * 2 * std::numbers::pi_v<float> / 256;
        const float reach = w / 4 - c.kick;
        const SDL_FPoint got = centroidOf(0xff2080, cx - 130, cy - 130, 260, [this](float x, float y) { return pixel(x, y); });
        EXPECT_NEAR(got.x, cx + std::sin(theta) * reach, 1.0f) << c.name;
        EXPECT_NEAR(got.y, cy - std::cos(theta) * reach, 1.0f) << c.name;
    }
}

// ---- The ornithopter's wings

// The covered span of a line through the sprite: first and last pixel of
// its colour.
struct Span {
    bool found = false;
    float first = 0;
    float last = 0;  // just past the last pixel
};

TEST_F(BattlefieldLayers, OrnithopterWingsFlapWithTheTickAndStretchIntoTheBank) {
    art.add("rom/unit1-0", "#e0c020");
    struct Case {
        const char* name;
        int tick;
        float alpha;
        int before;  // entities listed before it: its index
        int facing;
        int bank;
    };
    const Case cases[] = {
        {"level", 0, 0, 0, 0, 0},
        {"wings spread", 1, 0.4025f, 0, 0, 0},
        {"wings drawn in", 4, 0.2075f, 0, 0, 0},
        {"its index shifts the beat", 0, 0, 2, 0, 0},
        {"a later tick", 37, 0.25f, 1, 0, 0},
        {"banking right", 1, 1, 0, 0, 20},
        {"banking left", 3, 1, 0, 0, -24},
        {"flying east: turned about its centre", 4, 0.2075f, 0, 64, 0},
    };
    const float w = 0.75f * closeTile;
    const float g = 0.32f * w;  // a wing slice
    for (const Case& c : cases) {
        Game game = revealedGame(campaign.campaign());
        game.tick = c.tick;
        for (int i = 0; i < c.before; ++i) placeUnit(game, Calverin, Soldier, 1 + i, 1);
        const int o = placeUnit(game, Calverin, Ornithopter, 10, 5);
        Entity& e = at(game, o);
        e.facing = c.facing;
        if (c.bank != 0) {
            // In flight, standing on its cell's centre, turned by the bank
            // since the last tick.
            e.flightMode = 0;
            e.flightPos = e.flightPrevPos = {10 * 256 + 128, 5 * 256 + 128};
            e.flightHeading = (c.bank + 256) % 256;
            e.flightPrevHeading = 0;
        } else {
            e.flightMode = -1;
        }
        drawCloseUp(game, c.alpha);

        const float s = std::sin((float(c.tick) + c.alpha + float(o)) * 1.12f);
        const float leftStretch = -float(c.bank) * 0.004f + s * 0.09f + 0.91f;
        const float rightStretch = float(c.bank) * 0.004f + s * 0.09f + 0.91f;
        // From the sprite's left edge, before any turn.
        const float left = g - g * leftStretch;
        const float right = 0.68f * w + g * rightStretch + 0.45f;
        const float cx = closeCentre.x;
        const float cy = closeCentre.y;
        // A line 40 units below the sprite's top, clear of the shadow; turned
        // a quarter the line is a column 56 right of the centre.
        Span span;
        const bool east = c.facing == 64;
        for (float d = -130; d < 130; ++d) {
            const uint32_t p = east ? pixel(cx + 56, cy + d) : pixel(cx + d, cy - w / 2 + 40);
            if (!near(p, 0xe0c020, 40)) continue;
            if (!span.found) span.first = d;
            span.found = true;
            span.last = d + 1;
        }
        ASSERT_TRUE(span.found) << c.name;
        // The body rides up and down with the beat; turned, that moves the
        // whole span along the column.
        const float lift = east ? 0.012f * closeTile * s : 0;
        EXPECT_NEAR(span.first, lift + left - w / 2, 1.5f) << c.name;
        EXPECT_NEAR(span.last, lift + right - w / 2, 1.5f) << c.name;
    }
}

}  // namespace
}  // namespace zerl
