/*
 * Turns battle clicks into orders and their sounds. A screen point is first resolved to a cell,
 * with the picture of a moving unit taking precedence over the ground below it. The cell then goes
 * to commandAt, and comparing the selection before and after that call decides which sound
 * answers. A right click instead backs out of targeting, a unit or a placement, or repeats a
 * structure's last order.
 */
#include "app/app.h"

#include <cmath>

#include "app/hit_rects.h"
#include "app/order_sounds.h"

namespace zerl {

Cell App::cellAtScreen(float x, float y) const {
    const float z = zoom;
    const float centreY = viewCentreY();
    const float ox = std::roundf(640 - cameraX * z);
    const float oy = std::roundf(centreY - cameraY * z);
    // Screen x 640 shows cameraX: at zoom 104 with cameraX 10, x = 744 gives 1 + 10, cell 11. A
    // plain cast would round points just left of cell 0 into it; floor gives -1.
    const Cell under{static_cast<int32_t>(std::floor((x - 640) / z + cameraX)),
                     static_cast<int32_t>(std::floor((y - centreY) / z + cameraY))};
    Cell answer = under;
    // A unit between two cells is drawn away from its own cell; a click on
    // its picture means the unit.
    for (size_t i = game.entities.size(); i-- > 0;) {
        // Indices run downwards, so where pictures overlap the highest index answers; a worm alone
        // lets the search go on.
        const Entity& e = game.entities[i];
        if (!e.isAlive() || !e.isFree() || (!e.isStructure && e.type == Ornithopter) || e.stepCountdown == 0) continue;
        if (!game.isCellRevealed(e.cell())) continue;
        const Float2 offset = e.drawOffset(0);
        const SDL_FRect square{(static_cast<float>(e.x) + offset.x) * z + ox, (static_cast<float>(e.y) + offset.y) * z + oy, z, z};
        if (!hits(square, x, y)) continue;
        if (e.isStructure || e.type != Sandworm) return e.cell();
        // A worm under the sand yields to whatever stands on the cell.
        if (game.entityAt(under, false) < 0) answer = e.cell();
    }
    return answer;
}

void App::commandAtCell(Cell cell, float alpha) {
    const int before = game.selected;
    const bool shift = (SDL_GetModState() & SDL_KMOD_SHIFT) != 0;  // Shift forces a capture
    game.commandAt(cell, alpha, shift);
    if (game.palaceTargeting >= 0 && game.palaceTargeting == game.selected) showTargetingPrompt();
    const int now = game.selected;
    if (now >= 0 && now != before && game.isValidEntity(now)) {
        const Entity& chosen = game.entities[static_cast<size_t>(now)];
        if (!chosen.isStructure) {
            audio.playEffect(selectionEffect(chosen.type));
            return;
        }
    }
    if (!game.isValidEntity(before)) return;
    const Entity& unit = game.entities[static_cast<size_t>(before)];
    if (unit.isStructure || (now >= 0 && now != before)) return;
    audio.playEffect(acknowledgementEffect(unit.type));
    const bool moving = unit.moveOrdered && unit.destination() == cell;
    const bool capturing = unit.forceCapture && unit.target >= 0;
    // The tone needs both a cleared selection and a unit whose own fields show the order was
    // taken.
    if (now < 0 && (moving || capturing)) audio.playClip(orderToneClip, orderToneSlot);
}

void App::rightClickInBattle() {
    if (!game.isValidEntity(game.selected)) return;
    Entity& e = game.entities[static_cast<size_t>(game.selected)];
    if (game.palaceTargeting == game.selected) {
        game.palaceTargeting = -1;
        message.clear();
        return;
    }
    if (!e.isStructure) {
        game.selected = -1;
        message.clear();
        return;
    }
    if (game.placementPending()) {
        game.selected = -1;  // the finished building stays in its producer
        return;
    }
    if (e.job.item >= 0) {
        showMessage("УЖЕ ЕСТЬ ЗАКАЗ");
        return;
    }
    const int item = e.lastItem;
    if (item < 0) return;
    const bool starport = e.type == Starport;
    if (game.repeatLastOrder()) {
        message.clear();
        audio.playClip(keyClickClip, clipSlot);
        return;
    }
    // The stock is indexed by unit type, so an item at or past unitTypeCount must not reach it.
    if (starport && item < unitTypeCount && game.starportStock[static_cast<size_t>(item)] == 0) {
        showMessage("НЕТ В НАЛИЧИИ");
    } else if (!showOrderRefusal(item)) {
        showMessage(starport ? "НЕДОСТАТОЧНО КРЕДИТОВ" : "ЗАКАЗ НЕДОСТУПЕН");
    }
}

}  // namespace zerl
