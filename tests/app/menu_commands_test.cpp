/*
 * Exercises the commands behind the menus: starting missions, codes, saving and loading,
 * confirmations, music and the build console. The tests call the App's methods directly, mostly
 * without input events, and read the outcome from its screen, message and game state. Many
 * commands depend on the screen that was open before, so tests assign it before the call. Stale
 * values are often planted first, so that a command which forgets to reset them is caught.
 */
#include <gtest/gtest.h>

#include <set>

#include "battle_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::makeBattle;

// Adds a temporary save folder that lives as long as the test, so saving and deleting never touch
// real saves.
class MenuCommandsTest : public AppTest {
protected:
    // A mission in progress on the pause menu, saves in a temporary folder.
    App& makeMission() {
        // The save folder is redirected before the mission starts. Starting leaves the App on the
        // briefing, so the pause screen is set afterwards.
        App& a = makeApp();
        a.saves.setFolder(folder.path() / "saves");
        a.startMission(Calverin, 2, false);
        a.screen = ScreenState::Pause;
        return a;
    }
    testing::TempFolder folder;
};

TEST_F(MenuCommandsTest, StartingAMissionBriefsItOverItsYard) {
    App& a = makeApp();
    // These leftovers of an earlier game must all be replaced. A kept slot number, for instance,
    // would let F5 overwrite the old game's save with the new one.
    a.currentSlot = 2;
    a.message = "x";
    a.enterBattle = false;
    a.game.earlierTicks = 77;
    a.startMission(Ilvex, 2, false);
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_EQ(a.game.playerHouse, Ilvex);
    EXPECT_EQ(a.game.mission, 2);
    // With false as the third argument the campaign's time starts again from zero; a restart, by
    // contrast, carries it on.
    EXPECT_EQ(a.game.earlierTicks, 0u);
    EXPECT_EQ(a.currentSlot, -1);
    EXPECT_TRUE(a.message.empty());
    EXPECT_TRUE(a.enterBattle);
    EXPECT_GE(a.battleTrack, 0);
    EXPECT_LT(a.battleTrack, battleTrackCount);
    const Entity& yard = a.game.entities[static_cast<size_t>(a.game.playerConstructionYard())];
    EXPECT_FLOAT_EQ(a.cameraX, static_cast<float>(yard.x + 1));
    EXPECT_FLOAT_EQ(a.cameraY, static_cast<float>(yard.y + 1));
    // Working on a copy of the App's own briefing keeps its other settings, so the pages can
    // differ only through the text or the way it was set.
    Briefing expected = a.briefing;
    expected.setText(Ilvex, 2, a.game.briefingText, false);
    EXPECT_EQ(a.briefing.pages, expected.pages);
    EXPECT_EQ(a.briefing.mission, 2);
}

TEST_F(MenuCommandsTest, StartingAMissionDrawsTheLandAndReadsTheMusicAheadWhileTheBriefingPlays) {
    App& a = makeApp();
    countSounds();
    a.startMission(Ilvex, 2, false);
    EXPECT_TRUE(a.graphics.landInProgress.has_value() || a.graphics.terrain.landTexturesLoaded());
    // A set makes the comparison independent of the order in which the reads were started. The
    // battle track is looked up because startMission picks it.
    std::set<int> reading;
    for (const auto& [track, read] : a.audio.trackReads) reading.insert(track);
    // The mentor's music, the zoom-in's and the battle's first track.
    const std::set<int> expected{a.musicFor(ScreenState::Briefing), 7,
                                 a.audio.battleTracks[static_cast<size_t>(a.battleTrack)]};
    EXPECT_EQ(reading, expected);
    EXPECT_TRUE(a.graphics.landTexturesReady(true));
}

