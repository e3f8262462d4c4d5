/*
 * Turns the terrain codes of a cell and its eight neighbours into a square tile of pixels. The
 * sample table is parsed on construction; for each tile its samples are joined into a patchwork,
 * smoothed into four planes, traced into contour bands and covered with scattered details, and the
 * resulting scene is rasterized and mixed with four repeating land textures. Samples reach into
 * the neighbours, and both the random seeds and the texture positions come from map coordinates,
 * so that adjacent tiles continue one another. The textures are loaded at the first
 * applyLandTextures call, while tilePixels works with a set that the caller passes in.
 */
#include "render/terrain_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "data/resource_reader.h"
#include "render/graphics.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr int planeSide = 22;  // smoothed planes: 20 x 20 interior and a zero border
constexpr int sourceSide = 24;  // patchwork cells 12..35
using Plane = std::array<std::array<float, planeSide>, planeSide>;  // [row j][column i]
using Planes = std::array<Plane, 4>;

struct Band {
    int threshold;
    uint32_t colour;  // 0xRRGGBB
};

// One channel drawn as stacked height bands. Thresholds must ascend, because the painting order
// and the choice of the base band in buildTileScene rely on it, and they must be above zero for
// contours to close. Entries from bandCount on are unused.
struct ContourLayer {
    int channel;
    bool inverted;
    std::array<Band, 8> bands;
    int bandCount;
    // How far the curve's control points are pulled towards each contour vertex: 0 would give
    // straight lines, 1 puts both control points on the vertex.
    float tension;
};

// Painted in this order over the sand base.
constexpr ContourLayer contourLayers[5] = {
    {2, false, {{{22, 0xFBD286}, {42, 0xF3C575}, {54, 0xE9B564}, {74, 0xDEA157}, {92, 0xC48540}, {121, 0xAC692E},
                 {150, 0x924E21}, {183, 0x76361A}}}, 8, 0.63f},
    {1, false, {{{12, 0xE8A454}, {32, 0xE59341}, {52, 0xE58332}, {74, 0xE06F29}, {108, 0xD86020}, {147, 0xD44F1C},
                 {192, 0xC7471B}, {226, 0xBD3C15}}}, 8, 0.69f},
    {0, false, {{{27, 0xD99C53}, {55, 0xB87335}, {90, 0x87461C}, {114, 0x653115}, {136, 0x9A5621}, {158, 0xB57130},
                 {184, 0xA26429}, {210, 0x975A23}}}, 8, 0.89f},
    {3, true, {{{137, 0xA46228}, {145, 0xC28138}, {159, 0xE3923B}, {175, 0xFFCE70}}}, 4, 0.86f},
    {3, false, {{{136, 0x804319}, {148, 0x693117}, {161, 0x4B2014}, {176, 0x371510}, {195, 0x240D0C},
                 {216, 0x140910}}}, 6, 0.86f},
};

vg::Shape filledShape(uint32_t rgb, uint8_t alpha = 255) {
    vg::Shape shape;
    shape.fill(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha);
    return shape;
}

vg::Shape tileRectangle(uint32_t rgb) {
    vg::Shape shape = filledShape(rgb);
    // Reaches 2 units beyond the 32-unit tile on all sides, so the rectangle's own edge lies
    // outside the picture.
    shape.appendRect(-2, -2, 36, 36);
    return shape;
}

// Smooths with the weights 1 2 1 in both directions, which add up to 16. Plane index j reads
// source rows j to j + 2, that is 1..22, so the 24 source rows suffice without edge handling. The
// outermost ring of each plane stays zero.
Planes smoothChannelGrid(const uint8_t (&source)[sourceSide][sourceSide][4]) {
    static constexpr int kernel[3] = {1, 2, 1};
    Planes planes{};
    for (int j = 1; j <= 20; ++j) {
        for (int i = 1; i <= 20; ++i) {
            for (int k = 0; k < 4; ++k) {
                int sum = 0;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        sum += kernel[dr + 1] * kernel[dc + 1] * source[j + 1 + dr][i + 1 + dc][k];
                    }
                }
                planes[k][j][i] = float(sum) / 16.0f;
            }
        }
    }
    return planes;
}

