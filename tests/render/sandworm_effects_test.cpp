/*
 * Draws dust, tread marks, a surfacing sandworm and a worm strike into an offscreen target and
 * reads the pixels back, after first checking the timing functions on plain numbers. The drawing
 * tests share one fixture whose art gives each kind of picture its own colour, so a channel mask
 * tells which picture left a pixel. A drawing test places units in a game, sets their counters,
 * clears the target, draws at one moment and counts what was drawn in a window around the cell.
 * Clearing before each case matters, since pixels left from an earlier one would count as drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sim/sim_fixture.h"
#include "render/graphics.h"
#include "render/sandworm_effects.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

// The worm's maw and jaws: a yellow speck in a corner, so the swallowed unit
// under them shows and is the only thing with blue in it.
const std::string jawSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">"
    "<rect width=\"1\" height=\"1\" fill=\"#ffff00\"/></svg>";

class SandwormEffectsTest : public ::testing::Test {
protected:
    // The colours are chosen so that channels separate them: dust is pure green, tread pure blue,
    // worm sand yellow without blue, and the unit frames magenta, which has blue. Changing one of
    // them can make the masks in drawnIn match the wrong picture. This body runs after the members
    // are built, so Graphics already exists when the art is written.
    SandwormEffectsTest() {
        folder.asset("dust.svg", testing::solidSvg(8, 8, "#00ff00"));
        folder.asset("tread.svg", testing::solidSvg(8, 8, "#0000ff"));
        folder.asset("worm-sand.svg", testing::solidSvg(8, 8, "#ffff00"));
        folder.asset("worm-maw.svg", jawSvg);
        folder.asset("worm-jaw.svg", jawSvg);
        for (int frame = 0; frame < 15; ++frame) {
            folder.vector("unit4-" + std::to_string(frame) + ".svg", testing::solidSvg(8, 8, "#ff00ff"));
        }
        game.reveal = true;
    }

    SDL_FRect cell(int x, int y) const { return {float(x) * 64, float(y) * 64, 64, 64}; }

    // Drawn pixels of a window; with a channel mask only those with some of that channel.
    int drawnIn(int x0, int y0, int w, int h, uint32_t channel = 0) const {
        // Samples every second pixel both ways, so the result is about a quarter of the drawn area
        // and a mark one pixel wide can be missed. Callers should only compare it with zero.
        int n = 0;
        for (int y = y0; y < y0 + h; y += 2) {
            for (int x = x0; x < x0 + w; x += 2) {
                const uint32_t p = target.pixel(x, y);
                if (testing::alphaOf(p) == 0) continue;
                if (channel == 0 || (testing::rgbOf(p) & channel) != 0) ++n;
            }
        }
        return n;
    }

    // The order of these members matters: Graphics is built from the target's renderer and the
    // folder's assets, and the game from the campaign, so each source has to be declared before
    // its user.
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
    testing::CampaignFixture campaign;
    Game game = testing::makeGame(campaign.campaign(), 32);
};

TEST(SandTiming, TreadMarksHoldThenFadeOverTheLastSixtyTicks) {
    struct Case {
        float age, alpha;
    };
    // Full strength up to 180, then a straight fall to zero at 240: age 210 gives (240 - 210) / 60
    // = 0.5. Age 300 checks that the value stays at zero and does not turn negative.
    for (const Case& c : {Case{0, 1}, Case{180, 1}, Case{210, 0.5f}, Case{240, 0}, Case{300, 0}}) {
        EXPECT_FLOAT_EQ(treadMarkAlpha(c.age), c.alpha) << c.age;
    }
}

TEST(SandTiming, AStrikeRisesClosesAndFades) {
    struct Case {
        float age;
        bool killed;
        float rise, retreat, fade, open;
    };
    // The rise takes the six ticks before age 0, so -3 gives 0.5. A kill holds its fade at 1 up to
    // 16 and loses it over twelve ticks (22 gives 0.5), while a miss fades over the first eight (4
    // gives 0.5) and never retreats. The jaws close by smoothstep over eight ticks from age 1,
    // hence 3/8 at age 4 and 7/8 at age 8.
    const Case cases[] = {
        {-6, true, 0, 0, 1, 1},   {-3, true, 0.5f, 0, 1, 1},      {0, true, 1, 0, 1, 1},
        {9, true, 1, 0, 1, 0},    {16, true, 1, 1, 1, 0},         {22, true, 1, 1, 0.5f, 0},
        {28, true, 1, 1, 0, 0},   {-3, false, 0.5f, 0, 1, 1},     {4, false, 1, 0, 0.5f, 1 - smoothstep01(3.0f / 8)},
        {8, false, 1, 0, 0, 1 - smoothstep01(7.0f / 8)},
    };
    for (const Case& c : cases) {
        const WormStrikePhases p = wormStrikePhases(c.age, c.killed);
        EXPECT_FLOAT_EQ(p.rise, c.rise) << c.age;
        EXPECT_FLOAT_EQ(p.retreat, c.retreat) << c.age;
        EXPECT_FLOAT_EQ(p.fade, c.fade) << c.age << (c.killed ? " kill" : " miss");
        EXPECT_FLOAT_EQ(p.open, c.open) << c.age;
    }
}

TEST(SandTiming, AWormThatHasBittenSurfacesFrom34TicksOverSix) {
    Entity worm;
    worm.lastShotTick = 100;
    worm.reload = 20;
    struct Case {
        float time, shown;
    };
    // With the bite at tick 100 the worm stays hidden through 134; at 137 it is (137 - 134) / 6 =
    // 0.5 up, and from 140 fully up.
    for (const Case& c : {Case{101, 0}, Case{134, 0}, Case{137, 0.5f}, Case{140, 1}, Case{300, 1}}) {
        EXPECT_FLOAT_EQ(sandwormSurfacing(worm, c.time), c.shown) << c.time;
    }
    // Without a running reload the last shot no longer counts: the worm is fully up even one tick
    // after it.
    worm.reload = 0;
    EXPECT_EQ(sandwormSurfacing(worm, 101), 1);
}

TEST_F(SandwormEffectsTest, DustOnlyWhileMovingOrHarvestingAndNeverOnRock) {
    struct Case {
        int type;
        bool moving, harvesting, rock, dusty;
    };
    const Case cases[] = {
        {Tank, true, false, false, true},       {Tank, false, false, false, false},
        {Tank, true, false, true, false},       {Harvester, false, true, false, true},
        {Harvester, true, false, false, true},  {Harvester, false, true, true, false},
    };
    for (const Case& c : cases) {
        // A new game for each case, so painted rock and placed units do not carry over into the
        // next one.
        Game g = testing::makeGame(campaign.campaign(), 32);
        if (c.rock) testing::paintTerrain(g, 5, 5, 1, 1, 130);
        const int unit = testing::placeUnit(g, Calverin, c.type, 5, 5);
        Entity& e = g.entities[size_t(unit)];
        // A step countdown above zero is what makes the unit count as moving, here 3 of 6 ticks
        // left.
        e.stepCountdown = c.moving ? 3 : 0;
        e.stepTicks = 6;
        e.harvesting = c.harvesting;
        g.tick = 40;
        target.clear();
        graphics.drawVehicleDust(g, e, cell(5, 5), 0.3f);
        // The window spans five by five cells with the unit in the middle, so dust trailing into
        // neighbouring cells is counted too.
        EXPECT_EQ(drawnIn(3 * 64, 3 * 64, 5 * 64, 5 * 64) > 0, c.dusty)
            << c.type << (c.moving ? " moving" : "") << (c.harvesting ? " harvesting" : "") << (c.rock ? " on rock" : "");
    }
}

TEST_F(SandwormEffectsTest, TreadMarksShowDustOnlyInTheFirstTenTicks) {
    const int soldier = testing::placeUnit(game, Calverin, Soldier, 5, 5);
    const Entity& e = game.entities[size_t(soldier)];
    struct Case {
        float age;
        bool tread, dust;
    };
    // Age 230 still has to show although the mark is down to (240 - 230) / 60, a sixth of its
    // strength; at 240 nothing may be left.
    for (const Case& c : {Case{2, true, true}, Case{12, true, false}, Case{230, true, false}, Case{240, false, false}}) {
        target.clear();
        graphics.drawTreadMarks(e, cell(5, 5), c.age);
        EXPECT_EQ(drawnIn(4 * 64, 4 * 64, 192, 192, 0x0000FF) > 0, c.tread) << c.age;
        EXPECT_EQ(drawnIn(4 * 64, 4 * 64, 192, 192, 0x00FF00) > 0, c.dust) << c.age;
    }
}

TEST_F(SandwormEffectsTest, ASandwormStaysUnderTheSandAfterItsBite) {
    const int worm = testing::placeUnit(game, Sodrin, Sandworm, 5, 5);
    Entity& w = game.entities[size_t(worm)];
    w.stepCountdown = 0;
    // The reload has to be above zero, otherwise the worm would count as surfaced at once and the
    // first two cases would fail.
    w.reload = 26;
    w.lastShotTick = 100;
    struct Case {
        int tick;
        bool shown;
    };
    for (const Case& c : {Case{101, false}, Case{134, false}, Case{137, true}}) {
        game.tick = c.tick;
        target.clear();
        graphics.drawSandworm(game, w, cell(5, 5), 0);
        EXPECT_EQ(drawnIn(4 * 64, 4 * 64, 192, 192) > 0, c.shown) << c.tick;
    }
}

TEST_F(SandwormEffectsTest, ABiteThatKillsSwallowsItsPreyForFourTicks) {
    const int worm = testing::placeUnit(game, Sodrin, Sandworm, 5, 5);
    const int soldier = testing::placeUnit(game, Calverin, Soldier, 5, 5);
    // The prey is already dead but keeps its place in the entity list, where the strike finds it
    // through the shot's target index.
    game.entities[size_t(soldier)].hp = 0;
    Shot bite;
    bite.kind = WormBite;
    bite.shooter = worm;
    bite.target = soldier;
    bite.killEffect = true;
    bite.visible = true;
    bite.toX = 5.5f;
    bite.toY = 5.5f;
    struct Case {
        float age;
        bool killed, prey, anything;
    };
    // At 4.5 the prey is gone while the strike itself still shows. A miss at 0.5 draws the strike
    // without any prey, and 40 lies past the end of the kill's fade at 28, so nothing is drawn.
    const Case cases[] = {{0.5f, true, true, true}, {3.5f, true, true, true}, {4.5f, true, false, true},
                          {0.5f, false, false, true}, {40, true, false, false}};
    for (const Case& c : cases) {
        bite.killEffect = c.killed;
        target.clear();
        graphics.drawWormStrike(game, bite, 5.5f * 64, 5.5f * 64, 64, c.age);
        // A small window round the middle of the cell. Jaws, sand and dust have no blue, so blue
        // here can only come from the unit's magenta frames.
        EXPECT_EQ(drawnIn(5 * 64 + 24, 5 * 64 + 24, 16, 20, 0x0000FF) > 0, c.prey) << c.age;
        EXPECT_EQ(drawnIn(4 * 64, 4 * 64, 192, 192) > 0, c.anything) << c.age;
    }
}

TEST_F(SandwormEffectsTest, TheSameMomentDrawsTheSamePixels) {
    const int worm = testing::placeUnit(game, Sodrin, Sandworm, 5, 5);
    const int harvester = testing::placeUnit(game, Calverin, Harvester, 9, 5);
    game.entities[size_t(worm)].stepCountdown = 2;
    game.entities[size_t(worm)].stepTicks = 4;
    game.entities[size_t(harvester)].harvesting = true;
    game.tick = 61;
    const auto picture = [&](float alpha) {
        target.clear();
        graphics.drawSandworm(game, game.entities[size_t(worm)], cell(5, 5), alpha);
        graphics.drawVehicleDust(game, game.entities[size_t(harvester)], cell(9, 5), alpha);
        std::vector<uint32_t> pixels;
        // Covers columns 3 to 11 and rows 3 to 7, so both the worm at column 5 and the harvester
        // at column 9 are compared.
        for (int y = 192; y < 512; y += 2) {
            for (int x = 192; x < 768; x += 2) pixels.push_back(target.pixel(x, y));
        }
        return pixels;
    };
    const auto first = picture(0.4f);
    EXPECT_EQ(picture(0.4f), first);
    // A later moment within the same tick has to look different; without this check, a picture
    // that ignores alpha would pass the one above.
    EXPECT_NE(picture(0.9f), first);
}

}  // namespace
}  // namespace zerl
