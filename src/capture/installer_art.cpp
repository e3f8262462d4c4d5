// Five full-screen pictures for the installer: the opening near its end and
// four of the campaign's report and orbit art. They are written whatever the
// capture prefix says.
#include <SDL3/SDL.h>

#include <array>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/test_drivers.h"
#include "ui/opening.h"

namespace zerl {

namespace {

constexpr float openingSlideFrame = 2039.9f;
constexpr std::array<const char*, 4> artSlides = {"rom/report", "rom/report1", "rom/report2", "rom/orbit"};
constexpr int slideCount = 1 + static_cast<int>(artSlides.size());

}  // namespace

void runInstallerArt(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    for (int i = 0; i < slideCount; ++i) {
        SDL_SetRenderDrawColor(app.renderer, 0, 0, 0, 255);
        SDL_RenderClear(app.renderer);
        if (i == 0)
            drawOpening(app.graphics, openingSlideFrame);
        else
            app.graphics.drawArt(artSlides[static_cast<size_t>(i - 1)], {0, 0, 1280, 720}, 1);
        SDL_RenderPresent(app.renderer);
        const std::filesystem::path path = folder / ("slide" + std::to_string(i) + ".bmp");
        if (!SDL_SaveBMP(capture, path.string().c_str())) throw std::runtime_error(SDL_GetError());
    }
}

}  // namespace zerl
