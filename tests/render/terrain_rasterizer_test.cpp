/*
 * Checks the terrain rasteriser from its input table to finished pixels, using small tables and
 * one-colour drawings made on the spot so that exact results can be worked out by hand. A table
 * goes through the constructor, a neighbourhood of nine codes selects the samples, buildTileScene
 * turns them into a vector scene, and applyLandTextures then blends the land drawings over the
 * pixels. Drawings are read only when textures are first needed, so tests of the table or the
 * scene can pass a folder that is never looked into. The vector library has to be running while
 * scenes or drawings are rendered, which the fixture sees to.
 */
#include "render/terrain_rasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "render/terrain_fixture.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::channelOf;
using testing::colourDistance;
using testing::drawTile;
using testing::drawTileScene;
using testing::sampleTable;
using testing::TempFolder;
using testing::uniformSample;
using testing::uniformSignature;

// Starts and stops the vector library around every test, so no test depends on what another one
// left running.
class TerrainRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vg::initialize(0)); }
    void TearDown() override { vg::terminate(); }
};

// Turns a throw into its message so that tests can compare the exact text. A call that does not
// throw fails such a comparison as well, and anything not derived from std::exception passes
// through to the test framework.
std::string thrownBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// ---- Reading terrain.dat

TEST_F(TerrainRasterizerTest, RefusesDamagedTables) {
    const std::string sand = uniformSample(0, 0, 30, 126);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // A record is one code byte followed by 1024 sample bytes. The wrong magic is followed by a
    // complete record, so only the magic can be the cause. The repeated 127 has another code in
    // between, so comparing neighbouring records would not find it. The last two cases end 24
    // bytes short and right after the code byte.
    const Case cases[] = {
        {"empty", "", "Missing or invalid vectors/terrain.dat"},
        {"short magic", "LAND", "Missing or invalid vectors/terrain.dat"},
        {"wrong magic", "LAND2" + std::string(1, char(127)) + sand, "Missing or invalid vectors/terrain.dat"},
        {"repeated code", sampleTable({{127, sand}, {143, sand}, {127, sand}}), "Invalid terrain sample table"},
        {"short last record", sampleTable({{127, sand}}) + char(143) + sand.substr(0, 1000),
         "Invalid terrain sample table"},
        {"code byte alone", sampleTable({{127, sand}}) + char(143), "Invalid terrain sample table"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrownBy([&] { TerrainRasterizer terrain(c.bytes, "."); }), c.error) << c.name;
    }
}

TEST_F(TerrainRasterizerTest, ReadsRecordsToTheEndOfTheFile) {
    // Codes 0 and 255 are the two ends of the code byte; 255 would be lost if the byte were read
    // as a signed char.
    const TerrainRasterizer terrain(sampleTable({{0, uniformSample(1, 2, 3, 4)}, {255, uniformSample(9, 8, 7, 6)}}),
                                    ".");
    EXPECT_TRUE(terrain.hasSample(0));
    EXPECT_TRUE(terrain.hasSample(255));
    EXPECT_FALSE(terrain.hasSample(127));
    EXPECT_EQ(terrain.sampleChannel(255, 15, 15, 3), 6);
    EXPECT_EQ(terrain.sampleChannel(0, 3, 7, 2), 3);
    // A code without a record reads as zero instead of throwing, so callers that need to know have
    // to ask hasSample.
    EXPECT_EQ(terrain.sampleChannel(127, 0, 0, 0), 0);
}

TEST_F(TerrainRasterizerTest, MissingFileGivesTheReadersError) {
    TempFolder folder;
    // The path form reads the file itself, and the error names only the file, not the folder it
    // was looked for in.
    EXPECT_EQ(thrownBy([&] { TerrainRasterizer terrain(folder.path() / "vectors" / "terrain.dat"); }),
              "Missing or empty resource: terrain.dat");
}

