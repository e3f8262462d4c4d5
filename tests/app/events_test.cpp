/*
 * Drives the application with synthetic SDL key, mouse and wheel events and checks the screen,
 * selection, camera and message that result. Each test builds an App through the fixture, puts it
 * on a screen by assigning its fields directly, sends events and reads the same fields back.
 * Several tests walk one App through a chain of steps, so a later expectation depends on the state
 * left by the earlier ones. Tests that save first redirect the save folder to a temporary one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/hit_rects.h"
#include "battle_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::click;
using testing::makeBattle;
using testing::mouseButton;
using testing::mouseMotion;
using testing::press;

class EventsTest : public AppTest {};

// One App serves all the rows, so whatever a transition leaves behind is carried into the next
// row, apart from the screen and the game result, which the loop sets again.
TEST_F(EventsTest, EnterIsTheMainKeyOfEachScreen) {
    struct Case {
        ScreenState from;
        // Runs after the screen and the result have been reset, so a row can override either of
        // them.
        std::function<void(App&)> setup;
        ScreenState to;
    };
    const auto none = [](App&) {};
    // Enter leaves a briefing or debriefing only once its text is complete; without this the key
    // would merely finish the text and the screen would stay.
    const auto finished = [](App& a) { a.briefing.skipToEnd(); };
    const auto won = [](App& a) {
        a.game.result = Victory;
        a.game.mission = 3;
    };
    const Case cases[] = {
        {ScreenState::Title, none, ScreenState::HouseSelect},
        {ScreenState::Pause, none, ScreenState::Battle},
        {ScreenState::Objectives, none, ScreenState::Battle},
        {ScreenState::ZoomIn, none, ScreenState::Battle},
        {ScreenState::Briefing, finished, ScreenState::ZoomIn},
        {ScreenState::Debrief, finished, ScreenState::Results},
        {ScreenState::FlyOver, none, ScreenState::Outcome},
        {ScreenState::Outcome, none, ScreenState::Debrief},
        {ScreenState::Results, won, ScreenState::NextPassword},
        {ScreenState::Ending, none, ScreenState::Title},
        {ScreenState::Confirm,
         [](App& a) {
             // The question was asked from Pause but Enter leads to Title, which shows that Enter
             // carries out the pending action and does not just return to the screen before.
             a.pendingAction = ConfirmAction::MainMenu;
             a.screenBeforeConfirm = ScreenState::Pause;
         },
         ScreenState::Title},
        {ScreenState::HouseSelect, none, ScreenState::HouseSelect},
    };
    App& a = makeApp();
    for (const Case& c : cases) {
        a.screen = c.from;
        a.game.result = Running;
        c.setup(a);
        press(a, SDLK_RETURN);
        EXPECT_EQ(a.screen, c.to) << static_cast<int>(c.from);
    }
    // Enter on a briefing still typing finishes it first.
    a.screen = ScreenState::Briefing;
    // New text starts the typing again, undoing the skipToEnd of the earlier rows. The keypad's
    // Enter has its own key code, so this press also shows that it acts like the main one.
    a.briefing.setText(Calverin, 1, "Одна страница текста.", false);
    press(a, SDLK_KP_ENTER);
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_TRUE(a.briefing.isFinished());
}

// Follows the selection through three slots of which only the last, index 2, is filled. Down wraps
// from 2 to 0, and two presses of Up go from 0 to 2 and then to 1, an empty slot.
TEST_F(EventsTest, SaveListKeys) {
    App& a = makeApp();
    testing::TempFolder folder;
    a.saves.setFolder(folder.path() / "saves");
    a.game.loadScenario(Calverin, 1);
    ASSERT_TRUE(a.saves.save(2, a.game, View{}));
    // Changed after saving, so that the tick of 0 at the end can only come from the loaded file.
    a.game.tick = 99;
    a.screen = ScreenState::Title;
    a.openSaveLoad(false);
    ASSERT_EQ(a.selectedSlot, 2);
    a.pointerX = a.pointerY = 300;
    press(a, SDLK_DOWN);
    EXPECT_EQ(a.selectedSlot, 0);
    // An arrow key also discards the pointer's old position by setting its x to -1.
    EXPECT_FLOAT_EQ(a.pointerX, -1);
    press(a, SDLK_UP);
    press(a, SDLK_UP);
    EXPECT_EQ(a.selectedSlot, 1);
    press(a, SDLK_DELETE);  // an empty slot has nothing to delete
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    press(a, SDLK_RETURN);  // nor to load
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    press(a, SDLK_DOWN);
    press(a, SDLK_DELETE);
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Delete);
    press(a, SDLK_ESCAPE);
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    // The digit keys count from one, so 3 picks index 2 directly, whichever slot is selected.
    press(a, SDLK_3);  // from the title a load needs no question
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.tick, 0);
}

TEST_F(EventsTest, F9AsksToLoadTheNewestSave) {
    App& a = makeApp();
    testing::TempFolder folder;
    a.saves.setFolder(folder.path() / "saves");
    a.game.loadScenario(Calverin, 1);
    a.screen = ScreenState::Battle;
    // With an empty save folder the key only reports that there is nothing to load; no question is
    // opened.
    press(a, SDLK_F9);
    EXPECT_EQ(a.message, "НЕТ ДОСТУПНЫХ СОХРАНЕНИЙ");
    EXPECT_EQ(a.screen, ScreenState::Battle);
    ASSERT_TRUE(a.saves.save(1, a.game, View{}));
    a.screen = ScreenState::Pause;
    press(a, SDLK_F9);
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Load);
    EXPECT_EQ(a.selectedSlot, 1);
    // The screen the question came from has to be remembered, since F9 works from Pause as well as
    // from the battle.
    EXPECT_EQ(a.screenBeforeConfirm, ScreenState::Pause);
    // F5 with the battle's own slot saves over it without asking.
    a.screen = ScreenState::Battle;
    // Slots are indexed from zero but shown from one, so index 1 appears as slot 2 in the message.
    a.currentSlot = 1;
    press(a, SDLK_F5);
    EXPECT_EQ(a.message, "ИГРА СОХРАНЕНА    /    СЛОТ 2");
}

TEST_F(EventsTest, BattleKeys) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    a.game.selected = tank;
    press(a, SDLK_R);
    EXPECT_TRUE(a.game.entities[static_cast<size_t>(tank)].holding);
    // The key code is unknown and only the scancode says R, so the handler must also match the
    // physical key. The second press toggles the hold order off again.
    press(a, SDLK_UNKNOWN, SDL_SCANCODE_R);  // the R key on any layout
    EXPECT_FALSE(a.game.entities[static_cast<size_t>(tank)].holding);
    a.cameraX = 20;
    press(a, SDLK_SPACE);
    EXPECT_FLOAT_EQ(a.cameraX, 5);
    // Track 4 is the last of the five battle tracks, so the next one wraps to 0.
    a.battleTrack = 4;
    press(a, SDLK_N);
    EXPECT_EQ(a.battleTrack, 0);
    // Track numbers begin at -1, the title's music, so the name of a track is found at its number
    // plus one.
    EXPECT_EQ(a.message, a.audio.trackNames[static_cast<size_t>(a.audio.battleTracks[0] + 1)]);
    const bool music = a.audio.musicEnabled;
    press(a, SDLK_M);
    EXPECT_NE(a.audio.musicEnabled, music);
    // The last selection set above was the tank, yet the console opens for the construction yard
    // and makes that the selection.
    press(a, SDLK_UNKNOWN, SDL_SCANCODE_B);
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);
    EXPECT_EQ(a.game.selected, battle.yard);

    // Console keys: arrows move by rows of three, Enter orders.
    const int options = static_cast<int>(a.game.buildOptions(battle.yard).size());
    // The steps below select cell 2, which exists only if there are at least three options.
    ASSERT_GE(options, 3);
    press(a, SDLK_DOWN);
    // A row holds three cells, so Down adds 3 but stops at the last option: with exactly three
    // options the selection becomes 2. Left and Up then take it to 0, where it is clamped and does
    // not wrap.
    EXPECT_EQ(a.buildSelection, std::min(3, options - 1));
    press(a, SDLK_LEFT);
    press(a, SDLK_UP);
    EXPECT_EQ(a.buildSelection, 0);
    press(a, SDLK_RIGHT);
    a.handleEvent(testing::mouseWheel(-1), 0);
    EXPECT_EQ(a.buildSelection, 2);
    // Only the sign of the wheel movement counts: an amount of 2 moves the selection one cell,
    // from 2 to 1, and not to 0.
    a.handleEvent(testing::mouseWheel(2), 0);
    EXPECT_EQ(a.buildSelection, 1);
    press(a, SDLK_RETURN);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, a.game.buildOptions(battle.yard)[1]);

    // Once the battle is decided nothing answers.
    a.game.result = Defeat;
    press(a, SDLK_ESCAPE);
    EXPECT_EQ(a.screen, ScreenState::Battle);
}

// The steps build on each other: the turns table starts at page 0 and ends at page 3, and the
// later checks expect that page still to be open.
TEST_F(EventsTest, TrainingKeysTurnAndPauseThePages) {
    App& a = makeApp();
    a.training.reset();
    a.screen = ScreenState::Training;
    press(a, SDLK_LEFT);  // there is no page before the first
    EXPECT_EQ(a.screen, ScreenState::Training);
    EXPECT_EQ(a.training.step, 0);
    struct Case {
        SDL_Keycode key;
        int step;
    };
    const Case turns[] = {{SDLK_RIGHT, 1}, {SDLK_RETURN, 2}, {SDLK_KP_ENTER, 3}, {SDLK_LEFT, 2}, {SDLK_RIGHT, 3}};
    for (const Case& c : turns) {
        // A non-zero count is planted before each turn, because a fresh page could not show
        // whether turning resets it.
        a.training.stepTicks = 50;
        press(a, c.key);
        EXPECT_EQ(a.training.step, c.step) << SDL_GetKeyName(c.key);
        EXPECT_EQ(a.training.stepTicks, 0) << SDL_GetKeyName(c.key);  // the new page starts from its beginning
    }
    press(a, SDLK_SPACE);
    EXPECT_TRUE(a.training.paused);
    press(a, SDLK_SPACE);
    EXPECT_FALSE(a.training.paused);

    // A held key turns no further pages, and the other screens' keys do nothing here.
    a.handleEvent(testing::keyDown(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true), 0);
    const bool music = a.audio.musicEnabled;
    for (const SDL_Keycode key : {SDLK_M, SDLK_B, SDLK_R, SDLK_F5, SDLK_DOWN}) press(a, key);
    EXPECT_EQ(a.screen, ScreenState::Training);
    EXPECT_EQ(a.training.step, 3);
    EXPECT_EQ(a.audio.musicEnabled, music);
    EXPECT_TRUE(a.message.empty());

    // The next page of a new lesson builds that lesson's world.
    ASSERT_TRUE(a.training.selectStep(firstStepOfLesson(UnitsLesson) - 1));
    press(a, SDLK_RIGHT);
    EXPECT_EQ(a.training.builtLesson, UnitsLesson);
}

// For each forward key the first press goes from the page before last to the last one, and the
// second leaves for the title. The lesson and screen are set up again each time because the
// previous key ended on the title.
TEST_F(EventsTest, TrainingKeysPastTheLastPageReturnToTheTitle) {
    App& a = makeApp();
    for (const SDL_Keycode key : {SDLK_RIGHT, SDLK_RETURN, SDLK_KP_ENTER}) {
        a.training.reset();
        a.screen = ScreenState::Training;
        ASSERT_TRUE(a.training.selectStep(tutorialStepCount - 2));
        press(a, key);
        EXPECT_EQ(a.screen, ScreenState::Training) << SDL_GetKeyName(key);
        EXPECT_EQ(a.training.step, tutorialStepCount - 1) << SDL_GetKeyName(key);
        press(a, key);
        EXPECT_EQ(a.screen, ScreenState::Title) << SDL_GetKeyName(key);
    }
    // Left on the last page goes back a page; Esc leaves at once.
    a.screen = ScreenState::Training;
    ASSERT_TRUE(a.training.selectStep(tutorialStepCount - 1));
    press(a, SDLK_LEFT);
    EXPECT_EQ(a.screen, ScreenState::Training);
    EXPECT_EQ(a.training.step, tutorialStepCount - 2);
    press(a, SDLK_ESCAPE);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

TEST_F(EventsTest, HoverSelectsSlotsAndConsoleCells) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    a.screen = ScreenState::SaveLoad;
    // Rows begin at y 193 and repeat every 113, so 193 + 226 + 5 = 424 lies just inside the third
    // row, index 2.
    a.handleEvent(mouseMotion(400, 193 + 113 * 2 + 5), 0);
    EXPECT_EQ(a.selectedSlot, 2);
    a.handleEvent(mouseMotion(200, 300), 0);  // off the rows: unchanged
    EXPECT_EQ(a.selectedSlot, 2);
    a.game.selected = battle.yard;
    a.openBuildConsole(true);
    const SDL_FRect cell = buildCellRect(2);
    a.handleEvent(mouseMotion(cell.x + 5, cell.y + 5), 0);
    EXPECT_EQ(a.buildSelection, 2);
    // The last cell of the grid holds no option here. Hovering over it must keep the old
    // selection, as an index past the options would have nothing to order.
    const SDL_FRect empty = buildCellRect(buildCellCount - 1);
    a.handleEvent(mouseMotion(empty.x + 5, empty.y + 5), 0);
    EXPECT_EQ(a.buildSelection, 2);
}

TEST_F(EventsTest, ALeftPressThatMovesFarPansInsteadOfOrdering) {
    App& a = makeApp();
    makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    a.game.selected = tank;
    // Eight units of movement is still a click: the tank is ordered.
    const SDL_FPoint p = testing::cellPoint(a, {15, 9});
    a.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, p.x, p.y), 0);
    a.handleEvent(mouseMotion(p.x + 8, p.y), 0);
    a.handleEvent(mouseButton(false, SDL_BUTTON_LEFT, p.x + 8, p.y), 0);
    // Giving the order also drops the selection, so -1 is the sign that the release was taken as a
    // click.
    EXPECT_EQ(a.game.selected, -1);
    EXPECT_FALSE(a.dragging);
    EXPECT_FLOAT_EQ(a.cameraX, 10);

    a.game.selected = tank;
    a.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, 600, 400), 0);
    // Six units from the press is still within the click range, so this motion does not pan, but
    // it does become the point from which the next one is measured.
    a.handleEvent(mouseMotion(606, 400), 0);
    a.handleEvent(mouseMotion(536, 400), 0);  // the view follows from the last motion
    EXPECT_TRUE(a.dragging);
    // The pan covers 606 - 536 = 70 units, not the 64 since the press, and divides by 64: 10 +
    // 1.09375 = 11.09375. Moving the pointer left moves the camera right.
    const float panned = 10 + 70.0f / 64;
    EXPECT_FLOAT_EQ(a.cameraX, panned);
    a.handleEvent(mouseButton(false, SDL_BUTTON_LEFT, 536, 400), 0);
    EXPECT_EQ(a.game.selected, tank);  // no order
    EXPECT_FALSE(a.dragging || a.leftDown);

    // A press on the top bar never pans.
    a.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, 800, 40), 0);
    // Far more than eight units from the press, so only the starting point on the bar keeps this
    // from becoming a pan.
    a.handleEvent(mouseMotion(700, 200), 0);
    EXPECT_FALSE(a.dragging);
    EXPECT_FLOAT_EQ(a.cameraX, panned);
}

// A right click on the battle view either drops the selection or repeats a structure's last order.
// The message is set to x beforehand, so an expected x means the click left it alone, while an
// empty string means it was cleared.
TEST_F(EventsTest, RightClicksInBattleNeverOrder) {
    struct Case {
        const char* name;
        std::function<void(App&, int yard, int starport, int tank)> setup;
        int selected;  // -2: unchanged
        std::string message;
    };
    // Gives the structure an order out of a total of 256. With 0 remaining it is finished and
    // waits to be placed; with 100 it is still being built.
    const auto job = [](App& a, int structure, int item, int remaining) {
        Entity& e = a.game.entities[static_cast<size_t>(structure)];
        e.job.item = item;
        e.job.total = 256;
        e.job.remaining = remaining;
    };
    const Case cases[] = {
        {"unit", [](App& a, int, int, int tank) { a.game.selected = tank; }, -1, ""},
        {"placement waits", [&](App& a, int yard, int, int) {
             a.game.selected = yard;
             job(a, yard, structureItem(PowerPlant), 0);
         }, -1, "x"},
        {"busy", [&](App& a, int yard, int, int) {
             a.game.selected = yard;
             job(a, yard, structureItem(PowerPlant), 100);
         }, -2, "УЖЕ ЕСТЬ ЗАКАЗ"},
        {"repeat", [](App& a, int yard, int, int) {
             a.game.selected = yard;
             a.game.entities[static_cast<size_t>(yard)].lastItem = structureItem(PowerPlant);
         }, -2, ""},
        {"no last order", [](App& a, int yard, int, int) { a.game.selected = yard; }, -2, "x"},
        {"not offered", [](App& a, int yard, int, int) {
             a.game.selected = yard;
             a.game.entities[static_cast<size_t>(yard)].lastItem = structureItem(Palace) + 100;
         }, -2, "ЗАКАЗ НЕДОСТУПЕН"},
        {"structure limit", [](App& a, int yard, int, int) {
             for (int i = 0; i < 70; ++i) a.game.createEntity(Calverin, PowerPlant, true, {20, 20});
             a.game.selected = yard;
             a.game.entities[static_cast<size_t>(yard)].lastItem = structureItem(PowerPlant);
         }, -2, "ДОСТИГНУТ ЛИМИТ ЗДАНИЙ"},
        {"sold out", [](App& a, int, int starport, int) {
             a.game.selected = starport;
             a.game.entities[static_cast<size_t>(starport)].lastItem = Tank;
         }, -2, "НЕТ В НАЛИЧИИ"},
        {"starport too dear", [](App& a, int, int starport, int) {
             a.game.selected = starport;
             a.game.entities[static_cast<size_t>(starport)].lastItem = Tank;
             // One Tank in stock takes the order past the sold-out refusal, so that the missing
             // credits decide the message.
             a.game.starportStock[Tank] = 1;
             a.game.credits = 0;
         }, -2, "НЕДОСТАТОЧНО КРЕДИТОВ"},
        {"nothing selected", [](App& a, int, int, int) { a.game.selected = -1; }, -1, "x"},
    };
    for (const Case& c : cases) {
        App& a = makeApp();
        countSounds();
        const testing::Battle battle = makeBattle(a);
        const int starport = a.game.createEntity(Calverin, Starport, true, {7, 7});
        const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
        c.setup(a, battle.yard, starport, tank);
        // Read after the setup, which is what chooses the selection that has to survive the click.
        const int before = a.game.selected;
        a.message = "x";
        testing::rightClick(a);
        EXPECT_EQ(a.screen, ScreenState::Battle) << c.name;
        EXPECT_EQ(a.game.selected, c.selected == -2 ? before : c.selected) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
        // The tank's destination is still the cell it was created on, which shows that no move
        // order reached it.
        EXPECT_EQ(a.game.entities[static_cast<size_t>(tank)].destination(), (Cell{14, 8})) << c.name;
        // Each row needs a fresh App and cleared sound counts; otherwise the entities and orders
        // of one row would affect the next.
        app.reset();
        sounds = {};
    }
}

TEST_F(EventsTest, RightClickRepeatsTheLastOrderWithItsSound) {
    App& a = makeApp();
    countSounds();
    const testing::Battle battle = makeBattle(a);
    a.game.selected = battle.yard;
    a.game.entities[static_cast<size_t>(battle.yard)].lastItem = structureItem(PowerPlant);
    testing::rightClick(a);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, structureItem(PowerPlant));
    EXPECT_EQ(sounds.puts[2], 1);
}

// palaceTargeting holds the index of the armed palace, or -1 for none. While it is armed, a right
// click cancels only the targeting and the palace stays selected.
TEST_F(EventsTest, RightClickDisarmsThePalaceFirst) {
    App& a = makeApp();
    makeBattle(a);
    const int palace = a.game.createEntity(Calverin, Palace, true, {8, 2});
    a.game.selected = palace;
    a.game.palaceTargeting = palace;
    a.message = "x";
    testing::rightClick(a);
    EXPECT_EQ(a.game.palaceTargeting, -1);
    EXPECT_EQ(a.game.selected, palace);
    EXPECT_TRUE(a.message.empty());
}

TEST_F(EventsTest, TheRightButtonGoesBackExceptOnTheTitle) {
    App& a = makeApp();
    struct Case {
        ScreenState from, to;
    };
    const Case cases[] = {
        {ScreenState::Title, ScreenState::Title},
        {ScreenState::HouseSelect, ScreenState::Title},
        {ScreenState::Pause, ScreenState::Battle},
        {ScreenState::BuildConsole, ScreenState::Battle},
    };
    for (const Case& c : cases) {
        a.screen = c.from;
        testing::rightClick(a);
        EXPECT_EQ(a.screen, c.to) << static_cast<int>(c.from);
        EXPECT_FALSE(a.quitPromptOpen);
    }
    // An open quit prompt takes the right click before any screen does, and the click closes it.
    a.quitPromptOpen = true;
    testing::rightClick(a);
    EXPECT_FALSE(a.quitPromptOpen);
}

}  // namespace
}  // namespace zerl
