// Save and load times of a full 64 × 64 battle: the store's save (checks,
// payload, checksum, the flushed temporary file and the move) and load (read,
// checksum, the mission rebuilt, the payload read and checked). Mission 9 of
// the built data folders when present, otherwise a comparable battle built in
// code. Prints its figures; it is not a test.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/data/save_fixture.h"
#include "../../tests/support/temp_folder.h"
#include "data/save_store.h"
#include "data/save_validation.h"

namespace {

using namespace zerl;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

struct Figures {
    double median = 0;
    double worst = 0;
};

// Takes the samples by value, so sorting leaves the caller's list in its order. With an even count
// the median is the upper of the two middle samples: 50 rounds give index 25, the 26th smallest.
// The list must not be empty, which main ensures by running at least one round.
Figures summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// More of everything a busy battle holds at any moment: shots and effects,
// carryall deliveries, teams and scheduled arrivals.
void crowd(Game& game) {
    // Counted once, before anything is added. The modulo below keeps shooter and target valid
    // entity indices, so the battle needs at least one entity.
    const int entities = static_cast<int>(game.entities.size());
    for (int i = 0; i < 300; ++i) {
        Shot s;
        // Starts lie between 8.5 and 47.5 on both axes, and ends at most 2 further, so every shot
        // stays inside a 64-cell map.
        s.fromX = 8.5f + static_cast<float>(i % 40);
        s.fromY = 8.5f + static_cast<float>((i * 7) % 40);
        s.toX = s.fromX + 2;
        s.toY = s.fromY + 1;
        s.shooter = i % entities;
        s.target = (i * 11) % entities;
        s.duration = 10;
        // At most 8, below the duration of 10, so no added shot has already run its course.
        s.elapsed = i % 9;
        s.kind = i % 2 == 0 ? Effect : Shell;
        s.delayed = i % 5 == 0;
        game.shots.push_back(s);
    }
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        // Looks for the first living building of the player that is neither slab nor wall. The
        // break after the inner loop gives all forty deliveries to that one building; if none
        // qualifies, no delivery is added.
        if (!e.isStructure || e.type == Slab || e.type == Slab2x2 || e.type == Wall || e.house != game.playerHouse || !e.isAlive())
            continue;
        for (int k = 0; k < 40; ++k) {
            TransportMission m;
            m.carried = -1;
            m.structure = static_cast<int32_t>(i);
            m.state = CarryToStructure;
            // Beyond the last cell on both axes: 65, 65 on a map of 64.
            m.from = {game.mapSize + 1, game.mapSize + 1};
            m.to = dockCell(e);
            m.duration = 73;
            // Runs from 0 down to -39, so no two of the forty deliveries are at the same point in
            // time.
            m.elapsed = -k;
            // Queue lengths cycle through 1, 2, 3 and 4, so the payload holds lists of differing
            // length.
            m.queued.assign(static_cast<size_t>(1 + k % 4), Jeep);
            game.transports.push_back(m);
        }
        break;
    }
    for (int k = 0; k < 100; ++k) {
        game.teams.push_back({Morvathen, 70, 84 + k % 2 * 3, 2, 5, 0, 0});
        // Due 500 to 599 ticks after the present one, so every arrival is still pending when the
        // battle is saved.
        game.events.push_back({Morvathen, Tank, 0, 3, 1, game.tick + 500 + k});
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is no number reads as 0 and is raised to one round, since the summaries need a
    // sample.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::filesystem::path play = std::filesystem::path(QUESSAR_GAME_DIR) / "play";
    const bool realMission = std::filesystem::exists(play / "SCENC009.dat");

    // The fixture tables and the real ones are both declared ahead of the game and the store, so
    // whichever the campaign pointer picks outlives them.
    testing::CampaignFixture fixtureTables;
    std::unique_ptr<CampaignData> realTables;
    const CampaignData* campaign = &fixtureTables.campaign();
    if (realMission) {
        realTables = std::make_unique<CampaignData>(play);
        campaign = realTables.get();
    }
    Game game(campaign);
    if (realMission) {
        game.loadScenario(Calverin, 9);
        testing::addUnitsOnOrders(game, 300);
    } else {
        game = testing::busyBattle(*campaign, Calverin, 9, 500);
    }
    // Up to 300 ticks bring the battle into motion before it is measured; the loop stops early if
    // the battle is decided.
    for (int t = 0; t < 300 && game.result == Running; ++t) game.runTick();
    if (game.result != Running) {
        std::fprintf(stderr, "the battle ended before it could be saved\n");
        return 1;
    }
    // Added after the last tick, so the simulation never moves or removes these extras and every
    // round saves the same state.
    crowd(game);

    testing::TempFolder folder;
    SaveStore store(campaign);
    // A load rebuilds the mission before it reads the payload. A battle built in code is in no
    // data folder, so the store needs the builder for it, and the in-memory reader below needs the
    // same one.
    if (!realMission) store.loadMission = &testing::buildFixtureMission;
    store.setFolder(folder.path() / "saves");
    const View view{32, 32, 104, 0};

    std::vector<double> saves;
    std::vector<double> loads;
    std::vector<double> writes;
    std::vector<double> reads;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        // Each round writes slot 0 again, so from the second round on a save replaces an existing
        // file.
        if (!store.save(0, game, view)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        saves.push_back(msSince(start));

        Game loaded(campaign);
        View loadedView;
        // The clock restarts once the empty game exists, so its construction is not part of the
        // load time. The in-memory read further down does include it.
        start = Clock::now();
        if (!store.load(0, loaded, loadedView)) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        loads.push_back(msSince(start));

        // The same work without the disk: checks and payload, then the read.
        start = Clock::now();
        // Serializing works on a game and view it may change, because the same function also
        // reads, chosen by the archive's flag. A copy keeps the measured battle identical for
        // every round; the time of copying counts in this figure.
        Game copy(game);
        View copyView = view;
        copy.validate(copyView);
        std::string payload;
        SaveArchive writer{payload, false};
        uint64_t timestampMs = 1700000000000;
        writer.serializeGame(copy, copyView, timestampMs);
        writes.push_back(msSince(start));

        start = Clock::now();
        Game scratch(campaign);
        View scratchView;
        SaveArchive reader{payload, true};
        if (!realMission) reader.loadMission = &testing::buildFixtureMission;
        reader.serializeGame(scratch, scratchView, timestampMs);
        // The checks come last because they need the fully read game and view.
        scratch.validate(scratchView);
        reads.push_back(msSince(start));
    }

    // The size of the last round's save, taken while the temporary folder still exists.
    const auto size = std::filesystem::file_size(store.slotPath(0));
    std::printf("battle: %s, %zu entities, %zu shots, %zu carryall missions, %zu teams, %zu events\n",
                realMission ? "mission 9 from the data folders" : "a 64 x 64 battle built in code", game.entities.size(),
                game.shots.size(), game.transports.size(), game.teams.size(), game.events.size());
    std::printf("slot file: %ju bytes, %d rounds\n", static_cast<uintmax_t>(size), rounds);
    const auto line = [](const char* what, const std::vector<double>& samples) {
        const Figures f = summarise(samples);
        std::printf("%-40s median %7.3f ms   worst %7.3f ms\n", what, f.median, f.worst);
    };
    line("save (store, flushed to disk)", saves);
    line("load (store)", loads);
    line("checks and payload, in memory", writes);
    line("mission rebuilt, payload read, checks", reads);
    return 0;
}
