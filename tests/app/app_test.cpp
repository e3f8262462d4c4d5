/*
 * Drives a whole App without a window and checks its screens, clocks, messages, sounds, camera and
 * input. A typical case writes the App's public fields to set up a situation, runs tick,
 * handleEvent or back, and reads the fields afterwards. Each case builds its own App through the
 * fixture, which skips the case when a needed data file has not been built. Where no scenario is
 * loaded the game itself stands still, so only the App's share of a tick is seen. Cases that count
 * sounds swap the audio output after makeApp, because the swap goes through the App.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <vector>

#include "app_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;

TEST_F(AppTest, TestModeStartsOnTheTitleAndPlayOnTheOpening) {
    App& test = makeApp(true);
    EXPECT_EQ(test.screen, ScreenState::Title);
    EXPECT_FALSE(test.rescanPending);
    EXPECT_EQ(test.game.campaign, &test.campaign);
    EXPECT_EQ(test.training.game.campaign, &test.campaign);
    EXPECT_EQ(test.saves.campaign, &test.campaign);
    EXPECT_FLOAT_EQ(test.zoom, 104);
    EXPECT_TRUE(test.running);
    // Destroys the first App before the second is built; makeApp alone would construct the new one
    // while the old still exists. The reference test must not be used from here on.
    app.reset();
    App& play = makeApp(false);
    EXPECT_EQ(play.screen, ScreenState::Opening);
    EXPECT_TRUE(play.rescanPending);
}

TEST_F(AppTest, DebriefLoadsTheTextOfTheResult) {
    App& a = makeApp();
    a.game.loadScenario(Calverin, 2);
    ASSERT_FALSE(a.game.defeatText.empty());
    a.screenCounter = 9;
    // A result of 0 takes the defeat text as well; only a positive one takes the victory text.
    for (const int result : {-1, 0, 1}) {
        a.game.result = result;
        a.setScreen(ScreenState::Debrief);
        EXPECT_EQ(a.screenCounter, 0);
        EXPECT_EQ(a.briefing.mission, 2);
        EXPECT_EQ(a.briefing.house, Calverin);
        // The expected pages come from a copy of the briefing that is given the chosen text again,
        // so everything else that might shape the pages is equal on both sides.
        Briefing expected = a.briefing;
        expected.setText(Calverin, 2, result > 0 ? a.game.victoryText : a.game.defeatText, false);
        EXPECT_EQ(a.briefing.pages, expected.pages) << "result " << result;
    }
}

TEST_F(AppTest, ASecondMessageReplacesTheFirstWithAFreshExpiry) {
    App& a = makeApp();
    const uint64_t before = SDL_GetTicks();
    a.showMessage("ПЕРВОЕ");
    a.showMessage("ВТОРОЕ");
    EXPECT_EQ(a.message, "ВТОРОЕ");
    // The clock is read before and after the calls, so the expiry is held between two bounds
    // however long the calls take.
    EXPECT_GE(a.messageExpiry, before + 2200);
    EXPECT_LE(a.messageExpiry, SDL_GetTicks() + 2200);
}

TEST_F(AppTest, EndingClearsTheMessageAndRemembersTheFrameClock) {
    App& a = makeApp();
    a.message = "x";
    a.frameTicks = 1234;
    a.openEnding();
    EXPECT_EQ(a.screen, ScreenState::Ending);
    EXPECT_EQ(a.endingStartTicks, 1234u);
    EXPECT_TRUE(a.message.empty());
}

// Ticks until the target screen shows and returns how many ticks that took, counting from 1, or -1
// when the limit runs out. It ticks before it looks, so a screen that is already current still
// costs one tick.
int ticksUntil(App& a, ScreenState target, int limit) {
    for (int n = 1; n <= limit; ++n) {
        a.tick();
        if (a.screen == target) return n;
    }
    return -1;
}

TEST_F(AppTest, TheOpeningEndsAtFrame2227) {
    App& a = makeApp(false);
    a.audio.musicEnabled = false;  // the clock runs on ticks
    EXPECT_FLOAT_EQ(a.openingFrame(0), 181);
    EXPECT_NEAR(a.openingFrame(20), 230.70146f, 1e-3);  // one second of ticks
    // One second is 20 ticks and 49.70146 frames. The 2046 frames from 181 to 2227 therefore need
    // 823.3 ticks, and the 824th is the first to reach the end.
    const int ticks = ticksUntil(a, ScreenState::Title, 2000);
    EXPECT_EQ(ticks, 824);  // the first tick at or past frame 2227
    EXPECT_GE(a.openingFrame(0), 2227);
}

TEST_F(AppTest, AnIdleTitleStartsTheTrainingDemonstration) {
    App& a = makeApp();
    EXPECT_EQ(ticksUntil(a, ScreenState::Training, 1000), 742);  // about 37 s
    EXPECT_EQ(a.titleIdleTicks, 0);
    EXPECT_EQ(a.training.step, 0);
    EXPECT_EQ(a.training.builtLesson, TerrainLesson);
}

TEST_F(AppTest, FlyOverAndZoomInRunOnTheirClocks) {
    App& a = makeApp();
    a.setScreen(ScreenState::FlyOver);
    EXPECT_EQ(ticksUntil(a, ScreenState::Outcome, 100), 60);
    EXPECT_EQ(a.screenCounter, 0);
    // Assigning the field bypasses setScreen, so the zoom clock is set to its start by hand.
    a.screen = ScreenState::ZoomIn;
    a.briefing.zoomTicks = 0;
    EXPECT_EQ(ticksUntil(a, ScreenState::Battle, 100), 70);
}

TEST_F(AppTest, TheQuitPromptFreezesEveryClock) {
    App& a = makeApp(false);
    a.game.loadScenario(Calverin, 1);
    for (const ScreenState s : {ScreenState::Opening, ScreenState::Title, ScreenState::FlyOver, ScreenState::Battle,
                                ScreenState::ZoomIn, ScreenState::Training}) {
        a.screen = s;
        a.quitPromptOpen = true;
        const int opening = a.openingTicks;
        const int idle = a.titleIdleTicks;
        const int counter = a.screenCounter;
        const int zoom = a.briefing.zoomTicks;
        const int gameTick = a.game.tick;
        const int trainingTicks = a.training.stepTicks;
        // A hundred ticks would outlast the 60 of the fly-over and the 70 of the zoom-in, so a
        // clock that kept running there would also change the screen. The longer opening and title
        // waits are caught by their counters.
        for (int i = 0; i < 100; ++i) a.tick();
        EXPECT_EQ(a.screen, s);
        EXPECT_EQ(a.openingTicks, opening);
        EXPECT_EQ(a.titleIdleTicks, idle);
        EXPECT_EQ(a.screenCounter, counter);
        EXPECT_EQ(a.briefing.zoomTicks, zoom);
        EXPECT_EQ(a.game.tick, gameTick);
        EXPECT_EQ(a.training.stepTicks, trainingTicks);
    }
}

TEST_F(AppTest, TheBattleRunsTheGameAndEndsInTheFlyOverOrOutcome) {
    App& a = makeApp();
    a.game.loadScenario(Calverin, 1);
    a.screen = ScreenState::Battle;
    const int start = a.game.tick;
    a.tick();
    EXPECT_EQ(a.game.tick, start + 1);
    a.message = "x";
    a.game.result = Victory;
    a.tick();
    EXPECT_EQ(a.screen, ScreenState::FlyOver);
    EXPECT_TRUE(a.message.empty());
    // The battle is put back by hand, because the victory has already left it.
    a.screen = ScreenState::Battle;
    a.game.result = Defeat;
    a.tick();
    EXPECT_EQ(a.screen, ScreenState::Outcome);
}

TEST_F(AppTest, TheResultWaitsForTheLastCollapse) {
    App& a = makeApp();
    a.game.loadScenario(Calverin, 1);
    int structure = -1;
    // Finds the first structure that is not a wall. Its index is kept rather than a pointer, since
    // a shot names its target by index.
    for (size_t i = 0; i < a.game.entities.size() && structure < 0; ++i) {
        const Entity& e = a.game.entities[i];
        if (e.isStructure && e.type != Wall) structure = static_cast<int>(i);
    }
    ASSERT_GE(structure, 0);
    struct Case {
        GameResult result;
        ScreenState next;
    };
    for (const Case& c : {Case{Defeat, ScreenState::Outcome}, Case{Victory, ScreenState::FlyOver}}) {
        a.screen = ScreenState::Battle;
        a.game.result = c.result;
        // Leaves the collapse as the only shot, so nothing else can hold the result back and both
        // outcomes take the same 55 ticks.
        a.game.shots.clear();
        Shot collapse;
        collapse.killEffect = true;
        collapse.visible = true;
        collapse.target = structure;
        a.game.shots.push_back(collapse);  // impact at elapsed 0
        const int gameTick = a.game.tick;
        EXPECT_EQ(ticksUntil(a, c.next, 100), 55) << c.result;
        EXPECT_EQ(a.game.tick, gameTick);  // only the shots ran
    }
}

TEST_F(AppTest, RefusedCommandsShowTheirMessage) {
    App& a = makeApp();
    a.screen = ScreenState::Battle;  // no map: the game tick does nothing
    struct Case {
        int house;
        bool targeting;
        const char* text;
    };
    // Calverin appears twice: without palace targeting it gets the rock message, and with it the
    // message of its own palace. For the three targeting rows the house alone decides the text.
    const Case cases[] = {
        {Calverin, false, "НУЖНА СВОБОДНАЯ СКАЛА 2 × 2"},
        {Morvathen, true, "ВСЕ СНАРЯДЫ В ПОЛЁТЕ. ПОВТОРИТЕ ПУСК"},
        {Ilvex, true, "ОСВОБОДИТЕ ВЫХОД ИЗ ДВОРЦА"},
        {Calverin, true, "ОТРЯД НЕ МОЖЕТ ВЫСАДИТЬСЯ"},
    };
    for (const Case& c : cases) {
        a.game.playerHouse = c.house;
        a.game.selected = 3;
        // Targeting names the selected index, 3, or is off at -1.
        a.game.palaceTargeting = c.targeting ? 3 : -1;
        a.game.commandFailed = true;
        a.tick();
        EXPECT_EQ(a.message, c.text);
        // The flag is used up by the tick that shows the message, so one refusal is reported once.
        EXPECT_FALSE(a.game.commandFailed);
    }
}

TEST_F(AppTest, TheDevastatorCountdownBeepsFasterAsItRunsDown) {
    App& a = makeApp();
    countSounds();
    a.screen = ScreenState::Battle;  // no map: only the App's part of the tick runs
    Entity devastator;
    devastator.type = Devastator;
    devastator.hp = 100;
    devastator.house = a.game.playerHouse;
    a.game.entities.push_back(devastator);
    std::vector<int> beeps;
    for (int n = 0; n < 104; ++n) {
        // The countdown is written afresh before each tick, since no game tick runs to lower it.
        // Tick n therefore sees 104 - n.
        a.game.entities[0].specialCountdown = 104 - n;
        const int before = sounds.puts[5];
        a.tick();
        if (sounds.puts[5] != before) beeps.push_back(n);
    }
    // The gaps shrink from 12 to 8 to 5 ticks. In countdown values, beeps fall every 12 from 104
    // to 56, every 8 down to 24, then every 5 down to 4; tick 85, for instance, sees 19.
    const std::vector<int> expected = {0, 12, 24, 36, 48, 56, 64, 72, 80, 85, 90, 95, 100};
    EXPECT_EQ(beeps, expected);

    // One beep a tick, even with two devastators due.
    a.game.entities.push_back(a.game.entities[0]);
    // 104 is a value that beeps, as tick 0 above showed, so both devastators are due in the same
    // tick.
    a.game.entities[0].specialCountdown = 104;
    a.game.entities[1].specialCountdown = 104;
    const int before = sounds.puts[5];
    a.tick();
    EXPECT_EQ(sounds.puts[5], before + 1);
    // A carried devastator stays silent.
    a.game.entities.resize(1);
    // Its countdown is still 104, so the silence can only come from being carried.
    a.game.entities[0].carried = true;
    a.tick();
    EXPECT_EQ(sounds.puts[5], before + 1);
}

TEST_F(AppTest, TheRadarSoundFollowsARadarChange) {
    App& a = makeApp();
    countSounds();
    a.screen = ScreenState::Battle;
    // A change 6 ticks old puts one sound into slot 4. The second half uses one 5 ticks old, which
    // must leave the count at 1.
    a.game.radarChangedTick = a.game.tick - 6;
    a.tick();
    EXPECT_EQ(sounds.puts[4], 1);
    a.game.radarChangedTick = a.game.tick - 5;
    a.tick();
    EXPECT_EQ(sounds.puts[4], 1);
}

TEST_F(AppTest, TheCameraStaysOnTheMap) {
    App& a = makeApp();
    a.game.mapSize = 64;
    struct Case {
        float zoom, x, y, expectX, expectY;
    };
    // Without a window the view is 1280 × 720 below a 56-unit bar.
    const Case cases[] = {
        {104, 0, 0, 640.0f / 104, 332.0f / 104},
        {104, 100, 100, 64 - 640.0f / 104, 64 - 332.0f / 104},
        {48, 30, 20, 30, 20},
        {160, 64, 64, 60, 64 - 332.0f / 160},
    };
    // The camera is the centre of the view, so it must stay half a view from each edge. At zoom
    // 160 half the width is 640 / 160 = 4 cells, which makes 60 the largest x on a 64-cell map. At
    // zoom 48 the point 30, 20 is well inside and is left alone.
    for (const Case& c : cases) {
        a.zoom = c.zoom;
        a.cameraX = c.x;
        a.cameraY = c.y;
        a.clampCamera();
        EXPECT_FLOAT_EQ(a.cameraX, c.expectX) << c.zoom << " " << c.x;
        EXPECT_FLOAT_EQ(a.cameraY, c.expectY) << c.zoom << " " << c.y;
    }
    // The middle of the area under the bar: 56 + 664 / 2.
    EXPECT_FLOAT_EQ(a.viewCentreY(), 388);
}

TEST_F(AppTest, BackStepsByScreen) {
    App& a = makeApp();
    struct Case {
        ScreenState from, to;
    };
    // These three screens can be opened from several places, so back returns to the remembered
    // one. Each is given a different value here, so mixing them up would show.
    a.screenBeforePassword = ScreenState::Pause;
    a.screenBeforeSaveLoad = ScreenState::Title;
    a.screenBeforeConfirm = ScreenState::SaveLoad;
    const Case cases[] = {
        {ScreenState::HouseIntro, ScreenState::HouseSelect}, {ScreenState::Briefing, ScreenState::HouseSelect},
        {ScreenState::ZoomIn, ScreenState::Battle},          {ScreenState::Objectives, ScreenState::Battle},
        {ScreenState::Battle, ScreenState::Pause},           {ScreenState::Password, ScreenState::Pause},
        {ScreenState::SaveLoad, ScreenState::Title},         {ScreenState::Confirm, ScreenState::SaveLoad},
        {ScreenState::Opening, ScreenState::Title},          {ScreenState::Ending, ScreenState::Title},
    };
    for (const Case& c : cases) {
        a.screen = c.from;
        a.message = "x";
        a.back();
        EXPECT_EQ(a.screen, c.to) << static_cast<int>(c.from);
        EXPECT_TRUE(a.message.empty());
    }
    // The title has nothing behind it: back toggles the quit prompt and the screen stays.
    a.screen = ScreenState::Title;
    a.back();
    EXPECT_TRUE(a.quitPromptOpen);
    EXPECT_EQ(a.screen, ScreenState::Title);
    a.back();
    EXPECT_FALSE(a.quitPromptOpen);
}

// Builds a key press with no modifiers, as the event starts zeroed; a caller that needs Alt sets
// it afterwards.
SDL_Event keyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(AppTest, QuitRequestsOpenThePromptAndEnterQuits) {
    App& a = makeApp();
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    a.handleEvent(quit, 0);
    EXPECT_TRUE(a.quitPromptOpen);
    a.handleEvent(keyDown(SDLK_ESCAPE), 0);
    EXPECT_FALSE(a.quitPromptOpen);
    SDL_Event altF4 = keyDown(SDLK_F4);
    altF4.key.mod = SDL_KMOD_LALT;
    a.handleEvent(altF4, 0);
    EXPECT_TRUE(a.quitPromptOpen);
    // Enter held down from before the prompt opened must not confirm it, so only a fresh press
    // quits.
    a.handleEvent(keyDown(SDLK_RETURN, true), 0);
    EXPECT_TRUE(a.running);  // a repeated key does nothing
    a.handleEvent(keyDown(SDLK_RETURN), 0);
    EXPECT_FALSE(a.running);
}

TEST_F(AppTest, AKeyOrAPressSkipsTheOpening) {
    App& a = makeApp(false);
    // F11 leaves the opening running, so not every key counts as a skip.
    a.handleEvent(keyDown(SDLK_F11), 0);
    EXPECT_EQ(a.screen, ScreenState::Opening);
    a.handleEvent(keyDown(SDLK_SPACE), 0);
    EXPECT_EQ(a.screen, ScreenState::Title);
    EXPECT_EQ(a.audio.currentTrack, -2);
}

TEST_F(AppTest, ThePasswordScreenTypesCapitalsEvenForM) {
    App& a = makeApp();
    a.screen = ScreenState::Password;
    const bool music = a.audio.musicEnabled;
    // Backspace removes the A, which leaves M and Z. M toggles the music on the title, but here it
    // has to be typed as a letter.
    for (const SDL_Keycode key : {SDLK_M, SDLK_A, SDLK_BACKSPACE, SDLK_Z}) a.handleEvent(keyDown(key), 0);
    EXPECT_EQ(a.passwordInput, "MZ");
    EXPECT_EQ(a.audio.musicEnabled, music);
    a.screen = ScreenState::Title;
    a.handleEvent(keyDown(SDLK_M), 0);
    EXPECT_NE(a.audio.musicEnabled, music);
    // The message names the new state, so music that was on before the key now reads as off.
    EXPECT_EQ(a.message, music ? "МУЗЫКА   ВЫКЛ" : "МУЗЫКА   ВКЛ");
}

TEST_F(AppTest, LosingFocusInBattlePauses) {
    App& a = makeApp();
    a.screen = ScreenState::Battle;
    a.leftDown = true;
    SDL_Event focus{};
    focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    a.handleEvent(focus, 0);
    EXPECT_EQ(a.screen, ScreenState::Pause);
    // The release may happen while another window has the focus, so the button must not stay down.
    EXPECT_FALSE(a.leftDown);
}

TEST_F(AppTest, TheWheelZoomsAboutThePointerAndClamps) {
    App& a = makeApp();
    a.game.mapSize = 64;
    a.screen = ScreenState::Battle;
    a.cameraX = 32;
    a.cameraY = 32;
    a.zoom = 150;
    a.pointerX = 640;
    a.pointerY = 30;  // over the top bar: about the view centre
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    // Three notches up from 150 would pass the limit, so the zoom stops at 160.
    wheel.wheel.y = 3;
    a.handleEvent(wheel, 0);
    EXPECT_FLOAT_EQ(a.zoom, 160);
    EXPECT_FLOAT_EQ(a.cameraX, 32);
    EXPECT_FLOAT_EQ(a.cameraY, 32);
    // Below the bar the map point under the pointer stays put.
    a.zoom = 104;
    a.pointerX = 840;
    a.pointerY = 488;
    // Taken before the event, which changes both zoom and camera. The point lies 200 / 104 = 1.92
    // cells right of the centre, at 33.92. At zoom 96 the same 200 units span 2.08 cells, so the
    // camera has to move left to about 31.84.
    const float mapX = (a.pointerX - 640) / a.zoom + a.cameraX;
    wheel.wheel.y = -1;
    a.handleEvent(wheel, 0);
    EXPECT_FLOAT_EQ(a.zoom, 96);
    EXPECT_NEAR((a.pointerX - 640) / a.zoom + a.cameraX, mapX, 1e-4);
}

TEST_F(AppTest, TheModalLoopPausesOnlyTheOpeningMusic) {
    App& a = makeApp(false);
    countSounds();
    a.audio.streams[musicSlot] = true;
    a.audio.currentTrack = -1;
    a.modalLoopBegan();
    EXPECT_TRUE(sounds.paused[musicSlot]);
    // Cleared by hand, so a pause seen after the next call could come only from that call.
    sounds.paused[musicSlot] = false;
    a.screen = ScreenState::Title;
    a.modalLoopBegan();
    EXPECT_FALSE(sounds.paused[musicSlot]);
    a.modalLoopEnded();
    EXPECT_FALSE(sounds.paused[musicSlot]);
}

TEST_F(AppTest, ATrainingThatEndsReturnsToTheTitle) {
    App& a = makeApp();
    a.training.reset();
    a.screen = ScreenState::Training;
    // The last valid step is 67, the closing page. It has no text, so it stays for the 84 ticks of
    // a title-only page before the title returns.
    ASSERT_TRUE(a.training.selectStep(tutorialStepCount - 1));
    EXPECT_EQ(ticksUntil(a, ScreenState::Title, 200), 84);
}

}  // namespace
}  // namespace zerl
