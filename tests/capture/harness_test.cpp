// The harness every driver shares: the capture-name filter, the scaling of
// layout points to the capture surface, and the synthetic input as the App
// receives it.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/app_fixture.h"
#include "app/hit_rects.h"
#include "capture/harness.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

// Sets or unsets the capture prefix for one scope.
class PrefixGuard {
public:
    // No value and an empty string are different cases: the first removes the variable, the second
    // sets it to nothing. The tests expect both to let every name through.
    explicit PrefixGuard(const std::optional<std::string>& value) {
        if (value)
            SDL_setenv_unsafe("QUESSAR_CAPTURE_PREFIX", value->c_str(), 1);
        else
            SDL_unsetenv_unsafe("QUESSAR_CAPTURE_PREFIX");
    }
    // Unsets the variable rather than restoring an earlier value, so an inner guard would also end
    // the effect of an outer one.
    ~PrefixGuard() { SDL_unsetenv_unsafe("QUESSAR_CAPTURE_PREFIX"); }
    // A copy would unset the variable when it is destroyed, while the original guard is still in
    // scope.
    PrefixGuard(const PrefixGuard&) = delete;
    PrefixGuard& operator=(const PrefixGuard&) = delete;
};

// unique_ptr does not call its deleter for a null pointer, so a surface that could not be created
// needs no special care here.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_DestroySurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// May hold null when SDL fails, so each caller asserts on it before use.
SurfacePtr smallSurface() { return SurfacePtr(SDL_CreateSurface(4, 3, SDL_PIXELFORMAT_ARGB8888)); }

TEST(CaptureFilter, WritesOnlyTheNamesThePrefixAllows) {
    struct Case {
        std::optional<std::string> prefix;
        const char* subfolder;
        const char* name;
        bool force;
        bool written;
    };
    const Case cases[] = {
        {std::nullopt, "", "title.bmp", false, true},
        {"", "", "title.bmp", false, true},
        {"m9-", "", "m9-start.bmp", false, true},
        {"m9-", "", "title.bmp", false, false},
        {"m9-", "", "m9-", false, true},   // a name equal to the prefix
        {"m9-", "", "m9", false, false},   // one character shorter
        {"m9-", "", "M9-start.bmp", false, false},
        {"m9-", "m9-shots", "title.bmp", false, false},  // only the file name counts
        {"m9-", "", "m9-shots\\title.bmp", false, false},  // a backslash ends a folder too
        {"m9-", "", "shots\\m9-title.bmp", false, true},
        {"m9-", "", "title.bmp", true, true},             // forced captures ignore it
        {"zz", "", "slide0.bmp", true, true},
    };
    const SurfacePtr surface = smallSurface();
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    for (const Case& c : cases) {
        // A new folder for each case; title.bmp occurs in several rows, and a file left by an
        // earlier one would hide a missing or unwanted write.
        testing::TempFolder folder;
        const std::filesystem::path dir = folder.path() / c.subfolder;
        // The capture does not have to create folders, and a missing one makes it throw, as the
        // next test shows. With an empty subfolder this call changes nothing.
        std::filesystem::create_directories(dir);
        // Has to stay in scope until the capture is done, since the prefix is read then.
        const PrefixGuard guard(c.prefix);
        saveCaptureBmp(surface.get(), dir / c.name, c.force);
        EXPECT_EQ(std::filesystem::exists(dir / c.name), c.written)
            << "prefix " << c.prefix.value_or("(unset)") << ", name " << c.name << ", force " << c.force;
    }
}

TEST(CaptureFilter, AFailedWriteThrowsSdlsError) {
    const SurfacePtr surface = smallSurface();
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const PrefixGuard guard(std::nullopt);
    testing::TempFolder folder;
    try {
        saveCaptureBmp(surface.get(), folder.path() / "missing" / "title.bmp", false);
        FAIL() << "the write into a missing folder passed";
    } catch (const std::runtime_error& error) {
        // Only checks that there is a text, because its wording comes from SDL and the platform.
        EXPECT_STRNE(error.what(), "");
    }
}

