/*
 * Builds small pictures as SVG text, joining fixed path data with computed coordinates. The
 * functions share no changing state, so each result depends on the arguments alone. Larger
 * pictures are assembled from helpers: a keycap stacks chamfered outlines filled by two gradients,
 * the refinery lights repeat one lamp group, and a fog tile turns one set of curves to whichever
 * corners need them. Coordinates that may be fractional pass through svgNumber, while whole ones
 * use std::to_string.
 */
#include <algorithm>
#include <sstream>

#include "render/graphics.h"

namespace zerl {

namespace {

constexpr std::string_view svgNamespace = "http://www.w3.org/2000/svg";

// Styles 3 to 6 get a dark upper edge instead of a light one, and no line along the bottom.
bool isSunken(int style) { return style >= 3 && style <= 6; }

std::string inlineHeader(int w, int h) {
    const std::string width = std::to_string(w);
    const std::string height = std::to_string(h);
    return "<svg xmlns=\"" + std::string(svgNamespace) + "\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
}

std::string crosshairSvg(std::string_view path) {
    const std::string p(path);
    return inlineHeader(32, 32) +
           "<g fill='none' stroke-linejoin='round' stroke-linecap='round'><path stroke='#080a20' stroke-width='2' d='" +
           p + "'/><path stroke='#f7f5ff' stroke-width='0.94' d='" + p + "'/></g>\n</svg>\n";
}

std::string refineryLamp(int x, int y) {
    return "<g transform='translate(" + std::to_string(x) + " " + std::to_string(y) +
           ")'><circle r='4.4' fill='#ffb000' opacity='.23'/><circle r='3.1' fill='#ffae00'/>"
           "<circle r='2.35' fill='#fff083'/><circle r='1.85' fill='#fffff6'/></g>";
}

constexpr std::string_view fogColour = "#09080b";

}  // namespace

std::string svgNumber(double value) {
    std::ostringstream out;
    out << static_cast<float>(value);
    return out.str();
}

// x2='0' is needed because SVG defaults it to 100%, which would tilt the gradient. Without other
// units the gradient spans the bounding box of the shape that uses it, so it runs from that
// shape's top to its bottom.
std::string linearGradientSvg(std::string_view id, std::string_view top, std::string_view middle,
                              std::string_view bottom) {
    return "<linearGradient id='" + std::string(id) + "' x2='0' y2='1'><stop stop-color='" + std::string(top) +
           "'/><stop offset='.46' stop-color='" + std::string(middle) + "'/><stop offset='1' stop-color='" +
           std::string(bottom) + "'/></linearGradient>";
}

// Draws a rectangle with cut corners, moved inwards by inset. Here a is the length of the cut and
// b is where it ends, measured from the outer edge. With w 100, h 40, c 7.2 and inset 2.6, a is
// 5.9 and b is 8.5, so the top edge runs from 8.5 to 91.5 at y 2.6. Shortening the cut by half the
// inset keeps diagonal bands about as thick as straight ones. The inset must stay below 2c, or the
// cut has no length left.
std::string chamferPathSvg(float w, float h, float c, float inset, std::string_view fill) {
    const float x = inset;
    const float a = c - x / 2;
    const float b = a + x;
    auto n = [](float v) { return svgNumber(v); };
    return "<path fill='" + std::string(fill) + "' d='M" + n(b) + " " + n(x) + "H" + n(w - x - a) + "L" + n(w - x) +
           " " + n(b) + "V" + n(h - x - a) + "L" + n(w - x - a) + " " + n(h - x) + "H" + n(b) + "L" + n(x) + " " +
           n(h - x - a) + "V" + n(b) + "Z'/>";
}

std::string keycapSvg(float w, float h, int style) {
    // An unknown style is drawn as style 0, so from here on the default branches stand for known
    // styles: 0 and 4 for the rim, 0 for the surface.
    if (style < 0 || style > 6) style = 0;
    auto n = [](float v) { return svgNumber(v); };
    std::string svg = "<svg xmlns='" + std::string(svgNamespace) + "' width='" + n(w) + "' height='" + n(h) +
                      "' viewBox='0 0 " + n(w) + " " + n(h) + "'><defs>";
    switch (style) {
    case 1:
    case 2:
    case 3: svg += linearGradientSvg("rim", "#fff0bb", "#ecae4a", "#865124"); break;
    case 5: svg += linearGradientSvg("rim", "#d2fcb2", "#80c659", "#426e30"); break;
    case 6: svg += linearGradientSvg("rim", "#c7efff", "#69bfde", "#335580"); break;
    default: svg += linearGradientSvg("rim", "#b0ab9e", "#706f6a", "#37393f"); break;
    }
    switch (style) {
    case 1: svg += linearGradientSvg("surface", "#ffe292", "#efad4b", "#bd6f26"); break;
    case 2: svg += linearGradientSvg("surface", "#76502e", "#4f341e", "#30201b"); break;
    case 5:
    case 6: svg += linearGradientSvg("surface", "#1a232a", "#10161c", "#0b1017"); break;
    case 3:
    case 4: svg += linearGradientSvg("surface", "#090e14", "#151b22", "#20242c"); break;
    default: svg += linearGradientSvg("surface", "#404650", "#2a3039", "#191d25"); break;
    }
    svg += "</defs>";

    // The cut is 18% of the shorter side, at most 11: a 100 x 40 key gets 7.2, and the limit takes
    // over once the shorter side passes about 61.
    const float c = std::min(11.0f, std::min(w, h) * 0.18f);
    // Painted from back to front. Each smaller outline covers the middle of the one before, so
    // what stays visible is a dark border 1.35 wide, a rim of 1.25, a dark groove of 1 and then
    // the surface. Changing the order would hide the inner layers.
    svg += chamferPathSvg(w, h, c, 0, "#080b10");
    svg += chamferPathSvg(w, h, c, 1.35f, "url(#rim)");
    svg += chamferPathSvg(w, h, c, 2.6f, "#111318");
    svg += chamferPathSvg(w, h, c, 3.6f, "url(#surface)");

    const char* highlight = style == 1 ? "#fff0b8" : style == 2 ? "#ffd585" : isSunken(style) ? "#0a0c12" : "#60636b";
    // Follows the two upper cuts and the top edge just inside the surface. On a 100 x 40 key it
    // goes from (4.3, 9.2) to (9.2, 4.3), across to x 90.8 and down to (95.7, 9.2).
    svg += "<path fill='none' stroke='" + std::string(highlight) + "' stroke-width='1.1' d='M4.3 " + n(c + 2) + "L" +
           n(c + 2) + " 4.3H" + n(w - c - 2) + "L" + n(w - 4.3f) + " " + n(c + 2) + "'/>";
    if (w > 140 && !isSunken(style)) {
        const char* line = style == 1 ? "#a35718" : style == 2 ? "#d39b51" : "#555964";
        svg += "<path fill='none' stroke='" + std::string(line) + "' stroke-width='1' d='M13 " + n(h - 5) + "H" +
               n(w - 13) + "'/>";
    }
    svg += "</svg>";
    return svg;
}

// The state moves the lamps at x 76 and 84 towards the middle row: y 28 and 60 in state 0, 36 and
// 52 in state 1, and 44 in state 2, where the outer pair at 68 and 92 is left out.
std::string refineryLightsSvg(int state) {
    std::string svg = "<svg xmlns='" + std::string(svgNamespace) + "' width='96' height='64' viewBox='0 0 96 64'>";
    if (state == 0) {
        // Mirroring one triangle about (80, 44) gives all four corners.
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                svg += "<g transform='translate(80 44) scale(" + std::to_string(sx) + " " + std::to_string(sy) +
                       ")'><path d='M-15 -13H-9V-19Z' fill='#ffc000' stroke='#ffb000' stroke-width='0.45'/>"
                       "<path d='M-13.6 -13.6H-9.6V-17.6Z' fill='#fffac4'/></g>";
            }
        }
    }
    if (state != 2) {
        svg += refineryLamp(68, 44);
        svg += refineryLamp(92, 44);
    }
    for (int x : {76, 84}) {
        // Both formulas below reach 44 in state 2, so a single lamp is drawn there; two would
        // double the translucent halo.
        if (state == 2) {
            svg += refineryLamp(x, 44);
        } else {
            svg += refineryLamp(x, 28 + 8 * state);
            svg += refineryLamp(x, 60 - 8 * state);
        }
    }
    svg += "</svg>";
    return svg;
}

