#pragma once
// The frame-budget scheduler's constants. The simulation paces aiming, scans,
// guided shots, team launches and the computer structures by an emulated
// 50 Hz machine whose frames have a cost; a tick spans 2 and 3 frames in turn.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zerl {

// Cost added after each pass, in millionths of a frame, by budget phase 0..3.
inline constexpr std::array<int, 4> phaseCosts = {769400, 1240500, 825200, 1150500};

// Columns of a MissionParams row.
enum MissionParamColumn : int {
    ParamFrameTimer3 = 0,
    ParamFrameTimer5 = 1,
    ParamFrameTimer60 = 2,
    ParamFrameTimer20 = 3,
    ParamTeamTimer = 4,
    ParamRestockStart = 5,  // 50 Hz frames
    ParamAiTimer60 = 6,
    ParamTurretDelay = 7,
    ParamWormDelays = 8,     // 8..9
    ParamAmbushDelays = 10,  // 10..19
    ParamGuardDelays = 20,   // 20..32
    ParamSeed = 33,
    ParamAiTimer30 = 34,
    ParamTimeBase = 35,
};
inline constexpr int missionParamColumns = 36;
inline constexpr int missionParamRows = 27;

// The built-in mission parameters, indexed by house × 9 + mission − 1. The
// frame-timer columns start every mission like a fresh game, so a battle built
// by hand and a loaded one are paced alike.
inline constexpr std::array<std::array<int32_t, missionParamColumns>, missionParamRows> missionParams = {{
    {{2, 1, 5, 8, 0, 1620, 20, 50, 0, 0, -7, -8, -3, -6, 7, 8, 0, 0, -2, 0, 22, 37, 14, 15, 13, 20, 0, 0, 0, 0, 0, 0, 0, 0xF1CDFF, 0, 0}},  // house 0, mission 1
    {{2, 1, 5, 8, 0, 1632, 20, 50, 0, 0, -1, 12, 0, -1, 0, 0, 0, 0, 0, 0, 33, 38, 8, 40, 27, 29, 20, 0, 0, 0, 0, 0, 0, 0x37F4B3, 0, 0}},  // house 0, mission 2
    {{2, 1, 5, 8, 0, 1622, 20, 50, 1, 1, -10, -1, 11, -8, 9, 0, 0, 0, 0, 0, 37, 24, 26, 17, 37, 14, 15, 20, 16, 0, 0, 0, 0, 0x376FC7, 0, 0}},  // house 0, mission 3
    {{2, 1, 5, 8, 0, 1631, 20, 50, 2, 2, -3, 12, 6, 9, 0, 0, 0, 0, 0, 0, 23, 27, 18, 38, 15, 16, 14, 21, 0, 0, 0, 0, 0, 0xCD1B1F, 0, 433}},  // house 0, mission 4
    {{2, 1, 5, 8, 0, 1636, 20, 40, 3, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 10, 16, 12, 14, 18, 31, 41, 22, 36, 34, 30, 19, 0xF8E6FE, 0, 0}},  // house 0, mission 5
    {{2, 1, 5, 8, 0, 1631, 20, 40, -4, 11, -6, -11, 2, -1, 0, 0, 0, 0, 0, 0, 15, 15, 23, 7, 8, 12, 37, 6, 38, 0, 0, 0, 0, 0x63FE1F, 0, 432}},  // house 0, mission 6
    {{2, 1, 5, 8, 0, 1637, 20, 42, -7, 12, -1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 17, 25, 9, 10, 14, 39, 8, 0, 0, 0, 0, 0, 0, 0xF9C7E3, 0, 438}},  // house 0, mission 7
    {{2, 1, 5, 8, 0, 1638, 20, 52, 4, 4, -8, -3, -1, 2, 5, 0, 0, 0, 0, 0, 25, 9, 10, 14, 39, 8, 0, 0, 0, 0, 0, 0, 0, 0xF9C7E3, 0, 439}},  // house 0, mission 8
    {{2, 1, 5, 8, 0, 1641, 20, 49, -3, 0, -5, -9, -10, 0, 0, 0, 0, 0, 0, 0, 15, 25, 13, 13, 25, 40, 35, 13, 48, 49, 0, 0, 0, 0xE0C7CC, 0, 442}},  // house 0, mission 9
    {{2, 1, 5, 8, 0, 1622, 20, 50, 0, 0, 1, 9, 2, 12, 9, -3, 11, 8, -11, -2, 5, 37, 24, 26, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0x9B378F, 0, 0}},  // house 1, mission 1
    {{2, 1, 5, 8, 0, 1624, 20, 50, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 10, 32, 34, 31, 36, 6, 38, 0, 0, 0, 0, 0, 0, 0x436F3D, 0, 0}},  // house 1, mission 2
    {{2, 1, 5, 8, 0, 1623, 20, 50, 0, 0, -1, 10, 4, 0, 0, 0, 0, 0, 0, 0, 17, 23, 25, 16, 36, 13, 14, 12, 19, 0, 0, 0, 0, 0xDFBCF1, 0, 0}},  // house 1, mission 3
    {{2, 1, 5, 8, 0, 1638, 20, 50, 3, 3, 0, -2, 10, 2, 2, 0, 0, 0, 0, 0, 39, 16, 17, 15, 22, 10, 16, 12, 14, 11, 37, 0, 0, 0x6FDEE3, 0, 439}},  // house 1, mission 4
    {{2, 1, 5, 8, 0, 1636, 20, 40, -7, 7, -9, 6, 0, 0, 0, 0, 0, 0, 0, 0, 12, 4, 30, 28, 13, 15, 23, 7, 42, 0, 0, 0, 0, 0xFEF18C, 0, 0}},  // house 1, mission 5
    {{2, 1, 5, 8, 0, 1633, 20, 40, -8, 0, 4, 8, 7, 1, 0, -6, 0, 0, 0, 0, 39, 7, 39, 8, 36, 17, 37, 23, 11, 0, 0, 0, 0, 0x8FF907, 0, 435}},  // house 1, mission 6
    {{2, 1, 5, 8, 0, 1640, 20, 42, 10, 1, -2, 6, 2, 1, 9, -10, 0, -4, 0, 0, 38, 24, 12, 12, 24, 39, 34, 46, 46, 47, 0, 0, 0, 0xC08FE6, 0, 441}},  // house 1, mission 7
    {{2, 1, 5, 8, 0, 1637, 20, 49, -4, 1, -8, -10, 0, 0, 0, 0, 0, 0, 0, 0, 39, 18, 38, 24, 12, 12, 24, 39, 0, 0, 0, 0, 0, 0x1FF303, 0, 439}},  // house 1, mission 8
    {{2, 1, 5, 8, 0, 1636, 20, 46, 3, 3, 1, 4, 10, 11, 1, 0, 0, 0, 0, 0, 38, 7, 39, 8, 36, 17, 0, 0, 0, 0, 0, 0, 0, 0xE61FF8, 0, 436}},  // house 1, mission 9
    {{2, 1, 5, 8, 0, 1624, 20, 50, 0, 0, 12, 2, 10, 3, -1, 10, -4, 12, -9, -12, 6, 38, 25, 27, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0xCD1B1F, 0, 0}},  // house 2, mission 1
    {{2, 1, 5, 8, 0, 1633, 20, 50, 0, 0, -3, -2, 0, 0, 0, 0, 0, 0, 0, 0, 32, 37, 7, 39, 26, 28, 19, 39, 16, 0, 0, 0, 0, 0xDED0EC, 0, 0}},  // house 2, mission 2
    {{2, 1, 5, 8, 0, 1631, 20, 50, 1, 1, -2, 1, 6, 2, -2, 0, 0, 0, 0, 0, 20, 8, 14, 10, 12, 16, 29, 39, 0, 0, 0, 0, 0, 0xF8E6FE, 0, 0}},  // house 2, mission 3
    {{2, 1, 5, 8, 0, 1633, 20, 50, 2, 2, 12, -5, 0, 0, 0, 0, 0, 0, 0, 0, 36, 6, 38, 25, 27, 18, 38, 20, 27, 15, 0, 0, 0, 0xBCA1F6, 0, 435}},  // house 2, mission 4
    {{2, 1, 5, 8, 0, 1631, 20, 35, 7, -3, 6, -7, 0, 0, 0, 0, 0, 0, 0, 0, 41, 4, 30, 28, 13, 15, 23, 7, 8, 0, 0, 0, 0, 0xFCE3C6, 0, 0}},  // house 2, mission 5
    {{2, 1, 5, 8, 0, 1637, 20, 44, 12, -7, -10, 7, 11, -2, 10, 0, 0, 0, 0, 0, 29, 14, 16, 24, 8, 9, 13, 38, 0, 0, 0, 0, 0, 0xCC3FFC, 0, 439}},  // house 2, mission 6
    {{2, 1, 5, 8, 0, 1628, 20, 41, 12, -4, 8, -6, -11, 2, 12, 0, 0, 0, 0, 0, 15, 6, 7, 11, 36, 5, 37, 6, 0, 0, 0, 0, 0, 0x63FE1F, 0, 430}},  // house 2, mission 7
    {{2, 1, 5, 8, 0, 1636, 20, 48, -7, -2, 6, -8, -9, 0, 0, 0, 0, 0, 0, 0, 14, 38, 24, 12, 12, 24, 39, 12, 47, 48, 0, 0, 0, 0x811FF3, 0, 437}},  // house 2, mission 8
    {{2, 1, 5, 8, 0, 1639, 20, 51, 5, 1, 9, -10, 0, 0, 0, 0, 0, 0, 0, 0, 39, 37, 18, 38, 24, 12, 12, 24, 0, 0, 0, 0, 0, 0x8FF907, 0, 440}},  // house 2, mission 9
}};

struct Game;
// Seeds the game's generator (unless it has a seed override) and sets the
// scheduler's timers and the starport's restock start from a mission's row.
void applyMissionParams(Game& game, const std::array<int32_t, missionParamColumns>& row);

constexpr const std::array<int32_t, missionParamColumns>& missionParamsRow(int house, int mission) {
    return missionParams[static_cast<size_t>(house * 9 + mission - 1)];
}

// One generator step v spent on a delay: cost += 13 per set bit of v; returns
// (span × v + 80) / 1280.
int randomDelay(uint32_t& rng, int span, int& cost);

}  // namespace zerl