// Each code is submitted in a mission of its own. The screen under the password screen matters:
// the credits code is refused over the title, while the reveal code returns to whichever side it
// came from.
TEST_F(MenuCommandsTest, SubmittedCodes) {
    struct Case {
        const char* name;
        std::string typed;
        bool fromTitle;
        ScreenState screen;
        std::string message;
        bool inputKept;
    };
    // The table needs the codes before any row runs. They are copied out, so they stay valid after
    // the probe App is destroyed.
    App& probe = makeApp();
    const auto codes = probe.campaign.codes;
    app.reset();
    const Case cases[] = {
        {"ending", codes[EndingScreen], true, ScreenState::Ending, "", true},
        {"version", codes[VersionMessage], false, ScreenState::Password, "2002ZIZADA", false},
        {"wrong", "QQQQQQQQQQ", false, ScreenState::Password, "НЕВЕРНЫЙ ПАРОЛЬ", false},
        {"credits on the title", codes[Credits], true, ScreenState::Password, "ВВЕДИТЕ ВО ВРЕМЯ ИГРЫ", false},
        {"credits in battle", codes[Credits], false, ScreenState::Battle, "БАЛАНС   25 000 КРЕДИТОВ", true},
        {"credits alias", "COINFOUNTS", false, ScreenState::Battle, "БАЛАНС   25 000 КРЕДИТОВ", true},
        {"reveal", codes[RevealMap], false, ScreenState::Battle, "КАРТА ОТКРЫТА", true},
        {"reveal on the title", codes[RevealMap], true, ScreenState::Title, "КАРТА ОТКРЫТА", true},
        {"invulnerability", codes[Invulnerability], false, ScreenState::Battle, "НЕУЯЗВИМОСТЬ ВКЛЮЧЕНА", true},
    };
    for (const Case& c : cases) {
        App& a = makeMission();
        // A balance that differs from the granted 25000 shows both that the credits code works and
        // that the other codes leave the money alone.
        a.game.credits = 300;
        // Set before the password screen opens, because opening it records the current screen as
        // the one to return to.
        a.screen = c.fromTitle ? ScreenState::Title : ScreenState::Pause;
        a.openPasswordScreen();
        a.enterBattle = false;
        a.passwordInput = c.typed;
        a.submitPassword();
        EXPECT_EQ(a.screen, c.screen) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
        // A refused code, and the one that only shows a message, empty the field for another try;
        // an accepted one leaves the typed text.
        EXPECT_EQ(a.passwordInput.empty(), !c.inputKept) << c.name;
        if (c.message == "БАЛАНС   25 000 КРЕДИТОВ") {
            EXPECT_EQ(a.game.credits, 25000) << c.name;
        } else {
            EXPECT_EQ(a.game.credits, 300) << c.name;
        }
        if (c.message == "КАРТА ОТКРЫТА") {
            EXPECT_TRUE(a.enterBattle) << c.name;  // the newly shown cells are prepared
        }
        app.reset();
    }
}

// Both codes are switches, so the same word is entered twice in one game: the first entry turns
// the effect on and the second turns it off.
TEST_F(MenuCommandsTest, TogglingCodesReportBothWays) {
    App& a = makeMission();
    struct Case {
        int code;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {RevealMap, "КАРТА ОТКРЫТА", "РАЗВЕДКА ВОССТАНОВЛЕНА"},
        {Invulnerability, "НЕУЯЗВИМОСТЬ ВКЛЮЧЕНА", "НЕУЯЗВИМОСТЬ ВЫКЛЮЧЕНА"},
    };
    for (const Case& c : cases) {
        for (const char* expected : {c.first, c.second}) {
            // An accepted code leaves the password screen, so it has to be opened again for each
            // entry.
            a.screen = ScreenState::Pause;
            a.openPasswordScreen();
            a.passwordInput = a.campaign.codes[static_cast<size_t>(c.code)];
            a.submitPassword();
            EXPECT_EQ(a.message, expected);
        }
    }
}

