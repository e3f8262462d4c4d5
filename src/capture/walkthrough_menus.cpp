// Walkthrough sections 1 to 3: the opening, the title and house choice, and
// the first mission of house 1 played by hand to victory and a defeat.
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/walkthrough.h"

namespace zerl {

namespace {

[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

void expectScreen(const App& app, ScreenState screen, const char* text) {
    if (app.screen != screen) fail(text);
}

void setPointer(App& app, float x, float y) {
    app.pointerX = x;
    app.pointerY = y;
}

// Turns the centre of a cell into canvas coordinates; the camera's own position falls on 640, 388.
// With the camera at x 16 and a zoom of 72, cell 17 gives 1.5 * 72 + 640 = 748. The result holds
// until the camera, the zoom or the target moves, so it is worked out just before each click.
SDL_FPoint cellViewPoint(const App& app, Cell c) {
    return {(static_cast<float>(c.x) + 0.5f - app.cameraX) * app.zoom + 640.0f,
            (static_cast<float>(c.y) + 0.5f - app.cameraY) * app.zoom + 388.0f};
}

// Also 0 when no valid entity is selected, which ends a waiting loop at once.
int selectedJobRemaining(const Game& game) {
    if (!game.isValidEntity(game.selected)) return 0;
    return game.entities[static_cast<size_t>(game.selected)].job.remaining;
}

// Orders one building from the yard's console and places it on the first
// free cell, from the map's last cell backwards, that shows on screen.
void buildAndPlace(CaptureContext& context, int structureType) {
    App& app = context.app;
    Game& game = app.game;
    // This click selects the yard and opens its console, so the options read next are the yard's.
    clickLayoutPoint(context, 267, 38);
    const std::vector<ItemId> options = game.buildOptions(game.selected);
    int index = -1;
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == structureItem(structureType)) index = static_cast<int>(i);
    if (index < 0) fail("Build menu missing item");
    // The console shows three options to a row. Index 4 is in column 1 of row 1, at 309, 230, and
    // the click goes 20 pixels inside that corner, to 329, 250.
    const float x = 148.0f + 161.0f * static_cast<float>(index % 3);
    const float y = 134.0f + 96.0f * static_cast<float>(index / 3);
    if (structureType == Refinery) {
        // Moves the selection for the picture alone; the order itself comes from the click below.
        app.buildSelection = index;
        renderAndCapture(context, "refinery.bmp");
    }
    clickLayoutPoint(context, x + 20, y + 20);
    for (int i = 0; i < 600 && selectedJobRemaining(game) >= 1; ++i) app.tick();

    const int n = game.mapSize;
    for (int k = n * n - 1; k >= 0; --k) {
        const Cell c{k % n, k / n};
        if (!game.canPlaceBuilding(structureType, c)) continue;
        const SDL_FPoint at = cellViewPoint(app, c);
        // Cells outside the canvas or under the top bar, above y = 65, are passed over, since a
        // click there would not reach the map.
        if (at.x < 0 || at.x > 1279 || at.y < 65 || at.y > 719) continue;
        setPointer(app, at.x, at.y);
        if (structureType == PowerPlant) renderAndCapture(context, "placement.bmp");
        clickLayoutPoint(context, at.x, at.y);
        // Success is judged by the player owning a structure of this type, so the function suits
        // the first one of each type. If the click placed nothing, the search goes on with the
        // next cell.
        if (game.playerHasStructure(structureType)) return;
    }
    fail("Cannot place structure");
}

// Returns the last match in the list, or -1, which the caller catches with isValidEntity.
int playerRefinery(const Game& game) {
    int found = -1;
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure && e.type == Refinery && e.house == game.playerHouse) found = static_cast<int>(i);
    }
    return found;
}

int partlyLoadedHarvester(const Game& game) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        // A load of 1 to 99 leaves out both empty harvesters and those at 100, so a recall visibly
        // cuts the harvesting short.
        if (e.isAlive() && e.isFree() && !e.isStructure && e.type == Harvester && e.house == game.playerHouse &&
            e.spiceLoad >= 1 && e.spiceLoad <= 99)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void walkthroughSection1(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    app.screen = ScreenState::Opening;
    // The point lies over the title menu that comes up next. The click may end the opening but
    // must not also press the menu item beneath it.
    clickLayoutPoint(context, 650, 480);
    expectScreen(app, ScreenState::Title, "Opening skip clicked through");

    app.screen = ScreenState::Opening;
    struct Frame {
        float frame;
        const char* name;
    };
    constexpr Frame frames[] = {
        {290, "opening-brennolt.bmp"}, {535, "opening-stars.bmp"}, {1090, "opening-quote.bmp"},
        {1420, "opening-arrival.bmp"}, {1569, "opening-blue.bmp"}, {1656, "opening-red.bmp"},
        {1748, "opening-green.bmp"},   {2100, "opening-title.bmp"},
    };
    // The frames have to be in ascending order, because the opening clock is only ticked forward
    // to each of them.
    for (const Frame& f : frames) captureOpeningFrame(context, f.frame, f.name);

    while (app.openingFrame(0) < openingEndFrame && app.screen == ScreenState::Opening) app.tick();
    expectScreen(app, ScreenState::Title, "Opening exit failed");

    // With no input, the title must have given way to the training screen by itself within 760
    // ticks.
    runAppTicks(context, 760);
    expectScreen(app, ScreenState::Training, "Attract mode failed");
}

