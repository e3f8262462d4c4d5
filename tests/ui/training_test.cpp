#include "ui/training.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/app_fixture.h"

namespace zerl {
namespace {

// The program draws with blending on, and so must the fixture's renderer.
class TrainingScreenTest : public testing::AppTest {
protected:
    void SetUp() override {
        testing::AppTest::SetUp();
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
};

using testing::pixelAt;

TEST(TrainingTest, LessonsAndPageLengths) {
    struct Case {
        int step;
        LessonKind lesson;
        int ticks;
    };
    const Case cases[] = {
        {0, TerrainLesson, 84},        {5, TerrainLesson, 160},        {6, UnitsLesson, 84},
        {36, BuildingsLesson, 160},    {37, ConstructionLesson, 84},   {47, HarvestingLesson, 84},
        {56, AttackDefenceLesson, 84}, {66, AttackDefenceLesson, 160}, {67, CompletedLesson, 84},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessonOfStep(c.step), c.lesson) << c.step;
        EXPECT_EQ(tutorialStep(c.step).lesson, c.lesson) << c.step;
        EXPECT_EQ(pageTicks(c.step), c.ticks) << c.step;
    }
    // Title pages are exactly the first page of each lesson.
    for (int step = 0; step < tutorialStepCount; ++step) {
        const bool first = step == firstStepOfLesson(lessonOfStep(step));
        EXPECT_EQ(std::strlen(tutorialStep(step).text) == 0, first) << step;
    }
    EXPECT_STREQ(tutorialStep(36).title, "БЕТОННАЯ СТЕНА");
    EXPECT_EQ(tutorialStep(36).object, Wall);
}

TEST(TrainingTest, SelectStepKeepsToThePages) {
    Training t(nullptr);
    EXPECT_FALSE(t.selectStep(68));
    EXPECT_EQ(t.builtLesson, -1);  // nothing changed
    EXPECT_TRUE(t.selectStep(-3));
    EXPECT_EQ(t.step, 0);
    EXPECT_EQ(t.builtLesson, TerrainLesson);
    EXPECT_TRUE(t.selectStep(36));
    EXPECT_EQ(t.game.terrain[static_cast<size_t>(9 * trainingMapSize + 1)], 143);  // the Buildings pad
    EXPECT_TRUE(t.selectStep(37));
    EXPECT_EQ(t.builtLesson, ConstructionLesson);
    EXPECT_EQ(t.game.terrain[static_cast<size_t>(9 * trainingMapSize + 1)], sandTerrain);
}

TEST(TrainingTest, TicksTurnPagesAndEndAfterTheLast) {
    Training t(nullptr);
    t.reset();
    EXPECT_FALSE(t.paused);
    for (int i = 0; i < 83; ++i) EXPECT_TRUE(t.tick());
    EXPECT_EQ(t.step, 0);
    EXPECT_TRUE(t.tick());  // the title page lasts 84 ticks
    EXPECT_EQ(t.step, 1);
    EXPECT_EQ(t.stepTicks, 0);
    t.paused = true;
    const int demoTick = t.game.tick;
    EXPECT_TRUE(t.tick());
    EXPECT_EQ(t.stepTicks, 0);
    EXPECT_EQ(t.game.tick, demoTick);
    t.paused = false;
    for (int i = 0; i < 159; ++i) t.tick();
    EXPECT_EQ(t.step, 1);
    t.tick();  // a text page lasts 160
    EXPECT_EQ(t.step, 2);
    t.selectStep(67);
    for (int i = 0; i < 83; ++i) EXPECT_TRUE(t.tick());
    EXPECT_FALSE(t.tick());
}

TEST(TrainingTest, TheLessonWorlds) {
    Training t(nullptr);
    const auto at = [&t](int x, int y) { return t.game.terrain[static_cast<size_t>(y * trainingMapSize + x)]; };
    t.buildWorld(TerrainLesson);
    EXPECT_EQ(t.game.mapSize, 18);
    EXPECT_EQ(t.game.playerHouse, Calverin);
    EXPECT_TRUE(t.game.reveal);
    struct Case {
        LessonKind lesson;
        int x;
        int y;
        int terrain;
    };
    const Case cases[] = {
        {TerrainLesson, 1, 0, 145},  // barchans
        {TerrainLesson, 12, 0, 145 + 11 % 6},
        {TerrainLesson, 13, 0, sandTerrain},
        {TerrainLesson, 11, 1, 145 + (10 + 3) % 6},
        {TerrainLesson, 12, 1, sandTerrain},
        {TerrainLesson, 6, 6, 207},  // the wedge of thick spice
        {TerrainLesson, 7, 6, sandTerrain},
        {TerrainLesson, 12, 3, 143},  // rock
        {TerrainLesson, 13, 6, 161},  // boulders
        {TerrainLesson, 14, 6, 162},
        {TerrainLesson, 0, 5, sandTerrain},
        {UnitsLesson, 3, 9, 207},
        {BuildingsLesson, 16, 9, 143},
        {BuildingsLesson, 17, 9, sandTerrain},
        {ConstructionLesson, 3, 6, 143},
        {ConstructionLesson, 13, 0, sandTerrain},
        {HarvestingLesson, 7, 4, 143},
        {HarvestingLesson, 14, 0, sandTerrain},
        {HarvestingLesson, 15, 0, 207},
        {HarvestingLesson, 10, 9, 207},
        {AttackDefenceLesson, 16, 3, 143},
        {AttackDefenceLesson, 1, 4, sandTerrain},
        {CompletedLesson, 5, 5, sandTerrain},
    };
    for (const Case& c : cases) {
        t.buildWorld(c.lesson);
        EXPECT_EQ(at(c.x, c.y), c.terrain) << c.lesson << " " << c.x << "," << c.y;
        EXPECT_TRUE(t.game.entities.empty());
    }
}

TEST(TrainingCalloutTest, TheArrowSitsBelowUnlessTheFramedBoxIsLowEnough) {
    // A Terrain callout on row 0 has its box top at 40 - 38.5 - 4 < 45.
    CalloutShape top = calloutShape(40, 77, true, 0);
    EXPECT_TRUE(top.framed);
    EXPECT_TRUE(top.arrowBelow);
    EXPECT_FLOAT_EQ(top.base, top.top + 85 + 29);
    CalloutShape low = calloutShape(360, 77, true, 1);
    EXPECT_FALSE(low.arrowBelow);
    EXPECT_FLOAT_EQ(low.base, low.top - 37);
    CalloutShape card = calloutShape(360, 77, false, 0.5f);
    EXPECT_FALSE(card.framed);
    EXPECT_TRUE(card.arrowBelow);
    EXPECT_FLOAT_EQ(card.base, card.top + card.height + 33);
}

TEST(TrainingPointerTest, EasesFromAToBAfterSixTicks) {
    DemoPointer p = demoPointer(ConstructionLesson, 1);
    ASSERT_TRUE(p.shown);
    EXPECT_EQ(p.clickTick, 93);
    const SDL_FPoint start = demoPointerAt(p, 6);
    EXPECT_FLOAT_EQ(start.x, 920);
    const SDL_FPoint middle = demoPointerAt(p, 46);
    EXPECT_GT(middle.x, 375);
    EXPECT_LT(middle.x, 920);
    const SDL_FPoint end = demoPointerAt(p, 87);
    EXPECT_FLOAT_EQ(end.x, 375);
    EXPECT_FLOAT_EQ(end.y, 206);
    // The last Construction page drifts on by 160 after tick 94.
    p = demoPointer(ConstructionLesson, 9);
    EXPECT_FLOAT_EQ(demoPointerAt(p, 94).x, 364);
    EXPECT_FLOAT_EQ(demoPointerAt(p, 139).x, 524);
    EXPECT_FLOAT_EQ(demoPointerAt(p, 150).y, 363);
    EXPECT_TRUE(demoPointer(ConstructionLesson, 7).rightClick);
    EXPECT_FALSE(demoPointer(HarvestingLesson, 0).shown);  // title pages
    EXPECT_EQ(demoCellAt({375, 206}), (Cell{5, 2}));
    EXPECT_EQ(consoleCellAt({227 + 161 + 79, 181 + 96 + 47}, 6), 4);
    EXPECT_EQ(consoleCellAt({227 + 161 + 80, 181}, 6), -1);
    EXPECT_EQ(consoleCellAt({227, 181 + 96}, 3), -1);  // beyond the offered items
}

TEST(TrainingPointerTest, ScriptedMovesFaceTheirCell) {
    struct Case {
        int x;
        int y;
        int facing;
    };
    // The turn constant is a shade above 256 / 2π, so due west truncates to 191.
    const Case cases[] = {{4, 2, 0}, {5, 3, 64}, {4, 4, 128}, {3, 3, 191}, {5, 2, 32}};
    for (const Case& c : cases) {
        Entity unit;
        unit.x = unit.prevX = 5;
        unit.y = unit.prevY = 3;
        scriptDemoMove(unit, c.x, c.y, 40, 10, 9);
        EXPECT_EQ(unit.x, 5);  // not yet
        scriptDemoMove(unit, c.x, c.y, 40, 10, 30);
        EXPECT_EQ(unit.x, c.x + 1);
        EXPECT_EQ(unit.y, c.y);
        EXPECT_EQ(unit.facing, c.facing) << c.x << "," << c.y;
        EXPECT_EQ(unit.stepTicks, 40);
        EXPECT_EQ(unit.stepCountdown, 20);
    }
}

class TrainingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(testing::gameFolder / "play" / "stats.txt")) GTEST_SKIP() << "no built tables";
        campaign = std::make_unique<CampaignData>(testing::gameFolder / "play");
        training = std::make_unique<Training>(campaign.get());
    }
    // The scene of a page at a page tick.
    LessonScene at(int step, int ticks) {
        training->selectStep(step);
        training->stepTicks = ticks;
        return stageLessonScene(*training, step - firstStepOfLesson(lessonOfStep(step)));
    }
    const Entity* structureOfType(int type) const {
        for (const Entity& e : training->game.entities) {
            if (e.isStructure && e.type == type) return &e;
        }
        return nullptr;
    }
    std::unique_ptr<CampaignData> campaign;
    std::unique_ptr<Training> training;
};

