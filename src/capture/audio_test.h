#pragma once
// The audio test's ear on the mixed output of the music slot's device.

#include <SDL3/SDL_audio.h>

namespace zerl {

// Post-mix callback: sets the std::atomic<uint8_t> at userdata to 1 when any
// float sample's magnitude exceeds 0.001.
void SDLCALL detectAudibleOutput(void* userdata, const SDL_AudioSpec* spec, float* buffer, int byteLength);

}  // namespace zerl
