/*
 * Exercises saving, loading, refreshing and removing mission saves, mostly through a SaveStore
 * whose folder lies inside a temporary folder. A save is written to a ".tmp" file and then moved
 * onto the slot's file, while the store keeps a summary of its three slots in memory, so the tests
 * look at both the files and the summaries. StoreFixture ties the store to one set of campaign
 * tables and to a mission loader before a test saves or loads. The rule running through the
 * failure cases is that a refused save leaves the earlier file and summary alone, and a refused
 * load leaves the caller's game and view alone. readSaveFile, moveWithRetries and makeSaveSlot are
 * also called directly, without a store.
 */
#include "data/save_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "save_fixture.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::buildFixtureMission;
using testing::CampaignFixture;
using testing::fixtureMission;
using testing::makeFifo;
using testing::savedDifference;
using testing::TempFolder;
using testing::withoutWaitingOn;

// Binary mode and istreambuf_iterator hand back the bytes exactly as stored, whitespace included.
// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that dies at the end of the statement, so the bytes are flushed and
// the file is closed before the caller goes on to read it. Truncating stops a longer earlier file
// from leaving its tail behind shorter contents.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The store holds a pointer to the campaign inside the same object, so a copied fixture would have
// a store that still refers to the first one's tables.
struct StoreFixture {
    explicit StoreFixture(const CampaignFixture::Tweak& tweak = {}) : campaign(tweak), store(&campaign.campaign()) {
        store.loadMission = &buildFixtureMission;
        store.setFolder(temp.path() / "saves");
    }
    // Returns a battle at tick `ticks`; the first test relies on this when it expects 25 in the
    // slot after battle(25). The game points at this fixture's campaign tables, so the fixture has
    // to outlive it.
    Game battle(int ticks) {
        Game game = testing::busyBattle(campaign.campaign(), Calverin, 9, 40);
        for (int t = 0; t < ticks; ++t) game.runTick();
        return game;
    }
    // Must stay declared before `store`, which is built from its address. Members are destroyed in
    // reverse order, so the tables also outlive the store.
    CampaignFixture campaign;
    TempFolder temp;
    SaveStore store;
};

// Differs from a default View and has a fractional x, so a load that skipped the view or rounded
// it to whole cells would show up in the comparison.
const View someView{30.5f, 22, 120, 3};

TEST(SaveStore, SavedGameLoadsBackAndPlaysOn) {
    StoreFixture f;
    Game original = f.battle(25);
    original.earlierTicks = 4000;
    ASSERT_TRUE(f.store.save(1, original, someView));
    // Slots are counted from 0 in code but from 1 in file names, so index 1 is slot2.sav. The
    // missing .tmp file shows that the file was moved and not copied.
    EXPECT_TRUE(std::filesystem::exists(f.store.folder / "slot2.sav"));
    EXPECT_FALSE(std::filesystem::exists(f.store.folder / "slot2.sav.tmp"));

    const SaveSlot& slot = f.store.slots[1];
    EXPECT_EQ(slot.state, SlotState::Valid);
    EXPECT_EQ(slot.house, Calverin);
    EXPECT_EQ(slot.mission, 9);
    EXPECT_EQ(slot.credits, original.credits);
    EXPECT_EQ(slot.tick, 25);
    // Total play time is the ticks from earlier play plus those of this battle: 4000 + 25 = 4025.
    EXPECT_EQ(slot.totalTicks, 4025u);
    EXPECT_TRUE(std::regex_match(slot.dateText, std::regex(R"(\d\d\.\d\d\.\d{4}   \d\d:\d\d)"))) << slot.dateText;

    // The target game differs in house, mission and campaign tables, so whatever the load failed
    // to replace would show. `live` points into `otherTables`, which therefore has to stay in
    // scope as long as the game uses it.
    CampaignFixture otherTables;
    Game live = fixtureMission(otherTables.campaign(), Ilvex, 2);
    // Plants a stale lookup that claims to be up to date. It refers to entities of the old game,
    // so the load has to empty it and mark it dirty; otherwise the loaded game could look up
    // entities by outdated indices.
    live.enemyIndex = {1, 2, 3};
    live.enemyIndexDirty = false;
    View view;
    ASSERT_TRUE(f.store.load(1, live, view));
    EXPECT_EQ(view, someView);
    // The campaign pointer belongs to the receiving game and is not taken from the save.
    EXPECT_EQ(live.campaign, &otherTables.campaign());
    EXPECT_TRUE(live.enemyIndexDirty);
    EXPECT_TRUE(live.enemyIndex.empty());
    EXPECT_EQ(savedDifference(live, original), "");

    // The same tables drive both from here on.
    live.campaign = original.campaign;
    // Equal state right after loading is not enough: a value missing from both the save and
    // savedDifference could still steer later ticks. Running both games in step brings such a gap
    // to light, and the ASSERT stops at the first tick that differs.
    for (int t = 0; t < 100; ++t) {
        original.runTick();
        live.runTick();
        ASSERT_EQ(savedDifference(live, original), "") << "tick " << t;
    }
}

