#pragma once
// Synthetic input for the App and a small battle built in code: a 32-cell map
// of sand with a rock plateau in the north-west, the player's construction
// yard on it, everything explored.

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app_fixture.h"

namespace zerl::testing {

inline constexpr uint8_t rockTerrain = 143;

inline SDL_Event keyDown(SDL_Keycode key, SDL_Scancode code = SDL_SCANCODE_UNKNOWN, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = key;
    e.key.scancode = code;
    e.key.repeat = repeat;
    return e;
}

inline SDL_Event mouseButton(bool down, Uint8 button, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.button = button;
    e.button.down = down;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event mouseMotion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event mouseWheel(float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_WHEEL;
    e.wheel.y = y;
    return e;
}

inline void press(App& app, SDL_Keycode key, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) { app.handleEvent(keyDown(key, code), 0); }

// A left press and release at one point, as the player clicks.
inline void click(App& app, float x, float y) {
    app.handleEvent(mouseButton(true, SDL_BUTTON_LEFT, x, y), 0);
    app.handleEvent(mouseButton(false, SDL_BUTTON_LEFT, x, y), 0);
}

inline void rightClick(App& app, float x = 640, float y = 400) {
    app.handleEvent(mouseButton(true, SDL_BUTTON_RIGHT, x, y), 0);
    app.handleEvent(mouseButton(false, SDL_BUTTON_RIGHT, x, y), 0);
}

inline void clickCentre(App& app, const SDL_FRect& r) { click(app, r.x + r.w / 2, r.y + r.h / 2); }

struct Battle {
    int yard = -1;
};

// The battle screen over the small map, the view at zoom 64 centred on (10, 8).
inline Battle makeBattle(App& app, int mission = 2, int house = Calverin) {
    Game game(&app.campaign);
    game.playerHouse = house;
    game.mission = mission;
    game.mapSize = 32;
    const size_t cells = 32 * 32;
    game.terrain.assign(cells, sandTerrain);
    game.explored.assign(cells, 1);
    game.spice.assign(cells, 0);
    game.marks.assign(cells, CellMark{});
    for (int y = 2; y < 12; ++y) {
        for (int x = 2; x < 12; ++x) game.terrain[static_cast<size_t>(y * 32 + x)] = rockTerrain;
    }
    Battle battle;
    battle.yard = game.createEntity(house, ConstructionYard, true, {4, 4});
    game.credits = 5000;
    app.game = std::move(game);
    app.screen = ScreenState::Battle;
    app.zoom = 64;
    app.cameraX = 10;
    app.cameraY = 8;
    return battle;
}

// The canvas point at the centre of a map cell.
inline SDL_FPoint cellPoint(const App& app, Cell c) {
    return {(static_cast<float>(c.x) + 0.5f - app.cameraX) * app.zoom + 640,
            (static_cast<float>(c.y) + 0.5f - app.cameraY) * app.zoom + app.viewCentreY()};
}

inline void clickCell(App& app, Cell c) {
    const SDL_FPoint p = cellPoint(app, c);
    click(app, p.x, p.y);
}

}  // namespace zerl::testing
