#pragma once
// Terrain samples and the tile rasteriser. Every terrain code has a 16 x 16
// sample of four channel bytes; a cell's tile is drawn from the samples of its
// 3 x 3 neighbourhood, so neighbouring tiles join without seams.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "render/vector.h"
#include "sim/cells.h"

namespace zerl {

struct Game;

// The 9 terrain codes of a cell's 3 x 3 neighbourhood, top row first.
using TerrainSignature = std::array<uint8_t, 9>;

// The four land textures, 1024 x 1024 ARGB each.
using LandTextures = std::array<std::vector<uint32_t>, 4>;

// Coordinates outside the map are clamped to its edge.
TerrainSignature terrainNeighbourhood(const Game& game, Cell cell);

class TerrainRasterizer {
public:
    static constexpr int sampleBytes = 1024;  // 16 rows x 16 columns x 4 channels
    static constexpr int landSize = 1024;     // pixels per side of a land texture

    // Reads the file whole through the resource reader; the land drawings are
    // later read from the same folder.
    explicit TerrainRasterizer(const std::filesystem::path& path);
    // The file's bytes as they would be read from the folder.
    TerrainRasterizer(std::string_view bytes, std::filesystem::path folder);

    // The tile at size x size pixels; the caller rasterises it.
    vg::Scene buildTileScene(const TerrainSignature& signature, Cell cell, int size) const;
    // Blends the land textures into rasterised tile pixels (size + 2 x border
    // pixels per row and per column), making them first when there are none.
    void applyLandTextures(uint32_t* pixels, int size, const TerrainSignature& signature, Cell cell, int border);
    // The same blend with the given land textures; it changes nothing here, so
    // worker threads may call it at once.
    void blendLandTextures(const LandTextures& land, uint32_t* pixels, int size, const TerrainSignature& signature,
                           Cell cell, int border) const;
    // The tile's finished pixels, rasterised and blended.
    std::vector<uint32_t> tilePixels(const LandTextures& land, const TerrainSignature& signature, Cell cell,
                                     int size) const;
    void loadLandTextures();
    // Land texture t drawn from its drawing; changes nothing here.
    std::vector<uint32_t> drawLandTexture(int t) const;
    void setLandTextures(std::shared_ptr<const LandTextures> made) { landTextures = std::move(made); }
    // Null until made.
    const std::shared_ptr<const LandTextures>& landTextureSet() const { return landTextures; }

    bool hasSample(int code) const { return code >= 0 && code < 256 && present[code]; }
    // Channel k of sample cell (column, row) of the code.
    uint8_t sampleChannel(int code, int column, int row, int k) const {
        return samples[static_cast<size_t>(code) * sampleBytes + (row * 16 + column) * 4 + k];
    }
    bool landTexturesLoaded() const { return landTextures != nullptr; }
    // Land texture t, 1024 x 1024 ARGB; made on the first tile.
    const std::vector<uint32_t>& landTexture(int t) const { return (*landTextures)[size_t(t)]; }

private:
    void parse(std::string_view bytes);

    std::vector<uint8_t> samples;                 // 256 x 1024, zero for absent codes
    std::filesystem::path folder;                 // where terrain.dat and the land drawings are
    std::shared_ptr<const LandTextures> landTextures;  // null until needed; never changed once made
    std::array<bool, 256> present{};
};

}  // namespace zerl
