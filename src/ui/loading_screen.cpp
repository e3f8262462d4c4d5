/*
 * Paints one whole loading frame and presents it itself, so long preparation work can show its
 * progress by calling again with a new share.
 */
#include <algorithm>

#include "app/app.h"
#include "ui/widgets.h"

namespace zerl {

void App::drawLoadingScreen(float progress) {
    // The preparation runs for seconds; pumping keeps the window answering.
    SDL_PumpEvents();
    SDL_SetRenderDrawColor(renderer, 6, 8, 14, 255);
    SDL_RenderClear(renderer);

    const float centre = viewHeight() * 0.5f;
    graphics.drawText("ЗАГРУЗКА МИССИИ  " + std::to_string(game.mission), {140, centre - 40, 1000, 38}, 22, goldText, 0.5f,
                      false);
    const SDL_FRect bar{440, centre + 16, 400, 4};
    graphics.fillRect(bar, 0x30374A, 255);
    // A share of 0.25 fills 100 units; anything above 1 stops at the bar's 400.
    if (progress > 0) graphics.fillRect({bar.x, bar.y, std::min(progress, 1.0f) * bar.w, bar.h}, goldText, 255);

    if (window) window->drawTitleBar(graphics);
    SDL_RenderPresent(renderer);
}

}  // namespace zerl
