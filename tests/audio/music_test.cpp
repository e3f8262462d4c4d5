/*
 * Checks how Audio loads its track tables and how streamMusic, called again and again, starts,
 * continues, loops and switches tracks. A call queues the whole track on the music slot; once the
 * queue has drained, the next call reports the loop and the one after it queues the track again.
 * prefetchTrack may read a track beforehand, and streamMusic then takes that read out of
 * trackReads. The tests drain the slot by hand to stand for playback, and they set currentTrack to
 * -2, which is no track, to force a fresh start.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "audio/audio.h"
#include "recording_output.h"
#include "sound_folder.h"

namespace zerl {
namespace {

using testing::RecordingOutput;
using testing::SoundFolder;

// Builds an Audio on the folder and returns the text of the error its constructor throws, or
// "loaded". The recorder is declared before the Audio because the output's functions point back
// into it.
std::string constructionError(const SoundFolder& files) {
    RecordingOutput out;
    try {
        Audio audio(files.audio(), out.output());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "loaded";
}

// Two errors are told apart. Text that isn't five whole numbers from 0 to 18 gives fieldErrorText,
// which covers -1, 19, a word and a number too large for an int. Five valid numbers that aren't 1
// 2 3 4 10 in this order give battleMusicErrorText. Any line break between the numbers is as good
// as a space.
TEST(MusicTables, FieldMustNameTheFiveBattleTracks) {
    struct Case {
        const char* field;
        std::string result;
    };
    const Case cases[] = {
        {"1 2 3 4 10", "loaded"},
        {"1\r\n2\r\n3\r\n4\r\n10\r\n", "loaded"},
        {"1 2 3 4 11", battleMusicErrorText},
        {"10 4 3 2 1", battleMusicErrorText},
        {"1 2 3 4", fieldErrorText},
        {"1 2 19 4 10", fieldErrorText},
        {"1 2 -1 4 10", fieldErrorText},
        {"1 2 three 4 10", fieldErrorText},
        {"1 2 3 4 99999999999", fieldErrorText},
    };
    for (const Case& c : cases) {
        SoundFolder files;
        files.writeField(c.field);
        EXPECT_EQ(constructionError(files), c.result) << '"' << c.field << '"';
    }
}

// Names are split at the newline alone, so a carriage return stays part of the name. An empty line
// keeps its place instead of moving later names up, the last name needs no newline, and entries
// past the end of the file are empty.
TEST(MusicTables, TrackNamesAreKeptAsWritten) {
    SoundFolder files;
    files.writeTracks("Тема\r\nПесчаная буря\n\nМарш");
    RecordingOutput out;
    Audio audio(files.audio(), out.output());
    EXPECT_EQ(audio.trackNames[0], "Тема\r");
    EXPECT_EQ(audio.trackNames[1], "Песчаная буря");
    EXPECT_EQ(audio.trackNames[2], "");
    EXPECT_EQ(audio.trackNames[3], "Марш");
    EXPECT_EQ(audio.trackNames[19], "");
    EXPECT_EQ(audio.battleTracks, (std::array<int, 5>{1, 2, 3, 4, 10}));
}

struct MusicTest : ::testing::Test {
    SoundFolder files;
    RecordingOutput out;
    Audio audio{files.audio(), out.output()};
    // The reference stays valid when the stream opens, because the recorder resets the slot in
    // place.
    testing::RecordedSlot& music = out[musicSlot];

    // Track t as bytes that say which track they are; 150000 bytes take
    // three chunks.
    std::string track(int t) const { return testing::clipBytes(t + 40, 150000); }
    void writeTrack(int t) const { files.writeClip(t, track(t)); }
};

// The second call finds the track already queued and adds nothing: three puts and one flush come
// from the first call alone.
TEST_F(MusicTest, QueuesATrackOnceAndLoopsItWhenDrained) {
    writeTrack(5);
    audio.streamMusic(5, false);
    audio.streamMusic(5, false);
    EXPECT_EQ(music.queue, track(5));
    EXPECT_EQ(music.puts, 3);
    EXPECT_EQ(music.flushes, 1);
    EXPECT_FLOAT_EQ(music.gain, 5.0f);
    EXPECT_FALSE(audio.trackLooped);

    out.drain(musicSlot);
    // Looping takes two calls. This one finds the track read to its end and the queue empty, so it
    // only raises trackLooped; the next call lowers it and queues the track from the start. A
    // caller therefore has one call's time to choose another track.
    audio.streamMusic(5, false);
    EXPECT_TRUE(audio.trackLooped);
    EXPECT_EQ(music.queue, "");
    audio.streamMusic(5, false);
    EXPECT_FALSE(audio.trackLooped);
    EXPECT_EQ(music.queue, track(5));
    EXPECT_EQ(music.clears, 1) << "looping does not cut the queue";
    // Four calls, four resumes: each call resumes the slot even when it queues nothing.
    EXPECT_EQ(music.resumes, 4);
}

TEST_F(MusicTest, AnotherTrackCutsInTheSameOneContinues) {
    writeTrack(6);
    writeTrack(18);
    audio.streamMusic(6, false);
    out.drain(musicSlot);
    // Puts bytes back on the drained slot to stand for a track whose file is fully read but still
    // sounding. The same track must leave them alone, while another track clears them.
    music.queue = "still playing";
    audio.streamMusic(6, false);
    EXPECT_EQ(music.queue, "still playing");
    audio.streamMusic(18, false);
    EXPECT_EQ(music.queue, track(18));
    EXPECT_FLOAT_EQ(music.gain, 2.1f);
    EXPECT_EQ(audio.currentTrack, 18);
}

TEST_F(MusicTest, ATrackReadAheadPlaysTheBytesReadWhenItComesUp) {
    writeTrack(5);
    writeTrack(6);
    audio.streamMusic(6, false);
    audio.prefetchTrack(5);
    ASSERT_EQ(audio.trackReads.count(5), 1u);
    // The read has to be finished before the file is overwritten, otherwise it might pick up the
    // new text. After that, hearing the old bytes proves that the file isn't read a second time.
    audio.trackReads.at(5).wait();
    files.writeClip(5, "written after the read");
    audio.streamMusic(5, false);
    EXPECT_EQ(music.queue, track(5));
    EXPECT_FLOAT_EQ(music.gain, 5.0f);
    EXPECT_EQ(audio.currentTrack, 5);
    EXPECT_TRUE(audio.trackReads.empty());
}

// A track that comes up while its read is still going plays from that call
// on: the screen it belongs to never starts silent.
TEST_F(MusicTest, ATrackWhoseReadIsStillGoingPlaysAtOnce) {
    writeTrack(5);
    audio.prefetchTrack(5);
    // There is no wait() before this call, so the read may be unfinished. The whole track must
    // still be queued by the time it returns.
    audio.streamMusic(5, false);
    EXPECT_EQ(music.queue, track(5));
    EXPECT_TRUE(audio.trackReads.empty());
}

TEST_F(MusicTest, NothingIsReadAheadThatCannotPlayOrIsRead) {
    writeTrack(5);
    audio.streamMusic(5, false);
    audio.prefetchTrack(5);  // playing already
    EXPECT_TRUE(audio.trackReads.empty());
    // Track 6 has no file, yet its entry stays: a failed read shows only when the track is
    // streamed.
    audio.prefetchTrack(6);
    audio.prefetchTrack(6);  // one read is enough
    EXPECT_EQ(audio.trackReads.size(), 1u);

    audio.musicEnabled = false;
    audio.prefetchTrack(7);
    EXPECT_EQ(audio.trackReads.count(7), 0u);
    audio.musicEnabled = true;
    out.initialised = false;
    audio.prefetchTrack(8);
    EXPECT_EQ(audio.trackReads.count(8), 0u);
}

// The error stays with the read until streamMusic asks for the track. It is thrown there, and the
// entry is removed all the same, so a later prefetch can try again.
TEST_F(MusicTest, AMissingTrackReadAheadFailsAsItsReadWould) {
    audio.prefetchTrack(9);  // no file for track 9
    audio.trackReads.at(9).wait();
    EXPECT_THROW(audio.streamMusic(9, false), std::runtime_error);
    EXPECT_TRUE(audio.trackReads.empty());
}

// The opening file is used only when it is asked for and exists; otherwise the title track plays
// and openingBytes returns to 0. Both versions use the gain of track -1.
TEST_F(MusicTest, OpeningBytesCountOnlyWithTheOpening) {
    writeTrack(-1);
    const std::string opening = testing::clipBytes(1, 70000);
    struct Case {
        const char* name;
        bool openingFile;
        bool withOpening;
        std::string queued;
        int openingBytes;
    };
    const Case cases[] = {
        {"opening version", true, true, opening, 70000},
        {"title track alone", true, false, track(-1), 0},
        {"no opening file", false, true, track(-1), 0},
    };
    for (const Case& c : cases) {
        if (c.openingFile) files.folder.write("score/opening.pcm", opening);
        else std::filesystem::remove(files.folder.path() / "score" / "opening.pcm");
        // Each case streams track -1, so without this reset the second and third would continue
        // the music of the one before.
        audio.currentTrack = -2;
        audio.streamMusic(-1, c.withOpening);
        EXPECT_EQ(music.queue, c.queued) << c.name;
        EXPECT_EQ(audio.openingBytes, c.openingBytes) << c.name;
        EXPECT_FLOAT_EQ(music.gain, 3.3f) << c.name;
    }
}

TEST_F(MusicTest, MusicOffChangesNothingButTheLoopFlag) {
    writeTrack(5);
    audio.musicEnabled = false;
    audio.trackLooped = true;
    audio.streamMusic(5, false);
    EXPECT_FALSE(audio.trackLooped);
    EXPECT_EQ(audio.currentTrack, -2);
    EXPECT_FALSE(music.open);

    // Switched on again, the same track continues where its file stands.
    audio.musicEnabled = true;
    audio.streamMusic(5, false);
    audio.musicEnabled = false;
    out.drain(musicSlot);
    audio.streamMusic(5, false);
    // The track has been read to its end and its queue is empty, but with music off no loop is
    // reported. The first call after switching on reports it, which shows that the position in the
    // file was kept.
    EXPECT_FALSE(audio.trackLooped);
    audio.musicEnabled = true;
    audio.streamMusic(5, false);
    EXPECT_TRUE(audio.trackLooped);
}

TEST_F(MusicTest, PausedMusicResumesWithTheNextCall) {
    audio.pauseMusic();
    EXPECT_FALSE(music.open) << "no stream, nothing to pause";
    writeTrack(5);
    audio.streamMusic(5, false);
    EXPECT_FALSE(music.paused);
    // Pausing leaves the queue as it is, so the next call goes on with the same bytes.
    audio.pauseMusic();
    EXPECT_TRUE(music.paused);
    audio.streamMusic(5, false);
    EXPECT_FALSE(music.paused);
    EXPECT_EQ(music.queue, track(5));
}

TEST_F(MusicTest, WithoutAudioNothingLoads) {
    out.initialised = false;
    audio.streamMusic(5, false);  // no file for track 5: nothing may read it
    EXPECT_EQ(audio.currentTrack, -2);
}

TEST_F(MusicTest, FailedPutThrowsTheDeviceError) {
    writeTrack(5);
    out.putFails = true;
    EXPECT_THROW(
        try { audio.streamMusic(5, false); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "recorded put failed");
            throw;
        },
        std::runtime_error);
}

// The draw picks among the four other positions, so the values 0 to 3 must give four different
// results, none of them the current one. At position 2, for example, they must cover 0, 1, 3 and
// 4. The flag and the track are not set again between draws, so rotateBattleTrack must leave both
// unchanged.
TEST_F(MusicTest, BattleRotationNeverRepeatsAPosition) {
    audio.trackLooped = true;
    for (int position = 0; position < 5; ++position) {
        audio.currentTrack = audio.battleTracks[static_cast<size_t>(position)];
        std::set<int> next;
        for (int r = 0; r < 4; ++r) next.insert(rotateBattleTrack(audio, position, [r](int n) {
                                                    EXPECT_EQ(n, 4);
                                                    return r;
                                                }));
        EXPECT_EQ(next.size(), 4u) << "position " << position;
        EXPECT_FALSE(next.count(position)) << "position " << position;
        EXPECT_TRUE(*next.begin() >= 0 && *next.rbegin() <= 4) << "position " << position;
    }
    // Throws if a draw is made at all, so the two checks below also show that no random number is
    // used up when the position stays.
    auto never = [](int) -> int { throw std::logic_error("no draw expected"); };
    // Only a battle track that has just played through moves on.
    audio.currentTrack = 5;
    EXPECT_EQ(rotateBattleTrack(audio, 2, never), 2);
    audio.currentTrack = audio.battleTracks[2];
    audio.trackLooped = false;
    EXPECT_EQ(rotateBattleTrack(audio, 2, never), 2);
}

}  // namespace
}  // namespace zerl
