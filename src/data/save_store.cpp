/*
 * Turns a game and its camera into a checksummed save file and back, and keeps a summary of each
 * save slot in memory. Saving validates a copy of the game, serializes it, writes a temporary file
 * and renames it over the slot. Loading checks size and checksum before parsing, then validates,
 * repairs and summarizes the result in a scratch game. Errors travel as exceptions up to the
 * store's public operations, which turn them into a false result or an unreadable slot.
 */
#include "data/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "data/plain_file.h"
#include "data/save_validation.h"

namespace zerl {

namespace {

constexpr size_t checksumBytes = 4;
constexpr int moveAttempts = 6;

// Clamped to at least 1 so that a clock set before 1970 cannot wrap to a huge unsigned value.
uint64_t nowMs() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<uint64_t>(std::max<int64_t>(ms, 1));
}

int renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Errors that may pass once another process lets go of the file; moveWithRetries gives up at once
// on others.
bool isHeldError(int error) { return error == EACCES || error == EBUSY || error == ETXTBSY; }

// A slot that is not a regular file (a FIFO, a device, a folder) is not
// opened at all, so reading the slots never waits.
std::string readWholeFile(const std::filesystem::path& path) {
    const PlainFile file(path);
    const int64_t size = file.size();
    // Accepts 5 to 16777220 bytes: the checksum plus at least one payload byte. Checking before
    // the read bounds how much is loaded into memory.
    if (size < static_cast<int64_t>(checksumBytes + 1) || size > static_cast<int64_t>(maxSavePayload + checksumBytes))
        throwSaveError();
    std::string bytes;
    if (!file.readAll(bytes)) throwSaveError();
    return bytes;
}

std::string localDateText(uint64_t timestampMs) {
    const std::time_t seconds = static_cast<std::time_t>(timestampMs / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%d.%m.%Y   %H:%M", &local);
    return std::string(text, length);
}

// Repairs that older saves need and that keep a loaded game playable.
void fixUpLoadedGame(Game& game) {
    // A unit waiting at a starport, refinery or repair facility for its
    // carryall waits inside the structure.
    for (TransportMission& m : game.transports) {
        // A negative structure or carried index means there is none, so it must be ruled out
        // before the lookups below.
        if (m.state != FlyToPickup || m.structure < 0 || m.carried < 0) continue;
        Entity& u = game.entities[static_cast<size_t>(m.carried)];
        const Entity& s = game.entities[static_cast<size_t>(m.structure)];
        if (!u.isAlive() || !u.carried || !u.awaitingTransport || !s.isStructure || s.type < Starport || s.type > RepairFacility)
            continue;
        const Cell dock = dockCell(s);
        if (!game.isInMap(dock)) throwSaveError();
        u.dockedIn = m.structure;
        u.carried = false;
        u.refinery = -1;
        u.facing = 128;
        // The previous position is set along with the current one, so the unit does not appear to
        // have moved to the dock.
        u.x = u.prevX = dock.x;
        u.y = u.prevY = dock.y;
        m.to = dock;
    }
    for (Shot& s : game.shots) {
        // Shots whose flight has run out get their impact worked out again from the loaded state;
        // kill effects and worm bites keep the stored value.
        if (!s.killEffect && s.elapsed >= s.duration && s.kind != WormBite) s.impact = static_cast<uint8_t>(game.impactClass(s, 1.0f));
    }
    // Construction yards once built single slabs; they now lay the 2 × 2 slab.
    const ItemId slab = structureItem(Slab);
    const ItemId largeSlab = structureItem(Slab2x2);
    for (Entity& e : game.entities) {
        if (!e.isStructure || e.type != ConstructionYard) continue;
        // Handled apart from the job, so a yard with no slab under construction is converted too.
        if (e.lastItem == slab) e.lastItem = largeSlab;
        if (e.job.item != slab) continue;
        // Keeps the finished share of the job while changing its length. With a build time of 2
        // the new total is 512, so a job with 100 of 400 remaining becomes 128 of 512. The product
        // is formed in 64 bits to avoid overflow.
        const int64_t total = static_cast<int64_t>(std::max(1, game.campaign->itemStats(largeSlab).buildTime)) * 256;
        e.job.item = largeSlab;
        e.job.remaining = static_cast<int32_t>(total * e.job.remaining / e.job.total);
        e.job.total = static_cast<int32_t>(total);
    }
}

}  // namespace

// 32-bit FNV-1a; the multiplication relies on unsigned wraparound. Changing it would make existing
// saves fail their check.
uint32_t saveChecksum(std::string_view payload) {
    uint32_t hash = 2166136261u;
    for (unsigned char byte : payload) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

std::string writeSaveFile(const Game& game, const View& view, uint64_t timestampMs) {
    // The archive uses the same non-const transfers for reading and writing, so it works on copies
    // and the caller's game stays untouched.
    Game copy(game);
    View copyView = view;
    copy.validate(copyView);
    std::string payload;
    SaveArchive archive{payload, false};
    archive.serializeGame(copy, copyView, timestampMs);
    const uint32_t checksum = saveChecksum(payload);
    std::string file;
    file.reserve(checksumBytes + payload.size());
    // Low byte first whatever the host's byte order: 0x11223344 is stored as 44 33 22 11.
    for (size_t i = 0; i < checksumBytes; ++i) file += static_cast<char>(checksum >> (8 * i));
    return file += payload;
}

// Throws on any fault, possibly after game and view are partly overwritten, so pass scratch
// objects as the store does.
uint64_t readSaveFile(std::string file, Game& game, View& view, MissionLoader loadMission) {
    if (file.size() < checksumBytes + 1 || file.size() > maxSavePayload + checksumBytes) throwSaveError();
    uint32_t stored = 0;
    // The step through unsigned char stops bytes of 0x80 and above from sign-extending into the
    // higher bits.
    for (size_t i = 0; i < checksumBytes; ++i) stored |= static_cast<uint32_t>(static_cast<unsigned char>(file[i])) << (8 * i);
    file.erase(0, checksumBytes);
    if (saveChecksum(file) != stored) throwSaveError();
    uint64_t timestampMs = 0;
    SaveArchive archive{file, true};
    archive.loadMission = loadMission;
    archive.serializeGame(game, view, timestampMs);
    game.validate(view);
    // Must follow validation, because the repairs index entities with numbers taken from the save.
    fixUpLoadedGame(game);
    return timestampMs;
}

bool writeFileSynced(const std::filesystem::path& path, std::initializer_list<std::string_view> parts) {
    // Only into a regular file: without O_NONBLOCK the open of a FIFO waits
    // for a reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    for (std::string_view part : parts) {
        const char* data = part.data();
        size_t size = part.size();
        // A write may accept only part of the data, so the loop advances and goes on; an
        // interrupted call is retried. After a failure the remaining parts are skipped, but the
        // descriptor is still closed.
        while (ok && size > 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written < 0) {
                if (errno != EINTR) ok = false;
                continue;
            }
            data += written;
            size -= static_cast<size_t>(written);
        }
    }
    while (ok && ::fsync(fd) != 0) {
        if (errno != EINTR) ok = false;
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool moveWithRetries(const std::filesystem::path& from, const std::filesystem::path& to, FileMover mover, Sleeper sleep) {
    for (int attempt = 0; attempt < moveAttempts; ++attempt) {
        const int error = mover(from, to);
        if (error == 0) return true;
        if (!isHeldError(error) || attempt == moveAttempts - 1) return false;
        // Waits 8, 16, 32, 64 and 128 ms between the six attempts, 248 ms in total.
        sleep(8 << attempt);
    }
    return false;
}

SaveSlot makeSaveSlot(const Game& game, uint64_t timestampMs) {
    SaveSlot slot;
    slot.state = SlotState::Valid;
    slot.house = game.playerHouse;
    slot.mission = game.mission;
    slot.credits = game.credits;
    slot.tick = game.tick;
    slot.timestampMs = timestampMs;
    slot.dateText = localDateText(timestampMs);
    // A negative tick counts as 0, since the cast would otherwise turn it into a huge number.
    slot.totalTicks = game.earlierTicks + static_cast<uint64_t>(std::max(game.tick, 0));
    return slot;
}

void SaveStore::setFolder(std::filesystem::path saves) {
    folder = std::move(saves);
    refresh();
}

// Slots count from 0 but file names from 1, so slot 0 is slot1.sav. Throws without a folder or for
// a slot out of range.
std::filesystem::path SaveStore::slotPath(int slot) const {
    if (folder.empty() || slot < 0 || slot >= saveSlotCount) throwSaveError();
    return folder / ("slot" + std::to_string(slot + 1) + ".sav");
}

// Returns -1 when no slot is valid; on equal timestamps the lower slot wins.
int SaveStore::newest() const {
    int best = -1;
    for (int i = 0; i < saveSlotCount; ++i) {
        const SaveSlot& s = slots[static_cast<size_t>(i)];
        if (s.state != SlotState::Valid) continue;
        if (best < 0 || s.timestampMs > slots[static_cast<size_t>(best)].timestampMs) best = i;
    }
    return best;
}

void SaveStore::refresh() {
    slots.fill(SaveSlot{});
    if (folder.empty()) return;
    for (int i = 0; i < saveSlotCount; ++i) {
        SaveSlot& summary = slots[static_cast<size_t>(i)];
        // Caught per slot, so one damaged save does not keep the others from being listed. An
        // absent file leaves the slot at its default.
        try {
            std::error_code error;
            const bool present = std::filesystem::exists(slotPath(i), error);
            if (error) throwSaveError();
            if (!present) continue;
            Game scratch(campaign);
            View scratchView;
            readSlot(i, scratch, scratchView);
        } catch (const std::exception&) {
            summary = SaveSlot{};
            summary.state = SlotState::Unreadable;
        }
    }
}

bool SaveStore::save(int slot, const Game& game, const View& view) {
    try {
        const std::filesystem::path target = slotPath(slot);
        uint64_t timestampMs = nowMs();
        const int latest = newest();
        // Keeps the new save the newest even if the clock was set back: with a latest stamp of
        // 5000 and a clock at 4000, it gets 5001.
        if (latest >= 0) timestampMs = std::max(timestampMs, slots[static_cast<size_t>(latest)].timestampMs + 1);

        const std::string file = writeSaveFile(game, view, timestampMs);
        SaveSlot summary = makeSaveSlot(game, timestampMs);

        std::filesystem::create_directories(folder);
        // Placed beside the target so that the rename stays within one file system and replaces
        // the old save in one step.
        std::filesystem::path temporary = target;
        temporary += ".tmp";
        // Flushed to the disk before it is closed, so the move that follows
        // never exposes a torn file.
        if (!writeFileSynced(temporary, {file})) throwSaveError();
        if (!moveWithRetries(temporary, target, &renameFile, &sleepMs)) return false;
        // Updated only after the move, so a failed save leaves the old summary in place.
        slots[static_cast<size_t>(slot)] = std::move(summary);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SaveStore::readSlot(int slot, Game& game, View& view) {
    const uint64_t timestampMs = readSaveFile(readWholeFile(slotPath(slot)), game, view, loadMission);
    slots[static_cast<size_t>(slot)] = makeSaveSlot(game, timestampMs);
}

bool SaveStore::load(int slot, Game& game, View& view) {
    try {
        Game scratch(campaign);
        View scratchView{0, 0, 104, 0};
        readSlot(slot, scratch, scratchView);
        // Only the GameState part moves across, and only after the whole read succeeded; a failed
        // load leaves game and view as they were. Caches derived from the old state must then be
        // dropped.
        static_cast<GameState&>(game) = std::move(static_cast<GameState&>(scratch));
        game.invalidateCaches();
        view = scratchView;
        return true;
    } catch (const std::exception&) {
        // The file may no longer match its summary, so the slots are read again.
        refresh();
        return false;
    }
}

bool SaveStore::remove(int slot) {
    try {
        // A file that is already gone does not throw, so removing an empty slot also succeeds.
        std::filesystem::remove(slotPath(slot));
        slots[static_cast<size_t>(slot)] = SaveSlot{};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zerl
