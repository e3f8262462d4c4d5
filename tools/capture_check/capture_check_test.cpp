// The capture check: what a region's mean keeps of a frame, which changes
// fail it and which pass, and how a folder of captures is held against its
// approved copies.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture_image.h"
#include "capture_set.h"
#include "region_means.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

namespace fs = std::filesystem;

// Writes v low byte first, as BMP fields are stored. The vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP as the game's captures are written (32 bits with channel masks in a
// 124-byte header, bottom-up), or a plain 24-bit one stored top-down.
std::vector<uint8_t> encodeBmp(const RgbImage& image, bool plain24 = false) {
    const uint32_t header = plain24 ? 40 : 124;
    const uint32_t offset = 14 + header;
    const uint32_t bytesPerPixel = plain24 ? 3 : 4;
    // BMP rows are padded to a multiple of 4 bytes. A 24-bit row of 13 pixels has 39 bytes and
    // takes 40; 32-bit rows never need padding.
    const uint32_t stride = (static_cast<uint32_t>(image.width) * bytesPerPixel + 3) / 4 * 4;
    // The zero fill supplies the row padding and the fields not set below, among them the 24-bit
    // file's compression of 0.
    std::vector<uint8_t> b(offset + stride * static_cast<uint32_t>(image.height), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, offset);
    put32(b, 14, header);
    put32(b, 18, static_cast<uint32_t>(image.width));
    // A negative height marks rows stored top-down. The cast keeps its two's complement bits,
    // which decodeBmp turns back into a signed number.
    put32(b, 22, plain24 ? static_cast<uint32_t>(-image.height) : static_cast<uint32_t>(image.height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bytesPerPixel * 8);
    if (!plain24) {
        // Compression 3 says that channel masks follow. They stand at bytes 54 to 69 in the order
        // red, green, blue, alpha.
        put32(b, 30, 3);
        put32(b, 54, 0x00FF0000);
        put32(b, 58, 0x0000FF00);
        put32(b, 62, 0x000000FF);
        put32(b, 66, 0xFF000000);
    }
    for (int y = 0; y < image.height; ++y) {
        // The bottom-up form puts picture row 0 last: with 7 rows, y = 0 goes to stored row 6.
        const size_t row = offset + stride * static_cast<size_t>(plain24 ? y : image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            uint8_t* out = &b[row + static_cast<size_t>(x) * bytesPerPixel];
            // Blue comes first in the file. Read as a low-byte-first number, the pixel then has
            // red in bits 16 to 23, as the mask above says.
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            if (!plain24) out[3] = 255;
        }
    }
    return b;
}

void writeBmp(const fs::path& path, const RgbImage& image) {
    const std::vector<uint8_t> bytes = encodeBmp(image);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A busy frame: every pixel differs from its neighbours, as terrain does.
RgbImage texture(int w, int h) {
    // The seed is fixed, so the same size always gives the same picture. Tests rely on this when
    // they build a capture again and change only part of it. Values run from 60 to 179, which
    // leaves room to lighten by up to 76 without wrapping.
    RgbImage image(w, h);
    uint32_t state = 12345;
    for (uint8_t& v : image.pixels) {
        state = state * 1103515245u + 12345u;
        v = static_cast<uint8_t>(60 + (state >> 16) % 120);
    }
    return image;
}

// Adds without clamping, so the amount must keep every value at 255 or below, and the rectangle
// must lie inside the picture. The largest amount used on a texture is 70, giving at most 249.
void lighten(RgbImage& image, int x0, int y0, int w, int h, int amount) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int c = 0; c < 3; ++c) image.at(x, y)[c] = static_cast<uint8_t>(image.at(x, y)[c] + amount);
}

bool sameMeans(const RgbImage& a, const RgbImage& b, const std::vector<MaskRect>& masks = {}) {
    return compareMeans(regionMeans(a), regionMeans(b), masks).matches();
}