TEST_F(MenuCommandsTest, AMissionCodeBriefsThatMission) {
    App& a = makeApp();
    // A slot left over from another game must be forgotten, since a mission reached by code has no
    // save of its own yet.
    a.currentSlot = 1;
    a.openPasswordScreen();
    a.passwordInput = a.campaign.codes[4];  // house 1, mission 3
    a.submitPassword();
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_EQ(a.game.playerHouse, 1);
    EXPECT_EQ(a.game.mission, 3);
    EXPECT_EQ(a.briefing.mission, 3);
    EXPECT_EQ(a.currentSlot, -1);
    EXPECT_TRUE(a.enterBattle);
    const Entity& yard = a.game.entities[static_cast<size_t>(a.game.playerConstructionYard())];
    EXPECT_FLOAT_EQ(a.cameraX, static_cast<float>(yard.x + 1));
}

// Choosing an empty slot saves at once and makes it the battle's own slot, which is why the list
// opens on it the second time. The same slot is now occupied, so choosing it asks before
// overwriting.
TEST_F(MenuCommandsTest, SavingIntoAnEmptySlotIsAtOnceAndAnOccupiedOneAsks) {
    App& a = makeMission();
    a.openSaveLoad(true);
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    EXPECT_EQ(a.selectedSlot, 0);  // the first empty slot
    a.pickSaveSlot(1);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.message, "ИГРА СОХРАНЕНА    /    СЛОТ 2");
    EXPECT_EQ(a.currentSlot, 1);
    EXPECT_EQ(a.saves.slots[1].state, SlotState::Valid);

    a.screen = ScreenState::Pause;
    a.openSaveLoad(true);
    EXPECT_EQ(a.selectedSlot, 1);  // the battle's own slot
    a.pickSaveSlot(1);
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Overwrite);
    EXPECT_EQ(a.screenBeforeConfirm, ScreenState::SaveLoad);
    // The slot is Valid both before and after, so only a later timestamp proves that the file was
    // written again.
    const uint64_t first = a.saves.slots[1].timestampMs;
    a.confirmYes();
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_GT(a.saves.slots[1].timestampMs, first);
}

TEST_F(MenuCommandsTest, LoadingFromTheTitleSkipsTheQuestionAndRestoresTheView) {
    App& a = makeMission();
    // These view values differ from the ones set before loading further down, so a match
    // afterwards must come from the save.
    a.cameraX = 12.5f;
    a.cameraY = 13.25f;
    a.zoom = 120;
    a.battleTrack = 3;
    a.saveSlot(2);
    const int tick = a.game.tick;
    // Moves the game on after saving; the load has to bring back the earlier tick.
    a.game.tick = tick + 40;

    // From the pause menu a load asks first.
    a.screen = ScreenState::Pause;
    a.openSaveLoad(false);
    EXPECT_EQ(a.selectedSlot, 2);  // the newest
    a.pickSaveSlot(0);  // empty: nothing
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    a.pickSaveSlot(2);
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    EXPECT_EQ(a.pendingAction, ConfirmAction::Load);
    a.back();
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);

    a.screen = ScreenState::Title;
    a.cameraX = a.cameraY = 0;
    a.zoom = 104;
    a.battleTrack = 0;
    // A press in progress must not survive the load, or the next mouse motion would pan the newly
    // loaded battle.
    a.leftDown = a.dragging = true;
    a.enterBattle = false;
    a.currentSlot = -1;
    a.openSaveLoad(false);
    a.pickSaveSlot(2);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.tick, tick);
    EXPECT_EQ(a.currentSlot, 2);
    EXPECT_FLOAT_EQ(a.zoom, 120);
    EXPECT_EQ(a.battleTrack, 3);
    EXPECT_TRUE(a.enterBattle);
    EXPECT_FALSE(a.leftDown || a.dragging);
    // The loaded camera is compared with its own clamped value, not with 12.5, because loading may
    // already have moved it to stay on the map. Clamping again must change nothing.
    const float x = a.cameraX;
    a.clampCamera();
    EXPECT_FLOAT_EQ(a.cameraX, x);  // kept on the map
}

