/*
 * Paints the console over a dimmed battle, rebuilding the picture on each call from a constant
 * game state and the frame clock. The options of the structure and the selected index are reduced
 * to one item id, and that id then decides the number of statistics rows, the picture, the figures
 * and the order key. A negative id means that nothing is chosen, while an empty option list turns
 * the console into an information page about the structure itself. Texts and numbers come from
 * small functions that draw nothing, so they can be checked apart from the painting. Later shapes
 * cover earlier ones, so the order of the drawing calls matters.
 */
#include "ui/build_console.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "sim/headings.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr uint32_t consoleShade = 0x040713;
constexpr uint32_t cellFill = 0x080C19;
constexpr uint32_t emptyCellFill = 0x14182B;
constexpr uint32_t emptyCellEdge = 0x242943;
constexpr uint32_t shortOfCredits = 0xFF8767;
constexpr uint32_t stockGreen = 0x75FFAE;
constexpr uint32_t healthGreen = 0x71EDAA;
constexpr uint32_t powerBlue = 0x85D7FF;
constexpr uint32_t damageOrange = 0xFF9D73;
constexpr uint32_t footprintBlue = 0x9ACFFF;
constexpr uint32_t selectedName = 0xFFDD85;
constexpr int segmentCount = 20;
constexpr int lampPeriodMs = 85;
constexpr int lampPhases = 32;
constexpr int factoryItem = 30;
constexpr int upgradedFactoryItem = 31;

constexpr SDL_FRect detailPortraitRect{677, 134, 384, 224};
constexpr SDL_FRect detailTitleRect{669, 387, 402, 38};

// The closed range relies on structure items having consecutive ids from the first structure type
// to the last.
bool isStructureItemId(int item) { return item >= structureItem(0) && item <= structureItem(structureTypeCount - 1); }

// Divides the 120 pixel panel evenly: 30 pixels for four rows, 40 for three. A row count of zero
// would divide by zero; the console passes the result of consoleStatRows, which is 3 or 4.
int statsPitch(int rows) { return 120 / rows; }

// Portrait of a product into a box; products without one show their art.
void drawItemPicture(Graphics& graphics, int product, const SDL_FRect& box, int house) {
    if (portraitCode(product) != 0) {
        graphics.drawPortrait(product, box);
        return;
    }
    // Fits the largest centred square into the box so that the icon keeps its proportions. In the
    // 384 by 224 detail box the side is 224 and the icon starts 80 pixels from the left edge.
    const float side = std::min(box.w, box.h);
    graphics.drawProductIcon(product, {box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side}, house, 0);
}

std::string infoPageCaption(const Game& game, const Entity& s) {
    switch (s.type) {
        case PowerPlant:
            return "ПИТАНИЕ БАЗЫ";
        case Refinery:
            return "ПЕРЕРАБОТКА СПАЙСА";
        case RepairFacility:
            return "РЕМОНТ ТЕХНИКИ";
        case GunTurret:
        case RocketTurret:
            return "ОБОРОНА БАЗЫ";
        case Silo:
            return "ВМЕСТИМОСТЬ  " + std::to_string(game.storageCapacity());
        case Radar: {
            const PowerBalance power = game.powerBalance();
            // Equal production and consumption still counts as powered; the warning needs a real
            // shortage.
            return power.produced < power.consumed ? "НЕТ ПИТАНИЯ" : "РАДАР ВКЛЮЧЁН";
        }
        default:
            return game.statsOf(s).name;
    }
}

}  // namespace

int consoleSelectedItem(const std::vector<int>& options, int ownItem, int selected) {
    // Has to come before the range test, since with an empty list every index would fail there and
    // the information page would lose its item.
    if (options.empty()) return ownItem;
    // An index left over from a longer list ends here as "nothing chosen" instead of reading past
    // the end.
    if (selected < 0 || static_cast<size_t>(selected) >= options.size()) return -1;
    return options[static_cast<size_t>(selected)];
}

int consoleStatRows(int item) { return isStructureItemId(item) ? 4 : 3; }

// One phase lasts 85 ms, so the cycle repeats after 32 * 85 = 2720 ms. At 1000 ms the phase is 11.
// The remainder is taken in 64 bits before the cast, so a long uptime can't overflow the int.
int consoleLampPhase(uint64_t frameTicks) { return static_cast<int>((frameTicks / lampPeriodMs) % lampPhases); }