TEST(RegionMeans, EachRegionKeepsTheRoundedMeanOfItsPixels) {
    RgbImage image(12, 9);  // two regions across, the second 4 wide; two down, the second 1 high
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t* p = image.at(x, y);
            // The regions are 8 pixels wide, so columns 0 to 3 are half of the first one.
            p[0] = x < 4 ? 0 : 255;  // the first region is half black, half white in red
            p[1] = 10;
            // Blue tells the regions apart. If the bottom row were averaged into the region above
            // it, that region's blue would be 240 / 72, about 3, and not 0.
            p[2] = static_cast<uint8_t>(x >= 8 ? 200 : y == 8 ? 30 : 0);
        }
    const RgbImage means = regionMeans(image);
    ASSERT_EQ(means.width, 2);
    ASSERT_EQ(means.height, 2);
    struct Case {
        int rx, ry;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {0, 0, 128, 10, 0},    // 32 of 64 at 255: 127.5 rounds up
        {1, 0, 255, 10, 200},  // a partial region averages its own 32 pixels
        {0, 1, 128, 10, 30},   // the bottom row alone
        {1, 1, 255, 10, 200},
    };
    for (const Case& c : cases) {
        const uint8_t* p = means.at(c.rx, c.ry);
        EXPECT_EQ(p[0], c.r) << c.rx << "," << c.ry;
        EXPECT_EQ(p[1], c.g) << c.rx << "," << c.ry;
        EXPECT_EQ(p[2], c.b) << c.rx << "," << c.ry;
    }
}

TEST(RegionMeans, DriftOfOneStepInEveryPixelStillMatches) {
    const RgbImage base = texture(64, 48);
    RgbImage brighter = base;
    // Every mean rises by exactly 1, which must stay within the tolerance.
    lighten(brighter, 0, 0, 64, 48, 1);
    RgbImage dithered = base;
    // A row has 192 bytes, an even number, and a pixel has 3, so each channel goes up and down by
    // turns along a row. Over the 8 pixels of a region's row the changes cancel, and the means
    // stay as they were.
    for (size_t i = 0; i < dithered.pixels.size(); ++i)
        dithered.pixels[i] = static_cast<uint8_t>(dithered.pixels[i] + (i % 2 ? 1 : -1));
    EXPECT_TRUE(sameMeans(base, base));
    EXPECT_TRUE(sameMeans(base, brighter));
    EXPECT_TRUE(sameMeans(base, dithered));
}

TEST(RegionMeans, ASmallLightFailsWhereverItFalls) {
    // 3 x 3 pixels 56 brighter: wherever they fall, one region holds at least
    // four of them, which moves its mean by 3.5 steps, past the tolerance.
    const RgbImage base = texture(32, 32);
    // Starting points 8 to 15 cover every position of the light against the 8-pixel grid. At worst
    // it is split 2 and 1 both ways, which leaves 2 x 2 pixels in one region.
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            RgbImage lit = base;
            lighten(lit, x, y, 3, 3, 56);
            EXPECT_FALSE(sameMeans(base, lit)) << "light at " << x << "," << y;
        }
}

TEST(RegionMeans, WhatAChangeMustAmountToInOneRegion) {
    struct Case {
        const char* what;
        int x, y, w, h, amount;
        bool matches;
    };
    // The change in a region's mean decides each case. One pixel 192 brighter gives 192 / 64 = 3
    // and fails, while 120 gives 1.875 and passes. The line of text and the column each put 8
    // changed pixels into a region, 8 * 60 / 64 = 7.5. The last two cases set the border: 2 steps
    // pass and 3 fail.
    const Case cases[] = {
        {"one pixel 192 brighter", 5, 5, 1, 1, 192, false},
        {"one pixel 120 brighter", 5, 5, 1, 1, 120, true},  // under 2 steps of a 64-pixel mean
        {"a line of text one pixel high", 2, 6, 20, 1, 60, false},
        {"a column one pixel wide", 9, 0, 1, 16, 60, false},
        {"a faint 8 x 8 shade", 8, 8, 8, 8, 2, true},
        {"a shade of 3 steps", 8, 8, 8, 8, 3, false},
    };
    // The changed pixels stand at 30 in the reference, in green alone.
    const RgbImage base = texture(32, 16);
    for (const Case& c : cases) {
        RgbImage reference = base, changed = base;
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                // Both pictures are set, so the difference is exactly the amount whatever the
                // texture held. The largest value, 30 + 192 = 222, still fits a byte.
                reference.at(x, y)[1] = 30;
                changed.at(x, y)[1] = static_cast<uint8_t>(30 + c.amount);
            }
        EXPECT_EQ(sameMeans(reference, changed), c.matches) << c.what;
    }
}

