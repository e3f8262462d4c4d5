/*
 * Checks the dialogs laid over other screens: password entry, confirmation, the save list and the
 * quit prompt, together with the play time format. Tables of cases first pin down the functions
 * that choose texts, colours and the screen underneath. The DialogPixels tests then set the App's
 * fields by hand, draw either one dialog or a whole frame, and read back pixels at chosen points.
 * Because drawing takes its choices from those fields, they must be set before each draw.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/app_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;

// Ticks are divided down and fractions of a second dropped: 19 ticks still read 00:00:00, and 6140
// ticks are 307 seconds, or 00:05:07. An hour is 72000 ticks. Hours do not wrap into days and may
// grow to three digits, as in 100:00:00.
TEST(PlayTime, HoursMinutesAndSecondsAtTwentyTicksASecond) {
    struct Case {
        uint64_t ticks;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00:00"},         {19, "00:00:00"},        {20, "00:00:01"},
        {6140, "00:05:07"},      {71999, "00:59:59"},     {72000, "01:00:00"},
        {72000 * 100, "100:00:00"}, {72000 * 12 + 1200 * 34 + 20 * 56, "12:34:56"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatPlayTime(c.ticks), c.text) << c.ticks;
    EXPECT_EQ(twoDigits(0), "00");
    EXPECT_EQ(twoDigits(9), "09");
    EXPECT_EQ(twoDigits(10), "10");
    // Two digits are a minimum width, not a limit, and this is what lets long play times keep
    // their hundreds of hours.
    EXPECT_EQ(twoDigits(123), "123");
}

TEST(PasswordScreen, BoxesShowTheTypedLettersThenBlanks) {
    const std::string typed = "GOOD";
    std::string shown;
    // Boxes past the end of the typed text must be safe to ask for; they return an underscore, so
    // four letters in ten boxes leave six blanks.
    for (int i = 0; i < passwordLength; ++i) shown += passwordBoxText(typed, i);
    EXPECT_EQ(shown, "GOOD______");
    EXPECT_EQ(passwordBoxText("", 0), "_");
    EXPECT_EQ(passwordBoxText("GOODORACLE", 9), "E");
    EXPECT_EQ(passwordKeyLabel(0), "A");
    EXPECT_EQ(passwordKeyLabel(25), "Z");
    EXPECT_EQ(passwordKeyLabel(passwordEraseKey), "<");
    // The boxes stay inside the field.
    EXPECT_GE(passwordBoxRect(0).x, passwordFieldRect.x);
    // The right edge of the last box is compared with the right edge of the field, so a change to
    // box width, spacing or field size that makes them spill over fails here.
    EXPECT_LE(passwordBoxRect(9).x + passwordBoxRect(9).w, passwordFieldRect.x + passwordFieldRect.w);
}

TEST(ConfirmDialog, TextsByActionAndTheQuitPrompt) {
    const std::string lost = "Несохранённый прогресс будет потерян.";
    struct Case {
        const char* name;
        ConfirmAction action;
        // Tells whether a battle would be lost by quitting. In the quit cases it changes the
        // message alone; title and key label stay the same.
        bool quit;
        bool overBattle;
        ConfirmText text;
    };
    const Case cases[] = {
        {"overwrite", ConfirmAction::Overwrite, false, true,
         {"ПЕРЕЗАПИСАТЬ   /   СЛОТ 2", "ЗАПИСАТЬ", "Предыдущее сохранение будет заменено."}},
        {"load", ConfirmAction::Load, false, true, {"ЗАГРУЗИТЬ   /   СЛОТ 2", "ЗАГРУЗИТЬ", lost}},
        {"delete from the title", ConfirmAction::Delete, false, false,
         {"УДАЛИТЬ   /   СЛОТ 2", "УДАЛИТЬ", "Восстановить сохранение будет нельзя."}},
        {"restart", ConfirmAction::Restart, false, true, {"НАЧАТЬ МИССИЮ СНАЧАЛА?", "ЗАНОВО", lost}},
        {"main menu", ConfirmAction::MainMenu, false, true, {"ВЫЙТИ В ГЛАВНОЕ МЕНЮ?", "В МЕНЮ", lost}},
        // The quit prompt wins over any pending action.
        {"quit over a battle", ConfirmAction::Overwrite, true, true, {"ВЫЙТИ ИЗ ИГРЫ?", "ВЫЙТИ", lost}},
        {"quit elsewhere", ConfirmAction::Delete, true, false,
         {"ВЫЙТИ ИЗ ИГРЫ?", "ВЫЙТИ", "Закрыть игру и вернуться на рабочий стол?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot argument counts from zero and the title from one, so 1 appears as slot 2.
        const ConfirmText text = confirmDialogText(c.action, c.quit, c.overBattle, 1);
        EXPECT_EQ(text.title, c.text.title);
        EXPECT_EQ(text.confirmLabel, c.text.confirmLabel);
        EXPECT_EQ(text.message, c.text.message);
    }
}

// Confirm, SaveLoad and Password each remember the screen they were opened from, and the search
// follows these links until it reaches another kind of screen. Confirm over the pause list goes
// Confirm, SaveLoad, Pause. Other screens are returned as they are, whatever the links hold.
TEST(ConfirmDialog, ADialogIsOverABattleWhenItsChainStartsThere) {
    using S = ScreenState;
    struct Case {
        const char* name;
        // Links that a case should not follow often hold the opposite answer. For the password
        // opened from the title, beforeConfirm is Pause, so reading the wrong link would report a
        // battle.
        S screen, beforeConfirm, beforeSaveLoad, beforePassword;
        S under;
        bool battle;
    };
    const Case cases[] = {
        {"password from the pause menu", S::Password, S::Pause, S::Title, S::Pause, S::Pause, true},
        {"password from the title", S::Password, S::Pause, S::Title, S::Title, S::Title, false},
        {"confirm over the pause list", S::Confirm, S::SaveLoad, S::Pause, S::Title, S::Pause, true},
        {"confirm over the title list", S::Confirm, S::SaveLoad, S::Title, S::Pause, S::Title, false},
        {"confirm from the battle", S::Confirm, S::Battle, S::Title, S::Title, S::Battle, true},
        {"the build console", S::BuildConsole, S::Pause, S::Pause, S::Pause, S::BuildConsole, true},
        {"objectives", S::Objectives, S::Title, S::Title, S::Title, S::Objectives, true},
        {"a briefing", S::Briefing, S::Pause, S::Pause, S::Pause, S::Briefing, false},
        {"the opening", S::Opening, S::Pause, S::Pause, S::Pause, S::Opening, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const S under = screenUnderDialog(c.screen, c.beforeConfirm, c.beforeSaveLoad, c.beforePassword);
        EXPECT_EQ(under, c.under);
        // The verdict is taken from the screen underneath, not from the dialog, since the same
        // dialog can open on either side.
        EXPECT_EQ(isBattleSideScreen(under), c.battle);
    }
}

// The house matters for Valid slots, where it picks the row's text colour; the other states can
// leave it at 0.
SaveSlot slotOf(SlotState state, int house = 0) {
    SaveSlot slot;
    slot.state = state;
    slot.house = house;
    return slot;
}

TEST(SaveLoadScreen, RowLooks) {
    const float inRow = 600;
    // Rows are 113 apart. This y is 356 and deleteY is 355, so both points lie at nearly the same
    // height in row 1 and x decides whether the pointer is on the delete key.
    const float rowY = 193 + 113 + 50;  // row 1
    const float onDelete = 870;
    const float deleteY = 222 + 113 + 20;
    struct Case {
        const char* name;
        SaveSlot slot;
        bool saveMode;
        int selected;
        float px, py;
        // A row can be hovered without being usable: loading from an empty slot reports the hover
        // but keeps the dark keycap. Pointing at the delete key takes the hover away from the row,
        // though an empty slot has no such key and stays hovered there.
        bool usable, hovered, deleteKey;
        KeycapStyle keycap;
        uint32_t rgb;
    };
    const Case cases[] = {
        // Loading: an empty slot is dark and grey and never lights.
        {"load, empty, hovered", slotOf(SlotState::Empty), false, 0, inRow, rowY, false, true, false,
         KeycapStyle::Dark, 0x888D99},
        {"load, empty, selected, pointer away", slotOf(SlotState::Empty), false, 1, -1, -1, false, false, false,
         KeycapStyle::Dark, 0x888D99},
        // Saving: an empty slot lights and reads in gold.
        {"save, empty, hovered", slotOf(SlotState::Empty), true, 0, inRow, rowY, true, true, false,
         KeycapStyle::Hover, 0xFFD57A},
        {"save, empty, idle", slotOf(SlotState::Empty), true, 0, 10, 10, true, false, false, KeycapStyle::Dark,
         0xFFD57A},
        // A damaged slot keeps its delete key.
        {"load, unreadable", slotOf(SlotState::Unreadable), false, 0, inRow, rowY, false, true, true,
         KeycapStyle::Dark, 0xFF785C},
        {"save, unreadable", slotOf(SlotState::Unreadable), true, 0, inRow, rowY, true, true, true,
         KeycapStyle::Hover, 0xFF785C},
        {"valid, house 2", slotOf(SlotState::Valid, 2), false, 0, inRow, rowY, true, true, true, KeycapStyle::Hover,
         0x79E8A4},
        {"valid, house 0, on its delete key", slotOf(SlotState::Valid, 0), false, 0, onDelete, deleteY, true, false,
         true, KeycapStyle::Dark, 0xFF805D},
        // Keyboard selection shows only while the pointer is outside the window.
        {"valid, selected, pointer away", slotOf(SlotState::Valid, 1), false, 1, -1, -1, true, false, true,
         KeycapStyle::Hover, 0x73C1FF},
        {"valid, selected, pointer elsewhere", slotOf(SlotState::Valid, 1), false, 1, 10, 10, true, false, true,
         KeycapStyle::Dark, 0x73C1FF},
        {"empty, on where a delete key would be", slotOf(SlotState::Empty), true, 0, onDelete, deleteY, true, true,
         false, KeycapStyle::Hover, 0xFFD57A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row asked about is 1, so a selected value of 1 means this row and 0 means another
        // one.
        const SlotRowLook look = slotRowLook(c.slot, 1, c.saveMode, c.selected, c.px, c.py);
        EXPECT_EQ(look.usable, c.usable);
        EXPECT_EQ(look.hovered, c.hovered);
        EXPECT_EQ(look.hasDeleteKey, c.deleteKey);
        EXPECT_EQ(look.keycap, c.keycap);
        EXPECT_EQ(look.rgb, c.rgb);
    }
}

using testing::canvasPixel;

using testing::near;

// Adds the three channels, giving 0 for black and 765 for white.
int brightness(uint32_t rgb) { return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)); }

class DialogPixels : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Has to follow the base SetUp, and is skipped when that leaves no renderer, so SDL is not
        // handed a null pointer.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
};

TEST_F(DialogPixels, TheSaveListShowsEachSlotsStateAndItsDeleteKeys) {
    App& a = makeApp();
    a.saves.slots[0] = slotOf(SlotState::Valid, 1);
    a.saves.slots[0].totalTicks = 72000;
    a.saves.slots[1] = slotOf(SlotState::Unreadable);
    a.saves.slots[2] = slotOf(SlotState::Empty);
    // Both passes use the same slots and selection, so a difference between them comes from
    // saveMode.
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "saving" : "loading");
        a.saveMode = saving;
        a.selectedSlot = 2;
        a.pointerX = -1;  // keyboard selection: the selected row lights
        a.pointerY = -1;
        clear();
        a.drawSaveLoadScreen();
        // The top rim of a delete key is bright; an empty slot has none.
        for (int i = 0; i < 3; ++i) {
            const SDL_FRect key = slotDeleteRect(i);
            const int rim = brightness(canvasPixel(renderer, static_cast<int>(key.x + key.w / 2), static_cast<int>(key.y + 2)));
            // Sampled two pixels below the key's top edge, halfway across. Rows 0 and 1, valid and
            // unreadable, must exceed 300 of a possible 765, and the empty row 2 must not.
            EXPECT_EQ(rim > 300, i < 2) << "row " << i << " rim " << rim;
        }
        // The selected empty row lights only while saving.
        const SDL_FRect row = saveSlotRect(2);
        const uint32_t surface = canvasPixel(renderer, static_cast<int>(row.x + 500), static_cast<int>(row.y + row.h / 2));
        // Loading cannot use an empty slot, so its row stays dark even when selected; saving can,
        // and the row turns warm brown. The tolerance of 14 allows for small shading differences.
        EXPECT_TRUE(near(surface, saving ? 0x4F341E : 0x151B22, 14)) << std::hex << surface;
        // The newest valid slot's mark.
        EXPECT_EQ(canvasPixel(renderer, 390, 193 + 71), 0xFFD57Au);
    }
}

TEST_F(DialogPixels, TheConfirmKeyIsPrimaryAndCancelIsNormal) {
    App& a = makeApp();
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit prompt" : "confirmation");
        // Both passes leave Confirm and Delete set, so the quit pass also shows that an open
        // prompt keeps the same key layout and colours.
        a.quitPromptOpen = quit;
        a.screen = ScreenState::Confirm;
        a.pendingAction = ConfirmAction::Delete;
        clear();
        a.drawConfirmDialog();
        // Both points lie 10 pixels inside a key's right edge. The keys are 229 wide, with confirm
        // starting at 648 and cancel at 403.
        EXPECT_TRUE(near(canvasPixel(renderer, 648 + 229 - 10, 394 + 25), 0xEFAD4B, 16));
        EXPECT_TRUE(near(canvasPixel(renderer, 403 + 229 - 10, 394 + 25), 0x2A3039, 12));
    }
}

TEST_F(DialogPixels, TheFrameDrawsThePasswordScreenOverTheTitleItCameFrom) {
    App& a = makeApp();
    a.screen = ScreenState::Password;
    a.screenBeforePassword = ScreenState::HouseSelect;  // a screen without a background here
    a.draw(0, nullptr);
    // This point shows what lies under the password dialog. With nothing drawn there it gives the
    // bare colour, and it must change once the title becomes the screen underneath.
    const uint32_t bare = canvasPixel(renderer, 1100, 600);
    a.screenBeforePassword = ScreenState::Title;
    a.draw(0, nullptr);
    EXPECT_NE(canvasPixel(renderer, 1100, 600), bare);
}

TEST_F(DialogPixels, TheQuitPromptIsDrawnOnceOverAnyScreen) {
    App& a = makeApp();
    a.quitPromptOpen = true;
    a.screen = ScreenState::Title;
    a.draw(0, nullptr);
    const uint32_t overTitle = canvasPixel(renderer, 40, 40);
    EXPECT_TRUE(near(canvasPixel(renderer, 648 + 229 - 10, 394 + 25), 0xEFAD4B, 16));
    // A Confirm screen under the open prompt leaves the dialog to the prompt.
    a.screen = ScreenState::Confirm;
    a.screenBeforeConfirm = ScreenState::SaveLoad;
    // These links lead from Confirm through SaveLoad back to Title, so the background matches the
    // first frame. Equal pixels at 40, 40 then mean that the Confirm screen added nothing of its
    // own beneath the prompt.
    a.screenBeforeSaveLoad = ScreenState::Title;
    a.draw(0, nullptr);
    EXPECT_EQ(canvasPixel(renderer, 40, 40), overTitle);
}

}  // namespace
}  // namespace zerl
