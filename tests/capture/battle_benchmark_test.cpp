// The battle benchmark without a window: its schedule of zooms, scenes and
// drags, the points a drag passes, the text of its output lines, and the
// measured battle itself played headless the way the driver plays it.
#include "capture/battle_benchmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "capture/stress_fixture.h"
#include "data/built_campaign.h"
#include "sim/game.h"

namespace zerl {
namespace {

TEST(BenchmarkSchedule, VisitsEachZoomThenEachSceneWithTwoOppositeDrags) {
    // Five zooms, two scenes and two directions make 20 drags. Direction changes fastest and zoom
    // slowest, so drags 0 to 3 are all at zoom 48: attack forward and back, then home forward and
    // back.
    const std::vector<BenchmarkDrag> drags = benchmarkSchedule(0);
    ASSERT_EQ(drags.size(), 20u);
    size_t i = 0;
    for (int zoom : {48, 72, 104, 128, 160}) {
        for (const char* scene : {"attack", "home"}) {
            for (int direction : {1, -1}) {
                // The index moves on here, so the number in the failure messages below counts
                // drags from 1.
                const BenchmarkDrag& d = drags[i++];
                EXPECT_EQ(d.zoom, zoom) << i;
                EXPECT_STREQ(benchmarkScenes[static_cast<size_t>(d.scene)].name, scene) << i;
                EXPECT_EQ(d.direction, direction) << i;
            }
        }
    }
    EXPECT_FLOAT_EQ(benchmarkScenes[0].cameraX, 48);
    EXPECT_FLOAT_EQ(benchmarkScenes[0].cameraY, 38);
    EXPECT_FLOAT_EQ(benchmarkScenes[1].cameraX, 15);
    EXPECT_FLOAT_EQ(benchmarkScenes[1].cameraY, 31);
}

TEST(BenchmarkSchedule, DragsAreShorterOnlyOnTheFullMap) {
    struct Case {
        int stressSize;
        int framesPerDrag;
        int rows;
    };
    // The row count is 20 drags times the frames of a drag: 20 * 60 = 1200, or 20 * 40 = 800 for
    // the full map's size of -1.
    for (const Case& c : {Case{0, 60, 1200}, Case{40, 60, 1200}, Case{250, 60, 1200}, Case{-1, 40, 800}}) {
        EXPECT_EQ(benchmarkDragFrames(c.stressSize), c.framesPerDrag) << c.stressSize;
        EXPECT_EQ(benchmarkFrameCount(c.stressSize), c.rows) << c.stressSize;
        for (const BenchmarkDrag& d : benchmarkSchedule(c.stressSize)) EXPECT_EQ(d.frames, c.framesPerDrag);
    }
}

TEST(BenchmarkDrag, RunsThroughTheCentreToTheOppositeCorner) {
    struct Case {
        int direction;
        int step;
        float x;
        float y;
    };
    // The points lie evenly on a straight line. Step 15 of 60 is a quarter of the way, so x is
    // 1080 - 880 / 4 = 860 and y is 545 - 320 / 4 = 465. Steps run from 0 to the frame count
    // inclusive.
    const Case cases[] = {
        {1, 0, 1080, 545},  {1, 30, 640, 385}, {1, 60, 200, 225},  {1, 15, 860, 465},
        {-1, 0, 200, 225},  {-1, 30, 640, 385}, {-1, 60, 1080, 545},
    };
    for (const Case& c : cases) {
        const SDL_FPoint p = benchmarkDragPoint(c.direction, c.step, 60);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.direction << " step " << c.step;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.direction << " step " << c.step;
    }
    // The full map's shorter drags cover the same ground.
    EXPECT_FLOAT_EQ(benchmarkDragPoint(1, 40, 40).x, 200);
    // Step 20 of 40 is the halfway point, the same place as step 30 of 60 above.
    EXPECT_FLOAT_EQ(benchmarkDragPoint(1, 20, 40).y, 385);
}

TEST(BenchmarkZoom, OneWheelEventReachesEachNextZoom) {
    float zoom = 48;
    for (int target : benchmarkZooms) {
        // Notches are the zoom difference divided by 8: 48 to 72 takes 3 and 128 to 160 takes 4.
        // The first target equals the starting zoom and needs none.
        const float notches = zoomNotches(zoom, static_cast<float>(target));
        // The App turns whole notches of 8 pixels per cell.
        EXPECT_FLOAT_EQ(std::roundf(notches) * 8 + zoom, static_cast<float>(target)) << target;
        // The next event starts from the zoom just reached, as in a run, not from 48 again.
        zoom = static_cast<float>(target);
    }
    // Going back from the last zoom to the first is negative: (48 - 160) / 8 = -14.
    EXPECT_FLOAT_EQ(zoomNotches(160, 48), -14);
}

TEST(BenchmarkOutput, FrameRowsHaveTheHeadersTenColumns) {
    EXPECT_EQ(frameCsvHeader, "frame,zoom,scene,simMs,totalMs,shots,tick,x,y,presentMs\n");
    EXPECT_EQ(frameCsvRow({0, 48, "attack", 1.5, 12.25, 0, 16, 47.5f, 38, 0.125}),
              "0,48,attack,1.5,12.25,0,16,47.5,38,0.125\n");
    // Six significant digits, as the stream writes them by default.
    EXPECT_EQ(frameCsvRow({1199, 160, "home", 1.0 / 3.0, 1234567.0, 42, 416, 15.123456f, 31, 2e-7}),
              "1199,160,home,0.333333,1.23457e+06,42,416,15.1235,31,2e-07\n");
}

TEST(BenchmarkOutput, HeaderNamesTheRendererSizeAndFixture) {
    // Flags print as 0 or 1, and the vsync value prints as given, including -1 in the second line.
    EXPECT_EQ(benchmarkHeaderLine({"software", 1280, 1024, 0, 40, 26, true, false}),
              "software 1280x1024 vsync=0 playerLimit=40 aiLimit=26 reveal=1 immortal=0\n");
    EXPECT_EQ(benchmarkHeaderLine({"opengl", 1920, 1040, -1, 250, 0, false, true}),
              "opengl 1920x1040 vsync=-1 playerLimit=250 aiLimit=0 reveal=0 immortal=1\n");
}

// The driver ticks on every third frame and retargets on every 120th, so
// the measured run is this many ticks with a retarget before every 40th.
int measuredTicks(int stressSize) { return (benchmarkFrameCount(stressSize) + 2) / 3; }

TEST(BenchmarkBattle, FightingNeedsShotsAndAnEnemyLoss) {
    struct Case {
        size_t peakShots;
        int kills;
        int destroyed;
        bool fought;
    };
    // Shots in the air are not enough without a loss, nor a loss without shots. Either kind of
    // loss will do, a kill or a destroyed entity.
    const Case cases[] = {
        {0, 0, 0, false}, {12, 0, 0, false}, {0, 3, 1, false},
        {1, 1, 0, true},  {1, 0, 1, true},   {15, 4, 2, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measuredRunFought(c.peakShots, c.kills, c.destroyed), c.fought)
            << c.peakShots << " shots, " << c.kills << " kills, " << c.destroyed << " destroyed";
    }
}

TEST(BenchmarkBattle, TheMeasuredRunSeesFightingAtEveryStressSize) {
    REQUIRE_BUILT_CAMPAIGN();
    for (int stressSize : {0, 250, stressFullMap}) {
        Game game(testing::builtCampaign());
        setupStressFixture(game, stressSize);
        // The division rounds up because frame 0 ticks too: 1200 frames give 400 ticks, and 800
        // give 267, the last on frame 798.
        const int ticks = measuredTicks(stressSize);
        size_t peakShots = 0;
        for (int i = 0; i < ticks; ++i) {
            // 120 frames at one tick in three are 40 ticks. Tick 0 is included, so idle vehicles
            // have targets before the first tick runs.
            if (i % 40 == 0) retargetIdleVehicles(game, stressSize == stressFullMap);
            game.runTick();
            // Sampled after every tick because shots come and go; the number left at the end could
            // be 0 even after a heavy fight.
            peakShots = std::max(peakShots, game.shots.size());
        }
        std::printf("stress size %d: %d ticks, peak shots %zu, kills %d, destroyed %d\n", stressSize, ticks,
                    peakShots, game.kills, game.destroyed);
        EXPECT_TRUE(measuredRunFought(peakShots, game.kills, game.destroyed)) << stressSize;
    }
}

}  // namespace
}  // namespace zerl
