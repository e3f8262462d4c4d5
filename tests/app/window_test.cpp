#include "app/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

TEST(WindowSettingsTest, ReadsOnlyWellFormedSizesInRange) {
    struct Case {
        const char* text;
        int width;
        int height;
        bool maximized;
    };
    const Case cases[] = {
        {"2560 1440 1\n", 2560, 1440, true},
        {"640 400 0\n", 640, 400, false},
        {"32768 32768 0", 32768, 32768, false},
        {"639 500 0\n", 1280, 760, false},    // too narrow
        {"800 399 0\n", 1280, 760, false},    // too low
        {"32769 800 0\n", 1280, 760, false},  // too wide
        {"800 600 2\n", 1280, 760, false},    // the flag is 0 or 1
        {"800 600\n", 1280, 760, false},      // no flag
        {"wide 600 0\n", 1280, 760, false},
        {"", 1280, 760, false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        const WindowSettings read = parseWindowSettings(in);
        EXPECT_EQ(read.width, c.width) << c.text;
        EXPECT_EQ(read.height, c.height) << c.text;
        EXPECT_EQ(read.maximized, c.maximized) << c.text;
    }
}

TEST(WindowSettingsTest, SaveWritesOneLineAndLeavesNoTemporaryFile) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "window.ini";
    folder.write("window.ini", "800 600 0\n");
    WindowSettings{1849, 1040, true}.save(file);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1849 1040 1\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "window.ini.tmp"));
    const WindowSettings back = readWindowSettings(file);
    EXPECT_EQ(back.width, 1849);
    EXPECT_TRUE(back.maximized);
}

TEST(WindowSettingsTest, FailedWritesAreSilentAndKeepTheOldFile) {
    testing::TempFolder folder;
    WindowSettings{}.save({});  // no settings folder
    WindowSettings{}.save(folder.path() / "missing" / "window.ini");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    // A move that fails leaves the temporary file and what stood there.
    std::filesystem::create_directories(folder.path() / "blocked" / "window.ini" / "inside");
    WindowSettings{900, 600, false}.save(folder.path() / "blocked" / "window.ini");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "blocked" / "window.ini"));
    std::ifstream left(folder.path() / "blocked" / "window.ini.tmp", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(left)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "900 600 0\n");
    const WindowSettings none = readWindowSettings(folder.path() / "absent.ini");
    EXPECT_EQ(none.width, 1280);
    EXPECT_EQ(none.height, 760);
}

// Settings that are not a regular file read as absent, and a FIFO there never
// holds the start-up waiting for a writer.
TEST(WindowSettingsTest, SettingsThatAreNoRegularFileReadAsAbsent) {
    testing::TempFolder folder;
    const std::filesystem::path fifo = testing::makeFifo(folder.path() / "fifo" / "window.ini");
    const WindowSettings fromFifo = testing::withoutWaitingOn(fifo, [&] { return readWindowSettings(fifo); });
    EXPECT_EQ(fromFifo.width, 1280);
    EXPECT_EQ(fromFifo.height, 760);
    EXPECT_FALSE(fromFifo.maximized);
    std::filesystem::create_directories(folder.path() / "folder" / "window.ini");
    EXPECT_EQ(readWindowSettings(folder.path() / "folder" / "window.ini").width, 1280);
}

TEST(WindowFitTest, FitsTheSavedSizeToTheUsableArea) {
    struct Case {
        int width, height;
        SDL_Rect usable;
        int fitW, fitH;
    };
    const Case cases[] = {
        {2560, 1440, {0, 0, 1920, 1040}, 1849, 1040},  // scaled by 1040 / 1440
        {1280, 760, {0, 0, 1920, 1040}, 1280, 760},    // fits as it is
        {1280, 760, {0, 0, 600, 380}, 600, 380},       // below the minimum: the whole area
        {1280, 760, {0, 0, 1000, 1040}, 1000, 594},    // width bound
        {640, 2000, {0, 0, 1920, 1040}, 640, 1040},    // stays at the minimum width
    };
    for (const Case& c : cases) {
        const SDL_Point size = fitWindowSize(c.width, c.height, c.usable);
        EXPECT_EQ(size.x, c.fitW) << c.width << "x" << c.height;
        EXPECT_EQ(size.y, c.fitH) << c.width << "x" << c.height;
    }
}

