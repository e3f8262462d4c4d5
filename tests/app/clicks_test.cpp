/*
 * Drives the App with synthetic mouse clicks on every kind of screen and checks which screen, game
 * state and sound count result. Each test builds an app through the fixture, sets the screen and
 * state it needs directly on the public fields, clicks a point or the middle of a key's rectangle,
 * and reads the same fields back. The key rectangles come from the shared hit rectangles, so most
 * clicks follow the layout, while a few fixed points probe edges and the gaps between keys. Battle
 * tests start from the small 32-cell map and add their own units. A click may change the screen,
 * so tests set it again before the next one.
 */
#include <gtest/gtest.h>

#include "app/hit_rects.h"
#include "battle_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::click;
using testing::clickCell;
using testing::clickCentre;
using testing::makeBattle;

// Adds a private save folder to the app fixture. GoogleTest builds a new fixture object for each
// test, so saves do not pass from one test to another, but apps made one after the other in a
// single test share the folder.
class ClicksTest : public AppTest {
protected:
    // The save folder lives in a temporary folder, optionally with one save.
    App& makeAppWithSaves(bool withSave) {
        App& a = makeApp();
        // The folder must be set before the save below, which has to land in the temporary folder.
        a.saves.setFolder(folder.path() / "saves");
        if (withSave) {
            // A save needs a loaded mission behind it. It goes into slot 1, which the save list
            // test relies on.
            a.game.loadScenario(Calverin, 1);
            EXPECT_TRUE(a.saves.save(1, a.game, View{}));
            // The fresh game drops the mission just saved, so a test that continues cannot pass on
            // what was left in memory.
            a.game = Game(&a.campaign);
        }
        return a;
    }
    testing::TempFolder folder;
};

// The fixed x values follow from the row's layout: keys start 192 apart and are 184 wide, centred
// on x 640. Five keys take 5 * 192 - 8 = 952 and start at 640 - 476 = 164; six take 1144 and start
// at 68. The second key without a save thus starts at 356 and the fourth at 740.
TEST_F(ClicksTest, TitleKeysAreCentredAndContinueOnlyWithASave) {
    struct Case {
        bool withSave;
        float x;
        ScreenState screen;
        bool quitPrompt;
    };
    // Without a save five keys from x 164, with one six from x 68.
    const Case cases[] = {
        {false, 164, ScreenState::HouseSelect, false}, {false, 163.9f, ScreenState::Title, false},
        {false, 640, ScreenState::Password, false},    {false, 356 + 5, ScreenState::SaveLoad, false},
        {false, 740, ScreenState::Training, false},    {false, 1100, ScreenState::Title, true},
        {true, 70, ScreenState::Battle, false},        {true, 260, ScreenState::HouseSelect, false},
        {true, 1200, ScreenState::Title, true},
    };
    for (const Case& c : cases) {
        App& a = makeAppWithSaves(c.withSave);
        click(a, c.x, 660);
        EXPECT_EQ(a.screen, c.screen) << c.withSave << " " << c.x;
        // The quit key leaves the screen at Title, as a miss does, so the prompt flag is what
        // tells the two apart.
        EXPECT_EQ(a.quitPromptOpen, c.quitPrompt) << c.withSave << " " << c.x;
        // The app is dropped before the next one is made. The reference a is dead from here on, so
        // this has to stay the last step of the pass.
        app.reset();
    }
}