int statSegmentsLit(int value, int max) {
    // Widening before llabs keeps the most negative int representable and leaves room for the
    // multiplication.
    const long long magnitude = std::llabs(static_cast<long long>(value)) * segmentCount;
    int lit = 0;
    for (int k = 0; k < segmentCount; ++k) {
        // Compares k / 20 of the maximum with the value, multiplied out to avoid rounding. Any
        // nonzero value therefore lights the first segment: with a maximum of 1000, 50 lights one
        // segment and 51 lights two. Values above the maximum light all 20 and zero lights none.
        if (static_cast<long long>(k) * max < magnitude) ++lit;
    }
    return lit;
}

int consolePowerShown(const ItemStats& stats, int hp, bool informationPage) {
    // Producers store their power as a negative number, so the sign is flipped: output is shown
    // positive and consumption negative.
    const int rated = -stats.power;
    // Damage matters just for a producer on its information page. Consumers, undamaged structures
    // and items still to be built show the rated figure, and hp is not used for them.
    if (!informationPage || stats.power >= 0 || hp >= stats.maxHp) return rated;
    // Without this exit the lower clamp below would still credit a structure at zero health with
    // half its output.
    if (hp <= 0) return 0;
    // The ratio is used in 256ths: 128 is the floor of one half, and 255 keeps the factor below a
    // whole.
    const int ratio = std::clamp(static_cast<int>(fixedRatio(hp, stats.maxHp)), 128, 255);
    // The added 80 rounds up just when the fraction is at least 176/256. A rated output of 100
    // gives (12800 + 80) >> 8 = 50 at the floor and (25500 + 80) >> 8 = 99 at the upper clamp.
    return std::min((ratio * rated + 80) >> 8, 65535);
}

// Picks the Russian noun form for 1, for 2 to 4 and for 5 upwards, which fits counts from 1 to 20.
// The leading space lets the caller append it straight to the number, so a 2 by 3 footprint reads
// "6 КЛЕТОК".
std::string cellCountWord(int cells) {
    if (cells == 1) return " КЛЕТКА";
    if (cells < 5) return " КЛЕТКИ";
    return " КЛЕТОК";
}

OrderKey consoleOrderKey(const Game& game, int structure, int item) {
    OrderKey key;
    key.label = item == upgradeItem ? "УЛУЧШИТЬ" : isStructureItemId(item) ? "СТРОИТЬ" : "ЗАКАЗАТЬ";
    key.icon = item == upgradeItem ? 15 : 5;
    // Label and icon are already set, so the key can still be drawn, greyed, when there is no
    // structure or no chosen item. The return also protects the entity index below.
    if (!game.isValidEntity(structure) || item < 0) {
        key.disabled = true;
        return key;
    }
    const Entity& s = game.entities[static_cast<size_t>(structure)];
    // A job in progress blocks a further order until its item goes back to a negative value.
    key.disabled = s.job.item >= 0;
    if (s.isStructure && s.type == Starport) {
        // Credits block the order key at the starport alone; for other structures a shortage just
        // changes the colour of the price.
        if (game.credits < game.itemPrice(structure, item)) key.disabled = true;
        // The upper bound protects the stock array, which is indexed by unit type. An empty stock
        // replaces the label even if credits are short as well, so the player sees the reason that
        // money would not solve.
        if (item >= 0 && item < unitTypeCount && game.starportStock[static_cast<size_t>(item)] == 0) {
            key.label = "НЕТ В НАЛИЧИИ";
            key.disabled = true;
        }
    }
    return key;
}

bool isStarportDelivery(const TransportMission& m, int structure) {
    // All four conditions must hold: a transport bound for this structure gets no line while it is
    // in another state or has carried or scriptRow set.
    return m.carried < 0 && m.scriptRow < 0 && m.structure == structure && m.state == CarryToStructure;
}

std::string starportDeliveryText(const TransportMission& m) {
    // Converts the remaining ticks to seconds at 20 per second, rounding up. With 41 ticks left it
    // shows 3, with a single tick 1, and 0 just when no ticks remain.
    const int seconds = (m.duration - m.elapsed + 19) / 20;
    return "В ПУТИ   " + std::to_string(m.queued.size()) + "     •     " + std::to_string(seconds) + " С";
}

