/*
 * Reduces a capture to one mean colour per square region, compares two such pictures and draws
 * where they differ. regionMeans makes the small picture, blankMasked greys the regions under a
 * mask, and compareMeans lists the regions beyond the tolerance. That list is in region
 * coordinates; summary and sideBySide multiply by regionSize to get back to capture pixels. Mask
 * rectangles from readMasks are in capture pixels and are tested against regions by regionMasked.
 */
#include "region_means.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zerl {
namespace {

// Rounds up so that a partial region at the edge counts: 1283 pixels give (1283 + 7) / 8 = 161
// regions, the last one 3 pixels wide.
int regionsAcross(int pixels) { return (pixels + regionSize - 1) / regionSize; }

// The rectangle is clipped to the image, so it may reach past the edges.
void fill(RgbImage& image, int x0, int y0, int w, int h, const uint8_t* rgb) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, image.width); ++x) std::copy(rgb, rgb + 3, image.at(x, y));
}

// The contour of the differing regions, drawn one pixel outside them so that
// what differs stays visible.
void outlineRegions(RgbImage& image, int left, int width, const Comparison& comparison, int across, int down) {
    std::vector<char> differs(static_cast<size_t>(across) * static_cast<size_t>(down), 0);
    for (const RegionDifference& r : comparison.regions) differs[static_cast<size_t>(r.ry * across + r.rx)] = 1;
    // Coordinates outside the grid count as not differing, which also keeps the lookup inside the
    // vector.
    const auto at = [&](int rx, int ry) {
        return rx >= 0 && ry >= 0 && rx < across && ry < down && differs[static_cast<size_t>(ry * across + rx)];
    };
    const uint8_t magenta[3] = {255, 0, 255};
    // Here x is relative to the panel that starts at left. Clipping it to the panel's width keeps
    // an outline out of the gap and the next panel.
    const auto dot = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < image.height) std::copy(magenta, magenta + 3, image.at(left + x, y));
    };
    for (const RegionDifference& r : comparison.regions) {
        const int x0 = r.rx * regionSize, y0 = r.ry * regionSize;
        // Running from -1 to regionSize includes the corners: region (2, 1) starts at pixel (16,
        // 8), so its top line runs from x 15 to 24 at y 7. A side shared with another differing
        // region gets no line, so neighbours merge into one contour.
        for (int i = -1; i <= regionSize; ++i) {
            if (!at(r.rx, r.ry - 1)) dot(x0 + i, y0 - 1);
            if (!at(r.rx, r.ry + 1)) dot(x0 + i, y0 + regionSize);
            if (!at(r.rx - 1, r.ry)) dot(x0 - 1, y0 + i);
            if (!at(r.rx + 1, r.ry)) dot(x0 + regionSize, y0 + i);
        }
    }
}

// Each region's mean colour as a block of the capture's size.
void paintMeans(RgbImage& target, int left, const RgbImage& means, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int rx = std::min(x / regionSize, means.width - 1);
            const int ry = std::min(y / regionSize, means.height - 1);
            std::copy(means.at(rx, ry), means.at(rx, ry) + 3, target.at(left + x, y));
        }
}

}  // namespace