struct Point {
    float x = 0;
    float y = 0;
};

// Samples are 2 units apart and sit in the middle of their square. Index 3 is the tile's first own
// sample, at 2 * 3 - 5 = 1, and the interior 1..20 spans -3..35, a little more than the tile.
Point gridPoint(int i, int j) { return {float(2 * i - 5), float(2 * j - 5)}; }

// Traces the line where the plane crosses the threshold, by marching squares. The first pass finds
// the crossing points on the grid edges and links them within each square; the second walks the
// links and draws each closed loop as a smooth curve. All loops go into one shape.
void addContourBand(vg::Scene& scene, const Plane& plane, float threshold, uint32_t colour, float tension) {
    struct Edge {
        Point point;
        int links[2] = {-1, -1};
    };
    // Horizontal edge (i, j)-(i + 1, j) at 2 x (22j + i), vertical (i, j)-(i, j + 1) one after it.
    static constexpr int edgeCount = 2 * planeSide * planeSide;
    // The zero ring keeps the outermost edges uncrossed for a positive threshold, so each crossed
    // edge belongs to two squares and receives one link from either.
    std::array<Edge, edgeCount> edges{};
    auto horizontal = [](int i, int j) { return 2 * (planeSide * j + i); };
    auto vertical = [](int i, int j) { return 2 * (planeSide * j + i) + 1; };
    auto link = [&](int a, int b) {
        (edges[a].links[0] < 0 ? edges[a].links[0] : edges[a].links[1]) = b;
        (edges[b].links[0] < 0 ? edges[b].links[0] : edges[b].links[1]) = a;
    };

    for (int j = 0; j + 1 < planeSide; ++j) {
        for (int i = 0; i + 1 < planeSide; ++i) {
            const int ci[4] = {i, i + 1, i + 1, i};  // TL, TR, BR, BL
            const int cj[4] = {j, j, j + 1, j + 1};
            float value[4];
            for (int n = 0; n < 4; ++n) value[n] = plane[cj[n]][ci[n]];
            const int edgeIds[4] = {horizontal(i, j), vertical(i + 1, j), horizontal(i, j + 1), vertical(i, j)};
            bool crossed[4];
            int crossings = 0;
            for (int e = 0; e < 4; ++e) {
                const int a = e;
                const int b = (e + 1) & 3;  // top TL->TR, right TR->BR, bottom BR->BL, left BL->TL
                // A value equal to the threshold counts as above it at both ends. A crossed edge
                // therefore has two different values, and the division below cannot be by zero.
                crossed[e] = (value[a] < threshold) != (value[b] < threshold);
                if (!crossed[e]) continue;
                ++crossings;
                const Point pa = gridPoint(ci[a], cj[a]);
                const Point pb = gridPoint(ci[b], cj[b]);
                // Linear interpolation: between the values 20 and 40 the threshold 25 lies at f =
                // 0.25. The neighbouring square computes the same point again, at most with other
                // rounding.
                const float f = (threshold - value[a]) / (value[b] - value[a]);
                edges[edgeIds[e]].point = {pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f};
            }
            if (crossings == 2) {
                int pair[2];
                int found = 0;
                for (int e = 0; e < 4; ++e) {
                    if (crossed[e]) pair[found++] = edgeIds[e];
                }
                link(pair[0], pair[1]);
            } else if (crossings == 4) {
                // With four crossings, opposite corners lie on the same side and the average
                // stands in for the centre. Corners 40, 10, 40, 10 with threshold 20 average 25,
                // so the two high corners stay joined and the links cut off the low ones.
                const float average = (value[0] + value[1] + value[2] + value[3]) / 4.0f;
                if ((threshold <= average) == (threshold <= value[0])) {
                    link(edgeIds[0], edgeIds[1]);
                    link(edgeIds[2], edgeIds[3]);
                } else {
                    link(edgeIds[1], edgeIds[2]);
                    link(edgeIds[3], edgeIds[0]);
                }
            }
        }
    }

    vg::Shape shape = filledShape(colour);
    // Loops are walked in no fixed direction. With the even-odd rule an inner loop still becomes a
    // hole in the outer one.
    shape.fillRule(vg::FillRule::EvenOdd);
    auto midpoint = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    for (int start = 0; start < edgeCount; ++start) {
        // A negative first link marks an edge that was not crossed or was already walked, so each
        // loop is drawn once.
        if (edges[start].links[0] < 0) continue;
        // The walk leaves through links[0] and returns through links[1]. It begins midway to that
        // last point, which is also where the final curve ends.
        int prev = edges[start].links[1];
        Point s = midpoint(edges[start].point, edges[prev].point);
        shape.moveTo(s.x, s.y);
        int cur = start;
        // Every edge in a loop has two links, so the walk comes back to start;
        // the bound only guards against a broken link table.
        for (int steps = 0; steps < edgeCount; ++steps) {
            Edge& edge = edges[cur];
            const int next = edge.links[0] == prev ? edge.links[1] : edge.links[0];
            if (next < 0) break;
            const Point v = edge.point;
            const Point m = midpoint(v, edges[next].point);
            // Each piece runs from midpoint to midpoint and bends towards the vertex between them.
            // Neighbouring pieces meet on a straight segment, so the outline has no corners there.
            shape.cubicTo(s.x + (v.x - s.x) * tension, s.y + (v.y - s.y) * tension, m.x + (v.x - m.x) * tension,
                          m.y + (v.y - m.y) * tension, m.x, m.y);
            // Cleared only after next has been read from it. The point itself stays, as the last
            // piece still needs the one at start.
            edge.links[0] = -1;
            prev = cur;
            cur = next;
            s = m;
            if (next == start) break;
        }
        shape.close();
    }
    scene.push(std::move(shape));
}

