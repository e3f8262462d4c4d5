/*
 * Checks the timing of the opening: fades, the orbit's slide, shuttle flights and the title, all
 * as functions of a frame number that may be fractional. The plain tests compare those functions
 * at and around their key frames. One test checks how App::openingFrame picks that number, from
 * the music still queued or from the tick count. The pixel tests render chosen frames with
 * drawOpening and compare whole canvases, so they need makeApp to be called before frameAt.
 */
#include "ui/opening.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;

// The alpha is that of the black over the picture: 255 hides it and 0 leaves it clear. Frame 176
// is 10 frames into a 20-frame fade, so 255 × 0.5 = 127.5 gives 127, the fraction dropped.
TEST(Opening, FadesToAndFromBlack) {
    struct Case {
        float frame;
        int logo;
        int starfield;
        int makerName;
    };
    // Black until 166, the logo fades in until 186 and out from 359 to 379;
    // the starfield fades in over 410..435; the name dips at 625 and 1236.
    const Case cases[] = {
        {100, 255, 255, 255}, {166, 255, 255, 255}, {176, 127, 255, 255}, {186, 0, 255, 255},
        {300, 0, 255, 255},   {359, 0, 255, 255},   {369, 127, 255, 255}, {379, 255, 255, 255},
        {410, 255, 255, 255}, {422.5f, 255, 127, 255}, {435, 255, 0, 255}, {625, 255, 0, 255},
        {638, 255, 0, 127},   {651, 255, 0, 0},     {1223, 255, 255, 127}, {1236, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(logoFadeAlpha(c.frame), c.logo);
        EXPECT_EQ(starfieldFadeAlpha(c.frame), c.starfield);
        EXPECT_EQ(makerNameFadeAlpha(c.frame), c.makerName);
    }
}

TEST(Opening, TheOrbitSlidesInAndTheTitleFadesIn) {
    EXPECT_GE(orbitOffset(1340), 1280) << "still off-screen when the orbit starts";
    // With 144 frames left until 1484 this is 9.584 × 144, about 1380, which is more than the
    // canvas width of 1280.
    EXPECT_FLOAT_EQ(orbitOffset(1340), (0.036f * 144 + 4.4f) * 144);
    EXPECT_FLOAT_EQ(orbitOffset(1484), 0);
    EXPECT_FLOAT_EQ(orbitOffset(2000), 0);
    EXPECT_FLOAT_EQ(titleFadeIn(2020), 0);
    // The fade is linear over 20 frames: 10 / 20 = 0.5.
    EXPECT_FLOAT_EQ(titleFadeIn(2030), 0.5f);
    EXPECT_FLOAT_EQ(titleFadeIn(2040), 1);
    EXPECT_FLOAT_EQ(titleFadeIn(2200), 1);
}

TEST(Opening, ShuttlesFlyOnlyBetweenTheirFirstAndLastKeys) {
    struct Case {
        const char* name;
        std::span<const ShuttleKey> keys;
        float frame;
        bool shown;
    };
    // The first key's frame belongs to the flight and the last key's does not. The second shuttle
    // is already flying at 1641 while the first stays until 1644, so the two overlap for a moment.
    const Case cases[] = {
        {"first before its start", firstShuttleFlight, 1551.9f, false},
        {"first at its start", firstShuttleFlight, 1552, true},
        {"first just before its end", firstShuttleFlight, 1643.9f, true},
        {"first at its last key", firstShuttleFlight, 1644, false},
        {"second has begun", secondShuttleFlight, 1641, true},
        {"second between flights", secondShuttleFlight, 1644, true},
        {"second at its last key", secondShuttleFlight, 1734, false},
        {"third at its start", thirdShuttleFlight, 1730, true},
        {"third at its last key", thirdShuttleFlight, 1824, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional means that nothing is drawn for this flight at this frame.
        EXPECT_EQ(shuttleRect(c.keys, c.frame).has_value(), c.shown);
    }
}

TEST(Opening, AShuttleIsPlacedBetweenItsKeys) {
    // At a key: width 4 × size, height 0.455 × width, centred on (4x, y × 720 / 224).
    const SDL_FRect start = *shuttleRect(firstShuttleFlight, 1552);
    // The key (1552, 52, −20, 96) gives a width of 4 × 96 = 384 and a centre at x = 4 × 52 = 208.
    // The centre's y is negative, so the shuttle starts above the top edge.
    EXPECT_FLOAT_EQ(start.w, 384);
    EXPECT_FLOAT_EQ(start.h, 0.455f * 384);
    EXPECT_FLOAT_EQ(start.x + start.w / 2, 208);
    EXPECT_FLOAT_EQ(start.y + start.h / 2, -20.0f * 720 / 224);
    // Half-way between (1552, 52, −20, 96) and (1560, 72, 8, 86).
    const SDL_FRect mid = *shuttleRect(firstShuttleFlight, 1556);
    // Frame 1556 is 4 of 8 frames along, so each value is the mean of its two keys: size 91, x 62,
    // y −6.
    EXPECT_FLOAT_EQ(mid.w, 4 * 91.0f);
    EXPECT_FLOAT_EQ(mid.x + mid.w / 2, 4 * 62.0f);
    EXPECT_FLOAT_EQ(mid.y + mid.h / 2, -6.0f * 720 / 224);
}

// The music clock takes the bytes already played, openingBytes less what is still queued, as
// seconds and adds them to frame 410. It applies only if all its conditions hold; otherwise the
// frame comes from openingTicks.
TEST_F(AppTest, TheOpeningClockFollowsTheOpeningMusicOnceItIsQueued) {
    App& a = makeApp();
    constexpr int queuedOpening = scoreBytesPerSecond * 30;
    int queued = 0;
    // Captured by reference, so that assigning queued below changes what the next openingFrame
    // call sees.
    a.audio.output.queued = [&queued](int) { return queued; };
    a.openingTicks = 100;
    // 100 ticks at 20 a second are 5 seconds of frames, counted from frame 181.
    const float byTicks = 100 * openingFramesPerSecond / 20 + 181;
    struct Case {
        const char* name;
        bool music;
        int track;
        int openingBytes;
        bool stream;
        int queued;
        float frame;
    };
    // Each of the last six cases breaks one condition of the music clock and must fall back to
    // byTicks. A count of −1 or one above openingBytes cannot tell how much was played.
    const Case cases[] = {
        {"all queued, none played", true, -1, queuedOpening, true, queuedOpening, 410},
        {"one second played", true, -1, queuedOpening, true, queuedOpening - scoreBytesPerSecond,
         410 + openingFramesPerSecond},
        {"all played", true, -1, queuedOpening, true, 0, 410 + 30 * openingFramesPerSecond},
        {"music off", false, -1, queuedOpening, true, 0, byTicks},
        {"another track", true, 0, queuedOpening, true, 0, byTicks},
        {"opening not queued yet", true, -1, 0, true, 0, byTicks},
        {"no music stream", true, -1, queuedOpening, false, 0, byTicks},
        {"queue unknown", true, -1, queuedOpening, true, -1, byTicks},
        {"more queued than the opening", true, -1, queuedOpening, true, queuedOpening + 1, byTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.audio.musicEnabled = c.music;
        a.audio.currentTrack = c.track;
        a.audio.openingBytes = c.openingBytes;
        a.audio.streams[musicSlot] = c.stream;
        queued = c.queued;
        EXPECT_NEAR(a.openingFrame(0), c.frame, 1e-2);
    }
    // A stalled device holds the picture however many ticks pass.
    a.audio.musicEnabled = true;
    a.audio.currentTrack = -1;
    a.audio.openingBytes = queuedOpening;
    a.audio.streams[musicSlot] = true;
    queued = queuedOpening - scoreBytesPerSecond;
    const float stalled = a.openingFrame(0);
    // Two more seconds of ticks and a half-tick alpha must both be ignored, because the queue has
    // not shrunk.
    a.openingTicks += 40;
    EXPECT_FLOAT_EQ(a.openingFrame(0.5f), stalled);
}

// The canvas as 0xRRGGBB, after everything drawn so far.
std::vector<uint32_t> canvas(SDL_Renderer* renderer) {
    std::vector<uint32_t> pixels;
    // The caller owns the returned surface, so each one is destroyed here; a failure returns an
    // empty list.
    SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
    if (!shot) return pixels;
    // Converted so that each pixel is one 32-bit value in a known channel order, whatever format
    // the renderer uses.
    SDL_Surface* argb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_XRGB8888);
    SDL_DestroySurface(shot);
    if (!argb) return pixels;
    for (int y = 0; y < argb->h; ++y) {
        // pitch counts bytes and may be larger than the width × 4, so rows are found by byte
        // offset before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) pixels.push_back(row[x] & 0xFFFFFF);
    }
    SDL_DestroySurface(argb);
    return pixels;
}

class OpeningPixels : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // As the program's start-up sets it.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    std::vector<uint32_t> frameAt(float frame) {
        // Starts from black each time, so a canvas holds nothing of the frame drawn before it.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawOpening(app->graphics, frame);
        return canvas(renderer);
    }
    // Pixels that differ inside the rect.
    static int differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const SDL_Rect& r) {
        int n = 0;
        // The rect is cut to the canvas, since a shuttle's rect may reach past an edge. Both lists
        // must hold the full 1280 × 720 canvas, row by row.
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, 720); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, 1280); ++x)
                n += a[static_cast<size_t>(y * 1280 + x)] != b[static_cast<size_t>(y * 1280 + x)];
        return n;
    }
    static int lit(const std::vector<uint32_t>& a) {
        int n = 0;
        for (uint32_t p : a) n += p != 0;
        return n;
    }
};