TEST_F(ClicksTest, HouseColumnsPickTheirHousesInTheOrderBlueGreenRed) {
    App& a = makeApp();
    const int houses[] = {Calverin, Ilvex, Morvathen};
    for (int c = 0; c < 3; ++c) {
        // The click of the previous pass has moved on to the house intro, so the screen is set
        // back.
        a.screen = ScreenState::HouseSelect;
        clickCentre(a, houseColumnRect(c));
        EXPECT_EQ(a.screen, ScreenState::HouseIntro);
        EXPECT_EQ(a.chosenHouse, houses[c]);
        // The expected pages come from a copy of the briefing given the same text, so the test
        // needs no wording or page breaks of its own. The copy leaves the app's briefing
        // untouched.
        Briefing expected = a.briefing;
        expected.setText(houses[c], 1, a.campaign.introLines[static_cast<size_t>(houses[c])], false);
        EXPECT_EQ(a.briefing.pages, expected.pages);
        EXPECT_EQ(a.briefing.mission, 1);
    }
    a.screen = ScreenState::HouseSelect;
    click(a, 640, 560);  // between the columns and the back key
    EXPECT_EQ(a.screen, ScreenState::HouseSelect);
    clickCentre(a, houseBackRect);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

// The same two key rectangles serve the house intro, the briefing and the debriefing, and their
// effect depends on the screen. While text is still being typed the main key just finishes it; a
// second click is needed to act.
TEST_F(ClicksTest, MentorKeysSkipTypingThenAct) {
    App& a = makeApp();
    a.chosenHouse = Ilvex;
    a.screen = ScreenState::HouseIntro;
    a.briefing.setText(Ilvex, 1, "Первая страница текста. Вторая страница текста.", false);
    // The clicks below count on exactly two pages: one click finishes the first page, the next
    // turns to the second, and the main key then finishes the rest.
    ASSERT_EQ(a.briefing.pages.size(), 2u);
    click(a, 300, 300);  // anywhere: the page finishes typing
    EXPECT_EQ(a.briefing.page, 0);
    click(a, 300, 300);  // and turns
    EXPECT_EQ(a.briefing.page, 1);
    clickCentre(a, mentorMainKeyRect);  // the skip key
    ASSERT_TRUE(a.briefing.isFinished());
    EXPECT_EQ(a.screen, ScreenState::HouseIntro);

    clickCentre(a, mentorMainKeyRect);  // "ДА": the first mission of the chosen house
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_EQ(a.game.playerHouse, Ilvex);
    EXPECT_EQ(a.game.mission, 1);

    // The new briefing starts typing again. Without this skip the click would be spent on
    // finishing the text, not on the key's action. The same holds for the later skips.
    a.briefing.skipToEnd();
    clickCentre(a, mentorSecondKeyRect);  // the advice and back
    EXPECT_TRUE(a.briefing.advice);
    // As with the houses, a copy given the advice text yields the pages to expect.
    Briefing advice = a.briefing;
    advice.setText(Ilvex, 1, a.game.adviceText, true);
    EXPECT_EQ(a.briefing.pages, advice.pages);
    a.briefing.skipToEnd();
    clickCentre(a, mentorSecondKeyRect);
    EXPECT_FALSE(a.briefing.advice);
    a.briefing.skipToEnd();
    // A leftover value shows that starting the zoom sets the counter back to 0.
    a.briefing.zoomTicks = 33;
    clickCentre(a, mentorMainKeyRect);
    EXPECT_EQ(a.screen, ScreenState::ZoomIn);
    EXPECT_EQ(a.briefing.zoomTicks, 0);

    struct Case {
        ScreenState from;
        SDL_FRect key;
        ScreenState to;
    };
    const Case cases[] = {
        {ScreenState::HouseIntro, mentorSecondKeyRect, ScreenState::HouseSelect},
        {ScreenState::Debrief, mentorMainKeyRect, ScreenState::Results},
        {ScreenState::Debrief, mentorSecondKeyRect, ScreenState::Title},
    };
    for (const Case& c : cases) {
        a.screen = c.from;
        // A leftover count, to show that entering the results starts the counter from 0.
        a.screenCounter = 5;
        a.briefing.skipToEnd();
        clickCentre(a, c.key);
        EXPECT_EQ(a.screen, c.to) << static_cast<int>(c.from);
        if (c.to == ScreenState::Results) {
            EXPECT_EQ(a.screenCounter, 0);
        }
    }
}

// The table checks the screen each key leads to. Several keys share a target, so the clicks after
// it check the mode or pending action that tells them apart.
TEST_F(ClicksTest, PauseKeys) {
    App& a = makeApp();
    makeBattle(a);
    struct Case {
        SDL_FRect key;
        ScreenState screen;
    };
    const Case cases[] = {
        {pauseResumeRect, ScreenState::Battle},     {pauseSaveRect, ScreenState::SaveLoad},
        {pauseLoadRect, ScreenState::SaveLoad},     {pausePasswordRect, ScreenState::Password},
        {pauseRestartRect, ScreenState::Confirm},   {pauseMainMenuRect, ScreenState::Confirm},
        {pauseEffectsRowRect, ScreenState::Pause},  {pauseMusicRowRect, ScreenState::Pause},
        {pauseNextTrackRect, ScreenState::Pause},   {pausePreviousTrackRect, ScreenState::Pause},
    };
    for (const Case& c : cases) {
        a.screen = ScreenState::Pause;
        clickCentre(a, c.key);
        EXPECT_EQ(a.screen, c.screen) << c.key.x << " " << c.key.y;
    }
    a.screen = ScreenState::Pause;
    clickCentre(a, pauseSaveRect);
    // Save and load both open the same screen; this flag separates them.
    EXPECT_TRUE(a.saveMode);
    EXPECT_EQ(a.screenBeforeSaveLoad, ScreenState::Pause);
    a.screen = ScreenState::Pause;
    clickCentre(a, pauseRestartRect);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Restart);
    a.screen = ScreenState::Pause;
    clickCentre(a, pauseMainMenuRect);
    EXPECT_EQ(a.pendingAction, ConfirmAction::MainMenu);
    EXPECT_EQ(a.screenBeforeConfirm, ScreenState::Pause);

    a.screen = ScreenState::Pause;
    const bool effects = a.audio.effectsEnabled;
    // Read after the table, whose clicks already toggled both rows. The track keys come last there
    // and leave the music on, so the row click below turns it off and the last check of the test
    // shows a track key turning it on again.
    const bool music = a.audio.musicEnabled;
    clickCentre(a, pauseEffectsRowRect);
    clickCentre(a, pauseMusicRowRect);
    EXPECT_NE(a.audio.effectsEnabled, effects);
    EXPECT_NE(a.audio.musicEnabled, music);
    // Five tracks, 0 to 4, wrap both ways: back from 0 gives 4, then two steps forward give 0 and
    // 1.
    a.battleTrack = 0;
    clickCentre(a, pausePreviousTrackRect);
    EXPECT_EQ(a.battleTrack, 4);
    clickCentre(a, pauseNextTrackRect);
    clickCentre(a, pauseNextTrackRect);
    EXPECT_EQ(a.battleTrack, 1);
    EXPECT_TRUE(a.audio.musicEnabled);  // a track key switches the music back on
}