// Each turn maps (x, y) to (100 - y, x), a clockwise quarter turn of the tile: (0, 50) becomes
// (50, 0), then (100, 50). The double remainder also accepts negative corners, so -1 counts as 3.
// The trailing space lets results be joined directly into path data.
std::string rotateFogPoint(int corner, int x, int y) {
    for (int turn = 0; turn < ((corner % 4) + 4) % 4; ++turn) {
        const int turned = 100 - y;
        y = x;
        x = turned;
    }
    return std::to_string(x) + " " + std::to_string(y) + " ";
}

// Bits 0 to 3 of the mask mark the hidden corners, clockwise from the top left. Mask 0 leaves both
// paths empty, so nothing is painted.
std::string fogSvg(int mask) {
    std::string fill;
    std::string stroke;
    // With all corners hidden no run has a beginning, so the loop below would draw nothing; the
    // full square is written directly.
    if ((mask & 15) == 15) {
        fill = "M0 0H100V100H0Z";
    } else {
        auto hidden = [mask](int corner) { return (mask >> (corner & 3)) & 1; };
        for (int m = 0; m < 4; ++m) {
            // Starts a shape at a hidden corner whose predecessor is clear, so each run of
            // neighbours is drawn once, even across the wrap. Mask 9 (corners 0 and 3) is handled
            // at m = 3 with length 2, while mask 5 gives two separate runs of length 1.
            if (!hidden(m) || hidden(m + 3)) continue;
            const int length = !hidden(m + 1) ? 1 : hidden(m + 2) ? 3 : 2;
            auto p = [m](int x, int y) { return rotateFogPoint(m, x, y); };
            // Every curve starts and ends at the middle of a tile edge and meets it at a right
            // angle, so curves in adjoining tiles can continue smoothly. Keep this when changing
            // control points.
            std::string curve = "M" + p(0, 50) + "C";
            if (length == 1) curve += p(29, 50) + p(50, 27) + p(50, 0);
            if (length == 2) curve += p(39, 50) + p(64, 50) + p(100, 50);
            if (length == 3) curve += p(36, 50) + p(50, 65) + p(50, 100);
            stroke += curve;
            // The fill follows the curve, then returns through the run's corners from last to
            // first. Mask 3 goes from (0, 50) to (100, 50), then to (100, 0) and (0, 0), covering
            // the top half.
            fill += curve + "L";
            if (length == 3) fill += p(100, 100);
            if (length >= 2) fill += p(100, 0);
            fill += p(0, 0) + "Z";
        }
    }
    std::string svg = "<svg xmlns='" + std::string(svgNamespace) + "' width='100' height='100' viewBox='0 0 100 100'>";
    if (!stroke.empty()) {
        // Stacks 24 faint strokes from 72 down to 3 wide. They all overlap at the curve, adding up
        // to about 72% opacity, and thin out to 5% at 36 units away, which gives a soft edge
        // without a blur filter.
        for (int width = 72; width > 0; width -= 3) {
            svg += "<path fill='none' d='" + stroke + "' stroke='" + std::string(fogColour) + "' stroke-width='" +
                   std::to_string(width) + "' opacity='0.052'/>";
        }
    }
    svg += "<path fill='" + std::string(fogColour) + "' d='" + fill + "'/></svg>";
    return svg;
}

