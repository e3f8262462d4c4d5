// One frame of the battle view, drawn from a Game that it only reads: terrain,
// crags, ground marks, structures, units, badges, effects, fog of war, craft
// in flight and the placement footprint or cursor.

#include "render/battlefield.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/graphics.h"
#include "render/tile_cache.h"
#include "render/unit_sprites.h"
#include "sim/game.h"

namespace zerl {

namespace {

constexpr uint32_t clearColour = 0x09080b;
// Headings divide a turn into 256 parts, so 64 is a quarter turn.
constexpr float headingToRadians = 2 * std::numbers::pi_v<float> / 256;

bool inView(const SDL_FRect& r, float viewHeight) {
    return r.x + r.w >= 0 && r.y + r.h >= 0 && r.x < 1280 && r.y < viewHeight;
}

// Wraps a difference of headings to -128..127, the shorter way round. Turning from 250 to 4 gives
// -246, which becomes 10.
int signed8(int v) { return int(int8_t(uint8_t(v & 255))); }

// Battlefield art is rasterised at 160 pixels per cell whatever the zoom;
// artScale turns canvas units into those pixels.
void drawArtScaled(Graphics& g, float artScale, const std::string& key, const SDL_FRect& rect, int house,
                   double angleDegrees) {
    // One cell comes out as 160 * uiScale pixels at any zoom, so zooming reuses cached textures
    // instead of rasterising new ones.
    SDL_Texture* texture =
        g.artTexture(key, int(artScale * rect.w + 0.5f), int(artScale * rect.h + 0.5f), house, 0);
    SDL_RenderTextureRotated(g.renderer, texture, nullptr, &rect, angleDegrees, nullptr, SDL_FLIP_NONE);
}

// Entities that pass this test are left out of the object passes and drawn by drawFlights, which
// runs after the fog.
bool isFreeFlying(const Entity& e) {
    return !e.isStructure && (e.type == Carryall || e.type == Unit26) && e.flightMode >= 0 && e.hp > 0 &&
           e.dockedIn < 0;
}

// The object pass that draws the entity; 1 draws nothing.
int objectPass(const Entity& e) {
    // Higher passes paint over lower ones: slabs, then other structures, ground units and
    // ornithopters. Pass 0 is kept for tread marks and sandworms.
    if (e.isStructure) return e.type <= Slab2x2 ? -1 : 2;
    return e.type == Ornithopter ? 4 : 3;
}

// The product is a structure and no work remains, so it waits to be placed. Both the OK badge and
// the placement footprint depend on this test.
bool isFinishedStructureItem(const ProductionJob& job) {
    return job.item >= structureItem(0) && job.item <= structureItem(structureTypeCount - 1) && job.remaining == 0;
}

// What one frame shares among its steps.
struct Frame {
    Graphics& g;
    const Game& game;
    // Canvas position of the top left corner of map cell (0, 0), camera shake included.
    float ox = 0;
    float oy = 0;
    // Canvas units per cell.
    float ts = 0;
    // Fraction of a tick elapsed since game.tick, added to tick counts for smooth motion.
    float alpha = 0;
    float viewHeight = 720;
    float artScale = 1;