TEST_F(TrainingSceneTest, ConstructionOrdersPlacesAndRepeatsTheRadar) {
    const Game& g = training->game;
    EXPECT_EQ(at(38, 92).pointer.clickTick, 93);
    EXPECT_EQ(g.selected, -1);
    at(38, 93);
    EXPECT_EQ(g.selected, 0);  // the yard
    EXPECT_EQ(g.tick, 293);
    EXPECT_EQ(g.credits, 2500);
    EXPECT_FALSE(at(39, 69).console);
    LessonScene console = at(39, 70);
    EXPECT_TRUE(console.console);
    EXPECT_EQ(console.consoleSelection, 0);
    // The pointer reaches the radar's console cell, and so the selection.
    const LessonScene hovering = at(40, 130);
    ASSERT_GE(hovering.consoleSelection, 0);
    EXPECT_EQ(g.buildOptions(0)[static_cast<size_t>(hovering.consoleSelection)], 45);
    at(41, 107);
    const int total = campaign->itemStats(45).buildTime << 8;
    EXPECT_EQ(g.entities[0].job.item, 45);
    EXPECT_EQ(g.entities[0].job.remaining, 53 * total / 106);
    at(42, 50);
    EXPECT_TRUE(g.placementPending());
    EXPECT_EQ(structureOfType(Radar), nullptr);
    at(43, 60);
    const Entity* radar = structureOfType(Radar);
    ASSERT_NE(radar, nullptr);
    EXPECT_EQ(radar->cell(), (Cell{5, 4}));
    EXPECT_EQ(g.tick - radar->builtTick, 60 - 53);  // built from the click
    EXPECT_EQ(g.selected, 0);  // the yard stays selected
    at(44, 100);
    EXPECT_EQ(g.entities[0].job.remaining, 60 * total / 74);
    at(45, 76);
    EXPECT_EQ(g.selected, 0);
    EXPECT_TRUE(g.placementPending());
    at(45, 77);
    EXPECT_EQ(g.entities[static_cast<size_t>(g.selected)].type, HeavyTank);
    EXPECT_EQ(g.entities[0].job.remaining, 0);  // the radar is kept, finished
    at(46, 80);
    EXPECT_EQ(g.selected, 0);
}

