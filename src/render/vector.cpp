/*
 * Turns shapes, pictures, text and nested scenes into pixels in a caller's buffer, using cairo for
 * paths and text, librsvg for SVG and FreeType for fonts. Fonts live in one mutex-guarded,
 * reference-counted State, so initialize must succeed before a font is loaded or a canvas gets its
 * target. Pictures and texts hold shared pointers to decoded sources and fonts, which therefore
 * outlive their replacement or unloading. A canvas collects paints until draw, which wraps the
 * pixels in a cairo surface and lets Painter walk the paint tree. Straight-alpha targets take a
 * detour through a premultiplied scratch buffer.
 */
#include "render/vector.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace zerl::vg {

// FreeType's library. Faces made from it hold it too: cairo may release a
// face only after the last terminate, when it drops a cached font.
struct Library {
    FT_Library handle = nullptr;
    std::mutex faceMutex;  // FreeType needs face creation and release serialised per library

    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        // The handle is null when FT_Init_FreeType failed, and then there is nothing to release.
        if (handle) FT_Done_FreeType(handle);
    }
};

// What a cairo font face needs alive for as long as cairo keeps it.
struct FaceHolder {
    // Members are destroyed in reverse order after the destructor body, so the bytes and then the
    // library go only once the face is done. The lock is also released before this share of the
    // library, and with it the mutex, can disappear.
    std::shared_ptr<Library> library;
    // FreeType does not copy a memory face's data; it reads from this buffer for as long as the
    // face lives, so the vector must not be changed or freed earlier.
    std::vector<unsigned char> bytes;
    FT_Face face = nullptr;

    FaceHolder() = default;
    FaceHolder(const FaceHolder&) = delete;
    FaceHolder& operator=(const FaceHolder&) = delete;
    ~FaceHolder() {
        if (!face) return;
        std::lock_guard lock(library->faceMutex);
        FT_Done_Face(face);
    }
};

// Owns one reference to a cairo font face. The registry and the texts using the font share this
// object, and the reference is dropped with the last of them.
struct Font {
    cairo_font_face_t* face = nullptr;

    explicit Font(cairo_font_face_t* f) : face(f) {}
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() { cairo_font_face_destroy(face); }
};

// Decoded picture data, shared read-only between duplicates. A loaded source has either svg or
// image set, and a width and height above zero, which the drawing code relies on when it divides
// by them.
struct PictureSource {
    RsvgHandle* svg = nullptr;
    cairo_surface_t* image = nullptr;
    double width = 0;
    double height = 0;

    PictureSource() = default;
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;
    ~PictureSource() {
        if (svg) g_object_unref(svg);
        if (image) cairo_surface_destroy(image);
    }
};

namespace {

// Beyond this a PNG is refused before decoding: no game picture comes near it,
// and a forged header must not make us allocate gigabytes.
constexpr uint32_t kMaxPngSide = 16384;
// cairo's own limit on image surfaces.
constexpr uint32_t kMaxTargetSide = 32767;

// Process-wide registry. The mutex guards the other three members; library is set exactly while
// users is above zero. The transparent comparator std::less<> lets fonts be looked up by
// string_view without building a string.
struct State {
    std::mutex mutex;
    int users = 0;
    std::shared_ptr<Library> library;
    std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
};

// A function-local static is built on first use and its construction is thread-safe, so callers
// need no set-up before taking the mutex.
State& state() {
    static State instance;
    return instance;
}

bool isFinite(float v) { return std::isfinite(v); }

// Strict check made before text reaches cairo, which takes a NUL-terminated string and puts its
// context into an error state on bad UTF-8. NUL is refused because the text would end there.
// Example: C3 A9 has one extra byte, starts with cp = 3 and gives (3 << 6) | 0x29 = 0xE9.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0;
        // Leads C0 and C1 are left out because they could only encode values below 0x80, which
        // must take one byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
        } else {
            return false;
        }
        // The sequence must fit in what is left of the string. Since i < size, the subtraction
        // cannot wrap.
        if (s.size() - i - 1 < extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Rejects overlong forms and the surrogate range D800 to DFFF. The lead byte alone cannot
        // tell: E0 80 80 passes the checks above but decodes to 0.
        if (extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
        if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Scales each colour channel by alpha, rounded to nearest. Example: 0x80FF4000 has alpha 128, so
// red 255 becomes 128 and green 64 becomes 32, giving 0x80802000.
uint32_t premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // 255 is odd, so c * a / 255 never ends in exactly one half.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((p >> 16) & 255) << 16) | (scale((p >> 8) & 255) << 8) | scale(p & 255);
}

// Inverse of premultiply, up to rounding: 0x80802000 gives back 0x80FF4000. Alpha 0 returns early
// because it would divide by zero.
uint32_t unpremultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    // The cap matters when a channel is larger than its alpha: the quotient would pass 255 and
    // spill into the neighbouring channel.
    auto scale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale((p >> 16) & 255) << 16) | (scale((p >> 8) & 255) << 8) | scale(p & 255);
}