TEST_F(TerrainRasterizerTest, BloomAlwaysCopiesSand) {
    // The values change from cell to cell, unlike the flat 200 in the file's own record for 208,
    // so the comparison shows which of the two was kept. That record comes before the sand, so the
    // copy must not depend on sand having been read first.
    const std::string sand = testing::sampleBytes([](int c, int r, int k) { return uint8_t(c + 16 * r + k); });
    const TerrainRasterizer withBoth(sampleTable({{208, uniformSample(200, 200, 200, 200)}, {127, sand}}), ".");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(withBoth.sampleChannel(208, 5, 9, k), withBoth.sampleChannel(127, 5, 9, k));
    }
    EXPECT_TRUE(withBoth.hasSample(208));

    // Without sand the bloom has no sample either, whatever the file says.
    const TerrainRasterizer withoutSand(sampleTable({{208, uniformSample(200, 200, 200, 200)}}), ".");
    EXPECT_FALSE(withoutSand.hasSample(208));
    EXPECT_EQ(withoutSand.sampleChannel(208, 0, 0, 0), 0);
}

TEST_F(TerrainRasterizerTest, TileWithAnAbsentCodeIsUnknown) {
    // The magic alone is a valid table with no records: building the rasteriser succeeds, and only
    // asking for a tile fails.
    const TerrainRasterizer magicOnly(std::string("LAND1"), ".");
    EXPECT_EQ(thrownBy([&] { magicOnly.buildTileScene(uniformSignature(127), {0, 0}, 96); }), "Unknown terrain tile");

    const TerrainRasterizer sandOnly(sampleTable({{127, uniformSample(0, 0, 30, 126)}}), ".");
    // The same signature is first accepted with sand everywhere, so the later refusal can only
    // come from the one code that changes.
    TerrainSignature signature = uniformSignature(127);
    EXPECT_NO_THROW(sandOnly.buildTileScene(signature, {0, 0}, 96));
    signature[8] = 143;  // only a corner neighbour lacks a sample
    EXPECT_EQ(thrownBy([&] { sandOnly.buildTileScene(signature, {0, 0}, 96); }), "Unknown terrain tile");
}

// ---- The neighbourhood

TEST_F(TerrainRasterizerTest, NeighbourhoodClampsToTheMap) {
    const testing::CampaignFixture campaign;
    Game game = testing::makeGame(campaign.campaign(), 32);
    // Codes differ by 1 between columns and by 32 between rows, apart from the wrap at 200, so a
    // swapped or shifted neighbour shows up. Cell (5, 7) is index 7 * 32 + 5 = 229 and gets code
    // 29.
    for (int i = 0; i < 32 * 32; ++i) game.terrain[size_t(i)] = uint8_t(i % 200);
    auto code = [&](int x, int y) { return game.terrain[size_t(y * 32 + x)]; };

    // The nine codes run row by row from the top left, which puts the cell itself at index 4.
    EXPECT_EQ(terrainNeighbourhood(game, {5, 7}),
              (TerrainSignature{code(4, 6), code(5, 6), code(6, 6), code(4, 7), code(5, 7), code(6, 7), code(4, 8),
                                code(5, 8), code(6, 8)}));
    // Outside the map each coordinate is clamped by itself: (-1, -1) reads (0, 0), and (1, -1)
    // reads (1, 0).
    EXPECT_EQ(terrainNeighbourhood(game, {0, 0}),
              (TerrainSignature{code(0, 0), code(0, 0), code(1, 0), code(0, 0), code(0, 0), code(1, 0), code(0, 1),
                                code(0, 1), code(1, 1)}));
    EXPECT_EQ(terrainNeighbourhood(game, {31, 31}),
              (TerrainSignature{code(30, 30), code(31, 30), code(31, 30), code(30, 31), code(31, 31), code(31, 31),
                                code(30, 31), code(31, 31), code(31, 31)}));
}

// ---- The tile scene

// The colour most pixels of the tile have.
uint32_t commonColour(const std::vector<uint32_t>& pixels) {
    std::map<uint32_t, int> counts;
    // Alpha is dropped so the result compares directly with an 0xRRGGBB value.
    for (uint32_t p : pixels) ++counts[p & 0xFFFFFF];
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        // On a tie the lowest colour wins, because the map is walked in ascending order and an
        // equal count does not replace the best. That keeps the result repeatable.
        if (count > most) {
            best = colour;
            most = count;
        }
    }
    return best;
}