TEST(WindowMetricsTest, UiScaleFollowsTheDisplayScaleWithinTheWidth) {
    EXPECT_FLOAT_EQ(windowUiScale(2, 1, 1280), 2);      // 1280 / 520 = 2.46 is larger
    EXPECT_FLOAT_EQ(windowUiScale(2, 2, 1280), 1);      // a high-density window scales by pixels
    EXPECT_FLOAT_EQ(windowUiScale(3, 1, 1040), 2);      // capped by the width
    EXPECT_FLOAT_EQ(windowUiScale(0.5f, 1, 1280), 1);   // never below 1 on a wide window
    EXPECT_FLOAT_EQ(windowUiScale(2, 0, 1280), 1);      // no density known
}

TEST(WindowMetricsTest, LayoutCentresTheCanvasBelowTheBar) {
    const WindowLayout plain = windowLayout(1280, 760, 1280);
    EXPECT_FLOAT_EQ(plain.scale, 1);
    EXPECT_EQ(plain.gameViewport.x, 0);
    EXPECT_EQ(plain.gameViewport.y, 40);
    EXPECT_EQ(plain.tallViewport.y, 40);
    EXPECT_EQ(plain.tallViewport.h, 720);

    // A tall window: the canvas is centred, the tall view reaches the bottom.
    const WindowLayout tall = windowLayout(1280, 1040, 1280);
    EXPECT_FLOAT_EQ(tall.scale, 1);
    EXPECT_EQ(tall.gameViewport.y, 180);
    EXPECT_EQ(tall.tallViewport.y, 40);
    EXPECT_EQ(tall.tallViewport.h, 1000);

    // Twice the pixels at UI scale 2: bar of 80 pixels, canvas scale 2.
    const WindowLayout dense = windowLayout(2560, 1520, 1280);
    EXPECT_FLOAT_EQ(dense.pixelsPerUnit, 2);
    EXPECT_FLOAT_EQ(dense.scale, 2);
    EXPECT_EQ(dense.gameViewport.y, 40);
}

// A window record of the given size without an SDL window.
Window windowOfSize(int width, int height, float uiScale = 1) {
    Window w;
    w.settings.width = width;
    w.settings.height = height;
    w.uiScale = uiScale;
    w.logicalWidth = static_cast<float>(width) / uiScale;
    return w;
}

TEST(WindowHitTest, EdgesResizeTheBarDragsAndTheButtonsStayClickable) {
    Window w = windowOfSize(1280, 760);
    struct Case {
        int x, y;
        SDL_HitTestResult result;
    };
    const Case cases[] = {
        {2, 2, SDL_HITTEST_RESIZE_TOPLEFT},       {1277, 1, SDL_HITTEST_RESIZE_TOPRIGHT},
        {600, 4, SDL_HITTEST_RESIZE_TOP},         {600, 5, SDL_HITTEST_DRAGGABLE},
        {2, 755, SDL_HITTEST_RESIZE_BOTTOMLEFT},  {1275, 759, SDL_HITTEST_RESIZE_BOTTOMRIGHT},
        {600, 754, SDL_HITTEST_RESIZE_BOTTOM},    {5, 300, SDL_HITTEST_RESIZE_LEFT},
        {1274, 300, SDL_HITTEST_RESIZE_RIGHT},    {1135, 20, SDL_HITTEST_DRAGGABLE},
        {1136, 20, SDL_HITTEST_NORMAL},           {600, 40, SDL_HITTEST_NORMAL},
    };
    for (const Case& c : cases) {
        const SDL_Point p{c.x, c.y};
        EXPECT_EQ(windowHitTest(nullptr, &p, &w), c.result) << c.x << "," << c.y;
    }
    w.maximized = true;  // no resize borders
    const SDL_Point corner{2, 2};
    EXPECT_EQ(windowHitTest(nullptr, &corner, &w), SDL_HITTEST_DRAGGABLE);
}