TEST(CaptureFilter, TheFilterIsReadAtEveryCapture) {
    const SurfacePtr surface = smallSurface();
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    testing::TempFolder folder;
    {
        const PrefixGuard guard(std::string("m9-"));
        saveCaptureBmp(surface.get(), folder.path() / "first.bmp", false);
    }
    // The guard is gone, so no prefix applies now. A filter remembered from the first capture
    // would drop this name as well.
    saveCaptureBmp(surface.get(), folder.path() / "second.bmp", false);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "first.bmp"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "second.bmp"));
}

using HarnessTest = testing::AppTest;

TEST_F(HarnessTest, LayoutPointsAreNotClamped) {
    CaptureContext context{makeApp(), surface, {}};
    // The corner is one past the last pixel, which is 1279, 719, so a clamp to the surface would
    // show here.
    const SDL_FPoint corner = layoutToSurface(context, 1280, 720);
    EXPECT_FLOAT_EQ(corner.x, 1280);
    EXPECT_FLOAT_EQ(corner.y, 720);
}

TEST_F(HarnessTest, RightPressLeavesNoRelease) {
    App& app = makeApp();
    CaptureContext context{app, surface, {}};
    // On the quit prompt a right release would close it; the press does not.
    app.openQuitPrompt();
    rightPressAtCentre(context);
    EXPECT_TRUE(app.quitPromptOpen);
    // The middle of the 1280 x 720 canvas.
    EXPECT_FLOAT_EQ(app.pointerX, 640);
    EXPECT_FLOAT_EQ(app.pointerY, 360);
    EXPECT_FALSE(app.leftDown);
    // A left click after it still arrives as a press and a release: the
    // prompt's no key closes the prompt only on a release over a press.
    clickRectCentre(context, confirmNoRect);
    EXPECT_FALSE(app.quitPromptOpen);
    EXPECT_FALSE(app.leftDown);
}

TEST_F(HarnessTest, ClickMapCellAimsAtTheCellCentre) {
    struct Case {
        float cameraX, cameraY, zoom;
        Cell cell;
        SDL_FPoint expected;
    };
    // A cell's centre is half a cell past its corner, and the camera sits at 640, 388. For the
    // first row x is (12.5 - 10) * 64 + 640 = 800 and y is (18.5 - 20) * 64 + 388 = 292.
    const Case cases[] = {
        {10, 20, 64, {12, 18}, {800, 292}},
        {38.5f, 7.5f, 104, {38, 7}, {640, 388}},
        {16, 30, 48, {0, 0}, {-104, -1028}},  // off the canvas: not clamped
        {20, 20, 160, {21, 19}, {880, 308}},
    };
    App& app = makeApp();
    CaptureContext context{app, surface, {}};
    for (const Case& c : cases) {
        // The point depends on the camera and zoom at the moment of the call, so both are set
        // before it is asked for.
        app.cameraX = c.cameraX;
        app.cameraY = c.cameraY;
        app.zoom = c.zoom;
        const SDL_FPoint at = mapCellLayoutPoint(app, c.cell);
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.cell.x << "," << c.cell.y;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.cell.x << "," << c.cell.y;
    }
    // Through the App: the press lands on the cell's centre.
    app.screen = ScreenState::Ending;
    app.cameraX = 10;
    app.cameraY = 20;
    app.zoom = 64;
    // The same view and cell as the first row above, so the press is expected at the point worked
    // out there.
    clickMapCell(context, {12, 18});
    EXPECT_FLOAT_EQ(app.pressX, 800);
    EXPECT_FLOAT_EQ(app.pressY, 292);
    EXPECT_EQ(app.screen, ScreenState::Title);  // the release clicked
}