TEST_F(OpeningPixels, TheLogoShowsOnlyBetweenItsFades) {
    makeApp();
    // 100 is before the logo's fade-in, 270 between its fades, and 390 falls in the black gap
    // between 379 and the starfield's start at 410.
    EXPECT_EQ(lit(frameAt(100)), 0);
    EXPECT_GT(lit(frameAt(270)), 1000);
    EXPECT_EQ(lit(frameAt(390)), 0);
}

TEST_F(OpeningPixels, AShuttleIsGoneAtItsLastKey) {
    makeApp();
    // The first shuttle at 1600 lies well away from the second's path.
    const SDL_FRect r = *shuttleRect(firstShuttleFlight, 1600);
    // One unit is added to each side because the cast drops the fraction.
    const SDL_Rect area{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w) + 1,
                        static_cast<int>(r.h) + 1};
    const std::vector<uint32_t> flying = frameAt(1600);
    const std::vector<uint32_t> atLastKey = frameAt(1644);
    const std::vector<uint32_t> after = frameAt(1645);
    // The orbit has finished sliding at 1484, so what differs here is the shuttle itself.
    EXPECT_GT(differences(flying, after, area), 100);
    EXPECT_EQ(differences(atLastKey, after, area), 0);
}

TEST_F(OpeningPixels, ShuttlesWearTheirHouseAndOnlyHouseZeroFliesUpright) {
    // Drawing a frame puts the art it uses into artCache, so the keys show which picture was
    // chosen. The three frames each fall in a different shuttle's flight.
    App& a = makeApp();
    frameAt(1600);
    EXPECT_TRUE(a.graphics.artCache.count("rom/shuttle_1_400x182_flip2"));
    frameAt(1645);
    EXPECT_TRUE(a.graphics.artCache.count("rom/shuttle_0_400x182"));
    frameAt(1780);
    EXPECT_TRUE(a.graphics.artCache.count("rom/shuttle_2_400x182_flip2"));
}