std::shared_ptr<const PictureSource> loadSvg(const char* data, size_t size) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data), size, &error);
    if (error) g_error_free(error);
    if (!handle) return nullptr;
    // The source takes the handle at once, so the early returns below release it too.
    auto source = std::make_shared<PictureSource>();
    source->svg = handle;
    // Must come before the size query, since lengths in physical units such as mm or pt are turned
    // into pixels with this resolution.
    rsvg_handle_set_dpi(handle, 96);

    double w = 0;
    double h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || !(w > 0 && h > 0)) {
        // Relative width or height (the default is 100%): the viewBox gives the size.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
        if (!hasViewBox) return nullptr;
        w = viewBox.width;
        h = viewBox.height;
    }
    // Also covers the viewBox path, whose numbers have not been checked yet. Comparisons with NaN
    // are false, so NaN is refused as well.
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return nullptr;
    source->width = w;
    source->height = h;
    return source;
}

// Cursor over the caller's bytes, which it does not own. The offset stays at or below size, so
// size - offset cannot wrap.
struct ByteReader {
    const unsigned char* data;
    size_t size;
    size_t offset = 0;
};

// Read callback for cairo's PNG decoder, which expects exactly length bytes or an error. A
// truncated file therefore ends in an error surface, not a short read.
cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// PNG stores integers with the highest byte first: 00 00 01 40 gives 320. Each byte is widened
// before the shift, because shifting a promoted int by 24 could reach the sign bit.
uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::shared_ptr<const PictureSource> loadPng(const char* data, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Signature, then IHDR's length and type, then its width and height.
    if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0 &&
        (readBigEndian32(bytes + 16) > kMaxPngSide || readBigEndian32(bytes + 20) > kMaxPngSide)) {
        // Data shorter than 24 bytes, or without IHDR in this place, skips the size check and is
        // left for the decoder to judge.
        return nullptr;
    }
    ByteReader reader{bytes, size};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    auto source = std::make_shared<PictureSource>();
    // cairo reports failure through a surface in an error state rather than null, so the source
    // owns the surface before the status is checked.
    source->image = image;
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return nullptr;
    const int w = cairo_image_surface_get_width(image);
    const int h = cairo_image_surface_get_height(image);
    if (w <= 0 || h <= 0) return nullptr;
    source->width = w;
    source->height = h;
    return source;
}

}  // namespace

// Only the first user creates the FreeType library; later calls just raise the count. On failure
// the count is unchanged, so no terminate is owed.
bool initialize(int threads) {
    if (threads < 0) return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.users == 0) {
        auto library = std::make_shared<Library>();
        if (FT_Init_FreeType(&library->handle) != 0) {
            // Cleared so that the Library destructor does not release a handle that was never set
            // up.
            library->handle = nullptr;
            return false;
        }
        s.library = std::move(library);
    }
    ++s.users;
    return true;
}

void terminate() {
    State& s = state();
    // Released after the lock: dropping a font may release its face.
    std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
    std::shared_ptr<Library> library;
    {
        std::lock_guard lock(s.mutex);
        // The zero test comes first, so a surplus terminate does nothing instead of wrapping the
        // count. Only the call that brings it to zero goes on to empty the registry.
        if (s.users == 0 || --s.users > 0) return;
        fonts.swap(s.fonts);
        library = std::move(s.library);
    }
}

