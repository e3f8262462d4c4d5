// Everything that flies, bursts or burns above the ground: burning
// structures, shots in flight with their muzzle flashes, trails and
// warheads, the palace missile's blasts, impacts and the destruction of
// structures. Each picture is a fixed function of the game, the tick and the
// tick fraction; variety comes from the shot and entity numbers only.

#include "render/combat_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "render/graphics.h"
#include "render/ground_marks.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// A heading counts 256 steps to a full turn, so heading 64 becomes pi / 2, a quarter turn to the
// right.
constexpr float headingToRadians = 2 * pi / 256;
constexpr float degreesPerRadian = 180 / pi;
constexpr int whiteTint = 0xffffff;
constexpr SDL_FPoint middle{0.5f, 0.5f};

// The nine combat sheets in loading order; all but the warheads are square.
static_assert(combatTextureFiles.size() == combatTextureCount);
static_assert(!combatTextureSquare(int(CombatTexture::Warheads)) && combatTextureSquare(int(CombatTexture::Sonic)));

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

SDL_FPoint add(SDL_FPoint a, SDL_FPoint b) { return {a.x + b.x, a.y + b.y}; }
SDL_FPoint sub(SDL_FPoint a, SDL_FPoint b) { return {a.x - b.x, a.y - b.y}; }
SDL_FPoint scale(SDL_FPoint a, float k) { return {a.x * k, a.y * k}; }
SDL_FPoint lerp(SDL_FPoint a, SDL_FPoint b, float q) { return add(a, scale(sub(b, a), q)); }
float length(SDL_FPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// Compass direction: 0 degrees points up the screen, 90 to the right.
SDL_FPoint compass(float degrees) {
    const float r = degrees / degreesPerRadian;
    return {std::sin(r), -std::cos(r)};
}

// A failed size query leaves the 0 set here, so callers get a width of 0 and not a random value.
int textureWidth(SDL_Texture* texture) {
    float w = 0;
    float h = 0;
    SDL_GetTextureSize(texture, &w, &h);
    return int(w);
}

// This is a range test on the enum: the missile kinds have to stay contiguous between
// PalaceMissile and Rocket, or the arc, trail and body drawing would pick up the wrong kinds.
bool isMissileKind(int kind) { return kind >= PalaceMissile && kind <= Rocket; }

// The random-looking fractions of one impact, from its shot's numbers.
struct ImpactNoise {
    // The whole state of the sequence. The caller seeds it from the shot, so each frame of one
    // impact replays the same numbers in the same order.
    uint32_t v;
    // Steps the state, scrambles it a second time and keeps the upper 16 bits. Dividing by 65536
    // puts the result at 0 or above and below 1.
    float next() {
        v = v * 1664525u + 1013904223u;
        return float((v * 389569705u + 1196435762u) >> 16) / 65536;
    }
};

// The hash and value noise behind the flame and soot puffs.
float latticeValue(int x, int y) {
    // The casts to unsigned make negative lattice coordinates and the overflowing products wrap in
    // a defined way.
    uint32_t h = uint32_t(x) * 2146121005u + 72866744u;
    h ^= uint32_t(y) * 2073254261u + 2146121005u;
    h ^= h >> 15;
    h *= 0x9e3779b9u;
    h ^= h >> 13;
    // The low 16 bits over 65535 give a value from 0 to 1 with both ends included.
    return float(h & 0xffff) / 65535;
}

// An ease curve with slope 0 at both ends, so neighbouring noise cells meet without a visible
// crease. For example, 0.25 becomes 0.15625.
float smooth(float q) { return q * q * (3 - 2 * q); }

// Blends the hashed values of the four lattice points around the position, first along x on the
// upper and lower edge, then along y. The same position gives the same value, and the result stays
// within 0 to 1.
float valueNoise(float x, float y) {
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float fx = smooth(x - float(ix));
    const float fy = smooth(y - float(iy));
    const float top = latticeValue(ix, iy) + (latticeValue(ix + 1, iy) - latticeValue(ix, iy)) * fx;
    const float bottom = latticeValue(ix, iy + 1) + (latticeValue(ix + 1, iy + 1) - latticeValue(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Channels outside 0 to 1 are clamped, then rounded by adding one half: 0.5 becomes 128. Alpha
// lands in the top byte, followed by red, green and blue.
uint32_t argb(float a, float r, float g, float b) {
    const auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

}  // namespace

// These three names are computed pixel by pixel; effectSpriteTexture sends other names to the art
// loader instead.
bool isParticleName(std::string_view name) { return name == "flame" || name == "soot" || name == "spark"; }

int particleSide(std::string_view name) { return name == "spark" ? 64 : 192; }

// Fills a square picture row by row. "spark" and "flame" have their own branches and other names
// fall through to the soot colours, so callers test the name with isParticleName first.
std::vector<uint32_t> particlePixels(std::string_view name) {
    const int side = particleSide(name);
    std::vector<uint32_t> pixels(size_t(side) * size_t(side), 0);
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            // Sampling at pixel centres keeps the picture symmetric about 0.5; the first column of
            // a 64-pixel side sits at 0.0078, not at 0.
            const float u = (float(px) + 0.5f) / float(side);
            const float v = (float(py) + 0.5f) / float(side);
            uint32_t& out = pixels[size_t(py) * size_t(side) + size_t(px)];
            if (name == "spark") {
                const float dx = u - 0.5f;
                const float dy = v - 0.23f;
                const float k = dy < 0 ? 6.0f : 160.0f;
                const float core = std::exp(-380 * dx * dx - k * dy * dy);
                const float halo = std::exp(-44 * dx * dx - 21 * dy * dy);
                const float heat = clamp01(core);
                out = argb(clamp01(core + 0.45f * halo), 1, 0.55f + 0.45f * heat, 0.2f + 0.8f * heat * heat);
                continue;
            }
            float noise = 0;
            // Five layers of noise, each at twice the frequency and 0.59 times the strength of the
            // one before. The strengths add up to about 0.77, which is the upper limit of the sum.
            float amplitude = 0.34f;
            for (float frequency : {5.0f, 10.0f, 20.0f, 40.0f, 80.0f}) {
                noise += amplitude * valueNoise(u * frequency, v * frequency);
                amplitude *= 0.59f;
            }
            // The distance is scaled to reach 1 at the middle of each edge. The body factor is
            // therefore 0 there and in the corners, and the puff shows no square outline when it
            // is drawn or rotated.
            const float r = 2 * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
            const float body = clamp01(1 - r * r);
            // The noise lifts and lowers the round body, and the subtracted 0.08 eats away the
            // faint rim so that the edge turns ragged.
            const float density = clamp01((noise + 0.35f) * body * 1.3f - 0.08f);
            if (name == "flame") {
                // Green rises with the square of the heat and blue with its cube, so the thin edge
                // stays dark red (0.55, 0.12, 0.05) while the dense core reaches a pale yellow (1,
                // 0.92, 0.70).
                const float heat = clamp01(density * 1.5f);
                out = argb(clamp01(density * density * 2.2f), 0.55f + 0.45f * heat, 0.12f + 0.8f * heat * heat,
                           0.05f + 0.65f * heat * heat * heat);
            } else {
                // The noise varies the brightness between 0.28 and about 0.54, and the falling
                // factors for red, green and blue give the grey a warm cast.
                const float shade = 0.28f + 0.34f * noise;
                out = argb(clamp01(density * density * 1.9f), shade * 1.05f, shade * 0.95f, shade * 0.85f);
            }
        }
    }
    return pixels;
}

// The pixel buffer lives only until this function returns, so textureFromPixels must be done with
// the pointer by then.
SDL_Texture* makeParticleTexture(SDL_Renderer* renderer, std::string_view name) {
    const int side = particleSide(name);
    const std::vector<uint32_t> pixels = particlePixels(name);
    return textureFromPixels(renderer, pixels.data(), side, side);
}

// The side in pixels at a UI scale of 1. Names starting with "worm-" share one size, and an
// unknown name gets 96 without any error.
int effectSpriteBase(std::string_view name) {
    if (name == "tread") return 160;
    if (name.substr(0, 5) == "worm-") return 224;
    return 96;
}

// The product is truncated to whole pixels: a 96-pixel sprite at scale 1.25 is requested at 120.
int effectSpriteSide(std::string_view name, float uiScale) { return int(float(effectSpriteBase(name)) * uiScale); }

// The rectangle is measured on a sheet 1254 pixels wide and scaled to the real width; a 627-pixel
// sheet halves each number. One factor serves both axes, so the sheet has to be square.
SDL_FRect debrisSource(int sheetWidth) {
    const float k = float(sheetWidth) / 1254;
    return {924 * k, 679 * k, 55 * k, 55 * k};
}

// Draws the shadow first so that the sprite covers it where they overlap. Callers pass the point
// on the ground below the sprite as shadowPoint, and the gap between the two points is what shows
// the height.
void drawShadowedSprite(SDL_Renderer* renderer, SDL_Texture* texture, SDL_FPoint centre, SDL_FPoint shadowPoint,
                        float size, float alpha, float angleDegrees, int tint) {
    if (!texture || alpha <= 0.01f) return;
    const SDL_FRect source = debrisSource(textureWidth(texture));
    // The shadow is as wide as the sprite but 0.54 of its height, and the offset of 0.27 keeps
    // that flattened shape centred on the ground point.
    const SDL_FRect shadow{shadowPoint.x - size / 2, shadowPoint.y - 0.27f * size, size, 0.54f * size};
    SDL_SetTextureColorMod(texture, 42, 20, 6);
    // The shadow fades with the sprite but stays much fainter: full alpha gives 86 of 255, half
    // alpha 43.
    SDL_SetTextureAlphaMod(texture, Uint8(int(clamp01(alpha) * 86)));
    SDL_RenderTexture(renderer, texture, &source, &shadow);
    drawRotatedQuad(renderer, texture, &source, centre, size, size, alpha, angleDegrees, middle, tint);
}

// Builds a rectangle from two triangles around the line. For a line from (0, 0) to (10, 0) of
// width 4 the offset is (0, 2), so the corners lie 2 units to either side.
void drawThickLine(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, SDL_FColor colour) {
    const SDL_FPoint d = sub(b, a);
    const float len = length(d);
    // A line this short has no usable direction, and the division by its length below would blow
    // up at zero.
    if (len < 0.1f) return;
    const SDL_FPoint n{-d.y / len * width / 2, d.x / len * width / 2};
    const SDL_FPoint corners[4] = {add(a, n), sub(a, n), sub(b, n), add(b, n)};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = {corners[i], colour, {0, 0}};
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
}

// Frames 0 to 15 run row by row through a 4 by 4 grid. The inset of 3 pixels per side keeps
// texture filtering from pulling in the neighbouring frame. On a 1024-pixel square sheet, frame 6
// starts at (515, 259) and is 250 pixels on each side.
SDL_FRect warheadFrameSource(int sheetWidth, int sheetHeight, int frame) {
    const float w = float(sheetWidth) / 4;
    const float h = float(sheetHeight) / 4;
    return {float(frame % 4) * w + 3, float(frame / 4) * h + 3, w - 6, h - 6};
}

// This number sets how long an impact lasts and how large it is, not how many fragments are drawn;
// drawImpact picks that count itself. Kills and delayed shots get 0 and take their fixed length
// and size instead.
int impactDebrisCount(const Shot& shot, int kind) {
    if (shot.killEffect || shot.delayed) return 0;
    if (kind == Shell) return shot.damage < 20 ? 1 : 3;
    if (kind == Missile || kind == TurretRocket) return 5;
    if (kind == Rocket) return 1;
    return 0;
}

// Four ticks per piece: a shell of 20 damage or more lasts 12 ticks, a missile 20, a light shell
// or a rocket 4. The result is above 0 in each case, and drawImpact relies on that when it divides
// by it.
int impactDuration(const Shot& shot, int kind) {
    const int d = impactDebrisCount(shot, kind);
    if (d > 0) return 4 * d;
    return shot.killEffect ? 23 : 12;
}

// May be called repeatedly: filled slots are skipped, and a slot that is still empty is tried
// again.
void Graphics::loadCombatTextures() {
    for (int i = 0; i < combatTextureCount; ++i) {
        if (combatTextures[size_t(i)]) continue;
        combatTextures[size_t(i)] = loadCombatTexture(combatTextureFiles[size_t(i)], combatTextureSquare(i));
    }
    // The returned textures are ignored. For the particles the call computes the pixels and fills
    // the cache now, and not in the middle of the first fight.
    for (const char* name : warmedEffectSprites) effectSpriteTexture(name);
}

// Particles are cached under their bare name because their pixel size doesn't depend on the UI
// scale; other sprites are requested at a size derived from it.
SDL_Texture* Graphics::effectSpriteTexture(std::string_view name) {
    if (isParticleName(name)) {
        // This is a reference into the cache, so the assignment below stores the texture. An entry
        // left null by a failure is built again on the next call.
        SDL_Texture*& entry = artCache[std::string(name)];
        if (!entry) entry = makeParticleTexture(renderer, name);
        return entry;
    }
    const int p = effectSpriteSide(name, uiScale);
    return artTexture(name, p, p, 1, 0);
}

// Draws a sprite centred on x, y and leaves the shared texture unmodulated afterwards. Sprites
// that are too small, invisible or out of view return before the texture is even looked up.
void Graphics::drawEffectSprite(std::string_view name, float x, float y, float size, float alpha,
                                float angleDegrees, int tint) {
    // The margin is the full size and not half of it, because a rotated square reaches further
    // than its side: at size 100 the corners can lie 71 units from the centre.
    if (size < 1 || alpha <= 0 || x + size < 0 || y + size < 54 || x - size > 1280 || y - size > viewHeight) return;
    SDL_Texture* texture = effectSpriteTexture(name);
    // A negative tint means no tint, which white modulation gives.
    const int rgb = tint < 0 ? whiteTint : tint;
    SDL_SetTextureAlphaMod(texture, Uint8(int(clamp01(alpha) * 255)));
    SDL_SetTextureColorMod(texture, Uint8((rgb >> 16) & 255), Uint8((rgb >> 8) & 255), Uint8(rgb & 255));
    const SDL_FRect dest{x - size / 2, y - size / 2, size, size};
    SDL_RenderTextureRotated(renderer, texture, nullptr, &dest, angleDegrees, nullptr, SDL_FLIP_NONE);
    // The texture is cached and used again, so a tint or alpha left behind would show up in the
    // next drawing that doesn't set its own.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
}

// Works out the muzzle, then the head and direction of flight at this instant, then draws what the
// kind needs: rings, a missile with its trail, or a tracer. drawBattleEffects also calls it for a
// few ticks after landing, when flying is false and a missile leaves just its fading trail.
void Graphics::drawProjectile(const Shot& shot, const Entity& shooter, int kind, SDL_FPoint start, SDL_FPoint end,
                              float ox, float oy, float tileSize, float alpha) {
    SDL_Texture* muzzles = combatTextures[int(CombatTexture::Muzzles)];
    SDL_Texture* missiles = combatTextures[int(CombatTexture::Missiles)];
    SDL_Texture* trails = combatTextures[int(CombatTexture::Trails)];
    const float ts = tileSize;
    // Ticks since the shot was fired, with the fraction of the current tick, so motion is smooth
    // between simulation steps.
    const float t = float(shot.elapsed) + alpha;
    const bool flying = float(shot.elapsed - shot.duration) + alpha < 0;
    const float theta = float(shot.facing) * headingToRadians;
    // Screen y grows downwards, hence the minus. Heading 64 gives forward (1, 0) and right (0, 1),
    // which is the shooter's right hand as seen from above.
    const SDL_FPoint forward{std::sin(theta), -std::cos(theta)};
    const SDL_FPoint right{std::cos(theta), std::sin(theta)};
    const int type = shooter.type;
    const bool isUnit = !shooter.isStructure;
    const bool cannon = shooter.isStructure || (type >= Tank && type <= Devastator);
    const bool missile = isMissileKind(kind);
    const bool infantry = isUnit && isInfantryType(type);
    const bool infantryRocket = kind == Rocket && infantry;
    const int index = std::max(shot.shooter, 0);
    // Chooses the barrel side from the firing time in blocks of 16 ticks plus the entity number:
    // tick 32 and entity 1 give 3, which is odd. Comparing with 0 also counts a negative odd
    // remainder.
    const bool oddParity = (shooter.lastShotTick / 16 + index) % 2 != 0;

    // 1. The muzzle.
    SDL_FPoint muzzle = start;
    if (kind == PalaceMissile) {
        // The palace missile leaves from a fixed spot relative to its start, whatever its heading.
        muzzle = add(start, {0.62f * ts, 0.35f * ts});
    } else {
        SDL_FPoint base = start;
        float d = 0;
        float s = 0;
        if (shooter.isStructure) {
            d = 0.47f;
            if ((type == GunTurret || type == RocketTurret) && kind == TurretRocket) {
                d = 0.237f;
                s = oddParity ? 0.37f : -0.37f;
            }
        } else if (type == Tank || type == HeavyTank) {
            d = 0;
        } else if (type == Devastator) {
            d = 0.37f;
            s = oddParity ? 0.0625f : -0.0625f;
        } else if (type == Launcher || type == Deviator) {
            d = 0.213f;
            s = index % 2 != 0 ? 0.06f : -0.06f;
        } else if (infantry) {
            if (type == InfantrySquad || type == TrooperSquad) {
                // The squad member furthest forward fires.
                const SDL_FPoint members[3] = {{0.125f, -0.125f}, {-0.125f, -0.125f}, {0, 0.125f}};
                // The dot product with the heading measures how far ahead each member stands. At
                // heading 0 the first two tie at 0.125, and the strict comparison keeps the first.
                float best = -1e9f;
                for (const SDL_FPoint& m : members) {
                    const float ahead = m.x * forward.x + m.y * forward.y;
                    if (ahead > best) {
                        best = ahead;
                        base = add(start, scale(m, ts));
                    }
                }
            }
            const bool trooper = type == TrooperSquad || type == Trooper;
            d = trooper ? 0.098f : 0.078f;
            s = trooper ? 0.091f : 0.048f;
            // The right-hand vector points up the screen for headings above 128. Flipping the sign
            // there keeps the weapon's sideways offset pointing down the screen in both halves of
            // the turn.
            if (shot.facing > 128) s = -s;
        } else {
            d = missile ? 0.26f : 0.195f;
        }
        muzzle = add(base, add(scale(forward, d * ts), scale(right, s * ts)));
    }
    if (isUnit && (type == Tank || type == HeavyTank || type == Devastator)) {
        // Recoil: the muzzle starts pulled back by the full amount and returns evenly over 4
        // ticks, so at tick 2 a devastator's is still 0.024 of a tile back.
        const float pull = (type == Devastator ? 0.048f : 0.03825f) * ts * clamp01(1 - t / 4);
        muzzle = sub(muzzle, scale(forward, pull));
    }

    // 2. The head and the direction of flight.
    const float progress = clamp01(t / float(std::max(shot.duration, 1)));
    SDL_FPoint head = lerp(muzzle, end, progress);
    const bool steered = shot.steering.nextMoveFrame > 0;
    if (steered) {
        // The stored steering has run to the end of the last tick; replay it
        // (on a copy) to now and ease between its move steps, 3 frames apart.
        ShotSteering s = shot.steering;
        const FinePos aim{s.aimX, s.aimY};
        // The steering runs at 2.5 frames per tick. With 3 ticks elapsed and a fraction of 0.5,
        // now is frame 8.75 and the replay below runs frame 8 alone, as frames up to 7 are already
        // in the stored state.
        const float nowFrame = (float(shot.elapsed) + alpha) * 2.5f;
        bool arrived = false;
        for (int f = int(float(shot.elapsed) * 2.5f) + 1; f <= int(nowFrame) && !arrived; ++f) {
            arrived = steerFlight(s, f, kind, aim, 0, nullptr);
        }
        SDL_FPoint position{float(s.x) / 256, float(s.y) / 256};
        if (!arrived) {
            ShotSteering next = s;
            const int moveFrame = s.nextMoveFrame;
            // Runs a second copy ahead to the next move step, so there are two positions to ease
            // between. If that step is frame 10, frame 8.75 lies (8.75 - 7) / 3 = 0.58 of the way
            // along.
            for (int f = int(nowFrame) + 1; f <= moveFrame; ++f) steerFlight(next, f, kind, aim, 0, nullptr);
            const float q = clamp01((nowFrame - float(moveFrame - 3)) / 3);
            position = lerp(position, {float(next.x) / 256, float(next.y) / 256}, q);
        }
        head = {position.x * ts + ox, position.y * ts + oy};
    }
    const float arcHeight = (infantryRocket ? 0.095f : 0.23f) * ts;
    // A parabola that is 0 at both ends and reaches arcHeight halfway. Shots other than missiles
    // fly flat.
    const auto arcLift = [&](float p) { return missile ? arcHeight * 4 * p * (1 - p) : 0.0f; };
    head.y -= arcLift(progress);
    SDL_FPoint direction = sub(end, muzzle);
    const float span = length(direction);
    // When muzzle and target coincide there is no line to follow, so the shooter's heading stands
    // in.
    direction = span < 0.01f ? forward : scale(direction, 1 / span);
    const float flown = length(sub(head, muzzle));
    // Until the first trail point is stored, a missile turns gradually from the barrel's heading
    // to its flight line over the first half tile, and doesn't snap round at launch.
    if (missile && shot.trailCount == 0) {
        const float w = clamp01(flown / (0.5f * ts));
        direction = add(scale(forward, 1 - w), scale(direction, w));
        const float n = length(direction);
        // Opposite directions can cancel out in the blend, and the heading replaces that zero
        // vector.
        direction = n < 0.0001f ? forward : scale(direction, 1 / n);
    }
    const float angle = std::atan2(direction.y, direction.x) * degreesPerRadian;

    // 3. The sonic wave is only its rings.
    if (kind == SonicWave) {
        SDL_Texture* sonic = combatTextures[int(CombatTexture::Sonic)];
        // Rings are drawn from the rearmost to the leading one, so the brightest lies on top. One
        // whose progress is still negative hasn't left the muzzle. A steered wave has no straight
        // path to look back along, so its rings are set half a tile apart behind the head.
        for (int i = 2; i >= 0; --i) {
            const float q = progress - 0.085f * float(i);
            if (q < 0) continue;
            const SDL_FPoint at = steered ? sub(head, scale(direction, 0.5f * float(i) * ts)) : lerp(muzzle, end, q);
            const float size = (0.57f * q + 0.38f) * ts;
            drawRotatedQuad(renderer, sonic, nullptr, at, size, size, 0.91f - 0.24f * float(i), angle, middle,
                            whiteTint);
        }
        return;
    }

    // 4. The muzzle flash.
    if (flying && t < 4) {
        // The missile test comes first, so a structure or tank firing a missile gets the missile's
        // flash time. The strength f falls from 1 to 0 over it.
        const float flashTime = missile ? 2.45f : cannon ? 2.85f : 1.75f;
        const float f = clamp01(1 - t / flashTime);
        const float b = kind == PalaceMissile ? 0.96f
                        : infantryRocket      ? 0.13f
                        : missile             ? 0.36f
                        : cannon              ? 0.59f
                        : infantry            ? 0.25f
                                              : 0.35f;
        // The size swells and shrinks with the flash. The last factor varies it by up to 6 percent
        // from the firing tick and entity number, so it is steady from frame to frame but differs
        // between shots.
        const float size = b * ts * (0.76f + 0.24f * std::sin(pi * f)) *
                           (1 + 0.06f * std::sin(0.37f * float(shooter.lastShotTick) + 17 * float(index)));
        // The flash art points right: heading 64 gives 90 - 90 = 0, no rotation.
        const float flashAngle = float(shot.facing) * 360 / 256 - 90;
        if (cannon || missile) {
            // The smoke drifts right and upwards. It fades in over the first tick, so it doesn't
            // hide the flash, and is gone at tick 4.
            const SDL_FPoint smoke = add(muzzle, {0.03f * ts * t, -0.05f * ts * t});
            drawSheetCell(renderer, trails, 3, smoke, size, 0.46f * (1 - t / 4) * clamp01(t), flashAngle, middle,
                          whiteTint);
            if (muzzles) {
                SDL_FRect source = sheetCellSource(textureWidth(muzzles), 3);
                // Cuts a strip off the left of the cell and narrows the drawn width by the same
                // share, so the rest isn't stretched. A 360-pixel cell loses 36 and is drawn at
                // 0.9 of the size. The minimum leaves at least one pixel column.
                const float trim = std::min(36.0f, source.w - 1);
                const float keep = (source.w - trim) / source.w;
                source.x += trim;
                source.w -= trim;
                drawRotatedQuad(renderer, muzzles, &source, muzzle, size * keep, size, f, flashAngle, {0.075f, 0.5f},
                                whiteTint);
            }
            drawSheetCell(renderer, muzzles, 0, muzzle, size, f, flashAngle, {0.101f, 0.572f}, whiteTint);
        } else {
            // The factor of 1.7 holds the small flash at full brightness until f falls to about
            // 0.59.
            drawSheetCell(renderer, muzzles, 1, muzzle, size, clamp01(1.7f * f), flashAngle, {0.14f, 0.57f},
                          whiteTint);
        }
    }

    if (missile) {
        // 5. Trail, exhaust and body.
        const int cell = kind == PalaceMissile ? 3 : kind == Rocket ? 2 : kind == TurretRocket ? 1 : 0;
        const float z = (kind == PalaceMissile ? 1.12f : infantryRocket ? 0.153f : kind == Rocket ? 0.32f : 0.49f) * ts;
        constexpr std::array<SDL_FPoint, 4> bodyAnchors = {{{0.85f, 0.16f}, {0.85f, 0.10f}, {0.85f, 0.15f},
                                                            {0.916f, 0.022f}}};
        const SDL_FPoint vw = bodyAnchors[size_t(cell)];
        // Each anchor pair gives the pivot's height in the cell and the nose's height. Stepping
        // back by their difference puts the nose at the head, for cell 0 by 0.69 × 0.49 = 0.34
        // tiles. Limiting the step to the distance flown keeps the pivot from sliding behind the
        // muzzle right after launch.
        const SDL_FPoint anchor = sub(head, scale(direction, std::min(flown, (vw.x - vw.y) * z)));

        const float trailWidth =
            (infantryRocket ? 0.093f : kind == PalaceMissile ? 0.36f : kind == Rocket ? 0.14f : 0.205f) * ts;
        // The longest of these, 5.4 ticks, is also the limit after landing in drawBattleEffects.
        // Raising one without the other would cut trails off early.
        const float lifetime = infantryRocket ? 2.4f : kind == PalaceMissile ? 5.4f : 4.2f;
        const int points = std::clamp(shot.trailCount, 0, int(shot.trail.size()));
        if (points > 0) {
            struct TrailStop {
                SDL_FPoint at;
                float time;
            };
            // Room for the stored points plus the head, so the shot's trail array must not grow
            // beyond five entries without enlarging this.
            std::array<TrailStop, 6> stops{};
            int count = 0;
            // Stored points are read from the last to the first, so that entry 0 ends up next to
            // the head.
            for (int j = points - 1; j >= 0; --j) {
                const ShotTrailPoint& p = shot.trail[size_t(j)];
                SDL_FPoint at{p.x * ts + ox, p.y * ts + oy};
                // Each stored point is raised by the arc at its own time, which puts the trail on
                // the same curve as the missile.
                at.y -= arcLift(clamp01(p.t / float(std::max(shot.duration, 1))));
                stops[size_t(count++)] = {at, p.t};
            }
            // After landing the last stop is frozen at the target with the landing time, so the
            // trail stops growing and its puffs just age.
            stops[size_t(count++)] = {flying ? head : end, flying ? t : float(shot.duration)};
            const float spacing = std::max(0.31f * trailWidth, 0.5f);
            int puff = 0;
            for (int j = 0; j + 1 < count; ++j) {
                const TrailStop& a = stops[size_t(j)];
                const TrailStop& b = stops[size_t(j + 1)];
                const float segment = length(sub(b.at, a.at));
                // Puffs are capped at 28 per segment to limit the cost of a long one. The puff
                // number runs on across segments, and skipped puffs count too, so each keeps its
                // own angle and picture.
                for (int k = 0; k < 28 && float(k) * spacing <= segment; ++k, ++puff) {
                    // Two stops can coincide; the single puff of such a segment sits at its start.
                    const float q = segment > 0 ? float(k) * spacing / segment : 0;
                    const float time = a.time + (b.time - a.time) * q;
                    // The puff's age as a share of its lifetime: laid 2.1 ticks ago with a
                    // lifetime of 4.2 it is 0.5, so larger, drifted and three quarters as opaque.
                    const float f = (t - time) / lifetime;
                    if (f < 0 || f >= 1) continue;
                    const SDL_FPoint at = add(lerp(a.at, b.at, q), scale({0.23f, -0.38f}, f * trailWidth));
                    const float size = (0.72f + 1.23f * f + 0.08f * std::sin(float(puff) + 3 * time)) * trailWidth;
                    const float puffAngle = 27 * f + 137 * float(puff) + 117 * a.time + 31 * float(index);
                    drawSheetCell(renderer, trails, puff % 4 == 1 ? 3 : 2, at, size, 0.55f * (1 - f * f), puffAngle,
                                  middle, whiteTint);
                }
            }
        }
        if (!flying) return;
        // The exhaust flickers with time, offset by the entity number so that several missiles
        // don't pulse together. It is drawn before the body, which then covers its root.
        const float exhaust = (0.81f + 0.12f * std::sin(float(index) + 4 * t)) * z;
        drawSheetCell(renderer, muzzles, 2, anchor, exhaust, 1, angle + 180, {0.105f, 0.5f}, whiteTint);
        // The body art points up, so a missile flying right, at angle 0, is turned by 90 degrees.
        drawSheetCell(renderer, missiles, cell, anchor, infantryRocket ? 1.25f * z : z, 1, angle + 90, {0.5f, vw.x},
                      kind == GasMissile ? 0xb2ffac : whiteTint);
        return;
    }

    // 6. Shells: a tracer, and a spark at the head of the smaller ones.
    if (!flying || !trails) return;
    SDL_FRect source = sheetCellSource(textureWidth(trails), cannon ? 0 : 1);
    // The smaller tracer uses a horizontal band of its cell. The band is in fixed pixels, not
    // scaled to the sheet.
    if (!cannon) {
        source.y += 264;
        source.h = 112;
    }
    const float reach = (cannon ? 0.57f : infantry ? 0.24f : 0.35f) * ts;
    // The tracer can't be longer than the distance flown. The factor 1.17 makes up for the anchor
    // near 0.85 of the picture: 1.17 × 0.858 is about 1, so the tail starts at the muzzle.
    const float tracerLength = std::min(flown, reach) * 1.17f;
    const float tracerHeight = cannon ? 0.35f * ts : std::max(0.158f * ts, 17.0f);
    drawRotatedQuad(renderer, trails, &source, head, tracerLength, tracerHeight, 1, angle,
                    cannon ? SDL_FPoint{0.858f, 0.512f} : SDL_FPoint{0.848f, 0.5f}, whiteTint);
    if (!cannon) drawEffectSprite("spark", head.x, head.y, std::max(0.091f * ts, 8.0f), 0.94f, angle + 90, -1);
}

// Draws one impact in layers from back to front at the given age in ticks. Nothing is stored
// between frames: the noise is seeded from the shot, and the size, length and set of layers follow
// from its kind and the class of what was hit.
void Graphics::drawImpact(const Shot& shot, int kind, int impactClass, SDL_FPoint point, float tileSize, float age) {
    SDL_Texture* impacts = combatTextures[int(CombatTexture::Impacts)];
    SDL_Texture* debris = combatTextures[int(CombatTexture::Ruins)];
    const int d = impactDebrisCount(shot, kind);
    const float duration = float(impactDuration(shot, kind));
    const float u = age / duration;
    if (u < 0 || u >= 1) return;

    const bool killed = shot.killEffect;
    const bool gas = kind == GasMissile && !killed;
    const bool missile = gas || isMissileKind(kind);
    const bool infantry = impactClass == 5;
    const bool dry = impactClass == 1 || impactClass == 2;
    const bool open = impactClass == 1;
    const bool big = shot.delayed || missile || (killed && !infantry);
    const bool shell = kind == Shell;
    // The reach in tiles: 1.18 for a big impact without debris, 0.75 for a missile, 0.51 for a
    // rocket, 0.5 for a shell and 0.29 for a light shell. An infantry hit is reduced to 0.68 of
    // that.
    float e = 0;
    if (d == 0) {
        e = big ? 1.18f : 0.52f;
    } else if (d == 1) {
        e = shell ? 0.5f * 0.58f : 0.75f * 0.68f;
    } else {
        e = shell ? 0.5f : 0.75f;
    }
    const float o = e * tileSize * (infantry ? 0.68f : 1.0f);
    if (point.x < -2 * o || point.x > 1280 + 2 * o || point.y < 54 - 2 * o || point.y > viewHeight + 2 * o) return;

    // The seed uses numbers that identify the shot and leaves out the age, so puffs and fragments
    // keep their directions as the impact plays. Unsigned arithmetic lets a negative target or
    // shooter wrap harmlessly.
    const uint32_t seed = (uint32_t(int(127 * shot.toX)) + 991u * uint32_t(shot.target) + 733u * uint32_t(shot.shooter) +
                           59u * uint32_t(shot.facing) + uint32_t(int(197 * shot.toY))) *
                              1664525u +
                          1013904223u;
    ImpactNoise noise{seed};
    // An ease-out curve: halfway through its life the impact has already spread 0.875 of the way.
    const float w = 1 - (1 - u) * (1 - u) * (1 - u);
    const float spin = 50 * noise.next() - 25;
    const float flash = clamp01(1 - age / (big ? 3.5f : 2.0f));

    // 5. Puffs of smoke, or of gas.
    const int puffs = big ? 5 : 3;
    for (int i = 0; i < puffs; ++i) {
        // Both random numbers are drawn before any skip. If they were drawn later, a puff that
        // isn't shown would shift the sequence and the fragments below would jump from one frame
        // to the next.
        const float phi = 2 * pi * noise.next();
        const float reach = 0.1f + 0.24f * noise.next();
        if (dry && !big) continue;
        // Puffs start one after the other, and the rescaling makes them all end with the impact:
        // the third begins at 0.104 of its life. Each fades in over the first sixth of its own
        // time.
        const float start = 0.052f * float(i);
        const float q = (u - start) / (1 - start);
        const float fade = (1 - q * q) * clamp01(6 * q);
        if (fade <= 0) continue;
        const SDL_FPoint at{point.x + (0.25f * q + std::sin(phi) * reach * w) * o,
                            point.y + (-std::cos(phi) * reach * w - 0.52f * q) * o};
        const float phiDegrees = phi * degreesPerRadian;
        if (gas) {
            drawSheetCell(renderer, impacts, 3, at, (0.58f + 0.73f * q) * o, fade * 0.76f, 35 * q + phiDegrees, middle,
                          0x9de956);
        } else {
            drawEffectSprite("soot", at.x, at.y, (0.46f + 0.66f * q) * o, fade * (big ? 0.81f : 0.57f),
                             34 * q + phiDegrees, dry ? 0xffdbac : 0xe9dee4);
        }
    }

    // 6. The flash on the ground.
    if (!gas && impactClass != 3 && impactClass != 5) {
        drawSheetCell(renderer, impacts, open ? 2 : 3, {point.x + 0.08f * u * o, point.y - 0.25f * u * o},
                      (0.67f + 0.99f * w) * o, (1 - u * u) * (dry ? 1.0f : 0.74f) * clamp01(2 * (1 - u)), spin,
                      {0.46f, 0.58f}, impactClass == 2 ? 0xf9bd91 : whiteTint);
    }

    // 7. The fireball of a big impact.
    if (big) {
        // The fireball burns for at most 10 ticks, or for the whole impact when that is shorter,
        // as with a rocket's 4.
        const float q = age / std::min(duration, 10.0f);
        if (q < 1) {
            const float f = (open ? 0.79f : dry ? 0.94f : 1.28f) * o;
            // Full brightness until 0.28 of the fireball's time, then an even fall to nothing at
            // 0.91.
            const float fire = clamp01(1.45f - 1.6f * q);
            drawSheetCell(renderer, impacts, 1, {point.x + 0.03f * q * o, point.y - 0.21f * q * o},
                          (0.53f + 0.56f * clamp01(3 * q)) * f, fire, 5 * spin, {0.45f, 0.54f}, whiteTint);
            for (int k = 0; k < 3; ++k) {
                const SDL_FPoint at = add(point, scale(compass(123 * float(k) + spin), (0.06f + 0.3f * q) * f));
                drawEffectSprite("flame", at.x, at.y, (0.32f + 0.18f * q) * f, (1 - q) * fire,
                                 135 * float(k) + spin + 45 * q, -1);
            }
        }
    }

    // 8. Scorch.
    if (!dry && !infantry) {
        // In an impact longer than 5 ticks the scorch stays at full strength until tick 1.75 and
        // is gone by 6.75.
        drawSheetCell(renderer, impacts, 0, point, (1 + 0.58f * w) * o,
                      clamp01(1.35f - age / std::min(duration, 5.0f)),
                      float(shot.facing) * 360 / 256 - 90 + spin, {0.405f, 0.56f}, whiteTint);
    }

    // 9. The central flame.
    drawEffectSprite("flame", point.x, point.y, 0.51f * o, (open ? 0.48f : 0.91f) * flash, spin, -1);

    // 10. Fragments.
    if (infantry) return;
    const int fragments = big ? 13 : d == 1 ? 4 : 8;
    for (int i = 0; i < fragments; ++i) {
        // Five numbers are drawn for each fragment before the skip, for the same reason as with
        // the puffs. The pace is the share of the impact at which the fragment lands, from 0.38 to
        // 0.90, so they all come down before it ends.
        const float pace = 0.38f + 0.52f * noise.next();
        const float phi = 2 * pi * noise.next();
        const float distance = (0.36f + 0.52f * noise.next()) * o;
        const float arc = (0.44f + 1.34f * noise.next()) * o;
        const float chunk = noise.next();
        const float l = u / pace;
        if (l >= 1) continue;
        const SDL_FPoint ground{point.x + distance * std::sin(phi) * l, point.y - distance * std::cos(phi) * l};
        // The height is 0 at take-off and landing and peaks at a quarter of arc halfway. The
        // ground point stays below for the shadow.
        const SDL_FPoint at{ground.x, ground.y - arc * l * (1 - l)};
        const float fade = clamp01(4 * (1 - l));
        // Class 3 throws nothing but sparks, open ground nothing but chunks, and the other classes
        // a spark for every third fragment.
        const bool spark = impactClass == 3 || (!open && i % 3 == 0);
        if (spark) {
            // Velocity in canvas units per tick, along the arc.
            const float rate = 1 / (duration * pace);
            const SDL_FPoint velocity{distance * std::sin(phi) * rate,
                                      (-distance * std::cos(phi) - arc * (1 - 2 * l)) * rate};
            const float speed = length(velocity);
            const float heading = std::atan2(velocity.y, velocity.x) * degreesPerRadian;
            drawEffectSprite("spark", at.x, at.y, std::max(0.18f * speed * (1 - l), 5.0f), fade, heading + 90, -1);
        } else {
            drawShadowedSprite(renderer, debris, at, ground, std::max((0.022f + 0.042f * chunk) * o, 3.0f),
                               fade * clamp01(4 * l), 540 * l + phi * degreesPerRadian, open ? 0xffbe78 : -1);
        }
    }
}

// Plays the destruction of a structure from its age alone. Each cell has its own delay, offset and
// timing derived from the structure number, so a large structure goes up in a ripple and the same
// structure always looks the same.
void Graphics::drawBuildingBlast(SDL_FRect footprint, float tileSize, float age, int structureIndex) {
    SDL_Texture* impacts = combatTextures[int(CombatTexture::Impacts)];
    SDL_Texture* debris = combatTextures[int(CombatTexture::Ruins)];
    const float ts = tileSize;
    const float a = age;
    const int n = structureIndex;
    const SDL_FPoint c{footprint.x + footprint.w / 2, footprint.y + footprint.h / 2};
    // Rounding recovers the whole cell count from the scaled footprint; plain truncation could
    // turn 2.9999 into 2.
    const int columns = int(std::lround(footprint.w / ts));
    const int rows = int(std::lround(footprint.h / ts));

    // 1. The shock ring.
    if (a < 22) {
        for (int i = 0; i < 16; ++i) {
            // Sixteen puffs start in three waves a tick apart and run for 18 ticks, so the last
            // ends at tick 21, inside the limit of 22. The square root makes the ring shoot out
            // and then slow down.
            const float q = clamp01((a - 1 - float(i % 3)) / 18);
            const float reach = std::sqrt(q) * ((0.6f + 0.12f * float(i % 4)) * ts + std::max(footprint.w, footprint.h) / 2);
            const SDL_FPoint at = add(c, scale(compass(22.5f * float(i) + 9 * float(i % 3)), reach));
            drawSheetCell(renderer, impacts, 3, at, (q + 0.45f) * ts, 0.48f * clamp01(8 * q) * (1 - q), 67 * float(i),
                          middle, 0xe9bf91);
        }
    }

    // 2. Each footprint cell bursts on its own.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // A number from 0 to 28 that stands in for chance. The second remainder keeps it
            // non-negative even for a negative sum. Structure 5, row 1, column 2 gives 182 % 29 =
            // 8.
            const int u = ((31 * n + 13 * row + 7 * column) % 29 + 29) % 29;
            const SDL_FPoint centre{footprint.x + (float(column) + 0.5f) * ts, footprint.y + (float(row) + 0.5f) * ts};
            // Moves the burst by up to 0.13 of a tile either way, so the bursts don't line up in a
            // grid.
            const SDL_FPoint jitter{(float(u * 7 % 11) / 10 - 0.5f) * 0.26f * ts,
                                    (float((u * 5 + 3) % 13) / 12 - 0.5f) * 0.26f * ts};
            const SDL_FPoint p = add(lerp(centre, c, 0.15f), jitter);
            // The top left cell goes at once, so the blast shows without delay; the others follow
            // after 1 to 6.68 ticks.
            const float delay = row == 0 && column == 0 ? 0 : 1 + 0.71f * float(u % 9);
            const float b = a - delay;

            for (int i = 3; i >= 0; --i) {
                // Smoke begins 4 ticks after the cell's burst, with another puff every 3 ticks.
                // The latest puff is drawn first and so lies beneath the older ones.
                const float q = (b - 4 - 3 * float(i)) / (33 + float((i + u) % 10));
                if (q <= 0 || q >= 1) continue;
                const SDL_FPoint at{p.x + (0.35f + 0.16f * float(u % 3)) * q * ts, p.y - (1.1f + 0.17f * float(i)) * q * ts};
                drawEffectSprite("soot", at.x, at.y, (0.8f + 1.18f * q) * ts, 0.87f * (1 - q * q) * clamp01(7 * q),
                                 32 * q + 71 * float(i), q < 0.45f ? 0xc19480 : 0xf5dfcc);
            }

            for (int k = 0; k < 2; ++k) {
                // Two bursts per cell, the second 7 to 10 ticks after the first. q counts steps up
                // to 10, so they last 17.5 and 15.2 ticks.
                const float q = (b - float(k * (7 + u % 4))) / (k == 0 ? 1.75f : 1.52f);
                if (q < 0 || q >= 10) continue;
                const float s = (0.82f + 0.055f * float(u % 7)) * (k == 0 ? 1.42f : 1.08f) * ts *
                                (0.4f + 0.6f * clamp01(q / 2));
                for (int i = 0; i < 3; ++i) {
                    const SDL_FPoint at = add(p, scale(compass(120 * float(i) + 37 * float(u)), 0.12f * s));
                    drawEffectSprite("flame", at.x, at.y, (0.52f + 0.12f * float(i)) * s,
                                     0.78f * clamp01(0.32f * (9 - q - float(i))), 120 * float(i) + 40 * q, 0xffa253);
                }
                drawSheetCell(renderer, impacts, 1, {p.x, p.y - 0.043f * q * ts}, 1.32f * s, clamp01(1.55f * (1 - q / 10)),
                              53 * float(u + k), {0.45f, 0.54f}, whiteTint);
                drawEffectSprite("flame", p.x, p.y, 0.53f * s, clamp01(1 - q / 3), 29 * float(u) + 90 * float(k), -1);
            }

            for (int i = 0; i < 7; ++i) {
                const float q = (b - float(i % 4)) / (13 + float(u % 13));
                if (q <= 0 || q >= 1) continue;
                const SDL_FPoint dir = compass(360.0f / 7 * float(i) + 53 * float(n) + 11 * float(u));
                const SDL_FPoint ground = add(p, scale(dir, (0.68f + 0.28f * float(i % 4)) * q * ts));
                const SDL_FPoint at{ground.x, ground.y - (2.2f + 0.67f * float(i % 4)) * q * (1 - q) * ts};
                drawShadowedSprite(renderer, debris, at, ground, (0.055f + 0.026f * float(i % 3)) * ts,
                                   clamp01(5 * (1 - q)), 580 * q, 0xffcb98);
                // The glow on a piece of debris fades to 0.01 just as this limit is reached, so it
                // goes out without a visible jump.
                if (q < 0.55f) drawEffectSprite("spark", at.x, at.y, 0.18f * ts, 1 - 1.8f * q, 580 * q, -1);
            }
        }
    }

    // 3. The central fireball of a larger structure.
    if (columns * rows > 1 && a > 4 && a < 18) {
        // Fades in and out along a half sine, brightest at tick 11. A single-cell structure has
        // its own burst in the same place and goes without.
        const float q = (a - 4) / 14;
        drawSheetCell(renderer, impacts, 1, {c.x, c.y - 0.53f * q * ts}, (0.65f + 1.15f * q) * ts, std::sin(pi * q),
                      60 * float(n), middle, whiteTint);
    }
}