TEST(SaveStore, NewestIsTheLatestValidSlot) {
    struct Case {
        std::vector<SlotState> states;
        std::vector<uint64_t> times;
        int newest;
    };
    // Equal times go to the lower index, as 500 in slots 0 and 2 gives 0. An unreadable slot is
    // passed over even with the highest time, so 5, 90, 7 gives slot 2. With no valid slot the
    // answer is -1.
    const Case cases[] = {
        {{SlotState::Empty, SlotState::Empty, SlotState::Empty}, {0, 0, 0}, -1},
        {{SlotState::Valid, SlotState::Empty, SlotState::Valid}, {500, 0, 500}, 0},
        {{SlotState::Valid, SlotState::Valid, SlotState::Valid}, {5, 9, 7}, 1},
        {{SlotState::Valid, SlotState::Unreadable, SlotState::Valid}, {5, 90, 7}, 2},
    };
    CampaignFixture campaign;
    SaveStore store(&campaign.campaign());
    for (const Case& c : cases) {
        // The summaries are filled in by hand and no folder is set, so newest() has to work from
        // memory alone.
        for (size_t i = 0; i < 3; ++i) {
            store.slots[i].state = c.states[i];
            store.slots[i].timestampMs = c.times[i];
        }
        EXPECT_EQ(store.newest(), c.newest);
    }
}

TEST(SaveStore, SavesAreStrictlyOrderedInTime) {
    StoreFixture f;
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    ASSERT_TRUE(f.store.save(0, game, someView));
    ASSERT_TRUE(f.store.save(1, game, someView));
    // Two quick saves can fall within the same millisecond. The later one must still be at least 1
    // ms higher, or newest() would see a tie and pick the lower index.
    EXPECT_GE(f.store.slots[1].timestampMs, f.store.slots[0].timestampMs + 1);

    // A clock that went back still gives a later save a later time.
    f.store.slots[2] = f.store.slots[1];
    // Puts slot 2 about eleven and a half days ahead of the clock. It exists just in memory, with
    // no file behind it, so the next save has to take its time from the summaries: the highest one
    // plus 1.
    f.store.slots[2].timestampMs += 1000000000;
    ASSERT_TRUE(f.store.save(0, game, someView));
    EXPECT_EQ(f.store.slots[0].timestampMs, f.store.slots[2].timestampMs + 1);
}

