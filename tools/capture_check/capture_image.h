#pragma once
// Pictures the capture check reads and writes: the game's BMP captures and
// the PNG files of the approved copies and of the side-by-side reports.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zerl {

// Opaque 8-bit RGB pixels, row by row from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3) {}
    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3]; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
    }
};

// An uncompressed 24- or 32-bit BMP, top-down or bottom-up, plain or with
// channel masks; anything else, or a damaged file, throws a runtime error
// naming the file.
RgbImage readBmp(const std::filesystem::path& path);
// Parses BMP bytes already in memory; errors name `what`.
RgbImage decodeBmp(const std::vector<uint8_t>& bytes, const std::string& what);

// An 8-bit PNG of any colour type, flattened to RGB (alpha is dropped).
RgbImage readPng(const std::filesystem::path& path);
// An 8-bit RGB PNG; fast trades size for speed, for pictures that are
// looked at once.
void writePng(const std::filesystem::path& path, const RgbImage& image, bool fast);

}  // namespace zerl
