#pragma once
// Everything the game sounds: WAV effects, raw PCM clips, the simulation's
// per-tick sound requests, the countdown beep and the music. Each sound has a
// fixed stream slot, opened on first use; SDL mixes the slots on its own
// thread. Only the main thread calls an Audio; music read ahead is read on
// threads of its own.

#include <SDL3/SDL_audio.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "audio/audio_output.h"

namespace zerl {

inline constexpr int audioSlotCount = 23;
inline constexpr int musicSlot = 3;
inline constexpr int trackCount = 20;  // tracks -1..18
inline constexpr int battleTrackCount = 5;

// Raw score clips and tracks: signed 16-bit little-endian stereo at 44100 Hz.
inline constexpr SDL_AudioSpec scoreSpec = {SDL_AUDIO_S16LE, 2, 44100};
inline constexpr int scoreBytesPerSecond = 176400;

inline constexpr const char* fieldErrorText = "Missing or invalid score/field.txt";
inline constexpr const char* battleMusicErrorText = "Unexpected battle music for this cartridge";

struct PcmClip {
    SDL_AudioSpec spec = scoreSpec;
    std::string samples;
};

// One tick's sound requests as the game's sound events hold them: flag bytes
// 0..5, the weapon-cue mask (bit i: cue i), flag bytes 12 and 13. The layout
// is the events' own, so the App may copy them over whole.
struct SoundCues {
    std::array<uint8_t, 6> flags{};  // 0 impact, 1..4 event effects, 5 hit
    uint32_t weaponCues = 0;
    uint8_t palaceLaunch = 0;  // byte 12
    uint8_t palaceBlast = 0;   // byte 13
};
static_assert(sizeof(SoundCues) == 16);

struct Audio {
    AudioOutput output;
    std::array<bool, audioSlotCount> streams{};  // which slots have a stream
    std::filesystem::path audioFolder;           // its parent holds the score folder
    bool effectsEnabled = true;
    bool musicEnabled = true;
    bool trackLooped = false;  // set by the streamMusic call that rewound the track
    std::istringstream musicFile;
    int currentTrack = -2;  // -2 none, -1 title, 0..18
    int openingBytes = 0;   // bytes of the opening version queued
    std::map<int, std::string> clipCache;
    std::map<int, PcmClip> effectCache;
    PcmClip impactClip;  // score clip 39 from byte 5880 on
    PcmClip hitClip;     // score clip 81
    int impactToggle = 0;
    std::array<std::string, trackCount> trackNames;  // track t at t + 1
    std::array<int, battleTrackCount> battleTracks{};
    // Tracks being read ahead, by track; streamMusic takes a read when its
    // track comes up. Last, so the reads end before the rest goes.
    std::map<int, std::future<std::string>> trackReads;

    // Reads the two music tables; opens no stream.
    explicit Audio(std::filesystem::path audioFolder, AudioOutput output = sdlAudioOutput(audioSlotCount));
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool ensureStream(int slot);
    std::filesystem::path scorePath(int n) const;
    const std::string& pcmClip(int id);
    PcmClip& effectSample(int id);
    void playEffect(int id);
    void playClip(int id, int slot = -1);
    void playSoundEvents(SoundCues events);
    void preloadGameSounds();
    void clearEffects();
    void playCountdownBeep();

    // Makes the track the music and keeps it playing; called every frame.
    // A track read ahead plays the bytes of that read, waited for if need be.
    void streamMusic(int track, bool withOpening);
    // Reads the track on a thread of its own, unless it plays now, is read
    // already or the music has no device.
    void prefetchTrack(int track);
    // Pauses the music's device when it has a stream; the next streamMusic
    // call that plays resumes it.
    void pauseMusic();

    // score/tracks.txt and score/field.txt; throws on a bad field.txt.
    void readMusicTables();

    // Clear, optionally change the input format, set the gain, put the whole
    // buffer, flush, resume.
    void startSound(int slot, const std::string& bytes, float gain, const SDL_AudioSpec* format = nullptr);
};

// The WAV effect's slot by effect number.
int effectSlot(int id);

// Track t's gain (the title's for the opening version); 1 outside -1..18.
float trackGain(int track);

// The battle position after a streamMusic call: when the position's track has
// just played through, another of the five follows (randomBelow(4) picks which).
int rotateBattleTrack(const Audio& audio, int position, const std::function<int(int)>& randomBelow);

}  // namespace zerl
