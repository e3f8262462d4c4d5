/*
 * Turns the game's state into the texts, icons and colours of the battle screen. Small functions
 * read a const Game and return what one key or readout shows, and drawBattleScreen passes their
 * results to graphics. Each draw first places the radar and finds the map cell under the pointer,
 * then paints the battlefield, the top bar over it, and last the info panel and the radar. The
 * radar rectangles and the flag that says whether this screen draws the pointer are kept in App.
 */
#include "ui/battle_hud.h"

#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "ui/radar.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr uint32_t repairingGreen = 0x86EF81;
constexpr uint32_t progressGreen = 0x92DB67;
constexpr uint32_t deficitIconTint = 0xFF7654;
constexpr uint32_t deficitText = 0xFF6540;
constexpr uint32_t warningText = 0xFF9560;
constexpr uint32_t warningNote = 0xFFBC80;
// The first charge after placing a palace.
constexpr int firstPalaceCharge = 48;

// Relies on structure items having consecutive ids, so two comparisons cover them all.
bool isStructureItemId(int item) { return item >= structureItem(0) && item <= structureItem(structureTypeCount - 1); }

// Plural name of a playable house; empty for the others.
const char* housePluralName(int house) {
    return house >= 0 && house < 3 ? housePluralNames[static_cast<size_t>(house)] : "";
}

// The type is compared only after isStructure has settled whether the entity is a structure or a
// unit; isHarvester below does the same.
bool isPalace(const Entity& e) { return e.isStructure && e.type == Palace; }
bool isHarvester(const Entity& e) { return !e.isStructure && e.type == Harvester; }

std::string healthText(const Game& game, const Entity& e) {
    const int maxHp = game.statsOf(e).maxHp;
    // Hit points below zero are shown as 0 and those above the maximum as the maximum.
    return std::to_string(std::clamp(e.hp, 0, maxHp)) + " / " + std::to_string(maxHp);
}

// The palace weapon's name by the owner's house.
std::string palaceWeaponName(int house) {
    switch (house) {
        case Calverin:
            return "СОДРИНЫ";
        case Ilvex:
            return "ЛАЗУТЧИК";
        default:
            return "КОПЬЁ РОКА";
    }
}

}  // namespace

// The camera position lies at x = 640 and halfway down viewHeight + 56, so with a height of 720
// the screen point (640, 388) gives the camera's own cell. floor, not a plain cast, is needed for
// negative results: -0.5 must become cell -1, outside the map, and not cell 0. zoom must not be
// zero.
Cell pointerCell(float pointerX, float pointerY, float cameraX, float cameraY, float zoom, float viewHeight) {
    return {static_cast<int32_t>(std::floor((pointerX - 640) / zoom + cameraX)),
            static_cast<int32_t>(std::floor((pointerY - (viewHeight + 56) * 0.5f) / zoom + cameraY))};
}

ProductionKey productionKey(const Game& game) {
    ProductionKey key;
    const int structure = game.buildPanelStructure();
    // With no valid panel structure or no job, the key keeps its defaults, whose progress of -1
    // means that no bar is drawn.
    if (!game.isValidEntity(structure)) return key;
    const ProductionJob& job = game.entities[static_cast<size_t>(structure)].job;
    if (job.item < 0) return key;
    const bool awaitsPlacement = isStructureItemId(job.item) && job.remaining == 0;
    // Lack of credits takes precedence in the label only; primary below depends on awaitsPlacement
    // alone.
    if (job.waitingForCredits) {
        key.label = "НЕТ КРЕДИТОВ";
    } else if (awaitsPlacement) {
        key.label = "УСТАНОВКА";
    } else {
        key.label = game.campaign->itemStats(job.item).name;
    }
    key.px = 16;
    key.primary = awaitsPlacement;
    // With 30 of 120 remaining the share is 0.75. The max keeps a job with a total of 0 from
    // dividing by zero.
    key.progress = 1 - static_cast<float>(job.remaining) / static_cast<float>(std::max(job.total, 1));
    return key;
}