// Letter keys count from 0 in alphabet order, so 0, 25 and 9 type A, Z and J. A wrong password
// clears the input, leaves a message and stays on the screen.
TEST_F(ClicksTest, PasswordKeysTypeEraseAndSubmit) {
    App& a = makeApp();
    // The back key returns to this screen, so it is set by hand here, where the password screen is
    // entered without its usual key.
    a.screenBeforePassword = ScreenState::Title;
    a.screen = ScreenState::Password;
    clickCentre(a, passwordKeyRect(0));
    clickCentre(a, passwordKeyRect(25));
    clickCentre(a, passwordKeyRect(9));
    EXPECT_EQ(a.passwordInput, "AZJ");
    clickCentre(a, passwordKeyRect(passwordEraseKey));
    EXPECT_EQ(a.passwordInput, "AZ");
    // Two letters are already in, so eight of these twelve presses are taken and the last four are
    // ignored.
    for (int i = 0; i < 12; ++i) clickCentre(a, passwordKeyRect(1));
    EXPECT_EQ(a.passwordInput, "AZBBBBBBBB");  // ten letters at most
    clickCentre(a, passwordEnterRect);
    EXPECT_EQ(a.message, "НЕВЕРНЫЙ ПАРОЛЬ");
    EXPECT_TRUE(a.passwordInput.empty());
    EXPECT_EQ(a.screen, ScreenState::Password);
    clickCentre(a, passwordBackRect);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

TEST_F(ClicksTest, SaveListRowsPickAndDeleteKeysAsk) {
    App& a = makeAppWithSaves(true);  // slot 1 holds a save
    // Set before the list is opened, since the back key at the end must return to the screen it
    // was opened from.
    a.screen = ScreenState::Title;
    a.openSaveLoad(false);
    clickCentre(a, slotDeleteRect(0));  // an empty slot has no delete key: a pick, which loads nothing
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    clickCentre(a, slotDeleteRect(1));
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Delete);
    EXPECT_EQ(a.selectedSlot, 1);
    // Refusing returns to the list and keeps the save; the second round below confirms and empties
    // the slot.
    clickCentre(a, confirmNoRect);
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    EXPECT_EQ(a.saves.slots[1].state, SlotState::Valid);
    clickCentre(a, slotDeleteRect(1));
    clickCentre(a, confirmYesRect);
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    EXPECT_EQ(a.saves.slots[1].state, SlotState::Empty);
    clickCentre(a, saveLoadBackRect);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

// Steps count from 0. The back key stops at the first page, and the next key on the last page
// leaves for the title.
TEST_F(ClicksTest, TrainingKeys) {
    App& a = makeApp();
    a.training.reset();
    a.screen = ScreenState::Training;
    clickCentre(a, trainingBackRect);  // on the first page it stays
    EXPECT_EQ(a.training.step, 0);
    clickCentre(a, trainingNextRect);
    click(a, 640, 300);  // a click on the page turns it too
    EXPECT_EQ(a.training.step, 2);
    click(a, 800, 670);  // the bar's empty middle does nothing
    EXPECT_EQ(a.training.step, 2);
    clickCentre(a, trainingBackRect);
    EXPECT_EQ(a.training.step, 1);
    clickCentre(a, trainingPauseRect);
    EXPECT_TRUE(a.training.paused);
    clickCentre(a, trainingPauseRect);
    EXPECT_FALSE(a.training.paused);
    // Jumps straight to the last page, so that one more click on the next key must leave the
    // training.
    ASSERT_TRUE(a.training.selectStep(tutorialStepCount - 1));
    clickCentre(a, trainingNextRect);
    EXPECT_EQ(a.screen, ScreenState::Title);
    a.screen = ScreenState::Training;
    clickCentre(a, trainingMenuRect);
    EXPECT_EQ(a.screen, ScreenState::Title);
}

// Some of these screens go on at a click anywhere, here at (10, 10), while the results and
// objectives need their key. The same results key leads to the password after mission 3 but to the
// ending after mission 9.
TEST_F(ClicksTest, MissionEndScreens) {
    App& a = makeApp();
    a.game.loadScenario(Calverin, 3);
    struct Case {
        ScreenState from;
        int result;
        int mission;
        float x, y;
        ScreenState to;
    };
    const Case cases[] = {
        {ScreenState::ZoomIn, 1, 3, 10, 10, ScreenState::Battle},
        {ScreenState::FlyOver, 1, 3, 10, 10, ScreenState::Outcome},
        {ScreenState::Outcome, 1, 3, 10, 10, ScreenState::Debrief},
        {ScreenState::Results, 1, 3, 200, 570, ScreenState::NextPassword},
        {ScreenState::Results, 1, 3, 640, 570, ScreenState::Results},
        {ScreenState::Results, 1, 9, 200, 570, ScreenState::Ending},
        {ScreenState::Ending, 1, 9, 10, 10, ScreenState::Title},
        {ScreenState::Objectives, 0, 3, 640, 560, ScreenState::Battle},
        {ScreenState::Objectives, 0, 3, 640, 500, ScreenState::Objectives},
    };
    for (const Case& c : cases) {
        a.screen = c.from;
        a.game.result = c.result;
        a.game.mission = c.mission;
        // A leftover count, to show that the outcome and next password screens start theirs from
        // 0.
        a.screenCounter = 7;
        click(a, c.x, c.y);
        EXPECT_EQ(a.screen, c.to) << static_cast<int>(c.from) << " " << c.x;
        if (c.to == ScreenState::Outcome || c.to == ScreenState::NextPassword) {
            EXPECT_EQ(a.screenCounter, 0);
        }
    }
    // A lost mission starts again with its play time carried on; a won one goes on.
    a.game.mission = 3;
    a.game.result = Defeat;
    // The restart adds this attempt to the time already carried: 500 + 100 = 600.
    a.game.tick = 500;
    a.game.earlierTicks = 100;
    a.screen = ScreenState::Results;
    click(a, 200, 570);
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_EQ(a.game.mission, 3);
    EXPECT_EQ(a.game.earlierTicks, 600u);
    // Stands for play in the new attempt. Going on to mission 4 adds it to the 600 carried so far,
    // giving 650.
    a.game.tick = 50;
    a.screen = ScreenState::NextPassword;
    click(a, 200, 570);
    EXPECT_EQ(a.game.mission, 4);
    EXPECT_EQ(a.game.playerHouse, Calverin);
    EXPECT_EQ(a.game.earlierTicks, 650u);
}

// Entry 2 of the counts is the key click. It goes up by one for a whole click, not once for the
// press and once for the release.
TEST_F(ClicksTest, InterfaceClicksSoundButMapClicksDoNot) {
    App& a = makeApp();
    countSounds();
    makeBattle(a);
    click(a, 900, 300);  // the map
    EXPECT_EQ(sounds.puts[2], 0);
    click(a, 640, 30);  // the top bar
    EXPECT_EQ(sounds.puts[2], 1);
    a.screen = ScreenState::Pause;
    click(a, 10, 700);
    EXPECT_EQ(sounds.puts[2], 2);
    // With effects off the same click must leave the count where it was.
    a.audio.effectsEnabled = false;
    click(a, 10, 700);
    EXPECT_EQ(sounds.puts[2], 2);
}

TEST_F(ClicksTest, TopBarKeys) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    struct Case {
        SDL_FRect key;
        ScreenState screen;
    };
    // The build key comes last, so the checks after the loop see the state it leaves.
    const Case cases[] = {
        {topBarMenuRect, ScreenState::Pause},
        {topBarMissionRect, ScreenState::Objectives},
        {topBarBuildRect, ScreenState::BuildConsole},
    };
    for (const Case& c : cases) {
        a.screen = ScreenState::Battle;
        a.message = "x";
        // The tank is selected each time, so the build key has to change the selection to reach
        // the yard.
        a.game.selected = tank;
        clickCentre(a, c.key);
        EXPECT_EQ(a.screen, c.screen) << c.key.x;
    }
    EXPECT_EQ(a.game.selected, battle.yard);  // the build key opens the yard's console
    EXPECT_EQ(a.buildSelection, 0);

    // The cancel key deselects, or cancels the job and refunds it.
    a.screen = ScreenState::Battle;
    a.game.selected = tank;
    clickCentre(a, topBarCancelRect);
    EXPECT_EQ(a.game.selected, -1);
    a.game.selected = battle.yard;
    ASSERT_TRUE(a.game.startProduction(battle.yard, structureItem(PowerPlant)));
    // A part payment made by hand: 40 is booked on the job and taken from the credits, as if
    // production had run for a while. Cancelling must pay back exactly what was booked, not the
    // full price.
    a.game.entities[static_cast<size_t>(battle.yard)].job.paid = 40;
    a.game.credits -= 40;
    const int credits = a.game.credits;
    clickCentre(a, topBarCancelRect);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, -1);
    EXPECT_EQ(a.game.credits, credits + 40);

    // The empty middle of the bar centres on the yard.
    a.cameraX = 20;
    a.cameraY = 20;
    click(a, 800, 30);
    // The yard covers cells 4 and 5 each way, so its middle is at 4 + 2 / 2 = 5. The view is put
    // exactly there, although a radar click at this zoom is held to at least 10 across and 5.1875
    // down.
    EXPECT_FLOAT_EQ(a.cameraX, 5);
    EXPECT_FLOAT_EQ(a.cameraY, 5);
}

