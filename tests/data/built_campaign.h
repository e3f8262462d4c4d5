#pragma once
// The campaign as the build made it (the play folder beside the game), for
// tests that load and play the real missions.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "sim/game.h"

namespace zerl::testing {

inline const std::filesystem::path builtPlay = std::filesystem::path(QUESSAR_GAME_DIR) / "play";

// The tables of the built play folder, read once; null when the data folders
// are not built.
inline const CampaignData* builtCampaign() {
    static const std::unique_ptr<CampaignData> campaign =
        std::filesystem::exists(builtPlay / "stats.txt") ? std::make_unique<CampaignData>(builtPlay) : nullptr;
    return campaign.get();
}

#define REQUIRE_BUILT_CAMPAIGN() \
    if (::zerl::testing::builtCampaign() == nullptr) GTEST_SKIP() << "the game's data folders are not built"

inline const char* const houseNames[3] = {"Morvathen", "Calverin", "Ilvex"};

struct MissionId {
    int house;
    int mission;
};

inline std::vector<MissionId> allMissions() {
    std::vector<MissionId> missions;
    for (int house = 0; house < 3; ++house) {
        for (int mission = 1; mission <= 9; ++mission) missions.push_back({house, mission});
    }
    return missions;
}

inline std::string missionName(const ::testing::TestParamInfo<MissionId>& info) {
    return houseNames[info.param.house] + std::to_string(info.param.mission);
}

inline Game loaded(int house, int mission) {
    Game game(builtCampaign());
    game.loadScenario(house, mission);
    return game;
}

}  // namespace zerl::testing
