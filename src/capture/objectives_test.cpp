// Every mission of every house through the objectives screen: opening it from
// the top bar pauses the battle, and each way of closing it returns to the
// battle with the selection kept.
#include <SDL3/SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/harness.h"
#include "capture/test_drivers.h"

namespace zerl {

namespace {

bool objectivesCaptured(int house, int mission) {
    return (house == 0 && (mission == 1 || mission == 2 || mission == 9)) || (house == 1 && mission == 8);
}

void closeObjectives(App& app, int mission) {
    switch (mission % 3) {
        case 1:
            app.onClick(640, 556, 0);  // the screen's own button
            break;
        case 2: {
            SDL_Event e;
            std::memset(&e, 0, sizeof e);
            e.type = SDL_EVENT_KEY_DOWN;
            e.key.key = SDLK_RETURN;
            app.handleEvent(e, 0);
            break;
        }
        default:
            app.back();
            break;
    }
}

}  // namespace

void runObjectivesTest(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    Game& game = app.game;
    for (int house = 0; house < 3; ++house) {
        for (int mission = 1; mission <= 9; ++mission) {
            game.loadScenario(house, mission);
            const int yard = game.playerConstructionYard();
            Entity& yardEntity = game.entities.at(static_cast<size_t>(yard));
            app.cameraX = static_cast<float>(yardEntity.x + 1);
            app.cameraY = static_cast<float>(yardEntity.y + 1);
            app.screen = ScreenState::Battle;
            game.selected = yard;
            // A damaged yard shows its health bar and info panel.
            if (mission == 2) yardEntity.hp -= 1;
            if (house == 0 && mission == 2) {
                app.draw(0, nullptr);
                saveCaptureBmp(capture, folder / "hud.bmp", false);
            }

            app.onClick(617, 30, 0);
            app.tick();
            if (app.screen != ScreenState::Objectives || game.tick != 0) throw std::runtime_error("Mission pause");
            app.draw(0, nullptr);
            if (objectivesCaptured(house, mission))
                saveCaptureBmp(capture, folder / (std::to_string(house) + "-" + std::to_string(mission) + ".bmp"),
                               false);

            closeObjectives(app, mission);
            if (app.screen != ScreenState::Battle || game.selected != yard) throw std::runtime_error("Mission resume");
        }
    }
}

}  // namespace zerl
