// Program entry: reads the run mode, starts SDL, opens the release store,
// builds the display and the App, runs one test driver or the interactive
// main loop, and shuts down. Every standard exception of the run ends here
// with one line on standard error and exit code 1.
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/window.h"
#include "audio/audio.h"
#include "capture/test_drivers.h"
#include "store/launcher_refresh.h"
#include "store/resource_store.h"

namespace {

using namespace zerl;

// Read once at the top of main; elapsedMs measures from it, so the timings include reading the
// command line.
uint64_t startCounter = 0;

// Casts to double before dividing, so fractions of a millisecond survive: a difference of 25,000
// ticks at 10,000,000 ticks a second gives 2.5.
double elapsedMs() {
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Call it straight after the SDL call that failed, because a later SDL call can replace the stored
// message.
[[noreturn]] void throwSdlError() { throw std::runtime_error(SDL_GetError()); }

// When main calls this, run has unwound and its App, renderer and window are gone, so SDL_Quit can
// come last, after the box is closed.
void reportFatalError(const std::exception& error, bool showBox) {
    std::fprintf(stderr, "%s\n", error.what());
    std::fflush(stderr);
    if (showBox) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quessar", error.what(), nullptr);
    SDL_Quit();
}

// What SDL_main owns for the run; released after the App, in this order.
struct Display {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Window* window = nullptr;

    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() {
        // The renderer goes first because it draws into the surface or the window. Members left
        // null by the chosen mode, or by a failed start, are skipped.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
        if (window) SDL_DestroyWindow(window);
    }
};

// setHints and run both ask this, so the modes that start audio before the display are the same
// ones that get the dummy audio driver.
bool initialisesAudioAtOnce(TestMode mode) {
    return mode == TestMode::Audio || mode == TestMode::Zoom || mode == TestMode::Desktop || isPanGroup(mode);
}

// Must run before SDL_Init: SDL chooses its drivers when a subsystem starts, and a later hint
// would come too late.
void setHints(const CommandLine& line) {
    const TestMode mode = line.mode;
    if ((isOffscreenMode(mode) && !line.window) || mode == TestMode::Audio) SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    if (initialisesAudioAtOnce(mode)) SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    SDL_SetHint(SDL_HINT_APP_ID, "brennolt-quessar");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
}

// The last column is read from the clock while the row is written, so the call belongs directly
// after audio has started.
void writeStartupProfile(const std::filesystem::path& file, SDL_Renderer* renderer, double videoMs, double rendererMs,
                         double firstFrameMs) {
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    const char* name = SDL_GetRendererName(renderer);
    out << "renderer,videoMs,rendererMs,firstFrameMs,audioReadyMs\n";
    out << (name ? name : "") << ',' << videoMs << ',' << rendererMs << ',' << firstFrameMs << ',' << elapsedMs()
        << "\n";
    // Flushing before the test brings a failed write to light here; left to the destructor, it
    // would go unnoticed.
    out.flush();
    if (!out) throw std::runtime_error("Cannot write startup profile");
}

// Battle, Pan and Desktop return from the first switch; the other modes share the folder creation
// between the two switches. Pan is handed its folder without creating it here.
void runDriver(App& app, const CommandLine& line, SDL_Surface* surface) {
    const std::filesystem::path& folder = line.output;
    switch (line.mode) {
        case TestMode::Battle:
            std::filesystem::create_directories(folder);
            try {
                // The stress text is converted inside the try, so an argument such as "abc" leaves
                // error=invalid stoi argument in battle.txt before the exception travels on to
                // main.
                runBattleBenchmark(app, folder, stressSize(line), line.finish);
            } catch (const std::exception& error) {
                std::ofstream report(folder / "battle.txt", std::ios::app);
                report << "error=" << error.what() << "\n";
                throw;
            }
            return;
        case TestMode::Pan:
            runPanTest(app, folder);
            return;
        case TestMode::Desktop:
            std::filesystem::create_directories(folder);
            runDesktopTest(app, folder);
            return;
        default:
            break;
    }
    std::filesystem::create_directories(folder);
    switch (line.mode) {
        case TestMode::InstallerArt:
            runInstallerArt(app, surface, folder);
            break;
        case TestMode::Objectives:
            runObjectivesTest(app, surface, folder);
            break;
        case TestMode::Zoom:
            runZoomTest(app, folder);
            break;
        case TestMode::Preview:
            runPreviewTest(app, folder);
            break;
        case TestMode::Impact:
            runImpactFixture(app, surface, folder);
            break;
        case TestMode::Weapons:
            runWeaponsFixture(app, surface, folder);
            break;
        case TestMode::Repair:
            runRepairFixture(app, surface, folder);
            break;
        case TestMode::CombatClip:
        case TestMode::Collapse:
            runCombatFixture(app, surface, folder, line.mode == TestMode::CombatClip);
            break;
        case TestMode::Capture:
            runCaptureWalkthrough(app, surface, folder);
            break;
        default:
            break;
    }
}

// Declaration order sets the teardown: the App's inner block ends first, then Display is released,
// then the Window record. main calls SDL_Quit only after that.
int run(const CommandLine& line) {
    const TestMode mode = line.mode;
    const bool offscreen = isOffscreenMode(mode);
    setHints(line);
    if (!SDL_Init(SDL_INIT_VIDEO)) throwSdlError();
    if (initialisesAudioAtOnce(mode)) SDL_InitSubSystem(SDL_INIT_AUDIO);
    const double videoMs = elapsedMs();

    const char* basePath = SDL_GetBasePath();
    if (!basePath) throwSdlError();
    // SDL returns UTF-8. The char8_t cast makes the path read it as such instead of in the
    // platform's narrow encoding, which could garble a non-ASCII folder name on Windows.
    const std::filesystem::path base(reinterpret_cast<const char8_t*>(basePath));
    ResourceStore::open(base);
    if (line.argumentCount == 1) refreshBootstrap(base);

    if (mode == TestMode::Audio) {
        {
            // The inner block destroys Audio before SDL_Quit; main skips its own SDL_Quit for this
            // mode.
            Audio audio(base / "audio");
            runAudioTest(audio);
        }
        SDL_Quit();
        return 0;
    }

    Window windowRecord;
    Display display;
    const int s = line.scale;
    if (offscreen && line.window) {
        if (!SDL_CreateWindowAndRenderer("Quessar zoom test", s * 1280, s * 720,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_HIGH_PIXEL_DENSITY, &display.window,
                                         &display.renderer))
            throwSdlError();
    } else if (offscreen) {
        display.surface = SDL_CreateSurface(s * 1280, s * 720, SDL_PIXELFORMAT_ARGB8888);
        if (display.surface) display.renderer = SDL_CreateSoftwareRenderer(display.surface);
    } else {
        // Only a plain run keeps window.ini.
        const std::filesystem::path settingsFolder = mode == TestMode::Interactive ? prefPath() : std::filesystem::path();
        display.window = windowRecord.create(settingsFolder);
        // SDL may apply a new size later than the call, so SDL_SyncWindow waits for it before the
        // renderer is created.
        if (display.window && isPanGroup(mode)) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable))
                SDL_SetWindowSize(display.window, usable.w, usable.h);
            SDL_SyncWindow(display.window);
        }
        if (display.window) display.renderer = SDL_CreateRenderer(display.window, nullptr);
    }
    // One check covers a failed surface, window or renderer, since each of them leaves this
    // pointer null.
    if (!display.renderer) throwSdlError();
    // Drawing code keeps to 1280 by 720 units at any scale: with s = 2, the point (640, 360) lands
    // on pixel (1280, 720).
    if (offscreen) SDL_SetRenderLogicalPresentation(display.renderer, 1280, 720, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderDrawBlendMode(display.renderer, SDL_BLENDMODE_BLEND);
    const bool vsyncOff = mode == TestMode::Preview || mode == TestMode::Zoom || (isPanGroup(mode) && !line.vsync);
    const bool vsyncOk = SDL_SetRenderVSync(display.renderer, vsyncOff ? 0 : 1);
    const double rendererMs = elapsedMs();

    const bool testMode = offscreen || mode == TestMode::Desktop || isPanGroup(mode);
    {
        App app(display.renderer, base, testMode, offscreen ? nullptr : &windowRecord);
        if (mode == TestMode::Interactive || mode == TestMode::Startup) {
            if (mode == TestMode::Interactive) windowRecord.showAndRaise();
            // The first frame is drawn before audio is initialised, so firstFrameMs leaves that
            // start-up time out.
            app.draw(0, nullptr);
            const double firstFrameMs = elapsedMs();
            SDL_InitSubSystem(SDL_INIT_AUDIO);
            if (mode == TestMode::Startup) {
                writeStartupProfile(line.output, display.renderer, videoMs, rendererMs, firstFrameMs);
                app.running = false;
            }
            runMainLoop(app, vsyncOk);
            if (mode != TestMode::Startup) windowRecord.saveSettings();
        } else {
            runDriver(app, line, display.surface);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {  // SDL_main: SDL's application runner calls it
    startCounter = SDL_GetPerformanceCounter();
    const CommandLine line = parseCommandLine(argc, argv);
    int code = 1;
    try {
        code = run(line);
        if (code == 0 && line.mode != TestMode::Audio) SDL_Quit();
    } catch (const std::exception& error) {
        // Only a run without arguments gets the message box, which blocks until it is closed; a
        // test run just prints and exits.
        reportFatalError(error, argc == 1);
        code = 1;
    }
    // Reached after success and failure alike, since run may throw after the refresh was started.
    joinBootstrapRefresh();
    return code;
}