// Draws icon, caption, bar and number of one row. The bar stops at max but the number is printed
// unclamped, so a value above the scale stays readable.
void drawStatRow(Graphics& graphics, int rows, int row, int icon, const std::string& caption, int value, int max,
                 uint32_t rgb) {
    // Centres the 37 pixel high text in its band, the first band starting at 442. Row 0 of four
    // gets y = 30 * 0.5 + 424 = 439, which puts its middle at 457.5, about half way down the band
    // from 442 to 472.
    const float y = static_cast<float>(statsPitch(rows)) * (static_cast<float>(row) + 0.5f) + 424;
    // Icon 0 stands for a drawn plus sign, which the strength rows use.
    if (icon != 0) {
        graphics.drawIcon(icon, {684, y + 7, 23, 23}, rgb);
    } else {
        graphics.drawText("+", {682, y, 28, 37}, 26, rgb, 0.5f, false);
    }
    graphics.drawText(caption, {719, y, 133, 37}, 15, creamText, 0, false);
    const int lit = statSegmentsLit(value, max);
    for (int k = 0; k < segmentCount; ++k) {
        graphics.fillRect({static_cast<float>(851 + 6 * k), y + 13, 4, 11}, k < lit ? rgb : 0x2D344E, 255);
    }
    // Icon 14 marks the power rows, where a surplus gets an explicit plus. Negative values bring
    // their own minus and zero stays unsigned.
    const std::string text = (icon == 14 && value > 0 ? "+" : "") + std::to_string(value);
    graphics.drawText(text, {975, y, 83, 37}, 19, rgb, 1, false);
}

void drawStatusLed(Graphics& graphics, float x, float y, uint32_t rgb, bool lit) {
    graphics.fillRect({x - 2, y - 2, 12, 12}, 0x0B0E1E, 255);
    // The translucent glow goes over the dark surround but under the core, so it spills outwards
    // without tinting the lamp itself.
    if (lit) graphics.fillRect({x - 4, y - 4, 16, 16}, rgb, 50);
    graphics.fillRect({x, y, 8, 8}, lit ? rgb : 0x414458, 255);
    if (lit) graphics.fillRect({x + 1, y + 1, 5, 2}, 0xFFFFFF, 210);
}

