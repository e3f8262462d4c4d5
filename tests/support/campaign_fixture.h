/*
 * Builds each test its own campaign from a table of records rather than from shipped files. The
 * records pass through an optional tweak, become text, and land in a private folder next to
 * generated codes and short texts; only then does the loader read that folder. Everything happens
 * in the fixture's constructor, so a test changes the tables through the tweak and afterwards only
 * reads the result. Row order, column order and the numbers used in the masks depend on one
 * another.
 */
#pragma once
// Campaign tables for tests: a plausible stats.txt of all 46 types (with the
// footprints and shot kinds the content follows), codes, intro and credits,
// written to a temporary play folder and loaded as CampaignData. A test may
// change any record before it is written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "temp_folder.h"

namespace zerl::testing {

// One line of stats.txt, in its column order.
struct StatsRecord {
    int maxHp;
    int sight;
    int cost;
    int buildTime;
    int firstMission;
    int width;
    int height;
    // Positive values are consumed and negative ones produced: the radar's 40 is a load, the power
    // plant's -100 is output.
    int power;
    int speed;
    int reload;
    int range;
    int damage;
    // One bit per house, bit 0 to bit 5. The saboteur's 1u << 2 leaves it to house 2 alone.
    uint32_t houseMask;
    // Bits are numbered by structure type, not by row: the power plant is type 9 and sets bit 9,
    // though it sits in row 36.
    uint32_t prerequisiteMask;
    // Row of the projectile that is fired, 19 to 24 in this table: the tank's 23 points at the
    // shell row. Rows without a projectile hold 0.
    uint32_t shotKind;
    // Written last because a name may contain a space, as the heavy tank's does, while spaces also
    // separate the columns. Names are not unique, so rows are told apart by position.
    std::string name;
};

constexpr uint32_t allHouses = 63;
// The type must be below 32 to fit the mask. needs(9) is 512, and masks combine with |, so
// needs(3) | needs(18) is 8 + 262144 = 262152.
constexpr uint32_t needs(int structureType) { return 1u << structureType; }

// Indexed by ItemId: unit types 0..26, then structure types 27..45.
inline std::vector<StatsRecord> defaultStatsRecords() {
    const uint32_t factory = needs(3);
    const uint32_t highTech = needs(5);
    const uint32_t radar = needs(18);
    // Each row is filled by position, and its place in the list is its ItemId. Inserting or moving
    // a row shifts the ids after it, and the shot kinds and masks would then point at other types.
    std::vector<StatsRecord> r = {
        // hp sight cost time mission w h power speed reload range damage houses needs shot name
        {100, 2, 800, 480, 5, 1, 1, 0, 40, 0, 0, 0, allHouses, highTech, 0, "ТРАНСПОРТ"},
        {120, 3, 600, 400, 7, 1, 1, 0, 60, 30, 5, 50, allHouses, highTech, 22, "ПТИЦЕЛЁТ"},
        {100, 2, 60, 100, 1, 1, 1, 0, 5, 30, 2, 15, allHouses, needs(10), 23, "ПЕХОТА"},
        {120, 2, 100, 130, 2, 1, 1, 0, 6, 35, 3, 20, allHouses, needs(7), 23, "НАЁМНИКИ"},
        {50, 2, 30, 60, 1, 1, 1, 0, 5, 30, 2, 10, allHouses, needs(10), 23, "СОЛДАТ"},
        {70, 2, 60, 90, 2, 1, 1, 0, 6, 35, 3, 15, allHouses, needs(7), 23, "НАЁМНИК"},
        {60, 2, 0, 1, 1, 1, 1, 0, 10, 0, 0, 0, 1u << 2, needs(2), 0, "ДИВЕРСАНТ"},
        {160, 4, 450, 300, 5, 1, 1, 0, 10, 60, 9, 75, allHouses, factory | radar, 19, "ЗЕНИТКА"},
        {150, 4, 500, 320, 7, 1, 1, 0, 10, 70, 7, 0, allHouses, factory | highTech, 21, "ДЕВИАТОР"},
        {200, 3, 300, 240, 4, 1, 1, 0, 12, 40, 4, 25, allHouses, factory, 23, "ТАНК"},
        {300, 3, 450, 300, 6, 1, 1, 0, 10, 45, 5, 35, allHouses, factory | radar, 23, "ТЯЖЁЛЫЙ ТАНК"},
        {400, 3, 800, 400, 7, 1, 1, 0, 6, 60, 5, 50, allHouses, factory | highTech, 23, "ДЕВАСТАТОР"},
        {350, 3, 700, 400, 7, 1, 1, 0, 8, 60, 6, 60, allHouses, factory | highTech, 24, "УЛЬТРАТАНК"},
        {80, 3, 120, 90, 2, 1, 1, 0, 30, 20, 3, 8, allHouses, factory, 23, "МОТОЦИКЛ"},
        {90, 3, 130, 90, 2, 1, 1, 0, 30, 20, 3, 9, allHouses, factory, 23, "МОТОЦИКЛ"},
        {110, 3, 160, 110, 3, 1, 1, 0, 25, 25, 3, 10, allHouses, factory, 23, "ДЖИП"},
        {300, 2, 300, 240, 1, 1, 1, 0, 34, 0, 0, 0, allHouses, factory | needs(12), 0, "ХАРВЕСТЕР"},
        {300, 2, 900, 400, 4, 1, 1, 0, 10, 0, 0, 0, allHouses, factory | needs(13), 0, "УСБ"},
        {1, 0, 0, 0, 1, 1, 1, 0, 50, 0, 0, 500, allHouses, 0, 0, "КОПЬЁ РОКА"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "РАКЕТА"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "РАКЕТА"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "ГАЗ"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "РАКЕТА"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "СНАРЯД"},
        {1, 0, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "ВОЛНА"},
        {1000, 0, 0, 0, 1, 1, 1, 0, 20, 0, 0, 0, allHouses, 0, 0, "ЧЕРВЬ"},
        {100, 2, 0, 0, 1, 1, 1, 0, 40, 0, 0, 0, allHouses, 0, 0, "ТРАНСПОРТ"},
        // Structures.
        {20, 1, 5, 16, 1, 1, 1, 0, 0, 0, 0, 0, allHouses, needs(8), 0, "ПЛИТА"},
        {20, 1, 20, 16, 1, 2, 2, 0, 0, 0, 0, 0, allHouses, needs(8), 0, "ПЛИТА"},
        {1000, 5, 1200, 680, 8, 3, 3, 80, 0, 0, 0, 0, allHouses, needs(8) | radar, 0, "ДВОРЕЦ"},
        {500, 3, 400, 400, 2, 3, 2, 30, 0, 0, 0, 0, allHouses, needs(9) | needs(12), 0, "ЗАВОД"},
        {600, 3, 600, 400, 4, 3, 2, 40, 0, 0, 0, 0, allHouses, needs(9) | needs(12), 0, "ЗАВОД"},
        {500, 3, 500, 480, 5, 3, 2, 35, 0, 0, 0, 0, allHouses, needs(4) | needs(9), 0, "АВИАЦИЯ"},
        {100, 1, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, allHouses, 0, 0, "СТРОЙКА"},
        {300, 3, 200, 300, 3, 2, 2, 10, 0, 0, 0, 0, allHouses, needs(9) | needs(10), 0, "БАРАКИ"},
        {400, 3, 900, 600, 1, 2, 2, 0, 0, 0, 0, 0, allHouses, 0, 0, "ГЛАВНАЯ БАЗА"},
        {180, 2, 300, 240, 1, 2, 2, -100, 0, 0, 0, 0, allHouses, needs(8), 0, "ЭЛЕКТРОСТАНЦИЯ"},
        {300, 3, 150, 240, 1, 2, 2, 10, 0, 0, 0, 0, allHouses, needs(9), 0, "БАРАКИ"},
        {500, 4, 500, 500, 6, 3, 3, 50, 0, 0, 0, 0, allHouses, needs(9) | needs(12) | radar, 0, "АЭРОПОРТ"},
        {450, 3, 400, 360, 1, 3, 2, 30, 0, 0, 0, 0, allHouses, needs(9), 0, "ФАБРИКА"},
        {400, 3, 700, 480, 5, 2, 2, 20, 0, 0, 0, 0, allHouses, factory | needs(9), 0, "МАСТЕРСКАЯ"},
        {140, 1, 50, 60, 4, 1, 1, 0, 0, 0, 0, 0, allHouses, needs(8), 0, "БЕТОННАЯ СТЕНА"},
        {200, 3, 125, 200, 5, 1, 1, 10, 0, 60, 5, 20, allHouses, radar, 23, "БАШНЯ"},
        {250, 4, 250, 300, 6, 1, 1, 20, 0, 76, 8, 30, allHouses, radar, 20, "РАКЕТНАЯ БАШНЯ"},
        {150, 2, 150, 200, 2, 2, 2, 5, 0, 0, 0, 0, allHouses, needs(12), 0, "ХРАНИЛИЩЕ"},
        {300, 8, 400, 400, 2, 2, 2, 40, 0, 0, 0, 0, allHouses, needs(9), 0, "РАДАР"},
    };
    return r;
}

// Gives one line per record, fifteen numbers and the name; the small slab becomes "20 1 5 16 1 1 1
// 0 0 0 0 0 63 256 0 ПЛИТА".
inline std::string statsText(const std::vector<StatsRecord>& records) {
    std::string text;
    for (const StatsRecord& s : records) {
        for (int v : {s.maxHp, s.sight, s.cost, s.buildTime, s.firstMission, s.width, s.height, s.power, s.speed, s.reload,
                      s.range, s.damage}) {
            text += std::to_string(v) + " ";
        }
        // The masks need a loop of their own, since a braced list must have a single element type
        // and the columns before them are signed for the sake of negative power.
        for (uint32_t v : {s.houseMask, s.prerequisiteMask, s.shotKind}) text += std::to_string(v) + " ";
        text += s.name + "\n";
    }
    return text;
}

class CampaignFixture {
public:
    using Tweak = std::function<void(std::vector<StatsRecord>&)>;

