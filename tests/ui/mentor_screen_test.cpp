/*
 * Checks the captions mentorKeys gives for the briefing, debrief and house intro states, and the
 * pixels App::draw leaves for the briefing, outcome and zoom-in states. The key test calls its
 * function directly. The others go through the fixture: makeApp supplies the App, the test sets
 * screen and the state that goes with it, draw renders one frame, and pixelAt reads it back from
 * the fixture's surface.
 */
#include "ui/mentor_screen.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/app_fixture.h"

namespace zerl {
namespace {

// The program draws with blending on, and so must the fixture's renderer.
class MentorScreenTest : public testing::AppTest {
protected:
    void SetUp() override {
        testing::AppTest::SetUp();
        // Tested after the base SetUp has run, because a null renderer must not reach SDL.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
};

using testing::pixelAt;

TEST(MentorKeysTest, KeysByScreenAndText) {
    struct Case {
        ScreenState screen;
        bool finished;
        bool advice;
        std::string upper;
        int upperIcon;
        KeycapStyle upperStyle;
        std::string lower;
    };
    const Case cases[] = {
        {ScreenState::Briefing, false, false, "ПРОПУСТИТЬ", 1, KeycapStyle::Normal, ""},
        {ScreenState::Debrief, false, false, "ПРОПУСТИТЬ", 1, KeycapStyle::Normal, ""},
        {ScreenState::HouseIntro, true, false, "ДА", 1, KeycapStyle::Primary, "НЕТ"},
        {ScreenState::Briefing, true, false, "ПРИНЯТЬ", 1, KeycapStyle::Primary, "СОВЕТ"},
        {ScreenState::Briefing, true, true, "ПРИНЯТЬ", 1, KeycapStyle::Primary, "ЗАДАНИЕ"},
        {ScreenState::Debrief, true, false, "ДАЛЕЕ", 1, KeycapStyle::Primary, "ГЛАВНОЕ МЕНЮ"},
    };
    for (const Case& c : cases) {
        const auto keys = mentorKeys(c.screen, c.finished, c.advice);
        EXPECT_EQ(keys[0].label, c.upper);
        EXPECT_EQ(keys[0].icon, c.upperIcon);
        EXPECT_EQ(keys[0].style, c.upperStyle);
        EXPECT_FLOAT_EQ(keys[0].rect.y, 578);
        EXPECT_EQ(keys[1].label, c.lower);
        // An empty caption stands for no second key, as while the text is unfinished, so place,
        // icon and text size are checked for real captions alone.
        if (!c.lower.empty()) {
            EXPECT_FLOAT_EQ(keys[1].rect.y, 644);
            EXPECT_EQ(keys[1].icon, 0);
            EXPECT_EQ(keys[1].textPx, 19);
        }
    }
}

TEST_F(MentorScreenTest, TheMentorScreenShowsThePageBarsInTheHouseColour) {
    App& a = makeApp();
    a.screen = ScreenState::Briefing;
    a.briefing.setText(1, 1, "Раз два три. Четыре пять. Шесть семь.", false);
    // The three sentences must give three pages, or page = 1 would not be the middle one and the
    // bar colours below would prove nothing.
    ASSERT_EQ(a.briefing.pages.size(), 3u);
    a.briefing.page = 1;
    a.draw(0, nullptr);
    // The bar probes are 80 units apart; the gap probe at 607 lies just 4 left of the one inside
    // bar 2.
    EXPECT_EQ(pixelAt(surface, 531, 669), 0x77C8FFu);  // page 1 of 3
    EXPECT_EQ(pixelAt(surface, 611, 669), 0x77C8FFu);  // page 2, the current one
    EXPECT_EQ(pixelAt(surface, 691, 669), 0x383949u);  // page 3 still to come
    EXPECT_EQ(pixelAt(surface, 607, 669), 0x10111Eu);  // the gap between bars
    EXPECT_EQ(pixelAt(surface, 640, 607), 0x7D5B35u);  // the panel's top line
}

TEST_F(MentorScreenTest, TheOutcomePictureIsFramed) {
    App& a = makeApp();
    a.screen = ScreenState::Outcome;
    for (const int result : {1, -1}) {
        a.game.result = result;
        a.draw(0, nullptr);
        EXPECT_EQ(pixelAt(surface, 84, 300), 0xB68B53u) << result;
    }
}

TEST_F(MentorScreenTest, TheZoomInNeedsASectorToConquer) {
    App& a = makeApp();
    a.briefing.setText(1, 1, "Вперёд.", false);
    ASSERT_GE(a.briefing.zoomTargetSector(), 0);
    a.briefing.zoomTicks = 70;  // fully faded
    a.screen = ScreenState::ZoomIn;
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 640, 360), 0x070810u);
    // Nothing changes hands between the mission's level and the next.
    a.briefing.map.owners[3 + 1] = a.briefing.map.owners[1];
    // Owner entries 1 and 4 are now equal, so no target is found and the result is negative; draw
    // must then throw.
    ASSERT_LT(a.briefing.zoomTargetSector(), 0);
    try {
        a.draw(0, nullptr);
        // Reached only if draw returns normally, so a missing exception fails the test.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Missing campaign sector");
    }
}

}  // namespace
}  // namespace zerl
