/*
 * Turns SVG or PNG art into SDL textures of an exact pixel size. A key is resolved to SVG text,
 * ThorVG draws it into a plain pixel buffer, and optional passes soften or mirror that buffer
 * before it is uploaded. Nothing touches the renderer until the upload, so the pixel functions
 * also work without one. Art requested by key is kept in a cache shared by the drawing calls,
 * while combat sheets take a separate path and get a new texture per call. Failures surface as
 * exceptions, not as null textures.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/resource_reader.h"
#include "render/graphics.h"

namespace zerl {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Rounding of canvas sizes to pixels: add a half and truncate.
int roundPixels(float value) { return static_cast<int>(value + 0.5f); }

// Larger pictures than this cannot be drawn by the software canvas.
constexpr int maxRasterSide = 32767;

[[noreturn]] void failRasterizer() { throw std::runtime_error("ThorVG rasterizer failed"); }

}  // namespace

// Each argument changes the picture, so each is part of the name: "beacon" at 51 by 51 for house 2
// gives "beacon_2_51x51", and flip 1 appends "_flip1".
std::string artCacheKey(std::string_view key, int width, int height, int house, int flip) {
    std::string cacheKey = std::string(key) + "_" + std::to_string(house) + "_" + std::to_string(width) + "x" +
                           std::to_string(height);
    if (flip != 0) cacheKey += "_flip" + std::to_string(flip);
    return cacheKey;
}

std::vector<uint32_t> rasterizePaint(vg::Paint paint, int width, int height) {
    // Must come before the buffer is sized, because a negative side cast to size_t would become an
    // enormous allocation.
    if (width < 1 || height < 1 || width > maxRasterSide || height > maxRasterSide) failRasterizer();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    vg::SwCanvas canvas;
    const auto w = static_cast<uint32_t>(width);
    const auto h = static_cast<uint32_t>(height);
    // The stride is counted in pixels, not bytes. The S format keeps colour unmultiplied by alpha,
    // which is what SDL_BLENDMODE_BLEND expects later.
    if (!canvas.target(pixels.data(), w, w, h, vg::ColorSpace::ARGB8888S)) failRasterizer();
    canvas.push(std::move(paint));
    // Drawing may still be running when draw returns; sync waits for it, so the buffer must not be
    // read or moved before that.
    if (!canvas.draw(true) || !canvas.sync()) failRasterizer();
    return pixels;
}

SDL_Texture* textureFromPixels(SDL_Renderer* renderer, const uint32_t* pixels, int width, int height) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) throw std::runtime_error(SDL_GetError());
    // The pitch is in bytes, four per pixel, so rows have to be packed without padding.
    if (!SDL_UpdateTexture(texture, nullptr, pixels, width * 4)) {
        // Copied first, since destroying the texture may replace SDL's error text.
        const std::string error = SDL_GetError();
        SDL_DestroyTexture(texture);
        throw std::runtime_error(error);
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    return texture;
}

SDL_Texture* rasterizeToTexture(SDL_Renderer* renderer, vg::Paint paint, int width, int height, int flip,
                                TerrainRasterizer* terrain, const TerrainSignature& signature, Cell cell,
                                bool softenRock) {
    const std::vector<uint32_t> pixels =
        rasterizePixels(std::move(paint), width, height, flip, terrain, signature, cell, softenRock);
    return textureFromPixels(renderer, pixels.data(), width, height);
}

std::vector<uint32_t> rasterizePixels(vg::Paint paint, int width, int height, int flip, TerrainRasterizer* terrain,
                                      const TerrainSignature& signature, Cell cell, bool softenRock) {
    // Land textures and softening come before mirroring, so a flipped picture carries their result
    // mirrored too. A null terrain skips the first pass and leaves signature and cell unused.
    std::vector<uint32_t> pixels = rasterizePaint(std::move(paint), width, height);
    if (terrain) terrain->applyLandTextures(pixels.data(), width, signature, cell, 0);
    if (softenRock) softenCragEdges(pixels.data(), width, height);
    const auto w = static_cast<size_t>(width);
    if (flip & 1) {
        for (int y = 0; y < height; ++y) std::reverse(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    }
    // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places and
    // row 2 stays. Flip 3 does both mirrors, a half turn.
    if (flip & 2) {
        for (int y = 0; y < height / 2; ++y) {
            std::swap_ranges(pixels.begin() + y * w, pixels.begin() + (y + 1) * w, pixels.begin() + (height - 1 - y) * w);
        }
    }
    return pixels;
}

void softenCragEdges(uint32_t* pixels, int w, int h) {
    if (w < 1 || h < 1) return;
    // Width of the faded rim in pixels: 20 for a picture 160 wide, and never below 2, which also
    // keeps the later division valid.
    const int fade = std::max(2, w / 8);
    std::vector<int> d(static_cast<size_t>(w) * static_cast<size_t>(h), fade);
    auto at = [w](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Border pixels count as outside. This fades the picture's rim and keeps the x - 1 and
            // y - 1 lookups below inside the buffer.
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (border || (pixels[at(x, y)] >> 24) < 100) {
                d[at(x, y)] = 0;
            } else {
                d[at(x, y)] = std::min({d[at(x, y)], d[at(x - 1, y)] + 1, d[at(x, y - 1)] + 1});
            }
        }
    }
    // The first sweep carried distances from the left and above; this one brings them from the
    // right and below. Each reads neighbours it has already finished, so the loop directions
    // matter.
    for (int y = h - 2; y >= 1; --y) {
        for (int x = w - 2; x >= 1; --x) {
            d[at(x, y)] = std::min({d[at(x, y)], d[at(x + 1, y)] + 1, d[at(x, y + 1)] + 1});
        }
    }
    for (size_t i = 0; i < d.size(); ++i) {
        const uint32_t p = pixels[i];
        const int a = static_cast<int>(p >> 24);
        const int r = static_cast<int>((p >> 16) & 255);
        const int g = static_cast<int>((p >> 8) & 255);
        const int b = static_cast<int>(p & 255);
        const float x = static_cast<float>(d[i]) / static_cast<float>(fade);
        // A smooth ramp from 0 at the edge to 1 at full fade depth. Opaque alpha 255 becomes 118
        // halfway in and 237 in the interior.
        const auto na = static_cast<uint32_t>((3 - 2 * x) * x * x * static_cast<float>(a) * 0.93f);
        // The mix cannot spill into the next channel: with r and g both 255 it gives 204 + 29 =
        // 233.
        const auto nr = static_cast<uint32_t>((7 * r + g) / 10 + 29);
        const auto ng = static_cast<uint32_t>((7 * g + r) / 10 + 14);
        const auto nb = static_cast<uint32_t>((7 * b + g) / 10 + 16);
        pixels[i] = (na << 24) | (nr << 16) | (ng << 8) | nb;
    }
}

std::vector<uint32_t> drawArtPixels(const std::filesystem::path& assetsDir, float uiScale, std::string_view key,
                                    int width, int height, int house, int flip) {
    const std::filesystem::path vectorsDir = assetsDir.parent_path() / "vectors";
    const auto findSvg = [&]() -> std::string {
        // Inlined art wins over the rules below, which run from special keys to the plain file
        // lookup, so a new special key belongs above the last return.
        if (std::string inlined = inlineArtSvg(key); !inlined.empty()) return inlined;
        if (key == "keycap") {
            return keycapSvg(static_cast<float>(width) / uiScale, static_cast<float>(height) / uiScale, house);
        }
        if (key.size() >= 15 && startsWith(key, "refinery-lights")) return refineryLightsSvg(key.back() - '0');
        // "fog6" gives 6. Digits must follow the prefix, or std::stoi throws.
        if (startsWith(key, "fog")) return fogSvg(std::stoi(std::string(key.substr(3))));
        if (startsWith(key, "rom/")) {
            return colourArtSvg(key, readGameResource(vectorsDir / (std::string(key.substr(4)) + ".svg")), house);
        }
        if (key == "ending") return colourArtSvg(key, readGameResource(vectorsDir / "orbit.svg"), house);
        return colourArtSvg(key, readGameResource(assetsDir / (std::string(key) + ".svg")), house);
    };
    const std::string svg = findSvg();

    vg::Picture picture;
    if (!picture.load(svg.data(), svg.size(), "svg", true)) throw std::runtime_error("SVG load failed: " + std::string(key));
    picture.size(static_cast<float>(width), static_cast<float>(height));
    return rasterizePixels(std::move(picture), width, height, flip, nullptr, {}, {}, startsWith(key, "rom/crag"));
}

// The cache keeps the returned texture, and later calls with the same arguments get the same
// pointer. Callers must not destroy it and must undo any colour or alpha modulation they set.
SDL_Texture* Graphics::artTexture(std::string_view key, int width, int height, int house, int flip) {
    const std::string cacheKey = artCacheKey(key, width, height, house, flip);
    // Made null before the work, so a failure leaves a null entry that the
    // next request rebuilds.
    SDL_Texture*& entry = artCache[cacheKey];
    if (entry) return entry;
    const std::vector<uint32_t> pixels = drawArtPixels(assetsDir, uiScale, key, width, height, house, flip);
    entry = textureFromPixels(renderer, pixels.data(), width, height);
    return entry;
}

void Graphics::drawArt(std::string_view key, const SDL_FRect& rect, int house, double angle) {
    const int width = roundPixels(rect.w * uiScale);
    const int height = roundPixels(rect.h * uiScale);
    if (width < 1 || height < 1) return;  // nothing to see
    SDL_Texture* texture = artTexture(key, width, height, house, 0);
    SDL_RenderTextureRotated(renderer, texture, nullptr, &rect, angle, nullptr, SDL_FLIP_NONE);
}

// Moves and grows the picture towards the canvas centre (640, 360). At zoom 0 it fills rect, at 1
// it is centred and doubled. With centre x 200 and width 100, zoom 0.5 gives 420 and 150. The
// texture is made at double size so that zooms up to 1 do not stretch it.
void Graphics::drawArtZoomed(std::string_view key, const SDL_FRect& rect, float zoom) {
    const int width = roundPixels(rect.w * 2 * uiScale);
    const int height = roundPixels(rect.h * 2 * uiScale);
    if (width < 1 || height < 1) return;
    SDL_Texture* texture = artTexture(key, width, height, 1, 0);
    const float cx = rect.x + rect.w / 2 + (640 - (rect.x + rect.w / 2)) * zoom;
    const float cy = rect.y + rect.h / 2 + (360 - (rect.y + rect.h / 2)) * zoom;
    const float w = rect.w * (1 + zoom);
    const float h = rect.h * (1 + zoom);
    const SDL_FRect target{cx - w / 2, cy - h / 2, w, h};
    SDL_RenderTexture(renderer, texture, nullptr, &target);
}

Pixels combatSheetPixels(const std::filesystem::path& assetsDir, std::string_view file, bool squareAndEven) {
    const std::string bytes = readGameResource(assetsDir / std::string(file));
    vg::Picture picture;
    float w = 0;
    float h = 0;
    // The order matters: the size is asked for after a successful load. The range test below also
    // rejects NaN, since its comparisons are then false.
    const bool loaded = !bytes.empty() && picture.load(bytes.data(), bytes.size(), "png", false) && picture.size(&w, &h);
    const auto inRange = [](float side) { return side >= 12 && side <= 4096; };
    if (!loaded || !inRange(w) || !inRange(h) || (squareAndEven && (w != h || static_cast<int>(w) % 2 != 0))) {
        throw std::runtime_error("Invalid combat texture: " + std::string(file));
    }
    Pixels sheet;
    sheet.width = static_cast<int>(w);
    sheet.height = static_cast<int>(h);
    sheet.data = rasterizePixels(std::move(picture), sheet.width, sheet.height, 0, nullptr, {}, {}, false);
    return sheet;
}

SDL_Texture* Graphics::loadCombatTexture(std::string_view file, bool squareAndEven) {
    const Pixels sheet = combatSheetPixels(assetsDir, file, squareAndEven);
    return textureFromPixels(renderer, sheet.data.data(), sheet.width, sheet.height);
}

}  // namespace zerl