TEST(SaveStore, ADamagedSlotIsUnreadableAndTheOthersStillWork) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // The damage covers both parts of the file, the four checksum bytes at the front and the
    // payload after them. Resizing to 4 leaves a checksum with no payload, and index 1 lies inside
    // the checksum.
    const Case cases[] = {
        {"four bytes", [](std::string& b) { b.resize(4); }},
        {"an empty file", [](std::string& b) { b.clear(); }},
        {"one changed payload byte", [](std::string& b) { b[b.size() / 2] ^= 0x20; }},
        {"one changed checksum bit", [](std::string& b) { b[1] ^= 0x01; }},
        {"one byte cut off", [](std::string& b) { b.pop_back(); }},
        {"text", [](std::string& b) { b = "this is no save"; }},
    };
    StoreFixture f;
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    ASSERT_TRUE(f.store.save(0, game, someView));
    ASSERT_TRUE(f.store.save(2, game, someView));
    const std::string good = fileBytes(f.store.slotPath(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.damage(bad);
        // Slot 1 is written behind the store's back, so its summary is out of date until refresh()
        // reads the folder again.
        writeBytes(f.store.slotPath(1), bad);
        f.store.refresh();
        EXPECT_EQ(f.store.slots[0].state, SlotState::Valid);
        EXPECT_EQ(f.store.slots[1].state, SlotState::Unreadable);
        EXPECT_EQ(f.store.slots[2].state, SlotState::Valid);

        Game live = fixtureMission(f.campaign.campaign(), Ilvex, 4);
        const Game before = live;
        // Distinct starting values make a partly applied load visible. The failed load must leave
        // them as they are, and the same game and view then take the good slot 2.
        View view{1, 2, 50, 0};
        EXPECT_FALSE(f.store.load(1, live, view));
        EXPECT_EQ(savedDifference(live, before), "");
        EXPECT_EQ(view, (View{1, 2, 50, 0}));
        EXPECT_TRUE(f.store.load(2, live, view));
        EXPECT_EQ(live.playerHouse, Calverin);
    }
}

TEST(SaveStore, ASlotThatIsNotARegularFileIsUnreadable) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { makeFifo(p); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        // Saving to slot 2 first makes sure the folder exists before a FIFO is created in it, and
        // provides a good neighbour to check afterwards.
        const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
        ASSERT_TRUE(f.store.save(2, game, someView));
        const std::filesystem::path slot = f.store.slotPath(0);
        c.make(slot);
        // Opening a FIFO for reading normally blocks until some process opens it for writing,
        // which nobody does here. The calls that could touch it therefore run inside
        // withoutWaitingOn.
        withoutWaitingOn(slot, [&] {
            f.store.refresh();
            return 0;
        });
        EXPECT_EQ(f.store.slots[0].state, SlotState::Unreadable);
        EXPECT_EQ(f.store.slots[2].state, SlotState::Valid);

        Game live = fixtureMission(f.campaign.campaign(), Ilvex, 4);
        const Game before = live;
        View view{1, 2, 50, 0};
        EXPECT_FALSE(withoutWaitingOn(slot, [&] { return f.store.load(0, live, view); }));
        EXPECT_EQ(savedDifference(live, before), "");
        EXPECT_EQ(f.store.slots[0].state, SlotState::Unreadable);
    }
}

TEST(SaveStore, ASaveIsRefusedWhenItsTemporaryFileIsAFifo) {
    StoreFixture f;
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    ASSERT_TRUE(f.store.save(0, game, someView));
    const std::string before = fileBytes(f.store.slotPath(0));
    const SaveSlot summary = f.store.slots[0];
    std::filesystem::path temporary = f.store.slotPath(0);
    // Path += appends the text without a separator, giving slot1.sav.tmp beside the slot's file,
    // where /= would name an entry below it.
    temporary += ".tmp";
    makeFifo(temporary);
    // Opening a FIFO for writing can block as well, until a reader appears. The save has to fail
    // at this stage, before the move, so the earlier file and its summary survive.
    EXPECT_FALSE(withoutWaitingOn(temporary, [&] { return f.store.save(0, game, someView); }));
    EXPECT_EQ(fileBytes(f.store.slotPath(0)), before);
    EXPECT_EQ(f.store.slots[0], summary);
}

