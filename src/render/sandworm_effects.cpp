// The effects where something touches the sand: the sandworm under the
// surface, its strike, the tread marks over crushed infantry and the dust
// of moving and harvesting vehicles. Fixed functions of the game, the tick
// and the tick fraction.

#include "render/sandworm_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/combat_effects.h"
#include "render/graphics.h"
#include "render/unit_sprites.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// A full turn is 256 facing units, so 64 is a quarter turn. Screen y grows downwards, which is why
// the forward vectors below negate the cosine: facing 0 points up.
constexpr float headingToRadians = 2 * pi / 256;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A fraction in 0..1 also for negative values.
float wrap01(float v) { return v - std::floor(v); }

SDL_FPoint at(SDL_FPoint p, SDL_FPoint d, float k) { return {p.x + d.x * k, p.y + d.y * k}; }

}  // namespace

float smoothstep01(float q) { return (3 - 2 * q) * q * q; }

// Age 210 gives (240 - 210) / 60 = 0.5, which the curve leaves at 0.5. The clamp has to come
// first, because the polynomial leaves 0..1 for other input.
float treadMarkAlpha(float age) { return smoothstep01(clamp01((240 - age) / 60)); }

float sandwormSurfacing(const Entity& worm, float time) {
    if (worm.reload == 0) return 1;
    // With lastShotTick 100 the worm is hidden up to time 134, half surfaced at 137 and fully
    // surfaced from 140 on.
    return clamp01((time - float(worm.lastShotTick) - 34) / 6);
}

WormStrikePhases wormStrikePhases(float age, bool killed) {
    WormStrikePhases p;
    p.rise = clamp01(age / 6 + 1);
    p.retreat = clamp01((age - 9) / 7);
    p.fade = clamp01(1 - (age - 16) / 12);
    // A miss replaces the late fade with one that starts at the bite. Before the bite both cases
    // keep the value above, which the clamp holds at 1.
    if (!killed && age >= 0) p.fade = clamp01(1 - age / 8);
    // The maw is open up to tick 1, half shut at 5 and shut from 9 on, just as the retreat begins.
    p.open = 1 - smoothstep01(clamp01((age - 1) / 8));
    return p;
}

void Graphics::drawTreadMarks(const Entity& entity, SDL_FRect cell, float age) {
    const SDL_FPoint centre{cell.x + cell.w / 2, cell.y + cell.h / 2};
    const float w = cell.w * 0.55f * (entity.type <= TrooperSquad ? 0.75f : 1.0f);
    const float degrees = float(entity.facing) * 360 / 256;
    // The mark spreads from 74% to its full width in the first 4 ticks, while its opacity follows
    // the much longer fade.
    drawEffectSprite("tread", centre.x, centre.y, w * (0.74f + 0.26f * clamp01(age / 4)), treadMarkAlpha(age), degrees,
                     -1);
    if (age >= 10) return;
    const float theta = float(entity.facing) * headingToRadians;
    const SDL_FPoint across{std::cos(theta), std::sin(theta)};
    const SDL_FPoint along{-std::sin(theta), std::cos(theta)};
    const float x = age / 10;
    // For the first 10 ticks one puff on either side drifts outwards from 0.16 to 0.44 of the
    // mark's width, growing and turning as it fades.
    for (int e : {-1, 1}) {
        const SDL_FPoint p = at(at(centre, across, float(e) * w * (0.16f + 0.28f * x)), along, 0.14f * x * w);
        drawEffectSprite("dust", p.x, p.y, (0.34f + 0.38f * x) * w, 0.86f * (1 - x), 70 * float(e) * x + degrees, -1);
    }
}