// Advances the caller's state in place, so the number and order of calls decide each later value.
// A state of zero would stay zero.
uint32_t xorshift(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
float unit(uint32_t s) { return float(s >> 8) / 16777216.0f; }

void scatterTerrainDetails(vg::Scene& scene, const Planes& planes, Cell cell) {
    // The order is also the painting order at the end, which puts each light layer above the dark
    // one of its kind.
    enum Layer { LightRipples, DarkRipples, Streaks, DarkPebbles, LightPebbles, DarkStones, LightStones, DarkChips,
                 LightChips, LayerCount };
    static constexpr uint32_t colours[LayerCount] = {0xFFD789, 0x601D08, 0xFFE6A1, 0x55220E, 0xFFE6A1,
                                                     0x913612, 0xFFC15D, 0x411612, 0xFFCB76};
    static constexpr uint8_t alphas[LayerCount] = {16, 13, 60, 68, 92, 95, 161, 83, 83};
    std::array<vg::Shape, LayerCount> layers;
    for (int n = 0; n < LayerCount; ++n) layers[n] = filledShape(colours[n], alphas[n]);

    // Neighbouring cells are scattered as well, because their details can reach into this tile. A
    // cell gets the same seed whichever tile draws it, so a stone on the border is continued on
    // the other side.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const uint32_t cx = uint32_t(cell.x + dx);
            const uint32_t cy = uint32_t(cell.y + dy);
            // Unsigned arithmetic, so coordinates outside the map wrap in a defined way instead of
            // overflowing.
            const uint32_t seed = ((cy + 2u) * 0x9FB21C65u) ^ ((cx + 2u) * 0xA24BAED5u);

            uint32_t state = seed ^ 0x9463FBA5u;
            for (int k = 0; k < 7; ++k) {
                const float x = (unit(xorshift(state)) + float(dx)) * 32;
                const float y = (unit(xorshift(state)) + float(dy)) * 32;
                const float o = unit(xorshift(state)) * 16 + 6;
                const float v = unit(xorshift(state)) * 5 + 1;
                // Skipped only after all four numbers are drawn; an earlier exit would shift the
                // sequence and change the later ripples depending on the tile. The loop below
                // keeps the same order.
                if (x + o < -1 || x - o > 33 || y + 1.6f * v < -1 || y - 1.6f * v > 33) continue;
                vg::Shape& ripple = layers[k % 2 == 0 ? LightRipples : DarkRipples];
                ripple.moveTo(x - o, y + v);
                ripple.cubicTo(x - 0.26f * o, y - v, x + 0.42f * o, y, x + o, y - 1.48f * v);
                ripple.cubicTo(x + 0.36f * o, y + 0.82f * v, x - 0.17f * o, y + 0.26f * v, x - o, y + v);
                ripple.close();
            }

            // Ripples use a sequence of their own, so their number has no influence on the stones
            // and pebbles.
            state = seed;
            for (int k = 0; k < 145; ++k) {
                const float x = (unit(xorshift(state)) + float(dx)) * 32;
                const float y = (unit(xorshift(state)) + float(dy)) * 32;
                const float b = unit(xorshift(state));
                const float c = unit(xorshift(state));
                const float a = unit(xorshift(state));
                // Also keeps the plane lookup in range: coordinates from -2 to 34 give the indices
                // 2 to 20, all inside the smoothed interior.
                if (x < -2 || y < -2 || x > 34 || y > 34) continue;
                // Picks the sample whose square holds the point: x = 1 gives floor(7 / 2) = 3, the
                // index that gridPoint places at 1.
                const int pi = int(std::floor((x + 6) / 2));
                const int pj = int(std::floor((y + 6) / 2));
                const float c0 = planes[0][pj][pi];
                const float c1 = planes[1][pj][pi];
                const float c2 = planes[2][pj][pi];
                const float c3 = planes[3][pj][pi];
                // Stones get denser with channel 1: at a value of 100 the chance is 0.004 * 100 +
                // 0.25 = 65%, and at 24 or less there are none.
                if (c1 > 24 && b < 0.004f * c1 + 0.25f) {
                    const float s = 0.51f * c + 0.12f;
                    vg::Shape& stone = layers[a > 0.68f ? LightStones : DarkStones];
                    stone.moveTo(x - s, y + 0.4f * s);
                    stone.lineTo(x + 0.24f * s, y - 0.65f * s);
                    stone.lineTo(x + s, y - 0.31f * s);
                    stone.lineTo(x + 0.15f * s, y + 0.63f * s);
                    stone.close();
                } else if (c0 > 90 && k < 36 && c3 < 149) {
                    const float bw = 1.35f * b + 0.32f;
                    const float ch = (0.45f * c + 0.26f) * bw;
                    vg::Shape& dark = layers[DarkChips];
                    dark.moveTo(x - bw, y + 0.6f * ch);
                    dark.lineTo(x - 0.22f * bw, y - 0.65f * ch);
                    dark.lineTo(x + bw, y - ch);
                    dark.lineTo(x + 0.54f * bw, y + 0.26f * ch);
                    dark.close();
                    // The light face begins with the same three points that form the dark face's
                    // lower edge, so the two meet without a gap.
                    vg::Shape& light = layers[LightChips];
                    light.moveTo(x - bw, y + 0.6f * ch);
                    light.lineTo(x + 0.54f * bw, y + 0.26f * ch);
                    light.lineTo(x + bw, y - ch);
                    light.lineTo(x + 0.74f * bw, y + 0.55f * ch);
                    light.lineTo(x - 0.4f * bw, y + ch);
                    light.close();
                } else if (k < 29 && c0 < 90 && c1 < 24) {
                    // A streak comes in addition to the pebble at the same point, and only for the
                    // first five candidates.
                    if (k < 5 && c2 < 74) {
                        const float d = 0.82f * b + 1.1f;
                        vg::Shape& streak = layers[Streaks];
                        streak.moveTo(x - d, y + 0.45f);
                        streak.cubicTo(x - 0.4f, y - 0.37f, x + 0.65f, y + 0.08f, x + d, y - 0.6f);
                        streak.cubicTo(x + 0.51f, y + 0.41f, x - 0.43f, y - 0.02f, x - d, y + 0.45f);
                        streak.close();
                    }
                    const float p = 0.44f * b + 0.13f;
                    vg::Shape& pebble = layers[a > 0.53f ? LightPebbles : DarkPebbles];
                    pebble.moveTo(x - p, y + 0.45f * p);
                    pebble.lineTo(x + 0.2f * p, y - 0.54f * p);
                    pebble.lineTo(x + p, y - 0.54f * p);
                    pebble.lineTo(x, y + 0.43f * p);
                    pebble.close();
                }
            }
        }
    }
    // One shape per layer, so the layer's transparency does not add up where its details overlap.
    for (vg::Shape& layer : layers) scene.push(std::move(layer));
}

