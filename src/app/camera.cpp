#include "app/app.h"

#include <algorithm>

namespace zerl {

float App::viewHeight() const { return window ? static_cast<float>(window->tallViewport.h) : 720.0f; }

float App::viewCentreY() const { return window ? (static_cast<float>(window->tallViewport.h) + 56.0f) * 0.5f : 388.0f; }

void App::clampCamera() {
    const float n = static_cast<float>(game.mapSize);
    const float v = viewHeight();
    const float hx = 640.0f / zoom;
    const float hy = std::min(n / 2.0f, (v - (v + 56.0f) / 2.0f) / zoom);
    // Upper bound last, so it wins when the view is wider than the map.
    cameraX = std::min(std::max(cameraX, hx), n - hx);
    cameraY = std::min(std::max(cameraY, hy), n - hy);
}

void App::centreOnYard() {
    // Callers check for a yard first, except a mission start: a mission
    // without one ends the run with the lookup's out-of-range error.
    const Entity& e = game.entities.at(static_cast<size_t>(game.playerConstructionYard()));
    cameraX = static_cast<float>(e.x + 1);
    cameraY = static_cast<float>(e.y + 1);
}

}  // namespace zerl
