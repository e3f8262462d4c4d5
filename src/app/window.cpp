/*
 * Runs the borderless main window: its saved size, its scaling, the game's place inside it and the
 * behaviour of its title bar. create opens the window hidden and showAndRaise reveals it. Input
 * takes two paths: an event watch lets notePress count presses on the bar, and handleEvent later
 * turns the same events into actions through respondTo. The hit test tells SDL which parts drag or
 * resize. A double click caught up in a window move is held back until finishMovedDoubleClick,
 * called on every loop pass, completes it.
 */
#include "app/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "data/plain_file.h"
#include "data/save_store.h"

namespace zerl {

namespace {

constexpr int maximumWindowSide = 32768;
constexpr float resizeBorder = 6;
constexpr float topResizeBorder = 5;

// The usable space wins over the minimum. With 500 usable and a minimum of 640 the floor drops to
// 500, so the result never exceeds the screen.
int fitSide(int fitted, int usable, int minimum) {
    if (fitted > usable) return usable;
    const int floor = std::min(minimum, usable);
    return fitted >= floor ? fitted : floor;
}

bool isLeftButton(const SDL_Event& event) { return event.button.button == SDL_BUTTON_LEFT; }

// A hint's whole non-negative number, else the fallback.
long hintNumber(const char* name, long fallback) {
    const char* text = SDL_GetHint(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "12px" leaves end at 'p' and gives the
    // fallback, as does text without digits.
    return *end == '\0' && value >= 0 ? value : fallback;
}

// SDL calls a watch when an event is queued, before it is polled, so notePress has already marked
// a double click when respondTo sees the press.
bool SDLCALL watchWindowEvents(void* data, SDL_Event* event) {
    static_cast<Window*>(data)->notePress(*event);
    return true;
}

}  // namespace

// The hint is in milliseconds and the limits are in nanoseconds: 500 becomes 500,000,000. A
// missing or malformed hint keeps the default of its own field.
DoubleClickLimits sdlDoubleClickLimits() {
    const DoubleClickLimits defaults;
    const long ms = hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, static_cast<long>(defaults.timeNs / 1'000'000));
    const long radius = hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, static_cast<long>(defaults.radius));
    return {static_cast<uint64_t>(ms) * 1'000'000, static_cast<float>(radius)};
}

// Returns 1 for a first press and 2 for one that completes a double click. A count of 2 starts
// over, so presses at 0, 200 and 400 ms under a 500 ms limit give 1, 2, 1. Distance is measured
// from the previous press on each axis separately.
int BarPresses::press(uint64_t ns, float px, float py, const DoubleClickLimits& limits) {
    if (count >= 2 || ns >= lastNs + limits.timeNs || std::fabs(px - x) > limits.radius ||
        std::fabs(py - y) > limits.radius)
        count = 0;
    lastNs = ns;
    x = px;
    y = py;
    return ++count;
}

// Asks whether a press now would return 2, without recording anything. Its limits must mirror
// those in press, or the hit test would prepare for a double click that is then not counted.
bool BarPresses::awaitsSecond(uint64_t ns, float px, float py, const DoubleClickLimits& limits) const {
    return count == 1 && ns < lastNs + limits.timeNs && std::fabs(px - x) <= limits.radius &&
           std::fabs(py - y) <= limits.radius;
}

void WindowSettings::save(const std::filesystem::path& path) const {
    if (path.empty()) return;
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    const std::string line = std::to_string(width) + " " + std::to_string(height) + " " + (maximized ? "1" : "0") + "\n";
    // The new text is complete in the temporary file before the rename, so a failed write leaves
    // the old settings in place.
    if (!writeFileSynced(temporary, {line})) return;
    // One try: a failed move leaves the temporary file and the old settings.
    ::rename(temporary.c_str(), path.c_str());
}

WindowSettings parseWindowSettings(std::istream& in) {
    WindowSettings read;
    in >> read.width >> read.height >> read.maximized;
    // One bad value rejects the whole line: "1280 760" without the third field yields the
    // defaults, not a half-read size.
    if (!in || read.width < minimumWindowWidth || read.height < minimumWindowHeight ||
        read.width > maximumWindowSide || read.height > maximumWindowSide)
        return WindowSettings{};
    return read;
}

WindowSettings readWindowSettings(const std::filesystem::path& file) {
    // Anything but a regular file (a FIFO would hold start-up) reads as absent.
    const PlainFile plain(file);
    std::string text;
    if (!plain.readAll(text)) return WindowSettings{};
    std::istringstream in(text);
    return parseWindowSettings(in);
}