// Drawn in fixed tile coordinates, back to front: shadow, mound, highlight and crack. It needs the
// unscaled scene, as do the other painters.
void addSpiceBloomMound(vg::Scene& scene) {
    vg::Shape shadow = filledShape(0x793819, 155);
    shadow.moveTo(3, 19);
    shadow.cubicTo(5, 12, 12, 8, 19, 9);
    shadow.cubicTo(25, 10, 28, 15, 30, 22);
    shadow.cubicTo(23, 21, 21, 26, 12, 23);
    shadow.close();
    scene.push(std::move(shadow));

    vg::Shape mound = filledShape(0xE29D4E);
    mound.moveTo(2, 19);
    mound.cubicTo(8, 15, 8, 8, 17, 8);
    mound.cubicTo(24, 8, 25, 14, 27, 17);
    mound.cubicTo(21, 15, 18, 23, 9, 20);
    mound.close();
    scene.push(std::move(mound));

    vg::Shape highlight = filledShape(0xFFD57A);
    highlight.moveTo(6, 16);
    highlight.cubicTo(14, 4, 21, 8, 24, 13);
    highlight.cubicTo(18, 9, 14, 10, 6, 16);
    highlight.close();
    scene.push(std::move(highlight));

    vg::Shape crack = filledShape(0x97411C);
    crack.moveTo(19, 12);
    crack.lineTo(15, 16);
    crack.lineTo(17, 16);
    crack.lineTo(12, 21);
    crack.lineTo(15, 17);
    crack.lineTo(13, 17);
    crack.close();
    scene.push(std::move(crack));
}

