/*
 * Checks how battle effects are loaded, measured and drawn, by rendering into a test target and
 * reading its pixels back. A drawing test places entities, puts hand-made Shot records into
 * game.shots, calls draw() and then counts or compares pixels. A shot carries its own clock,
 * elapsed plus the tick fraction alpha, so a test picks a moment by setting fields instead of
 * running the simulation. The geometry and particle helpers are tested directly and need no
 * renderer. The second fixture builds on the first but gives the sheets different colours, so that
 * a pixel tells which layer drew it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../sim/sim_fixture.h"
#include "render/combat_effects.h"
#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

// Element 0 must stay craters.png: the loading test takes combatTextures[0] for that sheet.
const char* const sheetFiles[] = {"craters.png", "ruins.png",  "paving.png", "impacts.png", "muzzles.png",
                                  "missiles.png", "trails.png", "sonic.png",  "warheads.png"};

// The constructor body runs after the members are built, so graphics exists before the pictures
// are written. That works because the sheets are read later, on loading.
class CombatEffectsTest : public ::testing::Test {
protected:
    CombatEffectsTest() {
        // 64 by 64 is a size that the loader accepts for all nine sheets, so a test that does not
        // care about shapes can load them as they are.
        for (const char* name : sheetFiles) folder.asset(name, testing::solidPng(64, 64, 0xFFC08040));
        for (const char* name : {"dust", "tread", "glow"}) {
            folder.asset(std::string(name) + ".svg", testing::solidSvg(8, 8, "#c0c0c0"));
        }
        // With the map revealed, fog hides nothing. Tests about fog switch this off again.
        game.reveal = true;
    }

    // Turns the outcome into a string so that a table can compare it: the exception's message, or
    // an empty string when loading succeeds.
    std::string loadError() {
        try {
            graphics.loadCombatTextures();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // Clears first, so the pixels read afterwards come from this one call. The view starts at the
    // map's corner with 64 pixels to a tile, which puts tile (9, 5) at pixel (576, 320).
    void draw(const Game& g, float alpha = 0) {
        target.clear();
        graphics.drawBattleEffects(g, 0, 0, 64, alpha);
    }

    // Counts the pixels with any alpha, sampling every second column and row, so a fully covered
    // 32 by 32 area gives 256. The rectangle is clipped to the 1280 by 720 target; one wholly
    // outside gives 0.
    int drawnIn(int x0, int y0, int w, int h) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y0 + h, 720); y += 2) {
            for (int x = std::max(x0, 0); x < std::min(x0 + w, 1280); x += 2) {
                n += testing::alphaOf(target.pixel(x, y)) != 0 ? 1 : 0;
            }
        }
        return n;
    }

    // Takes every third pixel both ways, from row 56 down, for comparing two whole pictures. A
    // difference above row 56 or between the samples goes unnoticed.
    std::vector<uint32_t> snapshot() const {
        std::vector<uint32_t> pixels;
        for (int y = 56; y < 720; y += 3) {
            for (int x = 0; x < 1280; x += 3) pixels.push_back(target.pixel(x, y));
        }
        return pixels;
    }

    // Builds a shot but does not add it to the game. The shooter must be a valid index into
    // game.entities, because the start is read from its position: a tank on (3, 5) fires from
    // (3.5, 5.5). Fields not set here, such as impact and the trail, keep their defaults.
    Shot shotAt(int shooter, int targetIndex, int kind, float toX, float toY, int elapsed, int duration) {
        Shot s;
        s.shooter = shooter;
        s.target = targetIndex;
        s.kind = kind;
        s.fromX = game.entities[size_t(shooter)].x + 0.5f;
        s.fromY = game.entities[size_t(shooter)].y + 0.5f;
        s.toX = toX;
        s.toY = toY;
        s.elapsed = elapsed;
        s.duration = duration;
        s.damage = 30;
        s.visible = true;
        return s;
    }

    ArtFolder folder;
    RenderTarget target;
    // Takes its renderer from target and its asset path from folder, so it must be declared after
    // both; it is then also destroyed before them.
    Graphics graphics{target.renderer(), folder.assets()};
    testing::CampaignFixture campaign;
    Game game = testing::makeGame(campaign.campaign(), 32);
};

TEST_F(CombatEffectsTest, CombatSheetsOfTheWrongShapeAreRefused) {
    struct Case {
        const char* file;
        int width, height;
        bool accepted;
    };
    // The 63 by 63 and 64 by 65 sheets are refused under the name craters.png, while warheads.png
    // may be oblong and odd-sized, as 63 by 17 shows.
    const Case cases[] = {
        {"craters.png", 12, 12, true},    {"craters.png", 64, 65, false},   {"craters.png", 63, 63, false},
        {"craters.png", 10, 10, false},   {"sonic.png", 4098, 12, false},   {"warheads.png", 12, 40, true},
        {"warheads.png", 63, 17, true},   {"warheads.png", 4097, 12, false}, {"warheads.png", 12, 11, false},
    };
    for (const Case& c : cases) {
        // Loading keeps a sheet that is already there, so without this the case's new file would
        // not be read.
        for (SDL_Texture*& t : graphics.combatTextures) {
            if (t) SDL_DestroyTexture(t);
            t = nullptr;
        }
        // Restores all nine files, because the previous case may have left a refused one behind,
        // which would then be reported in place of this case's file.
        for (const char* name : sheetFiles) folder.asset(name, testing::solidPng(64, 64, 0xFFC08040));
        folder.asset(c.file, testing::solidPng(c.width, c.height, 0xFFFFFFFF));
        const std::string error = loadError();
        // The message must name the very file that was refused, so failing on another sheet does
        // not pass.
        EXPECT_EQ(error, c.accepted ? "" : std::string("Invalid combat texture: ") + c.file)
            << c.file << " " << c.width << "x" << c.height;
    }
}

TEST_F(CombatEffectsTest, LoadingKeepsTheSheetsAlreadyThereAndWarmsTheSprites) {
    graphics.loadCombatTextures();
    SDL_Texture* craters = graphics.combatTextures[0];
    for (SDL_Texture* t : graphics.combatTextures) EXPECT_NE(t, nullptr);
    folder.asset("craters.png", "not a png");  // never read again
    graphics.loadCombatTextures();
    EXPECT_EQ(graphics.combatTextures[0], craters);
    // The generated particles are cached under their plain names, the SVG sprites under name,
    // style and pixel size. Using count() matters, as operator[] would insert the missing key.
    for (const char* key : {"soot", "flame", "spark", "dust_1_96x96", "tread_1_160x160"}) {
        EXPECT_EQ(graphics.artCache.count(key), 1u) << key;
    }
}

TEST(EffectGeometry, DebrisRegionScalesWithTheSheet) {
    struct Case {
        int width;
        SDL_FRect expected;
    };
    // The rectangle is laid out for a sheet 1254 wide and scales by width / 1254. At 627 the
    // factor is one half: 924 becomes 462 and 679 becomes 339.5, so fractions must survive.
    const Case cases[] = {{1254, {924, 679, 55, 55}}, {627, {462, 339.5f, 27.5f, 27.5f}}, {2508, {1848, 1358, 110, 110}}};
    for (const Case& c : cases) {
        const SDL_FRect r = debrisSource(c.width);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.width;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.width;
        EXPECT_FLOAT_EQ(r.w, c.expected.w) << c.width;
        EXPECT_FLOAT_EQ(r.h, c.expected.h) << c.width;
    }
}

TEST(EffectGeometry, WarheadFramesRunAcrossThenDownInsetByThreePixels) {
    struct Case {
        int width, height, frame;
        SDL_FRect expected;
    };
    // The sheet is a grid of four by four cells. For 400 by 200 a cell is 100 by 50; frame 6 is
    // column 2, row 1, so it starts at (200, 50), and the inset of 3 on each side gives (203, 53)
    // and 94 by 44.
    const Case cases[] = {{256, 256, 0, {3, 3, 58, 58}},
                          {256, 256, 5, {67, 67, 58, 58}},
                          {256, 256, 15, {195, 195, 58, 58}},
                          {400, 200, 6, {203, 53, 94, 44}}};
    for (const Case& c : cases) {
        const SDL_FRect r = warheadFrameSource(c.width, c.height, c.frame);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.frame;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.frame;
        EXPECT_FLOAT_EQ(r.w, c.expected.w) << c.frame;
        EXPECT_FLOAT_EQ(r.h, c.expected.h) << c.frame;
    }
}

TEST(EffectGeometry, ImpactsPlayByTheirDebris) {
    struct Case {
        int kind, damage;
        bool killed, subBlast;
        int debris, duration;
    };
    // Where there is debris, the duration is four times its count: 1, 3 and 5 pieces give 4, 12
    // and 20. Without debris it depends on the case: 12 for gas and for a palace sub-blast, 23 for
    // a kill. Damage matters within a kind, as a shell of 10 throws one piece and a shell of 20
    // throws three.
    const Case cases[] = {
        {Shell, 10, false, false, 1, 4},   {Shell, 20, false, false, 3, 12},       {Missile, 75, false, false, 5, 20},
        {TurretRocket, 30, false, false, 5, 20}, {Rocket, 50, false, false, 1, 4}, {GasMissile, 0, false, false, 0, 12},
        {Shell, 30, true, false, 0, 23},   {PalaceMissile, 200, false, true, 0, 12},
    };
    for (const Case& c : cases) {
        // The kind is passed as an argument and s.kind keeps its default, so the helpers must go
        // by the argument.
        Shot s;
        s.damage = c.damage;
        s.killEffect = c.killed;
        s.delayed = c.subBlast;
        EXPECT_EQ(impactDebrisCount(s, c.kind), c.debris) << c.kind << " " << c.damage;
        EXPECT_EQ(impactDuration(s, c.kind), c.duration) << c.kind << " " << c.damage;
    }
}

TEST(ParticleArt, GeneratedPicturesAreFixedAndShaped) {
    for (const char* name : {"spark", "flame", "soot"}) {
        const auto pixels = particlePixels(name);
        const int side = particleSide(name);
        ASSERT_EQ(pixels.size(), size_t(side * side)) << name;
        // A second call must return identical pixels, so the art may not depend on a running
        // random state.
        EXPECT_EQ(particlePixels(name), pixels) << name;
        EXPECT_EQ(pixels[0] >> 24, 0u) << name << ": corners are clear";
        // The index is the middle pixel, row side / 2 and column side / 2; the shift leaves its
        // alpha byte.
        EXPECT_GT(pixels[size_t(side / 2 * side + side / 2)] >> 24, 0u) << name;
    }
    // The spark is hottest at a quarter of its height.
    const auto spark = particlePixels("spark");
    // Compares rows 15 and 48 in the middle column. The literal 64 is the spark's side and has to
    // change with it.
    EXPECT_GT(spark[size_t(15 * 64 + 32)] >> 24, spark[size_t(48 * 64 + 32)] >> 24);
}

TEST_F(CombatEffectsTest, SpritesTooSmallFaintOrOutOfViewAreSkippedUntouched) {
    // The next four calls each break one condition: size below a pixel, alpha 0, a place under the
    // top bar, and x beyond the 1280 wide target. The last argument is the tint, with -1 for none.
    graphics.drawEffectSprite("soot", 100, 100, 0.5f, 1, 0, -1);
    graphics.drawEffectSprite("soot", 100, 100, 20, 0, 0, -1);
    graphics.drawEffectSprite("soot", 100, 30, 20, 1, 0, -1);  // under the top bar
    graphics.drawEffectSprite("soot", 1400, 100, 20, 1, 0, -1);
    // An empty cache entry shows that the texture was not even created. This holds only while
    // nothing in the test has loaded the combat textures, since loading warms soot.
    EXPECT_EQ(graphics.artCache.count("soot"), 0u);
    graphics.drawEffectSprite("soot", 100, 100, 40, 1, 0, 0xff0000);
    ASSERT_EQ(graphics.artCache.count("soot"), 1u);
    // Starting from 0 makes the check below fail if a query fails.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetTextureColorMod(graphics.artCache["soot"], &r, &g, &b);
    SDL_GetTextureAlphaMod(graphics.artCache["soot"], &a);
    // The bitwise and is 255 only if all four values are 255. The cached texture is shared, so a
    // leftover red tint would colour the next sprite.
    EXPECT_EQ(r & g & b & a, 255) << "modulation is reset";
    EXPECT_EQ(testing::rgbOf(target.pixel(100, 100)) & 0xFFFF, 0u) << "tinted red";
}

TEST_F(CombatEffectsTest, ThickLinesNeedSomeLength) {
    drawThickLine(target.renderer(), {10, 100}, {60, 100}, 6, {1, 1, 1, 1});
    EXPECT_EQ(testing::rgbOf(target.pixel(35, 100)), 0xFFFFFFu);
    // The line is 6 wide, so it reaches 3 pixels to either side of y = 100; 106 is clearly
    // outside.
    EXPECT_EQ(testing::alphaOf(target.pixel(35, 106)), 0u);
    // The first line also covered (10, 100), the pixel checked next.
    target.clear();
    drawThickLine(target.renderer(), {10, 100}, {10.05f, 100}, 6, {1, 1, 1, 1});
    EXPECT_EQ(testing::alphaOf(target.pixel(10, 100)), 0u);
}

TEST_F(CombatEffectsTest, OnlyStructuresBelowAThirdOfTheirHealthBurn) {
    const int plant = testing::placeStructure(game, Calverin, PowerPlant, 6, 6);  // 180 hit points
    struct Case {
        int hp;
        bool burns;
    };
    // A third of 180 is 60, and the comparison is strict: 60 does not burn, 59 does.
    for (const Case& c : {Case{180, false}, Case{60, false}, Case{59, true}, Case{1, true}}) {
        game.entities[size_t(plant)].hp = c.hp;
        // Several ticks, so that the fire must be visible at different points of its animation and
        // a healthy plant stays clear at each.
        for (int tick : {0, 13, 500}) {
            game.tick = tick;
            draw(game);
            // The area starts one row above the plant's tile, so flames and smoke rising from it
            // count too.
            EXPECT_EQ(drawnIn(6 * 64, 5 * 64, 128, 192) > 0, c.burns) << c.hp << " at " << tick;
        }
    }
}

TEST_F(CombatEffectsTest, ShotsTheirPlayerNeverSawAreNotDrawn) {
    const int tank = testing::placeUnit(game, Calverin, Tank, 3, 5);
    const int enemy = testing::placeUnit(game, Morvathen, Tank, 9, 5);
    Shot shot = shotAt(tank, enemy, Shell, 9.5f, 5.5f, 3, 10);
    game.shots.push_back(shot);
    draw(game);
    EXPECT_GT(drawnIn(0, 64 * 4, 1280, 192), 0);
    // Changes the copy held in game.shots; the local shot was copied by push_back and no longer
    // matters.
    game.shots[0].visible = false;
    draw(game);
    EXPECT_EQ(drawnIn(0, 0, 1280, 720), 0);
}

TEST_F(CombatEffectsTest, AnImpactOnAHiddenCellShowsNothingButItsFlightDoes) {
    const int tank = testing::placeUnit(game, Calverin, Tank, 3, 5);
    const int enemy = testing::placeUnit(game, Morvathen, Tank, 9, 5);
    game.reveal = false;
    // Uncovers just the shooter's cell. The shot's end on (9, 5) stays hidden until the last part
    // of the test.
    game.explored[size_t(game.cellIndex({3, 5}))] = 1;
    game.shots.push_back(shotAt(tank, enemy, Shell, 9.5f, 5.5f, 3, 10));
    draw(game);
    EXPECT_GT(drawnIn(0, 0, 1280, 720), 0) << "in flight";
    // Moves the same shot past its duration of 10 and marks it as landed, which turns the flight
    // into an impact.
    game.shots[0].elapsed = 12;
    game.shots[0].impact = 3;
    draw(game);
    EXPECT_EQ(drawnIn(0, 0, 1280, 720), 0) << "impact under fog";
    game.explored[size_t(game.cellIndex({9, 5}))] = 1;
    draw(game);
    EXPECT_GT(drawnIn(8 * 64, 4 * 64, 192, 192), 0) << "impact in sight";
}

TEST_F(CombatEffectsTest, AnEffectRecordDrawsAsItsShootersShotKind) {
    const int launcher = testing::placeUnit(game, Calverin, Launcher, 3, 5);  // fires missiles
    const int enemy = testing::placeUnit(game, Morvathen, Tank, 9, 5);
    // A duration of 0 with impact set makes this a record that has no flight and goes straight to
    // its impact.
    Shot record = shotAt(launcher, enemy, Effect, 9.5f, 5.5f, 2, 0);
    record.impact = 1;
    Shot missile = record;
    // The two shots differ in kind alone, so equal pictures mean that Effect was resolved through
    // the launcher to Missile.
    missile.kind = Missile;
    game.shots = {missile};
    draw(game, 0.25f);
    const auto expected = snapshot();
    // Without this, two empty pictures would count as equal.
    EXPECT_GT(drawnIn(8 * 64, 4 * 64, 192, 192), 0);
    game.shots = {record};
    draw(game, 0.25f);
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(CombatEffectsTest, APalaceSubBlastTravelsThenBurstsForSixteenFrames) {
    const int palace = testing::placeStructure(game, Morvathen, Palace, 2, 2);
    Shot blast = shotAt(palace, palace, PalaceMissile, 10.5f, 6.5f, -2, 0);
    // shotAt() starts a shot at its shooter, but a sub-blast travels from a point of its own, so
    // the start is replaced.
    blast.fromX = 8.5f;
    blast.fromY = 6.5f;
    blast.delayed = true;
    blast.facing = 12;  // the thirteenth blast: two ticks on the way
    struct Case {
        int elapsed;
        float alpha;
        bool nearStart, nearEnd;
    };
    // A negative elapsed means that the blast is still on its way: -3 with alpha 0.1 is time -2.9
    // and shows at the start. From 0 on it bursts at the end point, and by 20 it is over.
    const Case cases[] = {{-3, 0.1f, true, false}, {0, 0.5f, false, true}, {10, 0, false, true}, {20, 0, false, false}};
    for (const Case& c : cases) {
        blast.elapsed = c.elapsed;
        game.shots = {blast};
        draw(game, c.alpha);
        // A square of 32 pixels around the centre of a tile. Start and end are two tiles apart, so
        // the squares cannot overlap.
        EXPECT_EQ(drawnIn(8 * 64 + 16, 6 * 64 + 16, 32, 32) > 0, c.nearStart) << c.elapsed;
        EXPECT_EQ(drawnIn(10 * 64 + 16, 6 * 64 + 16, 32, 32) > 0, c.nearEnd) << c.elapsed;
    }
}

TEST_F(CombatEffectsTest, ADestroyedStructureBlastsWithinItsLinger) {
    const int tank = testing::placeUnit(game, Calverin, Tank, 2, 2);
    const int plant = testing::placeStructure(game, Morvathen, PowerPlant, 8, 6);
    game.entities[size_t(plant)].hp = 0;
    Shot kill = shotAt(tank, plant, Shell, 9, 7, 0, 0);
    kill.killEffect = true;
    // Ages 30 and 40 lie beyond the 23 that impactDuration() gives for a killing shell, so a
    // destroyed structure has to go on drawing longer than that.
    for (int age : {0, 10, 30, 40}) {
        kill.elapsed = age;
        game.shots = {kill};
        draw(game);
        EXPECT_GT(drawnIn(6 * 64, 3 * 64, 6 * 64, 6 * 64), 0) << age;
    }
}

TEST_F(CombatEffectsTest, TheSameMomentDrawsTheSamePixels) {
    const int tank = testing::placeUnit(game, Calverin, Tank, 3, 5);
    const int launcher = testing::placeUnit(game, Calverin, Launcher, 3, 8);
    const int enemy = testing::placeUnit(game, Morvathen, Tank, 12, 5);
    const int plant = testing::placeStructure(game, Morvathen, PowerPlant, 12, 8);
    // 20 of 180 hit points is below a third, so the picture includes a burning structure as well
    // as shots in flight and an impact.
    game.entities[size_t(plant)].hp = 20;
    game.tick = 77;
    game.shots.push_back(shotAt(tank, enemy, Shell, 12.5f, 5.5f, 4, 9));
    Shot missile = shotAt(launcher, plant, Missile, 13, 9, 6, 8);
    // trailCount says how many entries of trail are valid. An entry holds x, y and the time it was
    // left, newest first.
    missile.trailCount = 2;
    missile.trail[0] = {6, 8.6f, 5.2f};
    missile.trail[1] = {5, 8.5f, 4.4f};
    game.shots.push_back(missile);
    Shot impact = shotAt(tank, enemy, Shell, 12.4f, 5.6f, 11, 9);
    impact.impact = 3;
    game.shots.push_back(impact);
    // Copied before any drawing, for two purposes: the copy must give the same pixels, so nothing
    // may hang on object identity, and at the end it shows that drawing changed no game state.
    const Game copy = game;
    draw(game, 0.6f);
    const auto first = snapshot();
    draw(game, 0.6f);
    EXPECT_EQ(snapshot(), first);
    draw(copy, 0.6f);
    EXPECT_EQ(snapshot(), first);
    draw(game, 0.2f);
    EXPECT_NE(snapshot(), first) << "the tick fraction moves the picture";
    // The cast limits the comparison to the GameState part of Game.
    EXPECT_TRUE(static_cast<const GameState&>(game) == copy);
}


// ---- The palace missile's impact

class PalaceMissileTest : public CombatEffectsTest {
protected:
    // Green is its strongest channel, which is how the trail test recognises a puff.
    static constexpr uint32_t trailsArgb = 0xFF20C040;
    static constexpr uint32_t impactsArgb = 0xFFFF2020;

    PalaceMissileTest() {
        // One colour per sheet, so that each layer can be told apart.
        folder.asset("trails.png", testing::solidPng(64, 64, trailsArgb));
        // These files replace the ones the base constructor wrote. It has to happen before the
        // first draw, since a loaded sheet is kept.
        folder.asset("impacts.png", testing::solidPng(64, 64, impactsArgb));
        folder.asset("muzzles.png", testing::solidPng(64, 64, 0xFF2020FF));
        folder.asset("missiles.png", testing::solidPng(64, 64, 0xFFA020F0));
        folder.asset("glow.svg", testing::solidSvg(8, 8, "#ffffff"));
        palace = testing::placeStructure(game, Morvathen, Palace, 1, 2);
    }

    // From the palace to (10.5, 6.5) in 20 ticks; age ticks past its impact.
    Shot missile(float age, float& alpha) const {
        Shot s;
        s.kind = PalaceMissile;
        s.shooter = palace;
        s.target = -1;
        s.fromX = 2.5f;
        s.fromY = 6.5f;
        s.toX = 10.5f;
        s.toY = 6.5f;
        s.facing = 64;
        s.duration = 20;
        // Splits age into whole ticks and a fraction, so that elapsed + alpha = 20 + age: age 1.5
        // gives elapsed 21 and alpha 0.5.
        s.elapsed = 20 + static_cast<int>(std::floor(age));
        s.visible = true;
        alpha = age - std::floor(age);
        return s;
    }
    // Trail points one tick apart on the way, newest first.
    static void addTrail(Shot& s) {
        s.trailCount = 5;
        for (int i = 0; i < 5; ++i) {
            // Runs 19, 18, 17, 16, 15 for a duration of 20. With 8 tiles to cover, the newest
            // point is at x = 2.5 + 8 * 19 / 20 = 10.1 and the oldest at 8.5.
            const float t = static_cast<float>(s.duration - 1 - i);
            s.trail[static_cast<size_t>(i)] = {s.fromX + (s.toX - s.fromX) * t / static_cast<float>(s.duration), s.toY, t};
        }
    }

    int palace = -1;
};

TEST_F(PalaceMissileTest, ItsImpactIsOnlyAFlashWhateverItHit) {
    const int plant = testing::placeStructure(game, Ilvex, PowerPlant, 9, 5);  // under the end point
    const int soldier = testing::placeUnit(game, Ilvex, Soldier, 10, 6);
    struct Case {
        const char* name;
        int target;
        bool kill;
        bool revealed;
    };
    // All five must look the same. In particular the flash shows even under fog, unlike a shell's
    // impact, and a kill adds no explosion.
    const Case cases[] = {
        {"open ground", -1, false, true},
        {"a structure destroyed", plant, true, true},
        {"a soldier killed", soldier, true, true},
        {"a structure hit", plant, false, true},
        {"an end under fog", -1, false, false},
    };
    for (const Case& c : cases) {
        for (float age : {0.0f, 0.5f, 1.5f}) {
            float alpha = 0;
            Shot s = missile(age, alpha);
            s.target = c.target;
            s.killEffect = c.kill;
            // Sets the hit points afresh for every case, so an earlier kill does not carry over.
            // 500 also keeps the plant from burning, which would add foreign pixels.
            game.entities[size_t(plant)].hp = c.kill && c.target == plant ? 0 : 500;
            game.entities[size_t(soldier)].hp = c.kill && c.target == soldier ? 0 : 50;
            game.reveal = c.revealed;
            game.shots = {s};
            draw(game, alpha);
            // A square "glow" of (age + 1.9) tiles on the end point, at
            // alpha 1 - age / 2, tinted 0xffffbd; nothing else anywhere.
            const float half = (age + 1.9f) * 64 / 2;
            const int expectedAlpha = static_cast<int>((1 - 0.5f * age) * 255);
            int inside = 0, wrong = 0, outside = 0;
            for (int y = 0; y < 720; y += 2) {
                for (int x = 0; x < 1280; x += 2) {
                    const uint32_t p = target.pixel(x, y);
                    // Distance from the pixel's centre to the end point, which lies at pixel (672,
                    // 416).
                    const float dx = std::abs(static_cast<float>(x) + 0.5f - 10.5f * 64);
                    const float dy = std::abs(static_cast<float>(y) + 0.5f - 6.5f * 64);
                    // A band of 2 pixels on either side of the edge is left unchecked, as
                    // filtering may blur it.
                    if (dx < half - 2 && dy < half - 2) {
                        ++inside;
                        const int a = static_cast<int>(testing::alphaOf(p));
                        const int r = static_cast<int>((p >> 16) & 255);
                        const int b = static_cast<int>(p & 255);
                        // Over a cleared target, colour comes out multiplied by alpha. White
                        // tinted 0xffffbd therefore has red equal to alpha and blue at 189/255 of
                        // it: at age 0.5 alpha is 191 and blue 141. The margin of 3 allows for
                        // rounding.
                        if (std::abs(a - expectedAlpha) > 3 || std::abs(r - a) > 3 || std::abs(b - a * 189 / 255) > 3) ++wrong;
                    } else if (dx > half + 2 || dy > half + 2) {
                        outside += testing::alphaOf(p) != 0 ? 1 : 0;
                    }
                }
            }
            // Guards against a flash area that was never sampled, which would leave wrong at 0.
            EXPECT_GT(inside, 100) << c.name << " at " << age;
            EXPECT_EQ(wrong, 0) << c.name << " at " << age;
            EXPECT_EQ(outside, 0) << c.name << " at " << age;
        }
    }
    // Any other missile that destroys the structure blows it up.
    float alpha = 0;
    Shot other = missile(0.5f, alpha);
    other.kind = Missile;
    other.target = plant;
    other.killEffect = true;
    game.entities[size_t(plant)].hp = 0;
    game.reveal = true;
    game.shots = {other};
    draw(game, alpha);
    // The inner rectangle, the plant's 2 by 2 tiles, lies within the outer one and shares its
    // sampling grid. The difference is thus what was drawn around the plant.
    EXPECT_GT(drawnIn(6 * 64, 2 * 64, 8 * 64, 8 * 64) - drawnIn(9 * 64, 5 * 64, 2 * 64, 2 * 64), 0);
}

TEST_F(PalaceMissileTest, TheFlashIsGoneAfterTwoTicks) {
    // At age 2 the flash's alpha, 1 - age / 2, reaches 0. These shots have no trail, so the whole
    // target must be empty.
    for (float age : {2.0f, 2.5f, 6.0f, 30.0f}) {
        float alpha = 0;
        game.shots = {missile(age, alpha)};
        draw(game, alpha);
        EXPECT_EQ(drawnIn(0, 0, 1280, 720), 0) << age;
    }
}

TEST_F(PalaceMissileTest, ItsTrailFadesForFiveAndAHalfTicksAfterTheImpact) {
    struct Look {
        uint32_t strongest = 0;  // alpha of the strongest trail pixel
        int drawn = 0;
        int foreign = 0;  // clearly drawn pixels that are not the trail's
    };
    // Renders the missile with its trail at the given age and sorts the sampled pixels by colour.
    const auto look = [this](float age) {
        float alpha = 0;
        Shot s = missile(age, alpha);
        addTrail(s);
        game.shots = {s};
        draw(game, alpha);
        Look seen;
        for (int y = 0; y < 720; y += 2) {
            for (int x = 0; x < 1280; x += 2) {
                const uint32_t p = target.pixel(x, y);
                const uint32_t a = testing::alphaOf(p);
                if (a == 0) continue;
                ++seen.drawn;
                // Such a pixel still counts as drawn, so the very end of the fade can be detected.
                if (a < 16) continue;  // too faint to tell its colour
                // Trail puffs are the green sheet's; the flash is a pale square.
                const uint32_t r = (p >> 16) & 255;
                const uint32_t g = (p >> 8) & 255;
                // The flash has equal red and green, so it fails the strict test and counts as
                // foreign.
                if (g > r && g > (p & 255)) {
                    seen.strongest = std::max(seen.strongest, a);
                } else {
                    ++seen.foreign;
                }
            }
        }
        return seen;
    };
    // While the flash shows, the older part of the trail is still there.
    EXPECT_GT(look(0.5f).strongest, 0u);
    // Above the highest alpha, 255, so the first comparison holds for any visible trail.
    uint32_t before = 256;
    // Starts at 2, when the flash is gone, so any foreign pixel here is an error.
    for (float age : {2.0f, 3.0f, 4.0f, 4.8f}) {
        const Look seen = look(age);
        EXPECT_GT(seen.strongest, 0u) << age;
        EXPECT_LT(seen.strongest, before) << age;
        EXPECT_EQ(seen.foreign, 0) << age;
        before = seen.strongest;
    }
    // Checks drawn and not strongest, because the last puffs may be below the alpha of 16 needed
    // to judge colour.
    EXPECT_GT(look(5.2f).drawn, 0);
    for (float age : {5.4f, 5.7f, 8.0f}) EXPECT_EQ(look(age).drawn, 0) << age;
}

}  // namespace
}  // namespace zerl