// One key undoes one step at a time: the first click ends the palace's targeting and clears the
// message but keeps the palace selected, the second deselects it.
TEST_F(ClicksTest, TheCancelKeyDisarmsThePalaceBeforeDeselecting) {
    App& a = makeApp();
    makeBattle(a);
    const int palace = a.game.createEntity(Calverin, Palace, true, {8, 2});
    a.game.selected = palace;
    a.game.palaceTargeting = palace;
    a.message = "x";
    clickCentre(a, topBarCancelRect);
    EXPECT_EQ(a.game.palaceTargeting, -1);
    EXPECT_EQ(a.game.selected, palace);
    EXPECT_TRUE(a.message.empty());
    clickCentre(a, topBarCancelRect);
    EXPECT_EQ(a.game.selected, -1);
}

// A click on the panel opens the console when the yard is selected, unless a finished building is
// waiting to be placed. For a unit it does nothing.
TEST_F(ClicksTest, TheInfoPanelOpensTheConsoleOfAStructureOnly) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    struct Case {
        int selected;
        int placementRemaining;  // -1: no job
        ScreenState screen;
    };
    const Case cases[] = {
        {battle.yard, -1, ScreenState::BuildConsole},
        {battle.yard, 0, ScreenState::Battle},  // a finished building waits for its place
        {tank, -1, ScreenState::Battle},
    };
    for (const Case& c : cases) {
        a.screen = ScreenState::Battle;
        a.game.selected = c.selected;
        Entity& yard = a.game.entities[static_cast<size_t>(battle.yard)];
        // Clears the job of the previous case, so that -1 really means an idle yard.
        yard.job = ProductionJob{};
        if (c.placementRemaining >= 0) {
            yard.job.item = structureItem(PowerPlant);
            yard.job.total = 256;
            // Nothing remaining of 256 marks the building as finished and waiting for its place.
            yard.job.remaining = c.placementRemaining;
        }
        // The panel is worked out from the game's present state, so it is asked for after the
        // selection and job are set.
        const SDL_FRect panel = infoPanelRect(a.game);
        // Without a visible panel the click below would prove nothing.
        ASSERT_GT(panel.w, 0) << c.selected;
        clickCentre(a, panel);
        EXPECT_EQ(a.screen, c.screen) << c.selected << " " << c.placementRemaining;
        EXPECT_EQ(a.game.selected, c.selected);  // the panel never passes the click to the map
    }
}

