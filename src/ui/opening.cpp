/*
 * Paints the opening for one frame number, which is the only clock: no position is kept, so any
 * frame can be drawn without the ones before it. drawOpening shows the logo alone up to the music,
 * then layers starfield, orbit, shuttles and title in that order, with overlapping frame ranges.
 * The fades are black laid over the picture, except the title's, which changes its texture's
 * alpha.
 */
#include "ui/opening.h"

#include <algorithm>
#include <cmath>

#include "render/graphics.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr SDL_FRect wholeCanvas{0, 0, 1280, 720};
constexpr float starfieldEndFrame = 1484;  // the orbit is in place
constexpr float orbitFirstFrame = 1340;
constexpr int starCount = 88;

// (1 − clamp(edge / span, 0, 1)) × 255: opaque black outside a window of
// frames, fading over span frames at both ends.
int blackAlpha(float edge, float span) {
    // edge is the distance to the nearer end of the window, negative outside it. For the logo at
    // frame 176 it is 10, half of span 20, so the alpha is 127.
    return static_cast<int>((1.0f - std::clamp(edge / span, 0.0f, 1.0f)) * 255.0f);
}

void drawStarfield(Graphics& graphics, float frame) {
    for (int a = 0; a < starCount; ++a) {
        const float drift = (0.13f * static_cast<float>(a % 7) + 0.18f) * (frame - 410);
        // Stars move left at seven speeds, 0.18 to 0.96 units a frame. The extra 1280 keeps the
        // value positive for fmod: by frame 1484 the fastest has drifted about 1031.
        const float x = std::fmod(static_cast<float>(a * a * 751 % 1280) + 1280 - drift, 1280.0f);
        const float y = static_cast<float>((193 + 41 * a) * a % 696 + 12);
        const int alpha = static_cast<int>(80 * std::sin(0.063f * frame + static_cast<float>(a)) + 132);
        graphics.fillRect({x - 1, y - 1, 2, 2}, 0x9AE2FF, alpha);
        if (a % 3 == 0) {
            graphics.fillRect({x - 5, y - 0.5f, 10, 1}, 0x287CE5, alpha);
            graphics.fillRect({x - 0.5f, y - 5, 1, 10}, 0x287CE5, alpha);
        }
    }
    // Without the limit the formula would darken the stars again from 675 to 700; here it serves
    // as a fade-in alone.
    if (frame < 650) graphics.fillRect(wholeCanvas, 0, starfieldFadeAlpha(frame));
    if (frame >= 625 && frame < 1236) {
        graphics.drawText("«БРЕННОЛТ»", {0, 335, 1280, 52}, 29, 0xFFFFFF, 0.5f, false);
        // Covers the stars too: opaque at 625, clear from 651, and darkening again after 1210.
        graphics.fillRect(wholeCanvas, 0, makerNameFadeAlpha(frame));
    }
}

}  // namespace

int logoFadeAlpha(float frame) { return blackAlpha(std::min(379 - frame, frame - 166), 20); }
int starfieldFadeAlpha(float frame) { return blackAlpha(std::min(700 - frame, frame - 410), 25); }
int makerNameFadeAlpha(float frame) { return blackAlpha(std::min(1236 - frame, frame - 625), 26); }

float orbitOffset(float frame) {
    const float a = std::max(starfieldEndFrame - frame, 0.0f);
    // Quadratic in the frames left, so the slide slows down: 1380 at frame 1340, beyond the right
    // edge, and 0 from 1484.
    return (0.036f * a + 4.4f) * a;
}

float titleFadeIn(float frame) { return std::clamp((frame - openingTitleFrame) / 20, 0.0f, 1.0f); }

std::optional<SDL_FRect> shuttleRect(std::span<const ShuttleKey> keys, float frame) {
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const ShuttleKey& k0 = keys[i];
        const ShuttleKey& k1 = keys[i + 1];
        // Half-open ranges give a shared key to the later pair, and a pair with equal frames is
        // skipped before it could divide by zero.
        if (frame < k0.frame || frame >= k1.frame) continue;
        const float t = (frame - k0.frame) / (k1.frame - k0.frame);
        const auto lerp = [t](float from, float to) { return from + (to - from) * t; };
        // In the first flight frame 1556 lies halfway between sizes 96 and 86, which gives 91 and
        // a width of 364. x and y below are the centre.
        const float w = 4 * lerp(k0.size, k1.size);
        const float h = 0.455f * w;
        const float x = 4 * lerp(k0.x, k1.x);
        const float y = lerp(k0.y, k1.y) * 720 / 224;
        return SDL_FRect{x - w / 2, y - h / 2, w, h};
    }
    return std::nullopt;
}

void drawShuttleFlight(Graphics& graphics, float frame, std::span<const ShuttleKey> keys, int house) {
    const std::optional<SDL_FRect> where = shuttleRect(keys, frame);
    if (!where) return;
    // The shuttle art faces house 0's way; the others fly it upside down.
    const int flip = house != 0 ? 2 : 0;
    SDL_Texture* texture = graphics.artTexture("rom/shuttle", static_cast<int>(graphics.uiScale * 400),
                                               static_cast<int>(graphics.uiScale * 182), house, flip);
    SDL_RenderTexture(graphics.renderer, texture, nullptr, &*where);
}

void drawOpening(Graphics& graphics, float frame) {
    if (frame < openingMusicStartFrame) {
        graphics.drawArt("rom/brennolt", {243, 291, 794, 138}, 1);
        graphics.fillRect(wholeCanvas, 0, logoFadeAlpha(frame));
        return;
    }
    if (frame < starfieldEndFrame) drawStarfield(graphics, frame);
    if (frame < orbitFirstFrame) return;

    graphics.drawArt("rom/orbit", {orbitOffset(frame), 0, 1280, 720}, 1);
    const auto drawShuttleFlight11 = [&](const std::array<ShuttleKey, 11>& keys, int house) {
        drawShuttleFlight(graphics, frame, keys, house);
    };
    const auto drawShuttleFlight12 = [&](const std::array<ShuttleKey, 12>& keys, int house) {
        drawShuttleFlight(graphics, frame, keys, house);
    };
    // Flights overlap for a few frames (1641 to 1644, 1730 to 1734), so two can be drawn at once.
    drawShuttleFlight11(firstShuttleFlight, shuttleFlightHouses[0]);
    drawShuttleFlight12(secondShuttleFlight, shuttleFlightHouses[1]);
    drawShuttleFlight12(thirdShuttleFlight, shuttleFlightHouses[2]);

    if (frame >= openingTitleFrame) {
        SDL_Texture* title = graphics.artTexture("title", static_cast<int>(graphics.uiScale * 1280),
                                                 static_cast<int>(graphics.uiScale * 720), 1, 0);
        SDL_SetTextureAlphaModFloat(title, titleFadeIn(frame));
        SDL_RenderTexture(graphics.renderer, title, nullptr, &wholeCanvas);
        // The texture is shared with the title background.
        SDL_SetTextureAlphaModFloat(title, 1);
    }
    if (frame > openingTitleFrame + 20) {
        drawTitleLine(graphics);
        graphics.drawText("СОЗДАНО КОМПАНИЕЙ «БРЕННОЛТ»", {0, 640, 1280, 40}, 17, 0xE8C496, 0.5f, false);
    }
}

}  // namespace zerl
