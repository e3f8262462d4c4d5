/*
 * Drives the build console and the action on the current selection. Opening the console settles
 * which structure is selected; moving through the list and ordering then work on that structure's
 * options, and an accepted order returns to the battle. game.selected is the state shared by these
 * steps, and opening the console may change it. Refused orders are explained by the most specific
 * reason found, with lack of credits as the last resort.
 */
#include "app/app.h"

#include <algorithm>

#include "app/order_sounds.h"
#include "sim/production.h"

namespace zerl {

namespace {

// The selection when it is a live entity, else none.
const Entity* selectedEntity(const Game& game) {
    if (!game.isValidEntity(game.selected)) return nullptr;
    return &game.entities[static_cast<size_t>(game.selected)];
}

// Rests on the numbering of the types: whatever lies below Palace counts, so a type added there
// changes the answer.
bool isWallOrSlab(const Entity& e) { return e.type < Palace || e.type == Wall; }

}  // namespace

void App::openBuildConsole(bool fromSelection) {
    const Entity* chosen = selectedEntity(game);
    // useSelectionAction toggles, so it is called only while the palace is not armed; a repeated
    // key press leaves the weapon armed.
    if (fromSelection && chosen && chosen->isStructure && chosen->type == Palace && chosen->house == game.playerHouse &&
        chosen->isAlive() && game.tick >= chosen->readyTick) {
        // The palace has no console: its key arms the weapon instead.
        if (game.palaceTargeting != game.selected) useSelectionAction();
        return;
    }
    if (fromSelection) {
        // The construction yard replaces the selection only when it offers nothing and is a unit,
        // a wall, a slab or no entity. Another structure without options stays selected.
        const bool noConsole = !chosen || !chosen->isStructure || isWallOrSlab(*chosen);
        if (game.buildOptions(game.selected).empty() && noConsole) game.selected = game.playerConstructionYard();
    } else {
        game.selected = game.buildPanelStructure();
        if (game.placementPending()) return;  // the finished building waits for its place
    }
    const Entity* e = selectedEntity(game);
    // Checked again because the lines above may have changed the selection, possibly to none or to
    // something that cannot open a console.
    if (!e || !e->isAlive() || e->house != game.playerHouse || !e->isStructure) return;
    const bool starport = e->type == Starport;
    if (starport) game.repriceStarport();
    screen = ScreenState::BuildConsole;
    // At a starport nothing is highlighted at first.
    buildSelection = starport ? -1 : 0;
    message.clear();
}

void App::refreshBuildMenu() {
    // Drawn once into the frame being prepared, so the console's art is
    // cached before the player first opens it.
    const int yard = game.playerConstructionYard();
    if (yard >= 0) drawBuildConsole(game, 0, yard);
}

void App::moveBuildSelection(int delta) {
    const int n = static_cast<int>(game.buildOptions(game.selected).size());
    // From -1 a step either way lands on item 0, since -1 + 1 is 0 and -2 is clamped to 0.
    if (n > 0) buildSelection = std::clamp(buildSelection + delta, 0, n - 1);
}

void App::orderBuildItem(int i) {
    const std::vector<ItemId> options = game.buildOptions(game.selected);
    // With no options every i returns here, before game.selected is used as an index.
    if (i < 0 || i >= static_cast<int>(options.size())) return;
    const ItemId item = options[static_cast<size_t>(i)];
    const Entity& e = game.entities[static_cast<size_t>(game.selected)];
    if (e.job.item >= 0) {
        showMessage("УЖЕ ЕСТЬ ЗАКАЗ");
        return;
    }
    // Tested before startProduction so that an empty stock is not reported as a lack of credits.
    if (e.type == Starport && item >= 0 && item < unitTypeCount && game.starportStock[static_cast<size_t>(item)] == 0) {
        showMessage("НЕТ В НАЛИЧИИ");
        return;
    }
    if (game.startProduction(game.selected, item)) {
        screen = ScreenState::Battle;
        return;
    }
    if (!showOrderRefusal(item)) showMessage("НЕДОСТАТОЧНО КРЕДИТОВ");
}

// Returns true once it has shown a limit message; false leaves the wording to the caller.
bool App::showOrderRefusal(int item) {
    switch (game.productionBlockReason(game.selected, item)) {
        case StructureLimit:
            showMessage("ДОСТИГНУТ ЛИМИТ ЗДАНИЙ");
            return true;
        case UnitLimit:
            showMessage("НА КАРТЕ НЕТ МЕСТ ДЛЯ ВОЙСК");
            return true;
        case AircraftLimit:
            showMessage("ДОСТИГНУТ ЛИМИТ АВИАЦИИ");
            return true;
        case HouseLimit:
            showMessage("ДОСТИГНУТ ЛИМИТ ВОЙСК ДОМА");
            return true;
        default:
            return false;
    }
}

// Tries palace targeting first, then hold. Only when neither applies does it explain why nothing
// happened, as with an empty harvester.
void App::useSelectionAction() {
    const Entity* e = selectedEntity(game);
    if (!e) return;
    if (screen == ScreenState::Battle && game.togglePalaceTargeting()) {
        if (game.palaceTargeting >= 0 && game.palaceTargeting == game.selected)
            showTargetingPrompt();
        else
            message.clear();
        return;
    }
    if (game.toggleHold()) {
        if (!e->isStructure) audio.playEffect(acknowledgementEffect(e->type));
        return;
    }
    if (!e->isStructure && e->type == Harvester) {
        showMessage(e->spiceLoad == 0 ? "ХАРВЕСТЕР ПУСТ" : "НУЖЕН ЗАВОД");
    } else if (game.credits == 0 && e->hp < game.statsOf(*e).maxHp) {
        showMessage("НЕДОСТАТОЧНО КРЕДИТОВ");  // repairs are paid as they go
    }
}

void App::showTargetingPrompt() {
    switch (game.playerHouse) {
        case Calverin:
            showMessage("ВЫБЕРИТЕ РАЙОН ВЫСАДКИ");
            break;
        case Ilvex:
            showMessage("УКАЖИТЕ ЗДАНИЕ ДЛЯ ДИВЕРСИИ");
            break;
        default:
            showMessage("УКАЖИТЕ ЦЕЛЬ НА КАРТЕ");
            break;
    }
}

}  // namespace zerl
