/*
 * Runs the interactive session: each pass reads the clock once for its ticks, hands queued events
 * to the App, runs the ticks owed at that time and draws one frame between ticks.
 */
#include "app/main_loop.h"

#include <SDL3/SDL.h>

#include "app/app.h"

namespace zerl {

float MainLoopClock::beginPass(uint64_t now) {
    // After a stall of 1000 ms, last moves up to now - 250, so five ticks run and the other 750 ms
    // are dropped.
    if (now - last > maxBacklogMs) last = now - maxBacklogMs;
    return alpha(now);
}

bool MainLoopClock::takeTick(uint64_t now) {
    if (now - last < tickMs) return false;
    // Adding 50 instead of jumping to now keeps the remainder: 120 ms owed gives two ticks and an
    // alpha of 0.4.
    last += tickMs;
    return true;
}

float MainLoopClock::alpha(uint64_t now) const { return static_cast<float>(now - last) * 20.0f / 1000.0f; }

void runMainLoop(App& app, bool vsyncOk) {
    MainLoopClock clock{SDL_GetTicks()};
    while (app.running) {
        const uint64_t now = SDL_GetTicks();
        const float eventAlpha = clock.beginPass(now);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const SDL_Event copy = event;
            app.handleEvent(copy, eventAlpha);
        }
        if (app.window) app.window->finishMovedDoubleClick(SDL_GetTicksNS());
        while (clock.takeTick(now)) app.tick();
        const bool preparing = app.screen == ScreenState::Battle && app.enterBattle;
        app.draw(clock.alpha(now), nullptr);
        // The frame that prepared the battle's art leaves no backlog behind.
        if (preparing) clock.last = SDL_GetTicks();
        const bool minimized =
            app.window && app.window->window && (SDL_GetWindowFlags(app.window->window) & SDL_WINDOW_MINIMIZED) != 0;
        if (!vsyncOk || minimized) SDL_Delay(8);
    }
}

}  // namespace zerl
