/*
 * Carries out the menu, save, password and music commands of the App. The save list, the
 * confirmation and the password entry lie over another screen, and their openers store the screen
 * they came from before replacing it. Leaving a prompt and choosing music both read those fields
 * back. selectedSlot and pendingAction carry a choice from the list through the confirmation to
 * confirmYes, which performs it.
 */
#include "app/app.h"

#include <algorithm>

namespace zerl {

namespace {

// Score tracks by house 0..2.
constexpr std::array<int, 3> mentorTracks = {6, 0, 8};
constexpr std::array<int, 3> defeatTracks = {15, 14, 16};
constexpr int titleTrack = -1;

// The credits code's built-in second spelling.
constexpr const char* creditsAlias = "COINFOUNTS";
constexpr const char* versionText = "2002ZIZADA";

// Keeps a house number usable as an index into the three-entry track tables: -1 reads entry 0 and
// 5 reads entry 2.
size_t houseSlot(int house) { return static_cast<size_t>(std::clamp(house, 0, 2)); }

// Relies on the order of the code table, where the entries before EndingScreen lead to a mission
// briefing.
bool isMissionCode(int index) { return index >= 0 && index < EndingScreen; }

}  // namespace

void App::rescanSaves() {
    if (!rescanPending) return;
    // Cleared before the folder is looked up, so a failure shows its message once and is not
    // retried until the flag is set again.
    rescanPending = false;
    const std::filesystem::path preferences = prefPath();
    if (preferences.empty()) {
        showMessage("ПАПКА СОХРАНЕНИЙ НЕДОСТУПНА");
        return;
    }
    saves.setFolder(preferences / "saves");
}

void App::openSaveLoad(bool save) {
    screenBeforeSaveLoad = screen;
    saveMode = save;
    message.clear();
    saves.refresh();
    // newest() is negative when there is no save to offer; slot 0 then keeps selectedSlot a valid
    // index.
    selectedSlot = std::max(saves.newest(), 0);
    // Saving prefers the slot this game already uses, then the first empty one, then the newest.
    // With no current slot, slots 0 and 1 filled and slot 2 empty, slot 2 is selected.
    if (save) {
        if (currentSlot >= 0) {
            selectedSlot = currentSlot;
        } else {
            for (int i = 0; i < saveSlotCount; ++i) {
                if (saves.slots[static_cast<size_t>(i)].state == SlotState::Empty) {
                    selectedSlot = i;
                    break;
                }
            }
        }
    }
    screen = ScreenState::SaveLoad;
}

// An empty slot is written at once and a filled one asks first. Loading asks only when a game
// would be abandoned, so a list opened from the title loads directly; slots that are not Valid
// ignore the pick.
void App::pickSaveSlot(int i) {
    if (i < 0 || i >= saveSlotCount) return;
    selectedSlot = i;
    const SlotState state = saves.slots[static_cast<size_t>(i)].state;
    if (saveMode) {
        if (state == SlotState::Empty) {
            saveSlot(i);
        } else {
            message.clear();
            pendingAction = ConfirmAction::Overwrite;
            screenBeforeConfirm = screen;
            screen = ScreenState::Confirm;
        }
        return;
    }
    if (state != SlotState::Valid) return;
    if (screenBeforeSaveLoad == ScreenState::Title) {
        loadSlot(i);
        return;
    }
    message.clear();
    pendingAction = ConfirmAction::Load;
    screenBeforeConfirm = screen;
    screen = ScreenState::Confirm;
}

void App::saveSlot(int i) {
    // The battle track travels in the view's last field, and loadSlot reads it back from mode.
    const View view{cameraX, cameraY, zoom, static_cast<uint32_t>(battleTrack)};
    if (!saves.save(i, game, view)) {
        showMessage("НЕ УДАЛОСЬ СОХРАНИТЬ ИГРУ");
        return;
    }
    // Set only after the save succeeded, so a failed one leaves the current slot and the screen
    // unchanged.
    currentSlot = i;
    screen = ScreenState::Battle;
    showMessage("ИГРА СОХРАНЕНА    /    СЛОТ " + std::to_string(i + 1));
}

void App::loadSlot(int i) {
    View view{0, 0, 104, 0};
    if (i < 0) {
        showMessage("НЕТ ДОСТУПНЫХ СОХРАНЕНИЙ");
        return;
    }
    if (!saves.load(i, game, view)) {
        showMessage("НЕ УДАЛОСЬ ЗАГРУЗИТЬ СОХРАНЕНИЕ");
        return;
    }
    // The view is copied only after a successful load; a failed one leaves the camera, track and
    // current slot as they were.
    cameraX = view.x;
    cameraY = view.y;
    zoom = view.zoom;
    battleTrack = static_cast<int>(view.mode);
    currentSlot = i;
    // Needs the loaded camera and zoom, so it follows the three assignments above.
    clampCamera();
    audio.clearEffects();
    dragging = false;
    leftDown = false;
    message.clear();
    enterBattle = true;
    screen = ScreenState::Battle;
}

void App::askConfirmation(ConfirmAction a) {
    message.clear();
    screenBeforeConfirm = screen;
    screen = ScreenState::Confirm;
    pendingAction = a;
}

void App::confirmYes() {
    // Goes back first because the actions may choose another screen: a successful save or load
    // ends in Battle, while a failed one leaves the player in the slot list.
    screen = screenBeforeConfirm;
    switch (pendingAction) {
        case ConfirmAction::Overwrite:
            saveSlot(selectedSlot);
            break;
        case ConfirmAction::Load:
            loadSlot(selectedSlot);
            break;
        case ConfirmAction::Delete:
            if (!saves.remove(selectedSlot)) {
                showMessage("НЕ УДАЛОСЬ УДАЛИТЬ СОХРАНЕНИЕ");
            } else if (currentSlot == selectedSlot) {
                currentSlot = -1;  // the next F5 asks for a slot again
            }
            break;
        case ConfirmAction::Restart:
            // The last argument carries play time over: 1000 earlier ticks and a mission 400 ticks
            // old restart with 1400.
            startMission(game.playerHouse, game.mission, true);
            break;
        case ConfirmAction::MainMenu:
            screen = ScreenState::Title;
            break;
    }
}

void App::openPasswordScreen() {
    screenBeforePassword = screen;
    passwordInput.clear();
    screen = ScreenState::Password;
    message.clear();
}

// The ending and version codes are answered here without reaching enterCode. The credits code is
// turned away when entered from the title, also before enterCode can act on it. Rejected input is
// cleared for another try.
void App::submitPassword() {
    const auto& codes = campaign.codes;
    if (passwordInput == codes[EndingScreen]) {
        openEnding();
        return;
    }
    if (passwordInput == codes[VersionMessage]) {
        showMessage(versionText);
        passwordInput.clear();
        return;
    }
    // Rewritten to the table's spelling so that the comparison, enterCode and the search below
    // deal with a single form.
    if (passwordInput == creditsAlias) passwordInput = codes[Credits];
    const bool fromTitle = screenBeforePassword == ScreenState::Title;
    if (passwordInput == codes[Credits] && fromTitle) {
        showMessage("ВВЕДИТЕ ВО ВРЕМЯ ИГРЫ");
        passwordInput.clear();
        return;
    }
    if (!game.enterCode(passwordInput)) {
        showMessage("НЕВЕРНЫЙ ПАРОЛЬ");
        passwordInput.clear();
        return;
    }
    const int index = static_cast<int>(std::find(codes.begin(), codes.end(), passwordInput) - codes.begin());
    // A mission code replaces the running game, so the slot is forgotten and the next save must
    // choose one anew.
    if (isMissionCode(index)) {
        currentSlot = -1;
        enterBattle = true;
        battleTrack = static_cast<int>(SDL_rand(battleTrackCount));
        if (game.playerConstructionYard() >= 0) centreOnYard();
        briefing.setText(game.playerHouse, game.mission, game.briefingText, false);
        screen = ScreenState::Briefing;
        return;
    }
    screen = fromTitle ? ScreenState::Title : ScreenState::Battle;
    switch (index) {
        case RevealMap:
            // Read after enterCode has run, so the message tells the resulting state.
            if (game.reveal) {
                showMessage("КАРТА ОТКРЫТА");
                enterBattle = true;  // the newly shown cells need their art
            } else {
                showMessage("РАЗВЕДКА ВОССТАНОВЛЕНА");
            }
            break;
        case Invulnerability:
            showMessage(game.immortal ? "НЕУЯЗВИМОСТЬ ВКЛЮЧЕНА" : "НЕУЯЗВИМОСТЬ ВЫКЛЮЧЕНА");
            break;
        case Credits:
            showMessage("БАЛАНС   25 000 КРЕДИТОВ");
            break;
        default:
            break;
    }
}

void App::toggleMusic() {
    // Switching off pauses here; switching on only sets the flag.
    if (audio.musicEnabled) audio.pauseMusic();
    audio.musicEnabled = !audio.musicEnabled;
}

void App::toggleEffects() {
    if (audio.effectsEnabled) audio.clearEffects();
    audio.effectsEnabled = !audio.effectsEnabled;
}

void App::cycleBattleTrack(int delta) {
    // The remainder keeps the sign of its left side: from track 0, a delta of -1 gives -1, and
    // adding the count wraps to the last track.
    battleTrack = ((battleTrack + delta) % battleTrackCount + battleTrackCount) % battleTrackCount;
    audio.musicEnabled = true;
    if (screen == ScreenState::Pause) return;
    const int track = audio.battleTracks[static_cast<size_t>(battleTrack)];
    // Names sit one place above their track numbers, since the title track is -1 and takes entry
    // 0.
    showMessage(audio.trackNames[static_cast<size_t>(std::clamp(track + 1, 0, trackCount - 1))]);
}

int App::musicForScreen() const { return musicFor(screen); }

// Takes the screen as an argument so that startMission can ask about screens not yet shown.
int App::musicFor(ScreenState shown) const {
    ScreenState s = shown;
    // The order of these three matters. An overwrite prompt over a save list opened in battle
    // resolves from Confirm to SaveLoad and then to Battle; testing SaveLoad before Confirm would
    // stop halfway.
    if (s == ScreenState::Password) s = screenBeforePassword;
    if (s == ScreenState::Confirm) s = screenBeforeConfirm;
    if (s == ScreenState::SaveLoad) s = screenBeforeSaveLoad;
    switch (s) {
        case ScreenState::Opening:
        case ScreenState::Title:
            return titleTrack;
        case ScreenState::HouseSelect:
            return 18;
        case ScreenState::Training:
        case ScreenState::ZoomIn:
            return 7;
        case ScreenState::HouseIntro:
            return mentorTracks[houseSlot(chosenHouse)];
        case ScreenState::Briefing:
        case ScreenState::Debrief:
            return mentorTracks[houseSlot(game.playerHouse)];
        case ScreenState::Ending:
            return game.playerHouse != Morvathen ? 17 : 12;
        case ScreenState::Results:
        case ScreenState::NextPassword:
            return 17;
        case ScreenState::FlyOver:
        case ScreenState::Outcome:
            return game.result > 0 ? 11 : defeatTracks[houseSlot(game.playerHouse)];
        // Only a selected starport has its own track; other consoles leave the switch and get the
        // battle track.
        case ScreenState::BuildConsole:
            if (game.isValidEntity(game.selected)) {
                const Entity& e = game.entities[static_cast<size_t>(game.selected)];
                if (e.isStructure && e.type == Starport) return 5;
            }
            break;
        default:
            break;
    }
    return audio.battleTracks[static_cast<size_t>(std::clamp(battleTrack, 0, battleTrackCount - 1))];
}

}  // namespace zerl