// Draws the fires first and the shots over them, in the order the game holds them. It reads the
// game without changing it; each shot is sent to a drawing routine by its kind and by whether it
// has landed.
void Graphics::drawBattleEffects(const Game& game, float ox, float oy, float tileSize, float alpha) {
    // The sheets are loaded on the first battle frame. These two stand for the whole set: while
    // either is empty, each frame tries again.
    if (!combatTextures[int(CombatTexture::Craters)] || !combatTextures[int(CombatTexture::Impacts)]) {
        loadCombatTextures();
    }
    const float ts = tileSize;
    const float now = float(game.tick) + alpha;

    // 1. Burning structures.
    for (const Entity& e : game.entities) {
        if (!e.isStructure || !e.isAlive() || e.type <= Slab2x2 || e.type == Wall || !game.isVisible(e)) continue;
        const ItemStats& stats = game.statsOf(e);
        const int hp = std::clamp(e.hp, 0, std::max(stats.maxHp, 0));
        // A structure burns below a third of its hit points: of 300, it burns at 99 but not at
        // 100. A maximum of 0 never burns.
        if (3 * hp >= stats.maxHp) continue;
        const SDL_FPoint f{(float(e.x) + 0.64f * float(stats.width)) * ts + ox,
                           (float(e.y) + 0.42f * float(stats.height)) * ts + oy};
        if (f.x < -ts || f.x > 1280 + ts || f.y < 0 || f.y > viewHeight + 2 * ts) continue;
        // Shifts the animation by the structure's position, so neighbouring fires don't flicker in
        // step.
        const float t = now + float(7 * e.x + e.y);
        for (int i = 5; i >= 0; --i) {
            // Six puffs are spread evenly over a 27-tick cycle. Each is fully faded when its share
            // wraps from 1 back to 0, which hides the jump back to the fire.
            const float r = std::fmod(float(i) / 6 + t / 27, 1.0f);
            const float s = std::sin(float(i) + 0.2f * t);
            drawEffectSprite("soot", f.x + (0.06f * s + 0.21f) * r * ts, f.y - 0.93f * r * ts, (0.55f * r + 0.3f) * ts,
                             0.83f * (1 - r), 139 * float(i) + 50 * r, -1);
        }
        for (int i = 0; i < 3; ++i) {
            const float r = std::fmod(float(i) / 3 + 0.125f * t, 1.0f);
            const float s = std::sin(31 * float(i) + 0.38f * t);
            drawEffectSprite("flame", f.x + 0.05f * s * ts, f.y - 0.22f * r * ts, (0.28f - 0.12f * r) * ts, 1 - r * r,
                             113 * float(i) + 26 * r, -1);
        }
    }

    // 2. Shots.
    for (const Shot& shot : game.shots) {
        if (!shot.visible) continue;
        int kind = shot.kind;
        // An effect shot carries no weapon of its own and borrows the kind of its shooter's;
        // without a valid shooter it can't be drawn.
        if (kind == Effect) {
            if (!game.isValidEntity(shot.shooter)) continue;
            kind = int(game.statsOf(game.entities[size_t(shot.shooter)]).shotKind);
        }
        const SDL_FPoint start{shot.fromX * ts + ox, shot.fromY * ts + oy};
        SDL_FPoint end{shot.toX * ts + ox, shot.toY * ts + oy};
        if (isGuidedShotKind(kind) && shot.steering.nextMoveFrame > 0) {
            // A guided shot ends where its steering has taken it, not at the point first aimed at.
            // The impact below is drawn there too.
            end = {float(shot.steering.x) / 256 * ts + ox, float(shot.steering.y) / 256 * ts + oy};
        }
        // Skips a shot when the box around its two ends lies more than 4 tiles outside the view, a
        // margin that leaves room for large blasts and arcs.
        if (std::max(start.x, end.x) < -4 * ts || std::min(start.x, end.x) > 1280 + 4 * ts ||
            std::max(start.y, end.y) < -4 * ts || std::min(start.y, end.y) > viewHeight + 4 * ts) {
            continue;
        }
        // Ticks since landing, negative while in flight: 5 ticks elapsed of 8 with a fraction of
        // 0.5 gives -2.5. The branches below test its sign.
        const float a = float(shot.elapsed - shot.duration) + alpha;
        // Floor and not a plain cast, because a cast would turn -0.5 into cell 0 and so onto the
        // map.
        const Cell endCell{int(std::floor(shot.toX)), int(std::floor(shot.toY))};

        if (kind == WormBite) {
            if (a >= 0 && shot.killEffect && game.isCellRevealed(endCell)) {
                drawWormStrike(game, shot, end.x, end.y, ts, a);
            }
            continue;
        }

        if (shot.delayed && kind == PalaceMissile) {
            // For these delayed blasts the facing field holds a number from 0 to 16 and not a
            // heading. It sets the flight time, size and rotation.
            const int n = std::clamp(shot.facing, 0, 16);
            if (a < 0) {
                // The glow needs n / 5 + 1 ticks in whole numbers: for n = 7 that is 2, so it
                // leaves the start at a = -2 and arrives at a = 0. Before that the clamp holds it
                // at the start.
                const float g = clamp01(a / float(n / 5 + 1) + 1);
                for (int i = 4; i >= 0; --i) {
                    const float q = g - 0.068f * float(i);
                    if (q < 0) continue;
                    const SDL_FPoint at{start.x + (end.x - start.x) * q,
                                        start.y + (end.y - start.y) * q - std::sin(pi * q) * 0.21f * ts};
                    drawEffectSprite("glow", at.x, at.y, (0.37f - 0.042f * float(i)) * ts, 1 - 0.18f * float(i), 0,
                                     i == 0 ? 0xfff9cb : 0xff8a30);
                }
                continue;
            }
            // Blast 0 is the largest at 2.5 tiles; the others range from 1.55 to 1.95.
            const float z = (n == 0 ? 2.5f : float(11 * n % 6) * 0.08f + 1.55f) * ts;
            if (a < 3) drawEffectSprite("glow", end.x, end.y, 1.3f * z, 0.64f * (1 - a / 3), 0, 0xffad48);
            SDL_Texture* warheads = combatTextures[int(CombatTexture::Warheads)];
            if (!warheads) continue;
            float sheetW = 0;
            float sheetH = 0;
            SDL_GetTextureSize(warheads, &sheetW, &sheetH);
            // Plays 0.84 frames per tick and cross-fades between neighbours: at tick 10, f is 8.4,
            // so frame 8 has weight 0.6 and frame 9 has 0.4. The fade takes over from frame 12 and
            // reaches 0 at 16.
            const float f = 0.84f * a;
            const int k = int(f);
            const float fade = clamp01((16 - f) * 0.25f);
            const SDL_FPoint centre{end.x + 0.008f * a * ts, end.y - 0.022f * a * ts};
            for (int frame = k; frame <= k + 1 && frame <= 15; ++frame) {
                const SDL_FRect source = warheadFrameSource(int(sheetW), int(sheetH), frame);
                const float weight = frame == k ? 1 - (f - float(k)) : f - float(k);
                drawRotatedQuad(renderer, warheads, &source, centre, z, z, weight * fade, 137 * float(n), middle,
                                whiteTint);
            }
            continue;
        }

        const Entity* shooter = game.isValidEntity(shot.shooter) ? &game.entities[size_t(shot.shooter)] : nullptr;
        if (!shot.delayed && shooter) {
            if (a < 0) {
                drawProjectile(shot, *shooter, kind, start, end, ox, oy, ts, alpha);
                continue;
            }
            // A landed shot with trail points is drawn again beneath its impact until the longest
            // trail lifetime has passed.
            if (shot.trailCount > 0 && a < 5.4f) drawProjectile(shot, *shooter, kind, start, end, ox, oy, ts, alpha);
        }
        // A shot whose shooter is no longer valid isn't drawn in flight but still gets its impact.
        if (a < 0) continue;
        if (kind == PalaceMissile) {
            // The main palace missile shows a two-tick flash and nothing more; its blasts are
            // separate delayed shots handled above.
            if (a < 2) drawEffectSprite("glow", end.x, end.y, (a + 1.9f) * ts, 1 - 0.5f * a, 0, 0xffffbd);
            continue;
        }
        // Impacts are shown on revealed cells alone. Shots in flight, trails and the palace
        // missile's effects are drawn before this test and don't depend on it.
        if (!game.isCellRevealed(endCell)) continue;
        const Entity* target = game.isValidEntity(shot.target) ? &game.entities[size_t(shot.target)] : nullptr;
        // Slabs and walls don't get the large blast; when destroyed they go on to drawImpact with
        // class 4.
        if (shot.killEffect && target && target->isStructure && target->type > Slab2x2 && target->type != Wall) {
            const ItemStats& stats = game.statsOf(*target);
            const SDL_FRect footprint{float(target->x) * ts + ox, float(target->y) * ts + oy, float(stats.width) * ts,
                                      float(stats.height) * ts};
            drawBuildingBlast(footprint, ts, a, shot.target);
            continue;
        }
        int impactClass = 0;
        if (shot.killEffect && target) {
            // A kill is classed by its victim: 4 for a structure, 5 for infantry, 3 for another
            // unit. Otherwise the class stored in the shot counts, and the game is asked only when
            // that is 0.
            impactClass = target->isStructure ? 4 : isInfantryType(target->type) ? 5 : 3;
        } else {
            impactClass = shot.impact != 0 ? shot.impact : game.impactClass(shot, 1);
        }
        drawImpact(shot, kind, impactClass, end, ts, a);
    }
}

}  // namespace zerl
