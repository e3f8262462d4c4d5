// The audio test driver against a simulated playback device: the music slot
// plays a chunk of what is queued at every resume and the post-mix callback
// hears it; the other slots keep what they are given. The game's own audio
// and score files are linked into a scratch folder, so single files can be
// broken per case.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "capture/audio_test.h"
#include "capture/test_drivers.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

const std::filesystem::path gameFolder = std::filesystem::path(QUESSAR_GAME_DIR);

// Bytes the music slot plays at each resume.
constexpr size_t playChunk = 16384;

// The functions made by output() capture this, so the device must stay at its address and outlive
// the Audio that uses them.
struct SimulatedDevice {
    std::array<size_t, audioSlotCount> queued{};
    std::array<float, audioSlotCount> gains{};
    std::array<bool, audioSlotCount> paused{};
    std::string music;  // slot 3's queue from musicRead on
    // Offset of the first unplayed byte. Played bytes stay in music until a clear, so the amount
    // still queued is music.size() - musicRead.
    size_t musicRead = 0;
    SDL_AudioPostmixCallback postmix = nullptr;
    void* postmixData = nullptr;
    int deadSlot = -1;  // takes no data
    bool postmixFails = false;
    float gainCap = 100;

    // Plays one chunk at once, on the caller's thread. With 40000 bytes queued it takes 16384,
    // which is 8192 samples, and leaves 23616; an odd last byte stays queued, since only whole
    // samples are consumed.
    void play() {
        const size_t count = std::min(playChunk, music.size() - musicRead) / 2;
        std::vector<float> mixed(count);
        for (size_t i = 0; i < count; ++i) {
            int16_t sample = 0;
            // Copied rather than read through a cast pointer, because the string's bytes need not
            // be aligned for int16_t.
            std::memcpy(&sample, music.data() + musicRead + i * 2, 2);
            // The gain is applied before the callback listens, so a music slot at gain 0 counts as
            // silence even while data is playing.
            mixed[i] = static_cast<float>(sample) / 32768.0f * gains[musicSlot];
        }
        musicRead += count * 2;
        queued[musicSlot] = music.size() - musicRead;
        // An empty queue gives no callback at all, not a callback with zero samples.
        if (postmix && count > 0)
            postmix(postmixData, nullptr, mixed.data(), static_cast<int>(mixed.size() * sizeof(float)));
    }

    AudioOutput output() {
        // Starting state of the slots: paused and at unit gain. The arrays begin as zeros, and a
        // gain of 0 would mute all music.
        paused.fill(true);
        gains.fill(1);
        AudioOutput out;
        out.initialised = [] { return true; };
        out.open = [](int, const SDL_AudioSpec&) { return true; };
        out.close = [](int) {};
        // The read offset has to go back to 0 together with the text; otherwise music.size() -
        // musicRead would wrap around in the next play().
        out.clear = [this](int slot) {
            queued.at(static_cast<size_t>(slot)) = 0;
            if (slot == musicSlot) {
                music.clear();
                musicRead = 0;
            }
        };
        out.setInputFormat = [](int, const SDL_AudioSpec&) {};
        // The capped value is what gain() later reports, so a low gainCap looks to the audio code
        // like a device that is too quiet.
        out.setGain = [this](int slot, float gain) { gains.at(static_cast<size_t>(slot)) = std::min(gain, gainCap); };
        out.put = [this](int slot, const void* bytes, int count) {
            // A refused put leaves the queue count as it was, so the slot goes on looking empty.
            if (slot == deadSlot) return false;
            // Outside the music slot bytes are only counted. Nothing plays them, so the count
            // grows until a clear.
            queued.at(static_cast<size_t>(slot)) += static_cast<size_t>(count);
            if (slot == musicSlot) music.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
            return true;
        };
        out.flush = [](int) {};
        // Each resume of the music slot plays another chunk, even if the slot was already running;
        // this is the only thing that moves the music forward.
        out.resume = [this](int slot) {
            paused.at(static_cast<size_t>(slot)) = false;
            if (slot == musicSlot) play();
        };
        out.pause = [this](int slot) { paused.at(static_cast<size_t>(slot)) = true; };
        out.queued = [this](int slot) { return static_cast<int>(queued.at(static_cast<size_t>(slot))); };
        out.gain = [this](int slot) { return gains.at(static_cast<size_t>(slot)); };
        out.paused = [this](int slot) { return paused.at(static_cast<size_t>(slot)); };
        // Removing the callback comes through here as well, as a null callback, which is why the
        // tests can look for a null postmix afterwards.
        out.setPostmix = [this](int, SDL_AudioPostmixCallback callback, void* userdata) {
            if (postmixFails) return false;
            postmix = callback;
            postmixData = userdata;
            return true;
        };
        out.lastError = [] { return std::string("simulated device refused"); };
        return out;
    }
};

// The built audio and score folders, linked file by file.
struct LinkedSoundFolder {
    testing::TempFolder folder;

