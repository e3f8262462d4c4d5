// The walkthrough's last sections: the training lessons, declining a house,
// every mission's start and results, the cheat codes with the other houses'
// endings, and the three save slots in a folder of the run's own.
#include <SDL3/SDL.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "app/app.h"
#include "app/hit_rects.h"
#include "capture/walkthrough.h"

namespace zerl {

namespace {

// Runs the current screen's drawing without saving a picture. Section 20 uses it to exercise the
// screens of all its missions without a file for each.
void drawFrame(App& app) { app.draw(0, nullptr); }

// Letters arrive as the keys' lower-case codes.
void typeCode(CaptureContext& context, std::string_view code) {
    // Adding 32 turns an ASCII capital into its small letter: 'M' is 77 and becomes 109, 'm'. This
    // works for A to Z only; a digit or a small letter would come out as a different key.
    for (char c : code) pressKey(context, static_cast<SDL_Keycode>(c + 32));
}

}  // namespace

// Section 18: the training lessons.
void walkthroughSection18(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    // The screen is set directly, so the menu click works wherever the section before it ended.
    app.screen = ScreenState::Title;
    clickTitleItem(context, 4);
    // The loop below names lessons by number, such as 38 and 42. The fixed count makes a change in
    // the number of lessons show here before the pictures are taken of the wrong ones.
    walkthroughCheck(app.screen == ScreenState::Training && tutorialStepCount == 68, "Tutorial menu");

    clickRectCentre(context, trainingPauseRect);
    // Long enough to prove the pause: the loop below expects a running first lesson to end within
    // 70 + 100 = 170 ticks, so 200 would have carried it past step 0.
    runAppTicks(context, 200);
    walkthroughCheck(app.training.step == 0 && app.training.paused, "Tutorial pause failed");
    // Next and Back cancel out, so the lessons are at step 0 again when the second press on pause
    // lets them run. The loop expects to start there.
    clickRectCentre(context, trainingNextRect);
    clickRectCentre(context, trainingBackRect);
    clickRectCentre(context, trainingPauseRect);

    for (int s = 0; s < tutorialStepCount; ++s) {
        walkthroughCheck(app.screen == ScreenState::Training && app.training.step == s, "Lesson sequence");
        // The wait of 70 ticks before a lesson's picture is split into 12 and 58, so that lesson
        // 38 can also be captured early, at tick 12.
        runAppTicks(context, 12);
        hidePointer(app);
        if (s == 38) renderAndCapture(context, "cursor-start.bmp");
        runAppTicks(context, 58);
        renderAndCapture(context, "lesson" + std::to_string(s) + ".bmp");
        // An additional picture for one lesson. Its ticks count from the regular picture, so the
        // 70 of lesson 38 mean 140 ticks after the lesson began.
        struct Extra {
            int step;
            int ticks;
            const char* name;
        };
        for (const Extra& extra : {Extra{38, 70, "cursor-end.bmp"}, Extra{42, 67, "lesson-green.bmp"},
                                   Extra{44, 20, "lesson-repeat.bmp"}, Extra{45, 31, "lesson-defer.bmp"},
                                   Extra{46, 75, "lesson-resume.bmp"}}) {
            if (extra.step != s) continue;
            runAppTicks(context, extra.ticks);
            renderAndCapture(context, extra.name);
        }
        // Steps one tick at a time to stop as soon as the lesson changes, which keeps the waits of
        // the next lesson exact. The screen is tested too because the last lesson ends on the
        // title. The limit of 100 keeps a stuck lesson from looping forever; the sequence check,
        // or the one after the loop, then reports it.
        for (int i = 0; i < 100 && app.screen == ScreenState::Training && app.training.step == s; ++i)
            runAppTicks(context, 1);
    }
    walkthroughCheck(app.screen == ScreenState::Title, "Tutorial did not end");
}

// Section 19: declining a house and choosing another.
void walkthroughSection19(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    // Relies on section 18 having ended on the title screen.
    clickTitleItem(context, 1);
    clickLayoutPoint(context, 643, 355);
    runAppTicks(context, 36);
    renderAndCapture(context, "veddal-talk.bmp");
    runAppTicks(context, 6);
    renderAndCapture(context, "veddal.bmp");
    // 36 + 6 + 15 ticks make 57 since the house was clicked. The second house below is also taken
    // at 57, as 10 + 4 + 43, so the two blink pictures come from the same moment.
    runAppTicks(context, 15);
    renderAndCapture(context, "veddal-blink.bmp");

    clickLayoutPoint(context, 960, 580);
    clickLayoutPoint(context, 960, 650);
    walkthroughCheck(app.screen == ScreenState::HouseSelect, "House decline");

    clickLayoutPoint(context, 953, 350);
    runAppTicks(context, 10);
    renderAndCapture(context, "morv-intro.bmp");
    runAppTicks(context, 4);
    renderAndCapture(context, "morv-talk.bmp");
    runAppTicks(context, 43);
    renderAndCapture(context, "belcor-blink.bmp");
    // Two clicks are needed to get from the briefing to the battle.
    clickBriefingContinue(context);
    clickBriefingContinue(context);
    walkthroughCheck(app.screen == ScreenState::Battle && app.game.playerHouse == Morvathen, "House choice failed");
}

// Section 20: every mission's start, briefing, advice and results.
void walkthroughSection20(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    for (int k = 0; k < 27; ++k) {
        // Runs through the three houses within each mission: k = 10 gives house 1 and mission 4.
        const int house = k % 3;
        const int mission = k / 3 + 1;
        app.screen = ScreenState::Title;
        // First missions have no password and are started directly. From k = 3 the codes follow
        // the same order, so k - 3 is the index: k = 3 uses code 0 for house 0, mission 2, and k =
        // 26 uses code 23.
        if (k < 3) {
            app.startMission(house, mission, false);
        } else {
            app.openPasswordScreen();
            app.passwordInput = app.campaign.codes[static_cast<size_t>(k - 3)];
            app.submitPassword();
        }
        walkthroughCheck(app.screen == ScreenState::Briefing && game.playerHouse == house && game.mission == mission,
                         "Mission password rejected");

        runAppTicks(context, 45);
        // Draws the briefing 45 ticks in, then again after the jump to its end, so both states go
        // through the drawing code.
        drawFrame(app);
        app.briefing.skipToEnd();
        drawFrame(app);
        // The same button switches both ways: this click opens the advice, and the second one at
        // the same point returns to the briefing.
        clickLayoutPoint(context, 970, 649);
        walkthroughCheck(app.briefing.advice, "Mission advice failed");
        app.briefing.skipToEnd();
        drawFrame(app);
        clickLayoutPoint(context, 970, 649);
        walkthroughCheck(!app.briefing.advice, "Mission briefing failed");

        app.briefing.skipToEnd();
        clickLayoutPoint(context, 970, 580);
        walkthroughCheck(app.screen == ScreenState::ZoomIn && app.musicForScreen() == 7,
                         "Missing campaign map or music");
        drawFrame(app);
        runAppTicks(context, 64);
        drawFrame(app);
        clickLayoutPoint(context, 970, 580);
        // The 64 ticks on the map screen must not run the mission, so the battle has to begin at
        // tick 0.
        walkthroughCheck(app.screen == ScreenState::Battle && game.tick == 0, "Early battle start");

        // Defeat comes first because it leads back to the same mission, from which the victory can
        // then be staged. In the other order the game would already have moved on.
        for (int result : {-1, 1}) {
            game.result = result;
            app.setScreen(ScreenState::Outcome);
            clickLayoutPoint(context, 640, 620);
            walkthroughCheck(app.screen == ScreenState::Debrief, "Missing mentor");
            app.briefing.skipToEnd();
            drawFrame(app);
            clickLayoutPoint(context, 970, 600);
            walkthroughCheck(app.screen == ScreenState::Results, "Missing results");
            clickLayoutPoint(context, 236, 570);
            if (result > 0) {
                // k = 24 to 26 are the three houses' ninth missions. They go to the ending and
                // have no following mission, so the loop is left before the expected number would
                // become 10.
                if (k > 23) {
                    walkthroughCheck(app.screen == ScreenState::Ending, "Missing finale");
                    break;
                }
                walkthroughCheck(app.screen == ScreenState::NextPassword, "Missing mission code");
                // A victory shows the password for the next mission first, so it takes one more
                // click than a defeat.
                clickLayoutPoint(context, 236, 570);
            }
            // For k = 10, mission 4, a defeat expects 4 again and a victory 5.
            const int expected = result > 0 ? k / 3 + 2 : k / 3 + 1;
            walkthroughCheck(app.screen == ScreenState::Briefing && game.mission == expected,
                             "Incorrect mission after results");
        }
    }
}

// Section 21: cheat codes and the other houses' endings.
void walkthroughSection21(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    app.startMission(Ilvex, 9, false);
    clickBriefingContinue(context);
    // Both flags start off, so the Cheat state check can pass only if the codes themselves turned
    // them on.
    game.reveal = false;
    game.immortal = false;

    for (std::string_view code : {"MIRTHQUAKE", "TRIALGUEST", "COINFOUNTS", "GRANTWHEEL"}) {
        // Each code is entered from the pause menu, and accepting it must lead back to the battle,
        // from where the next pass can start again.
        app.back();
        clickRectCentre(context, pausePasswordRect);
        typeCode(context, code);
        clickLayoutPoint(context, 650, 566);
        walkthroughCheck(app.screen == ScreenState::Battle, "Cheat rejected");
        if (code == "COINFOUNTS") {
            // The display rolls toward the new balance over 65 ticks.
            runAppTicks(context, 25);
            const int shown = game.displayedCredits();
            // After 25 of the 65 ticks the counter must be on its way: above 2500 and not yet at
            // 25000.
            walkthroughCheck(shown >= 2501 && shown <= 24999, "Credit counter");
            renderAndCapture(context, "credit-roll.bmp");
            // 25 + 70 = 95 ticks, well past the 65 of the roll, so the display has settled when
            // the final check asks for exactly 25000.
            runAppTicks(context, 70);
        }
    }
    walkthroughCheck(game.immortal && game.reveal && game.displayedCredits() == 25000, "Cheat state");
    renderAndCapture(context, "cheats.bmp");

    app.screen = ScreenState::Title;
    app.openPasswordScreen();
    app.passwordInput = "BUILDLABEL";
    app.submitPassword();
    // This code is answered by a message and the password screen stays open, so the next one can
    // be submitted without opening it again.
    walkthroughCheck(app.screen == ScreenState::Password && app.message == "2002ZIZADA", "Version password");
    app.passwordInput = "ROLLTHEEND";
    app.submitPassword();
    walkthroughCheck(app.screen == ScreenState::Ending, "Credits password");

    for (int house : {Calverin, Ilvex}) {
        const std::string prefix = house == Calverin ? "c9-" : "i9-";
        app.startMission(house, 9, false);
        // Skips the briefing. The result is then set by hand, and one tick lets the app act on it.
        app.screen = ScreenState::Battle;
        game.result = Victory;
        runAppTicks(context, 1);
        // Two clicks here, where section 20 needs one, because that section puts the app on the
        // outcome screen itself.
        clickLayoutPoint(context, 640, 620);
        clickLayoutPoint(context, 640, 620);
        walkthroughCheck(app.screen == ScreenState::Debrief, "Missing campaign victory");
        runAppTicks(context, 40);
        app.briefing.skipToEnd();
        renderAndCapture(context, prefix + "win.bmp");
        clickLayoutPoint(context, 970, 600);
        walkthroughCheck(app.screen == ScreenState::Results, "Missing victory statistics");
        clickLayoutPoint(context, 236, 570);
        walkthroughCheck(app.screen == ScreenState::Ending, "Missing house credits");
        // Moves the frame counter ahead in one go instead of running 14800 ticks, so the picture
        // shows a late part of the credits.
        app.frameTicks += 14800;
        renderAndCapture(context, prefix + "credits.bmp");
    }
}

// Section 22: the three save slots.
void walkthroughSection22(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    // The performance counter gives each run its own folder name, which keeps the test away from
    // other saves.
    const std::filesystem::path folder =
        context.folder / ("test-saves-" + std::to_string(SDL_GetPerformanceCounter()));
    std::error_code error;
    // One level only: the output folder is there already, and a folder left
    // by an earlier run must not be taken over.
    walkthroughCheck(std::filesystem::create_directory(folder, error) && !error, "Missing slot test directory");
    app.saves.setFolder(folder);
    // The codes entered in section 21 turned both on.
    game.reveal = false;
    game.immortal = false;

    constexpr int slotMissions[3] = {9, 3, 6};
    // i serves as both slot and house, and each slot gets values of its own for telling the saves
    // apart later: zoom 80, 104 and 128, and 157, 287 and 417 ticks of play.
    for (int i = 0; i < saveSlotCount; ++i) {
        app.startMission(i, slotMissions[i], false);
        app.screen = ScreenState::Battle;
        app.zoom = 80.0f + 24.0f * static_cast<float>(i);
        game.earlierTicks = 46800ull * static_cast<uint64_t>(i);
        runAppTicks(context, 157 + 130 * i);
        if (i == 0) {
            // No slot is current yet, so the quick save key opens the slot list instead of saving.
            // The other two slots are reached through the menu.
            pressKey(context, SDLK_F5);
            renderAndCapture(context, "slots-empty.bmp");
        } else {
            clickRectCentre(context, topBarMenuRect);
            clickRectCentre(context, pauseSaveRect);
        }
        // Read with the list already open. The 12 ticks that follow must not move the game, since
        // the list pauses it.
        const int tick = game.tick;
        runAppTicks(context, 12);
        walkthroughCheck(app.screen == ScreenState::SaveLoad && game.tick == tick, "Save menu is not paused");
        clickRectCentre(context, saveSlotRect(i));
        walkthroughCheck(app.screen == ScreenState::Battle && app.saves.newest() == i, "Save failed");
    }

    const int t = game.tick;
    // Takes the live game 20 ticks past the save, so the two answers can be told apart: No keeps t
    // + 20, Yes goes back to t.
    runAppTicks(context, 20);
    pressKey(context, SDLK_F9);
    clickRectCentre(context, confirmNoRect);
    walkthroughCheck(game.tick == t + 20 && app.screen == ScreenState::Battle, "Quickload cancellation");
    pressKey(context, SDLK_F9);
    clickRectCentre(context, confirmYesRect);
    // Slot 2 was saved last, with zoom 80 + 24 * 2 = 128.
    walkthroughCheck(game.tick == t && app.zoom == 128 && app.currentSlot == 2, "Quickload failed");

    clickRectCentre(context, topBarMenuRect);
    clickRectCentre(context, pauseSaveRect);
    clickRectCentre(context, saveSlotRect(0));
    renderAndCapture(context, "overwrite.bmp");
    // Slot 0 is already in use, so saving there has to ask first. Escape then declines, and the
    // save stays as it was.
    walkthroughCheck(app.screen == ScreenState::Confirm, "No overwrite prompt");

    pressKey(context, SDLK_ESCAPE);
    clickRectCentre(context, saveLoadBackRect);
    clickRectCentre(context, pauseLoadRect);
    clickRectCentre(context, saveSlotRect(1));
    clickRectCentre(context, confirmYesRect);
    // These are the values of slot 1: house 1, mission 3 and zoom 80 + 24 = 104. The game before
    // the load came from slot 2, so none of them can be left over.
    walkthroughCheck(app.screen == ScreenState::Battle && game.playerHouse == Calverin && app.zoom == 104 &&
                         game.mission == 3,
                     "Load in battle failed");

    runAppTicks(context, 78);
    pressKey(context, SDLK_F5);  // the current slot is 1 now, so it saves at once
    // No ticks are run after the quick save, so this is the tick stored in slot 1. Continue has to
    // bring it back further down.
    const int t2 = game.tick;
    clickRectCentre(context, topBarMenuRect);
    clickRectCentre(context, pauseMainMenuRect);
    clickRectCentre(context, confirmYesRect);
    app.saves.setFolder(folder);
    // Slot 2 was the newest until the quick save rewrote slot 1, which must now be the one offered
    // for continuing.
    walkthroughCheck(app.screen == ScreenState::Title && app.saves.newest() == 1, "Missing resume action");

    hidePointer(app);
    renderAndCapture(context, "title-continue.bmp");
    clickTitleItem(context, 2);
    // The click on the menu placed the pointer again, so it is hidden once more for the picture.
    hidePointer(app);
    renderAndCapture(context, "slots-filled.bmp");
    clickRectCentre(context, slotDeleteRect(1));
    clickRectCentre(context, confirmNoRect);
    walkthroughCheck(app.saves.newest() == 1, "Delete cancellation");

    clickRectCentre(context, saveLoadBackRect);
    clickTitleItem(context, 0);
    // t2 lies beyond the tick of slot 1's first save, so this also proves that the quick save
    // replaced it.
    walkthroughCheck(app.screen == ScreenState::Battle && game.playerHouse == Calverin && game.tick == t2,
                     "Continue failed");

    clickRectCentre(context, topBarMenuRect);
    clickRectCentre(context, pauseSaveRect);
    clickRectCentre(context, saveSlotRect(2));
    clickRectCentre(context, confirmYesRect);
    // Slot 2 held house 2 until now, so finding Calverin there shows that the current game was
    // written over it.
    walkthroughCheck(app.screen == ScreenState::Battle && app.saves.slots[2].house == Calverin, "Overwrite failed");

    clickRectCentre(context, topBarMenuRect);
    clickRectCentre(context, pauseLoadRect);
    for (int i = 0; i < saveSlotCount; ++i) {
        clickRectCentre(context, slotDeleteRect(i));
        clickRectCentre(context, confirmYesRect);
    }
    // The order matters: the folder is removed only once no slot is left. Since remove deletes a
    // directory only when it is empty, this also shows that the deleted saves left no files
    // behind.
    const bool removed = app.saves.newest() == -1 && std::filesystem::remove(folder, error) && !error;
    walkthroughCheck(removed, "Delete failed");
}

}  // namespace zerl
