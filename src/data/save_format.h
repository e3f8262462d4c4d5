#pragma once
// The save payload: one Game's state and the camera in a versioned
// little-endian byte format. One routine runs the same transfers in both
// directions, so the writer and the reader cannot drift apart. Reading first
// rebuilds the mission from its scenario and then overlays the saved state.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/game.h"

namespace zerl {

// The one message for every fault of a save.
inline constexpr const char* saveErrorText = "Invalid Quessar save";

[[noreturn]] void throwSaveError();

// The camera a save keeps with the game: the view centre in cells, the zoom in
// pixels per cell and the battle-track position.
struct View {
    float x = 0;
    float y = 0;
    float zoom = 104;
    uint32_t mode = 0;  // battle track 0..4
    friend constexpr bool operator==(const View&, const View&) = default;
};

inline constexpr uint32_t saveMagic = 0x56415351;  // the bytes "QSAV"
inline constexpr uint32_t oldestSaveVersion = 1;
inline constexpr uint32_t newestSaveVersion = 23;
inline constexpr size_t maxSavePayload = 16777216;
inline constexpr uint64_t latestSaveTimestamp = 32503679999999;  // the last millisecond of the year 2999

// Rebuilds the static part of a mission (map, texts, parameter row, the
// entities it starts with) before a read overlays the saved state.
using MissionLoader = void (*)(Game& game, int house, int mission);
void loadScenarioMission(Game& game, int house, int mission);

// The lowest payload version that holds the state.
uint32_t chooseSaveVersion(const GameState& game);

struct SaveArchive {
    std::string& buffer;  // borrowed: appended to when writing, consumed when reading
    bool reading = false;
    uint64_t readPos = 0;
    // The payload's version once transferred. A writer picks it itself unless
    // it is set beforehand, which only the reader's tests do, for older layouts.
    uint32_t version = 0;
    MissionLoader loadMission = &loadScenarioMission;

    void u8(uint8_t& v);
    void u16(uint16_t& v);
    void u32(uint32_t& v);
    void u32(int32_t& v);  // signed ints travel as their 32-bit pattern
    void u64(uint64_t& v);
    void f32(float& v);
    void f64(double& v);
    void flag(bool& v);

    // An element count; reading resizes the array (new elements are default
    // records). minBytes is the least one element takes in the payload, so a
    // count the rest of the data cannot hold fails before anything is sized.
    template <typename T>
    void count(std::vector<T>& items, uint32_t maximum, uint32_t minBytes) {
        uint32_t n = static_cast<uint32_t>(items.size());
        if (!reading && items.size() > maximum) throwSaveError();
        u32(n);
        if (reading) {
            if (n > maximum || static_cast<uint64_t>(n) * minBytes > buffer.size() - readPos) throwSaveError();
            items.resize(n);
        }
    }

    // Writes the payload from the game, the view and the timestamp, or reads
    // it into them; a read overwrites the game wholesale.
    void serializeGame(Game& game, View& view, uint64_t& timestampMs);

private:
    void raw(void* data, size_t size);
    void layer(std::vector<uint8_t>& cells, size_t size);
};

}  // namespace zerl