TEST_F(HarnessTest, PressKeySendsOneKeyDown) {
    App& app = makeApp();
    CaptureContext context{app, surface, {}};
    app.screen = ScreenState::Password;
    app.screenBeforePassword = ScreenState::Title;
    // Starts from an empty input, so the comparison below sees only the keys sent here.
    app.passwordInput.clear();
    pressKey(context, SDLK_Q);
    pressKey(context, SDLK_Z);
    // One letter for each press; a key sent twice would give QQZZ.
    EXPECT_EQ(app.passwordInput, "QZ");
    app.screen = ScreenState::Objectives;
    pressKey(context, SDLK_ESCAPE);
    EXPECT_EQ(app.screen, ScreenState::Battle);
}

TEST_F(HarnessTest, RunAppTicksRunsExactlyN) {
    struct Case {
        int n;
        int ticks;
    };
    // A negative count runs nothing, the same as zero.
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 1}, {5, 5}};
    App& app = makeApp();
    CaptureContext context{app, surface, {}};
    for (const Case& c : cases) {
        app.screen = ScreenState::Title;
        // The counter goes up by one for each tick on the title screen, so after a reset it equals
        // the number of ticks run.
        app.titleIdleTicks = 0;
        runAppTicks(context, c.n);
        EXPECT_EQ(app.titleIdleTicks, c.ticks) << "n = " << c.n;
    }
}

TEST_F(HarnessTest, RenderAndCaptureWritesTheFrameUnderTheFolder) {
    App& app = makeApp();
    testing::TempFolder folder;
    CaptureContext context{app, surface, folder.path()};
    {
        const PrefixGuard guard(std::string("m9-"));
        renderAndCapture(context, "title.bmp");
        renderAndCapture(context, "m9-title.bmp");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "title.bmp"));
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "m9-title.bmp"));
    // The path string is a temporary, but it lives until the end of this statement, long enough
    // for the call.
    SDL_Surface* written = SDL_LoadBMP((folder.path() / "m9-title.bmp").string().c_str());
    ASSERT_NE(written, nullptr) << SDL_GetError();
    EXPECT_EQ(written->w, 1280);
    EXPECT_EQ(written->h, 720);
    // Reached whenever the load worked, because the two size checks above do not end the test when
    // they fail.
    SDL_DestroySurface(written);
}

// The capture surface of a "--2x" run: 2560 x 1440 pixels under the
// 1280 x 720 logical canvas.
class ScaledHarnessTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function. Without
        // this check the code below would go on with a renderer and surface that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        // The renderer goes before the surface because a software renderer draws into the surface
        // it was made for.
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
        surface = SDL_CreateSurface(2560, 1440, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        // The logical size belonged to the old renderer and has to be set again on the new one.
        // Both sides grow by 2, so the canvas fills the surface without bars.
        ASSERT_TRUE(SDL_SetRenderLogicalPresentation(renderer, 1280, 720, SDL_LOGICAL_PRESENTATION_LETTERBOX));
    }
};

TEST_F(ScaledHarnessTest, LayoutPointsScaleToTheSurface) {
    App& app = makeApp();
    CaptureContext context{app, surface, {}};
    // Twice the layout point in each direction: 640 becomes 1280 and 388 becomes 776.
    const SDL_FPoint centre = layoutToSurface(context, 640, 388);
    EXPECT_FLOAT_EQ(centre.x, 1280);
    EXPECT_FLOAT_EQ(centre.y, 776);
    // The App maps the pixels back onto its canvas.
    app.screen = ScreenState::Ending;
    clickLayoutPoint(context, 640, 388);
    // Back in canvas units. Had the harness sent the layout point unscaled, the App would have
    // seen 320, 194.
    EXPECT_FLOAT_EQ(app.pressX, 640);
    EXPECT_FLOAT_EQ(app.pressY, 388);
    EXPECT_EQ(app.screen, ScreenState::Title);
    // The right press goes to the surface's centre in pixels.
    app.openQuitPrompt();
    rightPressAtCentre(context);
    // The press is sent at pixel 1280, 720, which the App halves to the middle of its canvas.
    EXPECT_FLOAT_EQ(app.pointerX, 640);
    EXPECT_FLOAT_EQ(app.pointerY, 360);
}

}  // namespace
}  // namespace zerl