    explicit CampaignFixture(const Tweak& tweak = {}) {
        std::vector<StatsRecord> records = defaultStatsRecords();
        // The default argument is an empty function, which tests false; calling it would throw.
        if (tweak) tweak(records);
        folder_.write("play/stats.txt", statsText(records));
        std::string codes;
        for (int i = 0; i < campaignCodeCount; ++i) {
            // The first two letters count in base 26, lowest digit first, so codes stay distinct
            // up to 676: number 27 starts with BB, number 26 with AB. The code length must be at
            // least 2.
            std::string code(campaignCodeLength, 'A');
            code[0] = static_cast<char>('A' + i % 26);
            code[1] = static_cast<char>('A' + i / 26);
            codes += code + "\n";
        }
        folder_.write("play/codes.txt", codes);
        folder_.write("play/intro.txt", "Вступление красных\nВступление синих\nВступление зелёных\n");
        folder_.write("play/credits.txt", "*АВТОРЫ\n Команда Quessar\n");
        // Comes last because the loader is given the folder and needs the files above to be there.
        campaign_ = std::make_unique<CampaignData>(folder_.path() / "play");
    }

    // The reference is valid only while the fixture lives.
    const CampaignData& campaign() const { return *campaign_; }
    const CampaignData* operator->() const { return campaign_.get(); }

private:
    // Declared before the campaign so that it is destroyed after it: the folder is removed once
    // the loaded data is gone.
    TempFolder folder_;
    // Held by pointer because members are initialised before the constructor's body, when no file
    // has been written yet.
    std::unique_ptr<CampaignData> campaign_;
};

}  // namespace zerl::testing
