// The audio test: every piece of music must become audible and loop, and every
// sound channel must start, mute and route as the game uses it. It listens to
// the music device's mixed output through a post-mix callback.
#include "capture/audio_test.h"

#include <SDL3/SDL_timer.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "audio/audio.h"
#include "capture/test_drivers.h"
#include "data/resource_reader.h"

namespace zerl {

namespace {

constexpr int openingWaitSteps = 200;
constexpr int trackWaitSteps = 250;
constexpr int loopWaitSteps = 150;
constexpr int stepMs = 10;
constexpr std::streamoff loopTailBytes = 8192;

// The effects checked one by one, in this order.
constexpr std::array<int, 7> checkedEffects = {13, 8, 14, 4, 20, 6, 17};
// Weapon cue slots 17..22 and the clip each plays.
constexpr std::array<int, 6> cueClips = {34, 69, 72, 73, 74, 83};
constexpr int firstCueSlot = 17;
constexpr int warningSlot = 22;
constexpr float warningMinimumGain = 3;
constexpr std::array<int, 10> combatSlots = {2, 8, 9, 10, 11, 12, 13, 14, 15, 16};

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

bool hasQueued(Audio& audio, int slot) { return audio.output.queued(slot) > 0; }

SoundCues everyCue() {
    SoundCues cues;
    cues.flags.fill(1);
    cues.weaponCues = ~0u;
    cues.palaceLaunch = 1;
    cues.palaceBlast = 1;
    return cues;
}

// Keeps the music fed between 10 ms sleeps until the condition holds or the
// steps run out; returns whether it held.
template <typename Condition>
bool waitSteps(Audio& audio, int steps, int track, bool withOpening, Condition condition) {
    for (int i = 0; i < steps; ++i) {
        SDL_Delay(stepMs);
        audio.streamMusic(track, withOpening);
        if (condition()) return true;
    }
    return false;
}

bool musicLoaded(const Audio& audio) { return !audio.musicFile.view().empty(); }

// The callback writes into the test's stack frame, so it must be gone from the
// device whichever way the test leaves, a failed check included.
struct PostmixListener {
    Audio& audio;
    bool installed = false;

    PostmixListener(Audio& a, std::atomic<uint8_t>& audible) : audio(a) {
        installed = audio.output.setPostmix(musicSlot, detectAudibleOutput, &audible);
        if (!installed) fail(audio.output.lastError());
    }
    ~PostmixListener() { remove(); }
    PostmixListener(const PostmixListener&) = delete;
    PostmixListener& operator=(const PostmixListener&) = delete;

    void remove() {
        if (installed) audio.output.setPostmix(musicSlot, nullptr, nullptr);
        installed = false;
    }
};

}  // namespace

void SDLCALL detectAudibleOutput(void* userdata, const SDL_AudioSpec*, float* buffer, int byteLength) {
    const int count = byteLength / 4;
    for (int i = 0; i < count; ++i) {
        if (std::fabs(buffer[i]) > 0.001f) {
            static_cast<std::atomic<uint8_t>*>(userdata)->exchange(1);
            return;
        }
    }
}

void runAudioTest(Audio& audio) {
    std::atomic<uint8_t> audible{0};
    auto heard = [&audible] { return audible.load() != 0; };
    if (!audio.ensureStream(musicSlot)) fail(audio.output.lastError());
    PostmixListener listener(audio, audible);

    bool musicGood = true;
    if (resourceExists(audio.audioFolder.parent_path() / "score" / "opening.pcm")) {
        audio.streamMusic(-1, true);
        musicGood = waitSteps(audio, openingWaitSteps, -1, true, heard) && musicLoaded(audio);
        audio.currentTrack = -2;  // the title track loads again below
    }
    for (int t = -1; t < trackCount - 1 && musicGood; ++t) {
        audio.streamMusic(t, false);
        audible.exchange(0);
        musicGood = waitSteps(audio, trackWaitSteps, t, false, heard) && musicLoaded(audio) &&
                    !audio.trackNames[static_cast<size_t>(t + 1)].empty();
    }
    // Each battle track must start again once its end has played.
    for (int b : audio.battleTracks) {
        audio.streamMusic(b, false);
        audio.output.clear(musicSlot);
        const auto size = static_cast<std::streamoff>(audio.musicFile.view().size());
        audio.musicFile.clear();
        audio.musicFile.seekg(size > loopTailBytes ? size - loopTailBytes : 0);
        const bool looped = waitSteps(audio, loopWaitSteps, b, false, [&audio] { return audio.trackLooped; });
        musicGood = musicGood && looped;
    }

    audio.playCountdownBeep();
    if (!hasQueued(audio, 5)) fail("Missing countdown audio");

    listener.remove();
    musicGood = musicGood && !audio.output.paused(musicSlot);
    audio.streamMusic(1, false);

    for (int id : checkedEffects) {
        const int slot = effectSlot(id);
        audio.output.clear(slot);
        audio.playEffect(id);
        if (!hasQueued(audio, slot)) fail("Missing PCM sample " + std::to_string(id));
    }

    audio.playClip(23);
    audio.playClip(25);
    if (!hasQueued(audio, 6)) fail("Missing order tone");

    audio.playSoundEvents(everyCue());
    for (int i = 0; i < static_cast<int>(cueClips.size()); ++i) {
        if (!hasQueued(audio, firstCueSlot + i))
            fail("Missing launch cue " + std::to_string(cueClips[static_cast<size_t>(i)]));
    }
    if (audio.output.gain(warningSlot) < warningMinimumGain) fail("Doomlance warning too quiet");

    audio.playClip(37, 2);
    SoundCues impact;
    impact.flags[0] = 1;  // the second impact, now on slot 9
    audio.playSoundEvents(impact);
    if (!hasQueued(audio, 0)) audio.playEffect(7);
    for (int slot : combatSlots) {
        if (!hasQueued(audio, slot)) fail("Missing combat audio on channel " + std::to_string(slot));
    }

    audio.clearEffects();
    audio.effectsEnabled = false;
    audio.playSoundEvents(everyCue());
    audio.effectsEnabled = true;
    for (int slot = 8; slot < audioSlotCount; ++slot) {
        if (hasQueued(audio, slot)) fail("Impact sound not muted");
    }
    if (hasQueued(audio, 6)) fail("Order tone not muted");

    if (!musicGood || audio.output.paused(musicSlot)) fail("Score playback failed");
}

}  // namespace zerl
