/*
 * Draws the window's own title bar over the game's frame: background, art, name, three caption
 * buttons and the dimming of an unfocused window. It works in bar units from the window's top
 * left, so it replaces the game's render scale, viewport and clip first. The closing
 * attachRenderer call restores the game's layout, and drawing that follows depends on it.
 */
#include <cmath>

#include "app/window.h"
#include "render/graphics.h"

namespace zerl {

namespace {

void drawArtAt(Graphics& graphics, const char* key, float width, float height, const SDL_FRect& where) {
    const float scale = graphics.uiScale;
    // The texture is requested in scaled size while the target stays in units: 620 by 40 at scale
    // 1.5 asks for 930 by 60.
    SDL_Texture* texture = graphics.artTexture(key, static_cast<int>(std::round(scale * width)),
                                               static_cast<int>(std::round(scale * height)), 1, 0);
    SDL_RenderTexture(graphics.renderer, texture, nullptr, &where);
}

}  // namespace

void Window::drawTitleBar(Graphics& graphics) {
    if (!renderer) return;
    const float lw = logicalWidth;
    const float b = lw - captionButtonsUnits;
    SDL_SetRenderScale(renderer, pixelsPerUnit, pixelsPerUnit);
    SDL_SetRenderViewport(renderer, nullptr);
    // Rounded up so a fractional width, say 853.3, keeps its last column.
    const SDL_Rect clip{0, 0, static_cast<int>(std::ceil(lw)), static_cast<int>(titleBarUnits)};
    SDL_SetRenderClipRect(renderer, &clip);

    graphics.fillRect({0, 0, lw, titleBarUnits}, 0x141820, 255);
    drawArtAt(graphics, "horizon", 620, 40, {b - 620, 0, 620, 40});
    graphics.fillRect({0, 0, lw, 1}, 0x5C5B5B, 255);
    graphics.fillRect({0, 38, lw, 1}, 0xBD8848, 255);
    graphics.fillRect({0, 39, lw, 1}, 0x271706, 255);
    // Starts left of and above the window; the clip trims what hangs over.
    drawArtAt(graphics, "title", 144, 81, {-7, -12, 144, 81});
    if (lw >= 765) {
        graphics.fillRect({131, 10, 1, 20}, 0xD2A765, 150);
        graphics.drawText("THE BATTLE FOR QUESSAR", {147, 1, 219, 37}, 13, 0xF3DBAB, 0, false);
    }

    for (int i = 0; i < 3; ++i) {
        // The 48-unit step must match the division in captionButtonAt, or clicks miss the drawn
        // buttons.
        const float x0 = b + 48.0f * static_cast<float>(i);
        const bool hovered = hoveredButton == i;
        // A held button looks pressed only while the pointer is on it.
        const bool pressed = hovered && pressedButton == i;
        const KeycapStyle style = pressed ? KeycapStyle::Pressed : hovered ? KeycapStyle::Hover : KeycapStyle::Normal;
        graphics.drawKeycap({x0 + 2, 5, 44, 30}, style);
        if (hovered && i == CloseButton) graphics.fillRect({x0 + 7, 10, 34, 20}, pressed ? 0x982E16 : 0xAF3724, 255);
        const int icon = i == MinimizeButton ? 20 : i == MaximizeButton ? (maximized ? 22 : 21) : 6;
        const uint32_t tint = hovered ? 0xFFF0CF : i == CloseButton ? 0xFFAC82 : 0xFFD57A;
        graphics.drawIcon(icon, {x0 + 14, pressed ? 11.0f : 10.0f, 20, 20}, tint);
    }
    // An unfocused window dims all but the bar's bottom line.
    if (!focused) graphics.fillRect({0, 0, lw, 39}, 0x070B16, 69);

    SDL_SetRenderClipRect(renderer, nullptr);
    attachRenderer(renderer);
}

}  // namespace zerl