void Graphics::drawVehicleDust(const Game& game, const Entity& entity, SDL_FRect rect, float alpha) {
    if (game.isRock(entity.cell())) return;
    const float w = rect.w;
    const SDL_FPoint c{rect.x + rect.w / 2, rect.y + rect.h / 2};
    const float theta = float(entity.facing) * headingToRadians;
    const SDL_FPoint back{-std::sin(theta), std::cos(theta)};
    const SDL_FPoint side{std::cos(theta), std::sin(theta)};
    const SDL_FPoint forward{std::sin(theta), -std::cos(theta)};
    const float now = float(game.tick) + alpha;

    if (entity.harvesting) {
        // A plume cycle takes 16 ticks, as 1.25 / 20 is 1 / 16. The phase comes from game time
        // alone, so no particle state has to be kept between frames.
        const float t = 1.25f * now / 20;
        for (int plume : {-1, 1}) {
            const float C = float(plume);
            for (int k = 0; k < 8; ++k) {
                // Puffs are spaced a seventh of the cycle apart, so k = 0 and k = 7 share a phase;
                // their sway and rotation still differ through k. The wrap restarts a puff at the
                // vehicle once it has faded out.
                const float q = wrap01((float(k) + 0.23f * C + 1) / 7 + t);
                const float o = 0.07f * std::sin(2 * q + 5 * float(k) + C);
                const SDL_FPoint p = at(at(c, back, (0.4f + 0.59f * q) * w), side, ((0.14f + 0.16f * q) * C + o) * w);
                drawEffectSprite("dust", p.x, p.y, (0.31f + 0.46f * q) * w, clamp01(1.25f * (1 - q)),
                                 (90 * q + 61 * float(k)) * C, -1);
                SDL_FPoint s = at(p, side, o * w);
                // The grain follows a low arch: q * (1 - q) is 0 at both ends and peaks at 0.25,
                // which lifts it by 0.185 of the width halfway through.
                s.y -= 0.74f * q * (1 - q) * w;
                drawThickLine(renderer, s, at(s, forward, 0.043f * w), 0.026f * w, {1, 0.88f, 0.52f, 1 - q});
            }
        }
        return;
    }
    // The frame asks for dust only while a vehicle moves or harvests.
    if (entity.stepCountdown == 0) return;
    // Time is measured in steps of this vehicle, so the marks slide back by their whole length
    // once per step, whatever its speed. The lower limit of 1 avoids dividing by zero.
    const float s = now / float(std::max(entity.stepTicks, 1));
    const float a = entity.type >= Motorcycle && entity.type <= Jeep ? 0.15f : 0.19f;
    const float b = entity.type == Harvester ? 0.36f : 0.22f;
    for (int track : {-1, 1}) {
        const float C = float(track);
        const SDL_FPoint T = at(at(c, side, C * a * w), back, b * w);
        for (int i = 0; i < 8; ++i) {
            const float h = std::fmod(float(i) + 8 * s, 8.0f) / 8;
            const SDL_FPoint m = at(T, back, 0.76f * h * w);
            drawThickLine(renderer, at(m, side, -0.042f * w), at(m, side, 0.042f * w), 0.046f * w,
                          {0.28f, 0.13f, 0.04f, 0.37f * (1 - h)});
        }
        for (int i = 0; i < 4; ++i) {
            // The puffs run one and a half times per step, and the last term sets the two tracks
            // slightly out of phase so that they do not pulse together.
            const float l = wrap01(0.25f * float(i) + 1.5f * s + 0.08f * C);
            const SDL_FPoint p = at(at(T, back, 0.76f * l * w), side, 0.09f * C * l * w);
            drawEffectSprite("dust", p.x, p.y, (0.17f + 0.44f * l) * w, 0.78f * (1 - l), 0, -1);
        }
    }
}

void Graphics::drawSandworm(const Game& game, const Entity& entity, SDL_FRect cell, float alpha) {
    const float ts = cell.w;
    const float T = float(game.tick) + alpha;
    const float theta = float(entity.facing) * headingToRadians;
    const SDL_FPoint forward{std::sin(theta), -std::cos(theta)};
    const SDL_FPoint side{std::cos(theta), std::sin(theta)};
    const Float2 offset = entity.drawOffset(alpha);
    const SDL_FPoint body{cell.x + ts / 2 + offset.x * ts, cell.y + ts / 2 + offset.y * ts};
    // Tested on the moved body, not on the cell, with two cells to spare because the sand and its
    // trail reach beyond the cell.
    if (body.x < -2 * ts || body.x > 1280 + 2 * ts || body.y < -2 * ts || body.y > viewHeight + 2 * ts) return;
    const float h = sandwormSurfacing(entity, T);
    if (h <= 0) return;

    if (entity.stepCountdown != 0) {
        const float v = 0.78f + 0.11f * std::sin(0.35f * T);
        // Painted from the tail forwards, so that the nearer and stronger patches cover the weaker
        // ones. The sway lags by one radian per patch, which makes the trail wind.
        for (int n = 2; n >= 0; --n) {
            const float k = float(n);
            const SDL_FPoint p = at(at(body, forward, -0.31f * k * v * ts), side, 0.077f * std::sin(0.37f * T - k) * ts);
            drawEffectSprite("worm-sand", p.x, p.y, (0.88f - 0.15f * k) * ts, (0.6f - 0.17f * k) * v, 0, -1);
        }
        for (int fan : {-1, 1}) {
            const float C = float(fan);
            for (int k = 0; k < 10; ++k) {
                // Each streak runs from 0.33 cells ahead of the body to 0.65 behind it. The added
                // 1 keeps the fmod argument positive at tick 0, where the left fan's offset is
                // negative.
                const float H = std::fmod(0.37f * float(k) + T / 10 + 0.16f * C + 1, 1.0f);
                const float spread = (0.22f + 0.24f * std::sin(pi * H) + 0.05f * std::sin(15 * float(k))) * C;
                const SDL_FPoint p = at(at(body, forward, (0.33f - 0.98f * H) * ts), side, spread * ts);
                drawThickLine(renderer, p, at(p, forward, -0.043f * ts), 0.014f * ts,
                              {1, 0.8f, 0.42f, 0.85f * std::sin(pi * H)});
                if (k % 3 == 0) {
                    drawEffectSprite("dust", p.x, p.y, (0.18f + 0.3f * H) * ts, 0.6f * (1 - H), 90 * H + 41 * float(k),
                                     -1);
                }
            }
        }
    }
    drawEffectSprite("worm-sand", body.x, body.y, (1.24f + 0.048f * std::sin(0.55f * T)) * ts, h, 0, -1);
}