// Per colour channel: (a x (256 - w) + b x w) >> 8, w 0..256. Red and blue
// share one product: neither sum reaches 65536, so they never meet.
uint32_t blendColour(uint32_t a, uint32_t b, uint32_t w) {
    // A weight above 256 would wrap here. The result is opaque whatever the alpha of the inputs.
    const uint32_t v = 256 - w;
    const uint32_t redBlue = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0xFF00u) * v + (b & 0xFF00u) * w) >> 8) & 0xFF00u;
    return 0xFF000000u | redBlue | green;
}

// n / d as C++ divides (towards zero) for a numerator that moves by a fixed
// step, kept as a floor quotient and a remainder 0..d-1.
struct SteppedQuotient {
    int quotient;
    int remainder;
    int divisor;

    // C++ gives the remainder the sign of the numerator, so it is moved into 0..d-1: -7 / 4 starts
    // as -1 remainder -3 and becomes -2 remainder 1, from which truncated() returns -1 again.
    SteppedQuotient(int n, int d) : quotient(n / d), remainder(n % d), divisor(d) {
        if (remainder < 0) {
            remainder += d;
            --quotient;
        }
    }
    int truncated() const { return quotient < 0 && remainder != 0 ? quotient + 1 : quotient; }
    // Replaces a division per pixel. The loops stay short because the steps are at most a few
    // times the divisor, which must be positive.
    void add(int step) {
        remainder += step;
        while (remainder >= divisor) {
            remainder -= divisor;
            ++quotient;
        }
        while (remainder < 0) {
            remainder += divisor;
            --quotient;
        }
    }
};

}  // namespace

// Row by row with the cell itself at index 4. Outside the map the nearest edge cell is repeated,
// so border tiles have a full neighbourhood.
TerrainSignature terrainNeighbourhood(const Game& game, Cell cell) {
    TerrainSignature signature{};
    const int n = game.mapSize;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = std::clamp(cell.x + dx, 0, n - 1);
            const int y = std::clamp(cell.y + dy, 0, n - 1);
            signature[(dy + 1) * 3 + dx + 1] = game.terrain[size_t(y * n + x)];
        }
    }
    return signature;
}

// The land drawings are later read from the folder of this file.
TerrainRasterizer::TerrainRasterizer(const std::filesystem::path& path) : folder(path.parent_path()) {
    parse(readGameResource(path));
}

TerrainRasterizer::TerrainRasterizer(std::string_view bytes, std::filesystem::path folder_)
    : folder(std::move(folder_)) {
    parse(bytes);
}

