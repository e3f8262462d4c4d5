/*
 * Checks how CampaignData reads its four text tables and which faults it refuses. CampaignFiles
 * holds a valid set as lines; a test changes some of them, writes the set into a temporary play
 * folder and loads it from there. The tests then look either at the loaded values or, through
 * loadError, at the text of the exception. Faults in content share one message, while a missing
 * file is reported by its name. Boundary values are tried on both sides, accepted in one table of
 * cases and refused in another.
 */
#include "data/campaign_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::TempFolder;

// A valid set of the four tables, as lines, that a case can change before it
// is written out.
struct CampaignFiles {
    std::vector<std::string> stats;
    std::vector<std::string> codes;
    std::vector<std::string> intro = {"Красный дом.", "", "Зелёный дом."};
    std::vector<std::string> credits = {"*СОЗДАТЕЛИ", " Команда"};

    CampaignFiles() {
        // Hit points and cost grow with the index, so a reader that slips by a record is noticed:
        // record 1 has 101 hit points and costs 10, record 45 has 145 and costs 450.
        for (int i = 0; i < itemStatsCount; ++i) {
            // maxHp sight cost buildTime firstMission width height power speed reload range damage
            // houseMask prerequisiteMask shotKind name
            stats.push_back(std::to_string(100 + i) + " 2 " + std::to_string(10 * i) + " 40 1 1 1 0 5 20 4 30 7 0 23 ПРЕДМЕТ " +
                            std::to_string(i));
        }
        // Nine equal letters and a tenth that counts the rounds of the alphabet keep the codes ten
        // long and distinct: code 0 is AAAAAAAAAA, code 26 is AAAAAAAAAB and code 28 is
        // CCCCCCCCCB.
        for (int i = 0; i < campaignCodeCount; ++i) codes.push_back(std::string(9, 'A' + i % 26) + char('A' + i / 26));
    }

    // Every line gets the ending, the last one too, so an empty list gives an empty file.
    static std::string join(const std::vector<std::string>& lines, const std::string& end = "\n") {
        std::string text;
        for (const std::string& line : lines) text += line + end;
        return text;
    }

    std::filesystem::path write(const TempFolder& folder) const {
        folder.write("play/stats.txt", join(stats));
        folder.write("play/codes.txt", join(codes));
        folder.write("play/intro.txt", join(intro));
        folder.write("play/credits.txt", join(credits));
        return folder.path() / "play";
    }
};

