/*
 * Routes a click at a canvas point to the handler of the screen being shown. An open quit prompt
 * takes the click before any screen does. The handlers test rectangles in order and act on the
 * first hit, so a small area inside a larger one has to be tested first. They either change the
 * App's screen and counters directly or call its commands. In battle the click falls through from
 * the bar, the radar and the info panel to the map cell under the point.
 */
#include "app/app.h"

#include "app/hit_rects.h"
#include "app/order_sounds.h"

namespace zerl {

namespace {

void clickTitle(App& app, float x, float y) {
    // The saves are rescanned before the keys are laid out, because the presence of a save decides
    // both how many keys there are and what each one means.
    app.rescanSaves();
    const int shown = app.saves.newest() >= 0 ? 6 : 5;  // Continue only with a save
    for (int k = 0; k < shown; ++k) {
        if (hits(titleMenuKeyRect(k, shown), x, y)) {
            // Without a save the list starts at NewGame, so the index shifts by one: with 5 keys,
            // k = 0 gives 0 + 6 - 5 = 1, NewGame. With 6 keys k is the item itself.
            app.titleMenuSelect(static_cast<App::TitleMenuItem>(k + 6 - shown));
            return;
        }
    }
}

void clickHouseSelect(App& app, float x, float y) {
    for (int c = 0; c < static_cast<int>(houseColumnOrder.size()); ++c) {
        if (!hits(houseColumnRect(c), x, y)) continue;
        // Columns are not in house number order, so the column index must go through the table
        // before it is used as a house.
        const int house = houseColumnOrder[static_cast<size_t>(c)];
        app.chosenHouse = house;
        app.briefing.setText(house, 1, app.campaign.introLines[static_cast<size_t>(house)], false);
        app.screen = ScreenState::HouseIntro;
        return;
    }
    if (hits(houseBackRect, x, y)) app.back();
}

void clickTraining(App& app, float x, float y) {
    if (hits(trainingMenuRect, x, y)) {
        app.back();
        return;
    }
    if (hits(trainingPauseRect, x, y)) {
        app.training.paused = !app.training.paused;
        return;
    }
    // Stays true when nothing is hit, so a click below the page and outside the keys leaves the
    // lesson as it is. A false answer from selectStep ends the training and returns to the title.
    bool more = true;
    if (hits(trainingBackRect, x, y))
        more = app.training.selectStep(app.training.step - 1);
    else if (hits(trainingNextRect, x, y) || y < trainingPageClickBottom)
        more = app.training.selectStep(app.training.step + 1);
    if (!more) app.screen = ScreenState::Title;
}

void clickPassword(App& app, float x, float y) {
    for (int i = 0; i < passwordKeyCount; ++i) {
        if (!hits(passwordKeyRect(i), x, y)) continue;
        // The erase key is one of the counted keys, so it is picked out before the letters. For
        // the rest, key 0 types A and key 2 types C, and letters beyond campaignCodeLength are
        // dropped.
        if (i == passwordEraseKey) {
            if (!app.passwordInput.empty()) app.passwordInput.pop_back();
        } else if (app.passwordInput.size() < static_cast<size_t>(campaignCodeLength)) {
            app.passwordInput += static_cast<char>('A' + i);
        }
        return;
    }
    if (hits(passwordEnterRect, x, y))
        app.submitPassword();
    else if (hits(passwordBackRect, x, y))
        app.back();
}

void clickSaveLoad(App& app, float x, float y) {
    if (hits(saveLoadBackRect, x, y)) {
        app.back();
        return;
    }
    for (int i = 0; i < saveSlotCount; ++i) {
        if (!hits(saveSlotRect(i), x, y)) continue;
        // The delete key is tested only within its own row and only if the slot is not empty; on
        // an empty slot the same spot picks the slot like the rest of the row.
        if (app.saves.slots[static_cast<size_t>(i)].state != SlotState::Empty && hits(slotDeleteRect(i), x, y)) {
            // The slot is stored before the question is asked, since askConfirmation is given only
            // the action.
            app.selectedSlot = i;
            app.askConfirmation(ConfirmAction::Delete);
        } else {
            app.pickSaveSlot(i);
        }
        return;
    }
}

void clickConfirm(App& app, float x, float y) {
    if (hits(confirmNoRect, x, y))
        app.back();
    else if (hits(confirmYesRect, x, y))
        app.confirmYes();
}

void clickMentor(App& app, float x, float y) {
    Briefing& briefing = app.briefing;
    // While text is still running, no click can leave the screen: the main key jumps to the end
    // and a click anywhere else moves the text on. The keys get their second meaning only once the
    // text is finished.
    if (!briefing.isFinished()) {
        if (hits(mentorMainKeyRect, x, y))
            briefing.skipToEnd();
        else
            briefing.advance();
        return;
    }
    const Game& game = app.game;
    if (hits(mentorMainKeyRect, x, y)) {
        switch (app.screen) {
            case ScreenState::Debrief:
                app.screenCounter = 0;
                app.screen = ScreenState::Results;
                break;
            case ScreenState::HouseIntro:
                app.startMission(app.chosenHouse, 1, false);
                break;
            default:
                // The default case is the Briefing screen. zoomTicks must restart at 0, because
                // App::tick leaves ZoomIn as soon as it reaches 70; a leftover count would cut the
                // zoom short.
                briefing.zoomTicks = 0;
                app.screen = ScreenState::ZoomIn;
                break;
        }
    } else if (hits(mentorSecondKeyRect, x, y)) {
        switch (app.screen) {
            case ScreenState::Debrief:
                app.screen = ScreenState::Title;
                break;
            case ScreenState::HouseIntro:
                app.screen = ScreenState::HouseSelect;
                break;
            default: {
                // The key switches between the two texts: advice is the opposite of what is shown
                // now, and it is passed on to setText along with the matching text.
                const bool advice = !briefing.advice;
                briefing.setText(game.playerHouse, game.mission, advice ? game.adviceText : game.briefingText, advice);
                break;
            }
        }
    }
}

void clickPause(App& app, float x, float y) {
    if (hits(pauseResumeRect, x, y))
        app.back();
    else if (hits(pauseSaveRect, x, y))
        app.openSaveLoad(true);
    else if (hits(pauseLoadRect, x, y))
        app.openSaveLoad(false);
    else if (hits(pausePasswordRect, x, y))
        app.openPasswordScreen();
    else if (hits(pauseEffectsRowRect, x, y))
        app.toggleEffects();
    else if (hits(pauseRestartRect, x, y))
        app.askConfirmation(ConfirmAction::Restart);
    else if (hits(pauseMainMenuRect, x, y))
        app.askConfirmation(ConfirmAction::MainMenu);
    else if (hits(pauseMusicRowRect, x, y))
        app.toggleMusic();
    else if (hits(pauseNextTrackRect, x, y))
        app.cycleBattleTrack(+1);
    else if (hits(pausePreviousTrackRect, x, y))
        app.cycleBattleTrack(-1);
}

// Serves both Results and NextPassword. Winning mission 4 leads from Results to NextPassword and
// from there to mission 5; a loss starts the same mission again, and a win in mission 9 or later
// opens the ending.
void clickResults(App& app, float x, float y) {
    if (!hits(resultsKeyRect, x, y)) return;
    const Game& game = app.game;
    if (app.screen == ScreenState::NextPassword) {
        app.startMission(game.playerHouse, game.mission + 1, true);
    } else if (game.result <= 0) {
        app.startMission(game.playerHouse, game.mission, true);
    } else if (game.mission >= 9) {
        app.openEnding();
    } else {
        app.screenCounter = 0;
        app.screen = ScreenState::NextPassword;
    }
}

void clickBuildConsole(App& app, float x, float y) {
    Game& game = app.game;
    const int options = static_cast<int>(game.buildOptions(game.selected).size());
    // Bounded by both the options on offer and the cells on screen, so an empty cell does nothing
    // and options beyond the last cell cannot be clicked.
    for (int i = 0; i < options && i < buildCellCount; ++i) {
        if (hits(buildCellRect(i), x, y)) {
            app.orderBuildItem(i);
            return;
        }
    }
    if (hits(consoleRepairRect, x, y)) {
        app.useSelectionAction();
        app.back();
    } else if (hits(consoleStopRect, x, y)) {
        // A negative item means that no job is running, so the cancel clip is heard only when
        // there was something to cancel.
        if (game.productionJobOf(game.selected).item >= 0) {
            game.cancelProduction();
            app.audio.playClip(cancelClip, clipSlot);
        }
    } else if (hits(consoleBackRect, x, y)) {
        app.back();
    } else if (hits(consoleOrderRect, x, y)) {
        app.orderBuildItem(app.buildSelection);
    }
}

void clickBattle(App& app, float x, float y, float alpha) {
    Game& game = app.game;
    // Targeting counts only while the palace that is aiming is also the selected entity; with
    // another selection, clicks act as usual.
    const bool targeting = game.palaceTargeting >= 0 && game.palaceTargeting == game.selected;
    if (hits(topBarMenuRect, x, y)) {
        app.back();
        return;
    }
    if (hits(topBarMissionRect, x, y)) {
        app.message.clear();
        app.screen = ScreenState::Objectives;
        return;
    }
    if (hits(topBarBuildRect, x, y)) {
        app.openBuildConsole(false);
        return;
    }
    if (hits(topBarCancelRect, x, y)) {
        // The cancel key undoes one thing per click: targeting first, then a running production
        // job, and the selection only when neither is there.
        if (targeting) {
            game.palaceTargeting = -1;
            app.message.clear();
        } else if (game.productionJobOf(game.selected).item < 0) {
            game.selected = -1;
        } else {
            game.cancelProduction();
            app.audio.playClip(cancelClip, clipSlot);
        }
        return;
    }
    if (hits(topBarActionRect, x, y)) {
        app.useSelectionAction();
        return;
    }
    if (y < topBarHeight) {
        // centreOnYard throws without a construction yard, so the yard is checked first. This
        // branch comes after the bar's keys and takes the clicks that miss them.
        if (game.playerConstructionYard() >= 0) app.centreOnYard();
        return;
    }
    if (hits(app.radarFrame, x, y)) {
        const float n = static_cast<float>(game.mapSize);
        // Scales a radar point to map cells: on a 64-cell map and a radar 154 wide, 77 units from
        // the left gives 77 * 64 / 154 = 32. The hit area is the frame, which reaches past the
        // radar itself, so the result can fall slightly outside the map and needs the clamp.
        app.cameraX = (x - app.radarRect.x) * n / app.radarRect.w;
        app.cameraY = (y - app.radarRect.y) * n / app.radarRect.h;
        app.clampCamera();
        return;
    }
    if (hits(infoPanelRect(game), x, y)) {
        if (game.isValidEntity(game.selected) && game.entities[static_cast<size_t>(game.selected)].isStructure &&
            !game.placementPending())
            app.openBuildConsole(true);
        // Returns even when no console opens, so a click on the panel never reaches the map behind
        // it.
        return;
    }
    const Cell c = app.cellAtScreen(x, y);
    // Must come before the cell is used, because cellAtScreen may return a cell outside the map.
    if (!game.isInMap(c)) return;
    const int e = game.visibleEntityAt(c);
    const bool playerEntity = e >= 0 && game.entities[static_cast<size_t>(e)].house == game.playerHouse;
    if (targeting) {
        app.message.clear();
        app.commandAtCell(c, alpha);
        return;
    }
    if (game.placementPending()) {
        // While a building waits to be placed, a click on one of the player's own entities is
        // still handled as a command; other cells are tried as a building site.
        if (playerEntity) {
            app.commandAtCell(c, alpha);
        } else if (game.placeBuilding(c)) {
            app.message.clear();
            app.audio.playEffect(placementEffect);
        } else {
            app.showMessage("НУЖНА СВОБОДНАЯ СКАЛА РЯДОМ С БАЗОЙ");
        }
        return;
    }
    if (e >= 0 && e == game.selected) {
        const Entity& chosen = game.entities[static_cast<size_t>(e)];
        // A second click on the selected structure opens its console. Slabs and walls are left out
        // and go on to the ordinary command.
        if (chosen.isStructure && chosen.type > Slab2x2 && chosen.type != Wall) {
            app.openBuildConsole(true);
            return;
        }
    }
    app.commandAtCell(c, alpha);
}

}  // namespace

void App::onClick(float x, float y, float alpha) {
    if (quitPromptOpen) {
        if (hits(confirmNoRect, x, y))
            back();
        else if (hits(confirmYesRect, x, y))
            running = false;
        return;
    }
    // In battle only the top bar clicks; map and radar clicks stay silent here.
    if (screen != ScreenState::Battle || y < topBarHeight) audio.playClip(keyClickClip, clipSlot);
    switch (screen) {
        case ScreenState::Title:
            clickTitle(*this, x, y);
            break;
        case ScreenState::HouseSelect:
            clickHouseSelect(*this, x, y);
            break;
        case ScreenState::Training:
            clickTraining(*this, x, y);
            break;
        case ScreenState::Password:
            clickPassword(*this, x, y);
            break;
        case ScreenState::SaveLoad:
            clickSaveLoad(*this, x, y);
            break;
        case ScreenState::Confirm:
            clickConfirm(*this, x, y);
            break;
        case ScreenState::HouseIntro:
        case ScreenState::Briefing:
        case ScreenState::Debrief:
            clickMentor(*this, x, y);
            break;
        case ScreenState::ZoomIn:
            screen = ScreenState::Battle;
            break;
        case ScreenState::Pause:
            clickPause(*this, x, y);
            break;
        case ScreenState::FlyOver:
            setScreen(ScreenState::Outcome);
            break;
        case ScreenState::Outcome:
            // Going through setScreen matters here, because it also loads the victory or defeat
            // text that the debriefing shows.
            setScreen(ScreenState::Debrief);
            break;
        case ScreenState::Results:
        case ScreenState::NextPassword:
            clickResults(*this, x, y);
            break;
        case ScreenState::Ending:
            screen = ScreenState::Title;
            break;
        case ScreenState::Objectives:
            if (hits(objectivesBackRect, x, y)) back();
            break;
        case ScreenState::BuildConsole:
            clickBuildConsole(*this, x, y);
            break;
        case ScreenState::Battle:
            clickBattle(*this, x, y, alpha);
            break;
        case ScreenState::Opening:
            break;
    }
}

}  // namespace zerl
