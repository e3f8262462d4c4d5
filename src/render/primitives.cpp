/*
 * Draws the interface's basic shapes, key caps and icons through the SDL renderer and, built from
 * them, the info panel for one entity. infoPanelLayout works out the panel's height before a line
 * is drawn, and drawInfoPanel then moves a shared cursor down the same column, so both must test
 * the same conditions and count the same heights. A valid selected entity goes before the one
 * under the pointer. Art textures are requested at a size multiplied by uiScale, while positions
 * stay in unscaled units.
 */
#include <algorithm>
#include <cmath>

#include "render/graphics.h"
#include "render/unit_sprites.h"
#include "sim/game.h"

namespace zerl {

namespace {

// Adds a half and cuts towards zero, so 2.5 gives 3. This is rounding to the nearest only for
// values that are not negative.
int roundPixels(float value) { return static_cast<int>(value + 0.5f); }

uint8_t red(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 16); }
uint8_t green(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 8); }
uint8_t blue(uint32_t rgb) { return static_cast<uint8_t>(rgb); }

constexpr int iconCount = 22;  // cells of the icons strip

// Palace recharge in 25-tick steps, by house.
int palaceChargeSteps(int house) {
    switch (house) {
    case Calverin: return 230;
    case Ilvex: return 365;
    case Emperor: return 900;
    default: return 700;
    }
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The lines of the info panel below one another, from a shared cursor.
struct PanelCursor {
    Graphics& graphics;
    float x;
    float y;
    int house;

    void pictureBox(int product) {
        const SDL_FRect box{x, y, 114, 66};
        graphics.fillRect(box, 0x0B1020, 255);
        if (product == Saboteur || (product >= 18 && product <= 26)) {
            graphics.drawProductIcon(product, {x + 26, y + 2, 62, 62}, house, 0);
        } else if (product == upgradeItem) {
            graphics.drawIcon(15, {x + 30, y + 6, 54, 54}, 0xFFD57A);
        } else {
            graphics.drawPortrait(product, box);
        }
        graphics.outlineRect(box, 0x070912, 1);
        y += 66;
    }

    void bar(float fraction, uint32_t rgb) {
        graphics.fillRect({x, y, 114, 8}, 0x040608, 255);
        if (fraction > 0) {
            // The fill is at most 110 wide, the bar's 114 less 2 on either side. A fraction above
            // 1 is capped, and a tiny positive one still shows one unit, so it does not look
            // empty.
            const auto width = static_cast<float>(std::max(1, roundPixels(std::min(1.0f, fraction) * 110)));
            graphics.fillRect({x + 2, y + 2, width, 4}, rgb, 255);
            graphics.fillRect({x + 2, y + 2, width, 1}, 0xFFFFFF, 72);
        }
        y += 8;
    }

    void line(const std::string& text, uint32_t rgb, bool emphasised = false) {
        const int e = emphasised ? 1 : 0;
        const int n = static_cast<int>(codePointCount(text));
        // The size follows the number of code points, not bytes, which matters for Cyrillic
        // captions: 12 characters give 158 / 12 = 13, 15 give 10, and longer text stays at 10. An
        // empty text counts as one character to avoid dividing by zero.
        const int px = std::max(10, std::min(13 + e, 158 / std::max(1, n)));
        graphics.drawText(text, {x - 2, y, 118, static_cast<float>(20 + e)}, px, rgb, 0.5f, false);
        y += static_cast<float>(20 + e);
    }
};

int productOf(const Entity& e) { return e.isStructure ? structureItem(e.type) : e.type; }

}  // namespace