TEST_F(TerrainRasterizerTest, EvenSamplePaintsItsBaseColour) {
    struct Case {
        const char* name;
        uint8_t c0, c1, c2, c3;
        uint32_t colour;
    };
    // Channel 0 carries rock, channel 1 spice, channel 2 the sand bands and channel 3 the shading,
    // where 126 is neutral, lower is lighter and higher is darker. Each case moves one channel
    // away from plain sand. 183 and 250 give the same colour because no further band begins above
    // the last threshold.
    const Case cases[] = {
        {"below every threshold: plain sand", 0, 0, 10, 126, 0xFFE2A2},
        {"first sand band", 0, 0, 30, 126, 0xFBD286},
        {"at the last sand threshold", 0, 0, 183, 126, 0x76361A},
        {"above the last sand threshold", 0, 0, 250, 126, 0x76361A},
        {"rock", 100, 0, 0, 126, 0x87461C},
        {"spice", 0, 150, 0, 126, 0xD44F1C},
        {"light shading", 0, 0, 0, 80, 0xE3923B},
        {"dark shading", 0, 0, 0, 220, 0x140910},
    };
    for (const Case& c : cases) {
        const TerrainRasterizer terrain(sampleTable({{127, uniformSample(c.c0, c.c1, c.c2, c.c3)}}), ".");
        EXPECT_EQ(commonColour(drawTile(terrain, uniformSignature(127), {3, 4}, 96)), c.colour) << c.name;
    }
}

TEST_F(TerrainRasterizerTest, ContourBandCoversTheHigherSide) {
    // Channel 2 rising from left to right: light sand on the left, the dark
    // bands on the right, every pixel opaque.
    const TerrainRasterizer terrain(
        sampleTable({{127, testing::sampleBytes([](int c, int, int k) { return uint8_t(k == 2 ? c * 16 : k == 3 ? 126 : 0); })}}),
        ".");
    const std::vector<uint32_t> pixels = drawTile(terrain, uniformSignature(127), {0, 0}, 96);
    // A gap between two contour bands would show here as a pixel that is not fully opaque.
    for (uint32_t p : pixels) ASSERT_EQ(p >> 24, 255u);
    int leftSum = 0;
    int rightSum = 0;
    // Adds up green down one column on each side. The margin of 96 * 40 asks for a mean difference
    // of 40 levels per pixel. Both columns keep away from the tile's edges, where the ramp jumps
    // from 240 back to 0 because the neighbours have the same sample.
    for (int y = 0; y < 96; ++y) {
        leftSum += channelOf(pixels[size_t(y * 96 + 20)], 8);
        rightSum += channelOf(pixels[size_t(y * 96 + 76)], 8);
    }
    EXPECT_GT(leftSum, rightSum + 96 * 40);
}

TEST_F(TerrainRasterizerTest, SameCellAlwaysGetsTheSameTile) {
    // Some spice is needed here, since it brings out the details whose placing is compared.
    const TerrainRasterizer terrain(sampleTable({{127, uniformSample(0, 60, 30, 126)}}), ".");
    const TerrainSignature signature = uniformSignature(127);
    const std::vector<uint32_t> first = drawTile(terrain, signature, {7, 9}, 96);
    EXPECT_EQ(drawTile(terrain, signature, {7, 9}, 96), first);
    // The details are seeded by the cell, so another cell shows others.
    EXPECT_NE(drawTile(terrain, signature, {8, 9}, 96), first);
}

