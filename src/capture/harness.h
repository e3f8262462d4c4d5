#pragma once
// What every capture and test driver shares: the capture context, the capture
// writer with its name filter, and synthetic input fed straight into the App.
// Positions are in 1280 x 720 layout units; the helpers scale them to the
// capture surface's pixels themselves.

#include <SDL3/SDL.h>

#include <filesystem>
#include <string_view>

#include "sim/cells.h"

namespace zerl {

struct App;

// Held by a driver for its run; it owns none of these.
struct CaptureContext {
    App& app;
    SDL_Surface* capture = nullptr;  // none where a driver draws into a hidden window
    std::filesystem::path folder;
};

// True when "QUESSAR_CAPTURE_PREFIX" (read afresh) lets a capture of this file
// name be written; an unset or empty variable lets every name through.
bool captureNameAllowed(std::string_view fileName);

// Writes the surface as a BMP unless the name filter holds it back; forced
// captures ignore the filter. A failed write throws SDL's error text.
void saveCaptureBmp(SDL_Surface* surface, const std::filesystem::path& path, bool force);

// One frame drawn and presented, then captured as folder / name.
void renderAndCapture(CaptureContext& context, std::string_view name);

// A layout point in the capture surface's pixels (w * x / 1280, h * y / 720).
SDL_FPoint layoutToSurface(const CaptureContext& context, float x, float y);

// A left press and release at one point.
void clickLayoutPoint(CaptureContext& context, float x, float y);
void clickRectCentre(CaptureContext& context, const SDL_FRect& rect);
// The centre of the cell on the window-less battlefield view, as the camera
// stands at the call.
SDL_FPoint mapCellLayoutPoint(const App& app, Cell cell);
void clickMapCell(CaptureContext& context, Cell cell);
// A right press at the surface's centre; no release follows.
void rightPressAtCentre(CaptureContext& context);
// A key press; no release follows.
void pressKey(CaptureContext& context, SDL_Keycode key);
void runAppTicks(CaptureContext& context, int n);

}  // namespace zerl