// Once the battle's slot is deleted, currentSlot has to return to -1. Otherwise F5 would silently
// write the save back into the slot the player has just emptied.
TEST_F(MenuCommandsTest, DeletingTheBattlesSlotMakesF5AskForASlot) {
    App& a = makeMission();
    a.saveSlot(1);
    ASSERT_EQ(a.currentSlot, 1);
    a.screen = ScreenState::Pause;
    a.openSaveLoad(false);
    a.selectedSlot = 1;
    a.askConfirmation(ConfirmAction::Delete);
    a.confirmYes();
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    EXPECT_EQ(a.saves.slots[1].state, SlotState::Empty);
    EXPECT_FALSE(std::filesystem::exists(a.saves.slotPath(1)));
    EXPECT_EQ(a.currentSlot, -1);
    a.screen = ScreenState::Battle;
    testing::press(a, SDLK_F5);
    EXPECT_EQ(a.screen, ScreenState::SaveLoad);
    EXPECT_TRUE(a.saveMode);
}

TEST_F(MenuCommandsTest, FailuresShowTheirMessagesAndKeepTheGame) {
    App& a = makeMission();
    // A slot file that cannot be read or removed: a folder with a file in it.
    std::filesystem::create_directories(a.saves.slotPath(0));
    folder.write(std::filesystem::path("saves") / "slot1.sav" / "inside", "x");
    a.saves.refresh();
    ASSERT_EQ(a.saves.slots[0].state, SlotState::Unreadable);
    const int tick = a.game.tick;
    a.loadSlot(0);
    EXPECT_EQ(a.message, "НЕ УДАЛОСЬ ЗАГРУЗИТЬ СОХРАНЕНИЕ");
    EXPECT_EQ(a.game.tick, tick);
    EXPECT_EQ(a.screen, ScreenState::Pause);
    // Made the battle's slot so that the failed deletion can be seen to keep it: the file is still
    // there, and so the link to it must stay.
    a.currentSlot = 0;
    a.selectedSlot = 0;
    a.askConfirmation(ConfirmAction::Delete);
    a.confirmYes();
    EXPECT_EQ(a.message, "НЕ УДАЛОСЬ УДАЛИТЬ СОХРАНЕНИЕ");
    EXPECT_EQ(a.currentSlot, 0);
    a.saveSlot(0);
    EXPECT_EQ(a.message, "НЕ УДАЛОСЬ СОХРАНИТЬ ИГРУ");
    EXPECT_EQ(a.screen, ScreenState::Pause);
    // The only slot in use is unreadable and the others are empty, so Continue has nothing to load
    // and says so.
    a.titleMenuSelect(App::TitleMenuItem::Continue);  // no valid slot
    EXPECT_EQ(a.message, "НЕТ ДОСТУПНЫХ СОХРАНЕНИЙ");
}

TEST_F(MenuCommandsTest, ConfirmationsRestartOrLeave) {
    App& a = makeMission();
    a.game.tick = 300;
    a.game.earlierTicks = 50;
    a.askConfirmation(ConfirmAction::Restart);
    EXPECT_EQ(a.screen, ScreenState::Confirm);
    a.confirmYes();
    EXPECT_EQ(a.screen, ScreenState::Briefing);
    EXPECT_EQ(a.game.mission, 2);
    EXPECT_EQ(a.game.tick, 0);
    // The 300 ticks of the abandoned attempt are added to the 50 from before, giving 350, while
    // the mission's own tick starts at 0.
    EXPECT_EQ(a.game.earlierTicks, 350u);  // the campaign's time goes on
    a.screen = ScreenState::Pause;
    a.askConfirmation(ConfirmAction::MainMenu);
    a.confirmYes();
    EXPECT_EQ(a.screen, ScreenState::Title);
}