TEST_F(TerrainRasterizerTest, NeighbouringTilesDrawTheSameDetailsWhereTheyMeet) {
    // Spice everywhere strews stones over every tile; the scene of a tile drawn
    // on a larger canvas shows what it paints beyond its edge, which must be
    // what the neighbour paints on its own side of that edge.
    const TerrainRasterizer terrain(sampleTable({{127, uniformSample(0, 100, 30, 126)}}), ".");
    // Both tiles have the same codes all around, so their ground is alike and any difference at
    // the edge comes from the details.
    const TerrainSignature signature = uniformSignature(127);
    constexpr int size = 128;
    // One tile unit past the edge: a stone centred beyond two units is left
    // to the tile it lies in, and reaches back less than one.
    constexpr int strip = size / 32;
    struct Case {
        const char* name;
        Cell cell;
        int dx, dy;
    };
    const Case cases[] = {{"east", {10, 10}, 1, 0}, {"south", {10, 10}, 0, 1}, {"map corner east", {0, 0}, 1, 0}};
    for (const Case& c : cases) {
        // The canvas doubles only in the direction of the neighbour, and the scene is still laid
        // out for one tile of the given size.
        const int width = c.dx ? 2 * size : size;
        const int height = c.dy ? 2 * size : size;
        const std::vector<uint32_t> wide = drawTileScene(terrain, signature, c.cell, size, width, height);
        const std::vector<uint32_t> next = drawTile(terrain, signature, {c.cell.x + c.dx, c.cell.y + c.dy}, size);
        int worst = 0;
        int differing = 0;
        for (int a = 0; a < size; ++a) {
            for (int b = 0; b < strip; ++b) {
                // a runs along the shared edge and b away from it, so one pair of loops serves
                // both directions.
                const int x = c.dx ? b : a;
                const int y = c.dy ? b : a;
                // The neighbour's pixel (x, y) lies one tile further on in the wide picture. East
                // with x = 2, y = 3: index 3 * 256 + 2 + 128 = 898 here, against 3 * 128 + 2 = 386
                // in the neighbour's own tile.
                const uint32_t beyond = wide[size_t((y + c.dy * size) * width + x + c.dx * size)];
                const int d = colourDistance(beyond, next[size_t(y * size + x)]);
                worst = std::max(worst, d);
                // Differences of up to two levels are let through as rounding at antialiased
                // edges. Of the 128 * 4 = 512 compared pixels, two may differ by more.
                differing += d > 2;
            }
        }
        EXPECT_LE(differing, 2) << c.name << " (worst " << worst << ")";
    }
}

TEST_F(TerrainRasterizerTest, BloomAddsItsMound) {
    const TerrainRasterizer terrain(sampleTable({{127, uniformSample(0, 0, 30, 126)}}), ".");
    TerrainSignature signature = uniformSignature(127);
    const std::vector<uint32_t> sand = drawTile(terrain, signature, {4, 4}, 96);
    // Only the middle code changes. Bloom takes its sample from sand, so the ground stays the same
    // and the mound is the only difference.
    signature[4] = 208;
    const std::vector<uint32_t> bloom = drawTile(terrain, signature, {4, 4}, 96);
    // The mound's lit top (255, 213, 122) at tile point (15, 10).
    EXPECT_EQ(bloom[size_t(30 * 96 + 45)] & 0xFFFFFF, 0xFFD57Au);
    EXPECT_NE(sand[size_t(30 * 96 + 45)] & 0xFFFFFF, 0xFFD57Au);
    // Off the mound the two tiles are alike.
    EXPECT_EQ(bloom[size_t(90 * 96 + 90)], sand[size_t(90 * 96 + 90)]);
}

// ---- Land textures

uint32_t blendPixel(uint32_t a, uint32_t b, int w) {
    // Mixes in steps of 1/256, where w = 0 gives a, and rounds down in every channel. Red 128
    // mixed with 32 at w = 155 is (128 * 101 + 32 * 155) >> 8 = 69. Since each blend rounds, the
    // order in which blends are nested affects the exact values expected below.
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const int v = (channelOf(a, shift) * (256 - w) + channelOf(b, shift) * w) >> 8;
        out |= uint32_t(v) << shift;
    }
    return out;
}

