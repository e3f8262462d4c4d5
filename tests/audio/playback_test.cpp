// The generated sounds and music, played through SDL's dummy audio driver and
// heard after the mix, the way the audio test mode listens.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/audio.h"
#include "sound_folder.h"

namespace zerl {
namespace {

const std::filesystem::path gameFolder = QUESSAR_GAME_DIR;

// Set by SDL's audio thread and reset by the test, hence atomic.
std::atomic<int> audible{0};

void SDLCALL detectAudibleOutput(void* userdata, const SDL_AudioSpec*, float* buffer, int byteLength) {
    // byteLength counts bytes and a float takes four. One sample beyond 0.001 either way is
    // enough, so the scan stops there.
    for (int i = 0; i < byteLength / 4; ++i) {
        if (buffer[i] > 0.001f || buffer[i] < -0.001f) {
            static_cast<std::atomic<int>*>(userdata)->exchange(1);
            return;
        }
    }
}

struct PlaybackTest : ::testing::Test {
    static void SetUpTestSuite() {
        // SDL picks its driver during SDL_Init, so the hint must come first.
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Waits up to steps × 10 ms for the condition, calling between sleeps.
    template <typename Step, typename Done>
    static bool waitFor(int steps, Step step, Done done) {
        // The condition is checked before the first sleep, so one that already holds costs no
        // time, and once more after the last step.
        for (int i = 0; i < steps && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            step();
        }
        return done();
    }

    // Listens to the slot's device from now on.
    void listen(Audio& audio, int slot) {
        // A slot that is already open is fine too, which matters for effects that were played
        // before listening.
        ASSERT_TRUE(audio.ensureStream(slot) || audio.streams[static_cast<size_t>(slot)]);
        ASSERT_TRUE(audio.output.setPostmix(slot, detectAudibleOutput, &audible)) << SDL_GetError();
        // Reset last, so that nothing heard before this call counts for the new sound.
        audible = 0;
    }
};

TEST_F(PlaybackTest, EveryTrackBecomesAudible) {
    Audio audio(gameFolder / "audio");
    listen(audio, musicSlot);
    audio.streamMusic(-1, true);
    EXPECT_TRUE(waitFor(500, [&] { audio.streamMusic(-1, true); }, [] { return audible.load() != 0; }))
        << "opening";
    EXPECT_GT(audio.openingBytes, 0);
    // The opening also counts as track -1. Without this reset the first round of the loop would go
    // on with the opening instead of starting the title track.
    audio.currentTrack = -2;
    for (int t = -1; t <= 18; ++t) {
        audio.streamMusic(t, false);
        // What the device had mixed of the previous track has played out.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        audible = 0;
        EXPECT_TRUE(waitFor(500, [&] { audio.streamMusic(t, false); }, [] { return audible.load() != 0; }))
            << "track " << t;
        EXPECT_FALSE(audio.musicFile.view().empty()) << "track " << t;
        EXPECT_FALSE(audio.trackNames[static_cast<size_t>(t + 1)].empty()) << "track " << t;
    }
    EXPECT_FALSE(audio.output.paused(musicSlot));
    audio.output.setPostmix(musicSlot, nullptr, nullptr);
}

// Shows that an open device alone doesn't trigger the detector; without this the other tests could
// pass on silence. The 40000 zero bytes last about 0.23 s, and the wait of at least 0.3 s outlasts
// them.
TEST_F(PlaybackTest, SilenceIsNotHeard) {
    testing::SoundFolder files;
    files.writeClip(5, std::string(40000, '\0'));
    Audio audio(files.audio());
    listen(audio, musicSlot);
    audio.streamMusic(5, false);
    EXPECT_FALSE(waitFor(30, [&] { audio.streamMusic(5, false); }, [] { return audible.load() != 0; }));
    audio.output.setPostmix(musicSlot, nullptr, nullptr);
}

TEST_F(PlaybackTest, BattleTracksLoopFromNearTheirEnd) {
    Audio audio(gameFolder / "audio");
    for (int track : audio.battleTracks) {
        audio.streamMusic(track, false);
        audio.output.clear(musicSlot);
        // Reading to the end leaves the stream in a failed state in which seekg does nothing, so
        // the state is cleared first. The last 8192 bytes are 2048 frames, about 46 ms, which
        // spares the test from playing more than 20 s of each track.
        audio.musicFile.clear();
        audio.musicFile.seekg(-8192, std::ios::end);
        EXPECT_TRUE(waitFor(300, [&] { audio.streamMusic(track, false); }, [&] { return audio.trackLooped; }))
            << "track " << track;
    }
}

TEST_F(PlaybackTest, EveryClipAndEffectBecomesAudible) {
    Audio audio(gameFolder / "audio");
    for (int id : {20, 22, 23, 25, 26, 33, 34, 37, 39, 69, 72, 73, 74, 81, 83}) {
        listen(audio, 2);
        audio.playClip(id, 2);
        EXPECT_TRUE(waitFor(300, [] {}, [] { return audible.load() != 0; })) << "clip " << id;
        audio.output.setPostmix(2, nullptr, nullptr);
    }
    for (int id : {1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20}) {
        const int slot = effectSlot(id);
        audio.playEffect(id);  // opens the slot in the effect's own format
        listen(audio, slot);
        // Effect 7 isn't restarted while it is queued, so the slot is emptied to make the second
        // request play from the start under the listener.
        audio.output.clear(slot);
        audio.playEffect(id);
        EXPECT_TRUE(waitFor(300, [] {}, [] { return audible.load() != 0; })) << "effect " << id;
        audio.output.setPostmix(slot, nullptr, nullptr);
    }
    // The impact: clip 39 past its lead-in, on its own slot.
    SoundCues impact;
    impact.flags[0] = 1;
    audio.playSoundEvents(impact);
    listen(audio, 8);
    audio.output.clear(8);
    // The first impact moved the toggle on to slot 9. Setting it back sends the second one to slot
    // 8, where the listener is.
    audio.impactToggle = 0;
    audio.playSoundEvents(impact);
    EXPECT_TRUE(waitFor(300, [] {}, [] { return audible.load() != 0; })) << "impact";
    audio.output.setPostmix(8, nullptr, nullptr);
}

}  // namespace
}  // namespace zerl