TEST(SaveStore, EveryFlippedBitFailsTheChecksum) {
    CampaignFixture campaign;
    Game game = fixtureMission(campaign.campaign(), Morvathen, 2);
    View view{10, 10, 104, 0};
    uint64_t timestampMs = 1700000000000;
    std::string payload;
    // With false the archive writes, filling `payload` from the game, the view and the time.
    SaveArchive archive{payload, false};
    archive.serializeGame(game, view, timestampMs);
    std::string file(4, '\0');
    const uint32_t checksum = saveChecksum(payload);
    // The checksum goes in front of the payload with its lowest byte first, so 0x11223344 is
    // stored as 44 33 22 11. It covers the payload alone, not itself.
    for (int i = 0; i < 4; ++i) file[static_cast<size_t>(i)] = static_cast<char>(checksum >> (8 * i));
    file += payload;
    {
        // The untouched file has to load first. Otherwise the rejections below could come from a
        // badly assembled file and would prove nothing about the checksum.
        Game scratch(&campaign.campaign());
        ASSERT_EQ(readSaveFile(file, scratch, view, &buildFixtureMission), timestampMs);
    }
    int accepted = 0;
    for (size_t byte = 0; byte < file.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = file;
            damaged[byte] = static_cast<char>(damaged[byte] ^ (1 << bit));
            // A fresh game per attempt keeps anything a failed read left behind from affecting the
            // next one.
            Game scratch(&campaign.campaign());
            try {
                readSaveFile(std::move(damaged), scratch, view, &buildFixtureMission);
                ++accepted;
            } catch (const std::runtime_error&) {
            }
        }
    }
    EXPECT_EQ(accepted, 0);
}

TEST(SaveStore, ASlotWhoseScenarioNoLongerLoadsIsUnreadable) {
    StoreFixture f;
    // The loader fails for mission 4 alone. Saving does not depend on it, so the save succeeds and
    // the slot is Valid; loading needs the scenario, so the failure comes to light there and turns
    // the slot Unreadable although its file is undamaged.
    f.store.loadMission = [](Game& game, int house, int mission) {
        if (mission == 4) throw std::runtime_error(campaignErrorText);
        buildFixtureMission(game, house, mission);
    };
    const Game saved = fixtureMission(f.campaign.campaign(), Calverin, 4);
    ASSERT_TRUE(f.store.save(0, saved, someView));
    EXPECT_EQ(f.store.slots[0].state, SlotState::Valid);

    Game live = fixtureMission(f.campaign.campaign(), Ilvex, 3);
    const Game before = live;
    View view;
    EXPECT_FALSE(f.store.load(0, live, view));
    EXPECT_EQ(savedDifference(live, before), "");
    EXPECT_EQ(f.store.slots[0].state, SlotState::Unreadable);
}

TEST(SaveStore, ARefusedSaveKeepsTheSlotAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Game&, View&)> spoil;
    };
    // The game is spoilt in two of these cases and the view in one, so a save has to check both
    // before it replaces the file.
    const Case cases[] = {
        {"a won battle", [](Game& g, View&) { g.result = Victory; }},
        {"a view off the map", [](Game&, View& v) { v.x = -1; }},
        {"no map", [](Game& g, View&) { g.mapSize = 0; }},
    };
    StoreFixture f;
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    ASSERT_TRUE(f.store.save(0, game, someView));
    const std::string before = fileBytes(f.store.slotPath(0));
    const SaveSlot summary = f.store.slots[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game spoilt = game;
        View view = someView;
        c.spoil(spoilt, view);
        EXPECT_FALSE(f.store.save(0, spoilt, view));
        EXPECT_EQ(fileBytes(f.store.slotPath(0)), before);
        EXPECT_EQ(f.store.slots[0], summary);
    }
    // Indices outside 0 to 2 make save() return false, whereas slotPath() throws for them.
    EXPECT_FALSE(f.store.save(3, game, someView));
    EXPECT_FALSE(f.store.save(-1, game, someView));
}

TEST(SaveStore, AMoveThatFailsLeavesTheTemporaryFile) {
    StoreFixture f;
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    // A folder with something in it stands where the slot's file should go, so the move cannot
    // replace it. The call also creates the saves folder itself, so writing the .tmp file still
    // works.
    std::filesystem::create_directories(f.store.slotPath(0) / "in the way");
    EXPECT_FALSE(f.store.save(0, game, someView));
    // The finished data stays on disk under its temporary name, and the summary does not claim a
    // save that never reached its slot.
    EXPECT_TRUE(std::filesystem::exists(f.store.folder / "slot1.sav.tmp"));
    EXPECT_EQ(f.store.slots[0].state, SlotState::Empty);
}

