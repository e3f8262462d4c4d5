// The save reader takes outside input: any payload must load or fail with the
// save error, never crash, and a game that passed every check must play on.
// The input is the payload; its checksum is made to match so that the input
// reaches the field reader and the checks behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "../data/save_fixture.h"
#include "data/save_store.h"

namespace {

const zerl::CampaignData& campaign() {
    static const zerl::testing::CampaignFixture fixture;
    return fixture.campaign();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string payload(reinterpret_cast<const char*>(data), size);
    const uint32_t checksum = zerl::saveChecksum(payload);
    std::string file(4, '\0');
    for (size_t i = 0; i < 4; ++i) file[i] = static_cast<char>(checksum >> (8 * i));
    file += payload;

    zerl::Game game(&campaign());
    zerl::View view;
    try {
        zerl::readSaveFile(std::move(file), game, view, &zerl::testing::buildFixtureMission);
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()) != zerl::saveErrorText) std::abort();
        return 0;
    }
    for (int t = 0; t < 8; ++t) game.runTick();
    return 0;
}
