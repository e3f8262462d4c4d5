// Scenario files are outside input: any file must build its mission or give
// the campaign error, never crash, and a failed load must leave the game as
// it was. The first byte picks the house and mission requested; the rest is
// the scenario file, served from memory through the read hook.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "../support/campaign_fixture.h"
#include "data/campaign_data.h"
#include "data/resource_reader.h"
#include "sim/game.h"

namespace {

std::string scenarioBytes;

std::string codesText() {
    std::string codes;
    for (int i = 0; i < zerl::campaignCodeCount; ++i) codes += "ABCDEFGHIJ\n";
    return codes;
}

std::string serveFromMemory(const std::filesystem::path& path, bool probe) {
    const std::string name = path.filename().string();
    if (probe) return "1";
    if (name == "stats.txt") return zerl::testing::statsText(zerl::testing::defaultStatsRecords());
    if (name == "codes.txt") return codesText();
    if (name == "intro.txt") return "a\nb\nc\n";
    if (name == "credits.txt") return "*x\n";
    if (scenarioBytes.empty()) throw std::runtime_error("Missing or empty resource: " + name);
    return scenarioBytes;
}

const zerl::CampaignData& campaign() {
    static const std::unique_ptr<zerl::CampaignData> tables = [] {
        zerl::resourceReadHook = &serveFromMemory;
        return std::make_unique<zerl::CampaignData>("play");
    }();
    return *tables;
}

// What a loaded mission promises the rest of the game.
bool isPlayable(const zerl::Game& game) {
    if (!game.hasMap() || game.playerConstructionYard() < 0) return false;
    for (const zerl::Entity& e : game.entities) {
        if (!game.isInMap(e.cell()) || e.hp < 1 || e.hp > game.statsOf(e).maxHp || e.facing < 0 || e.facing > 255) return false;
    }
    for (int stock : game.starportStock) {
        if (stock < -1 || stock > 10) return false;
    }
    return game.storageFloor >= 1000 && game.storageFloor <= 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zerl::CampaignData& tables = campaign();
    if (size == 0) return 0;
    const int request = data[0] % 27;
    scenarioBytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

    zerl::Game game(&tables);
    const zerl::Game untouched = game;
    try {
        game.loadScenario(request / 9, request % 9 + 1);
    } catch (const std::runtime_error& e) {
        const bool expected = std::strcmp(e.what(), zerl::campaignErrorText) == 0 ||
                              (scenarioBytes.empty() && std::strncmp(e.what(), "Missing", 7) == 0);
        if (!expected || !(static_cast<const zerl::GameState&>(game) == untouched)) __builtin_trap();
        return 0;
    }
    if (!isPlayable(game)) __builtin_trap();
    return 0;
}
