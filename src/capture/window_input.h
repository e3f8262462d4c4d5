#pragma once
// Synthetic mouse input for the modes that run in a real window. Layout
// points go through the renderer's current mapping into window coordinates,
// and every event carries the render window's id, as the window's own events
// do; each event goes straight to App::handleEvent with alpha 0.

#include <SDL3/SDL.h>

#include "sim/cells.h"

namespace zerl {

struct App;

// The window point of a layout point under the renderer's current viewport
// and scale; a failed conversion throws SDL's error text.
SDL_FPoint layoutToWindow(const App& app, float x, float y);

// The id of the window the App's renderer draws to, 0 without one.
SDL_WindowID renderWindowId(const App& app);

// A motion (left-button mask held) or a button-1 event of the given type at
// a layout point.
void injectMouse(App& app, Uint32 eventType, float x, float y);

// One wheel event of the given notches with the mouse at a layout point.
void injectWheel(App& app, float notches, float x, float y);

// A button press or release at a window point, one click.
void sendWindowButton(App& app, Uint32 eventType, Uint8 button, float x, float y);

// A left press and release at a window point.
void clickWindowPoint(App& app, float x, float y);

// clickWindowPoint at the window point of a layout point.
void clickLayoutInWindow(App& app, float x, float y);

// The layout point at the middle of a map cell in the battle view, on the
// pixel centre: ((cx + 0.5 - cameraX) * zoom + 640.5, (cy + 0.5 - cameraY) *
// zoom + view centre + 0.5).
SDL_FPoint cellLayoutPoint(const App& app, Cell cell);

}  // namespace zerl
