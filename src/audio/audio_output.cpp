/*
 * Plays sound through SDL3 by filling an AudioOutput with lambdas that work on one shared table of
 * stream pointers, indexed by slot. A slot starts out null and gets a stream when open succeeds;
 * the other slot calls look the pointer up first and, for a slot that is closed or out of range,
 * do nothing or return a neutral answer. A caller therefore opens a slot, puts data and then
 * resumes it, since a fresh stream's device starts paused.
 */
#include "audio/audio_output.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <memory>
#include <vector>

namespace zerl {

namespace {

struct SdlStreams {
    std::vector<SDL_AudioStream*> streams;

    explicit SdlStreams(int slotCount) : streams(static_cast<size_t>(slotCount), nullptr) {}
    // Copying is barred because two tables holding the same pointers would each destroy them.
    SdlStreams(const SdlStreams&) = delete;
    SdlStreams& operator=(const SdlStreams&) = delete;
    ~SdlStreams() {
        for (SDL_AudioStream*& stream : streams) destroy(stream);
    }

    // Quitting SDL's audio destroys every stream itself; ours are stale then.
    static void destroy(SDL_AudioStream*& stream) {
        if (stream && SDL_WasInit(SDL_INIT_AUDIO)) SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }

    // Turns an out-of-range slot and a closed one into the same null, so callers need a single
    // test.
    SDL_AudioStream* at(int slot) const {
        return slot >= 0 && slot < static_cast<int>(streams.size()) ? streams[static_cast<size_t>(slot)] : nullptr;
    }
};

}  // namespace

AudioOutput sdlAudioOutput(int slotCount) {
    // Each lambda that captures the table shares ownership, so the streams live until the last of
    // those lambdas is gone; copies of the AudioOutput drive the same streams.
    auto table = std::make_shared<SdlStreams>(slotCount);
    AudioOutput out;
    out.initialised = [] { return SDL_WasInit(SDL_INIT_AUDIO) != 0; };
    out.open = [table](int slot, const SDL_AudioSpec& spec) {
        if (slot < 0 || slot >= static_cast<int>(table->streams.size())) return false;
        SDL_AudioStream*& stream = table->streams[static_cast<size_t>(slot)];
        // Reopening replaces the old stream; were it not destroyed first, its pointer would be
        // overwritten and the stream leaked. If the open then fails, the slot is left null, that
        // is closed.
        SdlStreams::destroy(stream);
        stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
        return stream != nullptr;
    };
    out.close = [table](int slot) {
        if (slot >= 0 && slot < static_cast<int>(table->streams.size()))
            SdlStreams::destroy(table->streams[static_cast<size_t>(slot)]);
    };
    out.clear = [table](int slot) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_ClearAudioStream(s);
    };
    out.setInputFormat = [table](int slot, const SDL_AudioSpec& spec) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_SetAudioStreamFormat(s, &spec, nullptr);
    };
    out.setGain = [table](int slot, float gain) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_SetAudioStreamGain(s, gain);
    };
    out.put = [table](int slot, const void* bytes, int count) {
        SDL_AudioStream* s = table->at(slot);
        return s && SDL_PutAudioStreamData(s, bytes, count);
    };
    out.flush = [table](int slot) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_FlushAudioStream(s);
    };
    out.resume = [table](int slot) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_ResumeAudioStreamDevice(s);
    };
    out.pause = [table](int slot) {
        if (SDL_AudioStream* s = table->at(slot)) SDL_PauseAudioStreamDevice(s);
    };
    out.queued = [table](int slot) {
        SDL_AudioStream* s = table->at(slot);
        return s ? SDL_GetAudioStreamQueued(s) : 0;
    };
    out.gain = [table](int slot) {
        SDL_AudioStream* s = table->at(slot);
        return s ? SDL_GetAudioStreamGain(s) : 1.0f;
    };
    out.paused = [table](int slot) {
        SDL_AudioStream* s = table->at(slot);
        return !s || SDL_AudioDevicePaused(SDL_GetAudioStreamDevice(s));
    };
    out.setPostmix = [table](int slot, SDL_AudioPostmixCallback callback, void* userdata) {
        SDL_AudioStream* s = table->at(slot);
        return s && SDL_SetAudioPostmixCallback(SDL_GetAudioStreamDevice(s), callback, userdata);
    };
    out.lastError = [] { return std::string(SDL_GetError()); };
    return out;
}

}  // namespace zerl
