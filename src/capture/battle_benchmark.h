#pragma once
// The battle benchmark's schedule and its output lines: which zoom and scene
// each drag of the measured run shows, where the drags go, and the text of
// battle.txt's header and frames.csv's rows. The driver itself is
// runBattleBenchmark (test_drivers.h).

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerl {

struct BenchmarkScene {
    const char* name;
    float cameraX;
    float cameraY;
};

inline constexpr std::array<int, 5> benchmarkZooms = {48, 72, 104, 128, 160};
inline constexpr std::array<BenchmarkScene, 2> benchmarkScenes = {{{"attack", 48, 38}, {"home", 15, 31}}};

// One camera drag of the measured run: its zoom, scene and direction (+1
// from the lower right to the upper left, -1 back), and its frames.
struct BenchmarkDrag {
    int zoom;
    int scene;  // index into benchmarkScenes
    int direction;
    int frames;
};

// Frames per drag: 40 on the full map, 60 otherwise.
int benchmarkDragFrames(int stressSize);

// Every drag in run order: for each zoom, for each scene, +1 then -1.
std::vector<BenchmarkDrag> benchmarkSchedule(int stressSize);

// The number of frames.csv rows the run writes.
int benchmarkFrameCount(int stressSize);

// The layout point of step j (0 the press, frames the release) of a drag.
SDL_FPoint benchmarkDragPoint(int direction, int step, int frames);

// Wheel notches that turn the zoom from one value to another.
float zoomNotches(float from, float to);

inline constexpr std::string_view frameCsvHeader = "frame,zoom,scene,simMs,totalMs,shots,tick,x,y,presentMs\n";

struct FrameRow {
    int frame;
    int zoom;
    std::string_view scene;
    double simMs;
    double totalMs;
    int shots;
    int tick;
    float x;
    float y;
    double presentMs;
};

// One frames.csv line, newline included; numbers in the stream's default
// notation.
std::string frameCsvRow(const FrameRow& row);

struct BenchmarkSetting {
    std::string renderer;
    int width;
    int height;
    int vsync;
    int playerLimit;
    int aiLimit;
    bool reveal;
    bool immortal;
};

// Whether the measured run saw fighting: shots flew and the enemy lost units
// (kills) or structures (destroyed). On a crowded map the frame budget gives
// the army so few shots that no structure may fall within the measured ticks.
bool measuredRunFought(size_t peakShots, int kills, int destroyed);

// battle.txt's first line, newline included.
std::string benchmarkHeaderLine(const BenchmarkSetting& setting);

}  // namespace zerl