void TerrainRasterizer::parse(std::string_view bytes) {
    samples.assign(256 * sampleBytes, 0);
    if (bytes.size() < 5 || bytes.substr(0, 5) != "LAND1") throw std::runtime_error("Missing or invalid vectors/terrain.dat");
    size_t at = 5;
    while (at < bytes.size()) {
        const uint8_t code = uint8_t(bytes[at++]);
        // After the five header bytes, records follow of one code byte and its samples. A repeated
        // code or a record cut short is rejected. As the position is at most the size here, the
        // subtraction cannot wrap.
        if (present[code] || bytes.size() - at < size_t(sampleBytes)) throw std::runtime_error("Invalid terrain sample table");
        std::memcpy(&samples[size_t(code) * sampleBytes], bytes.data() + at, sampleBytes);
        present[code] = true;
        at += sampleBytes;
    }
    // The bloom takes over the sand's samples, replacing any record of its own, and counts as
    // present only if sand does. Its mound is drawn on top in buildTileScene.
    std::memcpy(&samples[size_t(spiceBloomTerrain) * sampleBytes], &samples[size_t(sandTerrain) * sampleBytes],
                sampleBytes);
    present[spiceBloomTerrain] = present[sandTerrain];
}

vg::Scene TerrainRasterizer::buildTileScene(const TerrainSignature& signature, Cell cell, int size) const {
    for (uint8_t code : signature) {
        if (!present[code]) throw std::runtime_error("Unknown terrain tile");
    }
    uint8_t source[sourceSide][sourceSide][4];
    for (int r = 12; r < 36; ++r) {
        for (int c = 12; c < 36; ++c) {
            // The nine tiles form a patchwork of 48 x 48 samples, of which 12..35 are used: the 16
            // of the middle tile and 4 on either side. Row 35 falls in the lower tile, at its
            // sample 3.
            const int code = signature[size_t((r / 16) * 3 + c / 16)];
            for (int k = 0; k < 4; ++k) source[r - 12][c - 12][k] = sampleChannel(code, c % 16, r % 16, k);
        }
    }
    const Planes planes = smoothChannelGrid(source);

    vg::Scene scene;
    scene.push(tileRectangle(0xFFE2A2));
    for (const ContourLayer& layer : contourLayers) {
        Plane plane = planes[size_t(layer.channel)];
        if (layer.inverted) {
            // Only the interior is inverted. The zero ring has to stay, or contours that reach the
            // edge would no longer close.
            for (int j = 1; j <= 20; ++j) {
                for (int i = 1; i <= 20; ++i) plane[j][i] = 252 - plane[j][i];
            }
        }
        float low = plane[1][1];
        float high = plane[1][1];
        for (int j = 1; j <= 20; ++j) {
            for (int i = 1; i <= 20; ++i) {
                low = std::min(low, plane[j][i]);
                high = std::max(high, plane[j][i]);
            }
        }
        int base = -1;
        for (int n = 0; n < layer.bandCount; ++n) {
            // Ends at the highest band that covers the whole tile. With thresholds 22, 42 and 54
            // and values from 45 to 60, the 42 band becomes a plain rectangle, 22 is left out and
            // only 54 is traced.
            if (float(layer.bands[n].threshold) <= low) base = n;
        }
        if (base >= 0) scene.push(tileRectangle(layer.bands[size_t(base)].colour));
        for (int n = 0; n < layer.bandCount; ++n) {
            const float threshold = float(layer.bands[n].threshold);
            if (low < threshold && threshold <= high) {
                addContourBand(scene, plane, threshold, layer.bands[n].colour, layer.tension);
            }
        }
    }
    // Uses the planes as smoothed; the inversion above worked on a copy.
    scatterTerrainDetails(scene, planes, cell);
    if (signature[4] == spiceBloomTerrain) addSpiceBloomMound(scene);
    // All painters work in 32 units per tile, so the scale to pixels comes last.
    scene.scale(float(size) / 32.0f);
    return scene;
}

