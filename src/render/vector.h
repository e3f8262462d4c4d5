#pragma once
// The game's vector art goes through this adapter: filled shapes, SVG and PNG
// pictures from bytes in memory, TrueType text from fonts held in memory,
// scenes, and a software canvas over the caller's pixels. It follows the
// drawing steps of ThorVG so the rendering code reads the same; a ThorVG
// Result becomes a bool here, and pushed paints are values owned by whatever
// they were pushed into. The native libraries stay behind vector.cpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zerl::vg {

// Counted: each successful initialize needs one terminate. The last terminate
// unloads every font. Drawing is synchronous on the calling thread, so the
// thread count is only checked.
[[nodiscard]] bool initialize(int threads);
void terminate();

enum class FillRule : uint8_t { NonZero, EvenOdd };

enum class ColorSpace : uint8_t {
    ARGB8888,   // premultiplied alpha, 0xAARRGGBB
    ARGB8888S,  // straight alpha, 0xAARRGGBB
};

// Defined in vector.cpp, over the native handles.
struct Painter;
struct PictureSource;
struct Font;

struct Shape {
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void cubicTo(float cx1, float cy1, float cx2, float cy2, float x, float y);
    void close();
    // Clockwise from the top-left corner; radii are clamped to half the sides.
    void appendRect(float x, float y, float w, float h, float rx = 0, float ry = 0);
    void fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    void fillRule(FillRule rule);

private:
    friend struct Painter;
    enum class Step : uint8_t { Move, Line, Cubic, Close };
    std::vector<Step> steps_;
    std::vector<float> points_;  // x, y pairs: one per Move or Line, three per Cubic
    uint8_t colour_[4] = {0, 0, 0, 0};
    FillRule rule_ = FillRule::NonZero;
};

struct Picture {
    Picture();
    ~Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;

    // mimeType "svg" or "png". The bytes are decoded here and never kept, so
    // copy makes no difference. On failure the picture is left as it was.
    [[nodiscard]] bool load(const char* data, size_t size, std::string_view mimeType, bool copy = false);
    // The drawn size: the picture is stretched to exactly w x h pixels.
    bool size(float w, float h);
    // The drawn size: the natural size (SVG width/height, else its viewBox;
    // PNG pixels) until size(w, h) sets another. Either pointer may be null.
    bool size(float* w, float* h) const;
    // Another picture sharing the decoded data; draw the two on one thread.
    Picture duplicate() const;

private:
    friend struct Painter;
    std::shared_ptr<const PictureSource> source_;
    float width_ = 0;
    float height_ = 0;
};

struct Text {
    // Registers a TrueType font ("ttf") under a name, replacing one of the
    // same name; texts already using the old one keep it. The bytes are
    // always copied. Needs initialize().
    [[nodiscard]] static bool load(std::string_view name, const char* data, size_t size,
                                   std::string_view mimeType = "ttf", bool copy = false);
    static bool unload(std::string_view name);

    [[nodiscard]] bool font(std::string_view name);
    // Points at 96 dpi: the em is pt * 96 / 72 pixels.
    bool size(float pt);
    void fill(uint8_t r, uint8_t g, uint8_t b);
    // UTF-8, one line; false (text unchanged) for invalid UTF-8 or a NUL.
    bool text(std::string_view utf8);
    // The box from (0, 0) the line is aligned in.
    bool layout(float w, float h);
    // The line's left edge at ax * (boxW - advance), its line box (ascent +
    // descent) top at ay * (boxH - lineHeight).
    bool align(float ax, float ay);

private:
    friend struct Painter;
    std::shared_ptr<const Font> font_;
    std::string utf8_;
    float pt_ = 0;
    float boxW_ = 0;
    float boxH_ = 0;
    float alignX_ = 0;
    float alignY_ = 0;
    uint8_t colour_[3] = {0, 0, 0};
};

struct Paint;

struct Scene {
    Scene() = default;
    Scene(Scene&&) = default;
    Scene& operator=(Scene&&) = default;

    void push(Paint paint);
    // About the origin, applied to every child.
    bool scale(float factor);

private:
    friend struct Painter;
    std::vector<Paint> children_;
    float scale_ = 1;
};

struct Paint {
    Paint(Shape shape) : content(std::move(shape)) {}
    Paint(Picture picture) : content(std::move(picture)) {}
    Paint(Text text) : content(std::move(text)) {}
    Paint(Scene scene) : content(std::move(scene)) {}

    std::variant<Shape, Picture, Text, Scene> content;
};

class SwCanvas {
public:
    // stride in pixels; only the first w pixels of each of the h rows are
    // touched. Needs initialize().
    [[nodiscard]] bool target(uint32_t* buffer, uint32_t stride, uint32_t w, uint32_t h, ColorSpace cs);
    void push(Paint paint);
    // Draws the pushed paints in order over the target, cleared to
    // transparent first when clear is set, then releases them.
    [[nodiscard]] bool draw(bool clear = false);
    // Drawing has finished by the time draw returns.
    bool sync();

private:
    std::vector<Paint> paints_;
    std::vector<uint32_t> scratch_;  // premultiplied copy of a straight-alpha target
    uint32_t* buffer_ = nullptr;
    uint32_t stride_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    ColorSpace space_ = ColorSpace::ARGB8888S;
};

}  // namespace zerl::vg
