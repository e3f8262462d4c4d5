#pragma once
// An AudioOutput that plays nothing and keeps what each slot was given, so
// tests can see the routing. Queued bytes stay until a test drains them, as
// if the device had played them.

#include <array>
#include <string>

#include "audio/audio.h"

namespace zerl::testing {

struct RecordedSlot {
    bool open = false;
    SDL_AudioSpec openedWith{};
    SDL_AudioSpec inputFormat{};
    float gain = 1.0f;
    bool gainSet = false;
    std::string queue;
    int puts = 0;
    int clears = 0;
    int flushes = 0;
    int resumes = 0;
    bool paused = true;  // devices open paused
};

struct RecordingOutput {
    bool initialised = true;
    bool openFails = false;
    bool putFails = false;
    std::array<RecordedSlot, audioSlotCount> slots{};

    RecordingOutput() = default;
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;

    // The output's functions refer to this recorder, which must outlive it.
    AudioOutput output();

    RecordedSlot& operator[](int slot) { return slots.at(static_cast<size_t>(slot)); }
    void drain(int slot) { slots.at(static_cast<size_t>(slot)).queue.clear(); }
    // Slots holding queued bytes, in slot order.
    std::string busySlots() const;
};

}  // namespace zerl::testing