// Adds a folder of land drawings to the running vector library. The four colours are far enough
// apart to tell from a result which drawings went into it and how strongly.
class LandTextureTest : public TerrainRasterizerTest {
protected:
    TempFolder folder;
    const std::array<std::string, 4> colours{"204060", "a08040", "e02010", "101010"};
    void writeDrawings() { testing::writeLandDrawings(folder, colours); }
    // Only remembers where the drawings are; they are not read until textures are loaded or
    // applied, so a test may still change the folder before that.
    TerrainRasterizer make(const std::string& sample) {
        return TerrainRasterizer(sampleTable({{127, sample}}), folder.path() / "vectors");
    }
};

TEST_F(LandTextureTest, ChecksTheExtent) {
    writeDrawings();
    TerrainRasterizer terrain = make(uniformSample(0, 0, 30, 126));
    struct Case {
        int size;
        int border;
        bool accepted;
    };
    // The block, size plus the border on both sides, must be 32 to 226 pixels wide, and the border
    // 0 or 1. 224 with border 1 is exactly 226 and passes, 226 with border 1 is 228 and fails.
    // Border 2 is refused although 96 + 4 would fit.
    const Case cases[] = {{31, 0, false}, {32, 0, true}, {226, 0, true}, {226, 1, false},
                          {224, 1, true}, {96, 2, false}, {96, -1, false}};
    for (const Case& c : cases) {
        // The buffer holds the whole block including its border. A negative border counts as 0
        // here, so the size calculation stays valid for the case that must be refused.
        std::vector<uint32_t> pixels(size_t((c.size + 2 * std::max(c.border, 0)) * (c.size + 2 * std::max(c.border, 0))),
                                     0xFF808080u);
        const TerrainSignature signature = uniformSignature(127);
        if (c.accepted) {
            EXPECT_NO_THROW(terrain.applyLandTextures(pixels.data(), c.size, signature, {1, 1}, c.border))
                << c.size << " border " << c.border;
        } else {
            EXPECT_THROW(terrain.applyLandTextures(pixels.data(), c.size, signature, {1, 1}, c.border),
                         std::invalid_argument)
                << c.size << " border " << c.border;
        }
    }
}

TEST_F(LandTextureTest, BlendsByTheSampleWeights) {
    writeDrawings();
    const uint32_t t0 = 0xFF204060, t1 = 0xFFA08040, t2 = 0xFFE02010, t3 = 0xFF101010;
    const uint32_t grey = 0xFF808080u;
    struct Case {
        const char* name;
        uint8_t c0, c1, c3;
        uint32_t expected;
    };
    // Drawing 0 is the base, channel 0 mixes in drawing 1 and channel 1 drawing 2, each with the
    // channel value as weight. Shading mixes in drawing 3 by three times the distance from 126:
    // 166 gives 40 * 3 = 120, and 0 gives 378, capped at 255. The result covers the tile with
    // weight 155, which full rock lowers by 31 to 124.
    const Case cases[] = {
        {"sand only", 0, 0, 126, blendPixel(grey, t0, 155)},
        {"full rock", 255, 0, 126, blendPixel(grey, blendPixel(t0, t1, 255), 155 - 31)},
        {"spice", 0, 128, 126, blendPixel(grey, blendPixel(t0, t2, 128), 155)},
        {"shading either way", 0, 0, 166, blendPixel(grey, blendPixel(t0, t3, 120), 155)},
        {"shading capped", 0, 0, 0, blendPixel(grey, blendPixel(t0, t3, 255), 155)},
    };
    for (const Case& c : cases) {
        TerrainRasterizer terrain = make(uniformSample(c.c0, c.c1, 30, c.c3));
        std::vector<uint32_t> pixels(96 * 96, grey);
        terrain.applyLandTextures(pixels.data(), 96, uniformSignature(127), {2, 3}, 0);
        // Sample and drawings are both uniform, so every pixel has to match exactly, those at the
        // tile's edges included.
        for (uint32_t p : pixels) ASSERT_EQ(p, c.expected) << c.name;
    }
}

