#include "app/app.h"

namespace zerl {

float App::openingFrame(float alpha) const {
    // Once the opening music plays, the picture follows the bytes it has played.
    if (audio.musicEnabled && audio.currentTrack == -1 && audio.openingBytes != 0 && audio.streams[musicSlot]) {
        const int queued = audio.output.queued ? audio.output.queued(musicSlot) : -1;
        if (queued >= 0 && queued <= audio.openingBytes) {
            return static_cast<float>(audio.openingBytes - queued) / static_cast<float>(scoreBytesPerSecond) *
                       openingFramesPerSecond +
                   410.0f;
        }
    }
    return (static_cast<float>(openingTicks) + alpha) * openingFramesPerSecond / 20.0f + 181.0f;
}

}  // namespace zerl
