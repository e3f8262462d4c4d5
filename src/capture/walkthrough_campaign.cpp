// Walkthrough sections 4 to 6: the pause menu, its playlists and a mission
// code with the late build menus and the repair facility; the art sheets; and
// house 0's last mission by code, played through to the ending.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "capture/test_drivers.h"
#include "capture/walkthrough.h"

namespace zerl {

namespace {

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

void expectScreen(const App& app, ScreenState screen, const char* text) {
    if (app.screen != screen) fail(text);
}

void setPointer(App& app, float x, float y) {
    app.pointerX = x;
    app.pointerY = y;
}

// The bounds check in at() matters: an index of -1 turns into a huge size_t and throws, so a
// failed lookup stops the script instead of reading outside the list.
Entity& entityOf(Game& game, int index) { return game.entities.at(static_cast<size_t>(index)); }

// Zero means either that the selected entity's job has no work left or that nothing valid is
// selected, so a loop waiting on it ends in both cases. Callers that need the finished product
// check for it afterwards.
int selectedJobRemaining(const Game& game) {
    if (!game.isValidEntity(game.selected)) return 0;
    return game.entities[static_cast<size_t>(game.selected)].job.remaining;
}

// Index of an item among the selected structure's build options, -1 absent.
int optionIndex(const Game& game, int item) {
    // The options belong to whatever is selected, so the producer has to be selected before the
    // call. The position found counts the same way as app.buildSelection.
    const std::vector<ItemId> options = game.buildOptions(game.selected);
    const auto found = std::find(options.begin(), options.end(), item);
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

// moveBuildSelection takes a relative step, so the target becomes a difference: with option 2
// selected and 7 wanted, it moves by 5. An index of -1 is not filtered here; callers test the
// index first or the selected item afterwards.
void moveBuildSelectionTo(App& app, int index) { app.moveBuildSelection(index - app.buildSelection); }

// The canvas filled for a sheet of its own.
void fillSheet(App& app, uint32_t rgb) { app.graphics.fillRect({0, 0, 1280, 720}, rgb, 255); }

// For sheets drawn straight through app.graphics. SDL queues drawing commands, so the present has
// to come before the save for the queued drawing to be in the saved picture.
void presentAndCapture(CaptureContext& context, const std::string& name) {
    SDL_RenderPresent(context.app.renderer);
    saveCaptureBmp(context.capture, context.folder / name, false);
}

// A job of 100 work with what is left of it.
ProductionJob cardJob(int item, int remaining, bool waitingForCredits) {
    // With the total fixed at 100, remaining reads as the percentage still to do: 45 left means 55
    // done.
    ProductionJob job;
    job.item = item;
    job.remaining = remaining;
    job.total = 100;
    job.waitingForCredits = waitingForCredits;
    return job;
}

// Draws sixteen information panels, eight to a row, on one canvas. The entities live in a scratch
// Game built on the same campaign data, so the game in progress keeps its own battlefield and
// selection.
void drawInformationCards(CaptureContext& context) {
    App& app = context.app;
    Game scratch(&app.campaign);
    scratch.loadScenario(Morvathen, 9);
    scratch.reveal = true;
    fillSheet(app, 0x524539);
    SDL_Rect keptViewport;
    SDL_GetRenderViewport(app.renderer, &keptViewport);

    // Numbers below unitTypeCount are units; the rest are structures shifted up by that count,
    // which the createEntity call below takes off again. A repeated number is the same product
    // shown in another state, picked by its position k, so this list, the k tests and the switch
    // must be changed together.
    constexpr int cardItems[16] = {10, 11, 16, 16, 29, 29, 36, 45, 35, 35, 30, 30, 30, 40, 40, 40};
    for (int k = 0; k < 16; ++k) {
        const int item = cardItems[k];
        scratch.clearBattlefield();
        const bool structure = item >= unitTypeCount;
        const int e = scratch.createEntity(Morvathen, structure ? item - unitTypeCount : item, structure, {20, 20});
        // The last three cards show one kind of structure with a damaged tank assigned to it: 13
        // waits for transport, 14 is merely assigned, and 15 is docked and under repair. The start
        // mark of 15 is a quarter of the maximum, below half strength, so some repair already lies
        // behind it.
        if (k >= 13) {
            const int u = scratch.createEntity(Morvathen, HeavyTank, false, {24, 20});
            Entity& tank = entityOf(scratch, u);
            tank.repairFacility = e;
            tank.hp /= 2;
            tank.awaitingTransport = k == 13;
            if (k == 15) {
                tank.repairStartHp = scratch.statsOf(tank).maxHp / 4;
                tank.repairing = true;
                tank.dockedIn = e;
            }
        }
        // Fetched after the last createEntity of the round, so the reference does not have to
        // outlive an addition to the entity list. Positions without a case keep the state they
        // were created in.
        Entity& card = entityOf(scratch, e);
        switch (k) {
            case 0:
                card.hp /= 2;
                break;
            case 1:
                card.hp = 1;
                break;
            case 3:
                card.spiceLoad = 100;
                break;
            case 4:  // half charged
                // readyTick is a point in time, not a countdown, so half the recharge is added to
                // the current tick: a recharge of 1000 at tick 20 gives 520.
                card.readyTick = card.palaceRechargeTicks() / 2 + scratch.tick;
                break;
            case 5:
                // Tick 0 is not in the future, so nothing is left to wait for.
                card.readyTick = 0;
                break;
            case 8:  // a finished radar
                card.job = cardJob(structureItem(Radar), 0, false);
                break;
            case 9:
                card.lastItem = structureItem(Silo);
                break;
            case 10:
                card.job = cardJob(Devastator, 45, false);
                break;
            // The flag marks a job held up for lack of credits, here with 70 of its 100 still to
            // do.
            case 11:
                card.job = cardJob(Harvester, 70, true);
                break;
            case 12:
                card.job = cardJob(upgradeItem, 33, false);
                break;
            default:
                break;
        }
        // The panel shows the selection; without one it would stay empty.
        scratch.selected = e;
        // The panel is drawn at its own screen position r, so the viewport is shifted by the
        // opposite amount to bring it into its card slot. For k = 10 the column is 2 and the row
        // 1, which puts the panel at 2 * 160 + 13 = 333 across and 340 + 35 = 375 down. The
        // viewport keeps the full canvas size, so the shift does not rescale anything.
        const SDL_FRect r = infoPanelRect(scratch);
        const SDL_Rect viewport{static_cast<int>(static_cast<float>((k % 8) * 160) - r.x + 13),
                                static_cast<int>(static_cast<float>((k / 8) * 340) - r.y + 35), 1280, 720};
        SDL_SetRenderViewport(app.renderer, &viewport);
        app.graphics.drawInfoPanel(scratch, noCell);
    }
    // The renderer is shared with the normal screens; with the last card's shift left in place,
    // everything drawn later would be displaced.
    SDL_SetRenderViewport(app.renderer, &keptViewport);
    presentAndCapture(context, "hud-cards.bmp");
}

// Twelve portraits make a sheet, and a sheet is saved when its twelfth slot fills, under the
// number of the product that filled it. Leaving out 18 to 26, and Saboteur as one more, 36 of the
// 46 products remain, which is exactly three sheets. A change to the skipped range must keep a
// multiple of twelve, or the last products are drawn but not saved.
void drawPortraitSheets(CaptureContext& context) {
    App& app = context.app;
    int slot = 0;
    for (int product = 0; product <= 45; ++product) {
        if (product == Saboteur || (product >= 18 && product <= 26)) continue;
        if (slot == 0) fillSheet(app, 0x211C23);
        // Four columns by three rows. The division is done on integers before the cast so that the
        // row stays whole: slot 7 gives column 3 and row 1, and its portrait starts at 964, 262.
        const float column = static_cast<float>(slot % 4);
        const float row = static_cast<float>(slot / 4);
        app.graphics.drawPortrait(product, {column * 320 + 4, row * 240 + 22, 312, 182});
        app.graphics.drawText(app.campaign.itemStats(product).name, {column * 320, row * 240 + 204, 320, 32}, 17,
                              0xFFEFD1, 0.5f, false);
        if (++slot == 12) {
            presentAndCapture(context, "portraits" + std::to_string(product) + ".bmp");
            slot = 0;
        }
    }
}

void drawIconAtlas(CaptureContext& context) {
    App& app = context.app;
    fillSheet(app, 0x211C23);
    for (int i = 0; i <= 45; ++i) {
        const ItemStats& stats = app.campaign.itemStats(i);
        // The width is fixed at 102 and the height follows the product's proportions, so a product
        // 3 wide and 2 high gets 68.
        const float height = 102.0f * static_cast<float>(stats.height) / static_cast<float>(stats.width);
        // Ten icons to a row, with the house argument cycling through 0, 1 and 2. Item 23 lands in
        // column 3 of row 2, at 388, 294, with house 2.
        app.graphics.drawProductIcon(
            i, {static_cast<float>((i % 10) * 126 + 10), static_cast<float>((i / 10) * 142 + 10), 102, height}, i % 3, 0);
    }
    presentAndCapture(context, "atlas.bmp");
}

void drawWalkingDirections(CaptureContext& context) {
    App& app = context.app;
    fillSheet(app, 0x211C23);
    // Nine types share a block of three rows, one row per direction. Type 10 with r = 2 goes to
    // column 1 and row 5, at 153, 605; the 720 pixels of height hold two such blocks, so 18 types.
    // Infantry takes directions 0, 3 and 6, the others 0, 1 and 2.
    for (int b = 0; b <= MobileBase; ++b) {
        for (int r = 0; r < 3; ++r) {
            const SDL_FRect rect{static_cast<float>((b % 9) * 141 + 12), static_cast<float>(((b / 9) * 3 + r) * 120 + 5),
                                 110, 110};
            app.graphics.drawProductIcon(b, rect, Calverin, isInfantryType(b) ? 3 * r : r);
        }
    }
    presentAndCapture(context, "directions.bmp");
}

// Used both to choose targets and to decide at the end whether the enemy still stands, so a change
// here alters both. The comparison with Slab2x2 relies on the order of the structure types: that
// type and those numbered below it do not count, nor do walls.
bool isAssaultTarget(const Entity& e, int playerHouse) {
    return e.isStructure && e.isAlive() && e.house != playerHouse && e.type > Slab2x2 && e.type != Wall;
}

// Every fighting vehicle of the player against the nearest enemy building.
void sendAssault(Game& game) {
    for (size_t u = 0; u < game.entities.size(); ++u) {
        // A copy, so the unit's values stay as they were while commandAt works on the game. The
        // range from Launcher to Jeep depends on the order of the unit types.
        const Entity unit = game.entities[u];
        if (!unit.isAlive() || unit.isStructure || unit.house != game.playerHouse || unit.type < Launcher ||
            unit.type > Jeep)
            continue;
        // The search starts at 1000, so targets at that distance or beyond are not taken, and the
        // strict comparison keeps the earlier entity on a tie.
        int best = -1;
        int bestDistance = 1000;
        for (size_t s = 0; s < game.entities.size(); ++s) {
            const Entity& target = game.entities[s];
            if (!isAssaultTarget(target, game.playerHouse)) continue;
            // Construction yards draw the attack first.
            const int distance = game.footprintDistance(unit.cell(), target) - (target.type == ConstructionYard ? 80 : 0);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(s);
            }
        }
        if (best < 0) continue;
        // commandAt acts for the selected entity, so each unit is selected in turn. The selection
        // is not put back; after a round it is the last unit that received an order.
        game.selected = static_cast<int>(u);
        game.commandAt(game.entities[static_cast<size_t>(best)].cell(), 0, false);
    }
}

}  // namespace

void walkthroughSection4(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;

    // Needs the briefing screen that section 3 ends on.
    clickBriefingContinue(context);
    app.back();
    // A fixed starting track makes the playlist checks below repeatable.
    app.battleTrack = 0;
    renderAndCapture(context, "pause.bmp");

    // Five clicks run through the whole list and wrap round to 1, so the reverse loop starts from
    // the same place and has to meet the tracks in the opposite order.
    for (const int expected : {2, 3, 4, 10, 1}) {
        clickLayoutPoint(context, 872.5f, 491.5f);
        if (app.musicForScreen() != expected) fail("Wrong pause playlist");
    }
    for (const int expected : {10, 4, 3, 2, 1}) {
        clickLayoutPoint(context, 407.5f, 491.5f);
        if (app.musicForScreen() != expected) fail("Wrong reverse playlist");
    }

    // Each switch is clicked twice, with the test for both being off in between. The test after
    // resuming then confirms that sound and music are on again for what follows.
    clickLayoutPoint(context, 640, 366.5f);
    clickLayoutPoint(context, 640, 422.5f);
    if (app.audio.effectsEnabled || app.audio.musicEnabled) fail("Audio toggles failed");
    clickLayoutPoint(context, 640, 366.5f);
    clickLayoutPoint(context, 640, 422.5f);
    clickLayoutPoint(context, 640, 207.5f);
    if (app.screen != ScreenState::Battle || app.musicForScreen() != 1 || !app.audio.effectsEnabled ||
        !app.audio.musicEnabled)
        fail("Resume failed");

    for (int i = 0; i < 100; ++i) {
        const int a = app.musicForScreen();
        // SDL_rand(4) gives 0 to 3, so the step is 1 to 4, and modulo 5 it cannot land on the
        // track it left: from track 3 a draw of 2 gives (3 + 3) % 5 = 1.
        app.battleTrack = (app.battleTrack + static_cast<int>(SDL_rand(4)) + 1) % 5;
        const int b = app.musicForScreen();
        if (a == b || (b != 1 && b != 2 && b != 3 && b != 4 && b != 10)) fail("Invalid automatic track");
    }

    app.back();
    clickLayoutPoint(context, 506, 301.5f);
    renderAndCapture(context, "code.bmp");
    // The code is written straight into the input field, so the submission is tested but not the
    // typing.
    app.passwordInput = "GOODORACLE";
    app.submitPassword();
    clickBriefingContinue(context);

    game.reveal = true;
    app.zoom = 112;
    renderAndCapture(context, "mission6.bmp");
    app.zoom = 160;
    renderAndCapture(context, "zoom-units.bmp");
    app.zoom = 112;
    captureWithCamera(context, app.cameraX - 4, app.cameraY - 3, 72, "terrain.bmp");

    // Each building is finished and placed before the next one is ordered, because startProduction
    // refuses an item whose requirements are not met yet.
    for (const int type : {PowerPlant, Refinery, Radar}) {
        if (!game.startProduction(game.playerConstructionYard(), structureItem(type))) fail("Missing prerequisite");
        // The wait reads the job of the selected entity, so it relies on the yard being selected.
        // It gives up after 600 ticks or once the mission has a result.
        for (int i = 0; i < 600 && selectedJobRemaining(game) != 0 && game.result == 0; ++i) app.tick();
        const int n = game.mapSize;
        // Tries the cells row by row and lets playerHasStructure decide when a placement has
        // worked. A structure of the type that is already there ends the loop before any attempt.
        for (int k = 0; k < n * n && !game.playerHasStructure(type); ++k) game.placeBuilding({k % n, k / n});
        if (!game.playerHasStructure(type)) fail("Could not establish base");
    }

    app.openBuildConsole(true);
    app.moveBuildSelection(8);
    if (app.buildSelection != 8) fail("Cannot navigate production grid");
    renderAndCapture(context, "late-build.bmp");

    const int factoryOption = optionIndex(game, structureItem(Factory));
    if (factoryOption < 0) fail("Light factory unavailable");
    moveBuildSelectionTo(app, factoryOption);
    renderAndCapture(context, "factory-menu.bmp");
    const int starportOption = optionIndex(game, structureItem(Starport));
    if (starportOption < 0) fail("Spaceport unavailable");
    moveBuildSelectionTo(app, starportOption);
    renderAndCapture(context, "airport-menu.bmp");
    app.back();

    // Created directly, without production or placement rules. The index is kept because the
    // selection may change before the order is checked on this factory.
    game.selected = game.createEntity(game.playerHouse, Factory, true, {1, 1});
    const int factory = game.selected;
    app.openBuildConsole(true);
    moveBuildSelectionTo(app, optionIndex(game, Tank));
    const std::vector<ItemId> options = game.buildOptions(game.selected);
    // The range tests come before the subscript and stop the expression early, so a selection
    // outside the list ends in the failure text rather than in a bad read.
    if (app.screen != ScreenState::BuildConsole || app.buildSelection < 0 ||
        app.buildSelection >= static_cast<int>(options.size()) ||
        options[static_cast<size_t>(app.buildSelection)] != Tank)
        fail("Tank menu inaccessible");
    renderAndCapture(context, "tank-menu.bmp");

    clickLayoutPoint(context, 861, 602);
    if (entityOf(game, factory).job.item != Tank || app.screen != ScreenState::Battle) fail("Tank order failed");

    game.cancelProduction();
    game.clearBattlefield();
    // Drops the selection along with the old battlefield, so that no index from before the
    // clearing reaches the staged scene.
    game.selected = -1;

    game.createEntity(game.playerHouse, Factory, true, {22, 29});
    game.createEntity(game.playerHouse, Starport, true, {26, 29});
    game.createEntity(game.playerHouse, Jeep, false, {23, 31});
    captureWithCamera(context, 25.5f, 30.5f, 154, "workshops.bmp");

    game.clearBattlefield();
    game.createEntity(Morvathen, ConstructionYard, true, {36, 30});
    const int facility = game.createEntity(game.playerHouse, RepairFacility, true, {23, 29});
    const int tank = game.createEntity(game.playerHouse, Tank, false, {26, 30});
    // Half its strength gone gives the workshop something to repair.
    entityOf(game, tank).hp /= 2;
    app.cameraX = 25;
    app.cameraY = 30;
    app.zoom = 140;
    // With the camera at 25, 30 and a zoom of 140, the tank's cell centre 26.5, 30.5 shows at 1.5
    // * 140 + 640 = 850 and 0.5 * 140 + 388 = 458. The second click falls on map point 24.5, 30,
    // on the facility. Moving the camera or either entity means working out both points again.
    clickLayoutPoint(context, 850, 458);
    clickLayoutPoint(context, 570, 388);
    if (game.selected != -1 || entityOf(game, tank).repairFacility != facility) fail("Workshop cursor not released");

    // Starting the count at 0 makes this single tick independent of how long the earlier steps
    // ran; by its end the tank must be under repair.
    game.tick = 0;
    game.runTick();
    // A position outside the canvas keeps the pointer from hovering over anything.
    setPointer(app, -1, -1);
    if (game.selected != -1 || entityOf(game, tank).repairFacility != facility || !entityOf(game, tank).repairing)
        fail("Workshop order failed");
    setPointer(app, 570, 388);
    renderAndCapture(context, "repair.bmp");

    game.selected = facility;
    for (int i = 0; i < 25; ++i) game.runTick();
    renderAndCapture(context, "repair-status.bmp");
    game.selected = -1;
    setPointer(app, -1, -1);
    // This point is the centre of cell 24, 30 inside the facility, where the docked tank has to
    // win the click over the building around it.
    clickLayoutPoint(context, 570, 458);
    if (game.selected != tank) fail("Cannot reselect vehicle in workshop");

    clickRectCentre(context, {412, 8, 135, 47});
    if (entityOf(game, tank).repairFacility >= 0) fail("Workshop cancel failed");
}

void walkthroughSection5(CaptureContext& context, WalkthroughState&) {
    drawInformationCards(context);
    drawPortraitSheets(context);
    drawIconAtlas(context);

    struct Sheet {
        const char* name;
        std::vector<int> items;
    };
    const Sheet sheets[] = {
        {"comparison.bmp", {35, 9, 36, 2, 39, 16}}, {"armor.bmp", {7, 8, 10, 11, 12, 17}},
        {"vehicles.bmp", {0, 1, 13, 14, 15, 3}},    {"production.bmp", {29, 30, 32, 33, 34, 38}},
        {"defenses.bmp", {40, 41, 42, 43, 44, 45}},
    };
    for (const Sheet& sheet : sheets)
        drawReferenceSheet(context.app, context.capture, context.folder / sheet.name, sheet.items);

    drawWalkingDirections(context);
    runCombatFixture(context.app, context.capture, context.folder, false);
}

void walkthroughSection6(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;

    // Section 4 left the map revealed, and this mission has to start under its normal rules. The
    // two codes entered before the assault change that again later.
    game.reveal = false;
    game.immortal = false;
    app.screen = ScreenState::Title;
    app.openPasswordScreen();
    app.passwordInput = "QUIBBLETON";
    app.submitPassword();
    if (app.screen != ScreenState::Briefing || game.playerHouse != Morvathen || game.mission != 9)
        fail("QUIBBLETON failed");

    app.briefing.skipToEnd();
    renderAndCapture(context, "belcor.bmp");
    clickLayoutPoint(context, 970, 580);
    runAppTicks(context, 30);
    renderAndCapture(context, "regions.bmp");
    // k is the number of ticks since the click that left the briefing, as each capture comes
    // before the tick of its pass. The battle must have opened after 70.
    for (int k = 30; k < 70; ++k) {
        if (k == 49) renderAndCapture(context, "sector-alone.bmp");
        if (k == 58) renderAndCapture(context, "sector-travel.bmp");
        if (k == 66) renderAndCapture(context, "sector-center.bmp");
        app.tick();
    }
    expectScreen(app, ScreenState::Battle, "Campaign transition failed");

    setPointer(app, -1, -1);
    app.zoom = 88;
    renderAndCapture(context, "m9-start.bmp");
    runAppTicks(context, 48);
    renderAndCapture(context, "m9-base.bmp");

    {
        // The full stores are faked for two pictures and then undone, so the purchases further
        // down work with the mission's real credits and quota.
        const int keptCredits = game.credits, keptQuota = game.creditQuota;
        const bool keptFull = game.silosFull;
        game.credits = game.storageCapacity();
        game.silosFull = true;
        renderAndCapture(context, "inspection-full-storage.bmp");
        game.creditQuota = 2700;
        renderAndCapture(context, "inspection-full-storage-quota.bmp");
        game.credits = keptCredits;
        game.creditQuota = keptQuota;
        game.silosFull = keptFull;
    }
    {
        const std::vector<uint8_t> keptExplored = game.explored;
        const float keptX = app.cameraX, keptY = app.cameraY;
        app.cameraX = 24.5f;
        app.cameraY = 25.5f;
        for (int y = 21; y <= 29; ++y) {
            for (int x = 19; x <= 29; ++x) {
                // The three unexplored cells lie on a diagonal and touch only at their corners,
                // within an explored patch of 11 by 9. The camera is on the centre of the middle
                // one, 24, 25. The whole exploration map is put back afterwards.
                const bool hole = (x == 23 && y == 24) || (x == 24 && y == 25) || (x == 25 && y == 26);
                game.explored[static_cast<size_t>(game.cellIndex({x, y}))] = hole ? 0 : 1;
            }
        }
        renderAndCapture(context, "inspection-fog.bmp");
        game.explored = keptExplored;
        app.cameraX = keptX;
        app.cameraY = keptY;
    }

    // The power plant comes first so that production covers the radar's demand, which the balance
    // check then confirms.
    placeBoughtBuilding(context, PowerPlant, {11, 28}, std::nullopt);
    placeBoughtBuilding(context, Radar, {12, 26}, "inspection-radar.bmp");
    const PowerBalance power = game.powerBalance();
    if (power.produced < power.consumed) fail("Radar offline");
    renderAndCapture(context, "m9-radar.bmp");

    placeBoughtBuilding(context, Refinery, {8, 29}, "inspection-refinery.bmp");
    if (game.transports.empty()) fail("Missing initial carryall");
    const TransportMission& delivery = game.transports.front();
    // Stops five ticks before the delivery is due: with a duration of 100 and 20 elapsed, it runs
    // 75. The ten ticks after the capture go five past the arrival. The reference is read before
    // the ticks run and not used again, so the mission may end meanwhile.
    runAppTicks(context, delivery.duration - delivery.elapsed - 5);
    renderAndCapture(context, "m9-carryall.bmp");
    runAppTicks(context, 10);
    renderAndCapture(context, "m9-dock.bmp");

    clickLayoutPoint(context, 210, 31.5f);
    const int starportOption = optionIndex(game, structureItem(Starport));
    if (starportOption < 0) fail("QUIBBLETON missing spaceport");
    moveBuildSelectionTo(app, starportOption);
    renderAndCapture(context, "m9-airport.bmp");
    // Moves the animation clock on without a simulation tick, so the two pictures differ in
    // animation and not in game state.
    app.frameTicks += 425;
    renderAndCapture(context, "m9-airport-lit.bmp");
    app.back();

    const int factory = placeBoughtBuilding(context, Factory, {7, 27}, "m9-factory.bmp");
    game.selected = game.playerConstructionYard();
    app.openBuildConsole(true);
    const int workshopOption = optionIndex(game, structureItem(RepairFacility));
    if (workshopOption < 0) fail("Workshop not available");
    moveBuildSelectionTo(app, workshopOption);
    setPointer(app, 925, 600);
    renderAndCapture(context, "workshop-menu.bmp");
    setPointer(app, -1, -1);
    app.back();

    game.selected = factory;
    app.openBuildConsole(true);
    app.moveBuildSelection(3);
    renderAndCapture(context, "m9-vehicles.bmp");
    app.back();

    const int barracks = placeBoughtBuilding(context, TrooperBarracks, {9, 31}, "m9-barracks.bmp");
    buyBuildItem(context, barracks, upgradeItem, "m9-upgrade.bmp");
    game.selected = barracks;
    app.openBuildConsole(true);
    app.moveBuildSelection(1);
    renderAndCapture(context, "m9-troopers.bmp");
    app.back();

    game.selected = placeBoughtBuilding(context, HighTechFactory, {7, 31}, "m9-aviation.bmp");
    app.openBuildConsole(true);
    renderAndCapture(context, "hangar.bmp");
    app.back();

    app.centreOnYard();
    app.cameraX -= 2;
    app.zoom = 72;
    setPointer(app, -1, -1);
    renderAndCapture(context, "m9-settlement.bmp");
    app.draw(0.75f, nullptr);
    saveCaptureBmp(context.capture, context.folder / "m9-beacon.bmp", false);

    const bool immortal = game.enterCode("TRIALGUEST");
    const bool revealed = game.enterCode("MIRTHQUAKE");
    if (!immortal || !revealed) fail("Field passwords failed");

    // Orders are given afresh every 40 ticks, so units whose target has fallen get another one.
    // The loop ends when the battle screen is left, or after 30000 ticks.
    for (int pass = 0; pass < 30000 && app.screen == ScreenState::Battle; ++pass) {
        if (pass % 40 == 0 && game.result == 0) sendAssault(game);
        app.tick();
    }

    bool standing = false;
    // Gun and rocket turrets may outlast a victory, so they do not count as standing here, though
    // the list printed on failure includes them.
    for (const Entity& e : game.entities)
        if (isAssaultTarget(e, game.playerHouse) && e.type != GunTurret && e.type != RocketTurret) standing = true;
    if (game.result != 1 || app.screen != ScreenState::FlyOver || standing) {
        for (const Entity& e : game.entities) {
            if (!isAssaultTarget(e, game.playerHouse)) continue;
            std::fprintf(stderr, "Standing %d at %d,%d health %d\n", e.type, e.x, e.y, e.hp);
        }
        fail("QUIBBLETON result " + std::to_string(game.result) + " buildings " + std::to_string(game.destroyed));
    }

    clickLayoutPoint(context, 640, 620);
    renderAndCapture(context, "m9-victory.bmp");
    clickLayoutPoint(context, 640, 620);
    runAppTicks(context, 34);
    renderAndCapture(context, "m9-conquest.bmp");
    // The text is not skipped beforehand as in section 3, so it takes two clicks at this point to
    // get past the speech to the report.
    clickLayoutPoint(context, 970, 600);
    renderAndCapture(context, "m9-win.bmp");
    clickLayoutPoint(context, 970, 600);
    expectScreen(app, ScreenState::Results, "Missing final report");
    runAppTicks(context, 44);
    renderAndCapture(context, "m9-report.bmp");
    clickLayoutPoint(context, 236, 570);
    expectScreen(app, ScreenState::Ending, "Missing ending");

    renderAndCapture(context, "final-orbit.bmp");
    // The steps add up: the later pictures are taken 1200, 2500 and 14800 frame ticks after the
    // first. Changing one step moves all the pictures after it.
    app.frameTicks += 1200;
    renderAndCapture(context, "final-flash.bmp");
    app.frameTicks += 1300;
    renderAndCapture(context, "final-color.bmp");
    app.frameTicks += 12300;
    renderAndCapture(context, "m9-credits.bmp");
    clickLayoutPoint(context, 640, 556);
    expectScreen(app, ScreenState::Title, "Ending exit failed");
}

}  // namespace zerl
