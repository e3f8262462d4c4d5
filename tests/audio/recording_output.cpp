/*
 * Replaces the audio device with functions that write down, slot by slot, what they were asked to
 * do. Nothing is played, so bytes put on a slot stay in its queue until it is cleared, drained by
 * the test or opened again.
 */
#include "recording_output.h"

namespace zerl::testing {

// The functions hold a pointer to this recorder, so it must outlive the returned output and stay
// where it is. The switches are read at each call, so a test can change them after handing the
// output over.
AudioOutput RecordingOutput::output() {
    AudioOutput out;
    out.initialised = [this] { return initialised; };
    out.open = [this](int slot, const SDL_AudioSpec& spec) {
        if (openFails) return false;
        RecordedSlot& s = (*this)[slot];
        // Opening starts a new record, so the counters and gainSet cover only the time since the
        // last successful open.
        s = RecordedSlot{};
        s.open = true;
        s.openedWith = spec;
        s.inputFormat = spec;
        return true;
    };
    // The queue and counters remain readable after closing.
    out.close = [this](int slot) { (*this)[slot].open = false; };
    out.clear = [this](int slot) {
        (*this)[slot].queue.clear();
        ++(*this)[slot].clears;
    };
    out.setInputFormat = [this](int slot, const SDL_AudioSpec& spec) { (*this)[slot].inputFormat = spec; };
    out.setGain = [this](int slot, float gain) {
        (*this)[slot].gain = gain;
        (*this)[slot].gainSet = true;
    };
    out.put = [this](int slot, const void* bytes, int count) {
        if (putFails) return false;
        (*this)[slot].queue.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
        ++(*this)[slot].puts;
        return true;
    };
    out.flush = [this](int slot) { ++(*this)[slot].flushes; };
    out.resume = [this](int slot) {
        ++(*this)[slot].resumes;
        (*this)[slot].paused = false;
    };
    out.pause = [this](int slot) { (*this)[slot].paused = true; };
    out.queued = [this](int slot) { return static_cast<int>((*this)[slot].queue.size()); };
    out.gain = [this](int slot) { return (*this)[slot].gain; };
    out.paused = [this](int slot) { return (*this)[slot].paused; };
    out.setPostmix = [](int, SDL_AudioPostmixCallback, void*) { return true; };
    out.lastError = [] { return std::string("recorded put failed"); };
    return out;
}

// Lists the slots with queued bytes in ascending order, for example "8 10", or an empty string if
// there are none. An open slot with an empty queue is left out.
std::string RecordingOutput::busySlots() const {
    std::string busy;
    for (int slot = 0; slot < audioSlotCount; ++slot) {
        if (slots[static_cast<size_t>(slot)].queue.empty()) continue;
        if (!busy.empty()) busy += ' ';
        busy += std::to_string(slot);
    }
    return busy;
}

}  // namespace zerl::testing
