/*
 * Checks which slot, gain, input format and bytes Audio hands to its output for numbered effects,
 * clips, event cues and the countdown beep. Audio reads sound files from a SoundFolder and plays
 * into a RecordingOutput, so a test triggers a sound and then compares the bytes queued on a slot
 * with those of the file. Queued bytes stay until a test drains the slot, which is how the tests
 * tell a sound still playing from one that has ended. The later tests cover the silent paths:
 * sound switched off, no audio, bad files and a device that won't open.
 */
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "recording_output.h"
#include "sound_folder.h"

namespace zerl {
namespace {

using testing::RecordingOutput;
using testing::SoundFolder;

struct AudioTest : ::testing::Test {
    SoundFolder files;
    RecordingOutput out;
    Audio audio{files.audio(), out.output()};

    // The length depends on the id, so most clips differ in size as well as content: clip 81 has
    // 64 + 324 = 388 bytes. Clip 39 is the exception because its first 5880 bytes are a lead-in
    // that the impact sound skips, which leaves 400 bytes to hear.
    std::string clip(int id) const { return testing::clipBytes(id, id == 39 ? 5880 + 400 : 64 + id * 4); }
    std::string impactBytes() const { return clip(39).substr(5880); }
};

// Asks for all sounds at once: each flag is set, each weapon bit is on and both palace cues are
// raised. Tests use it both to see every sound start and to show that nothing starts when sound is
// unavailable.
SoundCues everyCue() {
    SoundCues cues;
    cues.flags.fill(1);
    cues.weaponCues = ~0u;
    cues.palaceLaunch = 1;
    cues.palaceBlast = 1;
    return cues;
}

// Effects 13 and 14 have slots of their own, so other effects in the table can't cut them off. The
// rest share slot 0 or slot 1.
TEST(EffectSlot, RoutesEveryEffectNumber) {
    struct Case {
        int id;
        int slot;
    };
    const Case cases[] = {{13, 7}, {14, 4}, {7, 0},  {8, 0},  {9, 0},  {12, 0}, {15, 0}, {16, 0}, {18, 0},
                          {19, 0}, {21, 0}, {23, 0}, {40, 0}, {0, 1},  {1, 1},  {4, 1},  {5, 1},  {6, 1},
                          {17, 1}, {20, 1}, {22, 1}};
    for (const Case& c : cases) EXPECT_EQ(effectSlot(c.id), c.slot) << "effect " << c.id;
}

TEST_F(AudioTest, PlaysEachEffectOnItsSlotInItsOwnFormat) {
    for (int id : {1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20}) {
        audio.playEffect(id);
        const testing::RecordedSlot& s = out[effectSlot(id)];
        EXPECT_EQ(s.queue, SoundFolder::effectSamples(id)) << "effect " << id;
        EXPECT_FLOAT_EQ(s.gain, 0.55f);
        EXPECT_EQ(s.inputFormat.freq, 22050);
        EXPECT_EQ(s.inputFormat.channels, 1);
        EXPECT_GE(s.resumes, 1);
        // Several of these effects share slot 0 or 1, and effect 7 isn't restarted while queued,
        // so each one must leave an empty slot for the next.
        out.drain(effectSlot(id));
    }
}

// Effects 7 and 10 are left to finish when requested again, while 8 and 11 start over. The queue
// holds the same bytes either way, so only the number of clears shows which happened.
TEST_F(AudioTest, LongEffectsAreNotRestartedWhileQueued) {
    struct Case {
        int id;
        bool restarts;
    };
    for (const Case c : {Case{7, false}, Case{10, false}, Case{11, true}, Case{8, true}}) {
        if (c.id == 10 || c.id == 11) files.folder.write("audio/game_" + std::to_string(c.id) + ".wav",
                                                         testing::wavFile(1, 22050, {1, 2, 3, 4}));
        audio.playEffect(c.id);
        // Read after the first request, so the clear made by that request doesn't count as a
        // restart.
        const int clears = out[0].clears;
        audio.playEffect(c.id);
        EXPECT_EQ(out[0].clears > clears, c.restarts) << "effect " << c.id;
        // Draining empties the queue without counting as a clear. The next request must then play
        // even the long effects 7 and 10 again.
        out.drain(0);
        audio.playEffect(c.id);
        EXPECT_GT(out[0].clears, clears) << "effect " << c.id << " after its queue drained";
        out.drain(0);
    }
}

// A slot of -1 lets the clip choose: 23 goes to slot 6 and the others here to slot 2. An explicit
// slot wins, and the gain follows the clip whatever the slot, as the two rows for clip 23 show.
TEST_F(AudioTest, ClipsTakeTheirSlotAndGain) {
    struct Case {
        int id;
        int slotAsked;
        int slot;
        float gain;
    };
    const Case cases[] = {{23, -1, 6, 0.42f}, {23, 2, 2, 0.42f}, {25, -1, 2, 1.3f}, {26, -1, 2, 1.3f},
                          {83, -1, 2, 3.25f}, {37, 20, 20, 1.3f}};
    for (const Case& c : cases) {
        audio.playClip(c.id, c.slotAsked);
        EXPECT_EQ(out[c.slot].queue, clip(c.id)) << "clip " << c.id;
        EXPECT_FLOAT_EQ(out[c.slot].gain, c.gain) << "clip " << c.id;
        EXPECT_EQ(out[c.slot].openedWith.freq, 44100);
        out.drain(c.slot);
    }
}

// One clip may serve several events: clip 81 sounds on slot 16 at 1.3 and on slot 14 at 0.96.
// Effects started by events also get gains of their own instead of the 0.55 that playEffect uses.
TEST_F(AudioTest, EveryEventFlagStartsItsSound) {
    audio.playSoundEvents(everyCue());
    struct Case {
        int slot;
        std::string bytes;
        float gain;
    };
    const std::string hit = clip(81);
    const Case cases[] = {
        {17, clip(34), 1.3f},  {18, clip(69), 1.3f},  {19, clip(72), 1.3f},
        {20, clip(73), 1.3f},  {21, clip(74), 1.3f},  {22, clip(83), 3.25f},
        {15, clip(74), 1.3f},  {16, hit, 1.3f},       {8, impactBytes(), 4.2f},
        {10, SoundFolder::effectSamples(9), 0.29f},   {11, SoundFolder::effectSamples(7), 0.46f},
        {12, SoundFolder::effectSamples(5), 0.65f},   {13, SoundFolder::effectSamples(16), 0.65f},
        {14, hit, 0.96f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(out[c.slot].queue, c.bytes) << "slot " << c.slot;
        EXPECT_FLOAT_EQ(out[c.slot].gain, c.gain) << "slot " << c.slot;
    }
    // Slot 9 is absent because a single request uses just one of the two impact slots.
    EXPECT_EQ(out.busySlots(), "8 10 11 12 13 14 15 16 17 18 19 20 21 22");
}

// A second impact goes to the other slot, so it doesn't cut off the one before it. Draining after
// each round leaves only the newest impact in the list of busy slots.
TEST_F(AudioTest, ImpactsAlternateBetweenTwoSlots) {
    SoundCues impact;
    impact.flags[0] = 1;
    for (int slot : {8, 9, 8, 9}) {
        audio.playSoundEvents(impact);
        EXPECT_EQ(out.busySlots(), std::to_string(slot));
        EXPECT_EQ(out[slot].queue, impactBytes());
        out.drain(slot);
    }
}

TEST_F(AudioTest, ShortImpactClipGivesNoImpactAndIsReadAgain) {
    SoundCues impact;
    impact.flags[0] = 1;
    // With 4 bytes the clip ends inside the lead-in. With 5880 it ends exactly where the impact
    // would begin, so there is still nothing to play.
    for (size_t size : {size_t{4}, size_t{5880}}) {
        SoundFolder small;
        small.writeClip(39, testing::clipBytes(39, size));
        RecordingOutput silent;
        Audio a(small.audio(), silent.output());
        a.playSoundEvents(impact);
        a.playSoundEvents(impact);
        EXPECT_EQ(silent.busySlots(), "") << size << " bytes";
        EXPECT_EQ(a.impactToggle, 0) << "two requests flip twice";
        // Nothing was kept, so a longer clip is found at the next request.
        small.writeClip(39, testing::clipBytes(39, 5884));
        // The toggle is back at 0, so this third request uses slot 8. Of the 5884 bytes now in the
        // file, the last 4 are the impact.
        a.playSoundEvents(impact);
        EXPECT_EQ(silent[8].queue, testing::clipBytes(39, 4)) << size << " bytes";
    }
}

TEST_F(AudioTest, CountdownBeepStaysWithinItsBounds) {
    audio.playCountdownBeep();
    const std::string& beep = out[5].queue;
    // 17640 bytes are 4410 frames of two 16-bit channels.
    ASSERT_EQ(beep.size(), 17640u);
    // No gain is set for the beep, so its loudness lies in the samples alone and the peak limits
    // below apply to what is queued.
    EXPECT_FALSE(out[5].gainSet);
    auto sample = [&](size_t frame, int channel) {
        const size_t at = frame * 4 + static_cast<size_t>(channel) * 2;
        // Each byte goes through uint8_t first, because a negative char would otherwise fill the
        // high bits with ones when combined.
        return static_cast<int16_t>(static_cast<uint8_t>(beep[at]) | (static_cast<uint8_t>(beep[at + 1]) << 8));
    };
    // The beep starts and ends at zero, which avoids a click at either edge.
    EXPECT_EQ(sample(0, 0), 0);
    EXPECT_EQ(sample(4409, 0), 0);
    int peak = 0;
    for (size_t frame = 0; frame < 4410; ++frame) {
        ASSERT_EQ(sample(frame, 0), sample(frame, 1)) << "frame " << frame;
        peak = std::max(peak, std::abs(static_cast<int>(sample(frame, 0))));
    }
    EXPECT_LE(peak, 1100);
    EXPECT_GE(peak, 1090);
}

TEST_F(AudioTest, ClearEffectsLeavesTheMusic) {
    audio.playSoundEvents(everyCue());
    audio.playClip(25);
    // Tracks are read from the same numbered files as clips, so track 5 needs a file before it can
    // stream.
    files.writeClip(5, testing::clipBytes(5, 400));
    audio.streamMusic(5, false);
    audio.clearEffects();
    EXPECT_EQ(out.busySlots(), "3");
}

TEST_F(AudioTest, NothingSoundsWhenSwitchedOffOrWithoutAudio) {
    struct Case {
        const char* name;
        bool effects;
        bool initialised;
    };
    for (const Case c : {Case{"effects off", false, true}, Case{"audio not initialised", true, false}}) {
        SoundFolder quiet;
        RecordingOutput silent;
        Audio a(quiet.audio(), silent.output());
        a.effectsEnabled = c.effects;
        silent.initialised = c.initialised;
        a.playEffect(8);
        a.playClip(25);
        a.playClip(23);
        a.playSoundEvents(everyCue());
        a.preloadGameSounds();
        a.playCountdownBeep();
        EXPECT_EQ(silent.busySlots(), "") << c.name;
        // The toggle must not move either, or the first impact after sound returns would go to
        // slot 9.
        EXPECT_EQ(a.impactToggle, 0) << c.name;
        EXPECT_TRUE(a.clipCache.empty() && a.effectCache.empty()) << c.name;
        for (const testing::RecordedSlot& s : silent.slots) EXPECT_FALSE(s.open) << c.name;
    }
}

TEST_F(AudioTest, PreloadKeepsWhatABattlePlays) {
    audio.preloadGameSounds();
    std::vector<int> clips, effects;
    for (const auto& [id, bytes] : audio.clipCache) clips.push_back(id);
    for (const auto& [id, sample] : audio.effectCache) effects.push_back(id);
    // Clips 81 and 39 are missing from this list because they're held in hitClip and impactClip,
    // the latter already without its lead-in.
    EXPECT_EQ(clips, (std::vector<int>{20, 22, 23, 33, 34, 37, 69, 72, 73, 74, 83}));
    EXPECT_EQ(effects, (std::vector<int>{1, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 20}));
    EXPECT_EQ(audio.hitClip.samples, clip(81));
    EXPECT_EQ(audio.impactClip.samples, impactBytes());
    // A battle plays from memory: the files are no longer needed.
    std::filesystem::remove_all(files.folder.path() / "score");
    std::filesystem::remove_all(files.audio());
    audio.playSoundEvents(everyCue());
    EXPECT_EQ(out[22].queue, clip(83));
    EXPECT_EQ(out[10].queue, SoundFolder::effectSamples(9));
}

// A missing effect file throws, but one that can't be decoded or a device that won't open only
// leaves the sound out.
TEST_F(AudioTest, BadSoundsAreSkippedAndMissingOnesAreFatal) {
    std::filesystem::remove(files.audio() / "game_06.wav");
    try {
        audio.playEffect(6);
        FAIL() << "a missing effect file must be fatal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Missing or empty resource: game_06.wav");
    }

    files.folder.write("audio/game_08.wav", "RIFF this is no wave");
    audio.playEffect(8);
    EXPECT_EQ(out.busySlots(), "");
    // The failed decode is kept as an empty sample; at() would throw if there were no entry.
    EXPECT_TRUE(audio.effectCache.at(8).samples.empty());

    out.openFails = true;
    files.folder.write("audio/game_06.wav", testing::wavFile(1, 22050, {5, 6}));
    audio.playEffect(4);
    audio.playClip(25);
    audio.playSoundEvents(everyCue());
    audio.playCountdownBeep();
    EXPECT_EQ(out.busySlots(), "");
}

}  // namespace
}  // namespace zerl
