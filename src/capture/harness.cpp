/*
 * Drives an App without a real user and writes what it draws to BMP files. Clicks given as layout
 * points or map cells are scaled to surface pixels, then handed to App::handleEvent directly
 * instead of through SDL's event queue. Captures pass a file name filter unless they are forced.
 */
#include "capture/harness.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "app/app.h"

namespace zerl {

namespace {

// Surface pixels of the capture surface; without one, the renderer's output.
SDL_Point targetSize(const CaptureContext& context) {
    if (context.capture) return {context.capture->w, context.capture->h};
    SDL_Point size{1280, 720};
    SDL_GetCurrentRenderOutputSize(context.app.renderer, &size.x, &size.y);
    return size;
}

void sendMouseButton(App& app, SDL_EventType type, Uint8 button, SDL_FPoint at) {
    SDL_Event e;
    // SDL_Event is a union, so zeroing all of it keeps stray bytes out of the fields that are not
    // set here.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.button = button;
    e.button.x = at.x;
    e.button.y = at.y;
    app.handleEvent(e, 0);
}

}  // namespace

bool captureNameAllowed(std::string_view fileName) {
    const char* prefix = SDL_getenv("QUESSAR_CAPTURE_PREFIX");
    if (!prefix) return true;
    const std::string_view wanted(prefix);
    // With the prefix "hud", "hud.bmp" passes and "0-1.bmp" does not.
    return fileName.size() >= wanted.size() && fileName.substr(0, wanted.size()) == wanted;
}

void saveCaptureBmp(SDL_Surface* surface, const std::filesystem::path& path, bool force) {
    const std::string narrow = path.string();
    if (!force) {
        // A backslash ends a folder name as well as a slash.
        const size_t cut = narrow.find_last_of("\\/");
        const std::string_view name = cut == std::string::npos ? std::string_view(narrow)
                                                                : std::string_view(narrow).substr(cut + 1);
        // A capture that is held back returns quietly, so the caller cannot tell it from a written
        // one.
        if (!captureNameAllowed(name)) return;
    }
    if (!SDL_SaveBMP(surface, narrow.c_str())) throw std::runtime_error(SDL_GetError());
}

void renderAndCapture(CaptureContext& context, std::string_view name) {
    // The frame is drawn even when the filter then skips the file.
    context.app.draw(0, nullptr);
    saveCaptureBmp(context.capture, context.folder / name, false);
}

SDL_FPoint layoutToSurface(const CaptureContext& context, float x, float y) {
    const SDL_Point size = targetSize(context);
    // On a 2560 x 1440 surface the layout point (640, 388) becomes (1280, 776).
    return {static_cast<float>(size.x) * x / 1280.0f, static_cast<float>(size.y) * y / 720.0f};
}

void clickLayoutPoint(CaptureContext& context, float x, float y) {
    const SDL_FPoint at = layoutToSurface(context, x, y);
    sendMouseButton(context.app, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, at);
    sendMouseButton(context.app, SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_LEFT, at);
}

void clickRectCentre(CaptureContext& context, const SDL_FRect& rect) {
    clickLayoutPoint(context, rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
}

SDL_FPoint mapCellLayoutPoint(const App& app, Cell cell) {
    // The camera's position maps to layout point (640, 388). With the camera at (16, 31) and a
    // zoom of 40, cell (15, 30) gives (620, 368). Nothing is clamped, so a cell out of view gives
    // a point off the layout.
    return {(static_cast<float>(cell.x) + 0.5f - app.cameraX) * app.zoom + 640.0f,
            (static_cast<float>(cell.y) + 0.5f - app.cameraY) * app.zoom + 388.0f};
}

void clickMapCell(CaptureContext& context, Cell cell) {
    const SDL_FPoint at = mapCellLayoutPoint(context.app, cell);
    clickLayoutPoint(context, at.x, at.y);
}

void rightPressAtCentre(CaptureContext& context) {
    const SDL_Point size = targetSize(context);
    // The point is already in surface pixels, so it must not go through layoutToSurface.
    sendMouseButton(context.app, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_RIGHT,
                    {static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f});
}

void pressKey(CaptureContext& context, SDL_Keycode key) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_KEY_DOWN;
    // Only the keycode is filled in; scancode, modifiers and repeat stay zero.
    e.key.key = key;
    context.app.handleEvent(e, 0);
}

void runAppTicks(CaptureContext& context, int n) {
    // Ticks run without drawing, and a count of zero or less does nothing.
    for (int i = 0; i < n; ++i) context.app.tick();
}

}  // namespace zerl
