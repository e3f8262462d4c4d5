/*
 * Builds SDL mouse events by hand and passes them to the App as if the window had sent them.
 * Layout points go through layoutToWindow first, while the window-point helpers take their
 * coordinates as given. A click is a press followed by a release, handled one after the other
 * before the call returns.
 */
#include "capture/window_input.h"

#include <stdexcept>

#include "app/app.h"

namespace zerl {

SDL_FPoint layoutToWindow(const App& app, float x, float y) {
    SDL_FPoint point{0, 0};
    if (!SDL_RenderCoordinatesToWindow(app.renderer, x, y, &point.x, &point.y)) throw std::runtime_error(SDL_GetError());
    return point;
}

SDL_WindowID renderWindowId(const App& app) {
    SDL_Window* window = SDL_GetRenderWindow(app.renderer);
    // SDL_GetRenderWindow gives null for a renderer without a window.
    return window ? SDL_GetWindowID(window) : 0;
}

void injectMouse(App& app, Uint32 eventType, float x, float y) {
    const SDL_FPoint at = layoutToWindow(app, x, y);
    SDL_Event e{};
    e.type = eventType;
    // SDL_Event is a union, so just the member that belongs to the type is filled; a type other
    // than motion is taken as a button event.
    if (eventType == SDL_EVENT_MOUSE_MOTION) {
        e.motion.windowID = renderWindowId(app);
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = at.x;
        e.motion.y = at.y;
    } else {
        e.button.windowID = renderWindowId(app);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    app.handleEvent(e, 0);
}

void injectWheel(App& app, float notches, float x, float y) {
    const SDL_FPoint at = layoutToWindow(app, x, y);
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.windowID = renderWindowId(app);
    e.wheel.y = notches;
    e.wheel.mouse_x = at.x;
    e.wheel.mouse_y = at.y;
    app.handleEvent(e, 0);
}

void sendWindowButton(App& app, Uint32 eventType, Uint8 button, float x, float y) {
    SDL_Event e{};
    e.type = eventType;
    e.button.windowID = renderWindowId(app);
    e.button.button = button;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    app.handleEvent(e, 0);
}

void clickWindowPoint(App& app, float x, float y) {
    sendWindowButton(app, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, x, y);
    sendWindowButton(app, SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_LEFT, x, y);
}

void clickLayoutInWindow(App& app, float x, float y) {
    // Converted once, so press and release share one window point even if the press changes the
    // mapping.
    const SDL_FPoint at = layoutToWindow(app, x, y);
    clickWindowPoint(app, at.x, at.y);
}

SDL_FPoint cellLayoutPoint(const App& app, Cell cell) {
    // With cameraX 24.5 and zoom 160, cell x 24 gives 0 * 160 + 640.5 = 640.5.
    return {(static_cast<float>(cell.x) + 0.5f - app.cameraX) * app.zoom + 640.5f,
            (static_cast<float>(cell.y) + 0.5f - app.cameraY) * app.zoom + app.viewCentreY() + 0.5f};
}

}  // namespace zerl
