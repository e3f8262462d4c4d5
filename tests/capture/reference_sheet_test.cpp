// The reference sheet on an App over the built data, run from a scratch
// working folder that holds our own small pictures.
#include <SDL3/SDL.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_fixture.h"
#include "capture/walkthrough.h"

namespace zerl {
namespace {

constexpr uint32_t background = 0x151218;

// The pictures go into data/art under a scratch folder that SetUp makes the working folder of the
// whole process, so that drawReferenceSheet, which is given only the output path, finds them
// there. TearDown has to undo this for whatever test runs next.
class ReferenceSheet : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is checked
        // for here. Both paths then stay empty, and TearDown, which GoogleTest runs even so, tests
        // for that before it uses them.
        if (IsSkipped() || HasFatalFailure()) return;
        makeApp();
        folder = std::filesystem::temp_directory_path() /
                 ("quessar-reference-" + std::to_string(SDL_GetPerformanceCounter()));
        std::filesystem::create_directories(folder);
        keptFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        // A prefix inherited from the shell would hold back sheet.bmp and fail the tests that
        // expect it.
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "QUESSAR_CAPTURE_PREFIX");
    }
    void TearDown() override {
        SDL_UnsetEnvironmentVariable(SDL_GetEnvironment(), "QUESSAR_CAPTURE_PREFIX");
        std::error_code ignored;
        // The scratch folder is left before it is removed, since some systems refuse to delete the
        // current folder. The error_code overloads keep a failed clean-up from throwing.
        if (!keptFolder.empty()) std::filesystem::current_path(keptFolder, ignored);
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        AppTest::TearDown();
    }

    // A picture file: width, height, then the given bytes.
    void writePicture(int product, int w, int h, const std::vector<unsigned char>& pixels) {
        std::filesystem::create_directories(folder / "data/art");
        std::ofstream file(folder / "data/art" / ("ref" + std::to_string(product) + ".rgba"), std::ios::binary);
        // Each side is stored in one byte, so 255 is the largest that fits. The number of pixel
        // bytes is not compared with w * h * 4, which lets a test write a file that is too short.
        file.put(static_cast<char>(w));
        file.put(static_cast<char>(h));
        file.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    // Turns the outcome into text: empty when the sheet call returns, otherwise the message of the
    // runtime_error. Other exception types pass through and fail the test.
    std::string draw(const std::vector<int>& items) {
        try {
            drawReferenceSheet(*app, surface, folder / "sheet.bmp", items);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }
    uint32_t pixel(int x, int y) {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }
    bool written() const { return std::filesystem::exists(folder / "sheet.bmp"); }

    std::filesystem::path folder;
    std::filesystem::path keptFolder;
};

TEST_F(ReferenceSheet, WithoutTheNinthPictureNothingIsDrawnOrWritten) {
    writePicture(35, 1, 1, {255, 0, 0, 255});
    // A known colour goes onto the surface first, so that an untouched pixel can be told from one
    // painted with the sheet's background.
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    EXPECT_EQ(draw({35}), "");
    EXPECT_EQ(pixel(100, 100), 0x010203u);
    EXPECT_FALSE(written());
}

// The scales in these tests fit s = min(240 / w, 156 / h) around the centre 175,142: 1 x 1 gives
// min(240, 156) = 156, and 2 x 1 gives min(120, 156) = 120.
TEST_F(ReferenceSheet, OnePixelFillsASquareCentredInItsBox) {
    writePicture(9, 1, 1, {255, 0, 0, 255});
    EXPECT_EQ(draw({9}), "");
    EXPECT_TRUE(written());
    // s = 156: the square spans x 97..252 and y 64..219 of the first cell.
    EXPECT_EQ(pixel(97, 64), 0xFF0000u);
    EXPECT_EQ(pixel(252, 219), 0xFF0000u);
    EXPECT_EQ(pixel(96, 100), background);
    EXPECT_EQ(pixel(253, 100), background);
}

TEST_F(ReferenceSheet, WideAndLargePicturesAreScaledIntoTheirBox) {
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        int w, h;
        std::vector<Probe> probes;
    };
    constexpr uint32_t first = 0xFF0000;
    constexpr uint32_t last = 0x0000FF;
    const Case cases[] = {
        // s = 1: 240 x 1 from x 55 and y round(141.5) = 142.
        {240, 1, {{55, 142, first}, {293, 142, first}, {294, 142, last}, {295, 142, background},
                  {54, 142, background}, {100, 141, background}, {100, 143, background}}},
        // s = 156 / 255: the 156-unit square of a 1 x 1 picture; the last
        // pixel lands on its lower right corner.
        {255, 255, {{97, 64, first}, {251, 218, first}, {252, 219, last}, {253, 219, background},
                    {252, 220, background}, {96, 64, background}}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < c.w * c.h; ++i) {
            const bool isLast = i == c.w * c.h - 1;
            pixels.insert(pixels.end(), {static_cast<unsigned char>(isLast ? 0 : 255), 0,
                                         static_cast<unsigned char>(isLast ? 255 : 0), 255});
        }
        writePicture(9, c.w, c.h, pixels);
        ASSERT_EQ(draw({9}), "") << c.w << " x " << c.h;
        for (const Probe& p : c.probes)
            EXPECT_EQ(pixel(p.x, p.y), p.colour) << c.w << " x " << c.h << " at " << p.x << "," << p.y;
    }
}