    SDL_FRect cellRect(int x, int y) const { return {float(x) * ts + ox, float(y) * ts + oy, ts, ts}; }
};

// Covers the footprint with a scaffold picture two cells square, cropping it where a side is odd:
// a structure 3 cells wide gets one full piece and one left half.
void drawConstruction(const Frame& f, const Entity& e, const SDL_FRect& r, int width, int height, int age) {
    Graphics& g = f.g;
    const int p = int(g.uiScale * 320);
    SDL_Texture* scaffold = g.artTexture("rom/building6", p, p, e.house, 0);
    for (int j = 0; j < height; j += 2) {
        for (int k = 0; k < width; k += 2) {
            const int cw = std::min(width - k, 2);
            const int ch = std::min(height - j, 2);
            const SDL_FRect source{0, 0, float(cw * p / 2), float(ch * p / 2)};
            const SDL_FRect dest{r.x + float(k) * f.ts, r.y + float(j) * f.ts, float(cw) * f.ts, float(ch) * f.ts};
            SDL_RenderTexture(g.renderer, scaffold, &source, &dest);
        }
    }
    // For the first 36 ticks a line sweeps down while a bar fills along the bottom edge. After
    // that the whole footprint is tinted on the ticks when the scaffold still shows.
    if (age < 36) {
        const float done = (float(age) + f.alpha) / 36;
        g.fillRect({r.x, r.y + (r.h - 3) * done, r.w, 3}, 0xffebad, 185);
        g.fillRect({r.x, r.y + r.h - 4, done * r.w, 4}, 0xffc553, 255);
    } else {
        g.fillRect(r, 0xffedb5, 118);
    }
}

// True while an empty craft of an unscripted mission is on its way to this structure; the landing
// lights run on it.
bool starportApproached(const Game& game, int index) {
    for (const TransportMission& m : game.transports) {
        if (m.structure == index && m.carried < 0 && m.scriptRow < 0 && m.state == CarryToStructure) return true;
    }
    return false;
}

void drawStructure(const Frame& f, int index, const Entity& e, const SDL_FRect& r, const WallBitmap& walls) {
    Graphics& g = f.g;
    const Game& game = f.game;
    const ItemStats& stats = game.statsOf(e);
    const int age = game.tick - e.builtTick;
    if (constructionArtShown(age)) {
        drawConstruction(f, e, r, stats.width, stats.height, age);
    } else {
        drawArtScaled(g, f.artScale, buildingArtKey(game, e, walls), r, e.house, 0);
    }
    // Lights and beacons wait until the 48 construction ticks are over, and depend on the type
    // order, since types below Palace end here.
    if (age < 48 || e.type < Palace || e.type == Wall || e.hp < 1) return;
    // Three light pictures of 19 ticks each: wait 1 to 19 gives 0, 20 to 38 gives 1, and 39 to 57
    // gives 2.
    if (e.type == Refinery && e.wait >= 1 && e.wait <= 57) {
        drawArtScaled(g, f.artScale, "refinery-lights" + std::to_string((e.wait - 1) / 19), r, 1, 0);
    }
    if (e.type == Starport && starportApproached(game, index)) {
        // Four phases of 19 ticks; no picture is drawn in the fourth, so the lights pause.
        const int k = (game.tick / 19) % 4;
        if (k < 3) drawArtScaled(g, f.artScale, "rom/port-lights" + std::to_string(k), r, 1, 0);
    }
    if (e.type == GunTurret || e.type == RocketTurret) return;
    const SDL_FRect beacon{r.x + 0.04f * f.ts, r.y + r.h - 0.36f * f.ts, 0.32f * f.ts, 0.32f * f.ts};
    // 18 degrees a tick makes a full turn in 20 ticks, so the wrap of the modulo is not visible.
    drawArtScaled(g, f.artScale, "beacon", beacon, e.house, (float(game.tick % 20) + f.alpha) * 18);
}

void drawUnit(const Frame& f, int index, const Entity& e, const SDL_FRect& r) {
    Graphics& g = f.g;
    const Game& game = f.game;
    const float ts = f.ts;
    const bool movingVehicle = e.stepCountdown != 0 && e.type >= 7 && e.type <= 17;
    if (e.harvesting || movingVehicle) g.drawVehicleDust(game, e, r, f.alpha);

    const float side = unitSpriteSize(e.type, ts);
    SDL_FRect s{r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
    const float now = float(game.tick) + f.alpha;
    // Keeps the division below valid when stepTicks is zero.
    const int stepTicks = std::max(e.stepTicks, 1);
    // Advances the three running frames by at most 12 per step and 2 per tick: stepTicks 6 gives 2
    // frames a tick, stepTicks 24 gives half a frame.
    const int runFrame = movingVehicle ? int(float(std::min(2 * stepTicks, 12)) * now / float(stepTicks)) % 3 : 0;
    const float recoilAge = float(game.tick - e.lastShotTick) + f.alpha;

    if (e.type == Tank || e.type == HeavyTank) {
        g.drawTank(e, s, runFrame, recoilAge, f.alpha);
    } else if (e.type == Ornithopter) {
        // Signed turn since the previous heading, or 0 when not in flight. The angle below starts
        // that far short of facing at alpha 0 and reaches it at alpha 1.
        const int bank = e.flightMode >= 0 ? signed8(e.flightHeading - e.flightPrevHeading) : 0;
        const double angle = (double(e.facing) - (1 - f.alpha) * bank) * 360 / 256;
        // The entity index shifts the phase, so ornithopters do not all beat their wings in step.
        const float wingPhase = std::sin((now + float(index)) * 1.12f);
        const int n = int(g.uiScale * 120 + 0.5f);
        SDL_Texture* texture = g.artTexture(unitArtKey(Ornithopter, 0), n, n, e.house, 0);
        // The shadow is the same texture, darkened and drawn with an offset. That texture is
        // shared through the art cache, so the modulation has to be reset before the craft itself
        // is drawn.
        SDL_SetTextureColorMod(texture, 40, 25, 10);
        SDL_SetTextureAlphaMod(texture, 108);
        drawOrnithopterWings(texture, {s.x + 0.275f * ts, s.y + 0.41f * ts, s.w, s.h}, wingPhase, bank, angle);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        drawOrnithopterWings(texture, {s.x, s.y + 0.012f * ts * wingPhase, s.w, s.h}, wingPhase, bank, angle);
    } else {
        // Kicks the sprite against its facing, starting at 0.048 of a cell and easing to nothing
        // over four ticks. Facing 0 points up, so the kick there goes down the screen.
        if (e.type == Devastator && recoilAge < 4) {
            const float k = 0.048f * ts * (1 - recoilAge * 0.25f);
            const float theta = float(e.facing) * headingToRadians;
            s.x -= std::sin(theta) * k;
            s.y += std::cos(theta) * k;
        }
        int flip = 0;
        SDL_Texture* texture = g.unitSprite(e, game.tick, s, runFrame, &flip);
        // Whole pixels keep small sprites from shimmering as they move.
        s.x = std::round(g.uiScale * s.x) / g.uiScale;
        s.y = std::round(g.uiScale * s.y) / g.uiScale;
        const SDL_FlipMode flipMode = SDL_FlipMode(flip);
        const SDL_FRect shadow{s.x + 0.035f * ts, s.y + 0.05f * ts, s.w, s.h};
        SDL_SetTextureColorMod(texture, 40, 25, 10);
        SDL_SetTextureAlphaMod(texture, 118);
        SDL_RenderTextureRotated(g.renderer, texture, nullptr, &shadow, 0, nullptr, flipMode);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        // During a flash the faint red sprite replaces the normal one instead of covering it, so
        // the unit turns translucent under the glow.
        if (countdownFlashOn(e)) {
            SDL_SetTextureColorMod(texture, 255, 86, 52);
            SDL_SetTextureAlphaMod(texture, 85);
            SDL_RenderTextureRotated(g.renderer, texture, nullptr, &s, 0, nullptr, flipMode);
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            g.drawEffectSprite("glow", r.x + ts / 2, r.y + ts / 2, 0.8f * ts, 0.75f, 0, 0xff391e);
        } else {
            SDL_RenderTextureRotated(g.renderer, texture, nullptr, &s, 0, nullptr, flipMode);
        }
    }

    if (e.type == MobileBase && e.specialCountdown != 0) {
        g.outlineRect({r.x, r.y, 2 * ts, 2 * ts}, 0xffd57a, 1.5f);
        g.fillRect({r.x + 2, r.y + 2 * ts - 6, 2 * ts - 4, 4}, 0x161622, 255);
        // The bar fills as the countdown runs down from 103: with 52 left it is about half full.
        g.fillRect({r.x + 2, r.y + 2 * ts - 6, (2 * ts - 4) * (1 - float(e.specialCountdown) / 103), 4}, 0xffd57a, 255);
    }
}

// Draws corner brackets for the selected entity and a health bar for it and for damaged ones.
// Unselected slabs get no bar.
void drawHealthAndSelection(const Frame& f, int index, const Entity& e, const SDL_FRect& r, int pass) {
    Graphics& g = f.g;
    const int maxHp = f.game.statsOf(e).maxHp;
    // std::clamp needs its upper bound no lower than 0. A maximum of zero or less gives h = 0 and
    // returns here, before the divisions by maxHp.
    const int h = std::clamp(e.hp, 0, std::max(maxHp, 0));
    if (h == 0) return;
    const bool selected = f.game.selected == index;
    if (selected) {
        const float l = 0.21f * f.ts;
        // Bit 0 of j picks the right side and bit 1 the bottom. Each corner gets a dark underlay
        // first, one unit wider all round, so the light lines stand out on bright ground.
        for (int j = 0; j < 4; ++j) {
            const bool right = j % 2 == 1;
            const bool bottom = j >= 2;
            const float hx = r.x + (right ? r.w - l : 0);
            const float hy = r.y + (bottom ? r.h - 1 : 0);
            const float vx = r.x + (right ? r.w - 1 : 0);
            const float vy = r.y + (bottom ? r.h - l : 0);
            g.fillRect({hx - 1, hy - 1, l + 2, 3}, 0x080a20, 180);
            g.fillRect({vx - 1, vy - 1, 3, l + 2}, 0x080a20, 180);
            g.fillRect({hx, hy, l, 1}, 0xf7f5ff, 255);
            g.fillRect({vx, vy, 1, l}, 0xf7f5ff, 255);
        }
    } else if (h >= maxHp || pass == -1) {
        return;
    }
    g.fillRect({r.x + 4, r.y + 3, r.w - 8, 6}, 0x140e0b, 255);
    // With maxHp 300 the bar is red below 100, yellow below 195 and green from there.
    const uint32_t colour = h < maxHp / 3 ? 0xff5634 : float(h) < 0.65f * float(maxHp) ? 0xffd57a : 0x6adb42;
    g.fillRect({r.x + 5, r.y + 4, (r.w - 10) * float(h) / float(maxHp), 4}, colour, 255);
    if (!e.isStructure && e.type == Harvester && e.spiceLoad > 0) {
        g.fillRect({r.x + 4, r.y + r.h - 8, (r.w - 8) * float(e.spiceLoad) / 100, 4}, 0xffad39, 255);
    }
}

void drawObjectPasses(const Frame& f, const WallBitmap& walls) {
    Graphics& g = f.g;
    const Game& game = f.game;
    // Scans the entity list once per pass, so list order settles overlaps just within a pass.
    for (int pass = -1; pass <= 4; ++pass) {
        if (pass == 1) continue;
        for (size_t i = 0; i < game.entities.size(); ++i) {
            const Entity& e = game.entities[i];
            const int index = int(i);
            if (pass == 0) {
                // Marks outlast their maker by up to 240 ticks, so this test stands before the
                // check that drops entities without health.
                if (e.deathTick >= 0 && game.tick - e.deathTick < 240 && game.isCellRevealed(e.cell())) {
                    g.drawTreadMarks(e, f.cellRect(e.x, e.y), float(game.tick - e.deathTick) + f.alpha);
                }
                if (!e.isStructure && e.type == Sandworm && e.hp > 0 && e.isFree() && game.isCellRevealed(e.cell()) &&
                    !e.targetFlashOn(game.tick, f.alpha)) {
                    g.drawSandworm(game, e, f.cellRect(e.x, e.y), f.alpha);
                }
                continue;
            }
            // Worms were drawn in pass 0, beneath structures and units.
            if (!e.isStructure && e.type == Sandworm) continue;
            if (e.carried || isFreeFlying(e) || objectPass(e) != pass) continue;
            if (e.targetFlashOn(game.tick, f.alpha)) continue;
            if (e.hp <= 0 || !game.isVisible(e)) continue;

            const ItemStats& stats = game.statsOf(e);
            SDL_FRect r{float(e.x) * f.ts + f.ox, float(e.y) * f.ts + f.oy, float(stats.width) * f.ts,
                        float(stats.height) * f.ts};
            if (!e.isStructure) {
                // The offset is in cells and slides a unit between cells. It has to be applied
                // before the view test below, which judges the final rectangle.
                const Float2 offset = e.drawOffset(f.alpha);
                r.x += offset.x * f.ts;
                r.y += offset.y * f.ts;
                // Shifts a unit onto the dock's picture. drawFlights eases its craft towards these
                // same amounts, so change both together or the unit jumps on landing.
                if (game.isValidEntity(e.dockedIn)) {
                    const Entity& dock = game.entities[size_t(e.dockedIn)];
                    if (dock.isStructure && dock.type == Refinery) {
                        r.y -= 0.125f * f.ts;
                    } else if (dock.isStructure && dock.type == Starport) {
                        r.x -= 0.13f * f.ts;
                        r.y -= 0.13f * f.ts;
                    }
                }
            }
            if (!inView(r, f.viewHeight)) continue;
            if (e.isStructure) {
                drawStructure(f, index, e, r, walls);
            } else {
                drawUnit(f, index, e, r);
            }
            if (game.result == Running) drawHealthAndSelection(f, index, e, r, pass);
        }
    }
}

void drawBadges(const Frame& f) {
    Graphics& g = f.g;
    const Game& game = f.game;
    const float now = float(game.tick) + f.alpha;
    // Runs through 8 steps in 3.2 ticks; the repair badge is hidden in the last step, which makes
    // it flicker.
    const int blink = int(now * 50 / 20) % 8;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        const int index = int(i);
        const bool own = e.house == game.playerHouse;
        if (e.hp <= 0 || e.carried || !(e.repairing || own)) continue;
        // A palace already choosing its target needs no prompt.
        const bool aimed = game.selected == index && game.palaceTargeting >= 0 && game.palaceTargeting == game.selected;
        const bool palaceReady = e.isStructure && e.type == Palace && game.tick >= e.readyTick && !aimed;
        // A finished structure prompts until its producer is selected; from then on the placement
        // footprint stands in for the prompt.
        const bool prompt = own && (palaceReady || (game.selected != index && isFinishedStructureItem(e.job)));
        if ((!e.repairing && !prompt) || !game.isVisible(e)) continue;

        const ItemStats& stats = game.statsOf(e);
        const float cx = (float(e.x) + float(stats.width) / 2) * f.ts + f.ox;
        const float cy = (float(e.y) + float(stats.height) / 2) * f.ts + f.oy;
        const float o = (stats.height == 1 ? 0.55f : 0.625f) * f.ts;
        // With both badges showing, this one moves up 18 units and the keycap goes below it. At 64
        // units a cell and height 2, the badge spans cy - 38 to cy + 2 and the keycap starts at cy
        // + 5.
        if (e.repairing && blink != 7) {
            drawArtScaled(g, f.artScale, "repair-badge", {cx - o / 2, cy - o / 2 - (prompt ? 18.0f : 0.0f), o, o}, 1, 0);
        }
        if (prompt && (game.tick / 10) % 2 == 0) {
            const float y = cy + (e.repairing ? o / 2 + 3 : 0) - 18;
            g.drawKeycap({cx - 31, y, 62, 36}, KeycapStyle::Blue);
            g.drawText("OK", {cx - 30, y, 60, 36}, 22, 0x87e9ff, 0.5f, false);
        }
    }
}

// The fog tile between the centres of cells (k, j) and (k + 1, j + 1).
void drawFog(const Frame& f, int x0, int x1, int y0, int y1) {
    Graphics& g = f.g;
    const Game& game = f.game;
    // Cells off the map stay hidden even when everything is revealed.
    auto hidden = [&game](int x, int y) { return !game.isCellRevealed({x, y}); };
    // Tiles sit half a cell off the grid, so the loops start one cell early to cover the left and
    // top halves of the first cells.
    for (int j = y0 - 1; j <= y1 - 1; ++j) {
        for (int k = x0 - 1; k <= x1 - 1; ++k) {
            const SDL_FRect tile{float(k) * f.ts + f.ox + f.ts / 2, float(j) * f.ts + f.oy + f.ts / 2, f.ts, f.ts};
            if (!inView(tile, f.viewHeight)) continue;
            // Bits go clockwise from the top left corner. If just the two right cells are hidden,
            // 2 + 4 gives "fog6".
            const int mask = (hidden(k, j) ? 1 : 0) | (hidden(k + 1, j) ? 2 : 0) | (hidden(k + 1, j + 1) ? 4 : 0) |
                             (hidden(k, j + 1) ? 8 : 0);
            if (mask == 0) continue;
            // Four hidden corners need no picture. The fill matches the cleared background, so
            // unexplored land blends into the area off the map.
            if (mask == 15) {
                g.fillRect(tile, clearColour, 255);
                continue;
            }
            drawArtScaled(g, f.artScale, "fog" + std::to_string(mask), tile, 1, 0);
        }
    }
}

// Draws free flying units first, then the craft of transport missions. Neither loop checks whether
// the cell below is revealed, so craft also show above fog.
void drawFlights(const Frame& f) {
    const Game& game = f.game;
    const FlightView view{f.ox, f.oy, f.ts, f.viewHeight};
    for (const Entity& e : game.entities) {
        if (isFreeFlying(e) && !e.carried) {
            drawFlyingUnit(f.g, game, view, game.aircraftPose(e, f.alpha), e.house, Carryall, false);
        }
    }
    for (const TransportMission& m : game.transports) {
        if (m.elapsed < 0) continue;
        const int house = transportHouse(game, m);
        // No valid house could be found, for instance because the carried entity is no longer
        // valid.
        if (house < 0) continue;
        FlightPose pose = game.transportPose(m, f.alpha);
        if (game.isValidEntity(m.structure)) {
            const Entity& s = game.entities[size_t(m.structure)];
            const Cell dock = dockCell(s);
            if (dock == m.from || dock == m.to) {
                // Ease into the docked unit's offset on landing.
                const float d = std::hypot(pose.x - (float(dock.x) + 0.5f), pose.y - (float(dock.y) + 0.5f));
                // Is 1 at the dock's centre and 0 from one cell away. Half a cell out, settle is
                // 0.5, so a craft at a refinery is raised by 0.0625 of a cell.
                const float q = std::max(1 - d, 0.0f);
                const float settle = (3 - 2 * q) * q * q;
                if (s.type == Refinery) {
                    pose.y -= 0.125f * settle;
                } else if (s.type == Starport) {
                    pose.x -= 0.13f * settle;
                    pose.y -= 0.13f * settle;
                }
            }
        }
        const int type = transportCraftType(m);
        // The range test relies on the order of the state values, from CarryToStructure to
        // DropDelivered.
        const bool carrying = m.carried >= 0 && m.state >= CarryToStructure && m.state <= DropDelivered;
        drawFlyingUnit(f.g, game, view, pose, house, type, carrying);
    }
}

// Draws a cursor unless the selected entity has a finished structure to place; then it shows the
// footprint, green where it may go and red where not. A hover cell off the map draws nothing.
void drawPlacementOrCursor(const Frame& f, Cell hover, SDL_FPoint pointer) {
    Graphics& g = f.g;
    const Game& game = f.game;
    if (!game.isInMap(hover)) return;
    const ProductionJob& job = game.productionJobOf(game.selected);
    const SDL_FRect hoverRect = f.cellRect(hover.x, hover.y);
    if (!isFinishedStructureItem(job)) {
        const bool aiming = game.palaceTargeting >= 0 && game.palaceTargeting == game.selected;
        const bool unitSelected = game.isValidEntity(game.selected) && !game.entities[size_t(game.selected)].isStructure;
        const char* key = aiming || unitSelected ? "aim" : "pointer";
        SDL_FRect rect = hoverRect;
        // Negative pointer coordinates fall back to the hovered cell's rectangle. Otherwise the
        // cursor follows the pointer, and its size stays between 42 and 72 units at any zoom.
        if (pointer.x >= 0 && pointer.y >= 0) {
            const float size = std::clamp(f.ts, 42.0f, 72.0f);
            rect = {pointer.x - size / 2, pointer.y - size / 2, size, size};
        }
        drawArtScaled(g, f.artScale, key, rect, 1, 0);
        return;
    }
    const int player = game.playerHouse;
    if (job.item == structureItem(Slab2x2)) {
        // A large slab is judged cell by cell, unlike other structures. Bit i stands for column i
        // % 2 and row i / 2, so mask 5 allows just the left column.
        const int mask = game.slabPlacementMask(hover);
        for (int i = 0; i < 4; ++i) {
            const Cell c{hover.x + i % 2, hover.y + i / 2};
            if (!game.isInMap(c)) continue;
            const SDL_FRect cell = f.cellRect(c.x, c.y);
            if ((mask >> i) & 1) {
                drawArtScaled(g, f.artScale, "rom/building0", cell, player, 0);
                g.fillRect(cell, 0x72ff7e, 80);
                g.outlineRect(cell, 0x72ff7e, 2);
            } else {
                g.fillRect(cell, 0xff5030, 80);
                g.outlineRect(cell, 0xff5030, 2);
            }
        }
        return;
    }
    const int type = job.item - structureItem(0);
    // Stats are indexed by item number, not by the structure type computed above.
    const ItemStats& stats = game.campaign->stats[size_t(job.item)];
    const SDL_FRect r{hoverRect.x, hoverRect.y, float(stats.width) * f.ts, float(stats.height) * f.ts};
    const bool ok = game.canPlaceBuilding(type, hover);
    const uint32_t colour = ok ? 0x72ff7e : 0xff5030;
    if (ok) drawArtScaled(g, f.artScale, "rom/building" + std::to_string(type), r, player, 0);
    g.fillRect(r, colour, 80);
    for (int k = 1; k < stats.width; ++k) g.fillRect({r.x + float(k) * f.ts, r.y, 1, r.h}, colour, 180);
    for (int k = 1; k < stats.height; ++k) g.fillRect({r.x, r.y + float(k) * f.ts, r.w, 1}, colour, 180);
    if (ok) {
        // Shows the health the structure would start with, when that is below full: 200 of 400
        // fills half the bar.
        const int start = game.structureStartHealth(type, hover);
        if (start < stats.maxHp) {
            g.fillRect({r.x, r.y - 8, r.w, 6}, 0x140e0b, 255);
            g.fillRect({r.x + 1, r.y - 7, float(start) * (r.w - 2) / float(stats.maxHp), 4}, 0xffd57a, 255);
        }
    }
    g.outlineRect(r, colour, 2);
}

}  // namespace

// Marks the cells of standing walls at x + y * mapSize. Built once a frame, it spares each wall a
// search through all entities for its neighbours.
WallBitmap wallBitmap(const Game& game) {
    WallBitmap walls{};
    for (const Entity& e : game.entities) {
        if (!e.isStructure || e.type != Wall || e.hp <= 0 || !e.isFree() || !game.isInMap(e.cell())) continue;
        walls[size_t(e.x + e.y * game.mapSize)] = 1;
    }
    return walls;
}

// Left is 8, below 4, right 2 and above 1, so walls on the left and right give 10 and the picture
// "rom/wall10". The map test must come before the lookup, as cells at the rim have neighbours
// outside it.
int wallNeighbourMask(Cell c, const Game& game, const WallBitmap& walls) {
    auto wall = [&](int x, int y) { return game.isInMap({x, y}) && walls[size_t(x + y * game.mapSize)] != 0; };
    return (wall(c.x - 1, c.y) ? 8 : 0) | (wall(c.x, c.y + 1) ? 4 : 0) | (wall(c.x + 1, c.y) ? 2 : 0) |
           (wall(c.x, c.y - 1) ? 1 : 0);
}

std::string buildingArtKey(const Game& game, const Entity& structure, const WallBitmap& walls) {
    if (structure.type == Wall) return "rom/wall" + std::to_string(wallNeighbourMask(structure.cell(), game, walls));
    if (structure.type == GunTurret || structure.type == RocketTurret) {
        // Rounds the facing to the nearest of eight directions: 40 gives 1, and 250 wraps round to
        // 0. The second turret type uses a separate block of numbers, set off by 8 for each step
        // in type.
        const int dir = ((structure.facing + 16) / 32) % 8;
        return "rom/turret" + std::to_string(dir + 8 * (structure.type - GunTurret));
    }
    return "rom/building" + std::to_string(structure.type);
}

// Returns -1 for terrain without a crag. Callers must test for that before using the result as an
// index into cragScales.
int cragVariant(int terrainCode) {
    switch (terrainCode) {
    case 100: return 2;
    case 161: return 0;
    case 162: return 3;
    case 173: return 1;
    default: return -1;
    }
}

std::string cragArtKey(int variant) { return "rom/crag" + std::to_string(variant); }

int cragSide(int variant, float uiScale) { return int(cragScales[size_t(variant)] * 160 * uiScale); }

// The side ignores the zoom, so each variant needs one cached texture for a given uiScale.
SDL_Texture* Graphics::cragTexture(int variant) {
    const int side = cragSide(variant, uiScale);
    return artTexture(cragArtKey(variant), side, side, 1, 0);
}

bool countdownFlashOn(const Entity& entity) {
    if (entity.isStructure || entity.type != Devastator || entity.specialCountdown <= 0) return false;
    // The blink quickens as the blast nears.
    const int n = 104 - entity.specialCountdown;
    // Lit for 3 ticks of every 12, then of every 8 once n reaches 48, then of every 5 from 80.
    // Both changes fall on the start of a lit stretch: a countdown of 24 gives n = 80 and phase 0.
    const int phase = n < 48 ? n % 12 : n >= 80 ? (n - 80) % 5 : n % 8;
    return phase < 3;
}

// Scaffold up to age 38, then a flicker in groups of three ticks: finished art at 39 to 41,
// scaffold at 42 to 44, and finished art from 45 on.
bool constructionArtShown(int age) { return age < 48 && !(age >= 39 && (age / 3) % 2 == 1); }

int transportHouse(const Game& game, const TransportMission& mission) {
    // A drop of arrivals keeps its house in scriptRow.
    int house = -1;
    if (mission.scriptRow >= 0 && mission.scriptRow < houseCount) {
        house = mission.scriptRow;
    } else if (mission.carried >= 0) {
        // A carried index that is no longer valid leaves the house at -1; the structure is not
        // tried instead.
        if (game.isValidEntity(mission.carried)) house = game.entities[size_t(mission.carried)].house;
    } else if (game.isValidEntity(mission.structure)) {
        house = game.entities[size_t(mission.structure)].house;
    }
    return house >= 0 && house < houseCount ? house : -1;
}

int transportCraftType(const TransportMission& mission) {
    return mission.carried < 0 && mission.scriptRow < 0 ? Unit26 : Carryall;
}

// Adds up the shaking from structures destroyed in view and returns whole canvas units, 0 when
// nothing shakes.
SDL_Point cameraShake(const Game& game, float ox, float oy, float tileSize, float alpha, float viewHeight) {
    float sx = 0;
    float sy = 0;
    for (const Shot& shot : game.shots) {
        if (!shot.killEffect || !shot.visible || !game.isValidEntity(shot.target)) continue;
        // Ticks since the shot ran its full duration. The shake lasts 24 ticks from that point.
        const float a = float(shot.elapsed - shot.duration) + alpha;
        if (a < 0 || a >= 24) continue;
        const Entity& t = game.entities[size_t(shot.target)];
        if (!t.isStructure || t.type <= Slab2x2 || t.type == Wall || !game.isVisible(t)) continue;
        const ItemStats& stats = game.statsOf(t);
        const float x = float(t.x) * tileSize + ox;
        const float y = float(t.y) * tileSize + oy;
        const float w = float(stats.width) * tileSize;
        const float h = float(stats.height) * tileSize;
        if (!(x < 1280 && y < viewHeight && x + w > 0 && y + h > 56)) continue;
        // The target's index shifts the phase, so several blasts at once do not swing in unison.
        const float p = a * 2.35f + float(shot.target);
        // Grows with the footprint up to a limit: one cell gives 0.68, while 2 by 2 already
        // reaches 1. It also scales with the zoom, up to 6 units, and fades in a straight line, to
        // half at a = 12.
        const float amplitude = std::min(float(stats.width) * 0.13f * float(stats.height) + 0.55f, 1.0f) *
                                std::min(tileSize * 0.053f, 6.0f) * (1 - a / 24);
        sx += std::sin(p) * amplitude;
        sy += (std::cos(1.17f * p) - 0.27f * std::sin(0.7f * p)) * amplitude;
    }
    return {int(std::round(std::clamp(sx, -7.0f, 7.0f))), int(std::round(std::clamp(sy, -7.0f, 7.0f)))};
}

void Graphics::drawBattlefield(const Game& game, float camX, float camY, float tileSize, Cell hover, float alpha,
                               float viewHeight, SDL_FPoint pointer) {
    this->viewHeight = viewHeight;
    Frame f{*this, game};
    f.ts = tileSize;
    f.alpha = alpha;
    f.viewHeight = viewHeight;
    // Puts the camera position, given in cells, at the middle of the view below the top 56 units.
    // With camX 20 and 64 units a cell, ox is -640.
    f.ox = std::round(640 - camX * tileSize);
    f.oy = std::round((viewHeight + 56) * 0.5f - camY * tileSize);
    // Worked out from the unshaken origin and added afterwards, so the shake does not affect which
    // blasts count as in view.
    const SDL_Point shake = cameraShake(game, f.ox, f.oy, tileSize, alpha, viewHeight);
    f.ox += float(shake.x);
    f.oy += float(shake.y);

    fillRect({0, 0, 1280, viewHeight}, clearColour, 255);
    frameStamp += 1;
    // Without a map, or at no zoom, there is nothing but the cleared view;
    // everything below reads the cell layers.
    if (!(tileSize > 0) || !game.hasMap()) return;
    // Stands after the check above, which rules out a division by zero.
    f.artScale = uiScale * 160 / tileSize;

    const int n = game.mapSize;
    const float ts = tileSize;
    // The margin of two cells makes up for truncation, and inView drops what is not needed. With
    // ox -640 and 64 units a cell, x runs from 8 up to 32, or to the map's edge.
    const int x0 = std::max(0, -int(f.ox / ts) - 2);
    const int x1 = std::min(n, int((1280 - f.ox) / ts) + 2);
    const int y0 = std::max(0, -int(f.oy / ts) - 2);
    const int y1 = std::min(n, int((viewHeight - f.oy) / ts) + 2);

    const bool hiRes = wantsHiResTiles(renderer, ts);
    // One deadline for all tiles of the frame, so the budget limits the whole loop and not each
    // tile.
    const uint64_t deadline = hiRes && SDL_GetRenderWindow(renderer) ? tileClock() + hiResTileBudgetNs : 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const SDL_FRect cell = f.cellRect(x, y);
            if (!inView(cell, viewHeight)) continue;
            if (SDL_Texture* tile = terrainTileTexture(game, {x, y}, hiRes, deadline)) {
                SDL_RenderTexture(renderer, tile, nullptr, &cell);
            }
        }
    }
    evictHiResTiles();

    // Crags need a second sweep because they reach beyond their own cell; drawn in the first, they
    // would be partly covered by neighbouring tiles painted later.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int code = game.terrain[size_t(game.cellIndex({x, y}))];
            const int variant = cragVariant(code);
            if (variant < 0) continue;
            const SDL_FRect cell = f.cellRect(x, y);
            const float size = std::round(cragScales[size_t(variant)] * ts);
            const float cx = std::round(cell.x + (code == 161 ? -0.07f : 0.31f) * ts);
            const float cy = std::round(cell.y + (code == 162 ? 0.36f : 0.25f) * ts);
            const SDL_FRect rect{cx, cy, size, size};
            if (inView(rect, viewHeight)) SDL_RenderTexture(renderer, cragTexture(variant), nullptr, &rect);
        }
    }

    drawGroundDecals(game, f.ox, f.oy, ts, alpha);
    const WallBitmap walls = wallBitmap(game);
    drawObjectPasses(f, walls);
    if (game.result == Running) drawBadges(f);
    drawBattleEffects(game, f.ox, f.oy, ts, alpha);
    // Has to follow the objects and effects so that it covers those in hidden cells, and to
    // precede the craft and the cursor, which stay visible above it.
    drawFog(f, x0, x1, y0, y1);
    drawFlights(f);
    drawPlacementOrCursor(f, hover, pointer);
}

}  // namespace zerl