int palaceChargePercent(const Game& game, const Entity& palace) {
    // The first charge is recognised by readyTick lying exactly firstPalaceCharge after builtTick;
    // any other readyTick is measured against the recharge time. A palace built at tick 100 and
    // ready at 148 has 36 ticks left at tick 112, which gives 12 * 100 / 48 = 25.
    const int full = palace.readyTick == palace.builtTick + firstPalaceCharge ? firstPalaceCharge : palace.palaceRechargeTicks();
    // Clamping to 0..full keeps the result within 0..100.
    const int left = std::min(std::max(palace.readyTick - game.tick, 0), full);
    return (full - left) * 100 / full;
}

// The order of the tests is the priority of the states, as several can hold at once. Health is the
// fallback when nothing above it applies.
std::string selectionStatusText(const Game& game, const Entity& e) {
    if (e.carried) return "В ПОЛЁТЕ";
    if (e.awaitingTransport) return "ЖДЁТ ТРАНСПОРТ";
    if (e.specialCountdown > 0) return !e.isStructure && e.type == Devastator ? "САМОПОДРЫВ" : "РАЗВЁРТЫВАНИЕ";
    if (e.leader >= 0) return "В КОЛОННЕ";
    if (isPalace(e) && e.readyTick > game.tick) return "ЗАРЯД  " + std::to_string(palaceChargePercent(game, e)) + " %";
    if (e.repairing && game.credits == 0) return "НЕТ КРЕДИТОВ";
    if (e.repairFacility >= 0 && !e.repairing) {
        // The unit is on its way while it is more than one cell from the facility's footprint.
        // Once it is near, or if the facility's index is no longer valid, it is shown as waiting.
        if (game.isValidEntity(e.repairFacility) &&
            game.footprintDistance(e.cell(), game.entities[static_cast<size_t>(e.repairFacility)]) > 1)
            return "К МАСТЕРСКОЙ";
        return "ОЖИДАНИЕ";
    }
    // A harvester bound to a repair facility falls through to its health, which matters more there
    // than its load.
    if (isHarvester(e) && e.repairFacility < 0) return "СПАЙС  " + std::to_string(e.spiceLoad) + " %";
    return healthText(game, e);
}

// Like the status text, this takes the first state that matches, so cancelling a countdown comes
// before leaving a column, and that before stopping a repair. An entity docked for anything but
// repair has no action.
std::string selectionActionLabel(const Game& game, const Entity& e) {
    if (e.carried || e.awaitingTransport || (e.dockedIn >= 0 && e.repairFacility < 0)) return {};
    if (e.specialCountdown > 0) return "ОТМЕНИТЬ";
    if (e.leader >= 0) return "ОТЦЕПИТЬ";
    if (e.repairFacility >= 0) return "СТОП РЕМОНТ";
    if (!e.isStructure) {
        if (e.type == Harvester) return e.returning ? "ДОБЫВАТЬ" : "НА ЗАВОД";
        return e.holding ? "СНЯТЬ ПОСТ" : "ДЕРЖАТЬ";
    }
    // A charged palace offers its weapon even when damaged; repair is offered only while it is
    // still charging.
    if (isPalace(e) && game.tick >= e.readyTick) return palaceWeaponName(e.house);
    if (e.type == Wall || e.hp >= game.statsOf(e).maxHp) return {};
    return e.repairing ? "СТОП РЕМОНТ" : "РЕМОНТ";
}

int selectionActionIcon(const Entity& e) { return e.isStructure && !e.repairing && e.type != Palace ? 15 : 0; }

// Only a surplus needs a sign added: 0 stays "0", and to_string writes the minus of a deficit.
std::string powerText(int balance) { return (balance > 0 ? "+" : "") + std::to_string(balance); }

std::string creditsText(const Game& game) {
    std::string text = std::to_string(game.displayedCredits());
    if (game.creditQuota != 0) text += " / " + std::to_string(game.creditQuota);
    return text;
}

bool storageWarning(const Game& game) { return game.silosFull && game.credits >= game.storageCapacity(); }

