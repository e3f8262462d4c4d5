/*
 * Turns sound requests into bytes queued on numbered stream slots, where a new sound replaces the
 * one still playing on its slot and different slots mix. Clips and decoded effects are read on
 * first use and kept in caches, so a preload only moves the disk reads earlier. Most sounds end in
 * startSound, after the slot has been opened and its flag in streams set. Requests do nothing
 * while effects are disabled or the output is not initialised.
 */
#include "audio/audio.h"

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "data/resource_reader.h"

namespace zerl {

namespace {

constexpr float effectGain = 0.55f;
constexpr float clipGain = 1.3f;
constexpr float orderToneGain = 0.42f;
constexpr float warningGain = 3.25f;
constexpr float impactGain = 4.2f;
constexpr float hitGain = 0.96f;

constexpr int orderToneClip = 23;
constexpr int launchClip = 74;
constexpr int warningClip = 83;
constexpr int impactClipId = 39;
constexpr int hitClipId = 81;
// The impact clip's first 5880 bytes are its lead-in, never played.
constexpr size_t impactLeadIn = 5880;

// Weapon cue i of the event mask: its clip, played on slot 17 + i.
constexpr std::array<int, 6> weaponCueClips = {34, 69, 72, 73, 74, 83};
constexpr int firstCueSlot = 17;

// Event bytes 1..4: effect, slot and gain.
struct EventEffect {
    int effect;
    int slot;
    float gain;
};
// Each entry has a slot to itself, so its stream can keep the format it was opened with. For
// example, flag byte 1 plays effect 9 on slot 10, while playEffect would put the same effect on
// slot 0.
constexpr std::array<EventEffect, 4> eventEffects = {{{9, 10, 0.29f}, {7, 11, 0.46f}, {5, 12, 0.65f}, {16, 13, 0.65f}}};

constexpr std::array<int, 12> preloadClips = {20, 22, 23, 33, 34, 37, 34, 69, 72, 73, 74, 83};
constexpr std::array<int, 12> preloadEffects = {1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20};

constexpr int beepSlot = 5;
constexpr int beepFrames = 4410;
constexpr double beepPhaseStep = 0.5193244998642857;  // about 3645 Hz
constexpr double beepAmplitude = 1100.0;

// Builds 4410 stereo frames, 0.1 s at 44100 Hz, in the low-byte-first layout of scoreSpec.
std::string countdownBeep() {
    std::string bytes(beepFrames * 4, '\0');
    for (int i = 0; i < beepFrames; ++i) {
        // Fades in over 120 frames and out over the last 220, so the tone starts and ends at zero
        // without a click: frame 60 has envelope 0.5, frame 4409 has 0.
        const double envelope = std::min({1.0, i / 120.0, (beepFrames - 1 - i) / 220.0});
        const auto sample = static_cast<int16_t>(std::sin(i * beepPhaseStep) * (envelope * beepAmplitude));
        const auto low = static_cast<char>(static_cast<uint16_t>(sample) & 0xFF);
        const auto high = static_cast<char>(static_cast<uint16_t>(sample) >> 8);
        for (int channel = 0; channel < 2; ++channel) {
            bytes[static_cast<size_t>(i * 4 + channel * 2)] = low;
            bytes[static_cast<size_t>(i * 4 + channel * 2 + 1)] = high;
        }
    }
    return bytes;
}

}  // namespace

// Effects that share a slot cut each other off. Ids not named here, such as 0 to 6, 17, 20 and 22,
// go to slot 1.
int effectSlot(int id) {
    if (id == 13) return 7;
    if (id == 14) return 4;
    const bool slotZero = (id >= 7 && id <= 12) || id == 15 || id == 16 || id == 18 || id == 19 || id == 21 || id >= 23;
    return slotZero ? 0 : 1;
}

Audio::Audio(std::filesystem::path folder, AudioOutput out) : output(std::move(out)), audioFolder(std::move(folder)) {
    readMusicTables();
}

Audio::~Audio() {
    for (int slot = 0; slot < audioSlotCount; ++slot) {
        if (streams[static_cast<size_t>(slot)]) output.close(slot);
    }
}

// Opens the slot for raw score clips. A failed open leaves the flag false, so the next request
// tries again.
bool Audio::ensureStream(int slot) {
    if (slot < 0 || slot >= audioSlotCount || !output.initialised()) return false;
    bool& open = streams[static_cast<size_t>(slot)];
    if (!open) open = output.open(slot, scoreSpec);
    return open;
}

std::filesystem::path Audio::scorePath(int n) const {
    return audioFolder.parent_path() / "score" / (std::to_string(n) + ".pcm");
}

const std::string& Audio::pcmClip(int id) {
    std::string& clip = clipCache[id];
    // An empty entry counts as not read, so a clip that gave no bytes is read again on the next
    // call.
    if (clip.empty()) clip = readGameResource(scorePath(id));
    return clip;
}

// A file that fails to decode leaves an empty sample, which callers must check for; the next call
// tries again.
PcmClip& Audio::effectSample(int id) {
    PcmClip& sample = effectCache[id];
    if (!sample.samples.empty()) return sample;
    char name[32];
    std::snprintf(name, sizeof name, "game_%02d.wav", id);
    const std::string file = readGameResource(audioFolder / name);
    SDL_AudioSpec spec{};
    Uint8* decoded = nullptr;
    Uint32 length = 0;
    // The loader closes the memory stream itself, also when it fails.
    if (SDL_LoadWAV_IO(SDL_IOFromConstMem(file.data(), file.size()), true, &spec, &decoded, &length)) {
        sample.spec = spec;
        sample.samples.assign(reinterpret_cast<const char*>(decoded), length);
        SDL_free(decoded);
    }
    return sample;
}

// The clear comes first so that old bytes neither delay the new sound nor get read in its format.
// Empty bytes still silence the slot.
void Audio::startSound(int slot, const std::string& bytes, float gain, const SDL_AudioSpec* format) {
    output.clear(slot);
    if (format) output.setInputFormat(slot, *format);
    output.setGain(slot, gain);
    output.put(slot, bytes.data(), static_cast<int>(bytes.size()));
    output.flush(slot);
    output.resume(slot);
}

void Audio::playEffect(int id) {
    if (!effectsEnabled || id < 0 || !output.initialised()) return;
    // Effects 7 and 10 both map to slot 0, so either is dropped while anything is still queued
    // there, whichever effect queued it.
    const int slot = effectSlot(id);
    bool& open = streams[static_cast<size_t>(slot)];
    // These two run long and would stutter if every request restarted them.
    if (open && output.queued(slot) > 0 && (id == 7 || id == 10)) return;
    PcmClip& sample = effectSample(id);
    if (sample.samples.empty()) return;
    if (!open) open = output.open(slot, sample.spec);
    if (!open) return;
    // Slots 0 and 1 serve effects whose formats may differ, so the format is passed on every
    // start, not just at the open.
    startSound(slot, sample.samples, effectGain, &sample.spec);
}

void Audio::playClip(int id, int slot) {
    if (slot < 0) slot = id == orderToneClip ? 6 : 2;
    if (!effectsEnabled || !ensureStream(slot)) return;
    const float gain = id == orderToneClip ? orderToneGain : id == warningClip ? warningGain : clipGain;
    startSound(slot, pcmClip(id), gain);
}

void Audio::playSoundEvents(SoundCues events) {
    if (!effectsEnabled || !output.initialised()) return;
    // Starts a decoded clip, opening the slot with the clip's format if needed.
    auto startClip = [this](int slot, PcmClip& clip, float gain) {
        bool& open = streams[static_cast<size_t>(slot)];
        if (!open) open = output.open(slot, clip.spec);
        if (open) startSound(slot, clip.samples, gain);
    };
    auto withPreload = [this](PcmClip& clip) -> PcmClip& {
        if (clip.samples.empty()) preloadGameSounds();
        return clip;
    };

    // Bit 5, for example, plays clip 83 on slot 22, the last of the 23, and playClip gives it the
    // warning gain.
    for (int i = 0; i < static_cast<int>(weaponCueClips.size()); ++i) {
        if (events.weaponCues & (1u << i)) playClip(weaponCueClips[static_cast<size_t>(i)], firstCueSlot + i);
    }
    if (events.palaceLaunch && ensureStream(15)) startSound(15, pcmClip(launchClip), clipGain);
    if (events.palaceBlast) {
        PcmClip& clip = withPreload(hitClip);
        if (!clip.samples.empty()) startClip(16, clip, clipGain);
    }
    if (events.flags[0]) {
        PcmClip& clip = withPreload(impactClip);
        if (!clip.samples.empty()) startClip(8 + impactToggle, clip, impactGain);
        // Impacts alternate between slots 8 and 9, so a new one leaves the tail of the previous
        // one playing.
        impactToggle ^= 1;
    }
    for (int i = 0; i < static_cast<int>(eventEffects.size()); ++i) {
        if (!events.flags[static_cast<size_t>(i + 1)]) continue;
        const EventEffect& e = eventEffects[static_cast<size_t>(i)];
        PcmClip& sample = effectSample(e.effect);
        if (!sample.samples.empty()) startClip(e.slot, sample, e.gain);
    }
    if (events.flags[5]) {
        PcmClip& clip = withPreload(hitClip);
        if (!clip.samples.empty()) startClip(14, clip, hitGain);
    }
}

void Audio::preloadGameSounds() {
    if (!effectsEnabled || !output.initialised()) return;
    for (int id : preloadClips) pcmClip(id);
    for (int id : preloadEffects) effectSample(id);
    // The hit and impact clips are filled only here, which is why playSoundEvents calls this when
    // it finds one empty.
    if (hitClip.samples.empty()) hitClip.samples = readGameResource(scorePath(hitClipId));
    if (impactClip.samples.empty()) {
        std::string clip = readGameResource(scorePath(impactClipId));
        // The lead-in is 1470 whole frames of 4 bytes, so the cut keeps left and right in place. A
        // clip no longer than that stays empty and is not played.
        if (clip.size() > impactLeadIn) impactClip.samples = clip.substr(impactLeadIn);
    }
}

// Drops what is queued but leaves the streams open for the next sound; the music slot is left
// alone.
void Audio::clearEffects() {
    for (int slot = 0; slot < audioSlotCount; ++slot) {
        if (slot != musicSlot && streams[static_cast<size_t>(slot)]) output.clear(slot);
    }
}

void Audio::playCountdownBeep() {
    if (!effectsEnabled || !ensureStream(beepSlot)) return;
    // The slot's gain is never set: the beep plays at 1.
    const std::string beep = countdownBeep();
    output.clear(beepSlot);
    output.put(beepSlot, beep.data(), static_cast<int>(beep.size()));
    output.flush(beepSlot);
    output.resume(beepSlot);
}

}  // namespace zerl
