/*
 * Checks the pictures that are generated as SVG text: keycaps, refinery lamps and fog tiles. The
 * first tests compare fragments of the text with exact strings, so number formatting, attribute
 * order and spaces are all part of what is fixed. The later ones go through
 * Graphics::artTexture(), render the result and read single pixels, which covers key parsing,
 * caching and the interface scale. No test here writes an art file, so the pictures have to come
 * from the program itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

// Counts occurrences, overlapping ones included, since the search resumes one character after each
// hit.
size_t count(const std::string& text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(GeneratedArtTest, NumbersAreWrittenLikeAStreamWritesAFloat) {
    EXPECT_EQ(svgNumber(120), "120");
    EXPECT_EQ(svgNumber(34.5), "34.5");
    EXPECT_EQ(svgNumber(4.3), "4.3");
    // As a double, 7.2f is slightly below 7.2; rounding to six significant digits hides that.
    EXPECT_EQ(svgNumber(7.2f), "7.2");
    // Seven digits do not fit into six, so the stream format switches to an exponent and rounds.
    EXPECT_EQ(svgNumber(1234567), "1.23457e+06");
}

TEST(GeneratedArtTest, KeycapOuterPathFollowsTheChamfer) {
    const std::string svg = keycapSvg(100, 40, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(svg.rfind("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='40' viewBox='0 0 100 40'><defs>", 0),
              0u);
    // Each corner is cut by 7.2: 100 - 7.2 = 92.8 along the top and 40 - 7.2 = 32.8 down the side.
    EXPECT_NE(svg.find("<path fill='#080b10' d='M7.2 0H92.8L100 7.2V32.8L92.8 40H7.2L0 32.8V7.2Z'/>"), std::string::npos);
    // The chamfer stops growing at 11 units.
    EXPECT_NE(keycapSvg(300, 100, 0).find("d='M11 0H289L300 11V89L289 100H11L0 89V11Z'"), std::string::npos);
    EXPECT_NE(svg.find("<path fill='none' stroke='#60636b' stroke-width='1.1' d='M4.3 9.2L9.2 4.3H90.8L95.7 9.2'/>"),
              std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
}

TEST(GeneratedArtTest, KeycapBottomLineOnlyOnWideRaisedStyles) {
    struct Case {
        float w;
        int style;
        const char* line;  // null for none
    };
    // Width 140 has no line and 141 has one, so the limit is strict. At width 200, styles 0, 1 and
    // 2 have a line in their own colour, while 3, 4 and 6 have none.
    const Case cases[] = {
        {200, 0, "#555964"}, {200, 1, "#a35718"}, {200, 2, "#d39b51"}, {200, 4, nullptr},
        {200, 3, nullptr},   {200, 6, nullptr},   {140, 0, nullptr},   {141, 0, "#555964"},
    };
    for (const Case& c : cases) {
        const std::string svg = keycapSvg(c.w, 40, c.style);
        // The text stops at H because the line's end depends on the width. The 35 belongs to a
        // height of 40.
        const size_t at = svg.find("stroke-width='1' d='M13 35H");
        if (c.line) {
            EXPECT_NE(at, std::string::npos) << c.w << " style " << c.style;
            EXPECT_NE(svg.find("stroke='" + std::string(c.line) + "' stroke-width='1' d="), std::string::npos);
        } else {
            EXPECT_EQ(at, std::string::npos) << c.w << " style " << c.style;
        }
    }
}

TEST(GeneratedArtTest, DarkAndNormalShareTheRimButNotTheSurface) {
    const std::string normal = keycapSvg(100, 40, 0);
    const std::string dark = keycapSvg(100, 40, 4);
    // Built by the same helper that writes the gradients, so this checks the rim's colours and not
    // its spelling; the exact markup is compared at the end.
    const std::string rim = linearGradientSvg("rim", "#b0ab9e", "#706f6a", "#37393f");
    EXPECT_NE(normal.find(rim), std::string::npos);
    EXPECT_NE(dark.find(rim), std::string::npos);
    EXPECT_NE(normal.find("stop-color='#404650'"), std::string::npos);
    EXPECT_NE(dark.find("stop-color='#090e14'"), std::string::npos);
    EXPECT_NE(dark.find("stroke='#0a0c12'"), std::string::npos);
    // The first stop has no offset, which SVG reads as 0. The x2 and y2 values make the gradient
    // run from top to bottom.
    EXPECT_EQ(linearGradientSvg("g", "#1", "#2", "#3"),
              "<linearGradient id='g' x2='0' y2='1'><stop stop-color='#1'/><stop offset='.46' stop-color='#2'/>"
              "<stop offset='1' stop-color='#3'/></linearGradient>");
}

TEST(GeneratedArtTest, RefineryLampsCloseInAsTheStateRises) {
    struct Case {
        int state;
        size_t lamps;
        size_t markers;
        std::vector<std::string> at;
    };
    // Lamps lie in opposite pairs around (80, 44). The pair at 4 to the sides is 16 above and
    // below in state 0, 8 in state 1 and 0 in state 2, where it is the only pair left. The four
    // markers belong to state 0.
    const Case cases[] = {
        {0, 6, 4, {"translate(68 44)", "translate(92 44)", "translate(76 28)", "translate(84 60)"}},
        {1, 6, 0, {"translate(76 36)", "translate(84 52)"}},
        {2, 2, 0, {"translate(76 44)", "translate(84 44)"}},
    };
    for (const Case& c : cases) {
        const std::string svg = refineryLightsSvg(c.state);
        EXPECT_EQ(count(svg, "<circle r='4.4'"), c.lamps) << c.state;
        EXPECT_EQ(count(svg, "translate(80 44) scale("), c.markers) << c.state;
        for (const std::string& place : c.at) EXPECT_NE(svg.find(place), std::string::npos) << c.state << place;
    }
    EXPECT_EQ(refineryLightsSvg(2).find("translate(68 44)"), std::string::npos);
    EXPECT_NE(refineryLightsSvg(0).find("scale(-1 1)"), std::string::npos);
}

TEST(GeneratedArtTest, FogPathsJoinAtTheEdgeMiddles) {
    // The argument is a mask of covered corners, clockwise from the top left: 1 top left, 2 top
    // right, 4 bottom right, 8 bottom left. So 3 fills the top half and 12 the bottom half.
    const std::string one = fogSvg(1);
    EXPECT_NE(one.find("d='M0 50 C29 50 50 27 50 0 ' stroke='#09080b' stroke-width='72' opacity='0.052'/>"),
              std::string::npos);
    EXPECT_NE(one.find("<path fill='#09080b' d='M0 50 C29 50 50 27 50 0 L0 0 Z'/></svg>"), std::string::npos);
    // The soft edge is made of 24 strokes of the same path, laid over each other; the fill has no
    // stroke.
    EXPECT_EQ(count(one, "stroke-width="), 24u);
    EXPECT_NE(fogSvg(3).find("d='M0 50 C39 50 64 50 100 50 L100 0 0 0 Z'"), std::string::npos);
    EXPECT_NE(fogSvg(12).find("d='M100 50 C61 50 36 50 0 50 L0 100 100 100 Z'"), std::string::npos);
    // Mask 5 has two separate runs, so each of the 24 stroke paths has two M commands and the
    // single fill path has two more.
    EXPECT_EQ(count(fogSvg(5), "M"), 24u * 2 + 2);
    // Two opposite corners: two runs of length 1 in one stroke path and one fill path.
    EXPECT_NE(fogSvg(5).find("d='M0 50 C29 50 50 27 50 0 M100 50 C71 50 50 73 50 100 ' stroke="), std::string::npos);
    EXPECT_NE(fogSvg(5).find("<path fill='#09080b' d='M0 50 C29 50 50 27 50 0 L0 0 ZM100 50 C71 50 50 73 50 100 "
                             "L100 100 Z'/>"),
              std::string::npos);
    // Three corners form one run, so the curve goes around the one open corner and the fill passes
    // through the other three.
    EXPECT_NE(fogSvg(7).find("d='M0 50 C36 50 50 65 50 100 L100 100 100 0 0 0 Z'"), std::string::npos);
    EXPECT_NE(fogSvg(14).find("d='" + std::string("M50 0 C50 36 35 50 0 50 L0 100 100 100 100 0 Z") + "'"),
              std::string::npos);
    // With all corners covered there is no edge, so the tile is a plain square without strokes.
    EXPECT_EQ(fogSvg(15), "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                          "<path fill='#09080b' d='M0 0H100V100H0Z'/></svg>");
    // One quarter turn clockwise takes the middle of the left edge, (0, 50), to the middle of the
    // top edge. The trailing space lets points be strung together in a path.
    EXPECT_EQ(rotateFogPoint(1, 0, 50), "50 0 ");
}

class GeneratedArtDrawTest : public ::testing::Test {
protected:
    ArtFolder folder;
    RenderTarget target;
    // Needs the renderer and the asset path, so it is declared after target and folder.
    Graphics graphics{target.renderer(), folder.assets()};
};

TEST_F(GeneratedArtDrawTest, KeycapStylesDrawTheirOwnSurfaces) {
    // The middle of the surface, by style.
    uint32_t previous = 0;
    for (int style : {0, 1, 2, 4, 5}) {
        const auto pixels = target.texturePixels(graphics.artTexture("keycap", 100, 40, style, 0));
        // Row 20, column 50 of a 100 pixel wide picture.
        const uint32_t centre = pixels[20 * 100 + 50];
        EXPECT_EQ(testing::alphaOf(centre), 255u) << style;
        // Compares with the style before it in the list, not with all of them. The initial 0 is
        // transparent, so the first style passes.
        EXPECT_NE(centre, previous) << style;
        previous = centre;
        // Chamfered corners stay transparent.
        EXPECT_EQ(testing::alphaOf(pixels[0]), 0u) << style;
    }
    EXPECT_EQ(graphics.artCache.count("keycap_4_100x40"), 1u);
}

TEST_F(GeneratedArtDrawTest, KeycapIsWrittenInCanvasUnits) {
    // At scale 2 a 200 x 80 pixel keycap is a 100 x 40 unit one, with a
    // chamfer of 7.2 units = 14.4 pixels: the pixel at (10, 2) is outside it.
    graphics.uiScale = 2;
    // The corner is cut where x + y is below 14.4 pixels. Without the scale the chamfer could be
    // 11 pixels at most and (10, 2) would be opaque, so this pixel tells the two apart.
    const auto pixels = target.texturePixels(graphics.artTexture("keycap", 200, 80, 0, 0));
    EXPECT_EQ(testing::alphaOf(pixels[2 * 200 + 10]), 0u);
    EXPECT_EQ(testing::alphaOf(pixels[2 * 200 + 30]), 255u);
}

TEST_F(GeneratedArtDrawTest, GeneratedAndInlineKeysNeedNoFiles) {
    // Digits at the end of a key are its parameter: the lamp state or the fog mask.
    for (const char* key : {"menu-arrow", "mouse", "aim", "pointer", "refinery-lights0", "refinery-lights2", "fog5"}) {
        EXPECT_NE(graphics.artTexture(key, 32, 32, 1, 0), nullptr) << key;
    }
    // Lamps: state 2 lights the middle row only.
    const auto lit = target.texturePixels(graphics.artTexture("refinery-lights2", 96, 64, 1, 0));
    // At 96 by 64 a pixel matches a unit of the drawing, so this is the lamp at (76, 44). The next
    // check looks at (68, 44), where state 0 has one.
    EXPECT_EQ(testing::rgbOf(lit[44 * 96 + 76]), 0xFFFFF6u);
    EXPECT_EQ(testing::alphaOf(lit[44 * 96 + 68]), 0u);
    // A fog key whose ending is not a number throws instead of returning a null texture.
    EXPECT_THROW(graphics.artTexture("fogx", 32, 32, 1, 0), std::invalid_argument);
}

}  // namespace
}  // namespace zerl
