// The start-up profile is written by the program entry; here are the other
// timing tests: camera drags on a saved battle in a hidden window, the wheel
// through the whole zoom range with the music kept fed, and the build
// console's portraits prepared before any hover.
#include <SDL3/SDL.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/test_drivers.h"

namespace zerl {

namespace {

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

double msSince(uint64_t startNs) { return static_cast<double>(SDL_GetTicksNS() - startNs) * 1e-6; }

// SDL returns null on failure, and streaming a null char pointer is undefined, so callers get an
// empty name instead.
const char* rendererName(SDL_Renderer* renderer) {
    const char* name = SDL_GetRendererName(renderer);
    return name ? name : "";
}

SDL_Point renderOutputSize(SDL_Renderer* renderer) {
    SDL_Point size{0, 0};
    SDL_GetRenderOutputSize(renderer, &size.x, &size.y);
    return size;
}

// A layout point in the render window's coordinates.
SDL_FPoint toWindow(const App& app, float x, float y) {
    SDL_FPoint at{0, 0};
    if (!SDL_RenderCoordinatesToWindow(app.renderer, x, y, &at.x, &at.y)) throw std::runtime_error(SDL_GetError());
    return at;
}

// A mouse event for a real window: motion carries the left button held.
void sendWindowMouse(App& app, SDL_EventType type, float x, float y) {
    const SDL_FPoint at = toWindow(app, x, y);
    SDL_Event e;
    // The event is a union of which only a few fields are set below; zeroing it keeps the rest
    // from holding stray values.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    const SDL_WindowID id = SDL_GetWindowID(SDL_GetRenderWindow(app.renderer));
    if (type == SDL_EVENT_MOUSE_MOTION) {
        e.motion.windowID = id;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = at.x;
        e.motion.y = at.y;
    } else {
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    // Handed straight to the app instead of going through SDL's queue, so callers can check the
    // app's state as soon as this returns.
    app.handleEvent(e, 0);
}

// Turns the wheel from the view centre until the zoom is the target.
void turnZoomTo(App& app, float target) {
    if (app.zoom == target) return;
    const float centreY = app.viewCentreY();
    sendWindowMouse(app, SDL_EVENT_MOUSE_MOTION, 640, centreY);
    const SDL_FPoint at = toWindow(app, 640, centreY);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.windowID = SDL_GetWindowID(SDL_GetRenderWindow(app.renderer));
    // One wheel unit changes the zoom by 8, so going from 104 to 160 takes a single event of 56 *
    // 0.125 = 7 units. The exact comparison below also fails if the app limits the zoom short of
    // the target.
    e.wheel.y = (target - app.zoom) * 0.125f;
    e.wheel.mouse_x = at.x;
    e.wheel.mouse_y = at.y;
    app.handleEvent(e, 0);
    if (app.zoom != target) fail("Pan test zoom mismatch");
}

// Draws frames and writes one timed row for each. The frame count runs on across passes, so the
// rhythm of one tick in three frames does not restart with a new drag. The references must outlive
// the recorder.
struct PanRecorder {
    App& app;
    std::ofstream& csv;
    SDL_Point size;
    int frames = 0;

    void recordPanFrame(int pass, int step) {
        const uint64_t start = SDL_GetTicksNS();
        // A tick every third frame; the frames between interpolate.
        if (frames > 0 && frames % 3 == 0) app.tick();
        // Frames 3, 4 and 5 show the same tick at 0, 1/3 and 2/3 of the way. The time written
        // below includes the tick on those frames that run one.
        app.draw(static_cast<float>(frames % 3) / 3.0f, nullptr);
        ++frames;
        csv << pass << ',' << step << ',' << app.cameraX << ',' << app.cameraY << ',' << msSince(start) << ','
            << app.game.playerHouse << ',' << app.game.mission << ',' << app.zoom << ',' << size.x << ',' << size.y
            << ',' << rendererName(app.renderer) << "\n";
    }
};

constexpr int panPasses = 16;
constexpr int panStillFrames = 30;
// A drag covers 960 layout units across and 960 * -0.40625 = -390 down, so one to the right also
// climbs.
constexpr float panLength = 960;
constexpr float panSlope = -0.40625f;

constexpr int zoomSteps = 28;

// The preview battle's structures, in creation order; the second is upgraded.
constexpr std::array<int, 10> previewStructures = {8, 4, 9, 12, 18, 17, 5, 7, 10, 13};
constexpr int previewMinimumOptions = 4;

// Sends one wheel event and times only the draw that follows it. A wheel of 0 gives a baseline row
// without a turn.
void recordZoomStep(App& app, std::ofstream& csv, int pass, int step, int wheel) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.y = static_cast<float>(wheel);
    app.handleEvent(e, 0);
    const uint64_t start = SDL_GetTicksNS();
    app.draw(0, nullptr);
    const double ms = msSince(start);
    // The stream must exist before its queue can be asked for a length. The row is written ahead
    // of the underrun check, so the step that fails is recorded too.
    if (!app.audio.streams[musicSlot]) fail("No music device");
    const int queued = app.audio.output.queued(musicSlot);
    csv << pass << ',' << step << ',' << app.zoom << ',' << ms << ',' << queued << "\n";
    if (queued <= 0) fail("Music underrun during zoom");
}

}  // namespace

// Loads a saved battle, times still frames, then drags the camera sixteen times at three zooms.
// Each drag is pressed, moved and released through mouse events, and its end position is compared
// with the one worked out from the drag length.
void runPanTest(App& app, const std::filesystem::path& folder) {
    std::ofstream csv(folder / "pan.csv", std::ios::out | std::ios::trunc);
    if (!csv) fail("Cannot write pan timings");
    app.saves.setFolder(folder / "saves");
    if (app.window) {
        app.window->attachRenderer(app.renderer);
        app.window->setTallViewport(true);
    }
    app.loadSlot(0);
    if (app.screen != ScreenState::Battle) fail("Expected saves/slot1.sav in test folder");
    // The output size is read once, after the viewport has been set, and repeated in each row.
    PanRecorder recorder{app, csv, renderOutputSize(app.renderer)};
    csv << "pass,step,x,y,ms,house,level,zoom,width,height,renderer\n";

    recorder.recordPanFrame(-1, 0);  // prepares the battle's art
    for (int step = 0; step < panStillFrames; ++step) recorder.recordPanFrame(0, step);

    for (int pass = 1; pass <= panPasses; ++pass) {
        if (pass == 9) turnZoomTo(app, 104);
        if (pass == 13) turnZoomTo(app, 160);
        // The directions run right, left, left, right in each group of four, so the drags cancel
        // out unless the map edge stops the camera.
        const float d = pass % 4 == 0 || pass % 4 == 1 ? panLength : -panLength;
        const float e = panSlope * d;
        const float startX = app.cameraX;
        // Centres the drag on (640, 385): one to the right goes from (160, 580) to (1120, 190).
        const float fromX = 640 - d / 2;
        const float fromY = 385 - e / 2;
        // The first four passes move 16 units a frame across, the later ones 40.
        const int steps = pass <= 4 ? 60 : 24;
        sendWindowMouse(app, SDL_EVENT_MOUSE_BUTTON_DOWN, fromX, fromY);
        for (int j = 1; j <= steps; ++j) {
            SDL_PumpEvents();
            sendWindowMouse(app, SDL_EVENT_MOUSE_MOTION, fromX + static_cast<float>(j) * d / static_cast<float>(steps),
                            fromY + static_cast<float>(j) * e / static_cast<float>(steps));
            if (!app.dragging) fail("Pan did not start");
            recorder.recordPanFrame(pass, j);
        }
        sendWindowMouse(app, SDL_EVENT_MOUSE_BUTTON_UP, fromX + d, fromY + e);
        if (app.leftDown || app.dragging || app.screen != ScreenState::Battle) fail("Pan did not end");
        const float mapSize = static_cast<float>(app.game.mapSize);
        // The camera moves against the drag by its length in cells and stays half a view from the
        // map's sides. At zoom 160 half a view is 4 cells and 960 units are 6, so a drag to the
        // right from x = 20 must end at 14. The map size must be in cells as well.
        const float halfWidth = 640 / app.zoom;
        const float expected = std::min(std::max(startX - d / app.zoom, halfWidth), mapSize - halfWidth);
        if (std::fabs(app.cameraX - expected) > 0.001f) fail("Pan did not follow mouse");
    }
    // Stream errors stay set, so one check after the flush catches a write that failed anywhere in
    // the run.
    csv.flush();
    if (!csv) fail("Cannot write pan timings");
}

void runZoomTest(App& app, const std::filesystem::path& folder) {
    const SDL_Point size = renderOutputSize(app.renderer);
    std::cout << rendererName(app.renderer) << ' ' << size.x << 'x' << size.y << "\n" << std::flush;

    app.game.loadScenario(0, 9);
    app.screen = ScreenState::Battle;
    app.game.reveal = true;
    app.cameraX = 38.5f;
    app.cameraY = 7.5f;
    app.zoom = 104;
    app.pointerX = 640;
    app.pointerY = 388;
    app.battleTrack = 0;

    std::ofstream csv(folder / "zoom.csv", std::ios::out | std::ios::trunc);
    if (!csv) fail("Cannot write zoom measurements");
    csv << "pass,step,zoom,milliseconds,pcmQueued\n";
    recordZoomStep(app, csv, 0, 0, 0);
    for (int pass = 1; pass <= 2; ++pass) {
        // 104 up to 160, down to 48 and back to 104, one notch a step.
        for (int step = 1; step <= zoomSteps; ++step)
            recordZoomStep(app, csv, pass, step, step <= 7 || step >= 22 ? 1 : -1);
        // Seven notches up, fourteen down and seven up cancel out only if no limit cuts them
        // short: a lower limit of 56 would end the pass at 112.
        if (app.zoom != 104) fail("Wheel range");
    }
    csv.flush();
    if (!csv) fail("Cannot write zoom measurements");
}

// Prepares the portraits once, then hovers over each option of two buildings, twice over, and
// requires that no further portrait is made.
void runPreviewTest(App& app, const std::filesystem::path& folder) {
    Game& game = app.game;
    game.loadScenario(0, 9);
    // The code below relies on an empty entity list: indices 0 and 1 must be the first two
    // structures it creates, as they are upgraded and selected by number.
    game.clearBattlefield();
    game.reveal = true;
    // The cell follows from the type, five cells apart: type 8 stands at (19, 9). The types in the
    // list must differ, or two structures would share a cell.
    for (int type : previewStructures) game.createEntity(0, type, true, {type % 5 * 5 + 4, type / 5 * 5 + 4});
    game.entities[1].upgraded = true;

    app.centreOnYard();
    app.graphics.updateUiScale();
    const uint64_t start = SDL_GetTicksNS();
    app.graphics.prewarmTextures(game, app.cameraX, app.cameraY, app.zoom, true, 720, {});
    app.drawBuildConsole(game, 0, game.playerConstructionYard());

    std::ofstream csv(folder / "previews.csv", std::ios::out | std::ios::trunc);
    if (!csv) fail("Cannot log preview timings");
    // Taken after the prewarm and the first console draw; the final check compares against this
    // count.
    const int prepared = app.graphics.portraitsMade;
    csv << "renderer,prepareMs,portraits\n";
    csv << rendererName(app.renderer) << ',' << static_cast<double>(SDL_GetTicksNS() - start) / 1e6 << ','
        << prepared << "\n";
    csv << "pass,building,product,ms,generated\n";
    for (int pass = 0; pass < 2; ++pass) {
        for (int building = 0; building < 2; ++building) {
            game.selected = building;
            const std::vector<ItemId> options = game.buildOptions(building);
            if (options.size() < previewMinimumOptions) fail("Incomplete build menu");
            for (int i = 0; i < static_cast<int>(options.size()); ++i) {
                // Puts the pointer 10 units inside the option's tile, three tiles to a row: option
                // 4 gives (319, 240).
                app.pointerX = static_cast<float>(148 + 161 * (i % 3) + 10);
                app.pointerY = static_cast<float>(134 + 96 * (i / 3) + 10);
                const int before = app.graphics.portraitsMade;
                const uint64_t t = SDL_GetTicksNS();
                app.drawBuildConsole(game, i, -1);
                SDL_RenderPresent(app.renderer);
                csv << pass << ',' << game.entities[static_cast<size_t>(building)].type << ','
                    << static_cast<int>(options[static_cast<size_t>(i)]) << ',' << msSince(t) << ','
                    << app.graphics.portraitsMade - before << "\n";
            }
        }
    }
    csv.flush();
    if (!csv) fail("Cannot log preview timings");
    // Checked after the flush, so the rows that show which hover made a portrait are already
    // written when this fails.
    if (app.graphics.portraitsMade != prepared) fail("Build menu generated portraits during hover");
}

}  // namespace zerl
