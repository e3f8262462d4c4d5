// The window-input helpers of the window modes, on an App with a real
// (dummy-driver) window: layout points must come back to the App as the same
// layout points through the window's layout, whatever the window's size and
// whether the battle's tall view is on, and the caption and map helpers must
// hit what they aim at.
#include "capture/window_input.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "capture/battle_benchmark.h"

namespace zerl {
namespace {

// Fixture that owns a hidden chain of dependencies: video must start first, then the window, then
// its renderer, and the App comes last because it is built on the renderer and on the address of
// record. TearDown takes the chain down in reverse.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping comes before SDL starts. TearDown still runs after a skip or a failed ASSERT
        // here, which is why it tests the renderer and the window for null.
        const std::string missing = testing::missingGameFile();
        if (!missing.empty()) GTEST_SKIP() << "the build has not made " << missing << " yet";
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        sdlWindow = record.create({});
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        renderer = SDL_CreateRenderer(sdlWindow, nullptr);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        app = std::make_unique<App>(renderer, testing::gameFolder, true, &record);
    }
    void TearDown() override {
        // The App was given the renderer and record, so it must be gone before the renderer and
        // the window are destroyed.
        app.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (sdlWindow) SDL_DestroyWindow(sdlWindow);
        SDL_Quit();
    }

    // The window at a size, laid out as a frame would, with the viewport the
    // App's input uses for the screen.
    void showAt(int width, int height, ScreenState screen) {
        SDL_SetWindowSize(sdlWindow, width, height);
        // A resize is only a request on some platforms. Waiting for it and pumping its events lets
        // attachRenderer below lay out the new size, not the old one.
        SDL_SyncWindow(sdlWindow);
        SDL_PumpEvents();
        app->screen = screen;
        record.attachRenderer(renderer);
        // Only the battle uses the tall view; on the title the flag is cleared again, so cases can
        // follow each other in either order.
        record.setTallViewport(screen == ScreenState::Battle);
    }

    void startBattle() {
        app->game.loadScenario(Morvathen, 9);
        showAt(1280, 760, ScreenState::Battle);
    }

    Window record;
    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<App> app;
};

TEST_F(WindowInput, LayoutPointsReachTheAppUnchangedAtEverySize) {
    app->game.loadScenario(Morvathen, 9);
    struct Case {
        int width;
        int height;
        ScreenState screen;
    };
    // The shapes matter more than the sizes: 1226x580 is wider than 1280x760 in proportion,
    // 800x600 and 1000x900 are taller, so spare room falls on different sides.
    const Case cases[] = {{1280, 760, ScreenState::Title},  {800, 600, ScreenState::Title},
                          {1226, 580, ScreenState::Title},  {800, 600, ScreenState::Battle},
                          {1226, 580, ScreenState::Battle}, {1000, 900, ScreenState::Battle}};
    for (const Case& c : cases) {
        showAt(c.width, c.height, c.screen);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(sdlWindow, &w, &h);
        // Without the requested size the points below would be checked against another layout than
        // the case names, so the test stops here.
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        for (const SDL_FPoint p : {SDL_FPoint{100, 200}, SDL_FPoint{1180, 650}, SDL_FPoint{640, 388}}) {
            injectMouse(*app, SDL_EVENT_MOUSE_MOTION, p.x, p.y);
            // The point goes from layout to window units and back in floating point, so a
            // hundredth of a unit is allowed for rounding.
            EXPECT_NEAR(app->pointerX, p.x, 0.01) << c.width << "x" << c.height;
            EXPECT_NEAR(app->pointerY, p.y, 0.01) << c.width << "x" << c.height;
        }
    }
}

TEST_F(WindowInput, EventsCarryTheRenderWindowsId) {
    EXPECT_EQ(renderWindowId(*app), SDL_GetWindowID(sdlWindow));
    EXPECT_NE(renderWindowId(*app), 0u);
}

