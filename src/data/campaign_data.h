#pragma once
// The campaign's fixed tables, loaded once at start from the play folder: the
// statistics of every unit and structure type, the 29 codes, the intro lines
// and the credits. Every Game points at the one CampaignData.

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace zerl {

// The one message for every fault in the campaign tables and scenario files.
inline constexpr const char* campaignErrorText = "Invalid or missing campaign data. Run tools/import_rom.py.";

// One unit or structure type's statistics, in the column order of stats.txt.
struct ItemStats {
    int32_t maxHp = 0;
    int32_t sight = 0;
    int32_t cost = 0;
    int32_t buildTime = 0;  // a production job's total work is buildTime << 8
    int32_t firstMission = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t power = 0;  // consumed, or produced when negative
    int32_t speed = 0;
    int32_t reload = 0;
    int32_t range = 0;
    int32_t damage = 0;
    uint32_t houseMask = 0;         // one bit per house index
    uint32_t prerequisiteMask = 0;  // one bit per structure type
    uint32_t shotKind = 0;
    std::string name;
};

// The role of each line of codes.txt.
enum CampaignCode : int {
    // 0..23: mission codes; code i resumes house i % 3 at mission i / 3 + 2.
    EndingScreen = 24,
    RevealMap = 25,
    Credits = 26,
    Invulnerability = 27,
    VersionMessage = 28,
};

inline constexpr int itemStatsCount = 46;  // ItemId 0..45; 46 is the built-in upgrade
inline constexpr int campaignCodeCount = 29;
inline constexpr int campaignCodeLength = 10;

struct CampaignData {
    std::filesystem::path folder;  // the play folder; scenarios are read from it too
    std::array<ItemStats, itemStatsCount> stats;
    std::array<ItemStats, 2> sodrinStats;  // desert natives: [0] from stats[3], [1] from stats[5]
    std::array<std::string, campaignCodeCount> codes;
    std::array<std::string, 3> introLines;
    std::vector<std::string> creditLines;

    explicit CampaignData(std::filesystem::path folder);
    CampaignData(const CampaignData&) = delete;
    CampaignData& operator=(const CampaignData&) = delete;

    // stats[item] for 0..45 and the upgrade entry for 46; anything else throws
    // std::out_of_range.
    const ItemStats& itemStats(int item) const;
};

// One line up to a line feed, without one trailing carriage return; the
// campaign error at the end of the data.
std::string readCampaignLine(std::istream& stream);

}  // namespace zerl