// Gives the error text of a load, or "loaded" when there was none. Only runtime_error is caught;
// another kind of exception leaves the function and fails the test.
std::string loadError(const CampaignFiles& files) {
    TempFolder folder;
    try {
        CampaignData data(files.write(folder));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "loaded";
}

TEST(CampaignData, LoadsTheFourTables) {
    TempFolder folder;
    CampaignFiles files;
    // One record with a line break among its numbers, extra spaces before the numbers and the
    // name, and a carriage return at the end. The numbers are split at white space of either kind,
    // and the name must come out trimmed but with its inner space.
    files.stats[9] = "  300 3 900\n 80 4 1 1 0 8 30 6 45 4294967295 -1 23  ТЯЖЁЛЫЙ ТАНК\r";
    const CampaignData data(files.write(folder));

    EXPECT_EQ(data.folder, folder.path() / "play");
    const ItemStats& tank = data.itemStats(9);
    EXPECT_EQ(tank.maxHp, 300);
    EXPECT_EQ(tank.cost, 900);
    EXPECT_EQ(tank.damage, 45);
    EXPECT_EQ(tank.houseMask, 4294967295u);
    EXPECT_EQ(tank.prerequisiteMask, 4294967295u);  // a negative unsigned column reads as unsigned
    EXPECT_EQ(tank.shotKind, 23u);
    EXPECT_EQ(tank.name, "ТЯЖЁЛЫЙ ТАНК");
    EXPECT_EQ(data.itemStats(45).name, "ПРЕДМЕТ 45");

    // Codes 0 and 28 are the first and the last of the 29.
    EXPECT_EQ(data.codes[0], files.codes[0]);
    EXPECT_EQ(data.codes[28], files.codes[28]);
    EXPECT_EQ(data.introLines[1], "");
    EXPECT_EQ(data.introLines[2], "Зелёный дом.");
    EXPECT_EQ(data.creditLines, files.credits);
}

TEST(CampaignData, ForcedNamesAndDerivedEntries) {
    TempFolder folder;
    const CampaignData data(CampaignFiles().write(folder));
    // The files written here name these records with their numbers, as in "ПРЕДМЕТ 27", so the
    // loader must have replaced the names itself.
    EXPECT_EQ(data.itemStats(27).name, "ПЛИТА");
    EXPECT_EQ(data.itemStats(28).name, "ПЛИТА");
    for (int i = 0; i < 2; ++i) {
        // The two derived entries come from records 3 and 5: hit points doubled, 103 to 206 and
        // 105 to 210, cost unchanged at 30 and 50.
        const ItemStats& base = data.stats[i == 0 ? 3 : 5];
        EXPECT_EQ(data.sodrinStats[i].maxHp, 2 * base.maxHp);
        EXPECT_EQ(data.sodrinStats[i].cost, base.cost);
        EXPECT_EQ(data.sodrinStats[i].name, "СОДРИНЫ");
    }
    // The table has records 0 to 45; entry 46 is made by the loader, and the indexes on either
    // side of the whole range throw.
    const ItemStats& upgrade = data.itemStats(46);
    EXPECT_EQ(upgrade.name, "УЛУЧШИТЬ");
    EXPECT_EQ(upgrade.cost, 200);
    EXPECT_EQ(upgrade.buildTime, 20);
    EXPECT_EQ(upgrade.width, 1);
    EXPECT_EQ(upgrade.height, 1);
    EXPECT_EQ(upgrade.maxHp, 0);
    EXPECT_THROW(data.itemStats(47), std::out_of_range);
    EXPECT_THROW(data.itemStats(-1), std::out_of_range);
}

TEST(CampaignData, EmptyNameFieldTakesTheNextLine) {
    TempFolder folder;
    CampaignFiles files;
    // Record 0 has no name on its line, so its name is the next line and
    // every later record shifts by one line.
    files.stats[0] = "50 1 1 1 1 1 1 0 0 0 0 0 0 0 0";
    files.stats.insert(files.stats.begin() + 1, "ПЕХОТА");
    const CampaignData data(files.write(folder));
    EXPECT_EQ(data.itemStats(0).name, "ПЕХОТА");
    EXPECT_EQ(data.itemStats(0).maxHp, 50);
    // Record 1 still has its own 101 hit points, so the borrowed name line was used up and not
    // read as a record.
    EXPECT_EQ(data.itemStats(1).maxHp, 101);
}

TEST(CampaignData, AcceptedEdges) {
    struct Case {
        const char* what;
        std::function<void(CampaignFiles&)> change;
    };
    const Case cases[] = {
        {"maxHp 1 and 65535", [](CampaignFiles& f) {
             // Both ends of the hit point range, together with the largest and smallest
             // footprints, 3x3 and 1x1.
             f.stats[0] = "1 0 0 0 0 3 3 0 0 0 0 0 0 0 0 A";
             f.stats[1] = "65535 0 0 0 0 1 1 0 0 0 0 0 0 0 0 B";
         }},
        {"code with CR LF", [](CampaignFiles& f) { f.codes[5] += "\r"; }},
        {"lines after the tables", [](CampaignFiles& f) {
             f.stats.push_back("garbage");
             f.codes.push_back("TOOLONGCODE!");
             f.intro.push_back("extra");
         }},
        {"credits of one lone CR", [](CampaignFiles& f) { f.credits = {"", "\r", ""}; }},
        {"empty intro lines", [](CampaignFiles& f) { f.intro = {"", "", ""}; }},
    };
    for (const Case& c : cases) {
        CampaignFiles files;
        c.change(files);
        EXPECT_EQ(loadError(files), "loaded") << c.what;
    }
    // The leading empty line is dropped, but a line holding just a carriage return counts as
    // content and is kept as it is.
    CampaignFiles loneCr;
    loneCr.credits = {"", "\r"};
    TempFolder folder;
    EXPECT_EQ(CampaignData(loneCr.write(folder)).creditLines, std::vector<std::string>{"\r"});
}

TEST(CampaignData, ContentFaultsGiveTheCampaignError) {
    struct Case {
        const char* what;
        std::function<void(CampaignFiles&)> change;
    };
    // Each case breaks one thing in a valid set, mostly one step past an accepted limit. Of the
    // two carriage returns after a code only one is taken as part of the line ending, so the other
    // makes it 11 characters long.
    const Case cases[] = {
        {"maxHp 0", [](CampaignFiles& f) { f.stats[4] = "0 1 1 1 1 1 1 0 0 0 0 0 0 0 0 X"; }},
        {"maxHp 65536", [](CampaignFiles& f) { f.stats[4] = "65536 1 1 1 1 1 1 0 0 0 0 0 0 0 0 X"; }},
        {"width 4", [](CampaignFiles& f) { f.stats[30] = "10 1 1 1 1 4 1 0 0 0 0 0 0 0 0 X"; }},
        {"height 0", [](CampaignFiles& f) { f.stats[30] = "10 1 1 1 1 1 0 0 0 0 0 0 0 0 0 X"; }},
        {"a word where a number belongs", [](CampaignFiles& f) { f.stats[7] = "10 1 x 1 1 1 1 0 0 0 0 0 0 0 0 X"; }},
        {"a signed column beyond 32 bits", [](CampaignFiles& f) { f.stats[7] = "10 1 9999999999 1 1 1 1 0 0 0 0 0 0 0 0 X"; }},
        {"45 records", [](CampaignFiles& f) { f.stats.pop_back(); }},
        {"last record without a name", [](CampaignFiles& f) { f.stats.back() = "10 1 1 1 1 1 1 0 0 0 0 0 0 0 0"; }},
        {"code of 11 characters", [](CampaignFiles& f) { f.codes[3] += "X"; }},
        {"code of 9 characters", [](CampaignFiles& f) { f.codes[3].pop_back(); }},
        {"code of 10 characters and two CRs", [](CampaignFiles& f) { f.codes[3] += "\r\r"; }},
        {"28 codes", [](CampaignFiles& f) { f.codes.pop_back(); }},
        {"two intro lines", [](CampaignFiles& f) { f.intro.pop_back(); }},
        {"credits of only empty lines", [](CampaignFiles& f) { f.credits = {"", "", ""}; }},
    };
    for (const Case& c : cases) {
        CampaignFiles files;
        c.change(files);
        EXPECT_EQ(loadError(files), campaignErrorText) << c.what;
    }
}

TEST(CampaignData, UnreadableFileFailsBeforeContentIsChecked) {
    TempFolder folder;
    CampaignFiles files;
    // The stats are broken as well, yet the error must name the missing intro file: the files are
    // all read before a table is parsed.
    files.stats[0] = "broken";
    const auto play = files.write(folder);
    std::filesystem::remove(play / "intro.txt");
    try {
        CampaignData data(play);
        FAIL() << "loaded without intro.txt";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Missing or empty resource: intro.txt");
    }
}

TEST(CampaignData, ReadCampaignLine) {
    // Covers a line ending with a carriage return, an empty line and a last line without an
    // ending; a read past the end throws.
    std::istringstream in("first\r\n\nlast");
    EXPECT_EQ(readCampaignLine(in), "first");
    EXPECT_EQ(readCampaignLine(in), "");
    EXPECT_EQ(readCampaignLine(in), "last");
    EXPECT_THROW(readCampaignLine(in), std::runtime_error);
}

}  // namespace
}  // namespace zerl
