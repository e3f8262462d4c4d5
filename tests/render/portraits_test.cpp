/*
 * Checks how portraits are cut from preview sheets, scaled and cached. A product maps to a code
 * that names a sheet and a cell; portraitTexture decodes the sheet unless it is already held,
 * crops and resamples the cell, and caches the texture by code and size. The fixture writes
 * generated sheets whose pixels reveal where they came from, then reads textures back. The fields
 * decodedSheet and portraitsMade show which steps ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

constexpr int sheetWidth = 1642;
constexpr int sheetHeight = 958;

// Black rows above whiteFrom, white ones from there on.
std::vector<uint32_t> bandedSheet(int whiteFrom) {
    std::vector<uint32_t> pixels(static_cast<size_t>(sheetWidth) * sheetHeight);
    for (int y = 0; y < sheetHeight; ++y) {
        for (int x = 0; x < sheetWidth; ++x) {
            pixels[static_cast<size_t>(y) * sheetWidth + x] = y < whiteFrom ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return pixels;
}

std::vector<uint32_t> patternSheet() {
    std::vector<uint32_t> pixels(static_cast<size_t>(sheetWidth) * sheetHeight);
    for (int y = 0; y < sheetHeight; ++y) {
        for (int x = 0; x < sheetWidth; ++x) {
            // Red is x and green is y modulo 256, so a crop that is off by one pixel changes each
            // sample. The pattern repeats every 256 pixels both ways.
            pixels[static_cast<size_t>(y) * sheetWidth + x] =
                0xFF000000u | ((x & 255u) << 16) | ((y & 255u) << 8) | ((x * 7u + y * 3u) & 255u);
        }
    }
    return pixels;
}

class PortraitsTest : public ::testing::Test {
protected:
    void writeSheet(const std::string& file, const std::vector<uint32_t>& pixels, int w = sheetWidth,
                    int h = sheetHeight) {
        folder.asset(file, testing::encodePng(w, h, pixels));
    }
    std::string errorOf(int product, int w, int h) {
        try {
            graphics.portraitTexture(product, w, h);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
};

TEST(PortraitTableTest, CodesAndCropBias) {
    // A code is sheet x 10 + cell, so 90 is cell 0 of sheet 9. Code 0 means that the product has
    // no portrait.
    EXPECT_EQ(portraitCode(27), 90);
    EXPECT_EQ(portraitCode(28), 90);
    EXPECT_EQ(portraitCode(2), portraitCode(4));
    EXPECT_EQ(portraitCode(40), 100);
    EXPECT_EQ(portraitCode(6), 0);
    EXPECT_EQ(portraitCode(46), 0);
    EXPECT_EQ(portraitCode(-1), 0);
    EXPECT_FLOAT_EQ(portraitCropBias(16), 0.92f);
    EXPECT_FLOAT_EQ(portraitCropBias(45), 0.08f);
    EXPECT_FLOAT_EQ(portraitCropBias(41), 0.24f);
    EXPECT_FLOAT_EQ(portraitCropBias(9), 0.5f);
}

TEST(PortraitTableTest, LanczosWeightsAreNormalised) {
    // Each pair is source length, then target length. Taps must stay inside the source, and near
    // its edges some fall away, so the weights have to sum to 1 or a plain colour would change
    // brightness there.
    for (auto [n, m] : {std::pair{4, 4}, {10, 3}, {3, 10}, {807, 153}, {469, 224}}) {
        const auto weights = lanczosWeights(n, m);
        ASSERT_EQ(weights.size(), static_cast<size_t>(m));
        for (const auto& taps : weights) {
            float sum = 0;
            for (const auto& [k, w] : taps) {
                EXPECT_GE(k, 0);
                EXPECT_LT(k, n);
                sum += w;
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5f) << n << " -> " << m;
        }
    }
    // Same length: single taps at the integer centres.
    const auto same = lanczosWeights(5, 5);
    for (int j = 0; j < 5; ++j) {
        for (const auto& [k, w] : same[static_cast<size_t>(j)]) EXPECT_NEAR(w, k == j ? 1.0f : 0.0f, 1e-6f);
    }
}

TEST_F(PortraitsTest, ProductsWithoutPortraitsAreRefused) {
    for (int product : {6, 18, 26, 46, -1}) {
        EXPECT_EQ(errorOf(product, 10, 10), "No portrait for product " + std::to_string(product));
    }
}

TEST_F(PortraitsTest, SheetsMustHaveTheirExactSize) {
    writeSheet("previews9.png", patternSheet());  // 1642 x 958, but sheet 9 is 1161 x 1354
    EXPECT_EQ(errorOf(27, 114, 66), "Invalid portrait sheet: previews9.png");
    folder.asset("workshop.png", "damaged");
    EXPECT_EQ(errorOf(40, 114, 66), "Invalid portrait sheet: workshop.png");
    // A refused sheet leaves the state as it was: nothing counts as decoded or made.
    EXPECT_EQ(graphics.decodedSheet, 0);
    EXPECT_EQ(graphics.portraitsMade, 0);
}

TEST_F(PortraitsTest, ACellAtItsOwnSizeIsReproduced) {
    const auto sheet = patternSheet();
    writeSheet("previews1.png", sheet);
    // Product 12 is code 13: sheet 1, cell 3 at (828, 484).
    const auto pixels = target.texturePixels(graphics.portraitTexture(12, 807, 469));
    // The target has the cell's own 807 x 469, so there is no crop or scaling and pixels must
    // match exactly. Counting the differences gives one failure for a wrong cell instead of
    // thousands.
    int wrong = 0;
    for (int y = 0; y < 469; y += 7) {
        for (int x = 0; x < 807; x += 5) {
            if (pixels[static_cast<size_t>(y) * 807 + x] != sheet[static_cast<size_t>(y + 484) * sheetWidth + x + 828]) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(graphics.decodedSheet, 1);
    EXPECT_EQ(graphics.portraitsMade, 1);
}

TEST_F(PortraitsTest, WideTargetsAreCroppedByTheirBias) {
    // Product 9 (cell 0 of sheet 1, top 5, bias 0.5) at 153 x 72 reads rows
    // 5 + round(89 x 0.5) = 50 onwards; everything above is black.
    writeSheet("previews1.png", bandedSheet(50));
    // A 153 x 72 target needs 807 x 72 / 153 = 380 of the cell's 469 rows, which leaves 89 for the
    // bias to divide. Index 76 is the middle of the top row, nearest the black band.
    const auto cropped = target.texturePixels(graphics.portraitTexture(9, 153, 72));
    EXPECT_EQ(cropped[76], 0xFFFFFFFFu);
    // 384 x 224 is not wide enough to crop, so the black rows show.
    const auto whole = target.texturePixels(graphics.portraitTexture(9, 384, 224));
    // 384 / 224 = 1.714 is just below the cell's 807 / 469 = 1.721.
    EXPECT_EQ(whole[192], 0xFF000000u);

    // Product 16 (sheet 2, cell 2 with top 484, bias 0.92): from row 484 + 82.
    writeSheet("previews2.png", bandedSheet(566));
    target.clear();
    const auto low = target.texturePixels(graphics.portraitTexture(16, 153, 72));
    EXPECT_EQ(low[76], 0xFFFFFFFFu);
}

TEST_F(PortraitsTest, SharedCodesShareTextures) {
    writeSheet("previews4.png", patternSheet());
    // Products 2 and 4 are both code 41.
    SDL_Texture* squad = graphics.portraitTexture(2, 114, 66);
    EXPECT_EQ(graphics.portraitTexture(4, 114, 66), squad);
    EXPECT_EQ(graphics.portraitCache.count("portrait41_114x66"), 1u);
    EXPECT_EQ(graphics.portraitsMade, 1);
    graphics.portraitTexture(4, 153, 72);
    EXPECT_EQ(graphics.portraitsMade, 2);
}

TEST_F(PortraitsTest, OnlyOneSheetIsHeldDecoded) {
    writeSheet("previews1.png", patternSheet());
    writeSheet("previews2.png", patternSheet());
    graphics.portraitTexture(9, 114, 66);
    // While sheet 1 stays decoded its file is not read again.
    folder.asset("previews1.png", "damaged");
    // The new size misses the texture cache, so the portrait has to be made from the decoded
    // pixels.
    EXPECT_EQ(errorOf(9, 60, 30), "");
    EXPECT_EQ(errorOf(16, 114, 66), "");
    EXPECT_EQ(graphics.decodedSheet, 2);
    // Back to sheet 1: decoded again, from the damaged file.
    EXPECT_EQ(errorOf(9, 50, 20), "Invalid portrait sheet: previews1.png");
    // The failed load leaves sheet 2 as the one held.
    EXPECT_EQ(graphics.decodedSheet, 2);
}

TEST_F(PortraitsTest, DrawPortraitUsesThePrewarmedScale) {
    writeSheet("previews1.png", patternSheet());
    // With portraitScale still 0 the rect counts at its own size, and 50.2 becomes 50. With 2 it
    // is 100.4 x 60, so the key ends in 100x60.
    graphics.drawPortrait(9, {0, 0, 50.2f, 30});
    EXPECT_EQ(graphics.portraitCache.count("portrait10_50x30"), 1u);
    graphics.portraitScale = 2;
    graphics.drawPortrait(9, {0, 0, 50.2f, 30});
    EXPECT_EQ(graphics.portraitCache.count("portrait10_100x60"), 1u);
    EXPECT_EQ(testing::alphaOf(target.pixel(10, 10)), 255u);
}

}  // namespace
}  // namespace zerl
