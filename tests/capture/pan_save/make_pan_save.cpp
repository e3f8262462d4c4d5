// Writes <folder>/saves/slot1.sav for the pan test: house 0's last mission as
// it starts, the camera on the player's yard at zoom 72, so that the test's
// zoom turns to 104 and 160 both move the wheel.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "data/campaign_data.h"
#include "data/save_format.h"
#include "data/save_store.h"
#include "sim/game.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pan_save <game folder> <test folder>\n");
        return 2;
    }
    try {
        const std::filesystem::path game(argv[1]);
        const std::filesystem::path folder(argv[2]);
        zerl::CampaignData campaign(game / "play");
        zerl::Game battle(&campaign);
        battle.loadScenario(0, 9);
        const zerl::Entity& yard = battle.entities.at(static_cast<size_t>(battle.playerConstructionYard()));
        const zerl::View view{static_cast<float>(yard.x + 1), static_cast<float>(yard.y + 1), 72, 0};
        zerl::SaveStore store(&campaign);
        store.setFolder(folder / "saves");
        if (!store.save(0, battle, view)) {
            std::fprintf(stderr, "Cannot write %s\n", store.slotPath(0).string().c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