TEST_F(ClicksTest, RadarClicksMoveTheViewAndTheBorderIsClamped) {
    App& a = makeApp();
    makeBattle(a);
    const SDL_FRect r = a.radarRect;
    // The radar shows the whole 32-cell map, so half its width is column 16 and three quarters of
    // its height is row 24.
    click(a, r.x + r.w / 2, r.y + r.h * 0.75f);
    EXPECT_FLOAT_EQ(a.cameraX, 16);
    EXPECT_FLOAT_EQ(a.cameraY, 24);
    click(a, a.radarFrame.x + 1, a.radarFrame.y + 1);  // the frame maps just outside the map
    // The view centre stays half a view away from the map's edge: at zoom 64 that is 640 / 64 = 10
    // cells across and 332 / 64 = 5.1875 down.
    EXPECT_FLOAT_EQ(a.cameraX, 640.0f / a.zoom);
    EXPECT_FLOAT_EQ(a.cameraY, 332.0f / a.zoom);
}

// The first click selects the unit, the second on open ground gives it a move order and deselects
// it. Entry 1 counts the unit's answers and entry 6 the order tone, so selecting must raise the
// first alone.
TEST_F(ClicksTest, SelectingAndOrderingAUnit) {
    App& a = makeApp();
    countSounds();
    makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    clickCell(a, {14, 8});
    EXPECT_EQ(a.game.selected, tank);
    EXPECT_EQ(sounds.puts[1], 1);  // the tank answers
    EXPECT_EQ(sounds.puts[6], 0);
    clickCell(a, {15, 9});
    const Entity& e = a.game.entities[static_cast<size_t>(tank)];
    EXPECT_EQ(a.game.selected, -1);
    EXPECT_EQ(e.destination(), (Cell{15, 9}));
    EXPECT_TRUE(e.moveOrdered);
    EXPECT_EQ(sounds.puts[1], 2);  // the acknowledgement
    EXPECT_EQ(sounds.puts[6], 1);  // and the order tone
}

