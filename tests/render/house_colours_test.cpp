/*
 * Checks the text functions that recolour SVG art for a house. They take and return strings, so no
 * renderer or art folder is needed. colourArtSvg picks its rules from the art key: units,
 * buildings, turrets and the shuttle under rom/ have their own, while asset keys get a marker
 * replacement or the ending tint.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/graphics.h"

namespace zerl {
namespace {

std::string fill(std::string_view colour) { return "<path fill=\"" + std::string(colour) + "\"/>"; }

TEST(HouseColoursTest, ColourHexIsSixLowerCaseDigits) {
    // Leading zeros are kept, and a top byte such as 0xFF is dropped.
    EXPECT_EQ(colourHex(0xC02A20), "#c02a20");
    EXPECT_EQ(colourHex(0x00000A), "#00000a");
    EXPECT_EQ(colourHex(0xFF123456), "#123456");
}

TEST(HouseColoursTest, ReplaceAllNeverRescansItsReplacement) {
    // The replacement contains the search text, so searching the output again would never end. An
    // empty search text changes nothing.
    EXPECT_EQ(replaceAll("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(replaceAll("#367bd8 #367bd8", "#367bd8", "#d94423"), "#d94423 #d94423");
    EXPECT_EQ(replaceAll("abc", "", "z"), "abc");
}

TEST(HouseColoursTest, ArtKeysSelectTheirRules) {
    struct Case {
        const char* name;
        std::string key;
        std::string svg;
        int house;
        std::string expected;
    };
    // Blue-dominant unit fills are rebuilt from their channels. For house 0, #2040c0 takes red c0
    // from blue, blue 20 from red, and green 0x20 + (0x40 - 0x20) / 3 = 0x2a. Red below 2G - B is
    // raised first: #1070a0 has 2 x 112 - 160 = 64, hence #a05040. Markers are replaced after
    // that, so #0049db gives #db1800 in a unit fill but #b60000 outside one.
    const Case cases[] = {
        {"blue-dominant unit fill for house 0", "rom/unit9-0", fill("#2040c0"), 0, fill("#c02a20")},
        {"house 1 unit art is native", "rom/unit9-0", fill("#2040c0") + "stroke=\"#00ffff\"", 1,
         fill("#2040c0") + "stroke=\"#00ffff\""},
        {"grey is not blue-dominant", "rom/unit9-0", fill("#808080"), 2, fill("#808080")},
        {"three digits are not a colour", "rom/unit9-0", fill("#24c"), 0, fill("#24c")},
        {"style fills are not scanned", "rom/unit9-0", "<path style=\"fill:#2040c0\"/>", 0,
         "<path style=\"fill:#2040c0\"/>"},
        {"single-quoted fills are not scanned", "rom/unit9-0", "<path fill='#2040c0'/>", 0, "<path fill='#2040c0'/>"},
        {"house 2 unit", "rom/unit9-0", fill("#2040c0"), 2, fill("#30c020")},
        {"house 3 unit", "rom/unit9-0", fill("#2040c0"), 3, fill("#c06a20")},
        {"house 4 unit", "rom/unit9-0", fill("#2040c0"), 4, fill("#9820c0")},
        {"house 5 unit", "rom/unit9-0", fill("#2040c0"), 5, fill("#8080c0")},
        {"R is raised to 2G - B first", "rom/unit2-4", fill("#1070a0"), 0, fill("#a05040")},
        {"channels that overflow are clamped", "rom/unit9-0", fill("#00fff3"), 0, fill("#f3ffff")},
        {"upper-case digits are read", "rom/unit9-0", fill("#2040C0"), 0, fill("#c02a20")},
        {"markers outside fills are replaced in unit art", "rom/unit9-0", "stroke=\"#0049db\"", 0, "stroke=\"#b60000\""},
        {"a marker in a unit fill is taken by the blue rule first", "rom/unit9-0", fill("#0049db"), 0, fill("#db1800")},
        {"building markers for house 2", "rom/building3", fill("#00ffff") + fill("#0049db") + fill("#000024"), 2,
         fill("#dbff00") + fill("#00b600") + fill("#002400")},
        {"turret markers for house 0", "rom/turret3", fill("#00ffff"), 0, fill("#ffb600")},
        {"buildings skip the blue rule", "rom/building3", fill("#2040c0"), 0, fill("#2040c0")},
        {"shuttle native house is 0", "rom/shuttle", fill("#c02020"), 0, fill("#c02020")},
        {"shuttle swaps red and blue for house 1", "rom/shuttle", fill("#c02010"), 1, fill("#1020c0")},
        {"shuttle swaps red and green for house 2", "rom/shuttle", fill("#c02010"), 2, fill("#20c010")},
        {"shuttle leaves weak reds", "rom/shuttle", fill("#a08a10"), 1, fill("#a08a10")},
        {"shuttle keeps its markers", "rom/shuttle", "stroke=\"#00ffff\"", 0, "stroke=\"#00ffff\""},
        {"other rom art is never coloured", "rom/orbit", fill("#367bd8") + fill("#2040c0"), 0,
         fill("#367bd8") + fill("#2040c0")},
        {"asset marker for house 4", "console", fill("#367bd8") + "stop-color=\"#367bd8\"", 4,
         fill("#bb44c3") + "stop-color=\"#bb44c3\""},
        {"upper-case asset marker stays", "console", fill("#367BD8"), 4, fill("#367BD8")},
        {"ending tint for house 1", "ending", fill("#c83c28"), 1, fill("#2871c8")},
        {"ending leaves blue", "ending", fill("#2040c0"), 0, fill("#2040c0")},
        {"ending has no tint beyond house 2", "ending", fill("#c83c28"), 4, fill("#c83c28")},
    };
    for (const Case& c : cases) EXPECT_EQ(colourArtSvg(c.key, c.svg, c.house), c.expected) << c.name;
}

TEST(HouseColoursTest, ScanContinuesAfterEachColour) {
    // The scan has to step over a malformed colour without losing the next good one. The last
    // piece stops after five digits with no closing quote, so it must stay as it is.
    const std::string svg = fill("#2040c0") + fill("#zz") + fill("#2040c0") + "fill=\"#2040c";
    EXPECT_EQ(recolourUnitSvg(svg, 0, false), fill("#c02a20") + fill("#zz") + fill("#c02a20") + "fill=\"#2040c");
}

TEST(HouseColoursTest, HouseOutsideTheTableLeavesTheArt) {
    // House 5 is the highest that gets colours in the cases above; 6 and -1 lie just outside that
    // range.
    EXPECT_EQ(colourArtSvg("console", fill("#367bd8"), 6), fill("#367bd8"));
    EXPECT_EQ(colourArtSvg("rom/unit9-0", fill("#2040c0"), -1), fill("#2040c0"));
}

}  // namespace
}  // namespace zerl