TEST_F(LandTextureTest, BorderWidensTheBlock) {
    writeDrawings();
    TerrainRasterizer terrain = make(uniformSample(0, 0, 30, 126));
    // 98 is 96 plus one border pixel on each side. The first and last pixels are outer corners of
    // the block and would stay grey if the border were left out.
    std::vector<uint32_t> pixels(98 * 98, 0xFF808080u);
    terrain.applyLandTextures(pixels.data(), 96, uniformSignature(127), {2, 3}, 1);
    const uint32_t expected = blendPixel(0xFF808080u, 0xFF204060, 155);
    EXPECT_EQ(pixels.front(), expected);
    EXPECT_EQ(pixels.back(), expected);
}

TEST_F(LandTextureTest, CrossFadeJoinsTheTextureEdges) {
    // The drawing's last 144 units in another colour fade into its first ones,
    // so the texture's edge meets that colour where it wraps around.
    for (int t = 0; t < 4; ++t) folder.write("vectors/land" + std::to_string(t) + ".svg", testing::landSvg("000000", "ffffff"));
    TerrainRasterizer terrain = make(uniformSample(0, 0, 30, 126));
    // landTexture is read directly here, so the drawings have to be loaded first;
    // applyLandTextures would do that by itself.
    terrain.loadLandTextures();
    const std::vector<uint32_t>& texture = terrain.landTexture(0);
    // The drawing is 1168 units wide, and folding back the last 144 leaves 1024.
    ASSERT_EQ(texture.size(), size_t(1024 * 1024));
    auto at = [&](int x, int y) { return texture[size_t(y * 1024 + x)]; };
    // Each point keeps its other coordinate at or near 500, outside the 144 folded units, so only
    // one of the two fades acts on it.
    EXPECT_EQ(at(0, 500), 0xFFFFFFFFu);            // all folded colour
    EXPECT_EQ(at(1023, 500), 0xFF000000u);         // the drawing itself
    // 72 is half of 144, so white counts for 128 of 256 and 127 is left.
    EXPECT_EQ(at(72, 500) & 0xFF, 255u - 128u);    // half way
    EXPECT_EQ(at(500, 0), 0xFFFFFFFFu);
    EXPECT_EQ(at(500, 72) & 0xFF, 255u - 128u);
    EXPECT_EQ(at(500, 1023), 0xFF000000u);
    EXPECT_EQ(at(500, 500), 0xFF000000u);
}

TEST_F(LandTextureTest, RefusesMissingOrBrokenDrawings) {
    writeDrawings();
    // The file exists and has content, so reading it succeeds and the refusal comes from parsing
    // it. A file that is absent gives the reader's message instead, as checked further down.
    folder.write("vectors/land2.svg", "this is no drawing");
    TerrainRasterizer broken = make(uniformSample(0, 0, 30, 126));
    EXPECT_EQ(thrownBy([&] { broken.loadLandTextures(); }), "Missing or invalid landscape drawing");
    // A failed load must not leave the textures marked as loaded, or later calls would blend with
    // an incomplete set.
    EXPECT_FALSE(broken.landTexturesLoaded());

    std::filesystem::remove(folder.path() / "vectors" / "land3.svg");
    // Drawing 2 is made valid again, so the missing drawing 3 is the only thing left to fail.
    folder.write("vectors/land2.svg", testing::landSvg("ffffff"));
    // Both calls below use this one object, so the second also shows that a failed load is tried
    // again.
    TerrainRasterizer missing = make(uniformSample(0, 0, 30, 126));
    std::vector<uint32_t> pixels(96 * 96, 0);
    EXPECT_EQ(thrownBy([&] { missing.applyLandTextures(pixels.data(), 96, uniformSignature(127), {0, 0}, 0); }),
              "Missing or empty resource: land3.svg");
    // The drawings are built before the extent is checked.
    EXPECT_EQ(thrownBy([&] { missing.applyLandTextures(pixels.data(), 31, uniformSignature(127), {0, 0}, 0); }),
              "Missing or empty resource: land3.svg");
}

}  // namespace
}  // namespace zerl