// ---- Shape

void Shape::moveTo(float x, float y) {
    // Each step must add the number of floats Painter consumes for it: two for Move and Line, six
    // for Cubic, none for Close. Otherwise every later point of the shape would be read from the
    // wrong place.
    steps_.push_back(Step::Move);
    points_.insert(points_.end(), {x, y});
}

void Shape::lineTo(float x, float y) {
    steps_.push_back(Step::Line);
    points_.insert(points_.end(), {x, y});
}

void Shape::cubicTo(float cx1, float cy1, float cx2, float cy2, float x, float y) {
    steps_.push_back(Step::Cubic);
    points_.insert(points_.end(), {cx1, cy1, cx2, cy2, x, y});
}

void Shape::close() { steps_.push_back(Step::Close); }

void Shape::appendRect(float x, float y, float w, float h, float rx, float ry) {
    // A negative side extends the other way; the contour stays clockwise.
    if (w < 0) {
        // Example: x = 10, w = -4 becomes x = 6, w = 4, which covers the same area.
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // Half a side is the limit, so opposite corners meet but never overlap: rx = 50 on a width of
    // 80 becomes 40. A negative or NaN radius becomes 0, and one zero radius is enough for square
    // corners.
    rx = rx > 0 ? std::min(rx, w / 2) : 0;
    ry = ry > 0 ? std::min(ry, h / 2) : 0;
    if (rx <= 0 || ry <= 0) {
        moveTo(x, y);
        lineTo(x + w, y);
        lineTo(x + w, y + h);
        lineTo(x, y + h);
        close();
        return;
    }
    // Quarter circles as cubics: control points at this fraction of the radius.
    constexpr float kappa = 0.552284749831f;
    // Distance of a control point from its arc's end, towards the corner. With rx = 10 it is about
    // 5.52, so the top-right arc, starting at right - 10, has its first control point near right -
    // 4.48.
    const float kx = rx * kappa;
    const float ky = ry * kappa;
    const float right = x + w;
    const float bottom = y + h;
    moveTo(x + rx, y);
    lineTo(right - rx, y);
    cubicTo(right - rx + kx, y, right, y + ry - ky, right, y + ry);
    lineTo(right, bottom - ry);
    cubicTo(right, bottom - ry + ky, right - rx + kx, bottom, right - rx, bottom);
    lineTo(x + rx, bottom);
    cubicTo(x + rx - kx, bottom, x, bottom - ry + ky, x, bottom - ry);
    lineTo(x, y + ry);
    cubicTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    close();
}

// A new shape has alpha 0 and is skipped when drawn, so nothing shows until this has set a visible
// colour.
void Shape::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
    colour_[3] = a;
}

void Shape::fillRule(FillRule rule) { rule_ = rule; }

// ---- Picture

Picture::Picture() = default;
Picture::~Picture() = default;
// Declaring the moves removes the implicit copies, so a Picture, and any Paint or Scene holding
// one, can only be moved. Use duplicate for a second one.
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;

bool Picture::load(const char* data, size_t size, std::string_view mimeType, bool /*copy*/) {
    if (!data || size == 0) return false;
    std::shared_ptr<const PictureSource> source;
    if (mimeType == "svg") {
        source = loadSvg(data, size);
    } else if (mimeType == "png") {
        source = loadPng(data, size);
    }
    if (!source) return false;
    // Assigned only after decoding has succeeded, so a failed load or an unknown type keeps the
    // old picture. A successful load also resets any drawn size set before.
    source_ = std::move(source);
    width_ = static_cast<float>(source_->width);
    height_ = static_cast<float>(source_->height);
    return true;
}

bool Picture::size(float w, float h) {
    if (!source_ || !isFinite(w) || !isFinite(h) || w <= 0 || h <= 0) return false;
    width_ = w;
    height_ = h;
    return true;
}

bool Picture::size(float* w, float* h) const {
    if (!source_) return false;
    if (w) *w = width_;
    if (h) *h = height_;
    return true;
}

