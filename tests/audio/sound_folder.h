#pragma once
// A small game folder of audio and score files for the Audio tests: every
// clip and effect the game plays, each with its own recognisable bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zerl::testing {

// A PCM WAV file: 16-bit samples, interleaved by channel.
std::string wavFile(int channels, int rate, const std::vector<int16_t>& samples);

// Raw score bytes whole frames long, every byte telling which clip it is.
std::string clipBytes(int id, size_t size);

struct SoundFolder {
    TempFolder folder;

    // Both tables, the register's clips (clip 39 with 400 bytes past its
    // lead-in) and its WAV effects (mono, 22050 Hz).
    SoundFolder();

    std::filesystem::path audio() const { return folder.path() / "audio"; }
    void writeClip(int id, const std::string& bytes) const;
    void writeField(const std::string& text) const { folder.write("score/field.txt", text); }
    void writeTracks(const std::string& text) const { folder.write("score/tracks.txt", text); }
    // The decoded samples of effect id as written here.
    static std::string effectSamples(int id);
};

}  // namespace zerl::testing
