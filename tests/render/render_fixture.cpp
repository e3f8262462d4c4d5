/*
 * Makes the art files and the drawing surface that rendering tests need. PNG files are put
 * together byte by byte: rows of pixels or palette indices go through zlibStored, and chunk adds
 * the length and checksum to each part. ArtFolder writes such files to disk, and RenderTarget owns
 * a surface with a software renderer, from which the pixels are read back.
 */
#include "render_fixture.h"

#include "support/texture_pixels.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zerl::testing {

namespace {

// The CRC-32 that PNG chunks use, one bit at a time. 0u - (crc & 1) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(std::string& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>((v >> shift) & 255);
}

std::string chunk(std::string_view type, const std::string& body) {
    std::string out;
    putBigEndian(out, static_cast<uint32_t>(body.size()));
    // The checksum covers type and body, but the length above counts the body alone; IEND
    // therefore has length 0 and still a checksum.
    const std::string typed = std::string(type) + body;
    out += typed;
    putBigEndian(out, crc32(typed));
    return out;
}

// zlib framing around stored deflate blocks.
std::string zlibStored(const std::string& raw) {
    std::string out("\x78\x01", 2);
    size_t at = 0;
    // The length field has 16 bits, so a block holds at most 65535 bytes: 100000 bytes become
    // blocks of 65535 and 34465, the last one flagged 1. The loop runs at least once, so empty
    // input still gets its final block.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        out += static_cast<char>(at + n == raw.size() ? 1 : 0);
        out += static_cast<char>(n & 255);
        out += static_cast<char>(n >> 8);
        // The length is followed by its complement, both low byte first, unlike the checksum at
        // the end.
        out += static_cast<char>(~n & 255);
        out += static_cast<char>((~n >> 8) & 255);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which closes a zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

// A file that can't be opened gives an empty string, not an error.
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string encodePng(int width, int height, const std::vector<uint32_t>& argb) {
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // 8 bits per channel, colour type 6 for RGBA. The length is given because the zero bytes would
    // otherwise end the string early.
    header += std::string("\x08\x06\x00\x00\x00", 5);
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored unchanged.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // PNG wants red, green, blue, alpha: 0xFF405060 is written as 40 50 60 FF.
            raw += static_cast<char>((p >> 16) & 255);
            raw += static_cast<char>((p >> 8) & 255);
            raw += static_cast<char>(p & 255);
            raw += static_cast<char>(p >> 24);
        }
    }
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlibStored(raw)) +
           chunk("IEND", "");
}

std::string solidPng(int width, int height, uint32_t argb) {
    // One palette entry keeps even a full portrait sheet small.
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x03\x00\x00\x00", 5);
    const std::string palette{static_cast<char>((argb >> 16) & 255), static_cast<char>((argb >> 8) & 255),
                              static_cast<char>(argb & 255)};
    const std::string alpha(1, static_cast<char>(argb >> 24));
    // One filter byte and one index byte per pixel in each row. All zeros mean no filter and
    // palette entry 0 throughout.
    const std::string raw(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1), '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("PLTE", palette) +
           chunk("tRNS", alpha) + chunk("IDAT", zlibStored(raw)) + chunk("IEND", "");
}

std::string solidSvg(int width, int height, std::string_view fill) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\"><rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + std::string(fill) + "\"/></svg>";
}

ArtFolder::ArtFolder() {
    asset("font.ttf", readFile(dejaVuBold));
    vector("terrain.dat", "LAND1");
}

RenderTarget::RenderTarget(int width, int height) {
    surface_ = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw std::runtime_error(SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw std::runtime_error(SDL_GetError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    clear();
}

RenderTarget::~RenderTarget() {
    // The renderer draws into the surface, so it has to go first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_DestroySurface(surface_);
}

void RenderTarget::clear() const {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
}

uint32_t RenderTarget::pixel(int x, int y) const {
    // SDL queues draw calls; without the flush the surface could still lack the latest ones.
    SDL_FlushRenderer(renderer_);
    // The pitch is in bytes and may be more than four times the width, so the row is found in
    // bytes before the cast. Neither coordinate is checked against the surface.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
}

std::vector<uint32_t> RenderTarget::texturePixels(SDL_Texture* texture) const {
    return readTexturePixels(renderer_, texture);
}

}  // namespace zerl::testing

namespace zerl::testing {

void ArtFolder::clearCombatArt() const {
    // Alpha 0 throughout, so blending these sheets leaves the target as it was.
    const std::string sheet = solidPng(24, 24, 0x00000000);
    for (const char* name : {"craters", "paving", "impacts", "muzzles", "missiles", "trails", "sonic", "warheads"})
        asset(std::string(name) + ".png", sheet);
    asset("ruins.png", solidPng(1254, 1254, 0x00000000));
    for (const char* name : {"dust", "tread", "glow"}) asset(std::string(name) + ".svg", solidSvg(8, 8, "#808080"));
}

}  // namespace zerl::testing