void App::drawBattleScreen(float alpha) {
    const float height = viewHeight();
    radarRect = radarRectFor(height);
    radarFrame = radarFrameFor(height);

    // The hover test reads radarFrame, so the frame must be set for the current height first.
    const bool hoverable = !quitPromptOpen && screen == ScreenState::Battle && pointerY >= topBarHeight &&
                           !hits(radarFrame, pointerX, pointerY) && !hits(infoPanelRect(game), pointerX, pointerY);
    const Cell hover = hoverable ? pointerCell(pointerX, pointerY, cameraX, cameraY, zoom, height) : noCell;
    pointerDrawnByScreen = hoverable && game.isInMap(hover) && !game.placementPending();

    graphics.drawBattlefield(game, cameraX, cameraY, zoom, hover, alpha, height, {pointerX, pointerY});
    graphics.drawArt("panel", topBarRect, 1, 0);

    const bool hasSelection = game.isValidEntity(game.selected);
    drawButton(topBarMenuRect, "МЕНЮ", 16, 4, KeycapStyle::Normal, false);

    const ProductionKey production = productionKey(game);
    drawButton(topBarBuildRect, production.label, production.px, 5, production.primary ? KeycapStyle::Primary : KeycapStyle::Normal,
               false);
    if (production.progress >= 0) {
        SDL_FRect bar = productionBarRect;
        // The bar is cut to the finished share: at 0.75 it is 121.5 of 162 wide.
        bar.w = production.progress * productionBarRect.w;
        graphics.fillRect(bar, progressGreen, 255);
    }

    drawButton(topBarCancelRect, "ОТМЕНА", 15, 0, KeycapStyle::Normal, !hasSelection);
    drawButton(topBarMissionRect, "МИССИЯ " + std::to_string(game.mission), 15, 16, KeycapStyle::Normal, false);

    // Stays null without a valid selection, so the code below must test it before use.
    const Entity* selection = hasSelection ? &game.entities[static_cast<size_t>(game.selected)] : nullptr;
    const std::string action = selection ? selectionActionLabel(game, *selection) : std::string();
    if (action.empty()) {
        drawButton(topBarActionRect, "ДЕЙСТВИЕ", 15, 0, KeycapStyle::Normal, true);
    } else {
        // An action label exists only for a valid selection, so this never compares against an
        // empty one. The key is lit while this palace is choosing its target.
        const bool armed = game.palaceTargeting == game.selected;
        drawButton(topBarActionRect, action, 15, selectionActionIcon(*selection), armed ? KeycapStyle::Primary : KeycapStyle::Normal,
                   false);
    }

    if (!selection) {
        graphics.drawText(housePluralName(game.playerHouse), selectionHouseRect, 18, goldText, 0, false);
    } else {
        graphics.drawText(game.statsOf(*selection).name, selectionNameRect, 17, goldText, 0, false);
        graphics.drawText(selectionStatusText(game, *selection), selectionStatusRect, 15,
                          selection->repairing ? repairingGreen : creamText, 0, false);
    }

    const PowerBalance power = game.powerBalance();
    const int balance = power.produced - power.consumed;
    graphics.drawIcon(14, powerIconRect, balance < 0 ? deficitIconTint : goldText);
    graphics.drawText(powerText(balance), powerTextRect, 20, balance < 0 ? deficitText : creamText, 0.5f, false);

    graphics.drawIcon(13, creditsIconRect, goldText);
    const bool warning = storageWarning(game);
    // The warning moves the credits into a lower box of half the height, which leaves room for the
    // note under them.
    graphics.drawText(creditsText(game), warning ? creditsWarningTextRect : creditsTextRect, 21,
                      warning ? warningText : creamText, 1, false);
    if (warning) graphics.drawText("НУЖНО ХРАНИЛИЩЕ", storageWarningRect, 13, warningNote, 1, false);

    graphics.drawInfoPanel(game, hoverable ? cellAtScreen(pointerX, pointerY) : noCell);
    drawRadar();
}

}  // namespace zerl