void Graphics::fillRect(const SDL_FRect& rect, uint32_t rgb, int alpha) {
    // Clamped before the cast, because 300 would otherwise wrap to 44.
    SDL_SetRenderDrawColor(renderer, red(rgb), green(rgb), blue(rgb), static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
    SDL_RenderFillRect(renderer, &rect);
}

void Graphics::outlineRect(const SDL_FRect& rect, uint32_t rgb, float t) {
    // The four bars lie inside the rectangle and overlap at the corners, which does not show
    // because they are drawn opaque.
    const SDL_FRect bars[4] = {
        {rect.x, rect.y, rect.w, t},
        {rect.x, rect.y + rect.h - t, rect.w, t},
        {rect.x, rect.y, t, rect.h},
        {rect.x + rect.w - t, rect.y, t, rect.h},
    };
    SDL_SetRenderDrawColor(renderer, red(rgb), green(rgb), blue(rgb), 255);
    SDL_RenderFillRects(renderer, bars, 4);
}

void Graphics::drawKeycap(const SDL_FRect& rect, KeycapStyle style) {
    const int width = roundPixels(rect.w * uiScale);
    const int height = roundPixels(rect.h * uiScale);
    if (width < 1 || height < 1) return;
    SDL_RenderTexture(renderer, artTexture("keycap", width, height, static_cast<int>(style), 0), nullptr, &rect);
}

void Graphics::drawShadedKeycap(const SDL_FRect& rect, bool dark) {
    drawKeycap(rect, dark ? KeycapStyle::Dark : KeycapStyle::Normal);
}

void Graphics::drawIcon(int icon, const SDL_FRect& rect, uint32_t tint) {
    if (icon < 1 || icon > iconCount) return;
    // The drawn width chooses between strips with cells of 32 and 54 units. Icon numbers start at
    // 1, so icon 15 is read from 14 cells in.
    const int cell = static_cast<int>((rect.w > 32 ? 54 : 32) * uiScale);
    SDL_Texture* strip = artTexture("icons", iconCount * cell, cell, 0, 0);
    const SDL_FRect source{static_cast<float>(cell * (icon - 1)), 0, static_cast<float>(cell), static_cast<float>(cell)};
    // Colour modulation stays on an SDL texture, so it is set before each draw instead of being
    // inherited from an earlier icon.
    SDL_SetTextureColorMod(strip, red(tint), green(tint), blue(tint));
    SDL_RenderTexture(renderer, strip, &source, &rect);
}

void Graphics::drawProductIcon(int product, const SDL_FRect& rect, int house, int frame) {
    if (product >= 0 && product < unitTypeCount) {
        SDL_FRect box = rect;
        const int step = isInfantryType(product) ? frame / 3 : frame;
        // On odd steps the box grows to 1.5 times its size around the same centre: a width of 62
        // becomes 93, moved back by 15.5. Infantry takes three frames for one step.
        if (product <= MobileBase && step % 2 != 0) box = {rect.x - rect.w / 4, rect.y - rect.h / 4, rect.w * 1.5f, rect.h * 1.5f};
        drawArt(unitArtKey(product, frame), box, house, 0);
    } else if (product >= structureItem(0) && product < structureItem(structureTypeCount)) {
        drawArt("rom/building" + std::to_string(product - structureItem(0)), rect, house, 0);
    }
}

// Returns an index into game.entities, or -1 if the structure is not a repair facility of the
// player or has no unit. A docked unit wins at once; failing that, the last carried unit in the
// list is taken, or else the first one assigned.
int unitServedBy(const Game& game, int structure) {
    if (!game.isValidEntity(structure)) return -1;
    const Entity& s = game.entities[static_cast<size_t>(structure)];
    if (!s.isStructure || s.type != RepairFacility || s.house != game.playerHouse) return -1;
    int served = -1;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure || e.hp <= 0 || e.house != s.house || e.repairFacility != structure) continue;
        if (e.dockedIn == structure) return static_cast<int>(i);
        if (served < 0 || e.carried) served = static_cast<int>(i);
    }
    return served;
}

SDL_FRect infoPanelLayout(const Game& game, int object, int servedUnit) {
    if (!game.isValidEntity(object)) return {0, 0, 0, 0};
    const Entity& e = game.entities[static_cast<size_t>(object)];
    const bool own = e.house == game.playerHouse;
    // The 135 are 10 of margin, 66 for the picture, 21 for the name, 8 for the health bar, 20 for
    // the hit points and 10 below. One more bar and line make 163.
    float h = (e.isStructure && e.type == Palace && own) || (!e.isStructure && e.type == Harvester) ? 163 : 135;
    if (e.isStructure && e.type == PowerPlant && own) h += 20;
    // The second section needs 9 for the divider, 66 + 21 for picture and name, 8 for the bar and
    // 20 for the line, 124 in total. The repeat prompt has no bar, hence 116. A served unit takes
    // the place of production here and in drawInfoPanel.
    if (servedUnit >= 0) {
        h += 124;
    } else if (object == game.selected && (e.job.item >= 0 || e.lastItem >= 0)) {
        h += e.job.item >= 0 ? 124 : 116;
    }
    return {1138, 71, 134, h};
}

SDL_FRect infoPanelRect(const Game& game) {
    if (!game.isValidEntity(game.selected)) return {0, 0, 0, 0};
    return infoPanelLayout(game, game.selected, unitServedBy(game, game.selected));
}