// The region's end is cut at the capture's edge, and the sum is divided by the pixels really
// covered, so a partial region is not darkened.
RgbImage regionMeans(const RgbImage& capture) {
    RgbImage means(regionsAcross(capture.width), regionsAcross(capture.height));
    for (int ry = 0; ry < means.height; ++ry) {
        const int y1 = std::min((ry + 1) * regionSize, capture.height);
        for (int rx = 0; rx < means.width; ++rx) {
            const int x1 = std::min((rx + 1) * regionSize, capture.width);
            unsigned sum[3] = {0, 0, 0};
            for (int y = ry * regionSize; y < y1; ++y)
                for (int x = rx * regionSize; x < x1; ++x) {
                    const uint8_t* p = capture.at(x, y);
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            const unsigned count = static_cast<unsigned>((y1 - ry * regionSize) * (x1 - rx * regionSize));
            // Adding half the count rounds to the nearest value: a sum of 100 over 64 pixels gives
            // (100 + 32) / 64 = 2, where plain division would give 1.
            for (int c = 0; c < 3; ++c) means.at(rx, ry)[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return means;
}

// Both ranges exclude their end, so touching is not overlapping: a mask with x 8 and w 8 covers
// only column 1. One shared pixel is enough, so x 7 and w 2 masks columns 0 and 1.
bool regionMasked(int rx, int ry, const std::vector<MaskRect>& masks) {
    const int x0 = rx * regionSize, y0 = ry * regionSize;
    return std::any_of(masks.begin(), masks.end(), [&](const MaskRect& m) {
        return m.x < x0 + regionSize && x0 < m.x + m.w && m.y < y0 + regionSize && y0 < m.y + m.h;
    });
}

void blankMasked(RgbImage& means, const std::vector<MaskRect>& masks) {
    const uint8_t grey[3] = {maskedGrey, maskedGrey, maskedGrey};
    for (int ry = 0; ry < means.height; ++ry)
        for (int rx = 0; rx < means.width; ++rx)
            if (regionMasked(rx, ry, masks)) std::copy(grey, grey + 3, means.at(rx, ry));
}

Comparison compareMeans(const RgbImage& approved, const RgbImage& fresh, const std::vector<MaskRect>& masks) {
    Comparison result;
    if (approved.width != fresh.width || approved.height != fresh.height) {
        // The regions cannot be paired when the sizes differ, so the list stays empty and only
        // this flag keeps matches() from being true.
        result.sizeMatches = false;
        return result;
    }
    for (int ry = 0; ry < fresh.height; ++ry)
        for (int rx = 0; rx < fresh.width; ++rx) {
            // The amount is the largest of the three channel differences, not their sum; with a
            // tolerance of 2, a difference of 3 in one channel is enough to list the region.
            int amount = 0;
            for (int c = 0; c < 3; ++c) amount = std::max(amount, std::abs(approved.at(rx, ry)[c] - fresh.at(rx, ry)[c]));
            if (amount > regionTolerance && !regionMasked(rx, ry, masks)) result.regions.push_back({rx, ry, amount});
        }
    return result;
}

std::string Comparison::summary() const {
    if (!sizeMatches) return "its size differs from the approved copy's";
    if (regions.empty()) return "matches";
    // The box around the differing regions is given in capture pixels with inclusive ends: regions
    // (2, 1) and (4, 1) give x 16..39, y 8..15.
    int largest = 0, x0 = regions[0].rx, x1 = x0, y0 = regions[0].ry, y1 = y0;
    for (const RegionDifference& r : regions) {
        largest = std::max(largest, r.amount);
        x0 = std::min(x0, r.rx);
        x1 = std::max(x1, r.rx);
        y0 = std::min(y0, r.ry);
        y1 = std::max(y1, r.ry);
    }
    std::ostringstream out;
    out << regions.size() << (regions.size() == 1 ? " region differs" : " regions differ") << " by up to "
        << largest << " in x " << x0 * regionSize << ".." << (x1 + 1) * regionSize - 1 << ", y "
        << y0 * regionSize << ".." << (y1 + 1) * regionSize - 1;
    return out.str();
}

RgbImage sideBySide(const RgbImage& approved, const RgbImage& fresh, const RgbImage& capture,
                    const Comparison& comparison) {
    constexpr int gap = 8;
    const int w = capture.width, h = capture.height;
    // For a capture 100 pixels wide the picture is 316 wide, with panels starting at 0, 108 and
    // 216.
    RgbImage out(3 * w + 2 * gap, h);
    const uint8_t gapGrey[3] = {64, 64, 64};
    fill(out, 0, 0, out.width, out.height, gapGrey);
    // An approved copy of another size is shown as it is, from the top left.
    paintMeans(out, 0, approved, std::min(w, approved.width * regionSize), std::min(h, approved.height * regionSize));
    paintMeans(out, w + gap, fresh, w, h);
    // Pixels of a row are contiguous, so a whole row is copied at once.
    for (int y = 0; y < h; ++y) std::copy(capture.at(0, y), capture.at(0, y) + 3 * w, out.at(2 * (w + gap), y));
    for (int panel = 0; panel < 3; ++panel)
        outlineRegions(out, panel * (w + gap), w, comparison, fresh.width, fresh.height);
    return out;
}

Masks readMasks(const std::filesystem::path& path) {
    Masks masks;
    std::ifstream file(path);
    if (!file) return masks;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const size_t hash = line.find('#');
        // The comment is cut before the fields are read, so a line holding only a comment yields
        // no name and is skipped below.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name)) continue;
        MaskRect m;
        std::string rest;
        // Reading a further word must fail, which refuses a line with extra fields. Width and
        // height must be positive, but x and y may be negative.
        if (!(fields >> m.x >> m.y >> m.w >> m.h) || (fields >> rest) || m.w <= 0 || m.h <= 0)
            throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                     ": expected \"<capture> <x> <y> <width> <height>\"");
        // Several lines may name the same capture, and their rectangles add up.
        masks[name].push_back(m);
    }
    return masks;
}

}  // namespace zerl