// An unknown key returns an empty string rather than an empty picture.
std::string inlineArtSvg(std::string_view key) {
    if (key == "menu-arrow") {
        return inlineHeader(32, 40) +
               "<path d=\"M2 2L30 24L19 25L25 36L16 39L11 28L2 36Z\" fill=\"#060911\" opacity=\".7\"/>\n"
               "<path d=\"M1 1L28 22L17 23L23 34L16 37L10 26L1 33Z\" fill=\"#fff1bc\" stroke=\"#111522\" "
               "stroke-width=\"2\" stroke-linejoin=\"round\"/>\n"
               "<path fill=\"#d78a34\" d=\"M4 7L22 20L13 21L19 33L17 34L11 22L4 27Z\"/>\n"
               "<path fill=\"#fff6d5\" d=\"M4 7L12 20L4 27Z\"/>\n"
               "<path fill=\"#713f27\" d=\"M6 11L19 19L12 20Z\"/>\n"
               "</svg>\n";
    }
    if (key == "mouse") {
        return inlineHeader(32, 42) +
               "<path d=\"M3 3L30 26L19 27L24 38L17 41L12 30L3 37Z\" fill=\"#060911\" opacity=\".66\"/>\n"
               "<path d=\"M1 1L28 24L16 25L22 36L15 39L10 28L1 35Z\" fill=\"#fffdf5\" stroke=\"#11101c\" "
               "stroke-width=\"2\" stroke-linejoin=\"round\"/>\n"
               "</svg>\n";
    }
    if (key == "aim") {
        // The ring is two half arcs because an SVG arc whose ends coincide draws nothing.
        return crosshairSvg(
            "M16 4a12 12 0 1 1 0 24a12 12 0 1 1 0 -24 M4 4l6 6M28 4l-6 6M4 28l6 -6M28 28l-6 -6M14 14l4 4M14 18l4 -4");
    }
    if (key == "pointer") return crosshairSvg("M4 13V4H13M19 4H28V13M28 19V28H19M13 28H4V19");
    return {};
}

}  // namespace zerl
