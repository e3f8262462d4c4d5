#pragma once
// The interactive run: events, fixed 50 ms ticks, one interpolated frame.

#include <cstdint>

namespace zerl {

struct App;

inline constexpr uint64_t tickMs = 50;
inline constexpr uint64_t maxBacklogMs = 250;  // five ticks

// The loop's tick clock. A long stall keeps at most five ticks of backlog.
struct MainLoopClock {
    uint64_t last = 0;

    // Drops the backlog beyond 250 ms; returns the alpha handed to the events.
    float beginPass(uint64_t now);
    // Consumes one tick when a whole one is owed at now.
    bool takeTick(uint64_t now);
    // The tick fraction to draw with.
    float alpha(uint64_t now) const;
};

// Runs until the App's running flag is cleared; vsyncOk false sleeps 8 ms
// a pass, as does a minimised window.
void runMainLoop(App& app, bool vsyncOk);

}  // namespace zerl