TEST(WindowCaptionTest, ButtonsAreThe144UnitsAtTheRightOfTheBar) {
    const Window w = windowOfSize(1280, 760);
    EXPECT_EQ(w.captionButtonAt(1135, 10), NoCaptionButton);
    EXPECT_EQ(w.captionButtonAt(1136, 10), MinimizeButton);
    EXPECT_EQ(w.captionButtonAt(1184, 39), MaximizeButton);
    EXPECT_EQ(w.captionButtonAt(1279, 0), CloseButton);
    EXPECT_EQ(w.captionButtonAt(1279, 40), NoCaptionButton);
    // UI scale 2 on a 1280-wide window: 640 units, the bar 80 pixels high.
    const Window dense = windowOfSize(1280, 760, 2);
    EXPECT_FLOAT_EQ(dense.logicalWidth, 640);
    EXPECT_EQ(dense.captionButtonAt(1000, 79), MinimizeButton);
    EXPECT_EQ(dense.captionButtonAt(1279, 80), NoCaptionButton);
}

SDL_Event mouseButton(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event motion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

constexpr float closeX = 1260;
constexpr float maximizeX = 1210;

TEST(WindowChromeTest, CloseNeedsPressAndReleaseOnTheButton) {
    Window w = windowOfSize(1280, 760);
    ChromeResponse r = w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, closeX, 20));
    EXPECT_EQ(r.result, ChromeConsumed);
    EXPECT_EQ(w.pressedButton, CloseButton);
    r = w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, closeX, 20));
    EXPECT_EQ(r.result, CloseRequested);
    EXPECT_EQ(w.pressedButton, NoCaptionButton);

    // Moving off the pressed button and releasing elsewhere cancels.
    w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, closeX, 20));
    r = w.respondTo(motion(maximizeX, 20));
    EXPECT_EQ(r.result, ChromeConsumed);  // a caption button is held
    EXPECT_EQ(w.hoveredButton, MaximizeButton);
    r = w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, maximizeX, 20));
    EXPECT_EQ(r.result, ChromeConsumed);
    EXPECT_EQ(r.action, ChromeAction::None);
    EXPECT_EQ(w.pressedButton, NoCaptionButton);
}

TEST(WindowChromeTest, MinimiseAndMaximiseButtonsAct) {
    Window w = windowOfSize(1280, 760);
    w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 1150, 20));
    EXPECT_EQ(w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, 1150, 20)).action, ChromeAction::Minimize);
    w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, maximizeX, 20));
    const ChromeResponse r = w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, maximizeX, 20));
    EXPECT_EQ(r.result, ChromeConsumed);
    EXPECT_EQ(r.action, ChromeAction::ToggleMaximize);
}

