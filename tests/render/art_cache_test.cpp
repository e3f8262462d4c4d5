/*
 * Checks how art names become textures, through the cache entries, error texts and pixels that
 * come out. Each fixture test writes small SVG or PNG files into its own art folder, asks Graphics
 * for a texture or a drawing, then reads the result back from a render target. Cache keys are
 * compared as literal strings, so a change to the key format breaks several tests at once. The
 * crag fade is tested both through Graphics and directly on pixel arrays.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "render/graphics.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::alphaOf;
using testing::ArtFolder;
using testing::RenderTarget;
using testing::rgbOf;

// A 4 x 2 picture: left half red, right half blue, the bottom-right cell green.
const std::string quadrantSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\" viewBox=\"0 0 4 2\">"
    "<rect width=\"2\" height=\"2\" fill=\"#ff0000\"/><rect x=\"2\" width=\"2\" height=\"1\" fill=\"#0000ff\"/>"
    "<rect x=\"2\" y=\"1\" width=\"2\" height=\"1\" fill=\"#00ff00\"/></svg>";

// Members are built in order and destroyed in reverse, so graphics must stay last: it takes the
// renderer and the asset path from the two before it. The constructor body writes the pictures
// once graphics exists, so they are read on request.
class ArtCacheTest : public ::testing::Test {
protected:
    ArtCacheTest() {
        folder.asset("quad.svg", quadrantSvg);
        folder.asset("badge.svg", testing::solidSvg(8, 8, "#367bd8"));
        folder.asset("broken.svg", "<svg this is not");
        folder.vector("crag2.svg", testing::solidSvg(32, 32, "#808080"));
        folder.vector("orbit.svg", testing::solidSvg(8, 8, "#c83c28"));
    }

    // Returns an empty string when nothing is thrown, so comparing with "" asserts success.
    std::string errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    ArtFolder folder;
    RenderTarget target;
    Graphics graphics{target.renderer(), folder.assets()};
};

// The house comes before the size in a key, and the flip is appended only when it is not 0. The
// repeated request must return the same pointer, which leaves four entries after five calls.
TEST_F(ArtCacheTest, CacheKeysTellSizeHouseAndFlipApart) {
    SDL_Texture* a = graphics.artTexture("quad", 8, 4, 1, 0);
    EXPECT_EQ(graphics.artTexture("quad", 8, 4, 1, 0), a);
    graphics.artTexture("quad", 16, 8, 1, 0);
    graphics.artTexture("quad", 8, 4, 0, 0);
    graphics.artTexture("quad", 8, 4, 1, 3);
    for (const char* key : {"quad_1_8x4", "quad_1_16x8", "quad_0_8x4", "quad_1_8x4_flip3"}) {
        EXPECT_EQ(graphics.artCache.count(key), 1u) << key;
    }
    EXPECT_EQ(graphics.artCache.size(), 4u);
}

TEST_F(ArtCacheTest, FlipsMirrorThePixels) {
    struct Case {
        int flip;
        uint32_t topLeft, topRight, bottomRight;
    };
    // Bit 1 of the flip mirrors left to right and bit 2 top to bottom. With flip 3 the green
    // bottom-right cell lands top left, and the red half moves to the right.
    const Case cases[] = {
        {0, 0xFF0000, 0x0000FF, 0x00FF00},
        {1, 0x0000FF, 0xFF0000, 0xFF0000},
        {2, 0xFF0000, 0x00FF00, 0x0000FF},
        {3, 0x00FF00, 0xFF0000, 0xFF0000},
    };
    for (const Case& c : cases) {
        target.clear();
        const auto pixels = target.texturePixels(graphics.artTexture("quad", 4, 2, 1, c.flip));
        // Rows are 4 pixels wide, so 3 ends the top row and 7 the bottom one.
        EXPECT_EQ(rgbOf(pixels[0]), c.topLeft) << c.flip;
        EXPECT_EQ(rgbOf(pixels[3]), c.topRight) << c.flip;
        EXPECT_EQ(rgbOf(pixels[7]), c.bottomRight) << c.flip;
    }
}

TEST_F(ArtCacheTest, AssetsTakeTheHouseColour) {
    const auto red = target.texturePixels(graphics.artTexture("badge", 8, 8, 0, 0));
    EXPECT_EQ(rgbOf(red[27]), 0xD94423u);
    const auto purple = target.texturePixels(graphics.artTexture("badge", 8, 8, 4, 0));
    EXPECT_EQ(rgbOf(purple[27]), 0xBB44C3u);
    const auto ending = target.texturePixels(graphics.artTexture("ending", 8, 8, 1, 0));
    EXPECT_EQ(rgbOf(ending[27]), 0x2871C8u);
}

TEST_F(ArtCacheTest, FailuresNameTheKeyAndLeaveANullEntry) {
    EXPECT_EQ(errorOf([&] { graphics.artTexture("broken", 8, 8, 1, 0); }), "SVG load failed: broken");
    // This has to come before the lookup below, because operator[] would itself insert a null
    // entry and hide a missing one.
    ASSERT_EQ(graphics.artCache.count("broken_1_8x8"), 1u);
    EXPECT_EQ(graphics.artCache["broken_1_8x8"], nullptr);
    // Mended on disk, the next request rebuilds it.
    folder.asset("broken.svg", testing::solidSvg(8, 8, "#ffffff"));
    // A null entry must count as a miss, or one failed load would block the key for good.
    EXPECT_NE(graphics.artTexture("broken", 8, 8, 1, 0), nullptr);

    EXPECT_NE(errorOf([&] { graphics.artTexture("rom/absent", 8, 8, 1, 0); }).find("Missing or empty resource"),
              std::string::npos);
    EXPECT_EQ(errorOf([&] { graphics.artTexture("quad", 0, 8, 1, 0); }), "ThorVG rasterizer failed");
}

TEST_F(ArtCacheTest, OnlyLongRefineryKeysAreGenerated) {
    // "refinery" alone is an asset file, so it must exist.
    EXPECT_NE(errorOf([&] { graphics.artTexture("refinery", 8, 8, 1, 0); }).find("refinery.svg"), std::string::npos);
    EXPECT_NO_THROW(graphics.artTexture("refinery-lights1", 96, 64, 1, 0));
}

TEST_F(ArtCacheTest, CragsFadeOutTowardsTheirEdges) {
    const auto crag = target.texturePixels(graphics.artTexture("rom/crag2", 32, 32, 1, 0));
    // Fade over max(2, 32 / 8) = 4 pixels: the border is clear, the middle at 0.93 alpha.
    EXPECT_EQ(alphaOf(crag[0]), 0u);
    // One pixel in from the top of a 4-pixel fade, t is 0.25. Smoothstep gives 0.0625 * 2.5 =
    // 0.156, and 0.156 * 255 * 0.93 truncates to alpha 37.
    EXPECT_EQ(alphaOf(crag[1 * 32 + 16]), static_cast<uint32_t>((3 - 2 * 0.25f) * 0.0625f * 255 * 0.93f));
    EXPECT_EQ(alphaOf(crag[16 * 32 + 16]), 237u);
    // Grey 128 comes out as (7 * 128 + 128) / 10 + 29 and so on.
    EXPECT_EQ(rgbOf(crag[16 * 32 + 16]), (131u << 16) | (116u << 8) | 118u);
}

TEST(SoftenCragEdgesTest, AlphaBelow100CountsAsOutside) {
    // 5 x 5, all opaque but the centre at alpha 99.
    std::vector<uint32_t> pixels(25, 0xFF000000);
    // 0x63 is 99, one below the threshold; index 12 is row 2, column 2.
    pixels[12] = 0x63000000;
    softenCragEdges(pixels.data(), 5, 5);
    // D = 2: the ring between border and centre is one step from both.
    EXPECT_EQ(alphaOf(pixels[12]), 0u);
    EXPECT_EQ(alphaOf(pixels[6]), static_cast<uint32_t>((3 - 2 * 0.5f) * 0.25f * 255 * 0.93f));
    std::vector<uint32_t> hundred(25, 0xFF000000);
    // 0x64 is 100 and counts as inside. The centre is then two steps from the border, past the
    // fade, and keeps its own alpha times 0.93, which is 93.
    hundred[12] = 0x64000000;
    softenCragEdges(hundred.data(), 5, 5);
    EXPECT_EQ(alphaOf(hundred[12]), static_cast<uint32_t>(100 * 0.93f));
}

TEST_F(ArtCacheTest, CombatTexturesAreCheckedForSize) {
    struct Case {
        int w, h;
        bool squareAndEven;
        bool accepted;
    };
    // The flag adds the square and even rules: 64 x 65 fails only with it set, and 63 x 63 is
    // square but odd. The sizes 12 and 4096 are accepted, while 11 and 4098 are refused even
    // without it.
    const Case cases[] = {
        {12, 12, true, true},   {11, 12, false, false}, {12, 11, false, false}, {64, 65, true, false},
        {63, 63, true, false},  {64, 65, false, true},  {64, 64, true, true},   {4096, 12, false, true},
        {4098, 12, false, false},
    };
    for (const Case& c : cases) {
        folder.asset("sheet.png", testing::solidPng(c.w, c.h, 0xFF336699));
        // A refused sheet throws out of the load, so the size checks run only for accepted ones.
        // The test destroys each loaded texture itself.
        const std::string error = errorOf([&] {
            SDL_Texture* texture = graphics.loadCombatTexture("sheet.png", c.squareAndEven);
            float w = 0, h = 0;
            SDL_GetTextureSize(texture, &w, &h);
            EXPECT_EQ(w, static_cast<float>(c.w));
            EXPECT_EQ(h, static_cast<float>(c.h));
            SDL_DestroyTexture(texture);
        });
        EXPECT_EQ(error, c.accepted ? "" : "Invalid combat texture: sheet.png") << c.w << " x " << c.h;
    }
    folder.asset("sheet.png", "not a png");
    EXPECT_EQ(errorOf([&] { graphics.loadCombatTexture("sheet.png", false); }), "Invalid combat texture: sheet.png");
}

TEST_F(ArtCacheTest, DrawArtZoomedMovesTowardsTheCanvasCentre) {
    folder.asset("white.svg", testing::solidSvg(8, 8, "#ffffff"));
    // Zoom 0 covers the rect itself.
    graphics.drawArtZoomed("white", {100, 100, 40, 20}, 0);
    EXPECT_EQ(alphaOf(target.pixel(101, 101)), 255u);
    EXPECT_EQ(alphaOf(target.pixel(99, 101)), 0u);
    // The rect ends at x = 140, so 141 lies just outside it.
    EXPECT_EQ(alphaOf(target.pixel(139 + 2, 101)), 0u);
    // Rasterised at twice the rect's pixels, in house 1.
    EXPECT_EQ(graphics.artCache.count("white_1_80x40"), 1u);
    target.clear();
    // Zoom 1: twice as large, centred on (640, 360).
    graphics.drawArtZoomed("white", {100, 100, 40, 20}, 1);
    // The 40 x 20 rect becomes 80 x 40, covering x 600 to 680 and y 340 to 380. The first two
    // probes lie inside, the last two just past the left and top edges.
    EXPECT_EQ(alphaOf(target.pixel(641, 361)), 255u);
    EXPECT_EQ(alphaOf(target.pixel(601, 341)), 255u);
    EXPECT_EQ(alphaOf(target.pixel(598, 361)), 0u);
    EXPECT_EQ(alphaOf(target.pixel(641, 338)), 0u);
}

TEST_F(ArtCacheTest, DrawArtRoundsToPixelsAtTheUiScale) {
    graphics.uiScale = 2;
    // At scale 2 the sides are 20.6 and 10.4 pixels, which round to 21 and 10; truncating would
    // give 20 for the width.
    graphics.drawArt("quad", {0, 0, 10.3f, 5.2f}, 2, 0);
    EXPECT_EQ(graphics.artCache.count("quad_2_21x10"), 1u);
}

}  // namespace
}  // namespace zerl
