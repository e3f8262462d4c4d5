// Preparation times a player meets, in a real window (a virtual X display
// serves): the battle benchmark's first frame (its loadMs) on the stress
// fixture at 40 units and on the full map, and missions 1 and 9 of house 0
// started as a player starts them, with every briefing and zoom-in frame
// timed up to the first battle frame. The game runs from an installation
// through its release store, as a player's does, and every run is a process
// of its own, started afresh as the game is; the figures are the median, the
// best and the worst of the runs. Prints its figures; it is not a test.
//
//   capture_preparation_bench [--runs N] [--case NAME] [installation folder]
//
// NAME picks one case: stress40, stress-1, mission1 or mission9.
// The renderer comes from SDL_RENDER_DRIVER, the worker count from
// QUESSAR_PREPARATION_WORKERS, as for the game itself.

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "../../tests/support/temp_folder.h"
#include "app/app.h"
#include "app/main_loop.h"
#include "app/window.h"
#include "capture/stress_fixture.h"
#include "capture/window_input.h"
#include "render/preparation.h"
#include "store/release_record.h"
#include "store/resource_store.h"

namespace {

using namespace zerl;

constexpr uint64_t framePeriodNs = 16'666'667;  // a 60 Hz display
constexpr uint64_t skipAfterNs = 500'000'000;    // the player skips the typing
constexpr uint64_t acceptAfterNs = 1'000'000'000;  // and accepts the mission
constexpr SDL_FPoint mentorUpperKey{823 + 370 / 2.0f, 578 + 56 / 2.0f};

double ms(uint64_t ns) { return static_cast<double>(ns) * 1e-6; }

[[noreturn]] void failSdl() { throw std::runtime_error(SDL_GetError()); }

// One window with its renderer, released in reverse.
struct Display {
    Window record;
    SDL_Renderer* renderer = nullptr;

    Display(const std::filesystem::path& settingsFolder, bool desktopSize) {
        if (!record.create(settingsFolder)) failSdl();
        if (desktopSize) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable))
                SDL_SetWindowSize(record.window, usable.w, usable.h);
            SDL_SyncWindow(record.window);
        }
        renderer = SDL_CreateRenderer(record.window, nullptr);
        if (!renderer) failSdl();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderVSync(renderer, 0);
    }
    ~Display() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (record.window) SDL_DestroyWindow(record.window);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    std::string describe() const {
        int w = 0;
        int h = 0;
        SDL_GetRenderOutputSize(renderer, &w, &h);
        const char* name = SDL_GetRendererName(renderer);
        return std::string(name ? name : "?") + " " + std::to_string(w) + "x" + std::to_string(h);
    }
};

struct Summary {
    std::vector<double> samples;
    void add(double v) { samples.push_back(v); }
    std::string text() const {
        if (samples.empty()) return "-";
        std::vector<double> s = samples;
        std::sort(s.begin(), s.end());
        char line[96];
        std::snprintf(line, sizeof line, "median %7.1f  best %7.1f  worst %7.1f", s[s.size() / 2], s.front(), s.back());
        return line;
    }
};

// The battle benchmark's first frame: its audio, window, fixture, camera and
// draw.
double stressLoadMs(const std::filesystem::path& base, int stressSize, std::string& setting) {
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // at once, as the battle benchmark starts it
    Display display({}, true);
    App app(display.renderer, base, true, &display.record);
    app.window->attachRenderer(app.renderer);
    app.window->setTallViewport(true);
    setupStressFixture(app.game, stressSize);
    app.screen = ScreenState::Battle;
    app.cameraX = 16;
    app.cameraY = 30;
    app.zoom = 48;
    app.clampCamera();
    setting = display.describe();
    const uint64_t start = SDL_GetTicksNS();
    app.draw(0, nullptr);
    return ms(SDL_GetTicksNS() - start);
}

struct MissionStart {
    double firstBriefingMs = 0;
    double worstBriefingMs = 0;  // every briefing and zoom-in frame after the first
    double battleMs = 0;
    int frames = 0;
};

// From the mission's start to its first battle frame, paced like a 60 Hz
// display: the briefing's typing is skipped after half a second and the
// mission accepted after a second, then the zoom-in plays to its end.
MissionStart startMission(const std::filesystem::path& base, const std::filesystem::path& settings, int mission,
                          std::string& setting) {
    Display display(settings, false);
    display.record.showAndRaise();
    App app(display.renderer, base, true, &display.record);
    app.draw(0, nullptr);  // the title, before the audio starts, as at start-up
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    setting = display.describe();

    app.startMission(Morvathen, mission, false);
    MissionStart result;
    MainLoopClock clock{SDL_GetTicks()};
    const uint64_t began = SDL_GetTicksNS();
    bool skipped = false;
    bool accepted = false;
    uint64_t nextFrame = began;
    while (true) {
        const uint64_t now = SDL_GetTicksNS();
        if (!skipped && now - began >= skipAfterNs) {
            clickLayoutInWindow(app, mentorUpperKey.x, mentorUpperKey.y);
            skipped = true;
        } else if (skipped && !accepted && now - began >= acceptAfterNs) {
            clickLayoutInWindow(app, mentorUpperKey.x, mentorUpperKey.y);
            accepted = true;
        }
        SDL_PumpEvents();
        const uint64_t ticksNow = SDL_GetTicks();
        clock.beginPass(ticksNow);
        while (clock.takeTick(ticksNow)) app.tick();
        const bool battle = app.screen == ScreenState::Battle;
        const uint64_t start = SDL_GetTicksNS();
        app.draw(clock.alpha(ticksNow), nullptr);
        const double frameMs = ms(SDL_GetTicksNS() - start);
        if (battle) {
            result.battleMs = frameMs;
            break;
        }
        if (result.frames == 0)
            result.firstBriefingMs = frameMs;
        else
            result.worstBriefingMs = std::max(result.worstBriefingMs, frameMs);
        ++result.frames;
        if (result.frames > 60 * 30) throw std::runtime_error("The mission never reached its battle");
        nextFrame += framePeriodNs;
        const uint64_t after = SDL_GetTicksNS();
        if (nextFrame > after) SDL_DelayNS(nextFrame - after);
    }
    return result;
}