TEST(BarPressesTest, TwoPressesWithinSdlsTimeAndRadiusMakeADoubleClick) {
    const DoubleClickLimits limits{500'000'000, 32};
    struct Case {
        uint64_t secondNs;
        float secondX;
        float secondY;
        int count;
    };
    const Case cases[] = {
        {499'999'999, 500, 20, 2}, {500'000'000, 500, 20, 1},  // the time is exclusive
        {100'000'000, 532, 20, 2}, {100'000'000, 533, 20, 1},  // the radius is inclusive, per axis
        {100'000'000, 468, 52, 2}, {100'000'000, 500, 53, 1},
    };
    for (const Case& c : cases) {
        BarPresses presses;
        presses.press(1'000'000'000, 500, 20, limits);
        EXPECT_TRUE(presses.awaitsSecond(1'000'000'000 + c.secondNs, c.secondX, c.secondY, limits) == (c.count == 2))
            << c.secondNs << " " << c.secondX << "," << c.secondY;
        EXPECT_EQ(presses.press(1'000'000'000 + c.secondNs, c.secondX, c.secondY, limits), c.count)
            << c.secondNs << " " << c.secondX << "," << c.secondY;
    }
    // A double click ends its run: quick presses make one double click per pair.
    BarPresses presses;
    presses.press(0, 500, 20, limits);
    presses.press(100, 500, 20, limits);
    EXPECT_FALSE(presses.awaitsSecond(200, 500, 20, limits));
    EXPECT_EQ(presses.press(200, 500, 20, limits), 1);
    EXPECT_TRUE(presses.awaitsSecond(300, 500, 20, limits));
    EXPECT_EQ(presses.press(300, 500, 20, limits), 2);
}

SDL_Event at(Uint64 ms, SDL_Event e) {
    e.common.timestamp = ms * 1'000'000;
    return e;
}

SDL_Event windowEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// An event as SDL hands it on: seen by the window's event watch when queued,
// then read by the main loop.
ChromeResponse queued(Window& w, const SDL_Event& e) {
    w.notePress(e);
    return w.respondTo(e);
}

TEST(WindowChromeTest, TheSecondPressOnTheBarTogglesMaximise) {
    // On X11 a press on the bar reaches the game only as a hit-test event,
    // unless the hit test left that spot to the game; then it is a button press.
    Window w = windowOfSize(1280, 760);
    queued(w, at(1000, motion(500, 20)));
    EXPECT_EQ(queued(w, at(1000, windowEvent(SDL_EVENT_WINDOW_HIT_TEST))).action, ChromeAction::None);
    ChromeResponse r = queued(w, at(1250, mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 505, 22)));
    EXPECT_EQ(r.result, ChromeConsumed);
    EXPECT_EQ(r.action, ChromeAction::ToggleMaximize);
    EXPECT_EQ(queued(w, at(1300, mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, 505, 22))).action, ChromeAction::None);
    EXPECT_FALSE(w.finishMovedDoubleClick(1400 * 1'000'000ull));
}

TEST(WindowChromeTest, ASecondPressThatBeganAMoveTogglesOnceTheMoveIsOver) {
    // When SDL did not ask the hit test between the presses, the second one
    // is a hit-test event too, and its window move must end before the
    // window changes state, or the window manager would undo the change.
    constexpr uint64_t ms = 1'000'000;
    for (const bool pointerComesBack : {true, false}) {
        Window w = windowOfSize(1280, 760);
        w.maximized = pointerComesBack;
        queued(w, at(5000, motion(500, 20)));
        queued(w, at(5000, windowEvent(SDL_EVENT_WINDOW_HIT_TEST)));
        EXPECT_EQ(queued(w, at(5200, windowEvent(SDL_EVENT_WINDOW_HIT_TEST))).action, ChromeAction::None);
        EXPECT_EQ(w.maximizeAfterMove, !w.maximized);  // the state the double click found, turned over
        EXPECT_FALSE(w.finishMovedDoubleClick(5300 * ms)) << pointerComesBack;
        if (pointerComesBack) {
            const SDL_Point back{500, 20};
            windowHitTest(nullptr, &back, &w);  // SDL asks again once the move has let the pointer go
            EXPECT_TRUE(w.finishMovedDoubleClick(5300 * ms));
        } else {
            EXPECT_FALSE(w.finishMovedDoubleClick(5200 * ms + moveEndWaitNs - 1));
            EXPECT_TRUE(w.finishMovedDoubleClick(5200 * ms + moveEndWaitNs));
        }
        EXPECT_FALSE(w.finishMovedDoubleClick(9000 * ms)) << "acts once";
    }
}

// A left press as the game sees it: a hit-test event where SDL takes the
// press for a move or resize, else a button press and its release.
ChromeResponse leftPress(Window& w, Uint64 ms, float x, float y, bool hitTest) {
    queued(w, at(ms, motion(x, y)));
    if (hitTest) return queued(w, at(ms, windowEvent(SDL_EVENT_WINDOW_HIT_TEST)));
    const ChromeResponse r = queued(w, at(ms, mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, x, y)));
    queued(w, at(ms + 50, mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, x, y)));
    return r;
}

TEST(WindowChromeTest, PressesTooFarApartOrOffTheDraggableBarDoNotToggle) {
    struct Case {
        const char* what;
        float firstX, firstY;
        Uint64 secondMs;
        float secondX, secondY;
        bool hitTest;
    };
    const Case cases[] = {
        {"too late", 500, 20, 1500, 500, 20, true},
        {"too far", 500, 20, 1200, 540, 20, true},
        {"in the top resize border", 600, 2, 1200, 600, 2, true},
        {"on a caption button", 1150, 20, 1200, 1150, 20, false},
        {"below the bar", 500, 40, 1200, 500, 40, false},
    };
    for (const Case& c : cases) {
        Window w = windowOfSize(1280, 760);
        EXPECT_EQ(leftPress(w, 1000, c.firstX, c.firstY, c.hitTest).action, ChromeAction::None) << c.what;
        const ChromeResponse second = leftPress(w, c.secondMs, c.secondX, c.secondY, c.hitTest);
        EXPECT_NE(second.action, ChromeAction::ToggleMaximize) << c.what;
    }
}

TEST(WindowChromeTest, OnWaylandThePointerLeavingFromTheBarIsAPress) {
    // The compositor's window move takes the pointer away from the window.
    for (const bool wayland : {false, true}) {
        Window w = windowOfSize(1280, 760);
        w.leaveMarksPress = wayland;
        queued(w, at(1000, motion(500, 20)));
        queued(w, at(1000, windowEvent(SDL_EVENT_WINDOW_MOUSE_LEAVE)));
        queued(w, at(1100, motion(500, 20)));
        const ChromeResponse r = queued(w, at(1200, mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 500, 20)));
        EXPECT_EQ(r.action, wayland ? ChromeAction::ToggleMaximize : ChromeAction::None) << wayland;
    }
    // Leaving from the game area is no press.
    Window w = windowOfSize(1280, 760);
    w.leaveMarksPress = true;
    queued(w, at(1000, motion(500, 300)));
    queued(w, at(1000, windowEvent(SDL_EVENT_WINDOW_MOUSE_LEAVE)));
    queued(w, at(1100, motion(500, 20)));
    EXPECT_EQ(queued(w, at(1200, mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 500, 20))).action, ChromeAction::None);
}

