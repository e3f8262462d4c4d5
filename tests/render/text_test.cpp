/*
 * Checks text drawing in two parts: the layout helpers as plain functions, and drawText by the
 * pixels it leaves and the textures it caches. Each drawn line becomes one texture stored under a
 * key made from everything that affects its look, so the cache size tells how many different lines
 * were rendered. Wrapped text is split into lines first, and each of them goes through the cache
 * on its own. Cyrillic strings are used throughout, because their letters take two bytes each in
 * UTF-8 and would expose any counting by bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::alphaOf;
using testing::ArtFolder;
using testing::RenderTarget;

TEST(TextLayoutTest, CacheKeyHoldsColourSizeBoxAndAlignment) {
    // The colour is written in decimal, 0xFFD57A being 16766330, then the size, the box and the
    // alignment. The position is not part of the key, which lets equal text in different places
    // share a texture.
    EXPECT_EQ(textCacheKey("ГОТОВО", 0xFFD57A, 13, 118, 20, 0.5f),
              "ГОТОВО|16766330.13:118.000000x20.000000:0.500000");
}

TEST(TextLayoutTest, CodePointsCountCyrillicLettersOnce) {
    // Eight bytes but four letters; wrapping by bytes would break Cyrillic lines at half their
    // width.
    EXPECT_EQ(codePointCount("ЖДЁТ"), 4u);
    EXPECT_EQ(codePointCount("A Б"), 3u);
    EXPECT_EQ(codePointCount(""), 0u);
}

TEST(TextLayoutTest, GreedyWrapAtWordBoundaries) {
    struct Case {
        std::string text;
        int maxChars;
        std::vector<std::string> lines;
    };
    // The space counts towards the limit: the first two words of the first case need 5 + 1 + 3 =
    // 9, more than 8, so the second moves down. With a first word of four letters they need
    // exactly 8 and stay together. A word longer than the limit is kept whole, runs of white space
    // count as one gap, and a limit of 0 puts each word on its own line.
    const Case cases[] = {
        {"ЖДАТЬ ЛЕС ДОМ", 8, {"ЖДАТЬ", "ЛЕС ДОМ"}},
        {"ЖДАТ ЛЕС ДОМ", 8, {"ЖДАТ ЛЕС", "ДОМ"}},
        {"ЖДАТ ЛЕС ДОМ", 7, {"ЖДАТ", "ЛЕС ДОМ"}},
        {"ЖДАТ ЛЕС ДОМ", 6, {"ЖДАТ", "ЛЕС", "ДОМ"}},
        {std::string(30, 'W'), 10, {std::string(30, 'W')}},
        {"  \t \n ", 10, {}},
        {"  два\n\nслова  ", 20, {"два слова"}},
        {"а б", 0, {"а", "б"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapTextLines(c.text, c.maxChars), c.lines) << c.text << " / " << c.maxChars;
}

class TextDrawTest : public ::testing::Test {
protected:
    // The leftmost and rightmost columns with any ink in a row band.
    std::pair<int, int> inkColumns(int x0, int x1, int y0, int y1) {
        // Both stay -1 when the band holds no ink, which the tests use to show that nothing left
        // the box.
        int left = -1, right = -1;
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                if (alphaOf(target.pixel(x, y)) > 0) {
                    if (left < 0) left = x;
                    right = x;
                    // Leaves only the row loop: one inked pixel settles the column, and the search
                    // goes on with the next.
                    break;
                }
            }
        }
        return {left, right};
    }

    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
};

TEST_F(TextDrawTest, SamePositionsShareATextureAndOtherBoxesDoNot) {
    graphics.drawText("ПРОБА", {10, 10, 100, 20}, 14, 0xFFFFFF, 0.5f, false);
    graphics.drawText("ПРОБА", {300, 200, 100, 20}, 14, 0xFFFFFF, 0.5f, false);
    EXPECT_EQ(graphics.textCache.size(), 1u);
    // One unit of width is enough for a new key and so a second texture.
    graphics.drawText("ПРОБА", {300, 200, 101, 20}, 14, 0xFFFFFF, 0.5f, false);
    EXPECT_EQ(graphics.textCache.size(), 2u);
    graphics.drawText("", {300, 200, 101, 20}, 14, 0xFFFFFF, 0.5f, false);
    EXPECT_EQ(graphics.textCache.size(), 2u);
}

TEST_F(TextDrawTest, AlignmentPlacesTheLineInItsBox) {
    const SDL_FRect box{100, 100, 300, 40};
    graphics.drawText("ТЕКСТ", box, 20, 0xFFFFFF, 0, false);
    const auto [leftStart, leftEnd] = inkColumns(100, 400, 100, 140);
    target.clear();
    graphics.drawText("ТЕКСТ", box, 20, 0xFFFFFF, 1, false);
    const auto [rightStart, rightEnd] = inkColumns(100, 400, 100, 140);
    target.clear();
    graphics.drawText("ТЕКСТ", box, 20, 0xFFFFFF, 0.5f, false);
    const auto [midStart, midEnd] = inkColumns(100, 400, 100, 140);

    ASSERT_GE(leftStart, 0);
    EXPECT_LT(leftStart, 105);
    EXPECT_GT(rightEnd, 394);
    // The text is equally wide both times, so its two ends have to shift by the same distance,
    // give or take a pixel.
    EXPECT_NEAR(rightStart - leftStart, rightEnd - leftEnd, 1);
    // The box runs from 100 to 400, so its middle is 250.
    EXPECT_NEAR((midStart + midEnd) / 2.0, 250, 3);
    // Nothing leaves the box.
    EXPECT_EQ(inkColumns(0, 100, 0, 720).first, -1);
    EXPECT_EQ(inkColumns(400, 1280, 0, 720).first, -1);
}

TEST_F(TextDrawTest, TextIsCentredVerticallyAndTakesItsColour) {
    graphics.drawText("НН", {0, 0, 100, 60}, 20, 0x3366CC, 0.5f, false);
    int top = -1, bottom = -1;
    uint32_t solid = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            const uint32_t p = target.pixel(x, y);
            if (alphaOf(p) == 0) continue;
            if (top < 0) top = y;
            bottom = y;
            // Only fully opaque pixels show the pure colour. If there were none, solid would stay
            // 0 and the colour check would fail.
            if (alphaOf(p) == 255) solid = p;
        }
    }
    ASSERT_GE(top, 0);
    // Rows run from 0 to 59, so ink centred exactly has top + bottom = 59. The tolerance of 6 lets
    // the centre be off by 3 pixels.
    EXPECT_NEAR(top + bottom, 59, 6);
    EXPECT_EQ(testing::rgbOf(solid), 0x3366CCu);
}

TEST_F(TextDrawTest, WrappedLinesShrinkToFitTheBox) {
    // 20 px in a box 40 high with three lines: lines 13.33 apart at size 10.
    graphics.drawText("ААА БББ ВВВ", {0, 0, 40, 40}, 20, 0xFFFFFF, 0.5f, true);
    ASSERT_EQ(graphics.textCache.size(), 3u);
    for (const auto& [key, texture] : graphics.textCache) {
        // The key carries the reduced size 10 and the height of one line, 40 / 3 cut down to 13,
        // not those passed in.
        EXPECT_NE(key.find("|16777215.10:40.000000x13.000000:0.500000"), std::string::npos) << key;
    }
    // Emptied first, so that text made only of white space can be seen to add nothing.
    graphics.textCache.clear();
    graphics.drawText(" \t ", {0, 0, 40, 40}, 20, 0xFFFFFF, 0.5f, true);
    EXPECT_TRUE(graphics.textCache.empty());
}

TEST_F(TextDrawTest, ALongWordStaysOnOneLineCutByTheBox) {
    graphics.drawText(std::string(30, 'W'), {0, 0, 100, 20}, 13, 0xFFFFFF, 0, true);
    // One entry means the word was neither split nor shrunk into several lines, although wrapping
    // is on.
    ASSERT_EQ(graphics.textCache.size(), 1u);
    EXPECT_EQ(inkColumns(100, 1280, 0, 720).first, -1);
}

TEST_F(TextDrawTest, TextIsRasterisedAtTheUiScale) {
    RenderTarget big(2560, 1440);
    Graphics scaled(big.renderer(), folder.assets());
    // The scale has to be updated before drawing, since it sets the size of the texture: a box of
    // 50 by 20 at scale 2 gives 100 by 40 pixels.
    scaled.updateUiScale();
    ASSERT_EQ(scaled.uiScale, 2.0f);
    scaled.drawText("А", {0, 0, 50, 20}, 12, 0xFFFFFF, 0, false);
    ASSERT_EQ(scaled.textCache.size(), 1u);
    float w = 0, h = 0;
    SDL_GetTextureSize(scaled.textCache.begin()->second, &w, &h);
    EXPECT_EQ(w, 100.0f);
    EXPECT_EQ(h, 40.0f);
}

}  // namespace
}  // namespace zerl