Picture Picture::duplicate() const {
    Picture copy;
    // Only the pointer to the decoded source is shared. The sizes are separate, so resizing one
    // picture leaves the other alone.
    copy.source_ = source_;
    copy.width_ = width_;
    copy.height_ = height_;
    return copy;
}

// ---- Text

bool Text::load(std::string_view name, const char* data, size_t size, std::string_view mimeType, bool /*copy*/) {
    // The upper bound keeps the cast to FT_Long below exact, as that type has only 32 bits on some
    // platforms.
    if (mimeType != "ttf" || !data || size == 0 || size > size_t(INT32_MAX)) return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.library) return false;

    auto holder = std::make_unique<FaceHolder>();
    // Set before the face exists, because the holder's destructor locks the mutex of this library.
    holder->library = s.library;
    holder->bytes.assign(data, data + size);
    {
        // Taken while the state mutex is held. Releasing a face takes only this mutex, so keep the
        // order and never take the state mutex under it. The scope ends before the checks below,
        // whose early returns destroy the holder and lock it again.
        std::lock_guard faceLock(s.library->faceMutex);
        if (FT_New_Memory_Face(s.library->handle, holder->bytes.data(), static_cast<FT_Long>(size), 0,
                               &holder->face) != 0) {
            holder->face = nullptr;
            return false;
        }
    }
    const FT_Face face = holder->face;
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->num_glyphs <= 0 || face->units_per_EM == 0) {
        return false;
    }

    // Outlines only, unhinted, so text scales exactly with the scene.
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // cairo identifies user data by the key's address, so the key must be static and not a local
    // that moves between calls.
    static const cairo_user_data_key_t holderKey{};
    if (cairo_font_face_status(fontFace) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(fontFace, &holderKey, holder.get(),
                                      [](void* p) { delete static_cast<FaceHolder*>(p); }) !=
            CAIRO_STATUS_SUCCESS) {
        // When attaching fails, cairo has not taken the holder. The cairo face goes first, then
        // the unique_ptr frees the FreeType face on return.
        cairo_font_face_destroy(fontFace);
        return false;
    }
    holder.release();  // owned by the cairo face now

    auto font = std::make_shared<const Font>(fontFace);
    auto found = s.fonts.find(name);
    if (found != s.fonts.end()) {
        found->second = std::move(font);
    } else {
        s.fonts.emplace(std::string(name), std::move(font));
    }
    return true;
}

bool Text::unload(std::string_view name) {
    State& s = state();
    // Declared before the lock guard and so destroyed after it, which keeps the possible release
    // of the face outside the mutex.
    std::shared_ptr<const Font> released;  // dropped after the lock
    std::lock_guard lock(s.mutex);
    auto found = s.fonts.find(name);
    if (found == s.fonts.end()) return false;
    released = std::move(found->second);
    s.fonts.erase(found);
    return true;
}

bool Text::font(std::string_view name) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto found = s.fonts.find(name);
    if (found == s.fonts.end()) return false;
    // The text takes its own share, so a later unload or replacement under this name does not
    // affect it.
    font_ = found->second;
    return true;
}

bool Text::size(float pt) {
    if (!isFinite(pt) || pt <= 0) return false;
    pt_ = pt;
    return true;
}

void Text::fill(uint8_t r, uint8_t g, uint8_t b) {
    colour_[0] = r;
    colour_[1] = g;
    colour_[2] = b;
}

bool Text::text(std::string_view utf8) {
    if (!isValidUtf8(utf8)) return false;
    utf8_ = utf8;
    return true;
}

bool Text::layout(float w, float h) {
    if (!isFinite(w) || !isFinite(h) || w < 0 || h < 0) return false;
    boxW_ = w;
    boxH_ = h;
    return true;
}

bool Text::align(float ax, float ay) {
    if (!isFinite(ax) || !isFinite(ay)) return false;
    alignX_ = ax;
    alignY_ = ay;
    return true;
}

// ---- Scene

void Scene::push(Paint paint) { children_.push_back(std::move(paint)); }

bool Scene::scale(float factor) {
    if (!isFinite(factor)) return false;
    scale_ = factor;
    return true;
}

// ---- Drawing