// Makes a drawing repeat without a seam. It is rasterized larger than the texture, and the surplus
// beyond the right and lower edges is faded into the opposite edges.
std::vector<uint32_t> TerrainRasterizer::drawLandTexture(int t) const {
    constexpr int drawn = 1168;  // the drawing's raster, landSize plus the cross-faded margin
    constexpr int margin = drawn - landSize;
    const std::string text = readGameResource(folder / ("land" + std::to_string(t) + ".svg"));
    vg::Picture picture;
    if (text.empty() || !picture.load(text.data(), text.size(), "svg", true)) {
        throw std::runtime_error("Missing or invalid landscape drawing");
    }
    std::vector<uint32_t> p(size_t(drawn) * drawn, 0);
    vg::SwCanvas canvas;
    if (!picture.size(float(drawn), float(drawn)) ||
        !canvas.target(p.data(), drawn, drawn, drawn, vg::ColorSpace::ARGB8888S)) {
        throw std::runtime_error("Cannot rasterize landscape drawing");
    }
    canvas.push(std::move(picture));
    if (!canvas.draw(true) || !canvas.sync()) throw std::runtime_error("Cannot rasterize landscape drawing");

    for (int y = 0; y < drawn; ++y) {
        for (int x = 0; x < margin; ++x) {
            uint32_t& pixel = p[size_t(y) * drawn + x];
            // Column 0 becomes the column just past the right edge, so it continues the last one;
            // the drawing's own pixels take over towards the end of the margin. All rows are
            // faded, as the vertical fade below reads the surplus rows too.
            pixel = blendColour(p[size_t(y) * drawn + x + landSize], pixel, uint32_t(256 * x / margin));
        }
    }
    std::vector<uint32_t> texture(size_t(landSize) * landSize);
    for (int y = 0; y < landSize; ++y) {
        for (int x = 0; x < landSize; ++x) {
            const uint32_t pixel = p[size_t(y) * drawn + x];
            texture[size_t(y) * landSize + x] =
                y >= margin ? pixel : blendColour(p[size_t(y + landSize) * drawn + x], pixel, uint32_t(256 * y / margin));
        }
    }
    return texture;
}

void TerrainRasterizer::loadLandTextures() {
    // Built aside and assigned once complete, so an exception leaves the member as it was.
    auto made = std::make_shared<LandTextures>();
    for (int t = 0; t < 4; ++t) (*made)[size_t(t)] = drawLandTexture(t);
    // All four or none, so a failed drawing is read again on the next tile.
    landTextures = std::move(made);
}

// The buffer is a square of size + 2 * border pixels a side that already holds the rasterized
// tile, since the textures are mixed into it.
void TerrainRasterizer::applyLandTextures(uint32_t* pixels, int size, const TerrainSignature& signature, Cell cell,
                                          int border) {
    if (!landTexturesLoaded()) loadLandTextures();
    blendLandTextures(*landTextures, pixels, size, signature, cell, border);
}

std::vector<uint32_t> TerrainRasterizer::tilePixels(const LandTextures& land, const TerrainSignature& signature,
                                                    Cell cell, int size) const {
    std::vector<uint32_t> pixels = rasterizePaint(buildTileScene(signature, cell, size), size, size);
    blendLandTextures(land, pixels.data(), size, signature, cell, 0);
    return pixels;
}