void Graphics::drawWormStrike(const Game& game, const Shot& shot, float x, float y, float tileSize, float age) {
    const float ts = tileSize;
    const float a = age;
    const bool killed = shot.killEffect;
    const WormStrikePhases p = wormStrikePhases(a, killed);
    const SDL_FPoint centre{x, y};

    drawEffectSprite("worm-sand", x, y, (1.15f + 0.38f * p.rise - 0.28f * p.retreat) * ts, p.fade, 0, -1);

    if (p.fade > 0 && p.retreat < 1) {
        const float m = p.open;
        // The mouth grows with the rise and shrinks to 9% of that size at the end of the retreat.
        // On a miss it also shrinks with the fade.
        const float mouth = (1 - 0.91f * p.retreat * p.retreat) * (0.26f + 0.86f * p.rise) * ts * (killed ? 1 : p.fade);
        const float turn = 1.35f * a + 11;
        drawEffectSprite("worm-maw", x, y, (0.72f + 0.28f * m) * mouth, p.fade * p.rise, turn, -1);

        // The prey is drawn after the maw and before the jaws, so the jaws close over it. It loses
        // 22% of its size per tick and is gone after 4 ticks, before the factor could turn
        // negative.
        if (killed && a >= 0 && a < 4 && game.isValidEntity(shot.target)) {
            const Entity& prey = game.entities[size_t(shot.target)];
            const float side = unitSpriteSize(prey.type, ts) * (1 - 0.22f * a);
            SDL_FRect rect{x - side / 2, y - side / 2 + 0.024f * a * ts, side, side};
            if (side >= 1) {
                if (prey.type == Tank || prey.type == HeavyTank) {
                    drawTank(prey, rect, 0, 100, 0);
                } else {
                    SDL_Texture* texture = unitSprite(prey, game.tick, rect, 0, nullptr);
                    SDL_RenderTexture(renderer, texture, nullptr, &rect);
                }
            }
        }

        constexpr int jawTints[3] = {0xffffff, 0x676581, 0xc2c3dd};
        for (int i = 0; i < 3; ++i) {
            const float angle = 120 * float(i) + turn;
            const float r = angle * pi / 180;
            // The three jaws stand 120 degrees apart. As the maw shuts, their distance from the
            // centre falls to zero while they grow from 62% to the full mouth size.
            const float reach = 0.205f * m * mouth * p.fade;
            drawEffectSprite("worm-jaw", x + std::sin(r) * reach, y - std::cos(r) * reach, (1 - 0.38f * m) * mouth,
                             p.fade * p.rise, angle, jawTints[i]);
        }
    }

    for (int i = 0; i < 18; ++i) {
        // Grains start in five groups one tick apart: the first flies from age -4 to 10, the last
        // from 0 to 14. At both ends of the flight the pulse is near zero and the grain is
        // skipped.
        const float q = clamp01((a + 4 - float(i % 5)) / 14);
        const float pulse = 0.95f * std::sin(pi * q);
        if (pulse <= 0.004f) continue;
        const float r = (20 * float(i) + 7 * float(i % 4)) * pi / 180;
        const SDL_FPoint out{std::sin(r), -std::cos(r)};
        SDL_FPoint grain = at(centre, out, ((0.38f + 0.08f * float(i % 4)) * q + 0.32f) * ts);
        grain.y -= 0.68f * q * (1 - q) * ts;
        drawThickLine(renderer, grain, at(grain, out, 0.04f * ts), 0.022f * ts, {0.93f, 0.79f, 0.55f, pulse});
        if (i % 3 == 0) drawEffectSprite("dust", grain.x, grain.y, (0.22f + 0.44f * q) * ts, pulse, 48 * float(i), -1);
    }
}

}  // namespace zerl
