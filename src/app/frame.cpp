/*
 * Produces one frame of the App and presents it. draw first sees to music and textures, then
 * paints from back to front: the base screen, the current screen's painter, the toast, the quit
 * prompt, the pointer and the title bar. The first battle frame is special: enterBattle makes it
 * load art, with a progress picture when there is a window, and is then cleared. Without a window
 * the frame clock, viewport, title bar and system cursor are left alone.
 */
#include "app/app.h"

#include <stdexcept>

#include "ui/opening.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr float openingMusicFrame = 410;
constexpr uint64_t loadingRedrawMs = 200;

// The battle and the screens drawn over it. draw tests the base screen, so SaveLoad opened from
// Pause counts as tall too.
bool isTallScreen(ScreenState s) {
    return s == ScreenState::Battle || s == ScreenState::BuildConsole || s == ScreenState::Pause ||
           s == ScreenState::Objectives;
}

}  // namespace

// The callback keeps a reference to next, so the caller's variable must outlive it. The interval
// is counted from the end of a redraw: finished at 1050, the next comes no sooner than 1250.
ProgressReport App::loadingProgressCallback(uint64_t& next) {
    return [this, &next](float progress) {
        if (SDL_GetTicks() < next) return;
        drawLoadingScreen(progress);
        next = SDL_GetTicks() + loadingRedrawMs;
    };
}

TrainingConsole App::trainingConsoleCallback() {
    return [this](const Game& consoleGame, int item) { drawBuildConsole(consoleGame, item, -1); };
}

