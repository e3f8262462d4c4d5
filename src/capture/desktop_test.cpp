// The desktop test: the shell in a real hidden window with the dummy audio
// driver. The opening's picture against its music through a stall, a modal
// resize and the quit prompt; clicks in the caption, the letterbox bars and
// the title keys at three window sizes; the Continue key; the music from
// the briefing into the battle; the pause and quit keys; a unit selection
// and the tall battle layout; a pending confirmation under Alt+F4.
#include <SDL3/SDL.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/test_drivers.h"
#include "capture/window_input.h"

namespace zerl {

namespace {

// The click targets here are in layout units, which clickLayoutInWindow maps to the window, so
// they hold at different window sizes. The two prompt keys lie evenly about x 640.
constexpr float promptNoX = 517.5f;
constexpr float promptYesX = 762.5f;
constexpr float promptKeysY = 419;
constexpr float titleKeysY = 662;
constexpr float menuKeyX = 61.5f;
constexpr float topBarKeysY = 31.5f;
constexpr float buildKeyX = 210;
constexpr float consoleBackX = 747;
constexpr float consoleBackY = 612.5f;
constexpr float mentorMainKeyX = 1008;
constexpr float mentorMainKeyY = 606;
constexpr float pauseResumeX = 640;
constexpr float pauseResumeY = 207.5f;
constexpr float pauseLoadX = 774;
constexpr float pauseLoadY = 254.5f;
constexpr float slotRowX = 640;
constexpr float firstSlotRowY = 245;
// The cell where testTank expects the player's HeavyTank once the mission has started.
constexpr Cell testCell{11, 30};
constexpr int transitionTrack = 7;

struct WindowSize {
    int width;
    int height;
    const char* name;
    const char* continueShot;
};
// The first size is narrower in shape than the last and the second wider, so the bars fall in
// different places; checkTitleAtThreeSizes clicks in them for those two.
constexpr WindowSize testSizes[] = {
    {800, 600, "narrow.bmp", "continue-narrow.bmp"},
    {1226, 580, "wide.bmp", "continue-wide.bmp"},
    {1280, 760, "normal.bmp", "continue.bmp"},
};

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

void check(bool passed, const char* text) {
    if (!passed) fail(text);
}

// Drives the app the way a user would and reads back its state. width and height hold the window
// size at the start of the test; resize does not update them, so they serve to restore the window,
// and clickClose needs the window at that size.
struct Desktop {
    App& app;
    std::filesystem::path folder;
    SDL_Window* window;
    int width = 0;
    int height = 0;

    void frame() { app.draw(0, nullptr); }

    void screenshot(const char* name) {
        // The path is set before the frame is drawn, so it applies to that very frame.
        app.screenshotPath = folder / name;
        frame();
    }

    // Resizes and waits for the window system; the next frame lays out the
    // canvas for the new size.
    void resize(int w, int h) {
        SDL_SetWindowSize(window, w, h);
        SDL_SyncWindow(window);
        SDL_PumpEvents();
    }

    // Fails if the window system grants another size, since the click positions and pictures would
    // then belong to a different layout.
    void resizeExactly(int w, int h) {
        resize(w, h);
        int actualW = 0;
        int actualH = 0;
        SDL_GetWindowSize(window, &actualW, &actualH);
        check(actualW == w && actualH == h, "Unexpected window dimensions");
    }

    // Without a music stream the answer is false, and musicPlaying is false as well, so silence
    // for lack of a stream passes neither check.
    bool musicPaused() const {
        return app.audio.streams[musicSlot] && app.audio.output.paused && app.audio.output.paused(musicSlot);
    }
    bool musicPlaying() const { return app.audio.streams[musicSlot] && !musicPaused(); }
    int musicQueued() const {
        return app.audio.streams[musicSlot] && app.audio.output.queued ? app.audio.output.queued(musicSlot) : 0;
    }

    void clickClose() { clickWindowPoint(app, static_cast<float>(width) - 19, 19); }
    void clickPromptNo() { clickLayoutInWindow(app, promptNoX, promptKeysY); }

