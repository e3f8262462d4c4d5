/*
 * Cuts product portraits out of large PNG sheets and scales them to an exact pixel size. A
 * product's code names a sheet and a cell; the sheet is decoded whole, the cell is cropped for
 * wide targets, and a two-pass Lanczos filter makes the pixels. Graphics keeps the finished
 * textures by code and size, and the pixels of one decoded sheet. Asking for portraits grouped by
 * sheet therefore saves decoding, since a change of sheet replaces those pixels.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/resource_reader.h"
#include "render/graphics.h"

namespace zerl {

namespace {

// Portrait cell code by ItemId 0..45: sheet × 10 + cell, 0 none.
constexpr std::array<int, 46> portraitCodes{
    33, 40, 41, 42, 41, 43, 0,  20, 21,                      // 0..8
    10, 11, 12, 13, 30, 31, 32, 22, 23,                      // 9..17
    0,  0,  0,  0,  0,  0,  0,  0,  0,                       // 18..26
    90, 90, 70, 91, 91, 63, 91, 71, 62, 80,                  // 27..36
    72, 73, 81, 100, 51, 52, 53, 82, 83,                     // 37..45
};

// file is not owned; it points at a literal or at the static names in sheetLayout.
struct SheetLayout {
    const char* file;
    int width;
    int height;
};

// Sheets 1..10.
SheetLayout sheetLayout(int sheet) {
    // Static, so that the pointers handed out below stay valid after the call.
    static const std::array<std::string, 9> previews = [] {
        std::array<std::string, 9> names;
        for (int s = 1; s <= 9; ++s) names[static_cast<size_t>(s - 1)] = "previews" + std::to_string(s) + ".png";
        return names;
    }();
    if (sheet == 10) return {"workshop.png", 1642, 958};
    if (sheet == 9) return {previews[8].c_str(), 1161, 1354};
    return {previews[static_cast<size_t>(sheet - 1)].c_str(), 1642, 958};
}

// Sheet 10 is a single picture, sheet 9 two stacked ones, the others 2 x 2, each inset from its
// neighbours. Cell 3 of a 2 x 2 sheet starts at (828, 484) and ends at (1635, 953), inside 1642 x
// 958.
SDL_Rect cellRect(int sheet, int cell) {
    if (sheet == 10) return {0, 0, 1642, 958};
    if (sheet == 9) return {5, cell * 677 + 4, 1151, 668};
    return {(cell % 2) * 821 + 7, (cell / 2) * 479 + 5, 807, 469};
}

int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

double sinc(double t) {
    const double x = M_PI * t;
    // The limit at zero is 1; dividing there would give NaN.
    return std::fabs(x) < 1e-8 ? 1.0 : std::sin(x) / x;
}

}  // namespace

int portraitCode(int product) {
    if (product < 0 || product >= static_cast<int>(portraitCodes.size())) return 0;
    return portraitCodes[static_cast<size_t>(product)];
}

// The share of the cut rows taken from the top: near 0 keeps the top of the picture, near 1 the
// bottom. Products with the same code must have the same bias, because the cache key holds the
// code and not the product.
float portraitCropBias(int product) {
    switch (product) {
    case 1:
    case 16: return 0.92f;
    case 3:
    case 5:
    case 12:
    case 32:
    case 36:
    case 38:
    case 42:
    case 43:
    case 45: return 0.08f;
    case 11:
    case 29:
    case 37:
    case 41: return 0.24f;
    default: return 0.5f;
    }
}

// For each of m output pixels, the source indices and weights that make it up, from n source
// pixels.
std::vector<std::vector<std::pair<int, float>>> lanczosWeights(int n, int m) {
    std::vector<std::vector<std::pair<int, float>>> weights(static_cast<size_t>(std::max(m, 0)));
    if (n < 1 || m < 1) return weights;
    const double scale = static_cast<double>(n) / m;
    // When shrinking, the filter widens with the scale so that source pixels are averaged instead
    // of skipped; when enlarging it keeps its natural width.
    const double support = std::max(scale, 1.0);
    const double radius = 2 * support;
    for (int j = 0; j < m; ++j) {
        // Aligns pixel centres rather than edges. From 8 pixels to 4 the scale is 2, so output 0
        // is centred on 0.5 and, with radius 4, uses sources 0 to 4.
        const double centre = (j + 0.5) * scale - 0.5;
        auto& taps = weights[static_cast<size_t>(j)];
        float sum = 0;
        for (int k = std::max(0, static_cast<int>(std::ceil(centre - radius))); k < centre + radius && k < n; ++k) {
            const double x = (k - centre) / support;
            const auto weight = static_cast<float>(sinc(x) * sinc(x / 2));
            taps.emplace_back(k, weight);
            sum += weight;
        }
        // Taps beyond the ends are dropped, so the rest are scaled to add up to 1; without this
        // the borders would change in brightness.
        if (sum != 0) {
            for (auto& tap : taps) tap.second /= sum;
        }
    }
    return weights;
}

std::vector<uint32_t> resampleLanczos(const std::vector<uint32_t>& sheetPixels, int sheetWidth, const SDL_Rect& source,
                                      int width, int height) {
    const int sheetHeight = sheetWidth > 0 ? static_cast<int>(sheetPixels.size() / static_cast<size_t>(sheetWidth)) : 0;
    // The loops below index without checks and rely on the source lying wholly inside the sheet.
    if (width < 1 || height < 1 || source.w < 1 || source.h < 1 || source.x < 0 || source.y < 0 ||
        source.x + source.w > sheetWidth || source.y + source.h > sheetHeight) {
        throw std::invalid_argument("Portrait source outside its sheet");
    }
    const auto columns = lanczosWeights(source.w, width);
    const auto rows = lanczosWeights(source.h, height);
    const auto w = static_cast<size_t>(width);

    // The source's channels as floats, once each rather than once per tap.
    const auto sourceWidth = static_cast<size_t>(source.w);
    std::vector<float> channels(sourceWidth * 3);
    // The horizontal pass stays in unrounded floats: the filter has negative weights, and clamping
    // overshoot here would alter the vertical pass.
    std::vector<float> pass(static_cast<size_t>(source.h) * w * 3, 0.0f);
    for (int r = 0; r < source.h; ++r) {
        const uint32_t* row = sheetPixels.data() + static_cast<size_t>(source.y + r) * static_cast<size_t>(sheetWidth) +
                              static_cast<size_t>(source.x);
        float* red = channels.data();
        float* green = red + sourceWidth;
        float* blue = green + sourceWidth;
        for (size_t x = 0; x < sourceWidth; ++x) {
            red[x] = static_cast<float>((row[x] >> 16) & 255);
            green[x] = static_cast<float>((row[x] >> 8) & 255);
            blue[x] = static_cast<float>(row[x] & 255);
        }
        for (size_t j = 0; j < w; ++j) {
            float r0 = 0, g0 = 0, b0 = 0;
            for (const auto& [k, weight] : columns[j]) {
                r0 += weight * red[k];
                g0 += weight * green[k];
                b0 += weight * blue[k];
            }
            float* out = &pass[(static_cast<size_t>(r) * w + j) * 3];
            out[0] = r0;
            out[1] = g0;
            out[2] = b0;
        }
    }

    // Each output row adds its taps' rows whole, in tap order, so every sum
    // is taken in the same order as tap by tap for each pixel.
    std::vector<uint32_t> pixels(w * static_cast<size_t>(height));
    std::vector<float> sums(w * 3);
    // Adds a half to round, and clamps before the cast because converting a negative float to
    // unsigned is undefined.
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    for (int i = 0; i < height; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (const auto& [k, weight] : rows[static_cast<size_t>(i)]) {
            const float* in = &pass[static_cast<size_t>(k) * w * 3];
            for (size_t t = 0; t < w * 3; ++t) sums[t] += weight * in[t];
        }
        for (size_t j = 0; j < w; ++j) {
            const float* sum = &sums[j * 3];
            // Portraits come out opaque; the sheet's alpha is not read.
            pixels[static_cast<size_t>(i) * w + j] =
                0xFF000000u | (channel(sum[0]) << 16) | (channel(sum[1]) << 8) | channel(sum[2]);
        }
    }
    return pixels;
}

std::string portraitCacheKey(int code, int width, int height) {
    return "portrait" + std::to_string(code) + "_" + std::to_string(width) + "x" + std::to_string(height);
}

std::vector<uint32_t> decodePortraitSheet(const std::filesystem::path& assetsDir, int sheet) {
    const SheetLayout layout = sheetLayout(sheet);
    const std::string bytes = readGameResource(assetsDir / layout.file);
    vg::Picture picture;
    float w = 0;
    float h = 0;
    // The cell rectangles are fixed in sheet pixels, so a sheet of another size is refused rather
    // than cut in the wrong places.
    if (bytes.empty() || !picture.load(bytes.data(), bytes.size(), "png", false) || !picture.size(&w, &h) ||
        w != static_cast<float>(layout.width) || h != static_cast<float>(layout.height)) {
        throw std::runtime_error("Invalid portrait sheet: " + std::string(layout.file));
    }
    return rasterizePaint(std::move(picture), layout.width, layout.height);
}

// The product must have a portrait, and sheetPixels must be the sheet its code names;
// portraitTexture sees to both before calling.
std::vector<uint32_t> portraitPixels(const std::vector<uint32_t>& sheetPixels, int product, int width, int height) {
    const int code = portraitCode(product);
    const int sheet = code / 10;
    SDL_Rect source = cellRect(sheet, code % 10);
    // Only targets wider than 2:1 are cropped; others stretch the whole cell. For 400 x 100 from
    // an 807 x 469 cell, 202 rows are kept, and a bias of 0.5 moves the start down 134 of the 267
    // cut. Past 2:1 the kept height is below the cell's on every sheet.
    if (2 * height < width) {
        const int croppedHeight = std::max(1, roundHalfUp(static_cast<double>(height) * source.w / width));
        source.y += roundHalfUp((source.h - croppedHeight) * static_cast<double>(portraitCropBias(product)));
        source.h = croppedHeight;
    }
    return resampleLanczos(sheetPixels, sheetLayout(sheet).width, source, width, height);
}

SDL_Texture* Graphics::portraitTexture(int product, int width, int height) {
    const int code = portraitCode(product);
    if (code == 0) throw std::runtime_error("No portrait for product " + std::to_string(product));
    const std::string key = portraitCacheKey(code, width, height);
    if (auto found = portraitCache.find(key); found != portraitCache.end() && found->second) return found->second;

    const int sheet = code / 10;
    // decodedSheet starts at 0, which no portrait uses, so the first request decodes.
    if (decodedSheet != sheet) {
        // Both change together, so a failed decode never pairs a number with other pixels.
        sheetPixels = decodePortraitSheet(assetsDir, sheet);
        decodedSheet = sheet;
    }
    const std::vector<uint32_t> pixels = portraitPixels(sheetPixels, product, width, height);
    SDL_Texture* texture = textureFromPixels(renderer, pixels.data(), width, height);
    // Stored only once everything has succeeded; an exception above leaves the cache as it was.
    portraitCache[key] = texture;
    ++portraitsMade;
    return texture;
}

void Graphics::drawPortrait(int product, const SDL_FRect& rect) {
    // A portraitScale other than 0 takes the place of the interface scale.
    const float scale = portraitScale != 0 ? portraitScale : uiScale;
    // The texture is made in real pixels while rect stays in canvas units: 100.2 units at scale
    // 1.5 gives 150 pixels. A rectangle that rounds to nothing is skipped, as the resampler would
    // throw on it.
    const int width = static_cast<int>(rect.w * scale + 0.5f);
    const int height = static_cast<int>(rect.h * scale + 0.5f);
    if (width < 1 || height < 1) return;
    SDL_RenderTexture(renderer, portraitTexture(product, width, height), nullptr, &rect);
}

}  // namespace zerl