// Hit testing goes by the drawn position of a moving unit but returns the cell the unit belongs
// to, so a click on its picture still reaches it.
TEST_F(ClicksTest, AMovingUnitIsHitWhereItIsDrawn) {
    App& a = makeApp();
    makeBattle(a);
    // Halfway through a step from (13, 8): still drawn on (13, 8).
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    Entity& e = a.game.entities[static_cast<size_t>(tank)];
    // The unit already belongs to cell 14 while its previous cell is 13, so a click on 13 must
    // give 14.
    e.prevX = 13;
    e.stepTicks = 4;
    e.stepCountdown = 4;
    const SDL_FPoint drawn = testing::cellPoint(a, {13, 8});
    EXPECT_EQ(a.cellAtScreen(drawn.x, drawn.y), (Cell{14, 8}));
    const SDL_FPoint ahead = testing::cellPoint(a, {14, 8});
    EXPECT_EQ(a.cellAtScreen(ahead.x, ahead.y), (Cell{14, 8}));
    e.stepCountdown = 0;  // standing: the point's own cell
    EXPECT_EQ(a.cellAtScreen(drawn.x, drawn.y), (Cell{13, 8}));

    // A worm passing under a standing unit leaves the click to the unit.
    const int worm = a.game.createEntity(Sodrin, Sandworm, false, {17, 10});
    // Adding an entity may move the whole list, so e is not used any more from here, and w is not
    // used after the soldier is added below.
    Entity& w = a.game.entities[static_cast<size_t>(worm)];
    w.prevX = 16;
    w.stepTicks = 4;
    w.stepCountdown = 4;
    const SDL_FPoint under = testing::cellPoint(a, {16, 10});
    // With no unit standing there, the point belongs to the worm drawn on it, which gives its cell
    // 17.
    EXPECT_EQ(a.cellAtScreen(under.x, under.y), (Cell{17, 10}));
    a.game.createEntity(Calverin, Soldier, false, {16, 10});
    EXPECT_EQ(a.cellAtScreen(under.x, under.y), (Cell{16, 10}));
    // Fogged cells hide what moves on them.
    a.game.explored.assign(a.game.explored.size(), 0);
    // The tank is set moving again, so the fog is the one thing that can turn the answer back from
    // cell 14 to cell 13.
    a.game.entities[static_cast<size_t>(tank)].stepCountdown = 4;  // the list has grown since e was taken
    EXPECT_EQ(a.cellAtScreen(drawn.x, drawn.y), (Cell{13, 8}));
}

