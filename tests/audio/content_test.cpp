// The generated score and audio folders: lengths, levels after the game's
// gains, and the opening's timing.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "audio/audio.h"
#include "data/resource_reader.h"

namespace zerl {
namespace {

// Set at compile time; the folder must hold the score and audio folders these tests read.
const std::filesystem::path gameFolder = QUESSAR_GAME_DIR;

std::string scoreFile(const std::string& name) { return readGameResource(gameFolder / "score" / name); }

// Loudest sample of 16-bit little-endian bytes, of full scale.
double peakOf(const std::string& bytes) {
    // An empty string gives 0, and an odd last byte is ignored.
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        // Widening to int lets -32768 become 32768, so the loudest possible sample gives exactly
        // 1.0.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak / 32768.0;
}

// The limits apply to the file's peak times the gain it is played with. Track 5, for example,
// plays at 5.0, so its file must peak between 0.1 and 0.18 of full scale. The size checks ask for
// whole 4-byte frames and more than 20 seconds of music.
TEST(GeneratedScore, TracksStayBelowFullScaleAfterTheirGain) {
    for (int t = -1; t <= 18; ++t) {
        const std::string track = scoreFile(std::to_string(t) + ".pcm");
        EXPECT_EQ(track.size() % 4, 0u) << "track " << t;
        EXPECT_GT(track.size(), 20u * scoreBytesPerSecond) << "track " << t;
        const double heard = peakOf(track) * trackGain(t);
        EXPECT_LE(heard, 0.9) << "track " << t;
        EXPECT_GE(heard, 0.5) << "track " << t;
    }
}

TEST(GeneratedScore, OpeningIsItsMusicThenTheTitleTrack) {
    const std::string opening = scoreFile("opening.pcm");
    const std::string title = scoreFile("-1.pcm");
    // Frames 410 to 2227 of the opening at 49.70146 frames a second.
    const auto openingFrames = static_cast<size_t>(std::lround((2227 - 410) / 49.70146 * 44100));
    // 1817 frames last about 36.56 s, which is 1612220 sample frames or 6448880 bytes before the
    // title track. This has to be an ASSERT, since compare below throws if its offset lies past
    // the end of the string.
    ASSERT_EQ(opening.size(), openingFrames * 4 + title.size());
    EXPECT_EQ(opening.compare(openingFrames * 4, std::string::npos, title), 0);
    EXPECT_LE(peakOf(opening) * trackGain(-1), 0.9);
}

// A higher gain leaves less room in the file: clip 39 at 4.2 may peak at about 0.214, while clip
// 23 at 0.42 could use the full range. For clip 39 the lead-in is measured too, although the
// impact skips it.
TEST(GeneratedScore, ClipsStayBelowFullScaleAtTheirGain) {
    struct Case {
        int id;
        double gain;
    };
    const Case cases[] = {{20, 1.3}, {22, 1.3}, {23, 0.42}, {25, 1.3}, {26, 1.3}, {33, 1.3}, {34, 1.3}, {37, 1.3},
                          {39, 4.2}, {69, 1.3}, {72, 1.3}, {73, 1.3}, {74, 1.3}, {81, 1.3}, {83, 3.25}};
    for (const Case& c : cases) {
        const std::string clip = scoreFile(std::to_string(c.id) + ".pcm");
        EXPECT_EQ(clip.size() % 4, 0u) << "clip " << c.id;
        EXPECT_LE(peakOf(clip) * c.gain, 0.9) << "clip " << c.id;
    }
    EXPECT_GT(scoreFile("39.pcm").size(), 5880u) << "the impact is what follows the first 5880 bytes";
}

TEST(GeneratedAudio, EffectsDecodeAndStayBelowFullScale) {
    for (int id : {1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20}) {
        char name[32];
        std::snprintf(name, sizeof name, "game_%02d.wav", id);
        const std::string file = readGameResource(gameFolder / "audio" / name);
        SDL_AudioSpec spec{};
        Uint8* samples = nullptr;
        Uint32 length = 0;
        // SDL closes the stream itself because of the true argument, but the stream reads from
        // file without copying it, so file must live through the call. The decoded samples are a
        // separate buffer that has to be released with SDL_free.
        ASSERT_TRUE(SDL_LoadWAV_IO(SDL_IOFromConstMem(file.data(), file.size()), true, &spec, &samples, &length))
            << name << ": " << SDL_GetError();
        EXPECT_EQ(spec.format, SDL_AUDIO_S16LE) << name;
        EXPECT_LE(peakOf(std::string(reinterpret_cast<char*>(samples), length)) * 0.65, 0.9) << name;
        EXPECT_GT(length, 0u) << name;
        SDL_free(samples);
    }
}

TEST(GeneratedScore, TablesLoad) {
    const std::string names = scoreFile("tracks.txt");
    // One line for each track from -1 to 18, so track t is named on line t + 1, counted from 0. An
    // empty line would leave a track without a name.
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 20);
    EXPECT_EQ(names.find("\n\n"), std::string::npos);
    EXPECT_EQ(scoreFile("field.txt"), "1 2 3 4 10\n");
}

}  // namespace
}  // namespace zerl
