#pragma once
// The borderless main window: its saved size, the layout that maps the
// 1280 × 720 canvas below the 40-unit title bar, SDL's hit test for dragging
// and resizing, and the chrome's share of the input.

#include <SDL3/SDL.h>

#include <cstdint>
#include <filesystem>
#include <istream>

namespace zerl {

struct Graphics;

struct WindowSettings {
    int width = 1280;
    int height = 760;
    bool maximized = false;

    // Writes "width height flag\n" to path + ".tmp", flushed to the disk, and
    // moves it over the path; silent on failure, an empty path does nothing.
    void save(const std::filesystem::path& path) const;
};

// Minimise, maximise/restore, close; -1 none.
enum CaptionButton : int { NoCaptionButton = -1, MinimizeButton = 0, MaximizeButton = 1, CloseButton = 2 };

enum WindowEventResult : int { PassEvent = 0, ChromeConsumed = 1, CloseRequested = 2 };

inline constexpr int minimumWindowWidth = 640;
inline constexpr int minimumWindowHeight = 400;
inline constexpr float titleBarUnits = 40;
inline constexpr float captionButtonsUnits = 144;  // three buttons of 48
inline constexpr uint64_t moveEndWaitNs = 1'000'000'000;

// window.ini as a stream: two integers and a 0/1 flag; anything unreadable or
// out of range gives the defaults.
WindowSettings parseWindowSettings(std::istream& in);
// The same for the file; a missing file gives the defaults.
WindowSettings readWindowSettings(const std::filesystem::path& file);

// The saved size fitted to the usable desktop area.
SDL_Point fitWindowSize(int width, int height, const SDL_Rect& usable);

// Window coordinates per title-bar unit.
float windowUiScale(float displayScale, float pixelDensity, int windowWidth);

// Where the canvas goes in a render output of pw × ph pixels.
struct WindowLayout {
    float pixelsPerUnit = 1;
    float scale = 1;  // render scale of the canvas
    SDL_Rect gameViewport{0, 0, 1280, 720};
    SDL_Rect tallViewport{0, 0, 1280, 720};
};
WindowLayout windowLayout(int pw, int ph, float logicalWidth);

// The window action an event asks of the chrome, besides its result.
enum class ChromeAction { None, Relayout, Minimize, ToggleMaximize };
struct ChromeResponse {
    WindowEventResult result = PassEvent;
    ChromeAction action = ChromeAction::None;
};

// How far apart in time (nanoseconds) and in window coordinates along either
// axis two presses may be to make a double click: SDL's own limits.
struct DoubleClickLimits {
    uint64_t timeNs = 500'000'000;
    float radius = 32;
};
// The limits SDL counts clicks with: its double-click hints, else its defaults.
DoubleClickLimits sdlDoubleClickLimits();

// Left presses on the title bar's draggable part, counted as SDL counts the
// clicks of a button, except that a double click ends its run: the press
// after it, or one too late or too far from the last, starts a new run.
struct BarPresses {
    uint64_t lastNs = 0;
    float x = 0;
    float y = 0;
    int count = 0;

    // Counts a press; returns the presses of its run, 2 for a double click.
    int press(uint64_t ns, float px, float py, const DoubleClickLimits& limits);
    // A second press at this time and point would make a double click.
    bool awaitsSecond(uint64_t ns, float px, float py, const DoubleClickLimits& limits) const;
};

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::filesystem::path settingsPath;  // empty without a settings folder
    WindowSettings settings;
    float uiScale = 1;
    float pixelsPerUnit = 1;
    float logicalWidth = 1280;
    int hoveredButton = NoCaptionButton;
    int pressedButton = NoCaptionButton;
    bool maximized = false;
    bool focused = true;
    SDL_Rect gameViewport{0, 0, 1280, 720};
    SDL_Rect tallViewport{0, 0, 1280, 720};
    bool tall = false;
    // Double clicks on the bar. SDL turns a left press on the bar into a
    // window move and never reports it as a button event: on X11 it reports
    // a hit-test event, and on Wayland the compositor's move takes the
    // pointer away (the pointer leaves the window). The window counts those
    // presses as SDL queues them, and while a second press would complete a
    // double click the hit test leaves that part of the bar to the game: SDL
    // asks again when the pointer comes back from the move, so the second
    // press arrives as a button event and starts no move (a window manager
    // that ended such a move after the toggle would undo it). When SDL did
    // start one for the second press, the toggle waits for its end: for SDL
    // to ask the hit test again as the pointer comes back, at most
    // moveEndWaitNs.
    DoubleClickLimits clickLimits;
    BarPresses barPresses;
    bool barDoubleClicked = false;  // by a second press that reached the game
    uint64_t movedDoubleClickNs = 0;  // by a second press that began a move, 0 none
    bool maximizeAfterMove = false;
    bool pointerBack = false;       // SDL asked the hit test since
    bool leaveMarksPress = false;   // Wayland
    float pointerX = -1;            // last motion, window coordinates
    float pointerY = -1;

    Window() = default;
    Window(const Window&) = default;
    Window& operator=(const Window&) = default;
    ~Window();

    // Creates the hidden window from the settings folder's window.ini (none
    // read with an empty folder); none when SDL fails.
    SDL_Window* create(const std::filesystem::path& settingsFolder);
    void attachRenderer(SDL_Renderer* newRenderer);
    void updateMetrics();
    WindowEventResult handleEvent(const SDL_Event& event);
    // Sees each event as SDL queues it, before the main loop reads it: counts
    // the presses on the bar (create installs it as an SDL event watch).
    void notePress(const SDL_Event& event);
    // After the main loop has read the events: maximises or restores for a
    // double click whose second press began a window move, once the move is
    // over. True when it did.
    bool finishMovedDoubleClick(uint64_t nowNs);
    // handleEvent without acting on the window: the state changes and what
    // the window should do.
    ChromeResponse respondTo(const SDL_Event& event);
    void setTallViewport(bool choice);
    bool isOutsideGameArea(float x, float y) const;
    int captionButtonAt(float x, float y) const;
    // The hit-test area of a window point, whatever the presses so far.
    SDL_HitTestResult chromeAreaAt(float x, float y) const;

    // The window's size, scale and state as SDL has them now: SDL asks the
    // hit test, and queues events, while it reads the window system's
    // events, before the main loop has seen the resize among them. Without
    // an SDL window, the record's own.
    struct ChromeGeometry {
        float uiScale;
        float logicalWidth;
        float height;
        bool maximized;
    };
    ChromeGeometry chromeGeometry() const;
    void showAndRaise();
    void toggleMaximize();
    void saveSettings();
    void drawTitleBar(Graphics& graphics);

private:
    void applyLayout();
};

// SDL's hit test; data is the Window. The bar drags, except where a press
// would complete a double click.
SDL_HitTestResult SDLCALL windowHitTest(SDL_Window* sdlWindow, const SDL_Point* point, void* data);

// <pref>/ of "Brennolt", "Quessar"; empty when SDL has none.
std::filesystem::path prefPath();

}  // namespace zerl
