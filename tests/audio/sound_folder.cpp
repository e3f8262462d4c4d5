/*
 * Builds a scratch game folder of synthetic audio in which a clip or effect can be recognised by
 * its id. The constructor writes both tables, then raw clips under score/ and mono WAV effects
 * under audio/, with putLe serialising headers and samples alike. effectWave is the single source
 * of an effect's samples, so effectSamples returns exactly the data bytes that went into the file.
 */
#include "sound_folder.h"

#include <cstdio>

namespace zerl::testing {

namespace {

// Appends the low bytes of value, least significant first, whatever the host's byte order: 0x1234
// in 2 bytes adds 0x34, then 0x12.
void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Both the length and the start value depend on the id: effect 4 has 104 samples, running from 400
// to 503.
std::vector<int16_t> effectWave(int id) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 100 + id; ++i) samples.push_back(static_cast<int16_t>(id * 100 + i));
    return samples;
}

constexpr int registerClips[] = {20, 22, 23, 25, 26, 33, 34, 37, 39, 69, 72, 73, 74, 81, 83};
constexpr int registerEffects[] = {1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20};

}  // namespace

std::string wavFile(int channels, int rate, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header make 36, plus the samples.
    putLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, static_cast<uint32_t>(channels), 2);
    putLe(out, static_cast<uint32_t>(rate), 4);
    putLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
    putLe(out, static_cast<uint32_t>(channels * 2), 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, dataBytes, 4);
    for (int16_t s : samples) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

// Rounds the size down to a multiple of 4, so a request for 10 bytes gives 8.
std::string clipBytes(int id, size_t size) { return std::string(size / 4 * 4, static_cast<char>(id)); }

SoundFolder::SoundFolder() {
    std::string names;
    for (int t = -1; t <= 18; ++t) names += "Дорожка " + std::to_string(t) + "\n";
    writeTracks(names);
    writeField("1 2 3 4 10\n");
    for (int id : registerClips) writeClip(id, clipBytes(id, id == 39 ? 5880 + 400 : 64 + id * 4));
    for (int id : registerEffects) {
        char name[32];
        std::snprintf(name, sizeof name, "audio/game_%02d.wav", id);
        folder.write(name, wavFile(1, 22050, effectWave(id)));
    }
}

void SoundFolder::writeClip(int id, const std::string& bytes) const {
    folder.write("score/" + std::to_string(id) + ".pcm", bytes);
}

std::string SoundFolder::effectSamples(int id) {
    std::string out;
    for (int16_t s : effectWave(id)) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace zerl::testing
