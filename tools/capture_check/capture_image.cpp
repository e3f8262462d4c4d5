/*
 * Turns BMP and PNG files into RgbImage pixels, three bytes each in the order red, green, blue
 * with the top row first, and writes such images as PNG. BMP files are decoded here by hand:
 * readBmp loads the bytes and decodeBmp checks every size and offset before it touches a pixel, so
 * the byte readers below do no checks of their own. PNG goes through libpng's simplified
 * interface. Every failure is thrown as a std::runtime_error that starts with the file's name.
 */
#include "capture_image.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zerl {
namespace {

// The caller must have made sure that four bytes are there. Each byte is widened before its shift,
// since a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t readLe32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t readLe16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A channel of a BMP pixel: where its mask starts and how wide it is, so that
// masks of any width read as 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    uint8_t read(uint32_t pixel) const {
        if (mask == 0) return 0;
        const uint32_t value = (pixel & mask) >> shift;
        // Wider channels keep their top 8 bits: 1023 in 10 bits becomes 255.
        if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
        // Narrower channels are stretched with rounding, so that full scale reaches 255. In 5
        // bits, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
        const uint32_t top = (1u << bits) - 1;
        return static_cast<uint8_t>((value * 255 + top / 2) / top);
    }
};

Channel channelOf(uint32_t mask) {
    Channel c;
    c.mask = mask;
    // Without this return the search for the lowest set bit would never end. For 0x00FF0000 it
    // stops at shift 16, and the run of set bits is then 8 long.
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1u) == 0) ++c.shift;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0) ++c.bits;
    return c;
}

std::runtime_error bad(const std::string& what, const std::string& why) {
    return std::runtime_error(what + ": " + why);
}

}  // namespace

RgbImage decodeBmp(const std::vector<uint8_t>& b, const std::string& what) {
    // 54 bytes are the 14-byte file header and the smallest info header accepted, 40 bytes, so the
    // fixed fields read below all lie inside.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw bad(what, "not a BMP file");
    const uint32_t dataOffset = readLe32(b, 10);
    const uint32_t headerSize = readLe32(b, 14);
    // The sum is made in size_t, because a header size near 2^32 would wrap in 32 bits and pass.
    if (headerSize < 40 || 14 + static_cast<size_t>(headerSize) > b.size()) throw bad(what, "damaged BMP header");
    const int32_t width = static_cast<int32_t>(readLe32(b, 18));
    const int32_t rawHeight = static_cast<int32_t>(readLe32(b, 22));
    const uint16_t bitsPerPixel = readLe16(b, 28);
    const uint32_t compression = readLe32(b, 30);
    // These limits come before the height is negated, as the lowest int32_t has no positive
    // counterpart. They also bound the memory a damaged header can ask for.
    if (width <= 0 || rawHeight == 0 || width > 16384 || rawHeight > 16384 || rawHeight < -16384)
        throw bad(what, "unusable BMP size");
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) throw bad(what, "only 24- and 32-bit BMPs are read");

    // These masks serve 32-bit files without masks of their own, whose top byte is ignored. 24-bit
    // pixels are read byte by byte.
    Channel red = channelOf(0x00FF0000), green = channelOf(0x0000FF00), blue = channelOf(0x000000FF);
    if (compression == 3 || compression == 6) {
        // Channel masks sit in the header from version 2 on, else right after it.
        const size_t at = headerSize >= 52 ? 54 : 14 + static_cast<size_t>(headerSize);
        if (at + 12 > b.size()) throw bad(what, "damaged BMP channel masks");
        red = channelOf(readLe32(b, at));
        green = channelOf(readLe32(b, at + 4));
        blue = channelOf(readLe32(b, at + 8));
    } else if (compression != 0) {
        throw bad(what, "compressed BMPs are not read");
    }

    const size_t bytesPerPixel = bitsPerPixel / 8;
    const size_t stride = (static_cast<size_t>(width) * bytesPerPixel + 3) / 4 * 4;
    // The offset is compared first, since the unsigned subtraction would wrap if it lay past the
    // end. The last row must be there with its padding too.
    if (dataOffset > b.size() || (b.size() - dataOffset) / stride < static_cast<size_t>(height))
        throw bad(what, "truncated BMP pixels");

    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const size_t row = dataOffset + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const size_t at = row + static_cast<size_t>(x) * bytesPerPixel;
            uint8_t* out = image.at(x, y);
            if (bytesPerPixel == 3) {
                out[0] = b[at + 2];
                out[1] = b[at + 1];
                out[2] = b[at];
            } else {
                const uint32_t pixel = readLe32(b, at);
                out[0] = red.read(pixel);
                out[1] = green.read(pixel);
                out[2] = blue.read(pixel);
            }
        }
    }
    return image;
}

RgbImage readBmp(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw bad(path.string(), "cannot open");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decodeBmp(bytes, path.string());
}

RgbImage readPng(const std::filesystem::path& path) {
    png_image png{};
    // libpng refuses the structure unless the version is set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) throw bad(path.string(), png.message);
    // The size is checked while still unsigned, before the casts to int and the allocation. The
    // read has begun by now, so libpng's state must be freed before leaving.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        throw bad(path.string(), "unusable PNG size");
    }
    // Setting the format before the read is finished makes libpng convert grey, palette or 16-bit
    // files to 8-bit RGB.
    png.format = PNG_FORMAT_RGB;
    RgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A black background stands under any transparency the file has.
    const png_color background{0, 0, 0};
    // The row stride of 0 means rows packed without gaps, which is how the pixels are laid out.
    if (!png_image_finish_read(&png, &background, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        throw bad(path.string(), png.message);
    }
    return image;
}

void writePng(const std::filesystem::path& path, const RgbImage& image, bool fast) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // This trades a larger file for quicker writing; the pixels stay the same.
    if (fast) png.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        throw bad(path.string(), png.message);
}

}  // namespace zerl
