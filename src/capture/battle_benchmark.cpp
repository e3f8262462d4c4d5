// The battle benchmark: a large battle in a hidden window at the desktop's
// size, dragged across two scenes at five zooms while it runs, with one
// frames.csv row per frame and the battle's state in battle.txt.
#include "capture/battle_benchmark.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/app.h"
#include "capture/stress_fixture.h"
#include "capture/test_drivers.h"
#include "capture/window_input.h"

namespace zerl {

namespace {

constexpr int framesPerTick = 3;
// Must stay a multiple of framesPerTick, because it is tested only on frames that tick: 120 frames
// are 40 ticks, the same pace as finishRetargetEveryTicks. A value of 100 would retarget every 300
// frames instead.
constexpr int retargetEveryFrames = 120;
constexpr int finishTickLimit = 12000;
constexpr int finishRetargetEveryTicks = 40;
// Together with the reaches below, the drags run between x 200 and 1080 and between y 225 and 545.
constexpr float dragCentreX = 640;
constexpr float dragCentreY = 385;
constexpr float dragReachX = 440;
constexpr float dragReachY = 160;

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// Takes nanosecond stamps. The difference is unsigned, so from must not be later than to, or it
// wraps to a huge value.
double msBetween(uint64_t from, uint64_t to) { return static_cast<double>(to - from) * 1e-6; }

// Flushes at once, so the line is on disk even if a later step of the run throws.
void writeBattleStatus(std::ofstream& out, const Game& game, std::string_view label) {
    out << battleStatusLine(game, label);
    out.flush();
}

// Turns the zoom with one wheel notch count about the view centre, so the
// camera does not move.
void turnZoomTo(App& app, int zoom) {
    if (app.zoom != static_cast<float>(zoom)) {
        injectMouse(app, SDL_EVENT_MOUSE_MOTION, dragCentreX, app.viewCentreY());
        injectWheel(app, zoomNotches(app.zoom, static_cast<float>(zoom)), dragCentreX, app.viewCentreY());
    }
    // The zoom goes through the real wheel handling, which may clamp or round it; the run stops
    // here rather than record frames under a zoom that was not shown.
    if (app.zoom != static_cast<float>(zoom)) fail("Pan test zoom mismatch");
}

}  // namespace

int benchmarkDragFrames(int stressSize) { return stressSize == stressFullMap ? 40 : 60; }

std::vector<BenchmarkDrag> benchmarkSchedule(int stressSize) {
    std::vector<BenchmarkDrag> drags;
    const int frames = benchmarkDragFrames(stressSize);
    for (int zoom : benchmarkZooms) {
        for (int scene = 0; scene < static_cast<int>(benchmarkScenes.size()); ++scene) {
            // The second drag of a pair undoes the first one's direction. The run relies on this
            // order: it places the camera before the +1 drag and flushes the rows after the -1
            // drag.
            for (int direction : {1, -1}) drags.push_back({zoom, scene, direction, frames});
        }
    }
    return drags;
}

// Five zooms, two scenes and two directions make 20 drags, so 800 frames on the full map and 1200
// otherwise.
int benchmarkFrameCount(int stressSize) {
    int count = 0;
    for (const BenchmarkDrag& drag : benchmarkSchedule(stressSize)) count += drag.frames;
    return count;
}

SDL_FPoint benchmarkDragPoint(int direction, int step, int frames) {
    // k falls evenly from direction at step 0 to -direction at the last step. For direction 1 and
    // 60 frames, step 0 is (1080, 545), step 30 the centre (640, 385) and step 60 (200, 225).
    // frames must not be zero.
    const float k = (1.0f - 2.0f * static_cast<float>(step) / static_cast<float>(frames)) * static_cast<float>(direction);
    return {dragCentreX + dragReachX * k, dragCentreY + dragReachY * k};
}

// One notch is worth 8 units of zoom: 48 to 72 takes 3 notches, and 160 to 48 takes -14.
float zoomNotches(float from, float to) { return (to - from) * 0.125f; }

std::string frameCsvRow(const FrameRow& row) {
    // The order of the fields must match frameCsvHeader, which is written separately.
    std::ostringstream out;
    out << row.frame << ',' << row.zoom << ',' << row.scene << ',' << row.simMs << ',' << row.totalMs << ','
        << row.shots << ',' << row.tick << ',' << row.x << ',' << row.y << ',' << row.presentMs << '\n';
    return out.str();
}

bool measuredRunFought(size_t peakShots, int kills, int destroyed) {
    return peakShots > 0 && (kills > 0 || destroyed > 0);
}

std::string benchmarkHeaderLine(const BenchmarkSetting& setting) {
    std::ostringstream out;
    out << setting.renderer << ' ' << setting.width << 'x' << setting.height << " vsync=" << setting.vsync
        << " playerLimit=" << setting.playerLimit << " aiLimit=" << setting.aiLimit
        << " reveal=" << (setting.reveal ? 1 : 0) << " immortal=" << (setting.immortal ? 1 : 0) << '\n';
    return out.str();
}

// Runs in three stages: one untimed-in-the-table frame that loads the art, the scheduled drags
// with a CSV row per frame, and, if finish is set, the rest of the battle without drawing.
// Failures are thrown as runtime_error.
void runBattleBenchmark(App& app, const std::filesystem::path& folder, int stressSize, bool finish) {
    std::ofstream battle(folder / "battle.txt", std::ios::out | std::ios::trunc);
    std::ofstream frames(folder / "frames.csv", std::ios::out | std::ios::trunc);
    if (!battle || !frames) fail("Cannot write benchmark results");

    if (app.window) {
        app.window->attachRenderer(app.renderer);
        app.window->setTallViewport(true);
    }
    Game& game = app.game;
    setupStressFixture(game, stressSize);
    app.screen = ScreenState::Battle;

    BenchmarkSetting setting{};
    const char* rendererName = SDL_GetRendererName(app.renderer);
    // The name can be null, and a std::string must not be assigned from a null pointer.
    setting.renderer = rendererName ? rendererName : "";
    SDL_GetRenderOutputSize(app.renderer, &setting.width, &setting.height);
    SDL_GetRenderVSync(app.renderer, &setting.vsync);
    setting.playerLimit = game.houses[Morvathen].unitLimit;
    setting.aiLimit = game.houses[Emperor].unitLimit;
    setting.reveal = game.reveal;
    setting.immortal = game.immortal;
    battle << benchmarkHeaderLine(setting);
    writeBattleStatus(battle, game, "start");

    // The first frame prepares all of the battle's art.
    app.cameraX = 16;
    app.cameraY = 30;
    app.zoom = 48;
    app.clampCamera();
    const uint64_t loadStart = SDL_GetTicksNS();
    app.draw(0, nullptr);
    battle << "loadMs=" << msBetween(loadStart, SDL_GetTicksNS()) << '\n';
    battle.flush();

    frames << frameCsvHeader;
    const bool fullMap = stressSize == stressFullMap;
    int frame = 0;
    size_t peakShots = 0;
    // No drag has zoom or scene -1, so the first one always sets the camera.
    int lastZoom = -1;
    int lastScene = -1;
    for (const BenchmarkDrag& drag : benchmarkSchedule(stressSize)) {
        const BenchmarkScene& scene = benchmarkScenes[static_cast<size_t>(drag.scene)];
        // The camera is placed only for a new zoom or scene; the return drag starts from wherever
        // the first drag left it.
        if (drag.zoom != lastZoom || drag.scene != lastScene) {
            turnZoomTo(app, drag.zoom);
            app.cameraX = scene.cameraX;
            app.cameraY = scene.cameraY;
            app.clampCamera();
            lastZoom = drag.zoom;
            lastScene = drag.scene;
        }
        const SDL_FPoint press = benchmarkDragPoint(drag.direction, 0, drag.frames);
        injectMouse(app, SDL_EVENT_MOUSE_BUTTON_DOWN, press.x, press.y);
        // Starts at 1 because step 0 was the press, so each measured frame really moves the
        // pointer.
        for (int j = 1; j <= drag.frames; ++j) {
            const uint64_t frameStart = SDL_GetTicksNS();
            SDL_PumpEvents();
            const SDL_FPoint to = benchmarkDragPoint(drag.direction, j, drag.frames);
            injectMouse(app, SDL_EVENT_MOUSE_MOTION, to.x, to.y);
            // Without a live drag in the battle the rows would no longer measure a moving view, so
            // the run gives up.
            if (!app.dragging || app.screen != ScreenState::Battle) fail("Unexpected end to benchmark");
            // The frame counter runs on across drags, so the tick rhythm does not restart with
            // them: after a 40-frame drag, the next tick falls on frame 42.
            if (frame % framesPerTick == 0) {
                if (frame % retargetEveryFrames == 0) retargetIdleVehicles(game, fullMap);
                app.tick();
            }
            // simMs therefore covers event pumping and the injected motion as well as the tick, if
            // this frame had one.
            const uint64_t simEnd = SDL_GetTicksNS();
            uint64_t present = 0;
            // The first argument is the fraction of a tick since the last one: frames 3, 4 and 5
            // draw at 0, 1/3 and 2/3. draw also gets the address of present, the stamp from which
            // presentMs is counted.
            app.draw(static_cast<float>(frame % framesPerTick) / static_cast<float>(framesPerTick), &present);
            const uint64_t frameEnd = SDL_GetTicksNS();
            peakShots = std::max(peakShots, game.shots.size());
            frames << frameCsvRow({frame, drag.zoom, scene.name, msBetween(frameStart, simEnd),
                                   msBetween(frameStart, frameEnd), static_cast<int>(game.shots.size()), game.tick,
                                   app.cameraX, app.cameraY, msBetween(present, frameEnd)});
            ++frame;
        }
        const SDL_FPoint release = benchmarkDragPoint(drag.direction, drag.frames, drag.frames);
        injectMouse(app, SDL_EVENT_MOUSE_BUTTON_UP, release.x, release.y);
        // A scene ends with its second drag.
        if (drag.direction < 0) frames.flush();
    }

    battle << "peakShots=" << peakShots << '\n';
    // Written before the check below, so a run without fighting still leaves its numbers in
    // battle.txt.
    writeBattleStatus(battle, game, "measured");
    if (!measuredRunFought(peakShots, game.kills, game.destroyed)) fail("No fighting");

    if (finish) {
        for (int i = 0; i < finishTickLimit && game.result == Running; ++i) {
            if (i % finishRetargetEveryTicks == 0) retargetIdleVehicles(game, fullMap);
            // Ticks the game directly, without the app or any drawing, until a result is reached
            // or 12000 ticks have passed.
            game.runTick();
        }
        writeBattleStatus(battle, game, "simulation");
    }
}

}  // namespace zerl
