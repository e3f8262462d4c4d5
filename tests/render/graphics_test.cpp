/*
 * Builds Graphics contexts over an art folder and a render target, then reads their public fields
 * to check construction, interface scale and cache flushes. Cache tests put tiny textures straight
 * into the maps, so no drawing is needed to reach a given state. Folder and target are declared
 * before the context, so the context is destroyed first, while its renderer still exists.
 */
#include "render/graphics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/resource_reader.h"
#include "render_fixture.h"

namespace zerl {
namespace {

using testing::ArtFolder;
using testing::RenderTarget;

SDL_Texture* makeTexture(SDL_Renderer* renderer) {
    const uint32_t pixel = 0xFFFFFFFF;
    return textureFromPixels(renderer, &pixel, 1, 1);
}

TEST(GraphicsTest, StartsWithTheInitialValues) {
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics(target.renderer(), folder.assets());
    EXPECT_EQ(graphics.renderer, target.renderer());
    EXPECT_EQ(graphics.assetsDir, folder.assets());
    EXPECT_EQ(graphics.prefetchColumn, -1);
    EXPECT_EQ(graphics.prefetchRow, -1);
    EXPECT_EQ(graphics.prefetchTick, -20);
    EXPECT_EQ(graphics.uiScale, 1.0f);
    EXPECT_EQ(graphics.viewHeight, 720.0f);
    EXPECT_EQ(graphics.portraitScale, 0.0f);
    EXPECT_EQ(graphics.decodedSheet, 0);
    // SDL's software renderer is named "software".
    EXPECT_FALSE(graphics.hardwareRenderer);
}

TEST(GraphicsTest, MissingTerrainOrFontEndsConstruction) {
    RenderTarget target;
    {
        ArtFolder folder;
        std::filesystem::remove(folder.vectors() / "terrain.dat");
        EXPECT_THROW(Graphics(target.renderer(), folder.assets()), std::runtime_error);
    }
    {
        // A new folder restores the file the first block removed, so one resource is absent at a
        // time.
        ArtFolder folder;
        std::filesystem::remove(folder.assets() / "font.ttf");
        try {
            Graphics graphics(target.renderer(), folder.assets());
            FAIL() << "a missing font.ttf must end construction";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Missing or empty resource"), std::string::npos) << e.what();
        }
    }
}

TEST(GraphicsTest, AFontThatDoesNotLoadFallsBackToASystemFont) {
    ArtFolder folder;
    // The file exists but holds no font, so this takes the fallback and not the missing-file
    // error. The machine running the test needs a system font that loads.
    folder.asset("font.ttf", "not a font");
    RenderTarget target;
    Graphics graphics(target.renderer(), folder.assets());
    graphics.drawText("ПРОБА", {0, 0, 100, 30}, 16, 0xFFFFFF, 0.5f, false);
    EXPECT_EQ(graphics.textCache.size(), 1u);
}

// Every font the reader offers is broken.
std::string brokenFonts(const std::filesystem::path& path, bool probe) {
    // The probe says yes even for a .ttf path that does not exist, so a font that is tried gets as
    // far as loading and fails there.
    if (path.extension() == ".ttf") return probe ? "1" : "broken";
    if (probe) return std::filesystem::exists(path) ? "1" : "";
    // The read below goes through the hook, so leaving it set would recurse without end. It is put
    // back once the real bytes are in.
    resourceReadHook = nullptr;
    std::string bytes = readGameResource(path);
    resourceReadHook = brokenFonts;
    return bytes;
}

TEST(GraphicsTest, NoLoadableFontGivesTheCyrillicFontError) {
    ArtFolder folder;
    RenderTarget target;
    resourceReadHook = brokenFonts;
    try {
        Graphics graphics(target.renderer(), folder.assets());
        // FAIL returns from the test at once, so the hook is cleared before it. A hook left set
        // would break the fonts of later tests.
        resourceReadHook = nullptr;
        FAIL() << "expected the font error";
    } catch (const std::runtime_error& e) {
        resourceReadHook = nullptr;
        EXPECT_STREQ(e.what(), "Cyrillic font missing. Put a TrueType font in assets/font.ttf.");
    }
    // The failed construction gave the vector library back: a new context works.
    Graphics graphics(target.renderer(), folder.assets());
    graphics.drawText("А", {0, 0, 20, 20}, 12, 0xFFFFFF, 0, false);
}

TEST(GraphicsTest, UiScaleFollowsTheSmallerRatioRoundedUp) {
    struct Case {
        int width, height;
        float scale;
    };
    // The scale is min(width / 1280, height / 720), rounded up and capped at 3: 1281 x 721 gives
    // 1.0008 and so 2, 2560 x 720 gives min(2, 1) = 1, and 5000 x 3000 gives 3.9, which stops at
    // 3.
    const Case cases[] = {
        {1280, 720, 1}, {1281, 721, 2}, {3840, 2160, 3}, {5000, 3000, 3}, {640, 360, 1}, {2560, 720, 1}, {1281, 720, 1},
    };
    ArtFolder folder;
    for (const Case& c : cases) {
        RenderTarget target(c.width, c.height);
        Graphics graphics(target.renderer(), folder.assets());
        graphics.updateUiScale();
        EXPECT_EQ(graphics.uiScale, c.scale) << c.width << " x " << c.height;
    }
}

TEST(GraphicsTest, ScaleChangeFlushesArtTextAndHiResTilesOnly) {
    ArtFolder folder;
    // One pixel over 1280 x 720 both ways moves the scale from its initial 1 to 2 on the first
    // update.
    RenderTarget target(1281, 721);
    Graphics graphics(target.renderer(), folder.assets());
    SDL_Renderer* r = target.renderer();
    graphics.artCache["a"] = makeTexture(r);
    graphics.textCache["t"] = makeTexture(r);
    graphics.hiResTiles[1].texture = makeTexture(r);
    graphics.loResTiles[1].texture = makeTexture(r);
    graphics.portraitCache["p"] = makeTexture(r);
    graphics.combatTextures[0] = makeTexture(r);
    graphics.prefetchColumn = 5;
    graphics.prefetchRow = 6;

    graphics.updateUiScale();
    EXPECT_EQ(graphics.uiScale, 2.0f);
    EXPECT_TRUE(graphics.artCache.empty());
    EXPECT_TRUE(graphics.textCache.empty());
    EXPECT_TRUE(graphics.hiResTiles.empty());
    EXPECT_EQ(graphics.loResTiles.size(), 1u);
    EXPECT_EQ(graphics.portraitCache.size(), 1u);
    EXPECT_NE(graphics.combatTextures[0], nullptr);
    EXPECT_EQ(graphics.prefetchColumn, -1);
    EXPECT_EQ(graphics.prefetchRow, -1);

    // The same scale again keeps everything.
    graphics.artCache["b"] = makeTexture(r);
    graphics.prefetchColumn = 3;
    graphics.updateUiScale();
    EXPECT_EQ(graphics.artCache.size(), 1u);
    EXPECT_EQ(graphics.prefetchColumn, 3);
}

TEST(GraphicsTest, TextCacheIsEmptiedOnlyAbove200Entries) {
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics(target.renderer(), folder.assets());
    // The first update keeps the entries, so the scale is not changing here and the count alone
    // decides: 200 stay, 201 are dropped.
    for (int i = 0; i < 200; ++i) graphics.textCache["line" + std::to_string(i)] = makeTexture(target.renderer());
    graphics.updateUiScale();
    EXPECT_EQ(graphics.textCache.size(), 200u);
    graphics.textCache["one more"] = nullptr;  // a failed line counts too
    graphics.updateUiScale();
    EXPECT_TRUE(graphics.textCache.empty());
}

TEST(GraphicsTest, FlushPortraitsKeepsTheDecodedSheetAndTheCount) {
    ArtFolder folder;
    RenderTarget target;
    Graphics graphics(target.renderer(), folder.assets());
    graphics.portraitCache["portrait10_1x1"] = makeTexture(target.renderer());
    graphics.portraitScale = 2;
    // No sheet is decoded here; the fields are set by hand to show that the flush leaves them.
    // Keeping the decoded pixels lets portraits of that sheet be made again without reading its
    // file.
    graphics.decodedSheet = 3;
    graphics.portraitsMade = 7;
    graphics.sheetPixels.assign(4, 0);
    graphics.artCache["a"] = makeTexture(target.renderer());

    graphics.flushPortraits();
    EXPECT_TRUE(graphics.portraitCache.empty());
    EXPECT_EQ(graphics.portraitScale, 0.0f);
    EXPECT_EQ(graphics.decodedSheet, 3);
    EXPECT_EQ(graphics.portraitsMade, 7);
    EXPECT_EQ(graphics.sheetPixels.size(), 4u);
    EXPECT_EQ(graphics.artCache.size(), 1u);
}

}  // namespace
}  // namespace zerl