TEST(RegionMeans, MasksHideOnlyTheRegionsTheyTouch) {
    const RgbImage base = texture(32, 16);
    RgbImage dated = base;
    lighten(dated, 10, 2, 4, 4, 70);  // inside region (1, 0)
    // The mask covers only 2 x 2 pixels of region (1, 0), yet it hides the whole region, since a
    // mean cannot be masked in part.
    EXPECT_TRUE(sameMeans(base, dated, {{9, 1, 2, 2}}));
    // This mask starts at column 16, right where region (1, 0) ends. Sharing an edge is not
    // touching, so the change still shows.
    EXPECT_FALSE(sameMeans(base, dated, {{16, 0, 8, 8}}));  // the neighbour region only

    // Blanking works on the means and not on the frame. Region (0, 0) must keep its value, which
    // shows that the mask does not spread.
    RgbImage means = regionMeans(dated);
    blankMasked(means, {{9, 1, 2, 2}});
    EXPECT_EQ(means.at(1, 0)[0], maskedGrey);
    EXPECT_EQ(means.at(0, 0)[0], regionMeans(dated).at(0, 0)[0]);
}

TEST(RegionMeans, AnotherSizeNeverMatches) {
    // The means are 4 x 2 and 5 x 2 regions. sizeMatches is checked as well, because matches()
    // alone would also be false for pictures of equal size that differ.
    const Comparison c = compareMeans(regionMeans(texture(32, 16)), regionMeans(texture(40, 16)), {});
    EXPECT_FALSE(c.matches());
    EXPECT_FALSE(c.sizeMatches);
}

TEST(RegionMeans, TheSummaryGivesCountLargestAndWhere) {
    Comparison c;
    // Each entry is a region's column, its row and its difference. Columns 2 to 3 cover pixels 2 *
    // 8 = 16 to 3 * 8 + 7 = 31, and rows 1 to 4 cover 8 to 39.
    c.regions = {{2, 1, 7}, {3, 4, 40}};
    EXPECT_EQ(c.summary(), "2 regions differ by up to 40 in x 16..31, y 8..39");
}

TEST(CaptureImage, ReadsBothBmpLayoutsAndRoundTripsPng) {
    const RgbImage image = texture(13, 7);  // an odd width pads the 24-bit rows
    // The same picture goes through both layouts, so a mix-up of row order, channel order or
    // padding shows as different pixels.
    for (bool plain24 : {false, true}) {
        const RgbImage read = decodeBmp(encodeBmp(image, plain24), "test.bmp");
        EXPECT_EQ(read.width, 13);
        EXPECT_EQ(read.height, 7);
        EXPECT_EQ(read.pixels, image.pixels) << (plain24 ? "24-bit top-down" : "32-bit bottom-up");
    }
    testing::TempFolder folder;
    // The fast setting may change the file's size but must not change a pixel.
    for (bool fast : {false, true}) {
        writePng(folder.path() / "means.png", image, fast);
        EXPECT_EQ(readPng(folder.path() / "means.png").pixels, image.pixels);
    }
}

TEST(CaptureImage, DamagedFilesAreRefusedByName) {
    std::vector<uint8_t> bmp = encodeBmp(texture(8, 8));
    // The header stays whole and only the last row is short: 384 - 138 = 246 bytes hold 7 rows of
    // 32 bytes, not 8.
    const std::vector<uint8_t> truncated(bmp.begin(), bmp.end() - 10);
    std::vector<uint8_t> noMagic = bmp;
    noMagic[0] = 'X';
    std::vector<uint8_t> eightBit = bmp;
    // Byte 28 holds the bits per pixel.
    eightBit[28] = 8;
    std::vector<uint8_t> hugeOffset = bmp;
    // An offset close to 2^32 would wrap round if it were added to a size in 32 bits, so it tests
    // the bounds check itself.
    put32(hugeOffset, 10, 0xFFFFFFF0u);
    for (const std::vector<uint8_t>* bytes :
         std::vector<const std::vector<uint8_t>*>{&truncated, &noMagic, &eightBit, &hugeOffset}) {
        try {
            decodeBmp(*bytes, "frame.bmp");
            ADD_FAILURE() << "accepted a damaged BMP";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 matches only at the start, so the message must begin with the
            // file's name.
            EXPECT_EQ(std::string(e.what()).rfind("frame.bmp: ", 0), 0u) << e.what();
        }
    }
    testing::TempFolder folder;
    const fs::path notPng = folder.write("means.png", "not a picture");
    EXPECT_THROW(readPng(notPng), std::runtime_error);
    EXPECT_THROW(readPng(folder.path() / "absent.png"), std::runtime_error);
}