TEST_F(ClicksTest, AFinishedBuildingIsPlacedOnRockNextToTheBase) {
    App& a = makeApp();
    countSounds();
    const testing::Battle battle = makeBattle(a);
    // This reference is used for the setup alone; placing the building grows the list and may
    // leave it dangling.
    Entity& yard = a.game.entities[static_cast<size_t>(battle.yard)];
    yard.job.item = structureItem(PowerPlant);
    yard.job.total = 256;
    yard.job.remaining = 0;
    a.game.selected = battle.yard;
    const size_t before = a.game.entities.size();
    // The rock spans columns 2 to 11, so column 16 is sand and also far from the yard. A refused
    // place keeps the building pending and adds nothing.
    clickCell(a, {16, 4});  // sand
    EXPECT_EQ(a.message, "НУЖНА СВОБОДНАЯ СКАЛА РЯДОМ С БАЗОЙ");
    EXPECT_TRUE(a.game.placementPending());
    EXPECT_EQ(a.game.entities.size(), before);
    // The yard covers columns 4 and 5, so column 6 is rock right beside it.
    clickCell(a, {6, 4});
    EXPECT_TRUE(a.message.empty());
    EXPECT_FALSE(a.game.placementPending());
    ASSERT_EQ(a.game.entities.size(), before + 1);
    EXPECT_EQ(a.game.entities.back().type, PowerPlant);
    EXPECT_EQ(sounds.puts[0], 1);  // the placement sound
}

