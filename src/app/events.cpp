/*
 * Turns SDL events into changes of the current screen, the camera, the selection and the pointer.
 * handleEvent is a chain of stages, and a stage that claims an event returns: quit requests, the
 * window's own handling, the quit prompt, the opening, then keys, wheel and mouse. Their order
 * decides who wins, so moving a stage changes what the prompt or a screen can block. A left press
 * is only recorded; its release becomes a click through onClick unless the pointer has dragged the
 * map. The stages share leftDown, dragging and the press point, and interruptions such as the
 * prompt or a focus loss clear the first two.
 */
#include "app/app.h"

#include <algorithm>
#include <cmath>

#include "app/hit_rects.h"

namespace zerl {

namespace {

// In canvas units, and it must be exceeded: a move of (6, 6) from the press is about 8.5 and
// starts a drag, while a move of exactly 8 is still a click.
constexpr float dragThreshold = 8;

bool isEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }
bool isBack(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_AC_BACK; }

// A press and its release both on one key of the quit prompt.
bool onOnePromptKey(float pressX, float pressY, float x, float y) {
    return (hits(confirmYesRect, pressX, pressY) && hits(confirmYesRect, x, y)) ||
           (hits(confirmNoRect, pressX, pressY) && hits(confirmNoRect, x, y));
}

// The physical key counts as well, so these shortcuts keep working under a Cyrillic layout, where
// the M key does not report SDLK_M.
bool isLetter(SDL_Keycode key, SDL_Scancode code, SDL_Keycode letter, SDL_Scancode letterCode) {
    return key == letter || code == letterCode;
}

}  // namespace

// Leaves screen untouched, so closing the prompt returns to where the player was. Clearing
// leftDown keeps the release of a press begun earlier from counting as a click on the prompt.
void App::openQuitPrompt() {
    if (quitPromptOpen) return;
    if (screen == ScreenState::Opening && audio.currentTrack == -1) audio.pauseMusic();
    quitPromptOpen = true;
    dragging = false;
    leftDown = false;
    message.clear();
    titleIdleTicks = 0;
}

// With the prompt open this only closes the prompt. Otherwise Battle and Pause lead to each other,
// Password, SaveLoad and Confirm return to a remembered screen, and screens not listed go to the
// title.
void App::back() {
    message.clear();
    if (quitPromptOpen) {
        quitPromptOpen = false;
        dragging = false;
        leftDown = false;
        return;
    }
    switch (screen) {
        case ScreenState::Title:
            openQuitPrompt();
            break;
        case ScreenState::HouseIntro:
        case ScreenState::Briefing:
            screen = ScreenState::HouseSelect;
            break;
        case ScreenState::ZoomIn:
        case ScreenState::BuildConsole:
        case ScreenState::Pause:
        case ScreenState::Objectives:
            screen = ScreenState::Battle;
            break;
        case ScreenState::Battle:
            screen = ScreenState::Pause;
            break;
        case ScreenState::Password:
            screen = screenBeforePassword;
            break;
        case ScreenState::SaveLoad:
            screen = screenBeforeSaveLoad;
            break;
        case ScreenState::Confirm:
            screen = screenBeforeConfirm;
            break;
        default:
            screen = ScreenState::Title;
            break;
    }
}

