// The game's own terrain: every code the maps, the retiling of spice and the
// training draw has a sample, and the families read apart on screen.

#include <gtest/gtest.h>

#include <filesystem>

#include "render/terrain_fixture.h"
#include "render/terrain_rasterizer.h"

namespace zerl {
namespace {

using testing::channelOf;
using testing::meanColour;
using testing::uniformSignature;

// Runs on the built game data instead of a table written by the test, and skips where that data
// has not been built.
class TerrainContentTest : public ::testing::Test {
protected:
    const std::filesystem::path file = std::filesystem::path(QUESSAR_GAME_DIR) / "vectors" / "terrain.dat";
    void SetUp() override {
        // A skip leaves SetUp before the vector library is started, yet TearDown still runs. Both
        // therefore test for the same file, which keeps initialize and terminate paired.
        if (!std::filesystem::exists(file)) GTEST_SKIP() << "no built game data at " << file;
        ASSERT_TRUE(vg::initialize(0));
    }
    void TearDown() override {
        if (std::filesystem::exists(file)) vg::terminate();
    }

    // Averages a whole finished tile, scene plus land textures, so that single stones and grains
    // hardly move the result. The cell is fixed because details depend on it.
    uint32_t tileColour(TerrainRasterizer& terrain, uint8_t code) {
        std::vector<uint32_t> pixels = testing::drawTile(terrain, uniformSignature(code), {5, 6}, 96);
        terrain.applyLandTextures(pixels.data(), 96, uniformSignature(code), {5, 6}, 0);
        return meanColour(pixels);
    }
};

TEST_F(TerrainContentTest, EveryDrawnCodeHasATile) {
    TerrainRasterizer terrain(file);
    std::vector<int> codes = {126, 127, 143, 161, 162, 208};
    for (int c = 145; c <= 150; ++c) codes.push_back(c);
    for (int c = 176; c <= 207; ++c) codes.push_back(c);
    for (int code : codes) {
        EXPECT_TRUE(terrain.hasSample(code)) << code;
        TerrainSignature signature = uniformSignature(127);
        // Index 4 is the middle of the three by three neighbourhood: the code under test lies
        // surrounded by plain sand, so its transitions to sand are drawn too.
        signature[4] = uint8_t(code);
        std::vector<uint32_t> pixels = testing::drawTile(terrain, signature, {3, 3}, 96);
        ASSERT_EQ(pixels.size(), size_t(96 * 96)) << code;
        EXPECT_NO_THROW(terrain.applyLandTextures(pixels.data(), 96, signature, {3, 3}, 0)) << code;
        for (uint32_t p : pixels) ASSERT_EQ(p >> 24, 255u) << code;
    }
}

TEST_F(TerrainContentTest, FamiliesReadApart) {
    TerrainRasterizer terrain(file);
    const uint32_t sand = tileColour(terrain, 127);
    const uint32_t rock = tileColour(terrain, 143);
    const uint32_t thin = tileColour(terrain, 191);
    const uint32_t thick = tileColour(terrain, 207);
    auto brightness = [](uint32_t c) { return channelOf(c, 16) + channelOf(c, 8) + channelOf(c, 0); };
    auto redness = [](uint32_t c) { return channelOf(c, 16) - channelOf(c, 8); };
    // Brightness is the sum of three channels, so a gap of 90 means 30 levels per channel on
    // average.
    EXPECT_LT(brightness(rock), brightness(sand) - 90);
    EXPECT_GT(redness(thin), redness(sand) + 30);
    EXPECT_GT(redness(thick), redness(thin) + 10);
    EXPECT_LT(brightness(thick), brightness(thin));
    EXPECT_NE(tileColour(terrain, 147), sand);
}

}  // namespace
}  // namespace zerl
