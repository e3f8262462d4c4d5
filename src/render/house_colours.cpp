/*
 * Recolours SVG text for a house before it is rasterised, so one drawing can serve several houses.
 * colourArtSvg chooses the rules from the art key: unit and shuttle fills are shifted by their
 * channels, marker colours are swapped in unit, building and turret art, and other keys get an
 * ending tint, a plain swap or nothing. The channel rules run through rewriteFills, the swaps
 * through replaceAll. No state is kept between calls.
 */
#include <algorithm>
#include <cstdio>

#include "render/graphics.h"
#include "sim/entity.h"

namespace zerl {

namespace {

// Marker colours of vehicle, building and turret art and their replacement by house.
constexpr std::array<std::string_view, 3> markerColours{"#00ffff", "#0049db", "#000024"};
// Rows follow markerColours, columns the house. Column 1 repeats the markers, so house 1 keeps the
// drawn colours. No entry equals the marker of a later row; otherwise the swaps, made one after
// another, would recolour their own results.
constexpr std::array<std::array<uint32_t, 6>, 3> markerReplacements{{
    {0xFFB600, 0x00FFFF, 0xDBFF00, 0xFFDB56, 0x9200DB, 0xFFFFFF},
    {0xB60000, 0x0049DB, 0x00B600, 0xB66D00, 0x490092, 0x9292B6},
    {0x240000, 0x000024, 0x002400, 0x492400, 0x240024, 0x242449},
}};

// Ending tints by house 0..2.
constexpr std::array<uint32_t, 3> endingTints{0xFF2918, 0x2689FF, 0x4BE04B};

struct Rgb {
    int r, g, b;
};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The unit rule can push a channel past 255; it must not spill into the next.
uint32_t packClamped(Rgb c) {
    auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Every fill="#rrggbb" in turn; rule returns false to leave a colour as it is.
template <typename Rule>
std::string rewriteFills(std::string svg, Rule rule) {
    constexpr std::string_view marker = "fill=\"#";
    size_t at = svg.find(marker);
    while (at != std::string::npos) {
        const size_t hash = at + marker.size() - 1;
        // Six hex digits must follow the hash. A three-digit colour fails because its closing
        // quote is not a digit, and is left alone.
        if (svg.size() - hash > 6 && std::all_of(svg.begin() + hash + 1, svg.begin() + hash + 7, isHexDigit)) {
            const uint32_t value = static_cast<uint32_t>(std::stoul(svg.substr(hash + 1, 6), nullptr, 16));
            Rgb colour{static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 255), static_cast<int>(value & 255)};
            // Seven characters replace seven, so the positions after this one stay valid.
            if (rule(colour)) svg.replace(hash, 7, colourHex(packClamped(colour)));
        }
        at = svg.find(marker, hash + 1);
    }
    return svg;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string colourHex(uint32_t rgb) {
    char text[8];
    // Lower case matters: searches for colours in the SVG text are case-sensitive. The buffer
    // holds the hash, six digits and the terminator.
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text matches everywhere, and the loop would not end.
    if (from.empty()) return text;
    size_t at = text.find(from);
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    }
    return text;
}

std::string recolourUnitSvg(std::string svg, int house, bool isShuttle) {
    // The art is drawn in this house's colours, so that house needs no change.
    const int native = isShuttle ? Morvathen : Calverin;
    if (house == native || house < 0 || house >= houseCount) return svg;
    if (isShuttle) {
        return rewriteFills(std::move(svg), [house](Rgb& c) {
            // Only clearly red fills change. (200, 40, 30) becomes (30, 40, 200) for Calverin and
            // (40, 200, 30) for the others.
            if (!(c.r > c.g + 28 && c.r > c.b + 28)) return false;
            c = house == Calverin ? Rgb{c.b, c.g, c.r} : Rgb{c.g, c.r, c.b};
            return true;
        });
    }
    return rewriteFills(std::move(svg), [house](Rgb& c) {
        // Only bluish fills change; greys and warm colours stay as drawn.
        if (!(c.b - c.r >= 32 && c.g <= c.b + 12)) return false;
        // Raising red for greenish blues keeps light shades light after the channels are
        // exchanged. (0, 150, 200) gets r = 100 and turns into (200, 116, 100) for Morvathen.
        const int r = std::max(c.r, 2 * c.g - c.b);
        const int g = c.g;
        const int b = c.b;
        switch (house) {
        case Morvathen: c = {b, (g + 2 * r) / 3, r}; break;
        case Ilvex: c = {(r + g) / 2, b, r}; break;
        case Sodrin: c = {b, (2 * g + b) / 3, r}; break;
        case Emperor: c = {(r + 3 * b) / 4, r, b}; break;
        default: c = {(g + b) / 2, (g + b) / 2, b}; break;
        }
        return true;
    });
}

std::string tintEndingSvg(std::string svg, int house) {
    if (house < 0 || house >= static_cast<int>(endingTints.size())) return svg;
    const uint32_t tint = endingTints[static_cast<size_t>(house)];
    const int tr = static_cast<int>(tint >> 16);
    const int tg = static_cast<int>((tint >> 8) & 255);
    const int tb = static_cast<int>(tint & 255);
    return rewriteFills(std::move(svg), [=](Rgb& c) {
        if (!(c.r > c.b && c.r > c.g)) return false;
        // A third of the blue stays as a grey base and the rest of the red is spread by the tint.
        // (200, 50, 60) has base 20 and span 180, which gives (46, 116, 200) for house 1.
        const int base = c.b / 3;
        const int span = c.r - base;
        c = {base + span * tr / 255, base + span * tg / 255, base + span * tb / 255};
        return true;
    });
}

std::string colourArtSvg(std::string_view key, std::string svg, int house) {
    if (house < 0 || house >= houseCount) return svg;
    const bool unitArt = startsWith(key, "rom/unit");
    if (unitArt || key == "rom/shuttle") svg = recolourUnitSvg(std::move(svg), house, key == "rom/shuttle");
    if (unitArt || startsWith(key, "rom/building") || startsWith(key, "rom/turret")) {
        for (size_t m = 0; m < markerColours.size(); ++m) {
            svg = replaceAll(std::move(svg), markerColours[m], colourHex(markerReplacements[m][static_cast<size_t>(house)]));
        }
        return svg;
    }
    if (startsWith(key, "rom/")) return svg;
    if (key == "ending") return tintEndingSvg(std::move(svg), house);
    // The text replaced is house 1's own colour, so that house gets the art unchanged.
    return replaceAll(std::move(svg), "#367bd8", colourHex(houseColors[static_cast<size_t>(house)]));
}

}  // namespace zerl