    // The two folders are real and only their entries are links, so an entry can be removed or
    // replaced without touching the game's folder.
    LinkedSoundFolder() {
        for (const char* sub : {"audio", "score"}) {
            std::filesystem::create_directories(folder.path() / sub);
            for (const auto& entry : std::filesystem::directory_iterator(gameFolder / sub))
                std::filesystem::create_symlink(entry.path(), folder.path() / sub / entry.path().filename());
        }
    }
    std::filesystem::path audio() const { return folder.path() / "audio"; }
    void replace(const std::string& relative, const std::string& bytes) const {
        // The link has to go first: writing to the same path could follow it and overwrite the
        // game's own file.
        std::filesystem::remove(folder.path() / relative);
        folder.write(relative, bytes);
    }
    void remove(const std::string& relative) const { std::filesystem::remove(folder.path() / relative); }
};

// The failure text of one run, empty on a pass.
std::string runOn(const LinkedSoundFolder& sounds, SimulatedDevice& device) {
    // The Audio lives only inside this function, so it is already destroyed when a test inspects
    // the device. Exceptions other than std::runtime_error are not caught and fail the test.
    Audio audio(sounds.audio(), device.output());
    try {
        runAudioTest(audio);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

class AudioDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips instead of failing when the sounds have not been built; LinkedSoundFolder would
        // throw while listing a folder that does not exist.
        if (!std::filesystem::exists(gameFolder / "score" / "tracks.txt") ||
            !std::filesystem::exists(gameFolder / "audio"))
            GTEST_SKIP() << "the build has not made the audio folders yet";
    }
};

TEST_F(AudioDriverTest, PassesOnTheGamesSounds) {
    LinkedSoundFolder sounds;
    SimulatedDevice device;
    EXPECT_EQ(runOn(sounds, device), "");
    EXPECT_EQ(device.postmix, nullptr);  // removed before the effect checks
}

TEST_F(AudioDriverTest, StartsWithTheTracksWithoutAnOpening) {
    LinkedSoundFolder sounds;
    sounds.remove("score/opening.pcm");
    SimulatedDevice device;
    EXPECT_EQ(runOn(sounds, device), "");
}

TEST_F(AudioDriverTest, BrokenMusicFailsOnlyAtTheEnd) {
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    };
    std::string names;
    // Track 7 keeps its line but loses its text. The table still has 20 lines, so the other names
    // stay in their places.
    for (int t = -1; t <= 18; ++t) names += t == 7 ? "\n" : "Track " + std::to_string(t) + "\n";
    const Case cases[] = {
        {"a silent track", "score/5.pcm", std::string(40000, '\0')},
        {"a track without a name", "score/tracks.txt", names},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the file broken by one case is whole again in the next.
        LinkedSoundFolder sounds;
        sounds.replace(c.file, c.bytes);
        SimulatedDevice device;
        EXPECT_EQ(runOn(sounds, device), "Score playback failed") << c.name;
    }
}

TEST_F(AudioDriverTest, EachChannelCheckNamesItsFailure) {
    struct Case {
        int deadSlot;
        const char* text;
    };
    // A dead slot refuses every put, and the run ends at its first exception, so each row names
    // the first check that misses this slot's sound.
    const Case cases[] = {
        {5, "Missing countdown audio"},
        {7, "Missing PCM sample 13"},
        {1, "Missing PCM sample 4"},
        {6, "Missing order tone"},
        {19, "Missing launch cue 72"},
        {22, "Missing launch cue 83"},
        {14, "Missing combat audio on channel 14"},
    };
    LinkedSoundFolder sounds;
    for (const Case& c : cases) {
        SimulatedDevice device;
        device.deadSlot = c.deadSlot;
        EXPECT_EQ(runOn(sounds, device), c.text) << "slot " << c.deadSlot;
        // The callback points into the test's frame: a failure removes it too.
        EXPECT_EQ(device.postmix, nullptr) << "slot " << c.deadSlot;
    }
}

TEST_F(AudioDriverTest, OtherFailures) {
    LinkedSoundFolder sounds;
    {
        SimulatedDevice device;
        // Any higher gain the audio code asks for is stored, and read back, as 2.9.
        device.gainCap = 2.9f;
        EXPECT_EQ(runOn(sounds, device), "Doomlance warning too quiet");
    }
    {
        SimulatedDevice device;
        device.postmixFails = true;
        EXPECT_EQ(runOn(sounds, device), "simulated device refused");
    }
    // An effect SDL cannot decode stays silent.
    sounds.replace("audio/game_08.wav", "not a wave file");
    SimulatedDevice device;
    EXPECT_EQ(runOn(sounds, device), "Missing PCM sample 8");
}

TEST(DetectAudibleOutput, HearsOnlySamplesAboveTheThreshold) {
    struct Case {
        std::vector<float> samples;
        int byteLength;
        bool heard;
    };
    // The level is compared by magnitude: 0.001 in either direction is still silence, while
    // -0.0011 is heard.
    const Case cases[] = {
        {{0, 0, 0, 0}, 16, false},
        {{0.001f, -0.001f}, 8, false},
        {{0, -0.0011f}, 8, true},
        {{0, 0.5f}, 8, true},
        {{0, 0.5f}, 4, false},  // only byteLength / 4 samples count
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        std::atomic<uint8_t> heard{0};
        // Works on a copy because the cases are const and the callback takes a pointer to writable
        // samples.
        std::vector<float> buffer = c.samples;
        detectAudibleOutput(&heard, nullptr, buffer.data(), c.byteLength);
        EXPECT_EQ(heard.load() != 0, c.heard) << "byteLength " << c.byteLength;
    }
}

}  // namespace
}  // namespace zerl