TEST_F(TrainingSceneTest, TheHarvesterGoesOutAndComesHome) {
    const Game& g = training->game;
    const auto harvester = [&g]() -> const Entity& { return g.entities[3]; };
    at(49, 47);
    EXPECT_EQ(g.selected, -1);
    at(49, 48);
    EXPECT_EQ(g.selected, 3);
    at(51, 27);
    EXPECT_EQ(harvester().cell(), (Cell{8, 3}));
    EXPECT_EQ(g.selected, 3);
    at(51, 64);
    EXPECT_EQ(harvester().cell(), (Cell{11, 5}));
    EXPECT_EQ(harvester().stepCountdown, 28 + 72 - 64);
    EXPECT_EQ(g.selected, -1);
    EXPECT_FALSE(harvester().harvesting);
    at(51, 140);
    EXPECT_TRUE(harvester().harvesting);
    EXPECT_EQ(harvester().spiceLoad, 20);
    at(52, 10);
    EXPECT_EQ(harvester().cell(), (Cell{11, 5}));
    EXPECT_EQ(harvester().spiceLoad, 52);
    at(55, 113);
    EXPECT_LT(harvester().dockedIn, 0);
    at(55, 130);
    EXPECT_EQ(harvester().dockedIn, 1);  // inside the refinery
    EXPECT_EQ(harvester().cell(), (Cell{6, 2}));
    EXPECT_EQ(harvester().spiceLoad, 52 - 15);
}

