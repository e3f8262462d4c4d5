// The walkthrough's driver and the helpers its sections share.
#include "capture/walkthrough.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/test_drivers.h"

namespace zerl {

namespace {

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

// With no valid selection this gives 0, which buyBuildItem takes as nothing left to wait for.
int selectedJobRemaining(const Game& game) {
    if (!game.isValidEntity(game.selected)) return 0;
    return game.entities[static_cast<size_t>(game.selected)].job.remaining;
}

}  // namespace

// The clock only runs forward and a frame already reached is captured without a tick, so calls for
// one opening must come in rising frame order.
void captureOpeningFrame(CaptureContext& context, float frame, std::string_view name) {
    App& app = context.app;
    // The opening clock only runs on the Opening screen: stop when it is left.
    while (frame > app.openingFrame(0) && app.screen == ScreenState::Opening) app.tick();
    if (app.screen != ScreenState::Opening) fail("Opening ended early");
    renderAndCapture(context, name);
}

// The row is centred on 640 with items 192 apart. With a save, items 0 to 5 lie from 160 to 1120;
// without one, item 0 has no place and items 1 to 5 lie from 256 to 1024. An index keeps its
// meaning in both cases.
void clickTitleItem(CaptureContext& context, int i) {
    const float item = static_cast<float>(i);
    if (context.app.saves.newest() >= 0)
        clickLayoutPoint(context, 640.0f + (item - 2.5f) * 192.0f, 662);
    else
        clickLayoutPoint(context, 640.0f + (item - 1.0f - 2.0f) * 192.0f, 662);
}

// An unfinished briefing takes one click to complete and another at the same point to continue. If
// that leads to the ZoomIn screen, it is drawn once and clicked as well.
void clickBriefingContinue(CaptureContext& context) {
    App& app = context.app;
    if (!app.briefing.isFinished()) clickLayoutPoint(context, 970, 580);
    clickLayoutPoint(context, 970, 580);
    if (app.screen == ScreenState::ZoomIn) {
        app.draw(0, nullptr);
        clickLayoutPoint(context, 970, 580);
    }
}

// Borrows the camera, pointer and reveal flag for one picture and puts them back, so later steps
// carry on from the same view. No tick runs in between. The pointer at -1 lies outside the layout.
void captureWithCamera(CaptureContext& context, float x, float y, float zoom, std::string_view name) {
    App& app = context.app;
    const float keptX = app.cameraX, keptY = app.cameraY, keptZoom = app.zoom;
    const float keptPointerX = app.pointerX, keptPointerY = app.pointerY;
    const bool keptReveal = app.game.reveal;
    app.pointerX = -1;
    app.pointerY = -1;
    app.game.reveal = true;
    app.cameraX = x;
    app.cameraY = y;
    app.zoom = zoom;
    renderAndCapture(context, name);
    app.cameraX = keptX;
    app.cameraY = keptY;
    app.zoom = keptZoom;
    app.pointerX = keptPointerX;
    app.pointerY = keptPointerY;
    app.game.reveal = keptReveal;
}

// Stops early once the battle has a result, and captures in either case. It runs the game's own
// tick, not the app's.
void tickGameUntilAndCapture(CaptureContext& context, int tick, std::string_view name) {
    Game& game = context.app.game;
    while (game.tick < tick && game.result == 0) game.runTick();
    renderAndCapture(context, name);
}

void orderYardProduction(CaptureContext& context, int item) {
    Game& game = context.app.game;
    const int yard = game.playerConstructionYard();
    if (!game.startProduction(yard, item)) fail("M3 fog order");
    // The job exists only after startProduction succeeds; clearing what remains finishes it
    // without waiting.
    game.entities.at(static_cast<size_t>(yard)).job.remaining = 0;
}

// Buys through the console as a player would: select the structure, open the console with a click,
// move to the item, click its tile, then tick until the job is done.
void buyBuildItem(CaptureContext& context, int structure, int item, std::optional<std::string_view> captureName) {
    App& app = context.app;
    Game& game = app.game;
    const std::string code = std::to_string(item);
    game.selected = structure;
    clickLayoutPoint(context, 210, 31.5f);
    const std::vector<ItemId> options = game.buildOptions(structure);
    const auto found = std::find(options.begin(), options.end(), item);
    if (app.screen != ScreenState::BuildConsole || found == options.end()) fail("Missing Morvathen product " + code);
    // The selection moves by a difference, not to an index: from 1 to option 4 is a move of 3. The
    // check above must come first, as an item not found has no valid index.
    app.moveBuildSelection(static_cast<int>(found - options.begin()) - app.buildSelection);
    if (captureName) renderAndCapture(context, *captureName);

    const int s = app.buildSelection;
    // Aims at the middle of the selected tile: selection 4 gives (388.5, 277).
    clickLayoutPoint(context, 148.0f + 161.0f * static_cast<float>(s % 3) + 79.5f,
                     134.0f + 96.0f * static_cast<float>(s / 3) + 47.0f);
    if (app.screen != ScreenState::Battle || game.productionJobOf(game.selected).item != item)
        fail("Failed purchase " + code);

    // The limit turns a stalled job into a failure instead of an endless loop; a decided battle
    // also ends the wait.
    for (int i = 0; i < 8500 && selectedJobRemaining(game) != 0 && game.result == 0; ++i) app.tick();
    if (selectedJobRemaining(game) != 0) fail("Unfinished production " + code);
}

// Buys the building, places it with a click on the map and lets 48 ticks pass. Returns the index
// of the entity on the cell.
int placeBoughtBuilding(CaptureContext& context, int structureType, Cell cell,
                        std::optional<std::string_view> captureName) {
    App& app = context.app;
    Game& game = app.game;
    buyBuildItem(context, game.playerConstructionYard(), structureItem(structureType), captureName);
    if (!game.canPlaceBuilding(structureType, cell))
        fail("Cannot place Morvathen building " + std::to_string(structureType));

    // The camera looks at the cell's lower right corner, so half a cell up and left of the view
    // centre is the cell's middle. For cell (11, 28) at zoom 104 the click lands at (588, 336),
    // which is map point (11.5, 28.5).
    app.cameraX = static_cast<float>(cell.x + 1);
    app.cameraY = static_cast<float>(cell.y + 1);
    clickLayoutPoint(context, 640.0f - app.zoom * 0.5f, 388.0f - app.zoom * 0.5f);
    // An item of -1 means the job is empty, so the finished building has left the yard.
    if (game.productionJobOf(game.selected).item != -1 || !game.playerHasStructure(structureType))
        fail("Morvathen placement failed");

    app.pointerX = -1;
    app.pointerY = -1;
    // Forty-eight ticks is also how far setupStressFixture backdates builtTick for finished
    // structures. Only the power plant is captured on the way.
    for (int i = 1; i <= 48; ++i) {
        app.tick();
        if (structureType != PowerPlant) continue;
        if (i == 18) renderAndCapture(context, "m9-assembly.bmp");
        if (i == 37) renderAndCapture(context, "m9-flash.bmp");
    }
    if (game.selected != game.playerConstructionYard()) fail("Lost yard selection");
    return game.entityAt(cell, false);
}

void runCaptureWalkthrough(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    // One context and one state serve the whole run, so a change made by one section is seen by
    // those after it. The table's order therefore matters, and an exception in a section ends the
    // walkthrough.
    CaptureContext context{app, capture, folder};
    WalkthroughState state;
    using Section = void (*)(CaptureContext&, WalkthroughState&);
    // Each section starts from what the one before left behind.
    constexpr Section sections[] = {
        walkthroughSection1,  walkthroughSection2,  walkthroughSection3,  walkthroughSection4,  walkthroughSection5,
        walkthroughSection6,  walkthroughSection7,  walkthroughSection8,  walkthroughSection9,  walkthroughSection10,
        walkthroughSection11, walkthroughSection12, walkthroughSection13, walkthroughSection14, walkthroughSection15,
        walkthroughSection16, walkthroughSection17, walkthroughSection18, walkthroughSection19, walkthroughSection20,
        walkthroughSection21, walkthroughSection22,
    };
    for (const Section section : sections) section(context, state);
}

}  // namespace zerl
