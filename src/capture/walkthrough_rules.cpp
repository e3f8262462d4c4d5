// The walkthrough's staged rule checks, first part: building services and
// shipments, the refinery's landing pad, a spice field, scripted arrivals,
// the radar, the devastator, the mobile base and walls. Every section stages
// its field on the App's main game by writing records directly.
#include <SDL3/SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "capture/walkthrough.h"

namespace zerl {

// Throws when the condition is false, so the first failed check ends its section and the pictures
// after it are not taken. The message is the whole of what the caller learns, hence its short
// wording.
void walkthroughCheck(bool condition, const char* message) {
    if (!condition) throw std::runtime_error(message);
}

// Writes the terrain cells behind the game's back, so whatever the game has cached from them must
// be dropped afterwards.
void fillStagedTerrain(Game& game, uint8_t terrain) {
    std::fill(game.terrain.begin(), game.terrain.end(), terrain);
    game.invalidateCaches();
}

// Empties the spice amounts only. Terrain bytes stay as they are and no cache is invalidated here,
// unlike in the terrain helpers.
void removeAllSpice(Game& game) { std::fill(game.spice.begin(), game.spice.end(), uint8_t{0}); }

// The cell must lie on the map, because its index is used without a check. Each call invalidates
// the caches, so code that changes many cells writes the array itself and invalidates once at the
// end.
void setStagedTerrain(Game& game, Cell cell, uint8_t terrain) {
    game.terrain[static_cast<size_t>(game.cellIndex(cell))] = terrain;
    game.invalidateCaches();
}

// The battlefield is cleared in either case, while events and teams go only on request. Sections
// 7, 9 and 11 pass false for teams and so keep those of the loaded mission; section 8 drops both.
void clearStagedGame(Game& game, bool events, bool teams) {
    game.clearBattlefield();
    if (events) game.events.clear();
    if (teams) game.teams.clear();
}

// Gives each side one construction yard at the given cells. The combat sections use {4, 4} and
// {51, 51}, far from the action around column 18.
void placeStagedYards(Game& game, Cell player, Cell enemy) {
    game.createEntity(Morvathen, ConstructionYard, true, player);
    game.createEntity(Calverin, ConstructionYard, true, enemy);
}

// The position is in map cells and names the centre of the view; zoom is in layout pixels per
// cell. With x = 52 and zoom = 115, the centre of column 53 lies 1.5 cells, or 172.5 pixels, right
// of the middle.
void setStagedCamera(App& app, float x, float y, float zoom) {
    app.cameraX = x;
    app.cameraY = y;
    app.zoom = zoom;
}

void setStagedPointer(App& app, float x, float y) {
    app.pointerX = x;
    app.pointerY = y;
}

// Puts the pointer outside the layout, so that a picture shows no hover left over from an earlier
// pointer position.
void hidePointer(App& app) { setStagedPointer(app, -1, -1); }

namespace {

// A negative index turns into a huge size_t and makes at() throw, so a failed lookup cannot pass
// unnoticed. Creating an entity may move the list, which is why the sections keep indices and
// fetch the reference anew.
Entity& at(Game& game, int index) { return game.entities.at(static_cast<size_t>(index)); }

}  // namespace

// Section 7: building services and starport shipments.
void walkthroughSection7(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    game.loadScenario(Morvathen, 9);
    clearStagedGame(game, true, false);
    fillStagedTerrain(game, 143);
    removeAllSpice(game);
    app.screen = ScreenState::Battle;
    game.reveal = true;
    game.credits = 2500;
    setStagedCamera(app, 23, 21, 79);
    hidePointer(app);

    game.createEntity(Morvathen, ConstructionYard, true, {17, 18});
    const int starport = game.createEntity(Morvathen, Starport, true, {22, 18});
    const int refinery = game.createEntity(Morvathen, Refinery, true, {19, 20});
    const int powerPlant = game.createEntity(Morvathen, PowerPlant, true, {19, 18});
    game.createEntity(Morvathen, PowerPlant, true, {17, 20});
    const int radar = game.createEntity(Morvathen, Radar, true, {25, 18});
    // The damage gives the repair switch something to do when it is clicked further down.
    at(game, radar).hp -= 140;
    game.createEntity(Morvathen, Factory, true, {22, 21});
    game.createEntity(Calverin, ConstructionYard, true, {45, 45});

    runAppTicks(context, 20);
    renderAndCapture(context, "radar-signal.bmp");
    runAppTicks(context, 36);
    // The first click selects the radar and the second, on the same cell, opens its console.
    clickMapCell(context, {25, 18});
    clickMapCell(context, {25, 18});
    // The console must open even for a building with nothing to build, since repair is offered
    // there too.
    walkthroughCheck(app.screen == ScreenState::BuildConsole && game.buildOptions(radar).empty(), "Radar management");
    renderAndCapture(context, "building-service.bmp");

    clickLayoutPoint(context, 541.5f, 97);
    walkthroughCheck(at(game, radar).repairing, "Repair switch");

    // Knocks out one of the two power plants by writing its hp, then restores it after the
    // picture. The record is never replaced, so the index stays good.
    at(game, powerPlant).hp = 0;
    runAppTicks(context, 17);
    renderAndCapture(context, "radar-off.bmp");
    at(game, powerPlant).hp = game.statsOf(at(game, powerPlant)).maxHp;
    runAppTicks(context, 60);

    clickMapCell(context, {22, 18});
    clickMapCell(context, {22, 18});
    walkthroughCheck(app.screen == ScreenState::BuildConsole && game.selected == starport, "Airport menu");
    renderAndCapture(context, "spaceport.bmp");
    app.moveBuildSelection(1);
    // Each round photographs the current entry and then steps to the next. The step stops at the
    // last option: with 5 options the selection stays at 4 and the remaining pictures repeat that
    // entry. With no options it is left alone, as options - 1 would be -1.
    for (const char* name : {"launcher-menu.bmp", "market-tank.bmp", "heavy-menu.bmp", "bike-menu.bmp", "jeep-menu.bmp",
                             "miner-menu.bmp", "mcv-menu.bmp"}) {
        renderAndCapture(context, name);
        const int options = static_cast<int>(game.buildOptions(starport).size());
        if (options > 0) app.buildSelection = std::min(app.buildSelection + 1, options - 1);
    }

    clickLayoutPoint(context, 388.5f, 277);
    walkthroughCheck(!game.transports.empty(), "Missing frigate");
    // One click is enough this time because the starport is still the selected building.
    clickMapCell(context, {22, 18});
    clickLayoutPoint(context, 388.5f, 277);
    // The second purchase has to join the shipment already under way: one transport carrying two
    // items, not two transports with one each.
    walkthroughCheck(game.transports.size() == 1 && game.transports[0].queued.size() == 2, "Shipment");

    // Stops one tick short of the end of the flight. With a duration of 100 and 10 ticks elapsed,
    // 89 ticks run and the transport is caught at 99.
    runAppTicks(context, game.transports[0].duration - game.transports[0].elapsed - 1);
    renderAndCapture(context, "airlift.bmp");
    runAppTicks(context, 230);

    const int harvester = game.createEntity(Morvathen, Harvester, false, {19, 22});
    at(game, harvester).spiceLoad = 100;
    clickMapCell(context, {19, 22});
    // The click falls on {20, 21} while the refinery was created at {19, 20}, so the order must
    // recognise the building by any cell it covers, not just by its origin.
    clickMapCell(context, {20, 21});
    runAppTicks(context, 3);
    walkthroughCheck(at(game, harvester).dockedIn == refinery, "Refinery bay");
    renderAndCapture(context, "unloading.bmp");
    runAppTicks(context, 1700);

    game.selected = -1;
    for (int x : {18, 19, 20}) game.createEntity(Morvathen, Tank, false, {x, 24});
    // The cells go in pairs, a tank and then its goal: 18 to 19, 19 to 20 and 20 to 27. Two of the
    // tanks are therefore sent to a cell that the tank ahead still occupies and has to leave
    // first.
    for (Cell c : {Cell{18, 24}, Cell{19, 24}, Cell{19, 24}, Cell{20, 24}, Cell{20, 24}, Cell{27, 24}})
        clickMapCell(context, c);
    runAppTicks(context, 29);
    // Giving an order drops the selection, which is why each tank above is clicked again before it
    // gets its goal.
    walkthroughCheck(game.selected == -1, "Movement kept selection");
    renderAndCapture(context, "convoy.bmp");

    game.selected = harvester;
    // The reference is used only up to the cache reset. The walls created below may move the
    // entity list, so later code goes back to the index.
    Entity& h = at(game, harvester);
    h.spiceLoad = 100;
    // The previous position is set along with the current one, so that the jump is not drawn as
    // movement between the two. The caches are then reset because the harvester changed cells
    // without the game moving it.
    h.x = h.prevX = 28;
    h.y = h.prevY = 21;
    game.invalidateCaches();
    // The harvester's way back is walled off, so only a carryall gets it home.
    for (int y = 19; y <= 22; ++y) {
        for (int x = 18; x <= 22; ++x) {
            // Fills the block from {18, 19} to {22, 22} and skips occupied cells, so the refinery
            // and other entities in it stay where they are.
            if (game.entityAt({x, y}, false) < 0) game.createEntity(Morvathen, Wall, true, {x, y});
        }
    }
    game.commandAt({19, 21}, 0, false);
    // Waits tick by tick for the carryall to have its load, for 250 ticks at most, so the five
    // ticks that follow show it in flight towards the refinery.
    for (int i = 0; i < 250; ++i) {
        if (!game.transports.empty() && game.transports[0].state == CarryToStructure) break;
        runAppTicks(context, 1);
    }
    walkthroughCheck(!game.transports.empty(), "Missing transport");
    runAppTicks(context, 5);
    renderAndCapture(context, "transport.bmp");
}

// Section 8: the refinery's landing pad and refinery art.
void walkthroughSection8(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    game.loadScenario(Morvathen, 4);
    clearStagedGame(game, true, true);
    // Puts the house records back to their defaults, so nothing the mission set in them affects
    // the purchases below.
    for (HouseRecord& record : game.houses) record = HouseRecord{};
    game.reveal = true;
    game.credits = 5000;
    fillStagedTerrain(game, 127);
    removeAllSpice(game);

    const int n = game.mapSize;
    game.createEntity(Morvathen, ConstructionYard, true, {4, 4});
    game.createEntity(Morvathen, PowerPlant, true, {6, 4});
    game.createEntity(Morvathen, Radar, true, {8, 4});
    const int factory = game.createEntity(Morvathen, Factory, true, {11, 4});
    const int refinery = game.createEntity(Morvathen, Refinery, true, {11, 10});
    const int harvester = game.createEntity(Morvathen, Harvester, false, {25, 11});
    at(game, harvester).holding = true;
    // Measured from the far edge, so the enemy yard stays on the map whatever its size.
    game.createEntity(Calverin, ConstructionYard, true, {n - 4, n - 4});

    buyBuildItem(context, factory, upgradeItem, "refinery-upgrade.bmp");
    buyBuildItem(context, factory, Harvester, "refinery-harvester.bmp");
    at(game, harvester).spiceLoad = 90;
    game.selected = harvester;
    game.commandAt({11, 10}, 0, false);
    setStagedCamera(app, 12.5f, 11, 150);
    hidePointer(app);

    // The pad timer counts up from 1, so sampling after 1 tick and then every 19 gives 1, 20, 39
    // and 58. The first three fall in light steps 0, 1 and 2; by the fourth the sequence must be
    // over.
    for (int l = 0; l <= 3; ++l) {
        runAppTicks(context, l == 0 ? 1 : 19);
        const Entity& r = at(game, refinery);
        // Turns the timer into a light step: 1 to 19 gives 0, 20 to 38 gives 1 and 39 to 57 gives
        // 2. Any other value, or a record that is no longer a refinery, gives -1, which is what
        // the last round expects.
        const int step = r.isStructure && r.type == Refinery && r.wait >= 1 && r.wait <= 57 ? (r.wait - 1) / 19 : -1;
        if (step != (l < 3 ? l : -1)) {
            throw std::runtime_error("Refinery landing lights, expected step " + std::to_string(l) + ", pad timer " +
                                     std::to_string(r.wait));
        }
        renderAndCapture(context, "refinery-lights" + std::to_string(l) + ".bmp");
    }

    game.clearBattlefield();
    // The selection is an index into the list just cleared, and would otherwise point at one of
    // the new buildings.
    game.selected = -1;
    game.createEntity(Morvathen, Silo, true, {11, 10});
    game.createEntity(Morvathen, ConstructionYard, true, {13, 10});
    game.createEntity(Morvathen, Radar, true, {15, 10});
    game.createEntity(Morvathen, PowerPlant, true, {17, 10});
    const int refinery2 = game.createEntity(Morvathen, Refinery, true, {11, 12});
    for (int y = 12; y <= 13; ++y) {
        for (int x = 14; x <= 18; ++x) game.createEntity(Morvathen, Slab, true, {x, y});
    }
    const int harvester2 = game.createEntity(Morvathen, Harvester, false, {14, 12});
    // The arrival is written straight into the records and no tick runs before the two pictures. A
    // timer of 1 puts the pad at its first light step, since (1 - 1) / 19 is 0.
    at(game, harvester2).spiceLoad = 100;
    at(game, harvester2).returning = true;
    at(game, harvester2).refinery = refinery2;
    at(game, refinery2).wait = 1;
    // b serves as house number, offset from Tank and column offset at once, so this relies on the
    // houses 0 to 2 and on three consecutive vehicle types starting at Tank.
    for (int b = 0; b < 3; ++b) game.createEntity(b, Tank + b, false, {15 + b, 13});

    setStagedCamera(app, 15.61f, 12.03f, 132);
    renderAndCapture(context, "refinery-base.bmp");
    setStagedCamera(app, 14.32f, 12, 160);
    renderAndCapture(context, "refinery-max.bmp");
}

// Section 9: harvesting a spice field.
void walkthroughSection9(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    game.loadScenario(Morvathen, 9);
    clearStagedGame(game, true, false);
    game.reveal = true;
    removeAllSpice(game);
    game.createEntity(Morvathen, ConstructionYard, true, {13, 29});
    game.createEntity(Morvathen, PowerPlant, true, {11, 28});
    const int refinery = game.createEntity(Morvathen, Refinery, true, {8, 29});
    at(game, refinery).hp = 450;
    const int harvester = game.createEntity(Morvathen, Harvester, false, {3, 20});
    game.createEntity(Calverin, ConstructionYard, true, {55, 55});

    for (int y = 14; y <= 23; ++y) {
        for (int x = 1; x <= 3; ++x) {
            const size_t i = static_cast<size_t>(game.cellIndex({x, y}));
            // Terrain and spice are separate arrays, so both are written for each of the field's
            // 30 cells; the caches are reset once after the loop.
            game.terrain[i] = 207;
            game.spice[i] = 12;
        }
    }
    game.invalidateCaches();
    at(game, harvester).facing = 0;
    setStagedCamera(app, 4.6f, 20.7f, 140);

    // The partial load exists only for the hover picture. It goes back to 0 before any tick runs,
    // so the harvest starts empty.
    at(game, harvester).spiceLoad = 32;
    game.selected = -1;
    // This point lies over the harvester's column: (442 - 640) / 140 is about -1.41, and 4.6 -
    // 1.41 is about 3.19, which is column 3.
    setStagedPointer(app, 442, 365);
    renderAndCapture(context, "spice-hover.bmp");
    at(game, harvester).spiceLoad = 0;
    game.selected = harvester;
    hidePointer(app);

    runAppTicks(context, 108);
    renderAndCapture(context, "spice-plume.bmp");
    runAppTicks(context, 6);
    renderAndCapture(context, "spice-plume2.bmp");
    // Ends when the harvester turns for home, or after 3500 ticks if it never does. The check then
    // demands a full load of 100, so heading back early fails as well.
    for (int i = 0; i < 3500 && !at(game, harvester).returning; ++i) runAppTicks(context, 1);
    walkthroughCheck(at(game, harvester).spiceLoad == 100, "Partial harvest");

    setStagedCamera(app, 9, 25, 74);
    runAppTicks(context, 95);
    renderAndCapture(context, "spice-return.bmp");
    // dockedIn is negative while the harvester is not in a refinery. If 900 ticks pass without
    // docking, the check below reports it.
    for (int i = 0; i < 900 && at(game, harvester).dockedIn < 0; ++i) runAppTicks(context, 1);
    walkthroughCheck(at(game, harvester).dockedIn == refinery, "No unloading");

    setStagedCamera(app, 11, 29, 132);
    renderAndCapture(context, "spice-dock.bmp");
    runAppTicks(context, 817);
    renderAndCapture(context, "spice-half.bmp");
}

// Section 10: scripted arrivals and the computer's attack.
void walkthroughSection10(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    game.loadScenario(Morvathen, 9);
    game.reveal = false;
    game.immortal = false;
    app.zoom = 58;
    app.centreOnYard();
    captureWithCamera(context, 43, 3.8f, 96, "walls-m9.bmp");

    // Past this many ticks a mission in any state will do.
    constexpr int dropWaitTicks = 11920;
    for (int i = 0; i < dropWaitTicks; ++i) {
        if (!game.transports.empty() && game.transports[0].state == DropDelivered) break;
        runAppTicks(context, 1);
    }
    walkthroughCheck(!game.transports.empty(), "No M9 carryall");

    // A copy, because the transport list changes while the following ticks run and the destination
    // and duration are still needed.
    const TransportMission drop = game.transports[0];
    // Moves the camera halfway between the yard view and the centre of the drop cell, so both can
    // be in the picture. A drop in column 20 seen from 30 gives (20 + 30 + 0.5) * 0.5 = 25.25.
    app.cameraX = (static_cast<float>(drop.to.x) + app.cameraX + 0.5f) * 0.5f;
    app.cameraY = (static_cast<float>(drop.to.y) + app.cameraY + 0.5f) * 0.5f;
    runAppTicks(context, drop.duration - 6);
    renderAndCapture(context, "m9-incoming.bmp");
    runAppTicks(context, 20);
    renderAndCapture(context, "m9-drop.bmp");
    runAppTicks(context, 52);
    renderAndCapture(context, "m9-assault.bmp");

    // Set only for the long wait and the picture after it, and cleared again at the end so that it
    // does not carry over.
    game.immortal = true;
    runAppTicks(context, 461);
    game.reveal = true;
    app.cameraX = 34;
    app.cameraY = 8;
    renderAndCapture(context, "m9-ai-factory.bmp");
    game.immortal = false;
}

// Section 11: radar, devastator, mobile base and walls.
void walkthroughSection11(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    game.loadScenario(Morvathen, 9);
    clearStagedGame(game, true, false);
    game.reveal = true;
    fillStagedTerrain(game, 143);
    removeAllSpice(game);
    game.createEntity(Morvathen, ConstructionYard, true, {13, 29});
    game.createEntity(Morvathen, PowerPlant, true, {11, 29});
    const int radar = game.createEntity(Morvathen, Radar, true, {14, 27});
    // Facings run clockwise in 256 steps with 64 pointing right and 192 left, so 160 points down
    // and to the left.
    at(game, game.createEntity(Morvathen, GunTurret, true, {13, 27})).facing = 160;
    at(game, game.createEntity(Morvathen, RocketTurret, true, {13, 28})).facing = 160;
    game.createEntity(Calverin, ConstructionYard, true, {45, 45});
    hidePointer(app);
    setStagedCamera(app, 14.5f, 28.5f, 176);

    runAppTicks(context, 20);
    renderAndCapture(context, "radar-start.bmp");
    runAppTicks(context, 39);
    renderAndCapture(context, "radar-model.bmp");

    const char* corners[4] = {"radar-nw.bmp", "radar-ne.bmp", "radar-sw.bmp", "radar-se.bmp"};
    for (int k = 0; k < 4; ++k) {
        // The frame is read again before each click, so the offset is measured from where the
        // radar is now. k counts the corners row by row: odd values add the width and values from
        // 2 up add the height.
        const SDL_FRect frame = app.radarFrame;
        clickLayoutPoint(context, frame.x + (k % 2 == 1 ? 161.0f : 0.0f), frame.y + (k >= 2 ? 161.0f : 0.0f));
        hidePointer(app);
        renderAndCapture(context, corners[k]);
    }

    at(game, radar).hp = 0;
    runAppTicks(context, 24);
    renderAndCapture(context, "radar-destroyed.bmp");

    // A fresh load puts the mission's own units back, among them the devastator used next, and
    // makes the earlier indices meaningless.
    game.loadScenario(Morvathen, 9);
    game.reveal = false;
    game.immortal = false;
    setStagedCamera(app, 16, 30, 112);
    hidePointer(app);
    // Selects the devastator by screen position: (808 - 640) / 112 is 1.5 cells right of column
    // 16, the middle of column 17. The map click after it hits the same unit, and ordering it onto
    // itself starts the countdown.
    clickLayoutPoint(context, 808, 332);
    clickMapCell(context, {17, 29});
    const int devastator = game.entityAt({17, 29}, false);
    walkthroughCheck(devastator >= 0 && !at(game, devastator).isStructure && at(game, devastator).type == Devastator &&
                         at(game, devastator).specialCountdown >= 1,
                     "Devastator self order");

    runAppTicks(context, 81);
    hidePointer(app);
    renderAndCapture(context, "dev-flash.bmp");
    runAppTicks(context, 3);
    renderAndCapture(context, "dev-countdown.bmp");
    runAppTicks(context, 26);
    renderAndCapture(context, "dev-blast.bmp");
    // The three waits add up to 110 ticks, by which time the devastator must have destroyed
    // itself. Its record stays in the list, so the index can still be read.
    walkthroughCheck(at(game, devastator).hp <= 0, "Detonation failed");

    // Uses the cell the devastator has just vacated. As before, the first click selects and the
    // second, on the unit itself, gives the special order, here to deploy.
    const int mobileBase = game.createEntity(Morvathen, MobileBase, false, {17, 29});
    clickMapCell(context, {17, 29});
    clickMapCell(context, {17, 29});
    hidePointer(app);
    runAppTicks(context, 75);
    renderAndCapture(context, "mcv-deploy.bmp");
    runAppTicks(context, 38);
    renderAndCapture(context, "mcv-site.bmp");
    runAppTicks(context, 48);
    renderAndCapture(context, "mcv-base.bmp");
    // Deployment uses up the vehicle, so its hp must be gone while something else now occupies the
    // cell.
    walkthroughCheck(at(game, mobileBase).hp <= 0 && game.entityAt({17, 29}, false) >= 0, "MCV deployment failed");

    game.loadScenario(Morvathen, 9);
    game.reveal = true;
    clearStagedGame(game, true, false);
    fillStagedTerrain(game, 143);
    removeAllSpice(game);
    setStagedCamera(app, 18, 20, 115);
    hidePointer(app);
    // {18, 19} gets a wall on all four sides, and {17, 20} closes a 2 x 2 block, so several kinds
    // of joint appear together.
    for (Cell c : {Cell{16, 19}, Cell{17, 19}, Cell{18, 19}, Cell{18, 18}, Cell{19, 19}, Cell{18, 20}, Cell{17, 20}})
        game.createEntity(Morvathen, Wall, true, c);
    renderAndCapture(context, "wall-forward.bmp");
    // The same walls are drawn again with the list turned round, which shows whether the joints
    // depend on creation order. Cached indices no longer match and are dropped.
    std::reverse(game.entities.begin(), game.entities.end());
    game.invalidateCaches();
    renderAndCapture(context, "wall-reverse.bmp");

    // The sixteen joint pictures of a wall, numbered by their neighbour mask.
    Graphics& graphics = app.graphics;
    graphics.fillRect({0, 0, 1280, 720}, 0x09080B, 255);
    for (int i = 0; i < 16; ++i) {
        // Eight pictures to a row: number 10 is in column 2 of row 1, at x = 2 * 155 + 26 = 336
        // and y = 300 + 78 = 378. Its label sits 8 pixels below the 143-pixel picture.
        const float x = static_cast<float>(i % 8) * 155.0f + 26.0f;
        const float y = static_cast<float>(i / 8) * 300.0f + 78.0f;
        graphics.drawArt("rom/wall" + std::to_string(i), {x, y, 143, 143}, Calverin, 0);
        graphics.drawText(std::to_string(i), {x, y + 151, 143, 40}, 21, 0xFFD57A, 0.5f, false);
    }
    SDL_RenderPresent(app.renderer);
    // Saved directly, because this sheet was drawn by hand and is not a frame of the app.
    saveCaptureBmp(context.capture, context.folder / "wall-joints.bmp", false);
}

}  // namespace zerl
