#pragma once
// Terrain sample tables and land drawings written by the tests, and a tile
// rasterised straight from the terrain rasteriser.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "render/terrain_rasterizer.h"
#include "render/vector.h"
#include "support/temp_folder.h"

namespace zerl::testing {

// Channel k of sample cell (column, row).
using SampleFunction = std::function<uint8_t(int column, int row, int k)>;

inline std::string sampleBytes(const SampleFunction& f) {
    std::string bytes(1024, '\0');
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            for (int k = 0; k < 4; ++k) bytes[size_t((r * 16 + c) * 4 + k)] = char(f(c, r, k));
        }
    }
    return bytes;
}

inline std::string uniformSample(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    const std::array<uint8_t, 4> channels{c0, c1, c2, c3};
    return sampleBytes([&](int, int, int k) { return channels[size_t(k)]; });
}

inline std::string sampleTable(const std::vector<std::pair<int, std::string>>& records) {
    std::string bytes = "LAND1";
    for (const auto& [code, sample] : records) bytes += char(code) + sample;
    return bytes;
}

// A land drawing of one colour (rrggbb) at the drawn size, with a second
// colour over the 144 units the game folds back.
inline std::string landSvg(const std::string& colour, const std::string& margin = "") {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1168" height="1168" viewBox="0 0 1168 1168">)";
    svg += R"(<rect width="1168" height="1168" fill="#)" + colour + R"("/>)";
    if (!margin.empty()) {
        svg += R"(<rect x="1024" width="144" height="1168" fill="#)" + margin + R"("/>)";
        svg += R"(<rect y="1024" width="1168" height="144" fill="#)" + margin + R"("/>)";
    }
    return svg + "</svg>";
}

inline void writeLandDrawings(const TempFolder& folder, const std::array<std::string, 4>& colours) {
    for (int t = 0; t < 4; ++t) folder.write("vectors/land" + std::to_string(t) + ".svg", landSvg(colours[size_t(t)]));
}

inline TerrainSignature uniformSignature(uint8_t code) {
    TerrainSignature signature;
    signature.fill(code);
    return signature;
}

// The tile scene drawn on a canvas of width x height pixels (a canvas larger
// than the tile shows what the scene paints beyond it).
inline std::vector<uint32_t> drawTileScene(const TerrainRasterizer& terrain, const TerrainSignature& signature,
                                           Cell cell, int size, int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    vg::SwCanvas canvas;
    if (!canvas.target(pixels.data(), uint32_t(width), uint32_t(width), uint32_t(height), vg::ColorSpace::ARGB8888S)) {
        return {};
    }
    canvas.push(terrain.buildTileScene(signature, cell, size));
    if (!canvas.draw(true) || !canvas.sync()) return {};
    return pixels;
}

inline std::vector<uint32_t> drawTile(const TerrainRasterizer& terrain, const TerrainSignature& signature, Cell cell,
                                      int size) {
    return drawTileScene(terrain, signature, cell, size, size, size);
}

inline int channelOf(uint32_t pixel, int shift) { return int((pixel >> shift) & 255); }

inline int colourDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(channelOf(a, shift) - channelOf(b, shift)));
    return most;
}

// Mean of each colour channel, 0xRRGGBB.
inline uint32_t meanColour(const std::vector<uint32_t>& pixels) {
    uint64_t sums[3] = {0, 0, 0};
    for (uint32_t p : pixels) {
        sums[0] += (p >> 16) & 255;
        sums[1] += (p >> 8) & 255;
        sums[2] += p & 255;
    }
    const uint64_t n = pixels.empty() ? 1 : pixels.size();
    return uint32_t((sums[0] / n) << 16 | (sums[1] / n) << 8 | (sums[2] / n));
}

}  // namespace zerl::testing
