/*
 * Checks how a button's place, style and pointer state become its final look, and that the drawn
 * widgets match. buttonLook is tested as a plain calculation: it takes the rect, label, sizes,
 * style and a PointerState and returns rects, colours and text size without a renderer. The later
 * tests put the same kind of pointer state on an App, clear the canvas, draw one widget and sample
 * pixels at spots worked out from its rect. Those spots and the expected numbers depend on the
 * rects used here, so they change together.
 */
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;

// Covers x 100 up to but not including 284, and y 100 up to 144. It lies below the top bar and is
// narrower than 290, so neither label fitting nor the wide layout applies.
constexpr SDL_FRect plainKey{100, 100, 184, 44};
// Its y of 8 and height of 47 are what make buttonLook treat it as a top bar button.
constexpr SDL_FRect topBarKey{8, 8, 107, 47};

// The first pair is where the pointer is now, the second where the press began. The press point
// counts only while down is true, as the "released inside" case shows.
PointerState pointerAt(float x, float y, float pressX, float pressY, bool down) { return {x, y, pressX, pressY, down}; }

// Hover depends on the current position alone, while a press also needs the button down and its
// starting point inside. With the pointer at (150, 120) and a press from (50, 50) the key is
// hovered but not pressed, so a drag that began elsewhere does not push it.
TEST(ButtonLook, PressedNeedsThePressPointInsideAsWell) {
    struct Case {
        const char* name;
        PointerState pointer;
        bool hovered;
        bool pressed;
        KeycapStyle keycap;
    };
    const Case cases[] = {
        {"pointer away", pointerAt(-1, -1, 0, 0, false), false, false, KeycapStyle::Normal},
        {"hovered", pointerAt(150, 120, 0, 0, false), true, false, KeycapStyle::Hover},
        {"pressed inside", pointerAt(150, 120, 110, 110, true), true, true, KeycapStyle::Pressed},
        {"pressed outside, now inside", pointerAt(150, 120, 50, 50, true), true, false, KeycapStyle::Hover},
        {"pressed inside, now outside", pointerAt(50, 50, 150, 120, true), false, false, KeycapStyle::Normal},
        {"released inside", pointerAt(150, 120, 150, 120, false), true, false, KeycapStyle::Hover},
        // Right and bottom edges are outside.
        {"on the right edge", pointerAt(284, 120, 284, 120, true), false, false, KeycapStyle::Normal},
        {"on the bottom edge", pointerAt(150, 144, 150, 144, true), false, false, KeycapStyle::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonLook look = buttonLook(plainKey, "ЗАГРУЗИТЬ", 16, 18, KeycapStyle::Normal, false, c.pointer);
        EXPECT_EQ(look.hovered, c.hovered);
        EXPECT_EQ(look.pressed, c.pressed);
        EXPECT_EQ(look.keycap, c.keycap);
        // Only a pressed button sinks its icon and label; the keycap stays.
        EXPECT_EQ(look.labelRect.y, c.pressed ? 101 : 100);
        // The icon is 21 high in a key of 44; half the spare 23 is 11.5, cut to 11. A press adds 1
        // after that.
        EXPECT_EQ(look.iconRect.y, (c.pressed ? 101 : 100) + 11);
        EXPECT_EQ(look.keycapRect.y, 100);
    }
}

// Disabled wins over the pointer, a press wins over hover, and hover wins over the button's own
// style. Text and icon colours come from the winner: a hovered Primary key drops its dark text for
// the light 0xFFDD94, which would otherwise sit on the brown Hover surface.
TEST(ButtonLook, ColoursFollowTheStyleThatIsDrawn) {
    struct Case {
        const char* name;
        KeycapStyle style;
        bool disabled;
        PointerState pointer;
        KeycapStyle keycap;
        uint32_t text;
        uint32_t icon;
    };
    const PointerState away = pointerAt(-1, -1, 0, 0, false);
    const PointerState over = pointerAt(150, 120, 0, 0, false);
    const PointerState pressing = pointerAt(150, 120, 150, 120, true);
    const Case cases[] = {
        {"normal", KeycapStyle::Normal, false, away, KeycapStyle::Normal, 0xF6ECD9, goldText},
        {"primary", KeycapStyle::Primary, false, away, KeycapStyle::Primary, 0x301B0C, 0x573012},
        {"primary hovered", KeycapStyle::Primary, false, over, KeycapStyle::Hover, 0xFFDD94, goldText},
        {"primary pressed", KeycapStyle::Primary, false, pressing, KeycapStyle::Pressed, 0xFFDD94, goldText},
        {"green", KeycapStyle::Green, false, away, KeycapStyle::Green, 0xF6ECD9, goldText},
        {"disabled", KeycapStyle::Primary, true, away, KeycapStyle::Dark, 0x898C92, 0x6A6E78},
        {"disabled hovered", KeycapStyle::Normal, true, over, KeycapStyle::Dark, 0x898C92, 0x6A6E78},
        {"disabled pressed", KeycapStyle::Normal, true, pressing, KeycapStyle::Dark, 0x898C92, 0x6A6E78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonLook look = buttonLook(plainKey, "НАЗАД", 16, 11, c.style, c.disabled, c.pointer);
        EXPECT_EQ(look.keycap, c.keycap);
        EXPECT_EQ(look.textRgb, c.text);
        EXPECT_EQ(look.iconTint, c.icon);
        if (c.disabled) {
            EXPECT_EQ(look.labelRect.y, 100) << "a disabled button never sinks";
        }
    }
}

// In the narrow layout the label starts at 14 + icon size - 5. With a 21 icon that is 30, leaving
// 184 - 30 = 154; with a 25 icon it is 34, leaving 100 - 34 = 66. A centred icon is not rounded
// sideways: (300 - 21) / 2 stays 139.5, while its y is cut to a whole number.
TEST(ButtonLook, IconPlacementAndLabelArea) {
    struct Case {
        const char* name;
        SDL_FRect rect;
        const char* label;
        int px;
        int icon;
        SDL_FRect iconRect;
        SDL_FRect labelRect;
    };
    const Case cases[] = {
        // Narrow: icon 14 in, the label starts past it.
        {"narrow, small text", plainKey, "ЗАГРУЗИТЬ", 16, 18, {114, 111, 21, 21}, {130, 100, 154, 44}},
        {"narrow, large text", {377, 464, 100, 55}, "ДАЛЕЕ", 20, 1, {391, 479, 25, 25}, {411, 464, 66, 55}},
        // From 290 wide: icon 23 in, the label keeps the whole width.
        {"wide", {377, 186, 526, 43}, "ПРОДОЛЖИТЬ", 19, 1, {400, 197, 21, 21}, {377, 186, 526, 43}},
        {"exactly 290", {0, 0, 290, 43}, "А", 19, 1, {23, 11, 21, 21}, {0, 0, 290, 43}},
        // An empty label centres its icon.
        {"empty label", {842, 464, 61, 55}, "", 20, 12, {860, 479, 25, 25}, {876, 464, 27, 55}},
        {"empty label, wide", {0, 0, 300, 40}, "", 17, 19, {139.5f, 9, 21, 21}, {0, 0, 300, 40}},
        // No icon: the label has the rect.
        {"no icon", {442, 590, 396, 54}, "НАЗАД", 23, 0, {0, 0, 0, 0}, {442, 590, 396, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonLook look = buttonLook(c.rect, c.label, c.px, c.icon, KeycapStyle::Normal, false, {});
        EXPECT_FLOAT_EQ(look.iconRect.x, c.iconRect.x);
        EXPECT_FLOAT_EQ(look.iconRect.y, c.iconRect.y);
        EXPECT_FLOAT_EQ(look.iconRect.w, c.iconRect.w);
        EXPECT_FLOAT_EQ(look.labelRect.x, c.labelRect.x);
        EXPECT_FLOAT_EQ(look.labelRect.y, c.labelRect.y);
        EXPECT_FLOAT_EQ(look.labelRect.w, c.labelRect.w);
        EXPECT_FLOAT_EQ(look.labelRect.h, c.labelRect.h);
        // None of these rects is in the top bar, so the requested text size must come back
        // unchanged.
        EXPECT_EQ(look.textPx, c.px);
    }
}

// In the top bar the label has 7 of padding on each side and 30 more for an icon, so it starts at
// 8 + 7 + 30 = 45, or at 15 without one. The text size is the room divided by 0.78 per letter, cut
// to a whole number, never above the size asked for nor below 10.
TEST(ButtonLook, TopBarButtonsFitTheirLabel) {
    struct Case {
        const char* name;
        SDL_FRect rect;
        const char* label;
        int px;
        int icon;
        PointerState pointer;
        int expectedPx;
        float iconX;
        float labelX;
    };
    const PointerState pressing = pointerAt(20, 20, 20, 20, true);
    // Letters must be counted, not bytes: Cyrillic takes two bytes a letter in UTF-8. Counted as 8
    // bytes, the four-letter label would get 63 / (8 × 0.78) = 10 instead of keeping 16.
    const Case cases[] = {
        // Area 107 − 30 − 14 = 63 for 4 letters: 20 fits, 16 stays.
        {"short label keeps its size", topBarKey, "МЕНЮ", 16, 8, {}, 16, 18, 45},
        // 63 / (12 × 0.78) = 6.7, raised to the floor of 10.
        {"long label never below 10", topBarKey, "ПРОИЗВОДСТВО", 16, 5, {}, 10, 18, 45},
        // 63 / (7 × 0.78) = 11.5.
        {"a fitting label shrinks", topBarKey, "СТРОИТЬ", 16, 5, {}, 11, 18, 45},
        // The press moves it to y 9, which still counts as the top bar.
        {"pressed at y 9", topBarKey, "ПРОИЗВОДСТВО", 16, 5, pressing, 10, 18, 45},
        // 93 / (9 × 0.78) = 13.2.
        {"no icon", topBarKey, "ПОСТРОИТЬ", 16, 0, {}, 13, 0, 15},
        // 47 high but below the bar, or another height: no fitting.
        {"y 10 is not the top bar", {8, 10, 107, 47}, "ПРОИЗВОДСТВО", 16, 5, {}, 16, 22, 38},
        {"height 46 is not the top bar", {8, 8, 107, 46}, "ПРОИЗВОДСТВО", 16, 5, {}, 16, 22, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonLook look = buttonLook(c.rect, c.label, c.px, c.icon, KeycapStyle::Normal, false, c.pointer);
        EXPECT_EQ(look.textPx, c.expectedPx);
        if (c.icon != 0) {
            EXPECT_FLOAT_EQ(look.iconRect.x, c.iconX);
        }
        EXPECT_FLOAT_EQ(look.labelRect.x, c.labelX);
    }
}

using testing::canvasPixel;

using testing::near;

// The keycap surface's middle colour by the style drawn.
uint32_t keycapSurface(KeycapStyle style) {
    // Pressed and Dark share one surface, so a pixel cannot tell them apart; the ButtonLook tests
    // do that. A new case drawn in a style not named here needs its own branch, because the
    // default answers with Normal's slate.
    switch (style) {
        case KeycapStyle::Primary:
            return 0xEFAD4B;
        case KeycapStyle::Hover:
            return 0x4F341E;
        case KeycapStyle::Pressed:
        case KeycapStyle::Dark:
            return 0x151B22;
        default:
            return 0x2A3039;
    }
}

TEST_F(AppTest, AButtonLooksAsThePointerAndItsStateSay) {
    App& a = makeApp();
    struct Case {
        const char* name;
        float px, py, pressX, pressY;
        bool down;
        bool disabled;
        KeycapStyle style;
        KeycapStyle drawn;
    };
    const Case cases[] = {
        {"idle primary", -1, -1, 0, 0, false, false, KeycapStyle::Primary, KeycapStyle::Primary},
        {"hovered", 150, 120, 0, 0, false, false, KeycapStyle::Normal, KeycapStyle::Hover},
        {"pressed", 150, 120, 150, 120, true, false, KeycapStyle::Normal, KeycapStyle::Pressed},
        {"pressed outside, released inside", 150, 120, 20, 20, true, false, KeycapStyle::Normal, KeycapStyle::Hover},
        {"disabled and pressed", 150, 120, 150, 120, true, true, KeycapStyle::Primary, KeycapStyle::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // One App serves all the cases, so every pointer field is set each time; a value left from
        // the last case would change the look.
        a.pointerX = c.px;
        a.pointerY = c.py;
        a.pressX = c.pressX;
        a.pressY = c.pressY;
        a.leftDown = c.down;
        // An empty label and icon 0 leave the keycap bare, so nothing covers the sampled point.
        a.drawButton(plainKey, "", 16, 0, c.style, c.disabled);
        // The point is 14 in from the right edge and at mid height. Normal and Dark differ by at
        // least 21 in each channel, so a tolerance of 14 still separates them.
        EXPECT_TRUE(near(canvasPixel(renderer, 270, 122), keycapSurface(c.drawn), 14))
            << std::hex << canvasPixel(renderer, 270, 122);
    }
}

TEST_F(AppTest, AToggleRowShowsItsSwitchState) {
    App& a = makeApp();
    const SDL_FRect row{379, 340, 522, 53};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        a.drawToggleRow(row, 9, "ЗВУКОВЫЕ ЭФФЕКТЫ", on);
        // Below the knob's highlight and clear of its grip lines.
        const int onKnob = 379 + 444 + 33 + 3;
        const int offKnob = 379 + 444 + 5 + 3;
        EXPECT_EQ(canvasPixel(renderer, on ? onKnob : offKnob, 340 + 30), on ? 0x8DE4C8u : 0xB1A99Du);
        // The other position must lack the knob's colour, or a knob drawn at both ends would pass.
        EXPECT_NE(canvasPixel(renderer, on ? offKnob : onKnob, 340 + 30), on ? 0x8DE4C8u : 0xB1A99Du);
    }
}

TEST_F(AppTest, FillScreenCoversTheWholeCanvas) {
    App& a = makeApp();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Full alpha keeps the black clear from mixing in, so the colours can be compared exactly. The
    // opposite corners of the 1280 by 720 canvas show a fill that starts late or stops a pixel
    // short.
    a.fillScreen(0x336699, 255);
    EXPECT_EQ(canvasPixel(renderer, 0, 0), 0x336699u);
    EXPECT_EQ(canvasPixel(renderer, 1279, 719), 0x336699u);
}

}  // namespace
}  // namespace zerl
