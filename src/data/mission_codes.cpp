// The codes typed on the password screen: mission codes resume the campaign,
// three others switch the map reveal, invulnerability and a credit grant.
#include <string>

#include "data/campaign_data.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr int missionCodeCount = 24;
constexpr int grantedCredits = 25000;
constexpr int creditRollTicks = 65;

}  // namespace

bool Game::enterCode(std::string code) {
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // A second spelling of the credits code.
    if (code == "COINFOUNTS") code = "GRANTWHEEL";

    int index = -1;
    for (int i = 0; i < campaignCodeCount && index < 0; ++i) {
        if (campaign->codes[static_cast<size_t>(i)] == code) index = i;
    }
    if (index < 0) return false;

    if (index < missionCodeCount) {
        loadScenario(index % 3, index / 3 + 2);
        return true;
    }
    switch (index) {
        case RevealMap:
            reveal = !reveal;
            return true;
        case Credits:
            if (mapSize == 0) return false;
            creditsRollFrom = credits;
            creditsRollTicks = creditRollTicks;
            storageFloor = grantedCredits;
            credits = grantedCredits;
            return true;
        case Invulnerability:
            immortal = !immortal;
            return true;
        default:
            // The ending and version codes are the password screen's own.
            return false;
    }
}

}  // namespace zerl