struct Painter {
    cairo_t* cr;
    cairo_font_options_t* fontOptions;
    // Set once a picture fails to render and never cleared. The remaining paints are still drawn,
    // but the canvas reports failure.
    bool failed = false;

    void draw(const Paint& paint) {
        // Picks the overload for the held type. Every alternative needs its own: Shape and Text
        // convert implicitly to Paint, so without theirs the call would land here again without
        // end.
        std::visit([this](const auto& p) { draw(p); }, paint.content);
    }

    void draw(const Shape& shape) {
        if (shape.colour_[3] == 0 || shape.steps_.empty()) return;
        // cairo's path is not part of the state that save and restore handle, so the point left
        // behind by drawn text must be dropped here.
        cairo_new_path(cr);
        const float* p = shape.points_.data();
        for (Shape::Step step : shape.steps_) {
            switch (step) {
            case Shape::Step::Move:
                cairo_move_to(cr, p[0], p[1]);
                p += 2;
                break;
            case Shape::Step::Line:
                cairo_line_to(cr, p[0], p[1]);
                p += 2;
                break;
            case Shape::Step::Cubic:
                cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]);
                p += 6;
                break;
            case Shape::Step::Close:
                cairo_close_path(cr);
                break;
            }
        }
        cairo_set_fill_rule(cr, shape.rule_ == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, shape.colour_[0] / 255.0, shape.colour_[1] / 255.0, shape.colour_[2] / 255.0,
                              shape.colour_[3] / 255.0);
        cairo_fill(cr);
    }

    void draw(const Picture& picture) {
        const PictureSource* source = picture.source_.get();
        if (!source) return;
        cairo_save(cr);
        // Stretched, not fitted: the natural rendering scaled to the drawn size.
        cairo_scale(cr, picture.width_ / source->width, picture.height_ / source->height);
        if (source->svg) {
            const RsvgRectangle viewport{0, 0, source->width, source->height};
            GError* error = nullptr;
            if (!rsvg_handle_render_document(source->svg, cr, &viewport, &error)) failed = true;
            if (error) g_error_free(error);
        } else {
            cairo_set_source_surface(cr, source->image, 0, 0);
            cairo_pattern_t* pattern = cairo_get_source(cr);
            // Padded so that scaled edges stay opaque instead of fading out.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            cairo_rectangle(cr, 0, 0, source->width, source->height);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

    void draw(const Text& text) {
        if (!text.font_ || text.utf8_.empty() || text.pt_ <= 0) return;
        cairo_save(cr);
        cairo_set_font_face(cr, text.font_->face);
        // cairo wants pixels: 12 pt gives an em of 16.
        cairo_set_font_size(cr, text.pt_ * 96.0 / 72.0);
        cairo_set_font_options(cr, fontOptions);
        cairo_font_extents_t font{};
        cairo_font_extents(cr, &font);
        cairo_text_extents_t line{};
        cairo_text_extents(cr, text.utf8_.c_str(), &line);
        // Uses the advance, not the inked width, so spaces at the ends count. Box 100, advance 60
        // and alignment 0.5 give 20. An advance of 140 gives -20: the line overhangs on both sides
        // and is not clipped.
        const double left = text.alignX_ * (text.boxW_ - line.x_advance);
        const double top = text.alignY_ * (text.boxH_ - (font.ascent + font.descent));
        cairo_set_source_rgb(cr, text.colour_[0] / 255.0, text.colour_[1] / 255.0, text.colour_[2] / 255.0);
        // cairo places text by its baseline, hence the added ascent. With ascent 12, descent 4,
        // box height 40 and alignment 0.5, top is 12 and the baseline lies at 24.
        cairo_move_to(cr, left, top + font.ascent);
        cairo_show_text(cr, text.utf8_.c_str());
        cairo_restore(cr);
    }

    void draw(const Scene& scene) {
        // A zero scale cannot be inverted; cairo would enter an error state and the whole draw
        // would fail.
        if (scene.scale_ == 0) return;
        cairo_save(cr);
        cairo_scale(cr, scene.scale_, scene.scale_);
        // Children may be scenes themselves, and their scales multiply with this one.
        for (const Paint& child : scene.children_) draw(child);
        cairo_restore(cr);
    }
};

bool SwCanvas::target(uint32_t* buffer, uint32_t stride, uint32_t w, uint32_t h, ColorSpace cs) {
    // The limit on stride keeps stride * 4, the row length in bytes passed to cairo, within an
    // int. A refused target leaves the previous one in place.
    if (!buffer || w == 0 || h == 0 || stride < w || w > kMaxTargetSide || h > kMaxTargetSide ||
        stride > uint32_t(INT32_MAX / 4)) {
        return false;
    }
    if (cs != ColorSpace::ARGB8888 && cs != ColorSpace::ARGB8888S) return false;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (s.users == 0) return false;
    }
    // Only the pointer is kept, so the caller's pixels must stay valid through every later draw.
    buffer_ = buffer;
    stride_ = stride;
    width_ = w;
    height_ = h;
    space_ = cs;
    return true;
}