TEST_F(ClicksTest, ClickingTheSelectedYardAgainOpensItsConsole) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    clickCell(a, {4, 4});
    EXPECT_EQ(a.game.selected, battle.yard);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    // Another cell of the same yard: its whole area counts as a click on it, not just the corner
    // it was placed at.
    clickCell(a, {5, 5});
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);
    EXPECT_EQ(a.game.selected, battle.yard);
}

// Cell i of the console offers entry i of the build options. Clicking a cell orders at once and
// returns to the battle, while the order key takes the current selection.
TEST_F(ClicksTest, BuildConsoleKeys) {
    App& a = makeApp();
    countSounds();
    const testing::Battle battle = makeBattle(a);
    a.game.selected = battle.yard;
    a.openBuildConsole(true);
    ASSERT_EQ(a.screen, ScreenState::BuildConsole);
    const std::vector<ItemId> options = a.game.buildOptions(battle.yard);
    ASSERT_GE(options.size(), 2u);
    clickCentre(a, buildCellRect(1));
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, options[1]);

    // The order closed the console, so it is opened again by hand with the job still running,
    // which gives the stop key something to cancel.
    a.screen = ScreenState::BuildConsole;
    clickCentre(a, consoleStopRect);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, -1);
    EXPECT_EQ(sounds.puts[2], 3);  // two key clicks and the cancel sound
    // Cells count from 0, so the number of options is the index of the first cell past the last
    // one.
    clickCentre(a, buildCellRect(static_cast<int>(options.size())));  // an empty cell
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, -1);
    a.buildSelection = 0;
    clickCentre(a, consoleOrderRect);
    EXPECT_EQ(a.game.entities[static_cast<size_t>(battle.yard)].job.item, options[0]);
    a.screen = ScreenState::BuildConsole;
    clickCentre(a, consoleBackRect);
    EXPECT_EQ(a.screen, ScreenState::Battle);
}

// The open prompt lies over the house screen and must swallow a click that would otherwise pick a
// house. Its two keys use the same rectangles as the confirm screen.
TEST_F(ClicksTest, TheQuitPromptTakesEveryClick) {
    App& a = makeApp();
    a.screen = ScreenState::HouseSelect;
    a.quitPromptOpen = true;
    clickCentre(a, houseColumnRect(0));
    EXPECT_EQ(a.screen, ScreenState::HouseSelect);
    EXPECT_TRUE(a.quitPromptOpen);
    // A press outside a key released on it does nothing.
    a.handleEvent(testing::mouseButton(true, SDL_BUTTON_LEFT, 300, 420), 0);
    a.handleEvent(testing::mouseButton(false, SDL_BUTTON_LEFT, 700, 420), 0);
    EXPECT_TRUE(a.running);
    clickCentre(a, confirmNoRect);
    EXPECT_FALSE(a.quitPromptOpen);
    a.quitPromptOpen = true;
    clickCentre(a, confirmYesRect);
    EXPECT_FALSE(a.running);
}

}  // namespace
}  // namespace zerl