// Gives each test its own folder with three captures and nothing approved yet. folder must be
// declared before set, since members are initialised in that order and set takes its paths from
// folder.
class CaptureSetTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    CaptureSet set{folder.path() / "run", folder.path() / "approved", folder.path() / "report", {}};

    void SetUp() override {
        fs::create_directories(set.captures);
        writeBmp(set.captures / "title.bmp", texture(24, 16));
        writeBmp(set.captures / "slots.bmp", texture(16, 16));
        writeBmp(set.captures / "rising.bmp", texture(16, 8));
    }
    static bool mentions(const std::vector<std::string>& lines, const std::string& text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CaptureSetTest, AnApprovedRunMatchesAndAChangedCaptureIsNamedWithItsPicture) {
    const CaptureSetOutcome approved = approveCaptureSet(set);
    EXPECT_TRUE(approved.failures.empty());
    // Nothing was approved before, so all three captures count as changes.
    EXPECT_EQ(approved.changes.size(), 3u);
    EXPECT_TRUE(fs::exists(set.approved / "title.png"));

    const CaptureSetOutcome same = checkCaptureSet(set);
    EXPECT_TRUE(same.failures.empty());
    EXPECT_EQ(same.checked, 3);

    // The rebuilt texture equals the approved one, so the light is the only difference. It covers
    // columns 17 to 19 and rows 9 to 11, inside one region, and moves its mean by 9 * 70 / 64,
    // nearly 10 steps.
    RgbImage title = texture(24, 16);
    lighten(title, 17, 9, 3, 3, 70);
    writeBmp(set.captures / "title.bmp", title);
    const CaptureSetOutcome changed = checkCaptureSet(set);
    ASSERT_EQ(changed.failures.size(), 1u);
    EXPECT_EQ(changed.failures[0].rfind("title.bmp: 1 region differs", 0), 0u) << changed.failures[0];
    const RgbImage picture = readPng(set.report / "title.png");
    // The width is that of three frames of 24 pixels with two gaps of 8 between them.
    EXPECT_EQ(picture.width, 3 * 24 + 2 * 8);
    EXPECT_EQ(picture.height, 16);

    // Approving takes the change, and only that capture's copy is written.
    const auto before = fs::last_write_time(set.approved / "slots.png");
    const CaptureSetOutcome reapproved = approveCaptureSet(set);
    ASSERT_EQ(reapproved.changes.size(), 1u);
    EXPECT_TRUE(mentions(reapproved.changes, "changed title.bmp"));
    EXPECT_EQ(fs::last_write_time(set.approved / "slots.png"), before);
    EXPECT_TRUE(checkCaptureSet(set).failures.empty());
}

TEST_F(CaptureSetTest, MissingAndUnapprovedCapturesFail) {
    approveCaptureSet(set);
    // One capture goes and another comes, so the check has to look both ways: from the approved
    // copies to the run and from the run to the copies.
    fs::remove(set.captures / "slots.bmp");
    writeBmp(set.captures / "extra.bmp", texture(8, 8));
    const CaptureSetOutcome outcome = checkCaptureSet(set);
    EXPECT_EQ(outcome.failures.size(), 2u);
    EXPECT_TRUE(mentions(outcome.failures, "slots.bmp: approved, but the run did not write it"));
    EXPECT_TRUE(mentions(outcome.failures, "extra.bmp: written but never approved"));

    // Approval takes the run as it stands, so it also deletes the copy of a capture that is gone.
    // Otherwise the check at the end would still fail.
    const CaptureSetOutcome approved = approveCaptureSet(set);
    EXPECT_TRUE(mentions(approved.changes, "removed slots.bmp"));
    EXPECT_TRUE(mentions(approved.changes, "new extra.bmp"));
    EXPECT_FALSE(fs::exists(set.approved / "slots.png"));
    EXPECT_TRUE(checkCaptureSet(set).failures.empty());
}

