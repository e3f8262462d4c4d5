/*
 * Tests the vector drawing library from the outside: shapes, scenes, SVG and PNG pictures, text
 * and the canvas that draws them into a pixel buffer. Most tests build a paint, hand it to
 * drawInto and compare pixels, alpha coverage or the bounds of the ink in a Target. PNG files are
 * made in memory by a small encoder, so exact pixel values and damaged files can be written out in
 * the test. Text tests need a system font and load it by name first. The fixture pairs initialize
 * with terminate around each test, which InitializeIsCounted has to keep in balance.
 */
#include "render/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zerl::vg {
namespace {

// The text and font tests need this file; if it is missing they fail with the path in the message.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class VectorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(initialize(0)); }
    void TearDown() override { terminate(); }
};

// ---- Pixels

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 255; }

// Each of A, R, G, B within tolerance.
::testing::AssertionResult pixelNear(uint32_t actual, uint32_t expected, uint32_t tolerance = 1) {
    for (int shift : {24, 16, 8, 0}) {
        const uint32_t a = channel(actual, shift);
        const uint32_t e = channel(expected, shift);
        // The smaller value is taken from the larger because the channels are unsigned: 3 - 4
        // would wrap to a huge number and fail the tolerance of 1.
        if ((a > e ? a - e : e - a) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << actual << ", expected 0x" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

// A pixel buffer whose rows may be longer than the picture. Stride counts pixels, not bytes, and
// at() accepts x up to the stride, so tests can look into the padding.
struct Target {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    std::vector<uint32_t> pixels;

    // pixels is sized from stride, so stride must stay declared before it. Padding gets the same
    // fill as the picture.
    Target(uint32_t w, uint32_t h, uint32_t fill = 0, uint32_t padding = 0)
        : width(w), height(h), stride(w + padding), pixels(size_t(stride) * h, fill) {}
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * stride + x]; }
    uint32_t& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * stride + x]; }
};

// Hands the paint over to a canvas made for this one drawing. sync() is called before the result
// of draw() is looked at, so the drawing is finished when the caller reads the pixels. A refused
// target gives false with nothing drawn.
bool drawInto(Target& target, Paint paint, bool clear = true, ColorSpace cs = ColorSpace::ARGB8888S) {
    SwCanvas canvas;
    if (!canvas.target(target.pixels.data(), target.stride, target.width, target.height, cs)) return false;
    canvas.push(std::move(paint));
    const bool drawn = canvas.draw(clear);
    return canvas.sync() && drawn;
}

// Inclusive-exclusive bounds of the pixels at least half covered.
struct Ink {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty = true;
};

// Walks the whole picture but not the padding. With no pixel at alpha 128 or more the result keeps
// empty set, and its zeros mean nothing.
Ink inkOf(const Target& target) {
    Ink ink;
    for (uint32_t y = 0; y < target.height; ++y) {
        for (uint32_t x = 0; x < target.width; ++x) {
            if (channel(target.at(x, y), 24) < 128) continue;
            const int ix = int(x);
            const int iy = int(y);
            // The first inked pixel seeds the box; otherwise the minimum would stay at the initial
            // 0 for left and top.
            if (ink.empty) ink = {ix, iy, ix + 1, iy + 1, false};
            ink.left = std::min(ink.left, ix);
            ink.top = std::min(ink.top, iy);
            ink.right = std::max(ink.right, ix + 1);
            ink.bottom = std::max(ink.bottom, iy + 1);
        }
    }
    return ink;
}

