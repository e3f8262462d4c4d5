#pragma once
// What the approved copy of a capture keeps: the mean colour of every square
// region of the frame, small enough for the repository, and how a new frame
// is held against it.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "capture_image.h"

namespace zerl {

// Side of a region in capture pixels. A small badge or light of a few pixels
// still moves the mean of the region it falls in by several steps.
inline constexpr int regionSize = 8;
// A region matches while no channel of its mean differs by more than this.
// The walkthrough is deterministic, so only rounding of the blending may move
// a mean, and by less than one step.
inline constexpr int regionTolerance = 2;
// Masked regions in an approved copy, so that it does not change from run to run.
inline constexpr uint8_t maskedGrey = 128;

// A rectangle of capture pixels whose content changes from run to run.
struct MaskRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
using Masks = std::map<std::string, std::vector<MaskRect>>;  // by capture file name

// One pixel per region, its channels the rounded means of the region's
// pixels; regions at the right and bottom edge may be partial.
RgbImage regionMeans(const RgbImage& capture);
// True when region (rx, ry) overlaps one of the rectangles.
bool regionMasked(int rx, int ry, const std::vector<MaskRect>& masks);
// Paints the masked regions of a picture of means grey.
void blankMasked(RgbImage& means, const std::vector<MaskRect>& masks);

struct RegionDifference {
    int rx = 0;
    int ry = 0;
    int amount = 0;  // the largest channel difference, 0 to 255
};

struct Comparison {
    bool sizeMatches = true;
    std::vector<RegionDifference> regions;  // those beyond the tolerance
    bool matches() const { return sizeMatches && regions.empty(); }
    std::string summary() const;
};

Comparison compareMeans(const RgbImage& approved, const RgbImage& fresh, const std::vector<MaskRect>& masks);

// The approved means, the new means (both scaled up to the capture's size)
// and the new capture itself, side by side, with the differing regions
// outlined on all three.
RgbImage sideBySide(const RgbImage& approved, const RgbImage& fresh, const RgbImage& capture,
                    const Comparison& comparison);

// Lines "<capture file> <x> <y> <w> <h>"; '#' starts a comment. A missing
// file means no masks; a malformed line throws naming the file and line.
Masks readMasks(const std::filesystem::path& path);

}  // namespace zerl
