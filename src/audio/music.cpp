/*
 * Feeds the music slot from score files. Callers invoke streamMusic repeatedly with the wanted
 * track: a change of track loads the new file, from a prefetched read if there is one, and puts
 * the whole of it into the stream, while later calls with the same track wait for the queue to
 * drain and then rewind. The trackLooped flag raised by that rewind is what lets rotateBattleTrack
 * move on to another battle track.
 */
#include <stdexcept>

#include "audio/audio.h"
#include "data/resource_reader.h"

namespace zerl {

namespace {

// Gain of track t at t + 1; the opening version plays at the title's.
constexpr std::array<float, trackCount> trackGains = {3.3f, 3.0f, 1.8f, 3.0f, 2.4f, 1.5f, 5.0f, 9.0f, 4.0f, 2.7f,
                                                      5.0f, 2.7f, 3.0f, 3.0f, 2.7f, 3.0f, 3.0f, 3.0f, 3.0f, 2.1f};
constexpr std::array<int, battleTrackCount> expectedBattleTracks = {1, 2, 3, 4, 10};
constexpr std::streamsize musicChunk = 65536;

}  // namespace

// Track -1 reads entry 0 (3.3) and track 0 reads entry 1 (3.0); a track outside the table plays at
// unit gain.
float trackGain(int track) {
    return track >= -1 && track < trackCount - 1 ? trackGains[static_cast<size_t>(track + 1)] : 1.0f;
}

void Audio::readMusicTables() {
    const std::filesystem::path score = audioFolder.parent_path() / "score";
    // Names are shown as they are: missing lines stay empty, a CR stays.
    std::istringstream names = openResourceStream(score / "tracks.txt");
    for (std::string& name : trackNames) {
        if (!std::getline(names, name)) name.clear();
    }
    std::istringstream field = openResourceStream(score / "field.txt");
    for (int& track : battleTracks) {
        if (!(field >> track) || track < 0 || track > 18) throw std::runtime_error(fieldErrorText);
    }
    if (battleTracks != expectedBattleTracks) throw std::runtime_error(battleMusicErrorText);
}

void Audio::streamMusic(int track, bool withOpening) {
    // Cleared on each call, so the flag stays true just from the call that rewinds until the next
    // one.
    trackLooped = false;
    if (!musicEnabled || !ensureStream(musicSlot)) return;
    if (track != currentTrack) {
        currentTrack = track;
        openingBytes = 0;
        const std::filesystem::path opening = audioFolder.parent_path() / "score" / "opening.pcm";
        bool openingLoaded = false;
        if (withOpening && resourceExists(opening)) {
            musicFile = openResourceStream(opening);
            openingLoaded = musicFile.good();
        }
        if (!openingLoaded) {
            if (const auto read = trackReads.find(track); read != trackReads.end()) {
                // Begun well before the track comes up, so the wait is short.
                std::future<std::string> done = std::move(read->second);
                // Erased before get(), which may wait and rethrows a failed read, so no spent
                // future stays in the map.
                trackReads.erase(read);
                musicFile = std::istringstream(done.get(), std::ios::in | std::ios::binary);
            } else {
                musicFile = openResourceStream(scorePath(track));
            }
            withOpening = false;
        }
        output.clear(musicSlot);
        output.setGain(musicSlot, trackGain(openingLoaded ? -1 : track));
    }
    if (musicFile.view().empty()) return;

    // The whole rest of the file goes into the stream at once.
    char chunk[musicChunk];
    // A 100000-byte file gives chunks of 65536 and 34464; the short read sets eof, which flushes
    // the stream and ends the loop. A file of exactly 65536 bytes needs a second, empty read to
    // reach eof.
    while (musicFile.good()) {
        musicFile.read(chunk, musicChunk);
        const std::streamsize count = musicFile.gcount();
        if (count > 0 && !output.put(musicSlot, chunk, static_cast<int>(count)))
            throw std::runtime_error(output.lastError());
        if (withOpening) openingBytes += static_cast<int>(count);
        if (musicFile.eof()) output.flush(musicSlot);
        if (count == 0) break;
    }
    if (musicFile.eof() && output.queued(musicSlot) == 0) {
        // The short read also set failbit, and seekg does nothing while that is set. No data is
        // put here; the next call refills the stream.
        musicFile.clear();
        musicFile.seekg(0);
        trackLooped = true;
    }
    output.resume(musicSlot);
}

void Audio::prefetchTrack(int track) {
    if (!musicEnabled || !output.initialised() || track == currentTrack || trackReads.count(track) != 0) return;
    trackReads.emplace(track, std::async(std::launch::async, [path = scorePath(track)] { return readGameResource(path); }));
}

void Audio::pauseMusic() {
    if (streams[musicSlot]) output.pause(musicSlot);
}

int rotateBattleTrack(const Audio& audio, int position, const std::function<int(int)>& randomBelow) {
    if (!audio.trackLooped || position < 0 || position >= battleTrackCount) return position;
    if (audio.battleTracks[static_cast<size_t>(position)] != audio.currentTrack) return position;
    // With five tracks and randomBelow(4) giving 0 to 3, the step is 1 to 4, so the position
    // always changes: from 3 with a draw of 2 it goes to (3 + 1 + 2) % 5 = 1.
    return (position + 1 + randomBelow(4)) % battleTrackCount;
}

}  // namespace zerl