void SwCanvas::push(Paint paint) { paints_.push_back(std::move(paint)); }

bool SwCanvas::draw(bool clear) {
    // Moved into a local so that the paints are released on every way out, including the failure
    // for a missing target.
    const std::vector<Paint> paints = std::move(paints_);
    paints_.clear();
    if (!buffer_) return false;
    if (paints.empty()) {
        if (clear) {
            for (uint32_t y = 0; y < height_; ++y) std::fill_n(buffer_ + size_t(y) * stride_, width_, 0u);
        }
        return true;
    }

    // cairo draws premultiplied: a straight target is drawn in a premultiplied
    // copy, a premultiplied one directly.
    const bool straight = space_ == ColorSpace::ARGB8888S;
    uint32_t* pixels = buffer_;
    uint32_t pixelStride = stride_;
    if (straight) {
        // The scratch rows are packed without padding, so their stride is the width. The vector
        // stays with the canvas, so later draws can reuse its memory.
        scratch_.resize(size_t(width_) * height_);
        pixels = scratch_.data();
        pixelStride = width_;
    }
    for (uint32_t y = 0; y < height_; ++y) {
        const uint32_t* from = buffer_ + size_t(y) * stride_;
        uint32_t* to = pixels + size_t(y) * pixelStride;
        // A premultiplied target that is not cleared needs neither branch: pixels is then the
        // target itself and already holds the background.
        if (clear) {
            std::fill_n(to, width_, 0u);
        } else if (straight) {
            std::transform(from, from + width_, to, premultiply);
        }
    }

    // CAIRO_FORMAT_ARGB32 is a native 32-bit word with alpha in the top byte, which matches
    // 0xAARRGGBB whatever the byte order. cairo does not own the pixels.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, int(width_), int(height_), int(pixelStride * 4));
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    // Unhinted, so a line measures the same at every scale.
    cairo_font_options_set_antialias(fontOptions, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);

    Painter painter{cr, fontOptions};
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        for (const Paint& paint : paints) painter.draw(paint);
    }
    // Must be read before the context is destroyed. Errors in cairo stick, so one check covers all
    // the drawing calls.
    const bool ok = !painter.failed && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_font_options_destroy(fontOptions);
    cairo_destroy(cr);
    // Makes cairo finish any pending drawing before the pixels are read back below.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    // Runs even when drawing failed, so the target may then hold part of the picture.
    if (straight) {
        for (uint32_t y = 0; y < height_; ++y) {
            uint32_t* row = buffer_ + size_t(y) * stride_;
            const uint32_t* drawn = pixels + size_t(y) * width_;
            // Example for an uncleared target: at alpha 1 a channel of 100 premultiplies to 0 and
            // would come back as 0. Comparing with the premultiplied original shows that nothing
            // was drawn there, and the 100 stays.
            for (uint32_t x = 0; x < width_; ++x) {
                // Untouched pixels keep their exact straight value, which the
                // round trip through premultiplied would lose at low alpha.
                if (clear || drawn[x] != premultiply(row[x])) row[x] = unpremultiply(drawn[x]);
            }
        }
    }
    return ok;
}

bool SwCanvas::sync() { return true; }

}  // namespace zerl::vg