TEST(WindowHitTest, AfterAPressTheBarNearItIsLeftToTheGameForTheDoubleClickTime) {
    Window w = windowOfSize(1280, 760);
    const auto areaAt = [&w](int x, int y) {
        const SDL_Point p{x, y};
        return windowHitTest(nullptr, &p, &w);
    };
    w.barPresses.press(SDL_GetTicksNS(), 500, 20, w.clickLimits);
    EXPECT_EQ(areaAt(500, 20), SDL_HITTEST_NORMAL);
    EXPECT_EQ(areaAt(530, 30), SDL_HITTEST_NORMAL);
    EXPECT_EQ(areaAt(540, 20), SDL_HITTEST_DRAGGABLE);  // out of reach of a double click
    EXPECT_EQ(areaAt(500, 4), SDL_HITTEST_RESIZE_TOP);  // the borders still resize
    // Once the time has passed, or after a double click, the bar drags again.
    w.barPresses.lastNs = SDL_GetTicksNS() - w.clickLimits.timeNs;
    EXPECT_EQ(areaAt(500, 20), SDL_HITTEST_DRAGGABLE);
    w.barPresses.press(SDL_GetTicksNS(), 500, 20, w.clickLimits);
    w.barPresses.press(SDL_GetTicksNS(), 500, 20, w.clickLimits);
    EXPECT_EQ(areaAt(500, 20), SDL_HITTEST_DRAGGABLE);
}

TEST(WindowChromeTest, TheCanvasGetsItsOwnInput) {
    Window w = windowOfSize(1280, 760);
    EXPECT_EQ(w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 500, 300)).result, PassEvent);
    EXPECT_EQ(w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, 500, 300)).result, PassEvent);
    EXPECT_EQ(w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, 500, 30, SDL_BUTTON_RIGHT)).result, ChromeConsumed);
    EXPECT_EQ(w.respondTo(motion(500, 300)).result, PassEvent);
    EXPECT_EQ(w.respondTo(motion(500, 30)).result, ChromeConsumed);
    SDL_Event wheel{};
    wheel.type = SDL_EVENT_MOUSE_WHEEL;
    wheel.wheel.mouse_x = 500;
    wheel.wheel.mouse_y = 39;
    EXPECT_EQ(w.respondTo(wheel).result, ChromeConsumed);
    wheel.wheel.mouse_y = 40;
    EXPECT_EQ(w.respondTo(wheel).result, PassEvent);
}

TEST(WindowChromeTest, FocusLossDropsTheHeldButton) {
    Window w = windowOfSize(1280, 760);
    w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_DOWN, closeX, 20));
    SDL_Event leave{};
    leave.type = SDL_EVENT_WINDOW_MOUSE_LEAVE;
    EXPECT_EQ(w.respondTo(leave).result, PassEvent);
    EXPECT_EQ(w.hoveredButton, NoCaptionButton);
    EXPECT_EQ(w.pressedButton, CloseButton);
    SDL_Event focus{};
    focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    w.respondTo(focus);
    EXPECT_EQ(w.pressedButton, NoCaptionButton);
    EXPECT_EQ(w.respondTo(mouseButton(SDL_EVENT_MOUSE_BUTTON_UP, closeX, 20)).result, ChromeConsumed);
}