TEST_F(OpeningPixels, TheTitleFadesInFrom2020AndItsTextFollowsAfter2040) {
    App& a = makeApp();
    const std::vector<uint32_t> before = frameAt(2019.5f);
    const std::vector<uint32_t> start = frameAt(2020);
    const std::vector<uint32_t> opaque = frameAt(2040);
    const std::vector<uint32_t> withText = frameAt(2041);
    const SDL_Rect whole{0, 0, 1280, 720};
    EXPECT_EQ(differences(before, start, whole), 0) << "the title art is fully transparent at 2020";
    EXPECT_GT(differences(start, opaque, whole), 1000);
    EXPECT_GT(differences(opaque, withText, {231, 398, 818, 48}), 100) << "the title line comes after 2040";
    EXPECT_GT(differences(opaque, withText, {0, 640, 1280, 40}), 100) << "so does the maker's line";
    // The title texture is shared with the title background: its fade must not stay on it.
    frameAt(2030);
    // titleFadeIn(2030) is 0.5, so a fade left on the texture would show here as 0.5.
    float mod = 0;
    ASSERT_TRUE(SDL_GetTextureAlphaModFloat(a.graphics.artCache.at("title_1_1280x720"), &mod));
    EXPECT_FLOAT_EQ(mod, 1);
}

}  // namespace
}  // namespace zerl