void App::handleEvent(const SDL_Event& e, float alpha) {
    const bool keyPress = e.type == SDL_EVENT_KEY_DOWN;
    const bool fresh = keyPress && !e.key.repeat;
    if (e.type == SDL_EVENT_WINDOW_MOUSE_LEAVE) {
        pointerX = -1;
        pointerY = -1;
        SDL_ShowCursor();
    }
    if (e.type == SDL_EVENT_QUIT || e.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED ||
        (keyPress && e.key.key == SDLK_F4 && (e.key.mod & SDL_KMOD_ALT) != 0)) {
        openQuitPrompt();
        return;
    }
    if (window) {
        window->setTallViewport(screen == ScreenState::Battle && !quitPromptOpen);
        const WindowEventResult r = window->handleEvent(e);
        // The window kept this event. A release must still end the press, or later motion would go
        // on dragging the map; moving the pointer to -1 stops draw from painting the arrow.
        if (r != PassEvent) {
            if (r == CloseRequested) openQuitPrompt();
            if (e.type == SDL_EVENT_MOUSE_BUTTON_UP) {
                dragging = false;
                leftDown = false;
            }
            pointerX = -1;
            pointerY = -1;
            return;
        }
    }
    // Tested ahead of the prompt and the opening, so F11 works there too and does not skip the
    // opening. A held key toggles once.
    if (keyPress && e.key.key == SDLK_F11) {
        if (window && fresh) window->toggleMaximize();
        return;
    }
    if (quitPromptOpen) {
        switch (e.type) {
            case SDL_EVENT_KEY_DOWN:
                // Without this, holding Escape on the title would open the prompt and its
                // auto-repeat would close it again.
                if (e.key.repeat) break;
                if (isBack(e.key.key))
                    back();
                else if (isEnter(e.key.key))
                    running = false;
                break;
            case SDL_EVENT_WINDOW_FOCUS_LOST:
                dragging = false;
                leftDown = false;
                break;
            case SDL_EVENT_MOUSE_MOTION:
                SDL_RenderCoordinatesFromWindow(renderer, e.motion.x, e.motion.y, &pointerX, &pointerY);
                break;
            case SDL_EVENT_MOUSE_BUTTON_DOWN:
            case SDL_EVENT_MOUSE_BUTTON_UP: {
                SDL_RenderCoordinatesFromWindow(renderer, e.button.x, e.button.y, &pointerX, &pointerY);
                const bool up = e.type == SDL_EVENT_MOUSE_BUTTON_UP;
                if (up && e.button.button == SDL_BUTTON_RIGHT) {
                    back();
                } else if (!up && e.button.button == SDL_BUTTON_LEFT) {
                    leftDown = true;
                    pressX = pointerX;
                    pressY = pointerY;
                } else if (up && e.button.button == SDL_BUTTON_LEFT && leftDown) {
                    if (onOnePromptKey(pressX, pressY, pointerX, pointerY)) onClick(pointerX, pointerY, 0);
                    leftDown = false;
                }
                break;
            }
            default:
                break;
        }
        return;
    }
    if (keyPress || e.type == SDL_EVENT_MOUSE_MOTION || e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) titleIdleTicks = 0;
    if (screen == ScreenState::Opening) {
        if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN || (fresh && e.key.key != SDLK_F11)) {
            // Cleared so that the release of the skipping click cannot land on a title key.
            dragging = false;
            leftDown = false;
            audio.currentTrack = -2;  // the title music starts afresh
            screen = ScreenState::Title;
        }
        return;
    }
    // A decided battle ignores input from here on, pausing included; quit requests, window events
    // and F11 were handled above.
    if (screen == ScreenState::Battle && game.result != Running) return;
    if (e.type == SDL_EVENT_WINDOW_FOCUS_LOST || e.type == SDL_EVENT_WILL_ENTER_BACKGROUND ||
        e.type == SDL_EVENT_DID_ENTER_BACKGROUND) {
        if (screen == ScreenState::Battle) screen = ScreenState::Pause;
        dragging = false;
        leftDown = false;
        audio.clearEffects();
    }
    if (fresh) {
        const SDL_Keycode key = e.key.key;
        const SDL_Scancode code = e.key.scancode;
        if (isBack(key)) {
            back();
            return;
        }
        switch (screen) {
            case ScreenState::Confirm:
                if (isEnter(key)) confirmYes();
                return;
            case ScreenState::SaveLoad:
                if (key == SDLK_DOWN || key == SDLK_UP) {
                    pointerX = -1;
                    pointerY = -1;
                    // Adding 2 is one step up without going negative when there are three slots:
                    // from 0, (0 + 2) % 3 gives 2.
                    selectedSlot = (selectedSlot + (key == SDLK_DOWN ? 1 : 2)) % saveSlotCount;
                } else if (key >= SDLK_1 && key <= SDLK_3) {
                    pickSaveSlot(static_cast<int>(key - SDLK_1));
                } else if (key == SDLK_DELETE) {
                    if (saves.slots[static_cast<size_t>(selectedSlot)].state != SlotState::Empty)
                        askConfirmation(ConfirmAction::Delete);
                } else if (isEnter(key)) {
                    pickSaveSlot(selectedSlot);
                }
                return;
            case ScreenState::Battle:
            case ScreenState::Pause:
                // Saves straight into the slot in use; a negative currentSlot means there is none,
                // so the slot screen opens instead.
                if (key == SDLK_F5) {
                    if (currentSlot >= 0)
                        saveSlot(currentSlot);
                    else
                        openSaveLoad(true);
                    return;
                }
                if (key == SDLK_F9) {
                    // Refreshed first so that newest does not answer from an older scan. The load
                    // itself waits for the Confirm screen.
                    saves.refresh();
                    const int newest = saves.newest();
                    if (newest < 0) {
                        showMessage("НЕТ ДОСТУПНЫХ СОХРАНЕНИЙ");
                    } else {
                        selectedSlot = newest;
                        askConfirmation(ConfirmAction::Load);
                    }
                    return;
                }
                break;
            case ScreenState::Training: {
                bool more = true;
                if (key == SDLK_LEFT)
                    more = training.selectStep(training.step - 1);
                else if (key == SDLK_RIGHT || isEnter(key))
                    more = training.selectStep(training.step + 1);
                else if (key == SDLK_SPACE)
                    training.paused = !training.paused;
                if (!more) screen = ScreenState::Title;
                return;
            }
            case ScreenState::Password:
                // The key's own letter wins; its physical position is the fallback for layouts
                // without Latin letters. SDLK_C lies 2 past SDLK_A, giving 'C'. At full length
                // letters are ignored, but Backspace and Enter still work.
                if (passwordInput.size() < campaignCodeLength) {
                    if (key >= SDLK_A && key <= SDLK_Z)
                        passwordInput += static_cast<char>('A' + (key - SDLK_A));
                    else if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
                        passwordInput += static_cast<char>('A' + (code - SDL_SCANCODE_A));
                }
                if (key == SDLK_BACKSPACE && !passwordInput.empty()) passwordInput.pop_back();
                if (isEnter(key)) submitPassword();
                return;
            default:
                break;
        }
        // Password returned above, so there M types a letter instead of switching the music.
        if (isLetter(key, code, SDLK_M, SDL_SCANCODE_M)) {
            toggleMusic();
            showMessage(audio.musicEnabled ? "МУЗЫКА   ВКЛ" : "МУЗЫКА   ВЫКЛ");
            return;
        }
        if ((screen == ScreenState::Battle || screen == ScreenState::Pause) && key == SDLK_N) {
            cycleBattleTrack(+1);
            return;
        }
        if (screen == ScreenState::BuildConsole) {
            if (key == SDLK_UP)
                moveBuildSelection(-3);
            else if (key == SDLK_DOWN)
                moveBuildSelection(+3);
            else if (key == SDLK_LEFT)
                moveBuildSelection(-1);
            else if (key == SDLK_RIGHT)
                moveBuildSelection(+1);
            else if (isEnter(key))
                orderBuildItem(buildSelection);
            return;
        }
        if (isEnter(key)) {
            switch (screen) {
                case ScreenState::Title:
                    rescanSaves();
                    titleMenuSelect(saves.newest() >= 0 ? TitleMenuItem::Continue : TitleMenuItem::NewGame);
                    break;
                case ScreenState::HouseIntro:
                case ScreenState::Briefing:
                case ScreenState::ZoomIn:
                case ScreenState::Debrief:
                    // Enter is replayed as a click: (960, 600) lies inside mentorMainKeyRect, and
                    // (155, 568) below lies inside resultsKeyRect. Moving either rectangle may
                    // mean moving its point as well.
                    onClick(960, 600, 0);  // the main key
                    break;
                case ScreenState::Pause:
                case ScreenState::Objectives:
                    screen = ScreenState::Battle;
                    break;
                case ScreenState::Results:
                case ScreenState::NextPassword:
                    onClick(155, 568, 0);
                    break;
                case ScreenState::FlyOver:
                case ScreenState::Outcome:
                case ScreenState::Ending:
                    onClick(640, 556, 0);
                    break;
                default:
                    break;
            }
            return;
        }
        if (screen != ScreenState::Battle) return;
        if (isLetter(key, code, SDLK_B, SDL_SCANCODE_B))
            openBuildConsole(true);
        else if (isLetter(key, code, SDLK_R, SDL_SCANCODE_R))
            useSelectionAction();
        else if (key == SDLK_SPACE && game.playerConstructionYard() >= 0)
            centreOnYard();
        return;
    }
    if (e.type == SDL_EVENT_MOUSE_WHEEL && screen == ScreenState::BuildConsole) {
        if (e.wheel.y > 0)
            moveBuildSelection(-1);
        else if (e.wheel.y < 0)
            moveBuildSelection(+1);
        return;
    }
    if (e.type == SDL_EVENT_MOUSE_WHEEL && screen == ScreenState::Battle) {
        // One wheel notch is 8, and the result is kept within 48 to 160. Rounding drops small
        // fractional steps: 0.4 changes nothing.
        const float newZoom = std::clamp(std::roundf(e.wheel.y) * 8 + zoom, 48.0f, 160.0f);
        if (pointerY >= 64) {
            // Keeps the map point under the pointer in place. With the pointer at x 960 and zoom
            // going from 64 to 80, g is 1/320 and cameraX moves by 1: the point was 320/64 = 5
            // units right of the centre and is now 320/80 = 4.
            const float g = 1 / zoom - 1 / newZoom;
            cameraX += (pointerX - 640) * g;
            cameraY += (pointerY - viewCentreY()) * g;
        }
        zoom = newZoom;
        clampCamera();
        return;
    }
    if (e.type != SDL_EVENT_MOUSE_MOTION && e.type != SDL_EVENT_MOUSE_BUTTON_DOWN && e.type != SDL_EVENT_MOUSE_BUTTON_UP)
        return;
    SDL_Event canvas = e;
    // Mouse events arrive in window coordinates while the rectangles are in canvas units; a copy
    // is converted because e is const.
    SDL_ConvertEventToRenderCoordinates(renderer, &canvas);
    if (canvas.type == SDL_EVENT_MOUSE_MOTION) {
        const float x = canvas.motion.x;
        const float y = canvas.motion.y;
        pointerX = x;
        pointerY = y;
        if (screen == ScreenState::SaveLoad) {
            for (int i = 0; i < saveSlotCount; ++i) {
                if (hits(saveSlotRect(i), x, y)) selectedSlot = i;
            }
        }
        if (screen == ScreenState::BuildConsole) {
            const int options = static_cast<int>(game.buildOptions(game.selected).size());
            for (int i = 0; i < options && i < buildCellCount; ++i) {
                if (hits(buildCellRect(i), x, y)) buildSelection = i;
            }
        }
        // The press point decides, not the present one: a drag begun on the map may pass over the
        // top bar, and one begun on the bar does not move the camera.
        if (screen == ScreenState::Battle && leftDown && pressY > 65) {
            if (std::hypot(x - pressX, y - pressY) > dragThreshold) dragging = true;
            if (dragging) {
                // Canvas distance over zoom is map distance: at zoom 80, moving 40 right shifts
                // the camera 0.5 left, so the map follows the pointer.
                cameraX -= (x - dragX) / zoom;
                cameraY -= (y - dragY) / zoom;
                clampCamera();
            }
        }
        // Updated on every motion that gets here, dragging or not, so the first drag step covers
        // the latest movement only and the map does not jump by the whole threshold.
        dragX = x;
        dragY = y;
        return;
    }
    const float x = canvas.button.x;
    const float y = canvas.button.y;
    if (canvas.type == SDL_EVENT_MOUSE_BUTTON_DOWN) {
        if (canvas.button.button == SDL_BUTTON_RIGHT) {
            // The right button acts on the press. On the title it is ignored, so it does not bring
            // up the quit prompt.
            if (screen == ScreenState::Battle)
                rightClickInBattle();
            else if (screen != ScreenState::Title)
                back();
        } else if (canvas.button.button == SDL_BUTTON_LEFT) {
            pressX = dragX = pointerX = x;
            pressY = dragY = pointerY = y;
            dragging = false;
            leftDown = true;
        }
        return;
    }
    // A release counts only if its press was recorded and not cancelled since; a drag ends without
    // a click.
    if (canvas.button.button == SDL_BUTTON_LEFT && leftDown) {
        if (!dragging) onClick(x, y, alpha);
        dragging = false;
        leftDown = false;
    }
}

}  // namespace zerl
