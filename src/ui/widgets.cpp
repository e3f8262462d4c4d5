/*
 * Works out how a button looks from its rectangle and the pointer, and paints buttons, switch
 * rows, full-screen fills and the title art. The reasoning about a button is kept apart from the
 * painting: buttonLook only computes and touches no graphics, and App::drawButton feeds it the
 * App's pointer fields and draws the result. Painting runs back to front, keycap first, then icon,
 * then label, so a changed order would hide the later parts.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"

namespace zerl {

namespace {

constexpr float wideButton = 290;  // from this width the icon sits at a fixed inset

}  // namespace

ButtonLook buttonLook(SDL_FRect rect, std::string_view label, int textPx, int icon, KeycapStyle style, bool disabled,
                      const PointerState& pointer) {
    ButtonLook look;
    look.keycapRect = rect;
    look.hovered = hits(rect, pointer.x, pointer.y);
    // A press that began elsewhere never makes the button look pressed.
    look.pressed = look.hovered && pointer.leftDown && hits(rect, pointer.pressX, pointer.pressY);
    // A disabled button still reports hovered and pressed, but they change neither its colours nor
    // its position.
    if (disabled) {
        look.keycap = KeycapStyle::Dark;
        look.iconTint = 0x6A6E78;
        look.textRgb = 0x898C92;
    } else {
        // Pressed implies hovered, so the caller's style shows only while the pointer is
        // elsewhere. The primary colours below follow the resulting keycap, so a hovered Primary
        // button gets the gold icon and highlighted text instead.
        look.keycap = look.pressed ? KeycapStyle::Pressed : look.hovered ? KeycapStyle::Hover : style;
        const bool primary = look.keycap == KeycapStyle::Primary;
        look.textRgb = look.hovered || look.pressed ? 0xFFDD94 : primary ? 0x301B0C : 0xF6ECD9;
        look.iconTint = primary ? 0x573012 : goldText;
        // Icon and label sink with the pressed keycap; the keycap stays.
        if (look.pressed) rect.y += 1;
    }

    SDL_FRect area = rect;
    const bool topBar = isTopBarButton(rect);
    if (icon != 0) {
        const float b = textPx < 20 ? 21 : 25;
        float offset = rect.w >= wideButton ? 23 : topBar ? 10 : 14;
        if (label.empty()) offset = (rect.w - b) / 2;
        look.iconRect = {rect.x + offset, rect.y + std::floor((rect.h - b) / 2), b, b};
        // The label is centred in what the icon leaves over: with a 25 px icon it starts 34
        // further right. From wideButton on, it stays centred on the whole button.
        if (rect.w < wideButton) {
            area.x += b + 9;
            area.w -= b + 9;
        }
    }
    look.textPx = textPx;
    if (topBar) {
        area.x += 7;
        area.w -= 14;
        const size_t n = codePointCount(label);
        if (n > 0) {
            // Shrinks a long label by assuming 0.78 of the text size per character. A button 120
            // wide without an icon leaves 106, so ten characters give 106 / 7.8, cut to 13. The
            // floor is 10, and a smaller textPx is kept as it is.
            const int fitted = static_cast<int>(area.w / (static_cast<float>(n) * 0.78f));
            look.textPx = std::min(textPx, std::max(10, fitted));
        }
    }
    look.labelRect = area;
    return look;
}

void App::drawButton(SDL_FRect rect, std::string_view label, int textPx, int icon, KeycapStyle style, bool disabled) {
    const ButtonLook look =
        buttonLook(rect, label, textPx, icon, style, disabled, {pointerX, pointerY, pressX, pressY, leftDown});
    graphics.drawKeycap(look.keycapRect, look.keycap);
    if (icon != 0) graphics.drawIcon(icon, look.iconRect, look.iconTint);
    graphics.drawText(label, look.labelRect, look.textPx, look.textRgb, 0.5f, false);
}

void App::drawToggleRow(const SDL_FRect& rect, int icon, std::string_view label, bool on) {
    const bool hovered = hits(rect, pointerX, pointerY);
    if (hovered) graphics.fillRect(rect, 0xFFCB74, 18);
    graphics.drawIcon(icon, {rect.x + 17, rect.y + 13, 26, 26}, hovered ? creamText : goldText);
    graphics.drawText(label, {rect.x + 59, rect.y, 250, rect.h}, 20, creamText, 0, false);
    const uint32_t stateRgb = on ? 0x8DE4C8 : 0xB1A99D;
    graphics.drawText(on ? "ВКЛ" : "ВЫКЛ", {rect.x + 330, rect.y, 98, rect.h}, 16, stateRgb, 1, false);
    const float switchX = rect.x + 444;
    graphics.drawKeycap({switchX, rect.y + 12, 63, 29}, KeycapStyle::Dark);
    // The 25-wide knob keeps 5 units from either end of the 63-wide switch: 5..30 when off, 33..58
    // when on. The grip lines start 9 inside it.
    const float knobX = switchX + (on ? 33 : 5);
    graphics.fillRect({knobX, rect.y + 17, 25, 19}, stateRgb, 255);
    graphics.fillRect({knobX, rect.y + 17, 25, 2}, 0xFFFFFF, 155);
    const float gripX = switchX + (on ? 42 : 14);
    for (int k = 0; k <= 6; k += 3)
        graphics.fillRect({gripX + static_cast<float>(k), rect.y + 22, 1, 9}, 0x0D1822, 125);
}

void App::fillScreen(uint32_t rgb, int alpha) {
    if (window) window->setTallViewport(true);
    graphics.fillRect({0, 0, 1280, viewHeight()}, rgb, alpha);
    if (window) window->setTallViewport(false);
}

void drawTitleBackground(Graphics& graphics) {
    // The art is requested in output pixels, 1920 × 1080 at a uiScale of 1.5, while the target
    // rectangle stays in canvas units.
    const int width = static_cast<int>(std::round(1280 * graphics.uiScale));
    const int height = static_cast<int>(std::round(720 * graphics.uiScale));
    const SDL_FRect whole{0, 0, 1280, 720};
    for (const char* key : {"rom/orbit", "title"})
        SDL_RenderTexture(graphics.renderer, graphics.artTexture(key, width, height, 1, 0), nullptr, &whole);
}

void drawTitleLine(Graphics& graphics) {
    graphics.drawText("THE BATTLE FOR QUESSAR", {233, 400, 818, 48}, 27, 0x21100A, 0.5f, false);
    graphics.drawText("THE BATTLE FOR QUESSAR", {231, 398, 818, 48}, 27, 0xFFEDB5, 0.5f, false);
}

}  // namespace zerl