TEST_F(TrainingSceneTest, TheTankAttacksTheJeepAndMovesOn) {
    const Game& g = training->game;
    const auto count = [&g](int type) {
        int n = 0;
        for (const Entity& e : g.entities) n += !e.isStructure && e.type == type ? 1 : 0;
        return n;
    };
    const LessonScene hover = at(57, 130);
    EXPECT_EQ(g.entities[static_cast<size_t>(g.visibleEntityAt(hover.hover))].type, HeavyTank);
    at(58, 48);
    EXPECT_EQ(g.entities[static_cast<size_t>(g.selected)].type, HeavyTank);
    const LessonScene jeep = at(59, 130);
    EXPECT_EQ(g.entities[static_cast<size_t>(g.visibleEntityAt(jeep.hover))].type, Jeep);
    at(60, 80);
    EXPECT_EQ(count(Jeep), 1);
    EXPECT_EQ(g.selected, -1);  // the order took the selection
    at(60, 81);
    EXPECT_EQ(count(Jeep), 0);
    EXPECT_EQ(at(61, 50).hover, noCell);
    at(65, 100);
    const Entity& tank = g.entities[2];
    EXPECT_EQ(tank.cell(), (Cell{7, 3}));
    EXPECT_EQ(g.entityAt({7, 3}, false), 2);
    at(66, 0);
    EXPECT_EQ(g.entities[2].cell(), (Cell{7, 3}));
    EXPECT_EQ(g.entities[2].stepCountdown, 0);
}

TEST_F(TrainingSceneTest, TheAttackClickChoosesTheJeepAsTheTarget) {
    const Game& g = training->game;
    const auto jeep = [&g]() -> const Entity* {
        for (const Entity& e : g.entities) {
            if (!e.isStructure && e.type == Jeep) return &e;
        }
        return nullptr;
    };
    const int click = at(60, 0).pointer.clickTick;
    ASSERT_GE(click, 0);
    at(60, click - 1);
    ASSERT_NE(jeep(), nullptr);
    EXPECT_FALSE(jeep()->targetFlashOn(g.tick, 0));
    // From the click on the jeep keeps the moment it was chosen, as the order
    // leaves it, whatever page tick the scene is rebuilt at.
    for (int t = click; t < 81; t += 7) {
        at(60, t);
        ASSERT_NE(jeep(), nullptr) << t;
        EXPECT_DOUBLE_EQ(jeep()->targetedAt, 200.0 + click) << t;
    }
    at(60, click);
    EXPECT_TRUE(jeep()->targetFlashOn(g.tick, 0));
    // The three blinks are over 6 ticks after the choice (15 frames of 50 Hz),
    // before the tank's shot leaves at tick 35.
    EXPECT_LE(click + 6, 35);
}

TEST_F(TrainingSceneTest, TheDefencePageSelectsTheTankThenHoldsIt) {
    const Game& g = training->game;
    const DemoPointer pointer = at(66, 0).pointer;
    ASSERT_GE(pointer.clickTick, 0);
    ASSERT_GT(pointer.keyTick, pointer.clickTick);
    EXPECT_LT(pointer.keyTick + 45, pageTicks(66));  // the key's badge runs out on the page
    const auto tank = [&g]() -> const Entity& { return g.entities[2]; };
    at(66, pointer.clickTick - 1);
    EXPECT_EQ(g.selected, -1);
    at(66, pointer.keyTick - 1);
    EXPECT_EQ(g.selected, 2);
    EXPECT_FALSE(tank().holding);
    for (int t : {pointer.keyTick, pointer.keyTick + 30, pageTicks(66) - 1}) {
        at(66, t);
        EXPECT_EQ(tank().type, HeavyTank);
        EXPECT_TRUE(tank().holding) << t;
        EXPECT_EQ(g.selected, 2) << t;  // the hold keeps the selection
        EXPECT_EQ(tank().cell(), (Cell{7, 3}));
    }
    // No other page gives the hold order.
    for (int step = firstStepOfLesson(ConstructionLesson); step < 66; ++step)
        EXPECT_LT(demoPointer(lessonOfStep(step), step - firstStepOfLesson(lessonOfStep(step))).keyTick, 0) << step;
}