void walkthroughSection2(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    app.back();
    renderAndCapture(context, "title.bmp");
    clickTitleItem(context, 1);
    renderAndCapture(context, "house.bmp");

    clickLayoutPoint(context, 280, 374);
    // Nothing is ticked between these captures by this code, so the three pictures belong to ticks
    // 33, 41 and 57 after the house was chosen.
    runAppTicks(context, 33);
    renderAndCapture(context, "calverin-talk.bmp");
    runAppTicks(context, 8);
    renderAndCapture(context, "calverin.bmp");
    runAppTicks(context, 16);
    renderAndCapture(context, "calverin-blink.bmp");

    clickBriefingContinue(context);
    app.briefing.skipToEnd();
    renderAndCapture(context, "brief.bmp");
    clickLayoutPoint(context, 970, 649);
    if (!app.briefing.advice) fail("Advice unavailable");
    // The advice is a text of its own and has to be run to its end separately from the briefing.
    app.briefing.skipToEnd();
    renderAndCapture(context, "advice.bmp");

    clickBriefingContinue(context);
    renderAndCapture(context, "battle.bmp");
    captureWithCamera(context, 16, 15, 80, "dunes.bmp");
    captureWithCamera(context, 12, 6, 128, "mountains.bmp");
    captureWithCamera(context, 6, 16.75f, 128, "spice.bmp");
}

void walkthroughSection3(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;

    clickLayoutPoint(context, 267, 38);
    if (app.screen != ScreenState::BuildConsole || game.playerHouse != Calverin) fail("Build screen inaccessible");
    renderAndCapture(context, "slabs-menu.bmp");
    app.moveBuildSelection(1);
    renderAndCapture(context, "build.bmp");
    app.back();
    // buildAndPlace tries only cells that are on screen, so the zoom decides how much ground it
    // can use: at 72 the canvas is nearly 18 cells wide.
    app.zoom = 72;

    buildAndPlace(context, PowerPlant);
    buildAndPlace(context, Refinery);

    setPointer(app, -1, -1);
    app.zoom = 64;
    runAppTicks(context, 60);

    game.selected = playerRefinery(game);
    // The button at this point depends on the selection: for the refinery it starts a repair, and
    // for a harvester further down it orders the return.
    clickLayoutPoint(context, 417, 13);
    if (!game.isValidEntity(game.selected) || !game.entities[static_cast<size_t>(game.selected)].repairing)
        fail("Repair unavailable");
    renderAndCapture(context, "base.bmp");

    const float keptX = app.cameraX, keptY = app.cameraY;
    app.cameraX += 0.5f;
    app.cameraY += 3.05f;
    app.zoom = 160;
    renderAndCapture(context, "zoom-base.bmp");
    app.cameraX = keptX;
    app.cameraY = keptY;
    app.zoom = 64;

    bool recalled = false;
    // Looks again after each tick, since the harvester moves and its load changes. If the clicks
    // do not set it returning, the next tick tries again, up to 1600 times.
    for (int i = 0; i < 1600 && !recalled; ++i) {
        app.tick();
        const int harvester = partlyLoadedHarvester(game);
        if (harvester < 0) continue;
        const SDL_FPoint at = cellViewPoint(app, game.entities[static_cast<size_t>(harvester)].cell());
        clickLayoutPoint(context, at.x, at.y);
        clickLayoutPoint(context, 417, 13);
        recalled = game.entities[static_cast<size_t>(harvester)].returning;
    }
    if (!recalled) fail("Harvester recall failed");
    renderAndCapture(context, "recall.bmp");
    captureWithCamera(context, 6, 16.75f, 128, "harvest.bmp");

    // No further orders are given; the mission has 18000 ticks to reach its victory.
    for (int i = 0; i < 18000 && app.screen == ScreenState::Battle; ++i) app.tick();
    if (game.result != 1 || app.screen != ScreenState::FlyOver) fail("First mission failed");

    runAppTicks(context, 20);
    renderAndCapture(context, "flypast.bmp");
    runAppTicks(context, 40);
    expectScreen(app, ScreenState::Outcome, "Missing victory scene");
    renderAndCapture(context, "victory.bmp");

    clickLayoutPoint(context, 640, 620);
    expectScreen(app, ScreenState::Debrief, "Missing victory speech");
    app.briefing.skipToEnd();
    renderAndCapture(context, "win-speech.bmp");

    clickLayoutPoint(context, 970, 600);
    expectScreen(app, ScreenState::Results, "Missing mission report");
    runAppTicks(context, 44);
    renderAndCapture(context, "report.bmp");

    clickLayoutPoint(context, 236, 570);
    expectScreen(app, ScreenState::NextPassword, "Missing continuation password");
    renderAndCapture(context, "next-code.bmp");

    clickLayoutPoint(context, 236, 570);
    if (app.screen != ScreenState::Briefing || game.mission != 2) fail("Next mission failed");

    clickBriefingContinue(context);
    // The defeat is set by hand, and one tick lets the App react to it. Unlike the victory above,
    // it must lead to the outcome scene at once, without the fly-over.
    game.result = -1;
    app.tick();
    expectScreen(app, ScreenState::Outcome, "Missing defeat scene");
    renderAndCapture(context, "defeat.bmp");

    clickLayoutPoint(context, 640, 620);
    expectScreen(app, ScreenState::Debrief, "Missing defeat speech");
    app.briefing.skipToEnd();
    renderAndCapture(context, "loss-speech.bmp");

    clickLayoutPoint(context, 970, 600);
    expectScreen(app, ScreenState::Results, "Missing defeat report");
    renderAndCapture(context, "air-report.bmp");

    // After a defeat the report leads straight back to the briefing of the same mission, with no
    // password screen between. Section 4 starts from this briefing.
    clickLayoutPoint(context, 236, 570);
    if (app.screen != ScreenState::Briefing || game.mission != 2) fail("Retry mission failed");
}

}  // namespace zerl