TEST_F(MenuCommandsTest, BattleTracksWrapAndNameThemselves) {
    App& a = makeApp();
    a.audio.musicEnabled = false;
    a.screen = ScreenState::Battle;
    a.battleTrack = 0;
    // Going back from 0 wraps to 4, and going forward from 4 returns to 0. Choosing a track also
    // turns the music back on, as it could not be heard otherwise.
    a.cycleBattleTrack(-1);
    EXPECT_EQ(a.battleTrack, 4);
    EXPECT_TRUE(a.audio.musicEnabled);
    EXPECT_EQ(a.message, a.audio.trackNames[static_cast<size_t>(a.audio.battleTracks[4] + 1)]);
    a.cycleBattleTrack(+1);
    EXPECT_EQ(a.battleTrack, 0);
    a.message.clear();
    a.screen = ScreenState::Pause;  // the pause menu shows the name itself
    a.cycleBattleTrack(+1);
    EXPECT_EQ(a.battleTrack, 1);
    EXPECT_TRUE(a.message.empty());
}

// A dialog has no music of its own: it keeps the track of the screen it was opened from, so
// opening a password or save screen does not interrupt the battle's music.
TEST_F(MenuCommandsTest, MusicFollowsTheScreenUnderTheDialogs) {
    App& a = makeApp();
    // With two different houses set, a screen that consulted the wrong one could answer with
    // another track.
    a.game.playerHouse = Morvathen;
    a.chosenHouse = Ilvex;
    a.battleTrack = 2;
    struct Case {
        ScreenState screen;
        ScreenState under;
        int result;
        int track;
    };
    const int battle = a.audio.battleTracks[2];
    const Case cases[] = {
        {ScreenState::Title, ScreenState::Title, 0, -1},
        {ScreenState::HouseSelect, ScreenState::Title, 0, 18},
        {ScreenState::HouseIntro, ScreenState::Title, 0, 8},
        {ScreenState::Briefing, ScreenState::Title, 0, 6},
        {ScreenState::Ending, ScreenState::Title, 0, 12},
        {ScreenState::Outcome, ScreenState::Title, -1, 15},
        {ScreenState::FlyOver, ScreenState::Title, 1, 11},
        {ScreenState::Password, ScreenState::Pause, 0, battle},
        {ScreenState::SaveLoad, ScreenState::Title, 0, -1},
        {ScreenState::Confirm, ScreenState::Battle, 0, battle},
    };
    for (const Case& c : cases) {
        a.screen = c.screen;
        // All three return screens get the same value, so a row needs to name only the dialog and
        // what lies beneath it.
        a.screenBeforePassword = a.screenBeforeSaveLoad = a.screenBeforeConfirm = c.under;
        a.game.result = c.result;
        EXPECT_EQ(a.musicForScreen(), c.track) << static_cast<int>(c.screen);
    }
}

// What opens depends on the selection: a unit leads to the yard, a starport to its own console
// with nothing chosen, and a palace to targeting without any console.
TEST_F(MenuCommandsTest, TheBuildConsoleOpensForProducersOnly) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    const int tank = a.game.createEntity(Calverin, Tank, false, {14, 8});
    const int starport = a.game.createEntity(Calverin, Starport, true, {7, 7});
    const int palace = a.game.createEntity(Calverin, Palace, true, {8, 2});

    // A unit's B key opens the yard.
    a.game.selected = tank;
    a.openBuildConsole(true);
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);
    EXPECT_EQ(a.game.selected, battle.yard);
    EXPECT_EQ(a.buildSelection, 0);

    a.screen = ScreenState::Battle;
    a.game.selected = starport;
    a.openBuildConsole(true);
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);
    EXPECT_EQ(a.buildSelection, -1);  // nothing chosen at the starport

    // A charged palace arms its weapon instead.
    a.screen = ScreenState::Battle;
    a.game.selected = palace;
    a.openBuildConsole(true);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.palaceTargeting, palace);
    EXPECT_EQ(a.message, "ВЫБЕРИТЕ РАЙОН ВЫСАДКИ");
    // A second call must not act as a switch that disarms the weapon.
    a.openBuildConsole(true);  // already armed: stays armed
    EXPECT_EQ(a.game.palaceTargeting, palace);

    // The top-bar key leaves a finished building waiting for its place.
    Entity& yard = a.game.entities[static_cast<size_t>(battle.yard)];
    yard.job.item = structureItem(PowerPlant);
    yard.job.remaining = 0;
    a.game.selected = -1;
    a.openBuildConsole(false);
    EXPECT_EQ(a.screen, ScreenState::Battle);
    EXPECT_EQ(a.game.selected, battle.yard);
}

