#pragma once
// The three save slots in the saves folder, with a summary of each for the
// save and load screens. A slot file is a checksum followed by the payload;
// it is written to a temporary file that is flushed and then moved over the
// slot, so a slot holds either the old save or the new one. Nothing here
// throws to its callers: saving, loading and deleting report success, and a
// slot that cannot be read is marked unreadable.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/campaign_data.h"
#include "data/save_format.h"
#include "sim/game.h"

namespace zerl {

enum class SlotState : int { Empty = 0, Valid = 1, Unreadable = 2 };

inline constexpr int saveSlotCount = 3;

struct SaveSlot {
    SlotState state = SlotState::Empty;
    int house = 0;
    int mission = 0;
    int credits = 0;
    int tick = 0;  // time in this battle
    uint64_t timestampMs = 0;
    std::string dateText;  // local time of the save, "%d.%m.%Y   %H:%M"
    uint64_t totalTicks = 0;  // time in the campaign
    friend bool operator==(const SaveSlot&, const SaveSlot&) = default;
};

struct SaveStore {
    const CampaignData* campaign = nullptr;  // for the scratch games of reads
    std::filesystem::path folder;            // empty until set
    std::array<SaveSlot, saveSlotCount> slots{};
    // Rebuilds a mission before a read overlays it; tests build theirs in code.
    MissionLoader loadMission = &loadScenarioMission;

    explicit SaveStore(const CampaignData* campaignData) : campaign(campaignData) {}

    void setFolder(std::filesystem::path saves);
    // Rebuilds the three summaries from the files.
    void refresh();
    // The slot's file; an empty folder or a slot outside 0..2 throws.
    std::filesystem::path slotPath(int slot) const;
    // The valid slot saved last (the lower index at equal times), -1 none.
    int newest() const;
    bool save(int slot, const Game& game, const View& view);
    // Replaces the game's state and the view only when the whole slot read;
    // the game keeps its campaign tables and its caches start over.
    bool load(int slot, Game& game, View& view);
    bool remove(int slot);
    // Reads, checks and fixes up one slot into the game and the view and
    // updates its summary; throws on any fault.
    void readSlot(int slot, Game& game, View& view);
};

SaveSlot makeSaveSlot(const Game& game, uint64_t timestampMs);

// 32-bit FNV-1a of the payload.
uint32_t saveChecksum(std::string_view payload);

// The whole slot file (checksum and payload) of a checked copy of the game and
// the view. Throws on any fault.
std::string writeSaveFile(const Game& game, const View& view, uint64_t timestampMs);

// A whole slot file (checksum and payload) read into the game and the view,
// checked and fixed up; returns the save's timestamp. Throws on any fault.
uint64_t readSaveFile(std::string file, Game& game, View& view, MissionLoader loadMission);

// Moving a file over another: the mover returns 0 or an errno value. While
// the target is held by someone else (EACCES, EBUSY, ETXTBSY) the move is
// tried again after 8, 16, 32, 64 and 128 ms, six attempts in all.
using FileMover = int (*)(const std::filesystem::path& from, const std::filesystem::path& to);
using Sleeper = void (*)(int milliseconds);
bool moveWithRetries(const std::filesystem::path& from, const std::filesystem::path& to, FileMover mover, Sleeper sleep);

// Writes the parts one after another into the file (created or truncated) and
// flushes them to the disk before closing it; false on any failure, and
// without waiting when the path is not a regular file (a FIFO, a device).
bool writeFileSynced(const std::filesystem::path& path, std::initializer_list<std::string_view> parts);

}  // namespace zerl