TEST_F(CaptureSetTest, AMaskedDateNeitherFailsNorChangesTheApprovedCopy) {
    approveCaptureSet(set);
    // A mask added later greys the region in the approved copy at the next approval.
    std::ofstream(set.approved / "masks.txt") << "# the save date\nslots.bmp 2 2 5 3\n";
    EXPECT_TRUE(mentions(approveCaptureSet(set).changes, "changed slots.bmp"));
    // The mask covers columns 2 to 6 and rows 2 to 4, but all of region (0, 0) turns grey in the
    // copy.
    EXPECT_EQ(readPng(set.approved / "slots.png").at(0, 0)[0], maskedGrey);
    const auto approvedBytes = fs::file_size(set.approved / "slots.png");
    RgbImage slots = texture(16, 16);
    // The light fills exactly the masked rectangle. It would move the mean by 15 * 70 / 64, about
    // 16 steps, if it were not hidden.
    lighten(slots, 2, 2, 5, 3, 70);
    writeBmp(set.captures / "slots.bmp", slots);
    EXPECT_TRUE(checkCaptureSet(set).failures.empty());
    // The region is grey in the copy whatever the capture shows there, so there is nothing to
    // rewrite.
    EXPECT_TRUE(approveCaptureSet(set).changes.empty());
    EXPECT_EQ(fs::file_size(set.approved / "slots.png"), approvedBytes);

    // slots still carries the light under the mask, so the one region reported below must be (1,
    // 1).
    lighten(slots, 9, 9, 3, 3, 70);  // outside the mask
    writeBmp(set.captures / "slots.bmp", slots);
    EXPECT_TRUE(mentions(checkCaptureSet(set).failures, "slots.bmp: 1 region differs"));
}

TEST_F(CaptureSetTest, AMaskOfACaptureNoLongerWrittenFails) {
    fs::create_directories(set.approved);
    std::ofstream(set.approved / "masks.txt") << "gone.bmp 0 0 4 4\n";
    // A mask without its capture stops the whole approval, so a misspelt name in masks.txt cannot
    // go unnoticed.
    const CaptureSetOutcome outcome = approveCaptureSet(set);
    EXPECT_TRUE(mentions(outcome.failures, "masks gone.bmp"));
    EXPECT_FALSE(fs::exists(set.approved / "title.png"));  // nothing approved

    // A line that cannot be read throws, where a mask that names no capture is listed among the
    // failures.
    std::ofstream(set.approved / "masks.txt") << "slots.bmp 0 0 four 4\n";
    EXPECT_THROW(checkCaptureSet(set), std::runtime_error);
}

TEST_F(CaptureSetTest, AListChecksOnlyItsCapturesAndRefusesAMissingOne) {
    set.only = {"title.bmp", "rising.bmp"};
    EXPECT_TRUE(approveCaptureSet(set).failures.empty());
    EXPECT_FALSE(fs::exists(set.approved / "slots.png"));
    EXPECT_EQ(checkCaptureSet(set).checked, 2);

    // rising.png is still approved, so leaving its capture off the list fails. A shorter list
    // cannot quietly drop a check.
    set.only = {"title.bmp"};
    EXPECT_TRUE(mentions(checkCaptureSet(set).failures, "rising.bmp: approved, but not among the captures checked"));

    // One listed capture that is absent holds back the approval of the others too, hence the empty
    // changes below.
    set.only = {"title.bmp", "rising.bmp", "frame9.bmp"};
    const CaptureSetOutcome outcome = approveCaptureSet(set);
    EXPECT_TRUE(mentions(outcome.failures, "frame9.bmp: not written by the run"));
    EXPECT_TRUE(outcome.changes.empty());
}

}  // namespace
}  // namespace zerl