SDL_Point fitWindowSize(int width, int height, const SDL_Rect& usable) {
    // One factor for both sides keeps the proportions, and 1.0 prevents enlarging: 1600 by 900 on
    // 1280 by 760 gives 0.8, so 1280 by 720 before the minimums apply. Width and height must be
    // above zero.
    const double c = std::min({1.0, static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height});
    const int fitW = static_cast<int>(std::round(width * c));
    const int fitH = static_cast<int>(std::round(height * c));
    return {fitSide(fitW, usable.w, minimumWindowWidth), fitSide(fitH, usable.h, minimumWindowHeight)};
}

float windowUiScale(float displayScale, float pixelDensity, int windowWidth) {
    const float ratio = pixelDensity > 0 ? displayScale / pixelDensity : 1.0f;
    // The ratio leaves only the part of the display scale that pixel density does not cover: 3
    // over 2 gives 1.5. The cap keeps the logical width from falling below 520, so a 780-wide
    // window allows at most 1.5.
    return std::min(std::max(ratio, 1.0f), static_cast<float>(windowWidth) / 520.0f);
}

// Fits the 1280 by 720 canvas below the bar and centres it. For a 1280 by 1000 output with a
// 40-pixel bar, the scale is 1, the game viewport starts at y 160, and the tall one starts at 40
// and is 960 high.
WindowLayout windowLayout(int pw, int ph, float logicalWidth) {
    WindowLayout layout;
    const float width = static_cast<float>(pw);
    const float height = static_cast<float>(ph);
    layout.pixelsPerUnit = width / logicalWidth;
    const float bar = static_cast<float>(static_cast<int>(std::roundf(layout.pixelsPerUnit * titleBarUnits)));
    // The floor keeps the divisions below finite when the output is no taller than the bar.
    const float s = std::max(0.01f, std::min(width / 1280.0f, (height - bar) / 720.0f));
    layout.scale = s;
    // Viewports are given in scaled units because SDL multiplies them by the render scale, hence
    // the division by s.
    layout.gameViewport = {static_cast<int>(std::roundf((width / s - 1280.0f) * 0.5f)),
                           static_cast<int>(std::roundf(((height + bar) / s - 720.0f) * 0.5f)), 1280, 720};
    const int top = static_cast<int>(std::floor(bar / s));
    layout.tallViewport = {layout.gameViewport.x, top, 1280,
                           std::max(720, static_cast<int>(std::ceil(height / s)) - top)};
    return layout;
}

SDL_Window* Window::create(const std::filesystem::path& settingsFolder) {
    if (!settingsFolder.empty()) {
        settingsPath = settingsFolder / "window.ini";
        settings = readWindowSettings(settingsPath);
    }
    SDL_Rect usable{0, 0, 1280, 760};
    if (!SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) usable = {0, 0, 1280, 760};
    const SDL_Point size = fitWindowSize(settings.width, settings.height, usable);
    // The fitted size replaces the one read, so later saves store what the screen could hold.
    settings.width = size.x;
    settings.height = size.y;
    window = SDL_CreateWindow("Zerl — The Battle for Quessar", size.x, size.y,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE |
                                  SDL_WINDOW_HIGH_PIXEL_DENSITY);
    if (!window) return nullptr;
    // On a small screen the window can open below the usual minimum, so the limit must not exceed
    // the opening size.
    SDL_SetWindowMinimumSize(window, std::min(size.x, minimumWindowWidth), std::min(size.y, minimumWindowHeight));
    SDL_SetWindowPosition(window, usable.x + (usable.w - size.x) / 2, usable.y + (usable.h - size.y) / 2);
    updateMetrics();
    clickLimits = sdlDoubleClickLimits();
    const char* driver = SDL_GetCurrentVideoDriver();
    // Under Wayland, notePress also counts the pointer leaving the window from the bar as a press.
    leaveMarksPress = driver && std::strcmp(driver, "wayland") == 0;
    SDL_SetWindowHitTest(window, windowHitTest, this);
    SDL_RemoveEventWatch(watchWindowEvents, this);  // one watch per record
    SDL_AddEventWatch(watchWindowEvents, this);
    return window;
}

// SDL keys the watch by the record's address: a copy has none of its own.
Window::~Window() { SDL_RemoveEventWatch(watchWindowEvents, this); }

void Window::attachRenderer(SDL_Renderer* newRenderer) {
    renderer = newRenderer;
    applyLayout();
}