std::filesystem::path versionFolder(const std::filesystem::path& installation) {
    const ReleaseRecord record = parseReleaseRecord(readFileCapped(installation / "current", 512), false);
    return installation / "versions" / record.digest;
}

// One run in this process: the figures on one line after the setting and a
// bar.
void runChild(const std::filesystem::path& installation, const std::string& name, int width, int height) {
    if (!SDL_GetHint(SDL_HINT_AUDIO_DRIVER)) SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    if (!SDL_Init(SDL_INIT_VIDEO)) failSdl();
    const std::filesystem::path base = versionFolder(installation);
    ResourceStore::open(base);
    std::string setting;
    if (name.rfind("stress", 0) == 0) {
        const double loadMs = stressLoadMs(base, std::stoi(name.substr(6)), setting);
        std::printf("%s|%f\n", setting.c_str(), loadMs);
    } else {
        zerl::testing::TempFolder settings;
        std::ofstream(settings.path() / "window.ini") << width << ' ' << height << " 0\n";
        const MissionStart m = startMission(base, settings.path(), std::stoi(name.substr(7)), setting);
        std::printf("%s|%f %f %f\n", setting.c_str(), m.firstBriefingMs, m.worstBriefingMs, m.battleMs);
    }
    std::fflush(stdout);
}

// The figures of a fresh process of this program running one case.
std::vector<double> runFresh(const std::filesystem::path& installation, const std::string& name, int width,
                             int height, std::string& setting) {
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --child " + name +
                                " " + std::to_string(width) + " " + std::to_string(height) + " '" +
                                installation.string() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) throw std::runtime_error("Cannot start a run");
    std::array<char, 512> line{};
    std::string output;
    while (std::fgets(line.data(), int(line.size()), child)) output += line.data();
    if (pclose(child) != 0) throw std::runtime_error("A run failed: " + output);
    const size_t bar = output.rfind('|');
    if (bar == std::string::npos) throw std::runtime_error("A run printed no figures: " + output);
    const size_t newline = output.rfind('\n', bar);
    const size_t from = newline == std::string::npos ? 0 : newline + 1;
    setting = output.substr(from, bar - from);
    std::vector<double> figures;
    std::istringstream in(output.substr(bar + 1));
    for (double v; in >> v;) figures.push_back(v);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string only;
    std::filesystem::path installation = std::filesystem::path(QUESSAR_GAME_DIR).parent_path() / "install";
    try {
        if (argc == 6 && std::string(argv[1]) == "--child") {
            runChild(argv[5], argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
            SDL_Quit();
            return 0;
        }
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--runs" && i + 1 < argc) {
                runs = std::max(1, std::atoi(argv[++i]));
            } else if (arg == "--case" && i + 1 < argc) {
                only = argv[++i];
            } else {
                installation = arg;
            }
        }
        std::printf("workers %d, runs %d\n", preparationWorkerCount(), runs);
        const auto wanted = [&](const std::string& name) { return only.empty() || only == name; };
        for (int size : {40, stressFullMap}) {
            const std::string name = "stress" + std::to_string(size);
            if (!wanted(name)) continue;
            Summary load;
            std::string setting;
            for (int r = 0; r < runs; ++r) load.add(runFresh(installation, name, 0, 0, setting).at(0));
            std::printf("battle benchmark %-4d %s  loadMs   %s\n", size, setting.c_str(), load.text().c_str());
            std::fflush(stdout);
        }
        for (const SDL_Point size : {SDL_Point{1280, 760}, SDL_Point{1600, 1200}}) {
            for (int mission : {1, 9}) {
                const std::string name = "mission" + std::to_string(mission);
                if (!wanted(name)) continue;
                Summary first;
                Summary worst;
                Summary battle;
                std::string setting;
                for (int r = 0; r < runs; ++r) {
                    const std::vector<double> m = runFresh(installation, name, size.x, size.y, setting);
                    first.add(m.at(0));
                    worst.add(m.at(1));
                    battle.add(m.at(2));
                }
                std::printf("house 0 mission %d %s\n", mission, setting.c_str());
                std::printf("  first briefing frame ms      %s\n", first.text().c_str());
                std::printf("  worst later briefing frame   %s\n", worst.text().c_str());
                std::printf("  first battle frame ms        %s\n", battle.text().c_str());
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        SDL_Quit();
        return 1;
    }
    return 0;
}