void TerrainRasterizer::blendLandTextures(const LandTextures& land, uint32_t* pixels, int size,
                                          const TerrainSignature& signature, Cell cell, int border) const {
    // The 226 matches the length of the index arrays below. Together with a border of at most 1,
    // the lower limit of 32 keeps the grid indices, including the + 1 neighbour, within 0..17.
    if (size < 32 || size + 2 * border > 226 || border < 0 || border > 1) {
        throw std::invalid_argument("Invalid terrain extent");
    }

    // Weights a (rock), b (spice), c (shading) over patchwork cells 15..32.
    constexpr int gridSide = 18;
    int weights[3][gridSide][gridSide];
    for (int r = 0; r < gridSide; ++r) {
        for (int c = 0; c < gridSide; ++c) {
            const int pc = 15 + c;
            const int pr = 15 + r;
            const int code = signature[size_t((pr / 16) * 3 + pc / 16)];
            weights[0][r][c] = sampleChannel(code, pc % 16, pr % 16, 0);
            weights[1][r][c] = sampleChannel(code, pc % 16, pr % 16, 1);
            // The shading weight grows with the distance from 126 in either direction: 150 gives
            // 72 and 126 gives 0. It is capped at 255, as the blend allows no more than 256.
            weights[2][r][c] = std::min(255, 3 * std::abs(sampleChannel(code, pc % 16, pr % 16, 3) - 126));
        }
    }

    const int extent = size + 2 * border;
    std::array<int, 226> gridIndex{};
    std::array<int, 226> fraction{};
    for (int n = -border; n < size + border; ++n) {
        // The pixel's centre in 256ths of a sample, 16 samples a tile. Grid index 0 is centred
        // half a sample before the tile, hence the 128: at size 32 the first pixel gives q = 64,
        // index 0 and fraction 192, three quarters of the way to the tile's own first sample.
        const int q = (n * 4096 + 2048) / size;
        gridIndex[size_t(n + border)] = (q + 128) >> 8;
        fraction[size_t(n + border)] = (q + 128) & 255;
    }
    auto lerp = [](int p, int q, int f) { return (p * (256 - f) + q * f) >> 8; };

    // The horizontal step of the bilinear weights, once per grid row and
    // column; each pixel then only takes the vertical one.
    int across[3][gridSide][226];
    int lowRow = gridSide;
    int highRow = 0;
    for (int i = 0; i < extent; ++i) {
        lowRow = std::min(lowRow, gridIndex[size_t(i)]);
        // One row further than the index, because the vertical step reads ky and ky + 1.
        highRow = std::max(highRow, gridIndex[size_t(i)] + 1);
    }
    for (int k = 0; k < 3; ++k) {
        for (int r = lowRow; r <= highRow; ++r) {
            for (int i = 0; i < extent; ++i) {
                const int kx = gridIndex[size_t(i)];
                across[k][r][i] = lerp(weights[k][r][kx], weights[k][r][kx + 1], fraction[size_t(i)]);
            }
        }
    }

    const uint32_t* t0 = land[0].data();
    const uint32_t* t1 = land[1].data();
    const uint32_t* t2 = land[2].data();
    const uint32_t* t3 = land[3].data();
    const int divisor = 2 * size;
    for (int row = -border; row < size + border; ++row) {
        const int ky = gridIndex[size_t(row + border)];
        const int fy = fraction[size_t(row + border)];
        // Texture positions follow map pixels, so the pattern runs on from tile to tile. One cell
        // spans 143 texels along its main direction at any tile size, as 286 * size / (2 * size)
        // shows.
        const int worldY = cell.y * size + row;
        const int worldX = cell.x * size - border;
        // Texture row (286Y - 34X + 126) / 2size and column (34Y + 286X + 160) / 2size, X rising by one a pixel.
        SteppedQuotient textureRow(286 * worldY - 34 * worldX + 126, divisor);
        SteppedQuotient textureColumn(34 * worldY + 286 * worldX + 160, divisor);
        uint32_t* out = pixels + size_t(row + border) * size_t(extent);
        for (int i = 0; i < extent; ++i) {
            const int w0 = lerp(across[0][ky][i], across[0][ky + 1][i], fy);
            const int w1 = lerp(across[1][ky][i], across[1][ky + 1][i], fy);
            const int w2 = lerp(across[2][ky][i], across[2][ky + 1][i], fy);
            // The mask wraps positions into the repeating texture, including negative ones. This
            // requires landSize to be a power of two.
            const size_t at = size_t(textureRow.truncated() & (landSize - 1)) * landSize +
                              size_t(textureColumn.truncated() & (landSize - 1));
            // Advanced only after the lookup, by the factors of X in the formulas above.
            textureRow.add(-34);
            textureColumn.add(286);
            // Each texture covers the mix before it by its own weight, so the order counts:
            // shading lies over spice, and spice over rock.
            const uint32_t ground =
                blendColour(blendColour(blendColour(t0[at], t1[at], uint32_t(w0)), t2[at], uint32_t(w1)), t3[at],
                            uint32_t(w2));
            // The ground takes 155 of 256 parts where there is no rock and 155 - 31 = 124 at full
            // rock weight, which leaves more of the drawn contours visible there.
            out[i] = blendColour(out[i], ground, uint32_t(155 - (w0 >> 3)));
        }
    }
}

}  // namespace zerl