TEST_F(ReferenceSheet, TransparentPixelsShowTheBackgroundAndAnyOtherAlphaIsOpaque) {
    // Green with alpha 0, then green with alpha 1. Blending would leave the second pixel all but
    // invisible, so full green shows that it was drawn as opaque.
    writePicture(9, 2, 1, {0, 255, 0, 0, 0, 255, 0, 1});
    EXPECT_EQ(draw({9}), "");
    // s = 120: the two pixels span x 55..174 and 175..294, y 82..201.
    EXPECT_EQ(pixel(100, 140), background);
    EXPECT_EQ(pixel(200, 140), 0x00FF00u);
}

TEST_F(ReferenceSheet, TheSecondProductSitsInTheRightHalf) {
    writePicture(9, 1, 1, {255, 0, 0, 255});
    writePicture(35, 1, 1, {0, 0, 255, 255});
    EXPECT_EQ(draw({9, 35}), "");
    EXPECT_EQ(pixel(640 + 175, 142), 0x0000FFu);
}

TEST_F(ReferenceSheet, AMissingOrEmptyPictureEndsTheRun) {
    // Picture 9 has to exist here, or the calls would return quietly as in the first test.
    writePicture(9, 1, 1, {255, 0, 0, 255});
    EXPECT_EQ(draw({9, 35}), "Missing reference");
    writePicture(35, 0, 4, {});
    EXPECT_EQ(draw({35}), "Missing reference");
    // Only the width byte is written, so the height is missing.
    std::ofstream(folder / "data/art/ref36.rgba", std::ios::binary).put(3);
    EXPECT_EQ(draw({36}), "Missing reference");
    EXPECT_FALSE(written());
}

TEST_F(ReferenceSheet, TooFewPixelBytesEndTheRunWithoutAWrite) {
    // Two by two pixels need 16 bytes; this is one short.
    writePicture(9, 2, 2, std::vector<unsigned char>(15, 200));
    EXPECT_EQ(draw({9}), "Truncated reference");
    EXPECT_FALSE(written());
}

TEST_F(ReferenceSheet, TheCapturePrefixHoldsBackTheFileButNotTheDrawing) {
    writePicture(9, 1, 1, {255, 0, 0, 255});
    SDL_SetEnvironmentVariable(SDL_GetEnvironment(), "QUESSAR_CAPTURE_PREFIX", "other-", true);
    EXPECT_EQ(draw({9}), "");
    EXPECT_FALSE(written());
    EXPECT_EQ(pixel(175, 142), 0xFF0000u);
}

}  // namespace
}  // namespace zerl