void Graphics::drawInfoPanel(const Game& game, Cell hover) {
    int object = game.isValidEntity(game.selected) ? game.selected : -1;
    const bool selected = object >= 0;
    if (!selected) object = game.visibleEntityAt(hover);
    if (!game.isValidEntity(object)) return;
    const Entity& e = game.entities[static_cast<size_t>(object)];
    // A wall gets a panel when it is selected, but not when the pointer merely rests on it.
    if (e.hp <= 0 || (!selected && e.isStructure && e.type == Wall)) return;

    const int served = unitServedBy(game, object);
    const SDL_FRect rect = infoPanelLayout(game, object, served);
    drawKeycap(rect, KeycapStyle::Dark);
    PanelCursor cursor{*this, rect.x + 10, rect.y + 10, e.house};

    const ItemStats& stats = game.statsOf(e);
    cursor.pictureBox(productOf(e));
    cursor.line(stats.name, 0xFFEFD1, true);
    const int maxHp = std::max(1, stats.maxHp);
    const int hp = std::clamp(e.hp, 0, maxHp);
    const float health = static_cast<float>(hp) / static_cast<float>(maxHp);
    cursor.bar(health, health > 0.6f ? 0x70D737 : health > 0.3f ? 0xF9BD33 : 0xFF5333);
    cursor.line(std::to_string(hp) + " / " + std::to_string(stats.maxHp), 0xFFEFD1);

    const bool own = e.house == game.playerHouse;
    if (e.isStructure && e.type == Palace && own) {
        const int remaining = std::max(0, e.readyTick - game.tick);
        // A palace whose readyTick is exactly 48 after builtTick is measured against those 48
        // ticks. Otherwise the full charge depends on the house, for example 25 * 230 = 5750
        // ticks.
        const int full = e.readyTick == e.builtTick + 48 ? 48 : 25 * palaceChargeSteps(e.house);
        cursor.bar(1 - static_cast<float>(std::min(remaining, full)) / static_cast<float>(full), 0x358EFF);
        if (remaining > 0) {
            // Seconds and minutes round up from the same sum, so they turn over together: 1181
            // ticks left give 60 seconds and 1 minute, shown as 1:00, and the last tick still
            // shows 0:01.
            const int seconds = (remaining + 19) / 20;
            const int minutes = (remaining + 19) / 1200;
            cursor.line("ЗАРЯД " + std::to_string(minutes) + ":" + twoDigits(seconds % 60), 0x93D4FF);
        } else {
            cursor.line("ГОТОВО", 0x93D4FF);
        }
    } else if (e.isStructure && e.type == PowerPlant && own) {
        int output = -stats.power;
        if (e.hp > 0 && e.hp < stats.maxHp) {
            uint32_t r = fixedRatio(e.hp, stats.maxHp);
            // The ratio counts in 256ths and is held to 128..255, so damage costs about half the
            // output at most: 100 becomes 50 at the lower bound and 99 at the upper one.
            r = r < 128 ? 128 : r >= 256 ? 255 : r;
            output = std::min(0xFFFF, (static_cast<int>(r) * output + 80) >> 8);
        }
        cursor.line("ВЫХОД +" + std::to_string(output), 0x93D4FF);
    } else if (!e.isStructure && e.type == Harvester) {
        cursor.bar(static_cast<float>(e.spiceLoad) / 100, 0xF6AF47);
        cursor.line("СПАЙС " + std::to_string(e.spiceLoad) + "%", 0xFFD57A);
    }

    const bool ownProduction = object == game.selected && (e.job.item >= 0 || e.lastItem >= 0);
    if (served < 0 && !ownProduction) return;
    fillRect({cursor.x, cursor.y + 3, 114, 1}, 0x8995A8, 160);
    cursor.y += 9;
    if (served >= 0) {
        const Entity& unit = game.entities[static_cast<size_t>(served)];
        const ItemStats& unitStats = game.statsOf(unit);
        cursor.pictureBox(unit.type);
        cursor.line(unitStats.name, 0xFFEFD1, true);
        // Progress runs from the hit points at the start of the repair: from 40 to 70 of 100 is 30
        // / 60, or 50%. Before the repair starts both values are equal, which gives 0.
        const int startHp = unit.repairing ? unit.repairStartHp : unit.hp;
        const float fraction =
            static_cast<float>(unit.hp - startHp) / static_cast<float>(std::max(1, unitStats.maxHp - startHp));
        cursor.bar(fraction, 0x5CD4FA);
        if (unit.dockedIn == object) {
            cursor.line("РЕМОНТ " + std::to_string(static_cast<int>(fraction * 100)) + "%", 0xFFD57A);
        } else {
            cursor.line(unit.awaitingTransport ? "ЖДЁТ БОРТ" : "В ПУТИ", 0xFFD57A);
        }
        return;
    }

    const ProductionJob& job = e.job;
    const int item = job.item >= 0 ? job.item : e.lastItem;
    cursor.pictureBox(item);
    cursor.line(game.campaign->itemStats(item).name, 0xFFEFD1, true);
    if (job.item < 0) {
        cursor.line("ПКМ ПОВТОР", 0xFFD57A);
        return;
    }
    const int total = job.total < 2 ? 1 : job.total;
    cursor.bar(1 - static_cast<float>(job.remaining) / static_cast<float>(total),
               job.waitingForCredits ? 0xE8703D : 0x5CD4FA);
    // Of the finished jobs only a structure reads as done; a unit or an upgrade with nothing
    // remaining still reads as in work. Waiting for credits goes before both.
    const bool structureItemDone = job.item >= structureItem(0) && job.item < upgradeItem && job.remaining == 0;
    cursor.line(job.waitingForCredits ? "НЕТ СРЕДСТВ" : structureItemDone ? "ГОТОВО" : "В РАБОТЕ", 0xFFD57A);
}

}  // namespace zerl
