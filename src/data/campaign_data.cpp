#include "data/campaign_data.h"

#include <stdexcept>

#include "data/resource_reader.h"

namespace zerl {

namespace {

[[noreturn]] void failCampaign() { throw std::runtime_error(campaignErrorText); }

void dropCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Numbers of one record may span lines; the name is the rest of the line after
// any white space, line ends included.
ItemStats readItemStats(std::istream& in) {
    ItemStats s;
    int32_t* const signedColumns[] = {&s.maxHp, &s.sight, &s.cost,  &s.buildTime, &s.firstMission, &s.width,
                                      &s.height, &s.power, &s.speed, &s.reload,   &s.range,        &s.damage};
    for (int32_t* column : signedColumns) {
        if (!(in >> *column)) failCampaign();
    }
    // Unsigned reads take a leading minus as its unsigned reading.
    for (uint32_t* column : {&s.houseMask, &s.prerequisiteMask, &s.shotKind}) {
        if (!(in >> *column)) failCampaign();
    }
    if (s.maxHp < 1 || s.maxHp > 65535 || s.width < 1 || s.width > 3 || s.height < 1 || s.height > 3) failCampaign();
    in >> std::ws;
    if (!std::getline(in, s.name)) failCampaign();
    dropCarriageReturn(s.name);
    return s;
}

ItemStats makeUpgradeStats() {
    ItemStats s;
    s.cost = 200;
    s.buildTime = 20;
    s.width = 1;
    s.height = 1;
    s.name = "УЛУЧШИТЬ";
    return s;
}

}  // namespace

std::string readCampaignLine(std::istream& stream) {
    std::string line;
    if (!std::getline(stream, line)) failCampaign();
    dropCarriageReturn(line);
    return line;
}

CampaignData::CampaignData(std::filesystem::path folderPath) : folder(std::move(folderPath)) {
    // Every file is read before any content is checked, so a missing file
    // reports the reader's own error.
    std::istringstream statsFile = openResourceStream(folder / "stats.txt");
    std::istringstream codesFile = openResourceStream(folder / "codes.txt");
    std::istringstream introFile = openResourceStream(folder / "intro.txt");

    for (ItemStats& s : stats) s = readItemStats(statsFile);
    stats[27].name = "ПЛИТА";
    stats[28].name = "ПЛИТА";
    for (int i = 0; i < 2; ++i) {
        sodrinStats[i] = stats[i == 0 ? 3 : 5];
        sodrinStats[i].maxHp *= 2;
        sodrinStats[i].name = "СОДРИНЫ";
    }

    for (std::string& code : codes) {
        code = readCampaignLine(codesFile);
        if (code.size() != campaignCodeLength) failCampaign();
    }
    for (std::string& line : introLines) line = readCampaignLine(introFile);

    std::istringstream creditsFile = openResourceStream(folder / "credits.txt");
    // Kept as read: a line of only a carriage return counts and keeps it.
    for (std::string line; std::getline(creditsFile, line);) {
        if (!line.empty()) creditLines.push_back(line);
    }
    if (creditLines.empty()) failCampaign();
}

const ItemStats& CampaignData::itemStats(int item) const {
    static const ItemStats upgrade = makeUpgradeStats();
    if (item == itemStatsCount) return upgrade;
    if (item < 0 || item >= itemStatsCount) throw std::out_of_range("item " + std::to_string(item));
    return stats[static_cast<size_t>(item)];
}

}  // namespace zerl
