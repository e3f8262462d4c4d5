/*
 * Advances the current screen by one fixed step and, in battle, runs the simulation and turns what
 * it reports into sounds, messages and screen changes. An open quit prompt stops everything, and
 * the opening and the title return early. Other screens move their own counters, and only a step
 * that is still in Battle goes on to the second half. There the game moves first, its flags and
 * requests are answered next, then the end of the mission is checked, and the camera moves last.
 */
#include "app/app.h"

namespace zerl {

namespace {

constexpr float titleIdleFrames = 1843;  // about 37 s without input
constexpr int flyOverTicks = 60;
constexpr int zoomInTicks = 70;
constexpr float arrowPanCells = 0.35f;
constexpr int radarSoundDelay = 6;
constexpr int radarEffect = 14;
constexpr int productionDoneEffect = 1;
constexpr int crushEffect = 13;
constexpr int countdownStart = 104;

// The devastator's countdown beeps faster as it runs down; n counts the
// ticks since it began.
bool countdownBeepsAt(int n) {
    // The gap shrinks from 12 to 8 to 5 ticks: beeps fall at 0, 12, 24, 36, then 48, 56, 64, 72,
    // then 80, 85 and so on.
    if (n < 48) return n % 12 == 0;
    if (n < 80) return n % 8 == 0;
    return (n - 80) % 5 == 0;
}

const char* refusalText(const Game& game) {
    // The failure flag carries no reason, so the text is picked from the current state: palace
    // targeting by the selected entity gives a text by house, anything else the rock text.
    const bool targeting = game.palaceTargeting >= 0 && game.palaceTargeting == game.selected;
    if (!targeting) return "НУЖНА СВОБОДНАЯ СКАЛА 2 × 2";
    switch (game.playerHouse) {
        case Morvathen:
            return "ВСЕ СНАРЯДЫ В ПОЛЁТЕ. ПОВТОРИТЕ ПУСК";
        case Ilvex:
            return "ОСВОБОДИТЕ ВЫХОД ИЗ ДВОРЦА";
        default:
            return "ОТРЯД НЕ МОЖЕТ ВЫСАДИТЬСЯ";
    }
}

}  // namespace

void App::tick() {
    if (quitPromptOpen) return;
    if (screen == ScreenState::Opening) {
        ++openingTicks;
        if (openingFrame(0) >= openingEndFrame) screen = ScreenState::Title;
        return;
    }
    if (screen == ScreenState::Title) {
        ++titleIdleTicks;
        // Ticks become opening frames at 20 ticks a second: 742 * 49.70146 / 20 is about 1843.9,
        // so training starts on idle tick 742.
        if (static_cast<float>(titleIdleTicks) * openingFramesPerSecond / 20.0f >= titleIdleFrames) {
            titleIdleTicks = 0;
            training.reset();
            screen = ScreenState::Training;
        }
        return;
    }
    titleIdleTicks = 0;
    switch (screen) {
        case ScreenState::FlyOver:
            if (++screenCounter >= flyOverTicks) {
                screenCounter = 0;
                screen = ScreenState::Outcome;
            }
            return;
        case ScreenState::Outcome:
        case ScreenState::Results:
            ++screenCounter;
            break;
        case ScreenState::HouseIntro:
        case ScreenState::Briefing:
        case ScreenState::Debrief:
            briefing.tick();
            break;
        case ScreenState::ZoomIn:
            if (++briefing.zoomTicks >= zoomInTicks) screen = ScreenState::Battle;
            return;
        case ScreenState::Training:
            if (!training.tick()) screen = ScreenState::Title;
            break;
        default:
            break;
    }
    if (screen != ScreenState::Battle) return;

    // Once the mission is decided only the shots are updated, until the collapse check below lets
    // the screen change.
    if (game.result != Running)
        game.updateShots();
    else
        game.runTick();
    if (game.commandFailed) {
        showMessage(refusalText(game));
        game.commandFailed = false;
    }
    if (game.result == Running) {
        for (const Entity& e : game.entities) {
            if (!e.isAlive() || !e.isFree() || e.isStructure || e.type != Devastator || e.specialCountdown <= 0) continue;
            if (countdownBeepsAt(countdownStart - e.specialCountdown)) {
                audio.playCountdownBeep();
                // Stopping at the first match gives one beep a tick, however many devastators are
                // due.
                break;
            }
        }
        if (game.tick == game.radarChangedTick + radarSoundDelay) audio.playEffect(radarEffect);
        if (game.productionDone) audio.playEffect(productionDoneEffect);
    }
    if (game.crushSound) {
        audio.playEffect(crushEffect);
        game.crushSound = false;
    }
    SoundCues cues;
    static_assert(sizeof(cues) == sizeof(game.soundEvents));
    cues.flags = game.soundEvents.flags;
    cues.weaponCues = game.soundEvents.weaponCues;
    cues.palaceLaunch = game.soundEvents.palaceLaunch;
    cues.palaceBlast = game.soundEvents.palaceBlast;
    audio.playSoundEvents(cues);
    if (game.soundRequest >= 0) {
        // One number serves both tables: 0 to 99 is an effect, 100 and up a clip, so 103 plays
        // clip 3. Resetting it to -1 keeps it from playing again next tick.
        if (game.soundRequest < 100)
            audio.playEffect(game.soundRequest);
        else
            audio.playClip(game.soundRequest - 100);
        game.soundRequest = -1;
    }
    if (game.result != Running && !game.collapseShowing()) {
        message.clear();
        // setScreen also zeroes screenCounter, from which FlyOver counts its 60 ticks.
        setScreen(game.result > 0 ? ScreenState::FlyOver : ScreenState::Outcome);
    }
    const bool* keys = SDL_GetKeyboardState(nullptr);
    if (keys) {
        const auto held = [keys](SDL_Scancode code) { return keys[code] ? 1.0f : 0.0f; };
        cameraX += (held(SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_LEFT)) * arrowPanCells;
        cameraY += (held(SDL_SCANCODE_DOWN) - held(SDL_SCANCODE_UP)) * arrowPanCells;
    }
    // Runs even when no arrow is held, so a camera moved by other code is brought back onto the
    // map as well.
    clampCamera();
}

}  // namespace zerl
