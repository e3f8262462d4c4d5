// The combat clip and the collapse stills: one staged assault on house 0's
// power plant, drawn every half tick or at its telling moments.
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/fixture_staging.h"
#include "capture/harness.h"
#include "capture/test_drivers.h"

namespace zerl {

namespace {

[[noreturn]] void combatFixtureFailed() { throw std::runtime_error("Combat fixture failed"); }

void drawAndSave(CaptureContext& context, float alpha, const std::string& name, bool force) {
    context.app.draw(alpha, nullptr);
    saveCaptureBmp(context.capture, context.folder / name, force);
}

}  // namespace

// With clip set, saves two pictures per tick and a log of sounds; otherwise saves five stills,
// three of them timed from the plant's collapse. Both modes step the same staged battle.
void runCombatFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder, bool clip) {
    CaptureContext context{app, capture, folder};
    Game& game = app.game;
    const CombatStage stage = stageCombatFixture(game);

    app.setScreen(ScreenState::Battle);
    app.cameraX = 24.5f;
    app.cameraY = 31.25f;
    app.zoom = 120;
    // No hover or drag state in the pictures.
    app.pointerX = -1;
    app.pointerY = -1;

    std::ofstream sounds;
    if (clip) {
        sounds.open(folder / "sounds.txt", std::ios::out | std::ios::trunc);
        if (!sounds) throw std::runtime_error("Cannot write " + (folder / "sounds.txt").string());
    }

    const int lastStep = clip ? combatClipSteps : collapseTestSteps;
    int collapse = -1;
    for (int i = 1;; ++i) {
        game.runTick();
        // Keeps the first tick on which the plant has no hit points left; -1 means it still
        // stands.
        if (collapse < 0 && game.entities[static_cast<size_t>(stage.powerPlant)].hp < 1) collapse = i;
        if (game.soundRequest >= 0) {
            // Sounds are logged by zero-based tick, in step with the pictures: a request on the
            // eleventh tick is written as 10, beside frame20 and frame21.
            if (clip) sounds << (i - 1) << ' ' << game.soundRequest << '\n';
            // Reset after reading, so one request is not logged again on the next tick.
            game.soundRequest = -1;
        }

        if (clip) {
            drawAndSave(context, 0, "frame" + std::to_string(2 * i - 2) + ".bmp", true);
            drawAndSave(context, 0.5f, "frame" + std::to_string(2 * i - 1) + ".bmp", true);
        } else {
            if (i == 11) drawAndSave(context, 0, "rockets.bmp", false);
            if (i == 24) drawAndSave(context, 0, "sonic.bmp", false);
            // Counted from the collapse, not from the start: a plant that falls on tick 30 is
            // drawn on ticks 37, 55 and 94.
            if (collapse >= 0 && i == collapse + 7) drawAndSave(context, 0, "collapse.bmp", false);
            if (collapse >= 0 && i == collapse + 25) drawAndSave(context, 0, "debris.bmp", false);
            if (collapse >= 0 && i == collapse + 64) {
                drawAndSave(context, 0, "crater.bmp", false);
                break;
            }
        }
        if (i >= lastStep) {
            if (collapse < 0) combatFixtureFailed();
            break;
        }
    }
    if (clip) {
        // Flushing first brings a failed write, such as one on a full disk, to light in the check.
        sounds.flush();
        if (!sounds) throw std::runtime_error("Cannot write " + (folder / "sounds.txt").string());
    }
    // Applies to the stills as well: the collapse must come early enough for the debris moment to
    // fall inside the clip's length.
    if (collapse + 25 > combatClipSteps) combatFixtureFailed();
}

}  // namespace zerl