// Every pixel inside w x h has alpha 255 and every one outside alpha 0.
::testing::AssertionResult coversExactly(const Target& target, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < target.height; ++y) {
        for (uint32_t x = 0; x < target.width; ++x) {
            const uint32_t expected = x < w && y < h ? 255 : 0;
            // Alpha is compared exactly, so a half covered edge pixel fails too. The callers use
            // sizes that end on whole pixels.
            if (channel(target.at(x, y), 24) != expected) {
                return ::testing::AssertionFailure() << "alpha " << channel(target.at(x, y), 24) << " at " << x
                                                     << "," << y << ", expected " << expected;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

Shape rect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Shape shape;
    shape.appendRect(x, y, w, h);
    shape.fill(r, g, b, a);
    return shape;
}

// ---- A PNG encoder: RGBA rows, stored zlib blocks

uint32_t crc32(const std::string& bytes) {
    // The CRC that PNG uses, computed bit by bit. It starts with all bits set and is inverted at
    // the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(std::string& out, uint32_t v) {
    // Most significant byte first, as PNG stores its numbers.
    for (int shift : {24, 16, 8, 0}) out.push_back(char((v >> shift) & 255));
}

std::string pngChunk(const std::string& type, const std::string& body) {
    std::string chunk;
    // The length counts the body alone, while the CRC below covers the type name and the body.
    putBigEndian(chunk, uint32_t(body.size()));
    const std::string typed = type + body;
    chunk += typed;
    putBigEndian(chunk, crc32(typed));
    return chunk;
}

std::string pngHeader(uint32_t w, uint32_t h) {
    std::string ihdr;
    putBigEndian(ihdr, w);
    putBigEndian(ihdr, h);
    // The length is passed because the literal contains zero bytes, at which a plain C string
    // would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// Wraps raw bytes in a zlib stream without compressing them, so the encoder needs no deflate code.
std::string zlibStored(const std::string& raw) {
    std::string out("\x78\x01", 2);
    size_t offset = 0;
    do {
        // A stored block has a 16-bit length, so longer input is split: 70000 bytes become blocks
        // of 65535 and 4465, with the last flag on the second. The loop tests at its end, so empty
        // input still gets its one closing block.
        const size_t length = std::min<size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its bitwise complement, which a decoder uses
        // to check it.
        out.push_back(char(length & 255));
        out.push_back(char(length >> 8));
        out.push_back(char(~length & 255));
        out.push_back(char((~length >> 8) & 255));
        out.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    // The Adler-32 sum over the uncompressed bytes, both halves modulo 65521. The single byte 97
    // gives a = 98 and b = 98, stored as 0x00620062.
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

// Straight 0xAARRGGBB pixels, row by row.
std::string encodePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        // Each PNG row starts with a filter byte, so a row is 4 * w + 1 bytes long.
        raw.push_back(0);  // no row filter
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = argb[y * w + x];
            // The shifts pick red, green, blue and then alpha, turning 0xAARRGGBB into the RGBA
            // order that the header declares.
            for (int shift : {16, 8, 0, 24}) raw.push_back(char(channel(p, shift)));
        }
    }
    return pngHeader(w, h) + pngChunk("IDAT", zlibStored(raw)) + pngChunk("IEND", "");
}

Picture loaded(const std::string& bytes, std::string_view mime) {
    Picture picture;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that has one.
    EXPECT_TRUE(picture.load(bytes.data(), bytes.size(), mime, false)) << mime;
    return picture;
}

// ---- Fonts

const std::string& fontBytes() {
    // Read once and kept until the program ends, so the pointer given to Text::load stays valid. A
    // file that cannot be opened gives an empty string.
    static const std::string bytes = [] {
        std::ifstream in(kFontPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

void loadDejaVu(std::string_view name = "sans") {
    const std::string& bytes = fontBytes();
    // A failed ASSERT leaves just this helper; the calling test runs on and its own checks fail
    // after it.
    ASSERT_FALSE(bytes.empty()) << kFontPath;
    ASSERT_TRUE(Text::load(name, bytes.data(), bytes.size(), "ttf", false));
}

// Needs a font loaded as "sans", so loadDejaVu comes first. The box and the alignment together
// decide where the text lands.
Text whiteText(std::string_view utf8, float px, float boxW, float boxH, float ax, float ay) {
    Text text;
    EXPECT_TRUE(text.font("sans"));
    // The library takes the size in points: 24 pixels go in as 18.
    EXPECT_TRUE(text.size(px * 0.75f));
    text.fill(255, 255, 255);
    EXPECT_TRUE(text.text(utf8));
    EXPECT_TRUE(text.layout(boxW, boxH));
    EXPECT_TRUE(text.align(ax, ay));
    return text;
}

// ---- Shapes

TEST_F(VectorTest, FillsComeOutInTheTargetsAlpha) {
    struct Case {
        uint8_t r, g, b, a;
        ColorSpace cs;
        uint32_t expected;
    };
    // ARGB8888S keeps the colour apart from alpha, ARGB8888 multiplies it in: red 255 at alpha 128
    // stays 0xFF in the first and becomes 0x80 in the second. At alpha 0 the colour is lost and
    // the pixel is 0.
    const Case cases[] = {
        {255, 0, 0, 128, ColorSpace::ARGB8888S, 0x80FF0000},
        {200, 100, 50, 192, ColorSpace::ARGB8888S, 0xC0C86432},
        {0, 128, 255, 255, ColorSpace::ARGB8888S, 0xFF0080FF},
        {255, 0, 0, 128, ColorSpace::ARGB8888, 0x80800000},
        {10, 20, 30, 0, ColorSpace::ARGB8888S, 0x00000000},
    };
    for (const Case& c : cases) {
        Target target(4, 4);
        ASSERT_TRUE(drawInto(target, rect(0, 0, 4, 4, c.r, c.g, c.b, c.a), true, c.cs));
        EXPECT_TRUE(pixelNear(target.at(2, 2), c.expected)) << int(c.a) << " space " << int(c.cs);
    }
}

TEST_F(VectorTest, FillRuleDecidesWhetherAnInnerContourIsAHole) {
    struct Case {
        FillRule rule;
        uint32_t holeAlpha;
    };
    for (const Case& c : {Case{FillRule::EvenOdd, 0}, Case{FillRule::NonZero, 255}}) {
        Shape ring;
        ring.appendRect(0, 0, 20, 20);
        // Both squares turn the same way, so the middle is enclosed twice: an even count, hence a
        // hole for EvenOdd, and a sum other than zero, hence filled for NonZero.
        ring.appendRect(5, 5, 10, 10);  // same winding as the outer square
        ring.fill(0, 0, 255, 255);
        ring.fillRule(c.rule);
        Target target(20, 20);
        ASSERT_TRUE(drawInto(target, std::move(ring)));
        EXPECT_EQ(channel(target.at(10, 10), 24), c.holeAlpha) << int(c.rule);
        EXPECT_EQ(channel(target.at(2, 10), 24), 255u) << int(c.rule);
    }
}

TEST_F(VectorTest, PathsCoverTheirOutline) {
    struct Probe {
        uint32_t x, y;
        bool filled;
    };
    struct Case {
        const char* name;
        std::function<void(Shape&)> build;
        std::vector<Probe> probes;
    };
    // A negative width reaches to the left of the start: x = 20 with width -10 covers 10 to 20, so
    // 8 and 21 lie outside.
    const Case cases[] = {
        {"rect", [](Shape& s) { s.appendRect(2, 4, 10, 6); },
         {{2, 4, true}, {11, 9, true}, {1, 4, false}, {12, 9, false}, {5, 10, false}}},
        // Corners cut by a radius of 6 leave the corner pixels empty.
        {"rounded rect", [](Shape& s) { s.appendRect(0, 0, 20, 20, 6, 6); },
         {{0, 0, false}, {19, 19, false}, {19, 0, false}, {10, 0, true}, {0, 10, true}, {3, 3, true}}},
        // Radii beyond half the sides give an ellipse.
        {"clamped radii", [](Shape& s) { s.appendRect(0, 0, 20, 10, 50, 50); },
         {{10, 5, true}, {1, 5, true}, {0, 1, false}, {19, 9, false}, {21, 5, false}}},
        {"negative width", [](Shape& s) { s.appendRect(20, 0, -10, 10, 5, 5); },
         {{15, 5, true}, {11, 5, true}, {10, 0, false}, {19, 9, false}, {8, 5, false}, {21, 5, false}}},
        // A bulge whose middle reaches x = 25: (10 + 3 * 30 + 3 * 30 + 10) / 8.
        {"cubic", [](Shape& s) {
             s.moveTo(0, 0);
             s.lineTo(10, 0);
             s.cubicTo(30, 0, 30, 20, 10, 20);
             s.lineTo(0, 20);
             s.close();
         },
         {{23, 10, true}, {26, 10, false}, {18, 2, true}, {18, 0, false}}},
        {"triangle", [](Shape& s) {
             // The slanted side is the line x + y = 20. Pixel (16, 1) reaches to the corner (17,
             // 2), whose sum of 19 is still inside.
             s.moveTo(0, 0);
             s.lineTo(20, 0);
             s.lineTo(0, 20);
             s.close();
         },
         {{3, 3, true}, {15, 15, false}, {16, 1, true}, {1, 16, true}}},
    };
    for (const Case& c : cases) {
        Shape shape;
        c.build(shape);
        shape.fill(0, 0, 0, 255);
        Target target(32, 24);
        ASSERT_TRUE(drawInto(target, std::move(shape))) << c.name;
        for (const Probe& p : c.probes) {
            // Coverage must be full or nil, so a probe has to stay clear of pixels that the
            // outline cuts through.
            EXPECT_EQ(channel(target.at(p.x, p.y), 24), p.filled ? 255u : 0u) << c.name << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(VectorTest, ScenesScaleTheirChildren) {
    struct Case {
        std::vector<float> scales;  // outermost first
        uint32_t extent;            // of a 10 x 10 rectangle
    };
    const Case cases[] = {{{}, 10}, {{2}, 20}, {{2, 2}, 40}, {{0.5f}, 5}, {{3, 0.5f}, 15}};
    for (const Case& c : cases) {
        Paint paint = rect(0, 0, 10, 10, 0, 255, 0, 255);
        // Scenes are wrapped from the inside out, so the list is walked backwards: {3, 0.5} first
        // halves 10 to 5 and then triples it to 15.
        for (auto s = c.scales.rbegin(); s != c.scales.rend(); ++s) {
            Scene scene;
            ASSERT_TRUE(scene.scale(*s));
            scene.push(std::move(paint));
            // The finished scene takes the place of the paint it has just swallowed and becomes
            // the child of the next one.
            paint = Paint(std::move(scene));
        }
        Target target(48, 48);
        ASSERT_TRUE(drawInto(target, std::move(paint)));
        EXPECT_TRUE(coversExactly(target, c.extent, c.extent)) << "extent " << c.extent;
    }
}

TEST_F(VectorTest, ScenesDrawChildrenInOrder) {
    Scene scene;
    scene.push(rect(0, 0, 4, 4, 255, 0, 0, 255));
    // Covers the right half of the red square. Blue at x = 3 shows that the later child lies on
    // top.
    scene.push(rect(2, 0, 2, 4, 0, 0, 255, 255));
    Target target(4, 4);
    ASSERT_TRUE(drawInto(target, std::move(scene)));
    EXPECT_EQ(target.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.at(3, 0), 0xFF0000FFu);
}

// ---- Pictures

TEST_F(VectorTest, SvgNaturalSize) {
    struct Case {
        const char* svg;
        float w, h;
    };
    // Width and height win over the view box, which is used when they are missing. Absolute units
    // count at 96 pixels an inch, so 1in by 0.5in is 96 by 48.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="30"/>)", 20, 30},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 7"/>)", 12, 7},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="8" viewBox="0 0 4 4"/>)", 16, 8},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="1in" height="0.5in"/>)", 96, 48},
    };
    for (const Case& c : cases) {
        Picture picture = loaded(c.svg, "svg");
        float w = 0;
        float h = 0;
        ASSERT_TRUE(picture.size(&w, &h)) << c.svg;
        EXPECT_FLOAT_EQ(w, c.w) << c.svg;
        EXPECT_FLOAT_EQ(h, c.h) << c.svg;
    }
}

TEST_F(VectorTest, SvgIsStretchedToExactlyItsSize) {
    Picture picture = loaded(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                             R"(<rect width="10" height="10" fill="#00ff00"/></svg>)",
                             "svg");
    // The square view box is given a size of other proportions. It must fill 37 x 19 completely,
    // with no empty bars left to keep its shape.
    ASSERT_TRUE(picture.size(37, 19));
    float w = 0;
    float h = 0;
    ASSERT_TRUE(picture.size(&w, &h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 19);

    Target target(50, 30);
    ASSERT_TRUE(drawInto(target, std::move(picture)));
    EXPECT_TRUE(coversExactly(target, 37, 19));
    EXPECT_EQ(target.at(36, 18), 0xFF00FF00u);
}

TEST_F(VectorTest, PngDrawsItsPixelsAtNaturalSize) {
    // Values that survive the round trip through premultiplied exactly when
    // both conversions round to nearest.
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  //
                                          0x80FFFFFF, 0x00000000, 0xC0204060};
    Picture picture = loaded(encodePng(3, 2, pixels), "png");
    float w = 0;
    float h = 0;
    ASSERT_TRUE(picture.size(&w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);

    // One column and one row larger than the picture; both must stay 0.
    Target target(4, 3);
    ASSERT_TRUE(drawInto(target, std::move(picture)));
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t expected = x < 3 && y < 2 ? pixels[y * 3 + x] : 0;
            // Tolerance 0 needs rounding to nearest. In 0xC0204060 the red 32 becomes 32 * 192 /
            // 255 = 24.1, stored as 24, and comes back as 24 * 255 / 192 = 31.9, which cutting off
            // would turn into 31.
            EXPECT_TRUE(pixelNear(target.at(x, y), expected, 0)) << x << "," << y;
        }
    }
}

TEST_F(VectorTest, PngIsStretchedToExactlyItsSize) {
    Picture picture = loaded(encodePng(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}), "png");
    ASSERT_TRUE(picture.size(30, 20));
    // Taken after the first resize and given another size, which must not alter the original drawn
    // below.
    Picture small = picture.duplicate();  // shares the image, sized on its own
    ASSERT_TRUE(small.size(7, 5));

    Target target(40, 30);
    ASSERT_TRUE(drawInto(target, std::move(picture)));
    EXPECT_TRUE(coversExactly(target, 30, 20));
    // The corners keep the colour of their source pixels, so scaling does not blend transparency
    // in at the edges.
    EXPECT_TRUE(pixelNear(target.at(0, 0), 0xFFFF0000));
    EXPECT_TRUE(pixelNear(target.at(29, 19), 0xFFFFFFFF));

    // drawInto clears by default, so the 30 x 20 picture is gone and the smaller one is measured
    // alone.
    ASSERT_TRUE(drawInto(target, std::move(small)));
    EXPECT_TRUE(coversExactly(target, 7, 5));
}

TEST_F(VectorTest, MalformedPicturesAreRefused) {
    const std::string png = encodePng(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    std::string badCrc = png;
    // Skips the four letters of the name and lands inside the chunk's body, whose stored CRC no
    // longer fits.
    badCrc[png.find("IDAT") + 8] ^= 0x55;
    // pngChunk computes a matching CRC, so it is the deflate data that has to be refused: 0x07
    // announces a final block of the reserved type 3. The g after it is no hex digit and so ends
    // the escape.
    const std::string badDeflate = pngHeader(2, 2) + pngChunk("IDAT", "\x78\x01\x07garbage") + pngChunk("IEND", "");
    const std::string noImageData = pngHeader(2, 2) + pngChunk("IEND", "");
    // Just the header claims the size. At four bytes a pixel the picture would take 40 GB, so it
    // has to be refused before such a buffer is asked for.
    const std::string huge = pngHeader(100000, 100000) + pngChunk("IEND", "");

    struct Case {
        const char* what;
        std::string bytes;
        const char* mime;
    };
    // Cutting 12 bytes takes off the whole IEND chunk: length, name and CRC at four bytes each,
    // with no body. The last case uses an intact PNG, so the type name alone causes the refusal.
    const Case cases[] = {
        {"empty svg", "", "svg"},
        {"text as svg", "this is not markup", "svg"},
        {"binary as svg", std::string("\x00\xff\x13\x37\x80", 5), "svg"},
        {"truncated svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect wid)", "svg"},
        {"html root", R"(<html xmlns="http://www.w3.org/1999/xhtml"><body/></html>)", "svg"},
        {"svg without size", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "svg"},
        {"svg of zero size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"/>)", "svg"},
        {"empty png", "", "png"},
        {"text as png", "this is not an image", "png"},
        {"png signature only", png.substr(0, 8), "png"},
        {"truncated png", png.substr(0, png.size() / 2), "png"},
        {"png without its end", png.substr(0, png.size() - 12), "png"},
        {"png with a bad crc", badCrc, "png"},
        {"png with bad deflate data", badDeflate, "png"},
        {"png without image data", noImageData, "png"},
        {"png claiming a huge size", huge, "png"},
        {"png as svg", png, "svg"},
        {"unknown type", png, "jpg"},
    };
    for (const Case& c : cases) {
        Picture picture;
        EXPECT_FALSE(picture.load(c.bytes.data(), c.bytes.size(), c.mime, true)) << c.what;
        // After a refused load the picture is empty: it has no size and accepts none, but it can
        // still be pushed and drawn.
        EXPECT_FALSE(picture.size(nullptr, nullptr)) << c.what;
        EXPECT_FALSE(picture.size(10, 10)) << c.what;
        // Filled with a marker and drawn without clearing, so any pixel the empty picture touched
        // would show.
        Target target(4, 4, 0x12345678);
        EXPECT_TRUE(drawInto(target, std::move(picture), false)) << c.what;
        EXPECT_EQ(target.at(1, 1), 0x12345678u) << c.what;
    }
}

TEST_F(VectorTest, FailedLoadKeepsThePicture) {
    Picture picture = loaded(R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"/>)", "svg");
    // The type differs from that of the first load, yet the SVG and its size must survive.
    EXPECT_FALSE(picture.load("junk", 4, "png", true));
    float w = 0;
    EXPECT_TRUE(picture.size(&w, nullptr));
    EXPECT_EQ(w, 6);
}

// ---- Text

// DejaVu Sans Bold in units of its 2048-unit em: the line box, and the ink of
// "ГОТОВО" from its pen origin and baseline (Г's left bearing, О's right
// bearing and overshoots).
constexpr double kEm = 2048;
constexpr double kAscent = 1901;
constexpr double kDescent = 483;
constexpr double kAdvance = 9486;
constexpr double kInkLeft = 188;
constexpr double kInkRight = 9486 - 103;
constexpr double kInkAbove = 1520;
constexpr double kInkBelow = 29;

TEST_F(VectorTest, TextLandsInItsBoxWithTheAskedAlignment) {
    loadDejaVu();
    constexpr float px = 24;
    constexpr float boxW = 200;
    constexpr float boxH = 40;
    // Pixels per font unit: 24 / 2048.
    const double unit = px / kEm;
    const float aligns[] = {0, 0.5f, 1};
    for (float ax : aligns) {
        for (float ay : aligns) {
            Target target(240, 60);  // room beyond the box, where nothing may land
            ASSERT_TRUE(drawInto(target, whiteText("ГОТОВО", px, boxW, boxH, ax, ay)));
            const Ink ink = inkOf(target);
            ASSERT_FALSE(ink.empty);

            // The alignment hands out the free space. Centred, the text is 9486 units or 111.2
            // pixels wide, so the pen starts at 0.5 * (200 - 111.2) = 44.4.
            const double penX = ax * (boxW - kAdvance * unit);
            // The line box is 2384 units, 27.9 pixels. Centred in 40 it starts at 6.0, and the
            // ascent of 22.3 puts the baseline at 28.3.
            const double baseline = ay * (boxH - (kAscent + kDescent) * unit) + kAscent * unit;
            const std::string where = "align " + std::to_string(ax) + "," + std::to_string(ay);
            // inkOf reports whole pixels that are at least half covered, so each side may be off
            // by up to one.
            EXPECT_NEAR(ink.left, penX + kInkLeft * unit, 1) << where;
            EXPECT_NEAR(ink.right, penX + kInkRight * unit, 1) << where;
            EXPECT_NEAR(ink.top, baseline - kInkAbove * unit, 1) << where;
            EXPECT_NEAR(ink.bottom, baseline + kInkBelow * unit, 1) << where;
            EXPECT_LE(ink.right, boxW) << where;
            EXPECT_LE(ink.bottom, boxH) << where;
        }
    }
}

TEST_F(VectorTest, TextFollowsTheSceneScale) {
    loadDejaVu();
    Target plain(240, 60);
    // Aligned to the far corner, so the scene has to scale the box and the offset inside it, not
    // just the letters.
    ASSERT_TRUE(drawInto(plain, whiteText("ГОТОВО", 16, 100, 20, 1, 1)));
    Scene scene;
    ASSERT_TRUE(scene.scale(2));
    scene.push(whiteText("ГОТОВО", 16, 100, 20, 1, 1));
    Target scaled(240, 60);
    ASSERT_TRUE(drawInto(scaled, std::move(scene)));

    const Ink a = inkOf(plain);
    const Ink b = inkOf(scaled);
    // An edge rounded by up to a pixel in the plain drawing counts double here, hence the wider
    // tolerance.
    EXPECT_NEAR(b.left, 2 * a.left, 2);
    EXPECT_NEAR(b.right, 2 * a.right, 2);
    EXPECT_NEAR(b.top, 2 * a.top, 2);
    EXPECT_NEAR(b.bottom, 2 * a.bottom, 2);
}

TEST_F(VectorTest, CyrillicLettersRenderAsTheirOwnGlyphs) {
    loadDejaVu();
    Target ge(60, 30);
    Target o(60, 30);
    ASSERT_TRUE(drawInto(ge, whiteText("ГГГ", 20, 60, 30, 0, 0)));
    ASSERT_TRUE(drawInto(o, whiteText("ООО", 20, 60, 30, 0, 0)));
    EXPECT_FALSE(inkOf(ge).empty);
    EXPECT_FALSE(inkOf(o).empty);
    EXPECT_NE(ge.pixels, o.pixels);
}

TEST_F(VectorTest, TextTakesTheFillColour) {
    loadDejaVu();
    Text text = whiteText("█", 30, 40, 40, 0.5f, 0.5f);  // a full block: solid ink in the middle
    // Replaces the white that whiteText set; 10, 200, 30 is 0x0AC81E.
    text.fill(10, 200, 30);
    Target target(40, 40);
    ASSERT_TRUE(drawInto(target, std::move(text)));
    EXPECT_TRUE(pixelNear(target.at(20, 20), 0xFF0AC81E));
}

TEST_F(VectorTest, TextRefusesInvalidInput) {
    struct Case {
        const char* what;
        std::string utf8;
        bool accepted;
    };
    // D0 announces a second byte that does not come, ED A0 80 would decode to the surrogate
    // U+D800, and F4 90 80 80 to U+110000, one past the last code point. The explicit length of 3
    // keeps the NUL inside the string.
    const Case cases[] = {
        {"cyrillic", "ГОТОВО", true},
        {"empty", "", true},
        {"four-byte", "\xF0\x9F\x98\x80", true},
        {"lone continuation", "\x80", false},
        {"cut sequence", "\xD0", false},
        {"overlong", "\xC0\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"NUL", std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        Text text;
        EXPECT_EQ(text.text(c.utf8), c.accepted) << c.what;
    }
    Text text;
    EXPECT_FALSE(text.size(0));
    EXPECT_FALSE(text.size(-3));
    EXPECT_FALSE(text.layout(-1, 10));
    // Comparisons with NaN are false, so a check that only looks for values out of range would let
    // it through.
    EXPECT_FALSE(text.align(NAN, 0));
}

TEST_F(VectorTest, FontsAreFoundByName) {
    Text text;
    EXPECT_FALSE(text.font("sans"));
    loadDejaVu();
    EXPECT_TRUE(text.font("sans"));
    EXPECT_FALSE(text.font("serif"));

    // A text keeps the font it took even once the name is unloaded.
    Text bound = whiteText("ГОТОВО", 20, 100, 30, 0, 0);
    EXPECT_TRUE(Text::unload("sans"));
    // A second unload finds nothing under the name and says so.
    EXPECT_FALSE(Text::unload("sans"));
    EXPECT_FALSE(text.font("sans"));
    Target target(100, 30);
    ASSERT_TRUE(drawInto(target, std::move(bound)));
    EXPECT_FALSE(inkOf(target).empty);

    // Loading again under a name replaces it.
    loadDejaVu("again");
    loadDejaVu("again");
    EXPECT_TRUE(text.font("again"));
}

TEST_F(VectorTest, MalformedFontsAreRefused) {
    const std::string& font = fontBytes();
    // The cut and mislabelled cases are made from the real font, so an empty one would make them
    // meaningless.
    ASSERT_FALSE(font.empty());
    const std::string png = encodePng(1, 1, {0xFF000000});
    struct Case {
        const char* what;
        std::string bytes;
        const char* mime;
    };
    const Case cases[] = {
        {"empty", "", "ttf"},
        {"garbage", "definitely not a font, just some words", "ttf"},
        {"table directory only", font.substr(0, 200), "ttf"},
        {"a png", png, "ttf"},
        {"zeros", std::string(4096, '\0'), "ttf"},
        {"unknown type", font, "otf"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Text::load("bad", c.bytes.data(), c.bytes.size(), c.mime, true)) << c.what;
        Text text;
        // A refused load must not leave the name behind.
        EXPECT_FALSE(text.font("bad")) << c.what;
    }
}

// ---- Canvas

TEST_F(VectorTest, InitializeIsCounted) {
    // A refused call must not count, or the terminate calls below would not bring the count down
    // to zero.
    EXPECT_FALSE(initialize(-1));
    // The fixture has already counted one, so this makes two, and the terminate after it leaves
    // the library running.
    ASSERT_TRUE(initialize(4));
    terminate();
    loadDejaVu();  // still initialised once

    terminate();  // the fixture's own
    const std::string& font = fontBytes();
    // With the count at zero both loading a font and setting a canvas target are refused.
    EXPECT_FALSE(Text::load("sans", font.data(), font.size(), "ttf", false));
    uint32_t pixel = 0;
    SwCanvas canvas;
    EXPECT_FALSE(canvas.target(&pixel, 1, 1, 1, ColorSpace::ARGB8888S));

    // Brings the count back to one, because TearDown calls terminate once more.
    ASSERT_TRUE(initialize(0));  // for the fixture's terminate
    Text text;
    EXPECT_FALSE(text.font("sans")) << "the last terminate unloads every font";
}

TEST_F(VectorTest, DrawingLeavesTheStridePaddingAlone) {
    constexpr uint32_t sentinel = 0xDEADBEEF;
    struct Case {
        ColorSpace cs;
        bool clear;
    };
    const Case cases[] = {{ColorSpace::ARGB8888S, true},
                          {ColorSpace::ARGB8888S, false},
                          {ColorSpace::ARGB8888, true},
                          {ColorSpace::ARGB8888, false}};
    for (const Case& c : cases) {
        Target target(30, 10, sentinel, 7);
        // The rectangle overshoots the picture on every side, so a fill that ignored the width
        // would run into the 7 padding pixels of each row.
        ASSERT_TRUE(drawInto(target, rect(-5, -5, 100, 100, 0, 0, 255, 255), c.clear, c.cs));
        for (uint32_t y = 0; y < target.height; ++y) {
            for (uint32_t x = 0; x < target.stride; ++x) {
                // Opaque blue is the same number straight and premultiplied, so one expected value
                // serves both colour spaces.
                const uint32_t expected = x < target.width ? 0xFF0000FF : sentinel;
                ASSERT_EQ(target.at(x, y), expected) << x << "," << y << " space " << int(c.cs) << " clear " << c.clear;
            }
        }
    }
}

TEST_F(VectorTest, DrawingCompositesOverExistingPixels) {
    // Half-transparent red over the left half of a target whose pixels are
    // half-transparent blue, except one faint pixel in the right half.
    struct Case {
        ColorSpace cs;
        bool clear;
        uint32_t existing, faint;
        uint32_t covered, uncovered;
    };
    // Alpha 128 over 128 gives 128 + 128 * 127 / 255, about 192 or 0xC0. Premultiplied, red stays
    // 0x80 and blue is halved to 0x40; divided by the new alpha they become 0xAA and 0x55 in the
    // straight format.
    const Case cases[] = {
        {ColorSpace::ARGB8888S, false, 0x800000FF, 0x01FF8040, 0xC0AA0055, 0x01FF8040},
        {ColorSpace::ARGB8888S, true, 0x800000FF, 0x01FF8040, 0x80FF0000, 0x00000000},
        {ColorSpace::ARGB8888, false, 0x80000080, 0x01010000, 0xC0800040, 0x01010000},
        {ColorSpace::ARGB8888, true, 0x80000080, 0x01010000, 0x80800000, 0x00000000},
    };
    for (const Case& c : cases) {
        Target target(8, 4, c.existing);
        // At alpha 1 a premultiplied channel can only be 0 or 1, so a trip there and back would
        // ruin this colour. Getting it back exactly shows that untouched pixels are not converted.
        target.at(6, 2) = c.faint;
        ASSERT_TRUE(drawInto(target, rect(0, 0, 4, 4, 255, 0, 0, 128), c.clear, c.cs));
        EXPECT_TRUE(pixelNear(target.at(1, 1), c.covered)) << "space " << int(c.cs) << " clear " << c.clear;
        // Untouched pixels come back exactly, faint ones included.
        EXPECT_EQ(target.at(6, 2), c.uncovered) << "space " << int(c.cs) << " clear " << c.clear;
        EXPECT_EQ(target.at(5, 1), c.clear ? 0u : c.existing);
    }
}

TEST_F(VectorTest, EmptyCanvas) {
    Target target(5, 3, 0x80FF00FF, 2);
    SwCanvas canvas;
    EXPECT_FALSE(canvas.draw(true)) << "no target yet";
    ASSERT_TRUE(canvas.target(target.pixels.data(), target.stride, target.width, target.height, ColorSpace::ARGB8888S));
    // With nothing pushed, drawing still succeeds: without clearing the pixels stay, and with
    // clearing the picture goes to 0 while the padding keeps its fill.
    EXPECT_TRUE(canvas.draw(false));
    EXPECT_TRUE(canvas.sync());
    EXPECT_EQ(target.at(4, 2), 0x80FF00FFu);
    EXPECT_TRUE(canvas.draw(true));
    EXPECT_EQ(target.at(4, 2), 0u);
    EXPECT_EQ(target.at(5, 2), 0x80FF00FFu) << "padding";
}

TEST_F(VectorTest, CanvasReleasesItsPaintsAfterDrawing) {
    Target target(4, 4);
    SwCanvas canvas;
    ASSERT_TRUE(canvas.target(target.pixels.data(), target.stride, target.width, target.height, ColorSpace::ARGB8888S));
    canvas.push(rect(0, 0, 4, 4, 255, 255, 255, 255));
    ASSERT_TRUE(canvas.draw(true));
    EXPECT_EQ(target.at(0, 0), 0xFFFFFFFFu);
    // Nothing was pushed since the last draw, so clearing leaves an empty picture. A caller has to
    // push its paints again for each drawing.
    ASSERT_TRUE(canvas.draw(true));
    EXPECT_EQ(target.at(0, 0), 0u);
}

TEST_F(VectorTest, CanvasRefusesBadTargets) {
    std::vector<uint32_t> pixels(64);
    struct Case {
        const char* what;
        uint32_t* buffer;
        uint32_t stride, w, h;
    };
    // The buffer holds 64 pixels, far fewer than the 40000 of the last case, so target() has to
    // decide from the numbers without touching the memory. A stride of 3 under a width of 4 would
    // make the rows overlap.
    const Case cases[] = {
        {"null buffer", nullptr, 4, 4, 4},
        {"stride below width", pixels.data(), 3, 4, 4},
        {"zero width", pixels.data(), 4, 0, 4},
        {"zero height", pixels.data(), 4, 4, 0},
        {"wider than cairo allows", pixels.data(), 40000, 40000, 1},
    };
    for (const Case& c : cases) {
        SwCanvas canvas;
        EXPECT_FALSE(canvas.target(c.buffer, c.stride, c.w, c.h, ColorSpace::ARGB8888S)) << c.what;
    }
}

}  // namespace
}  // namespace zerl::vg
