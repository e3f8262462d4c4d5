/*
 * Turns strings into textures with ThorVG and draws them through SDL, keeping each raster so that
 * later frames only have to copy it. Wrapped text is first split into lines by code point count,
 * then each line goes back through the same draw call unwrapped, so both ways share one cache. A
 * raster is looked up under a key built from the text, colour, size, box and alignment, and is
 * made on the first miss.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "render/graphics.h"

namespace zerl {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string sixDecimals(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

}  // namespace

// Counts every byte except the UTF-8 continuation bytes 0x80 to 0xBF, so a two-byte letter such as
// C3 A9 counts once.
size_t codePointCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 || byte > 0xBF;
    }));
}

// Fills lines greedily and drops the original spacing and line breaks. With maxChars 5, "ab cd
// efg" gives "ab cd" (2 + 1 + 2) and then "efg". A word is never split: one longer than the limit
// gets a line to itself, and a limit of zero or less puts each word on its own line.
std::vector<std::string> wrapTextLines(std::string_view text, int maxChars) {
    std::vector<std::string> lines;
    size_t lineLength = 0;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        if (start == at) break;
        const std::string_view word = text.substr(start, at - start);
        const size_t length = codePointCount(word);
        if (!lines.empty() && lineLength + 1 + length <= static_cast<size_t>(std::max(maxChars, 0))) {
            lines.back() += ' ';
            lines.back() += word;
            lineLength += 1 + length;
        } else {
            lines.emplace_back(word);
            lineLength = length;
        }
    }
    return lines;
}

std::string textCacheKey(std::string_view text, uint32_t rgb, int px, float w, float h, float halign) {
    return std::string(text) + "|" + std::to_string(rgb) + "." + std::to_string(px) + ":" + sixDecimals(w) + "x" +
           sixDecimals(h) + ":" + sixDecimals(halign);
}

void Graphics::drawText(std::string_view text, const SDL_FRect& box, int px, uint32_t rgb, float halign, bool wrap) {
    if (text.empty() || px <= 0) return;
    if (wrap) {
        // The width per character is an estimate, not a measurement: at px 20 a box 160 wide
        // allows 160 / 15.2, so 10 characters.
        const int maxChars = static_cast<int>(box.w / (static_cast<float>(px) * 0.76f));
        const std::vector<std::string> lines = wrapTextLines(text, maxChars);
        const auto n = static_cast<float>(lines.size());
        // Lines shrink to fit the box height: three lines at px 20 in a box 60 high get 20 each,
        // not 27, and are drawn at px 16. The max keeps blank text, which has no lines, from
        // dividing by zero.
        const float lineH = std::min(box.h / std::max(n, 1.0f), static_cast<float>(px) * 1.35f);
        const float top = box.y + (box.h - n * lineH) / 2;
        const int linePx = std::min(static_cast<int>(lineH * 0.81f), px);
        for (size_t i = 0; i < lines.size(); ++i) {
            const SDL_FRect lineBox{box.x, top + static_cast<float>(i) * lineH, box.w, std::floor(lineH)};
            drawText(lines[i], lineBox, linePx, rgb, halign, false);
        }
        return;
    }

    const int width = static_cast<int>(box.w * uiScale);
    const int height = static_cast<int>(box.h * uiScale);
    if (width < 1 || height < 1) return;  // a box too small to show anything
    const std::string key = textCacheKey(text, rgb, px, box.w, box.h, halign);
    // This is a reference into the cache, so the assignment below fills the slot; if making the
    // raster throws, the slot stays null and the next call tries again.
    SDL_Texture*& texture = textCache[key];
    if (!texture) {
        vg::Text line;
        if (!line.font("game")) throw std::runtime_error("ThorVG rasterizer failed");
        line.size(static_cast<float>(px) * 0.75f * uiScale);
        line.fill(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
        line.text(text);
        line.layout(box.w * uiScale, box.h * uiScale);
        line.align(halign, 0.5f);
        texture = rasterizeToTexture(renderer, std::move(line), width, height, 0, nullptr, {}, {}, false);
    }
    SDL_RenderTexture(renderer, texture, nullptr, &box);
}

}  // namespace zerl