    // Rescans first, so that the count follows the save files: Continue adds a sixth key when
    // there is a save.
    int titleKeyCount() {
        app.rescanSaves();
        return app.saves.newest() >= 0 ? 6 : 5;
    }
    // The k-th of the shown title keys, centred 192 apart about x 640.
    void clickTitleKey(int k) {
        // With five keys, key 0 lies at (0 - 2) * 192 + 640 = 256 and key 4 at 1024; with six, the
        // last one moves out to 1120. The count has to match what is shown, or the click lands
        // beside the key.
        const int n = titleKeyCount();
        clickLayoutInWindow(app, (static_cast<float>(k) - static_cast<float>(n - 1) / 2.0f) * 192.0f + 640.0f,
                            titleKeysY);
    }
    void clickTitleQuit() { clickTitleKey(titleKeyCount() - 1); }

    void clickCell(Cell cell) {
        const SDL_FPoint at = cellLayoutPoint(app, cell);
        clickLayoutInWindow(app, at.x, at.y);
    }

    void rightClickAt(float x, float y) {
        sendWindowButton(app, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT, x, y);
        sendWindowButton(app, SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_RIGHT, x, y);
    }

    // Hands the event straight to the app instead of going through SDL's queue, so its effect can
    // be checked as soon as the call returns.
    void pressAltF4() {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = renderWindowId(app);
        e.key.key = SDLK_F4;
        e.key.mod = SDL_KMOD_LALT;
        e.key.down = true;
        app.handleEvent(e, 0);
    }
    void pressKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = renderWindowId(app);
        e.key.key = key;
        e.key.down = true;
        app.handleEvent(e, 0);
    }
};

void checkOpeningAgainstAudio(Desktop& d) {
    App& app = d.app;
    app.screen = ScreenState::Opening;
    app.openingTicks = 30;
    d.screenshot("opening.bmp");

    // Close must ask before leaving and must not pass as a click that skips the opening; answering
    // No has to lead back to the same screen.
    d.clickClose();
    check(app.quitPromptOpen && app.screen == ScreenState::Opening, "Close skipped the opening");
    d.clickPromptNo();
    check(!app.quitPromptOpen && app.screen == ScreenState::Opening, "Could not return to opening");

    // Far enough in for the opening's music to start.
    app.openingTicks = 100;
    d.frame();
    check(d.musicQueued() >= 1, "Missing opening soundtrack");
    const float beforeStall = app.openingFrame(0);
    // No frame is drawn and no tick runs during the wait, so the picture can only move on by
    // following the audio clock. In 400 ms it must gain more than 12 frames.
    SDL_Delay(400);
    check(app.openingFrame(0) > beforeStall + 12, "Opening did not follow audio during a stall");

    // Linux has no blocking modal loop; the App hears of one as Windows
    // would tell it around a move or resize.
    app.modalLoopBegan();
    check(d.musicPaused(), "Opening playing during modal resize");
    const float beforeResize = app.openingFrame(0);
    SDL_Delay(330);
    d.resize(850, 590);
    app.modalLoopEnded();
    // Exact equality is meant: with the music paused, neither the 330 ms wait nor the resize may
    // shift the picture at all.
    check(app.openingFrame(0) == beforeResize, "Audio advanced during resize");
    d.resize(d.width, d.height);
    d.frame();
    check(d.musicPlaying(), "Opening did not resume");

    app.openQuitPrompt();
    // The frame after opening or leaving the prompt is what gives the app a chance to pause or
    // resume the music, so it comes before each check.
    d.frame();
    check(d.musicPaused(), "Opening did not pause for exit");
    app.back();
    d.frame();
    check(d.musicPlaying(), "Exit cancellation left opening paused");

    clickWindowPoint(app, static_cast<float>(d.width / 2), static_cast<float>(d.height / 2));
    check(app.screen == ScreenState::Title, "Opening skip failed");
    d.screenshot("title.bmp");
    check(app.audio.openingBytes == 0, "Skipped intro still playing");
}

void checkTitleAtThreeSizes(Desktop& d) {
    App& app = d.app;
    d.clickTitleQuit();
    check(app.quitPromptOpen && app.running, "Missing title prompt");
    d.screenshot("confirm.bmp");
    d.clickPromptNo();
    check(!app.quitPromptOpen && app.running, "Close cancellation failed");

    for (const WindowSize& size : testSizes) {
        d.resizeExactly(size.width, size.height);
        d.screenshot(size.name);
        d.clickTitleKey(0);  // NewGame while there is no save
        check(app.screen == ScreenState::HouseSelect, "Title controls misaligned");
        // The house choice is drawn before the bar is clicked, as a player sees it.
        d.frame();
        // These clicks fall at (400, 588) in the first size and (10, 290) in the second. A right
        // click that got through could leave the house choice, which is why the screen is checked
        // again.
        if (size.width == 800) d.rightClickAt(400, static_cast<float>(size.height - 12));
        if (size.width == 1226) d.rightClickAt(10, static_cast<float>(size.height / 2));
        check(app.screen == ScreenState::HouseSelect, "Letterbox click reached the game");
        // Returns to the title, so the next size starts from the same screen.
        app.back();
        d.frame();
    }
}

void checkContinue(Desktop& d) {
    App& app = d.app;
    // Uses a save folder inside the test's own output, so the saves made here stay apart from the
    // player's. Slot 0 is filled now and loaded again in checkPendingConfirmation.
    app.saves.setFolder(d.folder / "menu-test-saves");
    app.game.loadScenario(Morvathen, 9);
    const View view{11, 27, app.zoom, static_cast<uint32_t>(app.battleTrack)};
    const bool saved = app.saves.save(0, app.game, view);
    app.saves.refresh();
    check(saved && app.saves.newest() >= 0, "Missing Continue button");
    for (const WindowSize& size : testSizes) {
        d.resizeExactly(size.width, size.height);
        d.screenshot(size.continueShot);
    }
    // The sixth key has shifted the quit key, so this also shows that the wider row still takes
    // clicks in the right place.
    d.clickTitleQuit();
    check(app.quitPromptOpen && app.running, "Exit with Continue visible");
    d.clickPromptNo();
}

void checkMusicIntoBattle(Desktop& d) {
    App& app = d.app;
    app.startMission(Morvathen, 9, false);
    d.frame();
    app.briefing.skipToEnd();
    clickLayoutInWindow(app, mentorMainKeyX, mentorMainKeyY);
    d.frame();
    check(app.screen == ScreenState::ZoomIn && app.audio.currentTrack == transitionTrack && d.musicQueued() > 0,
          "Transition music missing");
    // Lets some of the queued music play, so the checks below show that enough was queued to last
    // through the zoom.
    SDL_Delay(100);
    // The zoom runs its whole length; the ticks alone never refill the music.
    for (int i = 0; i < zoomInEndTicks && app.screen == ScreenState::ZoomIn; ++i) {
        app.tick();
        // Also holds after the tick that ends the zoom: the battle track is not taken up until the
        // next frame is drawn, which is the one for battle.bmp.
        check(app.audio.currentTrack == transitionTrack && d.musicQueued() > 0, "Transition music stopped during zoom");
    }
    d.screenshot("battle.bmp");
    check(app.screen == ScreenState::Battle &&
              app.audio.currentTrack == app.audio.battleTracks[static_cast<size_t>(app.battleTrack)],
          "Battle playlist did not resume");
}

void checkPauseAndQuit(Desktop& d) {
    App& app = d.app;
    clickLayoutInWindow(app, menuKeyX, topBarKeysY);
    check(app.screen == ScreenState::Pause, "Pause button misaligned");
    d.frame();
    clickLayoutInWindow(app, pauseResumeX, pauseResumeY);
    d.frame();
    d.clickClose();
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    // A second request to close, this time as a quit event, arrives while the prompt is already
    // open; it must neither dismiss the prompt nor end the app.
    app.handleEvent(quit, 0);
    const int tick = app.game.tick;
    // The app still ticks under the prompt, but the game's own tick count must stand still. After
    // Escape, one app tick must advance it by exactly one.
    app.tick();
    check(app.quitPromptOpen && app.screen == ScreenState::Battle && app.game.tick == tick, "Close must pause");
    d.screenshot("quit.bmp");
    d.pressKey(SDLK_ESCAPE);
    app.tick();
    check(!app.quitPromptOpen && app.game.tick == tick + 1, "Could not resume");
}

// Returns the entity index, or -1 when the cell is empty or holds a structure or another type of
// unit.
int testTank(const App& app) {
    const int at = app.game.entityAt(testCell, false);
    if (!app.game.isValidEntity(at)) return -1;
    const Entity& e = app.game.entities[static_cast<size_t>(at)];
    return !e.isStructure && e.type == HeavyTank ? at : -1;
}

void checkTankSelection(Desktop& d) {
    App& app = d.app;
    const int tank = testTank(app);
    check(tank >= 0, "Missing Morvathen tank");
    d.frame();
    d.clickCell(testCell);
    check(app.game.selected == tank, "Tank selection failed");
    d.rightClickAt(static_cast<float>(d.width / 2), static_cast<float>(d.height / 2));
    // The right click must only drop the selection. A target other than -1 would mean that it was
    // also taken as an order for the tank.
    check(app.game.selected == -1 && app.game.entities[static_cast<size_t>(tank)].target == -1,
          "Tank selection not cleared");
}

void checkTallBattle(Desktop& d) {
    App& app = d.app;
    d.resize(800, 600);
    d.screenshot("battle-tall.bmp");
    const float bar = app.window->uiScale * titleBarUnits;
    // The top edge of the layout should meet the lower edge of the caption, with one pixel allowed
    // for rounding.
    const SDL_FPoint top = layoutToWindow(app, 640, 0);
    check(std::fabs(top.y - bar) <= 1, "Gap below caption");

    // The tank again, now in the taller view; the frame clamps the camera
    // before the cell's point is taken.
    const int tank = testTank(app);
    // Half a cell is added to aim at the middle of the cell: (11, 30) gives a camera at (11.5,
    // 30.5).
    app.cameraX = static_cast<float>(testCell.x) + 0.5f;
    app.cameraY = static_cast<float>(testCell.y) + 0.5f;
    d.frame();
    d.clickCell(testCell);
    check(tank >= 0 && app.game.selected == tank, "Tall battle input misaligned");
    d.rightClickAt(400, 300);

    clickLayoutInWindow(app, buildKeyX, topBarKeysY);
    check(app.screen == ScreenState::BuildConsole, "Build button misaligned");
    d.screenshot("menu-tall.bmp");
    clickLayoutInWindow(app, consoleBackX, consoleBackY);
    check(app.screen == ScreenState::Battle, "Build menu misaligned");

    d.frame();  // the radar sits where this view height puts it
    const float n = static_cast<float>(app.game.mapSize);
    clickLayoutInWindow(app, app.radarRect.x + app.radarRect.w * 0.5f, app.radarRect.y + app.radarRect.h * 0.5f);
    // A click in the middle of the radar must centre the camera on the map, at half its size on
    // both axes; the tolerance absorbs rounding in the click's way through window coordinates.
    check(std::fabs(app.cameraX - n / 2) <= 0.01f && std::fabs(app.cameraY - n / 2) <= 0.01f, "Tall radar misaligned");
}

void checkPendingConfirmation(Desktop& d) {
    App& app = d.app;
    d.resize(d.width, d.height);
    d.frame();
    clickLayoutInWindow(app, menuKeyX, topBarKeysY);
    d.frame();
    clickLayoutInWindow(app, pauseLoadX, pauseLoadY);
    d.frame();
    // The slot saved for the Continue key: loading it must be confirmed.
    clickLayoutInWindow(app, slotRowX, firstSlotRowY);
    d.frame();
    // Raises the quit prompt on top of the unanswered load question. Answering No must bring back
    // that question, not the battle or the pause menu.
    d.pressAltF4();
    check(app.quitPromptOpen, "Missing Alt+F4 prompt");
    d.frame();
    d.clickPromptNo();
    check(!app.quitPromptOpen && app.screen == ScreenState::Confirm, "Lost pending confirmation");
    d.frame();
    clickLayoutInWindow(app, pauseResumeX, pauseResumeY);
    d.frame();
    d.pressAltF4();
    d.frame();
    clickLayoutInWindow(app, promptYesX, promptKeysY);
    // Yes is the one answer here that ends the app, so this check has to come last.
    check(!app.running, "Could not exit");
}

}  // namespace

// The order matters. The title check expects no save yet, checkContinue makes the one that the
// last check loads, and checkMusicIntoBattle starts the mission that the checks after it play in.
// A failed check throws and ends the test.
void runDesktopTest(App& app, const std::filesystem::path& folder) {
    SDL_Window* window = SDL_GetRenderWindow(app.renderer);
    if (!window || !app.window) throw std::runtime_error("The desktop test needs a window");
    Desktop d{app, folder, window};
    SDL_GetWindowSize(window, &d.width, &d.height);

    checkOpeningAgainstAudio(d);
    checkTitleAtThreeSizes(d);
    checkContinue(d);
    checkMusicIntoBattle(d);
    checkPauseAndQuit(d);
    checkTankSelection(d);
    checkTallBattle(d);
    checkPendingConfirmation(d);

    // Reached only when no check has thrown, so the line on stdout stands for a full pass.
    std::fputs("Opening sync, resizing, input, unit deselection and confirmations passed\n", stdout);
    std::fflush(stdout);
}

}  // namespace zerl