TEST_F(TrainingScreenTest, TheJeepBlinksThreeTimesAfterTheClick) {
    App& a = makeApp();
    a.screen = ScreenState::Training;
    a.training.selectStep(60);
    // Camera (9, 4.85) at 80 units a cell puts cell (x, y) at (80 x - 80, 80 y):
    // the jeep's 40-unit sprite is centred on cell (6, 2), clear of the
    // pointer drawn from (440, 200).
    const auto jeepPixels = [&](int t, float alpha) {
        a.training.stepTicks = t;
        a.draw(alpha, nullptr);
        std::vector<uint32_t> pixels;
        for (int y = 184; y < 198; y += 2) {
            for (int x = 424; x < 438; x += 2) pixels.push_back(pixelAt(surface, x, y));
        }
        return pixels;
    };
    const int click = demoPointer(AttackDefenceLesson, 4).clickTick;
    // After the click the order has taken the selection, so the cursor no
    // longer aims; a tick after it the jeep shows.
    const auto shown = jeepPixels(click + 1, 0);
    // Blinks fall where the time since the choice, in 50 Hz frames, is 0, 7
    // or 14: 0..0.4, 2.8..3.2 and 5.6..6 ticks. The frames between ticks show
    // the third, which no whole tick meets.
    struct Case {
        int after;
        float alpha;
        bool paused;
        bool blinked;
    };
    for (const Case& c : {Case{0, 0, false, true}, Case{0, 0.3f, false, true}, Case{0, 0.5f, false, false},
                          Case{2, 0.5f, false, false}, Case{2, 0.9f, false, true}, Case{3, 0.1f, false, true},
                          Case{3, 0.3f, false, false}, Case{5, 0.5f, false, false}, Case{5, 0.7f, false, true},
                          Case{6, 0, false, false}, Case{20, 0.5f, false, false},
                          // Paused, the scene stands at its tick.
                          Case{5, 0.7f, true, false}, Case{3, 0.5f, true, true}}) {
        a.training.paused = c.paused;
        EXPECT_EQ(jeepPixels(click + c.after, c.alpha) != shown, c.blinked) << c.after << " + " << c.alpha;
    }
}

TEST_F(TrainingScreenTest, TheDefencePageShowsTheHoldKeyPressed) {
    App& a = makeApp();
    a.screen = ScreenState::Training;
    a.training.selectStep(66);
    const DemoPointer pointer = demoPointer(AttackDefenceLesson, 10);
    const SDL_FPoint at = demoPointerAt(pointer, pointer.keyTick);
    // Inside the badge beside the pointer, left of its label and clear of the
    // selected tank's brackets.
    const int x = static_cast<int>(at.x) + 32 + 12;
    const int y = static_cast<int>(at.y) + 13 + 16;
    const auto badge = [&](int t) {
        a.training.stepTicks = t;
        a.draw(0, nullptr);
        return pixelAt(surface, x, y);
    };
    const auto orange = [](uint32_t rgb) { return (rgb >> 16) > 0xB0 && (rgb & 0xFF) < 0x90; };
    const auto dark = [](uint32_t rgb) { return (rgb >> 16) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x48; };
    EXPECT_TRUE(dark(badge(pointer.keyTick - 1)));   // the click's badge, let go
    EXPECT_TRUE(orange(badge(pointer.keyTick)));     // the key pressed
    EXPECT_TRUE(orange(badge(pointer.keyTick + 16)));
    EXPECT_TRUE(dark(badge(pointer.keyTick + 17)));  // let go
    EXPECT_EQ(badge(pointer.keyTick + 45), badge(pointer.clickTick - 1));  // gone
}

TEST_F(TrainingScreenTest, TheTrainingPageShowsItsProgress) {
    App& a = makeApp();
    a.screen = ScreenState::Training;
    a.training.selectStep(10);
    a.training.stepTicks = 80;  // half of a text page: 10.5 of 68
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 196, 632), 0xFFD57Au);
    EXPECT_EQ(pixelAt(surface, 199, 632), 0x483624u);
    EXPECT_EQ(pixelAt(surface, 640, 700), 0x0B0C16u);  // the bar under the keys
    // The closing page draws no battlefield.
    a.training.selectStep(67);
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 20, 20), 0x04040Cu);
}

}  // namespace
}  // namespace zerl