TEST_F(WindowInput, TheCloseCaptionOpensTheQuitPrompt) {
    showAt(1280, 760, ScreenState::Title);
    // This click is in window units, 19 in from the right and top edges; the prompt's key below is
    // given in layout units instead.
    clickWindowPoint(*app, 1280 - 19, 19);
    EXPECT_TRUE(app->quitPromptOpen);
    EXPECT_EQ(app->screen, ScreenState::Title);
    // The prompt's no key, given in layout units.
    clickLayoutInWindow(*app, 517.5f, 419);
    EXPECT_FALSE(app->quitPromptOpen);
}

TEST_F(WindowInput, TheCellPointLiesInItsCellInTheTallView) {
    startBattle();
    for (const int height : {760, 600}) {
        showAt(height == 760 ? 1280 : 800, height, ScreenState::Battle);
        for (const float zoom : {48.0f, 104.0f, 160.0f}) {
            app->zoom = zoom;
            // The camera is set again for each zoom because the clamp may have moved it on the
            // previous pass.
            app->cameraX = 20;
            app->cameraY = 30;
            app->clampCamera();
            for (const Cell c : {Cell{11, 30}, Cell{19, 29}, Cell{22, 31}}) {
                const SDL_FPoint at = cellLayoutPoint(*app, c);
                const Cell hit = app->cellAtScreen(at.x, at.y);
                EXPECT_EQ(hit.x, c.x) << "zoom " << zoom << " height " << height;
                EXPECT_EQ(hit.y, c.y) << "zoom " << zoom << " height " << height;
            }
        }
    }
}

TEST_F(WindowInput, OneWheelEventAtTheViewCentreTurnsTheZoomAlone) {
    startBattle();
    app->zoom = 48;
    app->cameraX = 30;
    app->cameraY = 30;
    app->clampCamera();
    for (int target : benchmarkZooms) {
        // The camera is read anew before each wheel event, so the tolerance applies to one zoom
        // step and small errors do not add up over the targets.
        const float x = app->cameraX;
        const float y = app->cameraY;
        injectMouse(*app, SDL_EVENT_MOUSE_MOTION, 640, app->viewCentreY());
        injectWheel(*app, zoomNotches(app->zoom, static_cast<float>(target)), 640, app->viewCentreY());
        EXPECT_EQ(app->zoom, static_cast<float>(target));
        EXPECT_NEAR(app->cameraX, x, 1e-4) << target;
        EXPECT_NEAR(app->cameraY, y, 1e-4) << target;
    }
}

TEST_F(WindowInput, ABenchmarkDragPansTheBattleAndEndsWithoutAClick) {
    startBattle();
    app->zoom = 104;
    app->cameraX = 32;
    app->cameraY = 32;
    app->clampCamera();
    const float startX = app->cameraX;
    const int frames = benchmarkDragFrames(0);
    const SDL_FPoint press = benchmarkDragPoint(1, 0, frames);
    injectMouse(*app, SDL_EVENT_MOUSE_BUTTON_DOWN, press.x, press.y);
    for (int j = 1; j <= frames; ++j) {
        const SDL_FPoint to = benchmarkDragPoint(1, j, frames);
        injectMouse(*app, SDL_EVENT_MOUSE_MOTION, to.x, to.y);
        // Checked from the first motion on, so the first step alone must already take the pointer
        // past the distance that starts a drag.
        ASSERT_TRUE(app->dragging) << j;
    }
    const SDL_FPoint release = benchmarkDragPoint(1, frames, frames);
    injectMouse(*app, SDL_EVENT_MOUSE_BUTTON_UP, release.x, release.y);
    EXPECT_FALSE(app->dragging);
    EXPECT_FALSE(app->leftDown);
    // A release taken for a click could have selected whatever lies under the pointer; -1 means
    // that nothing is selected.
    EXPECT_EQ(app->game.selected, -1);
    // The pointer moved 880 units to the left, less the 8 before the drag began.
    EXPECT_GT(app->cameraX, startX + 8);
}

}  // namespace
}  // namespace zerl