void Window::updateMetrics() {
    int width = 0;
    int height = 0;
    // On failure the earlier metrics stay in force, which also keeps a zero width out of the
    // scale.
    if (!window || !SDL_GetWindowSize(window, &width, &height) || width <= 0 || height <= 0) return;
    const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
    focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    // A hidden window must not touch the settings: create calls this before showing it, and the
    // maximised state read from the file has to last until showAndRaise.
    if ((flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0) {
        settings.maximized = maximized;
        // The size of a maximised window is not stored, so the settings keep the size to restore
        // to.
        if (!maximized) {
            settings.width = width;
            settings.height = height;
        }
    }
    uiScale = windowUiScale(SDL_GetWindowDisplayScale(window), SDL_GetWindowPixelDensity(window), width);
    logicalWidth = static_cast<float>(width) / uiScale;
}

void Window::applyLayout() {
    int pw = 0;
    int ph = 0;
    if (!renderer || !SDL_GetRenderOutputSize(renderer, &pw, &ph) || pw < 1 || ph < 1) return;
    // Has to come first, since the layout divides by the logicalWidth set there.
    updateMetrics();
    const WindowLayout layout = windowLayout(pw, ph, logicalWidth);
    pixelsPerUnit = layout.pixelsPerUnit;
    gameViewport = layout.gameViewport;
    tallViewport = layout.tallViewport;
    SDL_SetRenderScale(renderer, layout.scale, layout.scale);
    SDL_SetRenderViewport(renderer, tall ? &tallViewport : &gameViewport);
}

void Window::setTallViewport(bool choice) {
    // Without a renderer the choice is not recorded, so a call before attachRenderer has no
    // effect.
    if (choice == tall || !renderer) return;
    tall = choice;
    SDL_SetRenderViewport(renderer, tall ? &tallViewport : &gameViewport);
}

bool Window::isOutsideGameArea(float x, float y) const {
    if (y < uiScale * titleBarUnits) return true;
    if (!renderer) return false;
    float canvasX = 0;
    float canvasY = 0;
    // SDL converts with the renderer's current scale and viewport, so the game's layout must be in
    // force, not the title bar's.
    if (!SDL_RenderCoordinatesFromWindow(renderer, x, y, &canvasX, &canvasY)) return true;
    const float viewHeight = static_cast<float>(tall ? tallViewport.h : 720);
    return canvasX < 0 || canvasY < 0 || canvasX >= 1280 || canvasY >= viewHeight;
}

int Window::captionButtonAt(float x, float y) const {
    if (y < 0 || y >= uiScale * titleBarUnits) return NoCaptionButton;
    // Measured in units from the left edge of the buttons: u = 100 gives 2, the third button.
    const float u = x / uiScale - (logicalWidth - captionButtonsUnits);
    if (u < 0 || u >= captionButtonsUnits) return NoCaptionButton;
    return static_cast<int>(u / 48);
}

void Window::notePress(const SDL_Event& event) {
    const auto onBar = [this](float x, float y) { return chromeAreaAt(x, y) == SDL_HITTEST_DRAGGABLE; };
    const auto count = [this](const SDL_Event& e, float x, float y) {
        // Only the second press goes further. If it arrived as a mouse press, respondTo picks up
        // the flag; otherwise it belongs to a move, and the change of size waits for that to end.
        if (barPresses.press(e.common.timestamp, x, y, clickLimits) != 2) return;
        if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
            barDoubleClicked = true;
            return;
        }
        // Zero means that nothing is pending, so a timestamp of 0 is stored as 1.
        movedDoubleClickNs = std::max<uint64_t>(e.common.timestamp, 1);
        // Fixed at the press; finishMovedDoubleClick does not look at the window's state again.
        maximizeAfterMove = !chromeGeometry().maximized;
        pointerBack = false;
    };
    switch (event.type) {
        case SDL_EVENT_MOUSE_MOTION:
            pointerX = event.motion.x;
            pointerY = event.motion.y;
            break;
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
            pointerX = event.button.x;
            pointerY = event.button.y;
            if (isLeftButton(event) && onBar(pointerX, pointerY)) count(event, pointerX, pointerY);
            break;
        case SDL_EVENT_WINDOW_HIT_TEST:
            // This event carries no position, so the last pointer position seen stands in for it.
            if (onBar(pointerX, pointerY)) count(event, pointerX, pointerY);
            break;
        case SDL_EVENT_WINDOW_MOUSE_LEAVE:
            // Counted before the position is reset below, as the reset would lose where the press
            // happened.
            if (leaveMarksPress && onBar(pointerX, pointerY)) count(event, pointerX, pointerY);
            pointerX = -1;
            pointerY = -1;
            break;
        default:
            break;
    }
}