// The bar drawn at one unit per pixel on the fixture's 1280 × 720 surface.
class TitleBarTest : public testing::AppTest {
protected:
    SDL_Color pixel(int x, int y) {
        SDL_FlushRenderer(renderer);
        SDL_Color c{};
        SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    void drawBar(float logicalWidth, bool focused) {
        Window w;
        w.renderer = renderer;
        w.logicalWidth = logicalWidth;
        w.focused = focused;
        SDL_SetRenderViewport(renderer, nullptr);
        SDL_SetRenderScale(renderer, 1, 1);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        w.drawTitleBar(app->graphics);
    }
    // Pixels of the title text's colour inside its box.
    int titleTextPixels() {
        int count = 0;
        for (int y = 1; y < 38; ++y) {
            for (int x = 147; x < 366; ++x) {
                const SDL_Color c = pixel(x, y);
                if (std::abs(c.r - 0xF3) < 12 && std::abs(c.g - 0xDB) < 12 && std::abs(c.b - 0xAB) < 12) ++count;
            }
        }
        return count;
    }
};

TEST_F(TitleBarTest, TheTitleTextNeedsAWideBar) {
    makeApp();
    drawBar(764, true);
    EXPECT_EQ(titleTextPixels(), 0);
    drawBar(765, true);
    EXPECT_GT(titleTextPixels(), 20);
}

TEST_F(TitleBarTest, AnUnfocusedWindowDimsAllButTheBottomLine) {
    makeApp();
    const int xs[] = {200, 450, 800, 1100, 1279};  // clear of the overhanging title art
    drawBar(1280, true);
    std::vector<SDL_Color> focused;
    for (const int y : {0, 20, 38, 39})
        for (const int x : xs) focused.push_back(pixel(x, y));
    drawBar(1280, false);
    size_t i = 0;
    for (const int y : {0, 20, 38, 39}) {
        for (const int x : xs) {
            const SDL_Color was = focused[i++];
            const SDL_Color now = pixel(x, y);
            const int before = was.r + was.g + was.b;
            const int after = now.r + now.g + now.b;
            if (y == 39)
                EXPECT_EQ(after, before) << x << "," << y;
            else
                EXPECT_LT(after, before) << x << "," << y;
        }
    }
}

// The real window on SDL's dummy video driver: settings restored and fitted.
TEST(WindowCreateTest, RestoresTheSavedSizeAndSavesItBack) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    testing::TempFolder folder;
    folder.write("window.ini", "800 600 0\n");
    Window w;
    SDL_Window* created = w.create(folder.path());
    ASSERT_NE(created, nullptr) << SDL_GetError();
    SDL_Rect usable{0, 0, 1280, 760};
    SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable);
    const SDL_Point expected = fitWindowSize(800, 600, usable);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(created, &width, &height);
    EXPECT_EQ(width, expected.x);
    EXPECT_EQ(height, expected.y);
    EXPECT_EQ(w.settingsPath, folder.path() / "window.ini");
    w.settings.width = 900;  // as a resize would leave it
    w.settings.save(w.settingsPath);
    EXPECT_EQ(readWindowSettings(folder.path() / "window.ini").width, 900);
    SDL_DestroyWindow(created);
    SDL_Quit();
}

// SDL asks the hit test while it reads the window system's events, before the
// main loop has relaid the window out: the answer follows the window itself.
TEST(WindowCreateTest, TheHitTestFollowsTheWindowBeforeTheLoopSeesItsNewSize) {
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    {
        Window w;
        SDL_Window* created = w.create({});
        ASSERT_NE(created, nullptr) << SDL_GetError();
        SDL_SetWindowSize(created, 800, 600);
        SDL_SyncWindow(created);
        int width = 0;
        SDL_GetWindowSize(created, &width, nullptr);
        ASSERT_EQ(width, 800);
        w.logicalWidth = 1280;  // as the record stands until the loop reads the resize
        const SDL_Point captionButton{700, 20};
        EXPECT_EQ(windowHitTest(created, &captionButton, &w), SDL_HITTEST_NORMAL);
        const SDL_Point bar{600, 20};
        EXPECT_EQ(windowHitTest(created, &bar, &w), SDL_HITTEST_DRAGGABLE);
        const SDL_Point rightEdge{797, 300};
        EXPECT_EQ(windowHitTest(created, &rightEdge, &w), SDL_HITTEST_RESIZE_RIGHT);
        SDL_DestroyWindow(created);
    }
    SDL_Quit();
}

}  // namespace
}  // namespace zerl
