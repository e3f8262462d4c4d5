#pragma once
// The narrow face of the playback device that Audio drives: one stream per
// slot, addressed by slot number. The SDL output keeps a real SDL audio stream
// (each on its own logical default playback device) behind every open slot;
// tests put a recorder here instead.

#include <SDL3/SDL_audio.h>

#include <functional>
#include <string>

namespace zerl {

struct AudioOutput {
    std::function<bool()> initialised;  // SDL's audio subsystem is up
    // Opens the slot's stream with this input format, its device paused.
    std::function<bool(int slot, const SDL_AudioSpec& spec)> open;
    std::function<void(int slot)> close;
    std::function<void(int slot)> clear;
    std::function<void(int slot, const SDL_AudioSpec& spec)> setInputFormat;
    std::function<void(int slot, float gain)> setGain;
    std::function<bool(int slot, const void* bytes, int count)> put;
    std::function<void(int slot)> flush;
    std::function<void(int slot)> resume;
    std::function<void(int slot)> pause;  // the slot's device
    std::function<int(int slot)> queued;  // bytes put and not yet played
    std::function<float(int slot)> gain;
    std::function<bool(int slot)> paused;  // the slot's device is paused
    // Mixed output of the slot's device, as 32-bit floats; null removes it.
    std::function<bool(int slot, SDL_AudioPostmixCallback callback, void* userdata)> setPostmix;
    std::function<std::string()> lastError;
};

AudioOutput sdlAudioOutput(int slotCount);

}  // namespace zerl