bool Window::finishMovedDoubleClick(uint64_t nowNs) {
    // The move counts as over when the hit test has been asked again, which sets pointerBack, or
    // when moveEndWaitNs has passed. Until then the request stays pending for the next pass.
    if (movedDoubleClickNs == 0 || (!pointerBack && nowNs < movedDoubleClickNs + moveEndWaitNs)) return false;
    movedDoubleClickNs = 0;
    if (window) {
        if (maximizeAfterMove)
            SDL_MaximizeWindow(window);
        else
            SDL_RestoreWindow(window);
    }
    return true;
}

// Decides what an event means for the window frame and updates the button state, but leaves the
// window itself to handleEvent. Consumed events are those the game should not see.
ChromeResponse Window::respondTo(const SDL_Event& event) {
    const auto consumed = [](ChromeAction action = ChromeAction::None) {
        return ChromeResponse{ChromeConsumed, action};
    };
    // A press that the bar's double click is counted on.
    const auto barPressAction = [this] {
        // Reading the flag also clears it, so one double click toggles the window once.
        return std::exchange(barDoubleClicked, false) ? ChromeAction::ToggleMaximize : ChromeAction::None;
    };
    switch (event.type) {
        case SDL_EVENT_WINDOW_RESIZED:
        case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        case SDL_EVENT_WINDOW_MAXIMIZED:
        case SDL_EVENT_WINDOW_RESTORED:
        case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
            return {PassEvent, ChromeAction::Relayout};
        case SDL_EVENT_WINDOW_FOCUS_LOST:
            pressedButton = NoCaptionButton;
            hoveredButton = NoCaptionButton;
            return {};
        case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        case SDL_EVENT_WINDOW_HIT_TEST:
            hoveredButton = NoCaptionButton;
            return {PassEvent, barPressAction()};
        case SDL_EVENT_MOUSE_WHEEL:
            if (isOutsideGameArea(event.wheel.mouse_x, event.wheel.mouse_y)) return consumed();
            return {};
        case SDL_EVENT_MOUSE_MOTION:
            hoveredButton = captionButtonAt(event.motion.x, event.motion.y);
            // While a caption button is held, motion is consumed even over the game, so a drag
            // begun on the bar does not reach it.
            if (pressedButton != NoCaptionButton || isOutsideGameArea(event.motion.x, event.motion.y))
                return consumed();
            return {};
        case SDL_EVENT_MOUSE_BUTTON_DOWN:
        case SDL_EVENT_MOUSE_BUTTON_UP: {
            const float x = event.button.x;
            const float y = event.button.y;
            const bool inBar = y < uiScale * titleBarUnits;
            const bool down = event.type == SDL_EVENT_MOUSE_BUTTON_DOWN;
            if (down && inBar) {
                if (!isLeftButton(event)) return consumed();
                const int button = captionButtonAt(x, y);
                hoveredButton = button;
                pressedButton = button;
                return consumed(barPressAction());
            }
            if (!down && isLeftButton(event)) {
                const int button = captionButtonAt(x, y);
                hoveredButton = button;
                if (pressedButton != NoCaptionButton) {
                    const int pressed = pressedButton;
                    pressedButton = NoCaptionButton;
                    // A button acts only if released where it was pressed; sliding off before
                    // letting go cancels it.
                    if (button != pressed) return consumed();
                    if (pressed == MinimizeButton) return consumed(ChromeAction::Minimize);
                    if (pressed == MaximizeButton) return consumed(ChromeAction::ToggleMaximize);
                    // Close is the one button left. It is reported as a result instead of an
                    // action, so the caller decides how to end.
                    return {CloseRequested, ChromeAction::None};
                }
            }
            if (inBar || isOutsideGameArea(x, y)) return consumed();
            return {};
        }
        default:
            return {};
    }
}

WindowEventResult Window::handleEvent(const SDL_Event& event) {
    const ChromeResponse response = respondTo(event);
    switch (response.action) {
        case ChromeAction::Relayout:
            // Called separately because applyLayout returns before its own update when there is no
            // renderer.
            updateMetrics();
            applyLayout();
            break;
        case ChromeAction::Minimize:
            if (window) SDL_MinimizeWindow(window);
            break;
        case ChromeAction::ToggleMaximize:
            toggleMaximize();
            break;
        case ChromeAction::None:
            break;
    }
    return response.result;
}