TEST_F(MenuCommandsTest, OrdersAndTheirRefusals) {
    App& a = makeApp();
    const testing::Battle battle = makeBattle(a);
    a.game.selected = battle.yard;
    a.openBuildConsole(true);
    // Starts an order directly in the game, so that the console's own order meets a busy yard.
    ASSERT_TRUE(a.game.startProduction(battle.yard, a.game.buildOptions(battle.yard)[0]));
    a.orderBuildItem(1);
    EXPECT_EQ(a.message, "УЖЕ ЕСТЬ ЗАКАЗ");
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);
    // Clears that order; otherwise the busy yard would hide the refusal for the structure limit.
    a.game.cancelProduction();

    // Seventy counted structures: no more, though slabs still go.
    for (int i = 0; i < 70; ++i) a.game.createEntity(Calverin, PowerPlant, true, {20, 20});
    a.game.selected = battle.yard;
    const std::vector<ItemId> options = a.game.buildOptions(battle.yard);
    // orderBuildItem takes a position in the option list, not an item, so the plant's index is
    // looked up first.
    const auto power = std::find(options.begin(), options.end(), structureItem(PowerPlant));
    ASSERT_NE(power, options.end());
    a.orderBuildItem(static_cast<int>(power - options.begin()));
    EXPECT_EQ(a.message, "ДОСТИГНУТ ЛИМИТ ЗДАНИЙ");
    EXPECT_EQ(a.screen, ScreenState::BuildConsole);

    // The selection stops at both ends of the list: -5 ends at 0 and +100 at the last option. It
    // does not wrap as the save list does.
    a.moveBuildSelection(-5);
    EXPECT_EQ(a.buildSelection, 0);
    a.moveBuildSelection(100);
    EXPECT_EQ(a.buildSelection, static_cast<int>(options.size()) - 1);
}

TEST_F(MenuCommandsTest, TheSelectionActionExplainsWhatItCannotDo) {
    App& a = makeApp();
    countSounds();
    makeBattle(a);
    const int harvester = a.game.createEntity(Calverin, Harvester, false, {14, 8});
    const int tank = a.game.createEntity(Calverin, Tank, false, {15, 8});
    a.game.selected = harvester;
    a.useSelectionAction();
    EXPECT_EQ(a.message, "ХАРВЕСТЕР ПУСТ");
    // With a load the first refusal no longer applies, and the search for a refinery is reached.
    a.game.entities[static_cast<size_t>(harvester)].spiceLoad = 20;
    a.useSelectionAction();
    EXPECT_EQ(a.message, "НУЖЕН ЗАВОД");  // no refinery to go to
    a.game.selected = tank;
    a.useSelectionAction();
    EXPECT_TRUE(a.game.entities[static_cast<size_t>(tank)].holding);
    EXPECT_EQ(sounds.puts[1], 1);  // the acknowledgement
    // Index 0 is the first entity of the battle, the construction yard.
    a.game.selected = 0;  // the yard at full health: no repair to start
    a.message.clear();
    a.useSelectionAction();
    EXPECT_TRUE(a.message.empty());
    // A damaged wall is never repaired; without credits nothing could be.
    const int wall = a.game.createEntity(Calverin, Wall, true, {9, 9});
    a.game.entities[static_cast<size_t>(wall)].hp = 1;
    a.game.selected = wall;
    a.useSelectionAction();
    EXPECT_TRUE(a.message.empty());
    // The same wall now gets the message about credits, so the balance is checked before the
    // question of whether the structure can be repaired at all.
    a.game.credits = 0;
    a.useSelectionAction();
    EXPECT_EQ(a.message, "НЕДОСТАТОЧНО КРЕДИТОВ");
}

}  // namespace
}  // namespace zerl