void App::draw(float alpha, uint64_t* presentTime) {
    pointerDrawnByScreen = false;
    if (window) window->attachRenderer(renderer);
    if (quitPromptOpen) alpha = 0;
    if (screen == ScreenState::Title) rescanSaves();
    SDL_Window* renderWindow = SDL_GetRenderWindow(renderer);
    // Off-screen the frame clock belongs to the driver.
    if (renderWindow) frameTicks = SDL_GetTicks();

    // The battle's music is read on a thread of its own while its art is
    // prepared, and starts when the preparation is done.
    const bool preparingBattle = screen == ScreenState::Battle && enterBattle;
    if (preparingBattle) {
        audio.prefetchTrack(musicForScreen());
    } else if (screen != ScreenState::Opening) {
        audio.streamMusic(musicForScreen(), false);
    } else if (!quitPromptOpen && openingFrame(alpha) >= openingMusicFrame) {
        // Not reached while the quit prompt is open, since openQuitPrompt may have paused the
        // opening's music.
        audio.streamMusic(musicForScreen(), true);
    }
    battleTrack = rotateBattleTrack(audio, battleTrack, [](int n) { return static_cast<int>(SDL_rand(n)); });

    graphics.updateUiScale();
    const float height = viewHeight();
    if (screen == ScreenState::Briefing || screen == ScreenState::ZoomIn)
        graphics.prewarmTextures(game, cameraX, cameraY, zoom, false, height, {});
    if (screen == ScreenState::Battle) {
        if (window) clampCamera();
        if (enterBattle && window) {
            window->setTallViewport(true);
            const uint64_t start = SDL_GetTicks();
            audio.preloadGameSounds();
            uint64_t next = start;
            // viewHeight is asked again because height was taken before the viewport was made
            // tall.
            graphics.prewarmTextures(game, cameraX, cameraY, zoom, true, viewHeight(), loadingProgressCallback(next));
            // Drawing the build console once warms its art caches.
            refreshBuildMenu();
            // A toast keeps its remaining time across the loading.
            if (!message.empty() && messageExpiry > start) messageExpiry += SDL_GetTicks() - start;
        } else {
            graphics.prewarmTextures(game, cameraX, cameraY, zoom, enterBattle, height, {});
        }
        enterBattle = false;
    }
    // preparingBattle was stored before enterBattle was cleared, so it still holds for this one
    // frame.
    if (preparingBattle) audio.streamMusic(musicForScreen(), false);

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    ScreenState base = screen;
    // The order matters, because Confirm can lie over SaveLoad, which lies over another screen.
    // Confirm, SaveLoad, Pause resolves to Pause; with the two lines swapped it would stop at
    // SaveLoad and the battle behind would not be drawn.
    if (base == ScreenState::Confirm) base = screenBeforeConfirm;
    if (base == ScreenState::SaveLoad) base = screenBeforeSaveLoad;
    const bool tall = isTallScreen(base);
    if (window) window->setTallViewport(tall);
    if (tall) {
        drawBattleScreen(screen == ScreenState::Battle ? alpha : 0);
    } else if (screen == ScreenState::Opening) {
        drawOpening(graphics, openingFrame(alpha));
    } else if (base == ScreenState::Title ||
               (base == ScreenState::Password && screenBeforePassword == ScreenState::Title)) {
        drawTitleBackground(graphics);
    }

    // One painter per screen.
    switch (screen) {
        case ScreenState::Title:
            drawTitleMenu();
            break;
        case ScreenState::SaveLoad:
            drawSaveLoadScreen();
            break;
        case ScreenState::HouseSelect:
            drawHouseChoice();
            break;
        case ScreenState::Pause:
            drawPauseMenu();
            break;
        case ScreenState::Password:
            drawPasswordScreen();
            break;
        case ScreenState::HouseIntro:
        case ScreenState::Briefing:
        case ScreenState::Outcome:
        case ScreenState::Debrief:
            drawMentorScreen();
            break;
        case ScreenState::FlyOver:
            drawFlyOver(alpha);
            break;
        case ScreenState::Results:
        case ScreenState::NextPassword:
            drawResultsScreen();
            break;
        case ScreenState::Ending:
            drawEnding();
            break;
        case ScreenState::Opening:
        case ScreenState::Battle:
            break;
        case ScreenState::BuildConsole:
            drawBuildConsole(game, buildSelection, -1);
            break;
        case ScreenState::Objectives:
            drawObjectivesScreen();
            break;
        case ScreenState::Confirm:
            // The quit prompt draws the same dialog over everything below.
            if (!quitPromptOpen) drawConfirmDialog();
            break;
        case ScreenState::Training:
            training.draw(graphics, trainingConsoleCallback(), alpha);
            drawTrainingKeys();
            break;
        case ScreenState::ZoomIn:
            briefing.drawZoomIn(graphics, alpha);
            break;
    }

    if (!message.empty() && SDL_GetTicks() < messageExpiry) {
        // The box is 50 high and ends 9 above the bottom of the view: with a viewport 720 high,
        // 720 - 59 gives 661, the fixed position used otherwise.
        const float y = screen == ScreenState::Battle && window ? static_cast<float>(window->tallViewport.h) - 59 : 661;
        const SDL_FRect box{320, y, 640, 50};
        graphics.fillRect(box, 0x110907, 242);
        graphics.drawText(message, box, 21, 0xFFD57A, 0.5f, false);
    }
    if (quitPromptOpen) drawConfirmDialog();

    // Without a window there is no mouse focus to compare, so an off-screen frame counts as
    // focused and can still show the pointer.
    const bool focusHere = !renderWindow || renderWindow == SDL_GetMouseFocus();
    const bool inside = focusHere && pointerX >= 0 && pointerX < 1280 && pointerY >= 0 && pointerY < height;
    if (inside && !pointerDrawnByScreen) graphics.drawArt("menu-arrow", {pointerX - 0.5f, pointerY - 0.5f, 13, 16.5f}, 1, 0);
    if (renderWindow) {
        if (inside && SDL_CursorVisible())
            SDL_HideCursor();
        else if (!inside && !SDL_CursorVisible())
            SDL_ShowCursor();
    }

    if (window) window->drawTitleBar(graphics);

    if (!screenshotPath.empty()) {
        // The frame is read before it is presented, as the back buffer's contents are undefined
        // afterwards. Resetting the viewport lets the read cover the whole output, title bar
        // included.
        SDL_SetRenderViewport(renderer, nullptr);
        SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
        if (window) window->attachRenderer(renderer);
        bool saved = false;
        if (shot) {
            saved = SDL_SaveBMP(shot, screenshotPath.c_str());
            SDL_DestroySurface(shot);
        }
        // Cleared before the throw, so a failed screenshot does not stay requested.
        screenshotPath.clear();
        if (!saved) throw std::runtime_error(SDL_GetError());
    }

    // Taken before presenting, so a wait for vsync is not counted.
    if (presentTime) *presentTime = SDL_GetTicksNS();
    SDL_RenderPresent(renderer);
}

}  // namespace zerl