void Window::showAndRaise() {
    if (!window) return;
    SDL_ShowWindow(window);
    // The hint is reset after the call so that it applies to this raise alone.
    SDL_SetHint("SDL_FORCE_RAISEWINDOW", "1");
    SDL_RaiseWindow(window);
    SDL_ResetHint("SDL_FORCE_RAISEWINDOW");
    if (settings.maximized) SDL_MaximizeWindow(window);
}

void Window::toggleMaximize() {
    if (!window) return;
    // Asks SDL directly, since the maximized field is only as recent as the last updateMetrics.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0)
        SDL_RestoreWindow(window);
    else
        SDL_MaximizeWindow(window);
}

void Window::saveSettings() {
    // Picks up the final size first; a minimised window keeps the values recorded earlier.
    updateMetrics();
    settings.save(settingsPath);
}

// Measures the window afresh because the hit test and the event watch can run before handleEvent
// has updated the fields. The recorded values serve only when SDL gives no usable size.
Window::ChromeGeometry Window::chromeGeometry() const {
    const ChromeGeometry recorded{uiScale, logicalWidth, static_cast<float>(settings.height), maximized};
    int width = 0;
    int height = 0;
    if (!window || !SDL_GetWindowSize(window, &width, &height) || width <= 0 || height <= 0) return recorded;
    const float scale = windowUiScale(SDL_GetWindowDisplayScale(window), SDL_GetWindowPixelDensity(window), width);
    return {scale, static_cast<float>(width) / scale, static_cast<float>(height),
            (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0};
}

// Edges are tested before the bar, so the bar's top strip resizes: at scale 2, y = 8 is 4 units
// and resizes, while y = 12 is 6 units and drags. x is in units but y stays in window coordinates,
// hence the scaling at each use. A maximised window has no resize edges.
SDL_HitTestResult Window::chromeAreaAt(float px, float py) const {
    const ChromeGeometry g = chromeGeometry();
    const float x = px / g.uiScale;
    const float y = py;
    if (!g.maximized) {
        const bool left = x < resizeBorder;
        const bool right = x >= g.logicalWidth - resizeBorder;
        if (y / g.uiScale < topResizeBorder) {
            return left ? SDL_HITTEST_RESIZE_TOPLEFT : right ? SDL_HITTEST_RESIZE_TOPRIGHT : SDL_HITTEST_RESIZE_TOP;
        }
        if (y >= g.height - resizeBorder * g.uiScale) {
            return left    ? SDL_HITTEST_RESIZE_BOTTOMLEFT
                   : right ? SDL_HITTEST_RESIZE_BOTTOMRIGHT
                           : SDL_HITTEST_RESIZE_BOTTOM;
        }
        if (left) return SDL_HITTEST_RESIZE_LEFT;
        if (right) return SDL_HITTEST_RESIZE_RIGHT;
    }
    // The caption buttons are left out so that presses on them arrive as ordinary mouse events.
    if (y / g.uiScale < titleBarUnits && x < g.logicalWidth - captionButtonsUnits) return SDL_HITTEST_DRAGGABLE;
    return SDL_HITTEST_NORMAL;
}

// Returning NORMAL for an expected second press makes it arrive as a mouse press, so notePress can
// mark the double click without a window move.
SDL_HitTestResult SDLCALL windowHitTest(SDL_Window*, const SDL_Point* point, void* data) {
    Window& w = *static_cast<Window*>(data);
    if (w.movedDoubleClickNs != 0) w.pointerBack = true;
    const float x = static_cast<float>(point->x);
    const float y = static_cast<float>(point->y);
    const SDL_HitTestResult area = w.chromeAreaAt(x, y);
    // SDL asks again as the pointer moves or comes back after a move, and
    // keeps the answer for the next press there.
    if (area == SDL_HITTEST_DRAGGABLE && w.barPresses.awaitsSecond(SDL_GetTicksNS(), x, y, w.clickLimits))
        return SDL_HITTEST_NORMAL;
    return area;
}

std::filesystem::path prefPath() {
    char* folder = SDL_GetPrefPath("Brennolt", "Quessar");
    if (!folder) return {};
    // SDL returns UTF-8; the char8_t pointer makes the path read it as such whatever the
    // platform's narrow encoding. The string belongs to the caller and is freed once copied.
    std::filesystem::path path(reinterpret_cast<const char8_t*>(folder));
    SDL_free(folder);
    return path;
}

}  // namespace zerl