// A negative structure means the one selected in the game. The structure may have vanished since
// the console opened, so its validity is tested before anything is read from it.
void App::drawBuildConsole(const Game& shown, int selected, int structure) {
    if (structure < 0) structure = shown.selected;
    fillScreen(consoleShade, 204);
    graphics.drawArt("console", consoleArtRect, 1, 0);

    const bool training = screen == ScreenState::Training;
    // The validity test must stay on the left: it guards the entity index on the right.
    if (!shown.isValidEntity(structure) || !shown.entities[static_cast<size_t>(structure)].isStructure) {
        // Nothing to show: only the way back.
        drawButton(consoleKeyRect(consoleBackRect, training), "НАЗАД", 19, 0, KeycapStyle::Normal, false);
        return;
    }
    const Entity& s = shown.entities[static_cast<size_t>(structure)];
    const ItemStats& own = shown.statsOf(s);
    const bool starport = s.type == Starport;
    const std::vector<int> options = shown.buildOptions(structure);
    const bool informationPage = options.empty();
    const int item = consoleSelectedItem(options, structureItem(s.type), selected);
    const int rows = consoleStatRows(item);
    const int pitch = statsPitch(rows);
    const int phase = consoleLampPhase(frameTicks);
    const auto time = static_cast<double>(frameTicks);

    if (starport) {
        graphics.fillRect({146, 130, 486, 486}, 0x060D0A, 255);
        graphics.fillRect({161, 631, 442, 22}, 0x0B1210, 255);
        for (int k = 0; k < 36; ++k) {
            const auto x = static_cast<float>(173 + 12 * k);
            // A sine wave of 6 pixels around y = 642 that moves one dot to the left every 120 ms.
            // The second trace is its mirror image, since 1284 is twice 642.
            const auto y = static_cast<float>(std::sin((time / 120 + k) * 0.45) * 6 + 642);
            graphics.fillRect({x, y, 10, 2}, 0x64FF83, 255);
            graphics.fillRect({x, 1284 - y, 10, 2}, 0x27A34E, 255);
        }
    }

    // Lines lie between the rows. With four rows the last one is at 532, where the footprint row
    // begins.
    for (int i = 1; i < rows; ++i) graphics.fillRect({670, static_cast<float>(442 + i * pitch), 398, 1}, 0x69738B, 255);

    drawButton(consoleRepairRect, s.repairing ? "СТОП РЕМОНТ" : "РЕМОНТ", 13, 15, KeycapStyle::Normal, s.hp >= own.maxHp);
    drawButton(consoleStopRect, "СТОП", 13, 6, KeycapStyle::Normal, s.job.item < 0);

    // The construction yard and the starport are tested before the information page, so they keep
    // their own header even with no options.
    const char* header = s.type == ConstructionYard ? "СТРОИТЕЛЬСТВО"
                         : starport                 ? "АЭРОПОРТ"
                         : informationPage          ? "УПРАВЛЕНИЕ"
                                                    : "ПРОИЗВОДСТВО";
    graphics.drawText(header, {173, 65, 278, 51}, 22, creamText, 0, false);
    graphics.drawIcon(13, {816, 78, 27, 27}, goldText);
    graphics.drawText(std::to_string(shown.credits), {852, 67, 180, 48}, 25, goldText, 1, false);

    for (int k = 0; k < 32; ++k) {
        // Distance of lamp k behind the running head. The remainder of a negative number is
        // negative in C++, hence the second step: phase 3 and k = 5 give -2, then 30. Head and
        // tail together are five lamps, fading from 255 to 103 in steps of 38.
        const int c = ((phase - k) % 32 + 32) % 32;
        const uint32_t rgb = c < 5 ? (starport ? 0x50FF85 : 0xFF393C) : (starport ? 0x214937 : 0x522333);
        graphics.fillRect({static_cast<float>(506 + 7 * k), 72, 5, 4}, rgb, c <= 4 ? 255 - 38 * c : 200);
    }

    // The pattern advances every four phases, or 340 ms, and leaves exactly one of the three lamps
    // dark.
    for (int j = 0; j < 3; ++j)
        drawStatusLed(graphics, static_cast<float>(1078 + 15 * j), 96, 0x68FFAF, ((phase >> 2) + j) % 3 != 0);
    drawStatusLed(graphics, 1112, 160, starport ? 0x65FF9A : 0xFF4333, phase % 12 < 8);
    if (starport) {
        for (int k = 0; k < 6; ++k)
            graphics.fillRect({1104, static_cast<float>(191 + 16 * k), 24, 5}, ((phase / 3) + k) % 6 < 4 ? 0x61FF86 : 0x16412C,
                              255);
    }

    for (int i = 0; i < buildCellCount; ++i) {
        const SDL_FRect cell = buildCellRect(i);
        // Cells past the end of the list are drawn as empty slots, except at the starport, where
        // the dark screen painted earlier shows through.
        if (static_cast<size_t>(i) >= options.size()) {
            if (!starport) {
                graphics.fillRect(cell, emptyCellFill, 255);
                graphics.outlineRect(cell, emptyCellEdge, 1);
            }
            continue;
        }
        const int option = options[static_cast<size_t>(i)];
        const bool chosen = i == selected;
        graphics.fillRect(cell, cellFill, 255);
        const SDL_FRect picture{cell.x + 3, cell.y + 2, 153, 72};
        // The upgrade entry has no product picture of its own and takes the icon of the upgrade
        // order key.
        if (option == upgradeItem) {
            graphics.fillRect(picture, 0x444968, 255);
            graphics.drawIcon(15, {cell.x + 53, cell.y + 8, 54, 54}, goldText);
        } else {
            drawItemPicture(graphics, option, picture, shown.playerHouse);
        }
        if (starport && option < unitTypeCount) {
            const int stock = shown.starportStock[static_cast<size_t>(option)];
            // The sold out shade goes over the picture but before the badge, so the count stays
            // bright.
            if (stock == 0) graphics.fillRect(picture, cellFill, 155);
            graphics.fillRect({cell.x + 119, cell.y + 4, 34, 21}, 0x081613, 232);
            graphics.drawText("×" + std::to_string(stock), {cell.x + 119, cell.y + 4, 34, 21}, 15,
                              stock != 0 ? stockGreen : shortOfCredits, 0.5f, false);
        }
        const uint32_t bar = chosen ? (starport ? 0x0E3C2A : 0x41080C) : 0x12182B;
        graphics.fillRect({cell.x + 3, cell.y + 74, 153, 18}, bar, 255);
        graphics.drawText(shown.campaign->itemStats(option).name, {cell.x + 3, cell.y + 73, 153, 19}, 14,
                          chosen ? selectedName : creamText, 0.5f, false);
        if (chosen) {
            // The frame flashes to its light colour for the last three of every ten phases.
            const uint32_t edge = phase % 10 < 7 ? (starport ? 0x43F38C : 0xFF4037) : (starport ? 0xB1FFBC : 0xFF9B54);
            graphics.outlineRect(cell, edge, 3);
            graphics.outlineRect({cell.x + 3, cell.y + 3, 153, 88}, 0xFFD69A, 1);
        }
    }

    if (starport) {
        if (item < 0) {
            graphics.drawPortrait(structureItem(Starport), detailPortraitRect);
            graphics.drawText("АЭРОПОРТ", detailTitleRect, 22, creamText, 0.5f, false);
            graphics.drawText("ВЫБЕРИТЕ ТЕХНИКУ", {670, 442, 395, 40}, 20, goldText, 0.5f, false);
            graphics.drawText("ПРОЧНОСТЬ", {670, 482, 395, 40}, 15, creamText, 0.5f, false);
            graphics.drawText(std::to_string(s.hp) + " / " + std::to_string(own.maxHp), {670, 522, 395, 40}, 20, healthGreen,
                              0.5f, false);
            // Drawn here because the return below skips the shared back key at the end of the
            // function.
            drawButton(consoleKeyRect(consoleBackRect, training), "НАЗАД", 19, 0, KeycapStyle::Normal, false);
        }
        for (const TransportMission& m : shown.transports) {
            if (isStarportDelivery(m, structure))
                graphics.drawText(starportDeliveryText(m), {148, 436, 481, 51}, 18, stockGreen, 0.5f, false);
        }
        // The return waits until after the loop so that deliveries under way are shown with or
        // without a selection. No statistics or order key follow.
        if (item < 0) return;
    }

    if (informationPage) {
        // Covers the empty grid cells that the loop above has just drawn.
        graphics.fillRect({148, 134, 481, 478}, 0x111526, 255);
        graphics.drawText(infoPageCaption(shown, s), {155, 166, 465, 52}, 23, goldText, 0.5f, false);
        // Scales the height by the footprint so that the picture isn't distorted: 3 by 2 cells
        // give 200 pixels. The lower bound on the width prevents a division by zero.
        const float height = 300.0f * static_cast<float>(own.height) / static_cast<float>(std::max(own.width, 1));
        graphics.drawProductIcon(structureItem(s.type), {238, 237, 300, height}, shown.playerHouse, 0);
        if (s.repairing) graphics.drawText("ИДЁТ РЕМОНТ", {155, 551, 465, 42}, 18, 0x78EDB4, 0.5f, false);
    }

    if (item >= 0) {
        const bool upgrade = item == upgradeItem;
        // For an upgrade the details show what it unlocks. The offer can be negative, so each
        // later use of shownItem is guarded.
        const int shownItem = upgrade ? shown.upgradeOffer(s) : item;
        const ItemStats& stats = shown.campaign->itemStats(item);
        if (shownItem >= 0) {
            drawItemPicture(graphics, shownItem, detailPortraitRect, shown.playerHouse);
            // The scan line moves one pixel every 14 ms from y = 135 to 354, which keeps its two
            // pixels inside the portrait box.
            const auto scan = static_cast<float>((frameTicks / 14) % 220 + 135);
            graphics.fillRect({677, scan, 384, 2}, 0xD0FFFF, 32);
        }
        const std::string title = upgrade ? (shownItem >= 0 ? "ОТКРОЕТСЯ • " + shown.campaign->itemStats(shownItem).name
                                                            : stats.name)
                                          : stats.name;
        graphics.drawText(title, detailTitleRect, 22, creamText, 0.5f, false);

        // From mission 5 an offered factory shows the footprint, power and strength of item 31,
        // while title and price remain those of item 30. The information page is excluded because
        // it describes the structure that already stands.
        const bool biggerFactory = item == factoryItem && !informationPage && shown.mission >= 5;
        const ItemStats& footprint = biggerFactory ? shown.campaign->itemStats(upgradedFactoryItem) : stats;
        if (isStructureItemId(item)) {
            for (int i = 0; i < footprint.height; ++i) {
                for (int j = 0; j < footprint.width; ++j) {
                    // Centres the grid of 6 pixel squares, spaced 7 apart, on the point (696,
                    // 547), level with the footprint caption.
                    const float x = (static_cast<float>(j) - static_cast<float>(footprint.width) / 2) * 7 + 696;
                    const float y = (static_cast<float>(i) - static_cast<float>(footprint.height) / 2) * 7 + 547;
                    graphics.fillRect({x, y, 6, 6}, footprintBlue, 255);
                }
            }
            const int cells = footprint.width * footprint.height;
            graphics.drawText("ПЛОЩАДЬ", {719, 532, 133, 29}, 15, creamText, 0, false);
            graphics.drawText(std::to_string(cells) + cellCountWord(cells), {847, 532, 130, 29}, 15, footprintBlue, 0.5f,
                              false);
            graphics.drawText(std::to_string(footprint.width) + " × " + std::to_string(footprint.height),
                              {975, 532, 83, 29}, 19, footprintBlue, 1, false);
        }

        const int price = shown.itemPrice(structure, item);
        const uint32_t priceColour = shown.credits < price ? shortOfCredits : goldText;
        // Must be tested first: the item here is the structure's own, so the structure branch
        // below would otherwise show its price instead of its current state.
        if (informationPage) {
            drawStatRow(graphics, rows, 0, 13, "КРЕДИТЫ", shown.credits, 2500, goldText);
            drawStatRow(graphics, rows, 1, 14, "ЭНЕРГИЯ", consolePowerShown(footprint, s.hp, true), 100, powerBlue);
            drawStatRow(graphics, rows, 2, 0, "ПРОЧНОСТЬ", s.hp, own.maxHp, healthGreen);
        } else if (upgrade) {
            const int offerCost = shownItem >= 0 ? shown.campaign->itemStats(shownItem).cost : 0;
            const int offerHp = shownItem >= 0 ? shown.campaign->itemStats(shownItem).maxHp : 0;
            drawStatRow(graphics, rows, 0, 13, "УЛУЧШЕНИЕ", price, 1000, priceColour);
            drawStatRow(graphics, rows, 1, 13, "ЗАКАЗ", offerCost, 1000, powerBlue);
            drawStatRow(graphics, rows, 2, 0, "ПРОЧНОСТЬ", offerHp, 300, healthGreen);
        } else if (isStructureItemId(item)) {
            drawStatRow(graphics, rows, 0, 13, "ЦЕНА", price, 1000, priceColour);
            // The zero hp is a placeholder; with the page flag false the rated power is returned
            // before hp matters.
            drawStatRow(graphics, rows, 1, 14, "ЭНЕРГИЯ", consolePowerShown(footprint, 0, false), 100, powerBlue);
            drawStatRow(graphics, rows, 2, 0, "ПРОЧНОСТЬ", footprint.maxHp, 2000, healthGreen);
        } else {
            drawStatRow(graphics, rows, 0, 13, "ЦЕНА", price, 1000, priceColour);
            drawStatRow(graphics, rows, 1, 5, "УРОН", stats.damage, 120, damageOrange);
            drawStatRow(graphics, rows, 2, 0, "ПРОЧНОСТЬ", footprint.maxHp, 2000, healthGreen);
        }
    }

    drawButton(consoleKeyRect(consoleBackRect, training), "НАЗАД", 19, 0, KeycapStyle::Normal, false);
    // An information page has nothing to order. Elsewhere the item may still be -1, and
    // consoleOrderKey then returns a disabled key.
    if (!informationPage) {
        const OrderKey order = consoleOrderKey(shown, structure, item);
        drawButton(consoleKeyRect(consoleOrderRect, training), order.label, 19, order.icon, KeycapStyle::Primary, order.disabled);
    }
}

}  // namespace zerl
