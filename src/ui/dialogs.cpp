/*
 * Paints the password entry, the confirmation dialog and the save-load list, after small functions
 * without side effects have worked out their texts and row looks. The App methods pass their
 * current state to these functions on each call and draw the result, so no look is stored between
 * frames. The confirmation warning depends on the screen underneath, which is found by walking
 * back through the remembered previous screens. Highlighting tests the pointer against the same
 * rectangles that the rows and delete keys are drawn with.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr const char* lostProgress = "Несохранённый прогресс будет потерян.";

// Clamps the house read from a save before it indexes the three-entry tables of colours, pictures
// and names: 7 becomes 2 and -3 becomes 0.
size_t houseSlot(int house) { return static_cast<size_t>(std::clamp(house, 0, 2)); }

}  // namespace

std::string passwordKeyLabel(int j) {
    if (j == passwordEraseKey) return "<";
    // Needs j from 0 to 25 once the erase key is handled; 2 gives "C".
    return std::string(1, static_cast<char>('A' + j));
}

std::string passwordBoxText(const std::string& input, int i) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (i < 0 || static_cast<size_t>(i) >= input.size()) return "_";
    return std::string(1, input[static_cast<size_t>(i)]);
}

ConfirmText confirmDialogText(ConfirmAction action, bool quitPrompt, bool overBattle, int selectedSlot) {
    // Slots are counted from 0 inside and from 1 on screen.
    const std::string slot = "   /   СЛОТ " + std::to_string(selectedSlot + 1);
    // Each case returns, so the quit text below is reached for the quit prompt or for an action
    // value that matches no case.
    if (!quitPrompt) {
        switch (action) {
            case ConfirmAction::Overwrite:
                return {"ПЕРЕЗАПИСАТЬ" + slot, "ЗАПИСАТЬ", "Предыдущее сохранение будет заменено."};
            case ConfirmAction::Load:
                return {"ЗАГРУЗИТЬ" + slot, "ЗАГРУЗИТЬ", lostProgress};
            case ConfirmAction::Delete:
                return {"УДАЛИТЬ" + slot, "УДАЛИТЬ", "Восстановить сохранение будет нельзя."};
            case ConfirmAction::Restart:
                return {"НАЧАТЬ МИССИЮ СНАЧАЛА?", "ЗАНОВО", lostProgress};
            case ConfirmAction::MainMenu:
                return {"ВЫЙТИ В ГЛАВНОЕ МЕНЮ?", "В МЕНЮ", lostProgress};
        }
    }
    return {"ВЫЙТИ ИЗ ИГРЫ?", "ВЫЙТИ", overBattle ? lostProgress : "Закрыть игру и вернуться на рабочий стол?"};
}

ScreenState screenUnderDialog(ScreenState screen, ScreenState beforeConfirm, ScreenState beforeSaveLoad,
                              ScreenState beforePassword) {
    // The order follows how dialogs stack, because each step may yield the screen the next one
    // tests. Confirm over SaveLoad over Pause resolves to SaveLoad and then to Pause; in reverse
    // order the walk would stop at SaveLoad. A remembered screen is used just when its dialog is
    // met, so leftover values do no harm.
    if (screen == ScreenState::Confirm) screen = beforeConfirm;
    if (screen == ScreenState::SaveLoad) screen = beforeSaveLoad;
    if (screen == ScreenState::Password) screen = beforePassword;
    return screen;
}

bool isBattleSideScreen(ScreenState s) {
    return s == ScreenState::Battle || s == ScreenState::BuildConsole || s == ScreenState::Pause ||
           s == ScreenState::Objectives;
}

SlotRowLook slotRowLook(const SaveSlot& slot, int index, bool saveMode, int selectedSlot, float pointerX,
                        float pointerY) {
    SlotRowLook look;
    // A damaged save can't be loaded, but it can be overwritten, and like a valid one it offers a
    // delete key.
    look.usable = slot.state == SlotState::Valid || saveMode;
    look.hasDeleteKey = slot.state != SlotState::Empty;
    // The delete key lies within the row, so its area is taken out; otherwise row and key would
    // both seem to be the target.
    look.hovered = hits(saveSlotRect(index), pointerX, pointerY) &&
                   !(look.hasDeleteKey && hits(slotDeleteRect(index), pointerX, pointerY));
    // Keyboard selection shows while the pointer is away.
    const bool pointerAway = pointerX < 0 || pointerY < 0;
    const bool lit = look.hovered || (index == selectedSlot && pointerAway);
    // A row that can't be used stays dark even under the pointer, though hovered is still
    // reported.
    look.keycap = look.usable && lit ? KeycapStyle::Hover : KeycapStyle::Dark;
    switch (slot.state) {
        case SlotState::Valid:
            look.rgb = slotHouseColors[houseSlot(slot.house)];
            break;
        case SlotState::Unreadable:
            look.rgb = 0xFF785C;
            break;
        case SlotState::Empty:
            look.rgb = saveMode ? goldText : 0x888D99;
            break;
    }
    return look;
}

std::string twoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string formatPlayTime(uint64_t ticks) {
    // At 20 ticks a second an hour has 72000 ticks and a minute 1200. For 6140 ticks this gives 0
    // hours, 5 minutes and 307 % 60 = 7 seconds. Hours don't wrap, so 100 hours take three digits.
    const auto hours = static_cast<unsigned>(ticks / 72000);
    const auto minutes = static_cast<unsigned>(ticks / 1200 % 60);
    const auto seconds = static_cast<unsigned>(ticks / 20 % 60);
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

void App::drawPasswordScreen() {
    graphics.fillRect({0, 0, 1280, 720}, 0x100C10, 235);
    graphics.drawText("ВВЕСТИ ПАРОЛЬ", {0, 64, 1280, 68}, 37, goldText, 0.5f, false);
    graphics.drawShadedKeycap(passwordFieldRect, true);
    // Draws a fixed number of boxes whatever the input length; untyped places show the underscore,
    // and letters past the tenth would not appear.
    for (int i = 0; i < passwordLength; ++i)
        graphics.drawText(passwordBoxText(passwordInput, i), passwordBoxRect(i), 39, creamText, 0.5f, false);
    for (int j = 0; j < passwordKeyCount; ++j)
        drawButton(passwordKeyRect(j), passwordKeyLabel(j), 29, 0, KeycapStyle::Normal, false);
    drawButton(passwordEnterRect, "ВВОД", 23, 0, KeycapStyle::Normal, false);
    drawButton(passwordBackRect, "НАЗАД", 23, 0, KeycapStyle::Normal, false);
}

void App::drawConfirmDialog() {
    // The current screen may be the dialog itself, so the one below it decides whether quitting
    // warns of lost progress.
    const ScreenState under = screenUnderDialog(screen, screenBeforeConfirm, screenBeforeSaveLoad, screenBeforePassword);
    const ConfirmText text = confirmDialogText(pendingAction, quitPromptOpen, isBattleSideScreen(under), selectedSlot);
    fillScreen(0x040913, 195);
    graphics.drawKeycap(confirmPanelRect, KeycapStyle::Dark);
    graphics.drawText(text.title, {386, 271, 508, 53}, 23, goldText, 0.5f, false);
    graphics.drawText(text.message, {386, 326, 508, 40}, 17, creamText, 0.5f, false);
    drawButton(confirmNoRect, "ОТМЕНА", 17, 6, KeycapStyle::Normal, false);
    drawButton(confirmYesRect, text.confirmLabel, 17, 0, KeycapStyle::Primary, false);
}

void App::drawSaveLoadScreen() {
    fillScreen(0x040913, 180);
    graphics.drawArt("pause", {320, 58, 640, 604}, 1);
    graphics.drawText(saveMode ? "СОХРАНЕНИЕ" : "ЗАГРУЗКА", {370, 90, 540, 49}, 31, creamText, 0.5f, false);
    graphics.drawText(saveMode ? "ВЫБЕРИТЕ СЛОТ" : "ВЫБЕРИТЕ СОХРАНЕНИЕ", {390, 140, 500, 33}, 15, goldText, 0.5f,
                      false);
    graphics.fillRect({362, 181, 556, 357}, 0x141B25, 255);
    // Asked once before the loop; the matching row gets a short gold bar under its number,
    // provided its save is valid.
    const int newest = saves.newest();
    for (int i = 0; i < saveSlotCount; ++i) {
        const SaveSlot& slot = saves.slots[static_cast<size_t>(i)];
        const SlotRowLook look = slotRowLook(slot, i, saveMode, selectedSlot, pointerX, pointerY);
        const float y = saveSlotRect(i).y;
        const uint32_t c = look.rgb;
        graphics.drawKeycap(saveSlotRect(i), look.keycap);
        graphics.drawText("0" + std::to_string(i + 1), {374, y, 49, 104}, 19, c, 0.5f, false);
        graphics.fillRect({423, y + 19, 2, 66}, c, 180);
        if (slot.state == SlotState::Valid) {
            const size_t house = houseSlot(slot.house);
            graphics.drawArt(housePictures[house], {437, y + 15, 78, 74}, 1);
            graphics.drawText(std::string(housePluralNames[house]) + "    /    МИССИЯ  " + std::to_string(slot.mission),
                              {528, y + 10, 320, 28}, 17, c, 0, false);
            graphics.drawIcon(13, {528, y + 43, 19, 19}, goldText);
            graphics.drawText(std::to_string(slot.credits), {554, y + 38, 103, 29}, 16, creamText, 0, false);
            // The tick is signed, so a negative one is raised to 0 first; the cast would otherwise
            // make it an enormous time.
            graphics.drawText("В БОЮ  " + formatPlayTime(static_cast<uint64_t>(std::max(slot.tick, 0))),
                              {654, y + 38, 190, 29}, 14, creamText, 1, false);
            graphics.drawText(slot.dateText, {528, y + 66, 151, 25}, 12, 0xBEC5CE, 0, false);
            graphics.drawText("ВСЕГО  " + formatPlayTime(slot.totalTicks), {677, y + 66, 167, 25}, 14, goldText, 1,
                              false);
            if (i == newest) graphics.fillRect({376, y + 70, 43, 3}, goldText, 255);
        } else {
            // Two states remain here, empty and unreadable, and one flag picks both icon and text.
            const bool empty = slot.state == SlotState::Empty;
            graphics.drawIcon(empty ? 17 : 6, {459, y + 36, 32, 32}, c);
            graphics.drawText(empty ? "СВОБОДНЫЙ СЛОТ" : "ФАЙЛ ПОВРЕЖДЁН", {528, y, 315, 104}, 18, c, 0, false);
        }
        // Painted last so that the key lies on top of its row.
        if (look.hasDeleteKey) drawButton(slotDeleteRect(i), "", 17, 19, KeycapStyle::Normal, false);
    }
    drawButton(saveLoadBackRect, "НАЗАД", 19, 11, KeycapStyle::Normal, false);
}

}  // namespace zerl
