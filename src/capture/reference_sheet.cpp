// A comparison sheet of small reference pictures beside the products' own
// vector icons. The pictures are optional: without them the sheet is skipped.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/walkthrough.h"

namespace zerl {

namespace {

// Colours are packed as 0xRRGGBB, the same form the sheet builds from each picture's bytes;
// opacity goes to fillRect as a separate argument.
constexpr uint32_t sheetBackground = 0x151218;
constexpr uint32_t headGold = 0xFFD57A;
constexpr uint32_t nameCream = 0xFFEFD1;

// Neighbouring blocks work out their shared edge from the same expression, so rounding moves both
// sides together and leaves no gap or overlap between them.
float roundedEdge(float v) { return static_cast<float>(std::lround(v)); }

}  // namespace

void drawReferenceSheet(App& app, SDL_Surface* captureSurface, const std::filesystem::path& capturePath,
                        const std::vector<int>& items) {
    // A missing picture set is no fault; any other failed query is.
    if (!std::filesystem::exists("data/art/ref9.rgba")) return;

    Graphics& graphics = app.graphics;
    graphics.fillRect({0, 0, 1280, 720}, sheetBackground, 255);
    for (const float x0 : {0.0f, 640.0f}) {
        graphics.drawText("REFERENCE", {x0 + 50, 15, 250, 42}, 18, headGold, 0.5f, false);
        graphics.drawText("SVG", {x0 + 340, 15, 250, 42}, 18, headGold, 0.5f, false);
    }

    for (size_t n = 0; n < items.size(); ++n) {
        const int product = items[n];
        // Two columns, filled left to right: item 3 gets x0 = 640 and y0 = 280.
        const float x0 = static_cast<float>(n % 2) * 640.0f;
        const float y0 = static_cast<float>(n / 2) * 216.0f + 64.0f;

        std::ifstream file("data/art/ref" + std::to_string(product) + ".rgba", std::ios::binary);
        // Width and height are one byte each. get() returns -1 when the file did not open or has
        // ended, so the check below catches a missing file, an empty one and a zero size alike.
        const int w = file.get();
        const int h = file.get();
        if (w <= 0 || h <= 0) throw std::runtime_error("Missing reference");

        // The smaller ratio keeps the proportions inside a 240 by 156 box: a 60 by 52 picture gets
        // min(3, 4) = 3 and fills 180 by 156.
        const float s = std::min(156.0f / static_cast<float>(h), 240.0f / static_cast<float>(w));
        const float width = static_cast<float>(w) * s;
        const float height = static_cast<float>(h) * s;
        const float x = x0 + 175.0f - width / 2.0f;
        const float y = y0 + 78.0f - height / 2.0f;
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                unsigned char rgba[4];
                if (!file.read(reinterpret_cast<char*>(rgba), 4)) throw std::runtime_error("Truncated reference");
                // Skipped only after its four bytes are read, or the following pixels would be out
                // of step. Any other alpha is drawn fully opaque.
                if (rgba[3] == 0) continue;
                const float left = roundedEdge(x + static_cast<float>(j) * s);
                const float right = roundedEdge(x + static_cast<float>(j + 1) * s);
                const float top = roundedEdge(y + static_cast<float>(i) * s);
                const float bottom = roundedEdge(y + static_cast<float>(i + 1) * s);
                const uint32_t rgb = static_cast<uint32_t>(rgba[0]) * 65536u + static_cast<uint32_t>(rgba[1]) * 256u +
                                     static_cast<uint32_t>(rgba[2]);
                graphics.fillRect({left, top, right - left, bottom - top}, rgb, 255);
            }
        }
        // Shifted by 290, the distance between the two headings, so the icon is centred under SVG
        // as the picture is under REFERENCE.
        graphics.drawProductIcon(product, {x + 290.0f, y, width, height}, 1, 0);
        graphics.drawText(app.campaign.itemStats(product).name, {x0, y0 + 163, 640, 35}, 19,
                          nameCream, 0.5f, false);
    }

    SDL_RenderPresent(app.renderer);
    saveCaptureBmp(captureSurface, capturePath, false);
}

}  // namespace zerl
