#include "app/app.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;

// The surface pixel's red, green and blue.
uint32_t pixelAt(SDL_Surface* surface, int x, int y) {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

TEST_F(AppTest, TheToastIsDrawnUntilItExpires) {
    App& a = makeApp();
    a.screen = ScreenState::Pause;
    a.draw(0, nullptr);
    const uint32_t underneath = pixelAt(surface, 330, 665);
    a.showMessage("ИГРА СОХРАНЕНА");
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 330, 665), 0x110907u);  // the toast's panel
    a.messageExpiry = SDL_GetTicks();
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 330, 665), underneath);
    EXPECT_EQ(a.message, "ИГРА СОХРАНЕНА");  // expired, not cleared
}

TEST_F(AppTest, APendingScreenshotIsSavedOnceAndAFailureThrows) {
    App& a = makeApp();
    testing::TempFolder folder;
    uint64_t presented = 0;
    a.screenshotPath = folder.path() / "frame.bmp";
    a.draw(0, &presented);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "frame.bmp"));
    EXPECT_TRUE(a.screenshotPath.empty());
    EXPECT_GT(presented, 0u);
    a.screenshotPath = folder.path() / "missing" / "frame.bmp";
    EXPECT_THROW(a.draw(0, nullptr), std::runtime_error);
    EXPECT_TRUE(a.screenshotPath.empty());
}

TEST_F(AppTest, OffScreenTheFrameClockBelongsToTheDriver) {
    App& a = makeApp();
    a.frameTicks = 5000;
    a.draw(0, nullptr);
    EXPECT_EQ(a.frameTicks, 5000u);
}

}  // namespace
}  // namespace zerl