// Stands in for the real move and sleep. moveWithRetries gets plain function pointers, which carry
// no state, so the script and the log are static and have to be reset before each case.
struct MoveLog {
    static inline std::vector<int> results;  // errno per attempt, then success
    static inline int attempts = 0;
    static inline std::vector<int> sleeps;
    static int move(const std::filesystem::path&, const std::filesystem::path&) {
        const size_t i = static_cast<size_t>(attempts++);
        // Once the scripted errors run out, the move succeeds with 0; an empty list therefore
        // means success at the first attempt.
        return i < results.size() ? results[i] : 0;
    }
    static void sleep(int milliseconds) { sleeps.push_back(milliseconds); }
};

TEST(SaveStore, HeldTargetsAreRetriedABoundedNumberOfTimes) {
    struct Case {
        const char* name;
        std::vector<int> results;
        bool moved;
        int attempts;
        std::vector<int> sleeps;
    };
    // EBUSY, ETXTBSY and EACCES are tried again, while ENOENT ends the attempts at once. Waits
    // double from 8 to 128 ms, 248 ms in total, and there is none after the sixth and last
    // attempt. The read-only case scripts seven errors, so a seventh attempt would be noticed in
    // the count.
    const Case cases[] = {
        {"free at once", {}, true, 1, {}},
        {"briefly held by another process", {EBUSY, ETXTBSY}, true, 3, {8, 16}},
        {"read-only for good", {EACCES, EACCES, EACCES, EACCES, EACCES, EACCES, EACCES}, false, 6, {8, 16, 32, 64, 128}},
        {"free on the sixth attempt", {EACCES, EACCES, EACCES, EACCES, EACCES}, true, 6, {8, 16, 32, 64, 128}},
        {"another error", {ENOENT}, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveLog::results = c.results;
        MoveLog::attempts = 0;
        MoveLog::sleeps.clear();
        EXPECT_EQ(moveWithRetries("a.tmp", "a", &MoveLog::move, &MoveLog::sleep), c.moved);
        EXPECT_EQ(MoveLog::attempts, c.attempts);
        EXPECT_EQ(MoveLog::sleeps, c.sleeps);
    }
}

TEST(SaveStore, RemoveAndPaths) {
    StoreFixture f;
    EXPECT_EQ(f.store.slotPath(0).filename(), "slot1.sav");
    EXPECT_EQ(f.store.slotPath(2).filename(), "slot3.sav");
    EXPECT_THROW(f.store.slotPath(3), std::runtime_error);
    // A store without a folder cannot name a file, but refresh() must still run without throwing
    // and leave no slot to offer.
    SaveStore unset(&f.campaign.campaign());
    EXPECT_THROW(unset.slotPath(0), std::runtime_error);
    unset.refresh();
    EXPECT_EQ(unset.newest(), -1);

    // Removing what is not there counts as success; an index out of range, such as 7 below, does
    // not.
    EXPECT_TRUE(f.store.remove(1));  // an empty slot
    const Game game = fixtureMission(f.campaign.campaign(), Calverin, 2);
    ASSERT_TRUE(f.store.save(1, game, someView));
    EXPECT_TRUE(f.store.remove(1));
    EXPECT_FALSE(std::filesystem::exists(f.store.slotPath(1)));
    EXPECT_EQ(f.store.slots[1], SaveSlot{});
    EXPECT_FALSE(f.store.remove(7));
}

TEST(SaveStore, LoadingRepairsWhatOlderSavesLeft) {
    // The large slab takes twice the single slab's time here.
    StoreFixture f([](std::vector<testing::StatsRecord>& r) { r[structureItem(Slab2x2)].buildTime = 32; });
    Game game = fixtureMission(f.campaign.campaign(), Calverin, 3);
    const size_t yard = 0;  // the player's construction yard
    game.entities[yard].lastItem = structureItem(Slab);
    // The slab job is half done: 2048 remaining of 16 * 256 = 4096.
    game.entities[yard].job = {structureItem(Slab), 2048, 16 * 256, 0, 3, false, 0};

    int harvester = -1;
    int refinery = -1;
    // The harvester and refinery are found by search, the last match winning. The mission must
    // contain both, because an index left at -1 would be used as a subscript below.
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.house != Calverin) continue;
        if (!e.isStructure && e.type == Harvester) harvester = static_cast<int>(i);
        if (e.isStructure && e.type == Refinery) refinery = static_cast<int>(i);
    }
    game.entities[static_cast<size_t>(harvester)].carried = true;
    game.entities[static_cast<size_t>(harvester)].awaitingTransport = true;
    game.entities[static_cast<size_t>(harvester)].refinery = refinery;
    TransportMission pickup;
    // The pickup still flies to the harvester's own cell, with the harvester already marked as
    // carried although the transport has not reached it.
    pickup.carried = harvester;
    pickup.structure = refinery;
    pickup.state = FlyToPickup;
    pickup.to = game.entities[static_cast<size_t>(harvester)].cell();
    pickup.duration = 30;
    game.transports.push_back(pickup);

    Shot landed;
    landed.fromX = 4;
    landed.fromY = 4;
    landed.toX = 3.5f;  // on the player's yard
    landed.toY = 3.5f;
    landed.shooter = harvester;
    landed.target = 0;
    landed.duration = 5;
    // Age 7 is past the duration of 5, so the flight is over, yet no impact has been set. The load
    // has to work it out from the landing point.
    landed.elapsed = 7;
    game.shots.push_back(landed);

    ASSERT_TRUE(f.store.save(0, game, someView));
    Game live(&f.campaign.campaign());
    View view;
    ASSERT_TRUE(f.store.load(0, live, view));

    // Entity order survives a save, so the indices found before it still fit the loaded game.
    const Entity& h = live.entities[static_cast<size_t>(harvester)];
    const Cell dock = dockCell(live.entities[static_cast<size_t>(refinery)]);
    EXPECT_EQ(h.dockedIn, refinery);
    EXPECT_FALSE(h.carried);
    EXPECT_EQ(h.refinery, -1);
    EXPECT_EQ(h.facing, 128);
    EXPECT_EQ(h.cell(), dock);
    // The previous cell has to move along with the current one, or the harvester would appear to
    // be on its way from its old place to the dock.
    EXPECT_EQ((Cell{h.prevX, h.prevY}), dock);
    // The transport's destination has to follow the harvester to the dock, or it would fly to a
    // cell that is now empty.
    EXPECT_EQ(live.transports.back().to, dock);

    EXPECT_EQ(live.shots.back().impact, 4);  // a structure

    const Entity& y = live.entities[yard];
    EXPECT_EQ(y.lastItem, structureItem(Slab2x2));
    EXPECT_EQ(y.job.item, structureItem(Slab2x2));
    // The job moves to the large slab and keeps its progress: the total doubles to 8192 and the
    // remaining 2048 to 4096, still half.
    EXPECT_EQ(y.job.total, 32 * 256);
    EXPECT_EQ(y.job.remaining, 4096);
}

TEST(SaveStore, SummaryOfAGame) {
    CampaignFixture campaign;
    Game game = fixtureMission(campaign.campaign(), Ilvex, 7);
    game.tick = 1234;
    game.credits = 777;
    game.earlierTicks = 10;
    const SaveSlot slot = makeSaveSlot(game, 1700000000000);
    EXPECT_EQ(slot.state, SlotState::Valid);
    EXPECT_EQ(slot.house, Ilvex);
    EXPECT_EQ(slot.mission, 7);
    EXPECT_EQ(slot.credits, 777);
    EXPECT_EQ(slot.tick, 1234);
    EXPECT_EQ(slot.timestampMs, 1700000000000u);
    EXPECT_EQ(slot.totalTicks, 1244u);
    // Just the length is compared, 18 characters, because the hour and even the day in the text
    // can depend on the time zone of the machine.
    EXPECT_EQ(slot.dateText.size(), std::string("14.11.2023   22:13").size());
}

}  // namespace
}  // namespace zerl
