// The walkthrough's staged rule checks, second part: walking strides, column,
// target and production orders, trooper rockets, ruins, carried units, fog
// and carryall flights.
#include <SDL3/SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/hit_rects.h"
#include "capture/walkthrough.h"
#include "sim/impacts.h"

namespace zerl {

namespace {

// Bounds-checked lookup: an index of -1 becomes a huge size_t in the cast, so a failed lookup
// throws from at() instead of reading outside the container. The sections keep entity indexes and
// look them up afresh on each use, so a reference never has to survive a later createEntity call.
Entity& at(Game& game, int index) { return game.entities.at(static_cast<size_t>(index)); }

// Both ends count, so the last structure type is still a structure item. The range test holds only
// while structureItem maps the types to one unbroken, rising run of item numbers.
bool isStructureItem(int item) { return item >= structureItem(0) && item <= structureItem(structureTypeCount - 1); }

// The selection's job holds a building that waits for its place.
bool holdsFinishedStructure(const Game& game) {
    // Both conditions are needed: remaining == 0 alone would also accept a job that has no
    // building in it.
    const ProductionJob& job = game.productionJobOf(game.selected);
    return isStructureItem(job.item) && job.remaining == 0;
}

// The point is worked out once from the app's present view, so set the camera and zoom first. The
// pointer doesn't follow the map if they change afterwards.
void pointAtCell(App& app, Cell cell) {
    const SDL_FPoint p = mapCellLayoutPoint(app, cell);
    setStagedPointer(app, p.x, p.y);
}

// The result is the item's place in the structure's current option list, counted from 0, which is
// also the index buildCellRect takes. It gives -1 when the structure doesn't offer the item, and
// the caller must test for that before using it.
int optionIndex(const Game& game, int structure, int item) {
    const std::vector<ItemId> options = game.buildOptions(structure);
    const auto found = std::find(options.begin(), options.end(), item);
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

// A shot as the steps write it: flags killEffect 0, visible 1, delayed 0 and
// every field not given 0.
Shot stagedShot(Float2 from, Float2 to, int shooter, int target, int duration, int damage, int elapsed, int kind) {
    Shot s;
    s.fromX = from.x;
    s.fromY = from.y;
    s.toX = to.x;
    s.toY = to.y;
    s.shooter = shooter;
    s.target = target;
    // Fixed, not derived from the two points: it matches the shooters in section 13, which also
    // face 64 and fire toward larger x. A shot in another direction would need its own value.
    s.facing = 64;
    s.duration = duration;
    s.damage = damage;
    s.killEffect = false;
    s.visible = true;
    s.delayed = false;
    s.elapsed = elapsed;
    s.kind = kind;
    s.steering = ShotSteering{};
    return s;
}

// This only fills in the mission. The caller has to set the unit's own carried flag and push the
// mission to game.transports, as section 13 does in both places.
TransportMission stagedTransport(int carried, int structure, int state, Cell from, Cell to, int duration, int elapsed) {
    TransportMission m;
    m.carried = carried;
    m.structure = structure;
    m.state = state;
    m.from = from;
    m.to = to;
    m.duration = duration;
    m.elapsed = elapsed;
    m.carrier = -1;
    m.scriptRow = -1;
    return m;
}

}  // namespace

// Section 12: walking strides, columns, targets and production orders.
void walkthroughSection12(CaptureContext& context, WalkthroughState&) {
    // The steps build on one another: the plant that is ready during the attack steps is placed
    // later, and the yard and factory then serve the parallel orders. Moving a step changes what
    // the following clicks find selected.
    App& app = context.app;
    Game& game = app.game;

    game.clearBattlefield();
    // Eight columns, x 14 to 21, one for each facing from 0 to 224 in steps of 32, with one row
    // for each type.
    for (int k = 0; k < 8; ++k) {
        const int x = 14 + k;
        for (auto [type, y] : {std::pair{Motorcycle, 18}, std::pair{InfantrySquad, 19}, std::pair{Trooper, 20}}) {
            Entity& e = at(game, game.createEntity(Calverin, type, false, {x, y}));
            e.facing = 32 * k;
            e.stepTicks = 24;
            e.stepCountdown = 24;
        }
    }
    for (auto [tick, name] : {std::pair{3, "stride-left.bmp"}, std::pair{6, "stride-right.bmp"}}) {
        // The tick is written directly and no simulation runs, so the units keep their cells and
        // full step countdowns, and the two pictures differ only by what is drawn from the tick.
        game.tick = tick;
        // The centre comes from the staged block: columns 14 to 21 span x 14 to 22, middle 18, and
        // rows 18 to 20 span y 18 to 21, middle 19.5. This bypasses the app's own frame, so the
        // result has to be presented here before it is saved.
        app.graphics.drawBattlefield(game, 18, 19.5f, 160, noCell, 0, 720, {-1, -1});
        SDL_RenderPresent(app.renderer);
        saveCaptureBmp(context.capture, context.folder / name, false);
    }

    // The stride pictures left the tick at 6.
    game.tick = 0;
    game.clearBattlefield();
    const int jeep = game.createEntity(Morvathen, Jeep, false, {17, 21});
    const int heavy = game.createEntity(Morvathen, HeavyTank, false, {18, 21});
    // The first click selects the jeep and the second makes it follow the heavy tank, which
    // releases the selection. The third can therefore select the heavy tank, and the fourth makes
    // it follow the jeep. The check expects both leader links and no selection left over.
    for (Cell c : {Cell{17, 21}, Cell{18, 21}, Cell{18, 21}, Cell{17, 21}}) clickMapCell(context, c);
    walkthroughCheck(game.selected == -1 && at(game, jeep).leader == heavy && at(game, heavy).leader == jeep &&
                         at(game, jeep).targetFlashOn(game.tick, 0),
                     "Reciprocal follow command left a target cursor");
    renderAndCapture(context, "order-column.bmp");

    game.clearBattlefield();
    const int yard = game.createEntity(Morvathen, ConstructionYard, true, {15, 18});
    const int attacker = game.createEntity(Morvathen, HeavyTank, false, {17, 21});
    game.createEntity(Calverin, ConstructionYard, true, {51, 51});
    const int enemy = game.createEntity(Calverin, Tank, false, {20, 21});
    game.credits = 5000;
    at(game, enemy).holding = true;
    at(game, attacker).holding = true;

    pointAtCell(app, {20, 21});
    renderAndCapture(context, "order-idle.bmp");
    clickMapCell(context, {17, 21});
    pointAtCell(app, {20, 21});
    renderAndCapture(context, "order-aim.bmp");
    clickMapCell(context, {20, 21});
    walkthroughCheck(at(game, enemy).targetFlashOn(game.tick, 0), "Missing target blink");
    renderAndCapture(context, "order-blink.bmp");
    // Only the tick moves here, without a simulation step, so the order stays as it was and the
    // picture shows the same scene one tick later.
    game.tick += 1;
    renderAndCapture(context, "order-confirmed.bmp");
    game.tick += 6;
    // Takes back the attack order. Otherwise the later check that the tank targets the enemy would
    // pass on this old order, even if the click made while a building waits did nothing.
    at(game, attacker).target = -1;
    at(game, attacker).moveOrdered = false;
    at(game, attacker).holding = true;
    hidePointer(app);

    // No place is given, so the finished plant stays with the yard. The steps up to the Yard focus
    // check depend on it still waiting.
    buyBuildItem(context, yard, structureItem(PowerPlant), std::nullopt);
    walkthroughCheck(holdsFinishedStructure(game), "Missing placement cursor");

    clickMapCell(context, {17, 21});
    // Selecting the tank must neither lose the plant nor hand it over: the yard remains the
    // holder, and the tank's own job must not contain a finished structure.
    walkthroughCheck(game.selected == attacker && game.readyStructureHolder() == yard &&
                         !(isStructureItem(at(game, attacker).job.item) && at(game, attacker).job.remaining == 0),
                     "Deferred placement");
    // Rounds the tick down to a multiple of 20, for example 47 to 40, so the picture starts from
    // the same point of any 20-tick cycle however long the purchase took.
    game.tick -= game.tick % 20;
    renderAndCapture(context, "ready-tank.bmp");

    clickMapCell(context, {20, 21});
    walkthroughCheck(at(game, attacker).target == enemy && game.readyStructureHolder() == yard,
                     "Deferred order blocked attack");
    renderAndCapture(context, "ready-ok.bmp");
    runAppTicks(context, 10);
    renderAndCapture(context, "ready-blink.bmp");

    clickMapCell(context, {15, 18});
    walkthroughCheck(holdsFinishedStructure(game), "Resume placement");
    // With a building waiting, a right press only drops the selection. The yard still holds the
    // plant, so clicking the yard again resumes the placement.
    rightPressAtCentre(context);
    walkthroughCheck(game.selected == -1 && game.readyStructureHolder() == yard, "Deferred order cancelled");

    // The yard has to be selected first, since the right press released it; only then does the
    // click on the free cell place the plant. The yard stays selected afterwards, which the repeat
    // order below relies on.
    clickMapCell(context, {15, 18});
    clickMapCell(context, {17, 18});
    walkthroughCheck(game.selected == yard && game.playerHasStructure(PowerPlant), "Yard focus");
    runAppTicks(context, 51);
    renderAndCapture(context, "repeat-yard.bmp");

    // The same press now has another effect: the yard is idle and holds nothing, so it orders the
    // yard's last item again.
    rightPressAtCentre(context);
    walkthroughCheck(game.productionJobOf(game.selected).item == structureItem(PowerPlant), "Repeat construction");
    runAppTicks(context, 26);
    // A second press during construction must leave the job alone. The 26 ticks before it let some
    // payment build up, so paid > 0 shows that the job was neither cancelled nor started afresh.
    rightPressAtCentre(context);
    walkthroughCheck(game.productionJobOf(game.selected).item == structureItem(PowerPlant) &&
                         game.productionJobOf(game.selected).paid > 0,
                     "Repeat cancelled job");
    // Keeps any message from the presses out of the picture.
    app.message.clear();
    renderAndCapture(context, "repeat-progress.bmp");

    // Frees the yard from the repeated plant so that it can take the slab order.
    game.cancelProduction();
    buyBuildItem(context, yard, structureItem(Slab2x2), std::nullopt);
    app.cameraY = 18.5f;
    // Only the upper two of the four cells under the slab get new terrain, and both must refuse a
    // slab.
    setStagedTerrain(game, {15, 16}, 127);
    setStagedTerrain(game, {16, 16}, 161);
    pointAtCell(app, {15, 16});
    // The mask has one bit per cell, row by row: the upper cells are worth 1 and 2, the lower ones
    // 4 and 8. With the upper row refused, 4 + 8 = 12 remains.
    walkthroughCheck(game.slabPlacementMask({15, 16}) == 12, "Partial slab mask");
    renderAndCapture(context, "partial-slab.bmp");

    clickMapCell(context, {15, 16});
    // The usable half is built and the order is spent: no holder is left, the upper cells stay
    // empty and the lower two are occupied.
    walkthroughCheck(game.readyStructureHolder() < 0 && game.entityAt({15, 16}, true) < 0 &&
                         game.entityAt({16, 16}, true) < 0 && game.entityAt({15, 17}, true) >= 0 &&
                         game.entityAt({16, 17}, true) >= 0,
                     "Partial slab placement");
    hidePointer(app);
    renderAndCapture(context, "partial-slab-built.bmp");

    app.cameraY = 20;
    game.createEntity(Morvathen, Refinery, true, {12, 19});
    const int factory = game.createEntity(Morvathen, Factory, true, {19, 18});
    buyBuildItem(context, factory, Jeep, std::nullopt);
    // A finished vehicle leaves the factory selected and is remembered in lastItem, from which the
    // next right press repeats the order.
    walkthroughCheck(game.selected == factory && at(game, factory).lastItem == Jeep, "Factory focus");
    renderAndCapture(context, "repeat-factory.bmp");
    rightPressAtCentre(context);
    walkthroughCheck(game.selected == factory && at(game, factory).job.item == Jeep, "Repeat vehicle");

    setStagedCamera(app, 16, 20, 92);
    clickMapCell(context, {15, 18});
    clickRectCentre(context, topBarBuildRect);
    // The factory is busy with the repeated jeep at this point, yet the build button must open the
    // console for the selected yard.
    walkthroughCheck(app.screen == ScreenState::BuildConsole && game.selected == yard, "Busy factory hijacked yard");
    // A missing option leaves nothing ordered, and the check below says so.
    const int powerOption = optionIndex(game, yard, structureItem(PowerPlant));
    if (powerOption >= 0) clickRectCentre(context, buildCellRect(powerOption));
    walkthroughCheck(at(game, yard).job.item == structureItem(PowerPlant) && at(game, factory).job.item == Jeep,
                     "Parallel production orders");

    runAppTicks(context, 26);
    clickMapCell(context, {19, 18});
    // Both jobs must have taken money during the same 26 ticks, which shows that they advance side
    // by side and not one after the other.
    walkthroughCheck(game.selected == factory && at(game, factory).job.paid > 0 && at(game, yard).job.paid > 0,
                     "Parallel payments");
    renderAndCapture(context, "parallel-factory.bmp");

    clickRectCentre(context, topBarBuildRect);
    // Stop acts on the selected factory's job alone. The yard's plant has to survive it.
    clickRectCentre(context, consoleStopRect);
    walkthroughCheck(at(game, factory).job.item == -1 && at(game, yard).job.item == structureItem(PowerPlant),
                     "Stop cancelled another order");

    // The stop key leaves the factory's console open; back on the battle the
    // right press repeats the factory's last order.
    if (app.screen == ScreenState::BuildConsole) app.back();
    rightPressAtCentre(context);
    clickMapCell(context, {15, 18});
    walkthroughCheck(at(game, factory).job.item == Jeep && game.selected == yard, "Repeat during construction");
    renderAndCapture(context, "parallel-yard.bmp");

    // The mirror of the stop test: with the yard selected, the top bar's cancel removes the plant
    // and must leave the factory's jeep running.
    clickRectCentre(context, topBarCancelRect);
    walkthroughCheck(at(game, yard).job.item == -1 && at(game, factory).job.item == Jeep, "Wrong yard cancellation");

    const int harvester = game.createEntity(Morvathen, Harvester, false, {14, 22});
    // A load above zero gives the cargo display something to show and lets the check below see
    // that the right press didn't change it.
    at(game, harvester).spiceLoad = 35;
    clickMapCell(context, {14, 22});
    renderAndCapture(context, "inspection322-cargo.bmp");
    rightPressAtCentre(context);
    walkthroughCheck(game.selected == -1 && !at(game, harvester).moveOrdered && at(game, harvester).spiceLoad == 35,
                     "Right click issued a harvester order");

    // The right press released the harvester, so it is selected again before the click on the
    // refinery. That click must store the refinery's index, set returning and release the
    // selection.
    clickMapCell(context, {14, 22});
    clickMapCell(context, {12, 19});
    walkthroughCheck(game.selected == -1 && at(game, harvester).returning &&
                         at(game, harvester).refinery == game.entityAt({12, 19}, false),
                     "Harvester cursor not released");
    renderAndCapture(context, "refinery-order.bmp");
}

// Section 13: trooper rockets, ruins, carried units, fog and carryall flights.
void walkthroughSection13(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;

    game.clearBattlefield();
    setStagedCamera(app, 18, 20, 160);
    hidePointer(app);
    // Row 0 has the single trooper, row 1 the squad. Adding 0.5 puts both ends of a shot in the
    // middle of their cells. With a duration of 19, the elapsed 5 and 10 catch the rockets about a
    // quarter and just over half of the way through their flight time.
    for (int r = 0; r < 2; ++r) {
        const float y = 19.5f + static_cast<float>(r);
        const int shooter = game.createEntity(Morvathen, r == 0 ? Trooper : TrooperSquad, false, {15, 19 + r});
        at(game, shooter).facing = 64;
        const int target = game.createEntity(Calverin, Tank, false, {20, 19 + r});
        game.shots.push_back(stagedShot({15.5f, y}, {20.5f, y}, shooter, target, 19, 10, r == 0 ? 5 : 10, Rocket));
    }
    renderAndCapture(context, "trooper-rockets.bmp");

    game.clearBattlefield();
    setStagedCamera(app, 18, 20, 120);
    game.reveal = true;
    game.createEntity(Morvathen, ConstructionYard, true, {15, 18});
    // A ruin's size in cells and its top left cell.
    struct RuinBlock {
        int width, height, x, y;
    };
    for (const RuinBlock& b : {RuinBlock{1, 1, 13, 20}, RuinBlock{2, 2, 14, 20}, RuinBlock{3, 2, 17, 20},
                               RuinBlock{3, 3, 20, 19}}) {
        for (int r = 0; r < b.height; ++r) {
            for (int c = 0; c < b.width; ++c) {
                // Each cell stores its own column and row together with the size of the whole
                // ruin. In the 3 by 2 block at (17, 20), c = 2 and r = 1 mark cell (19, 21) as
                // part (2, 1) of 3 by 2.
                game.marks[static_cast<size_t>(game.cellIndex({b.x + c, b.y + r}))] =
                    makeRuinMark(c, r, b.width, b.height);
            }
        }
    }
    renderAndCapture(context, "inspection322-ruins.bmp");

    const int carriedTank = game.createEntity(Morvathen, Tank, false, {18, 19});
    at(game, carriedTank).carried = true;
    // At 21 of 40 ticks and even speed, the flight from (14, 18) to (22, 20) is near (18.2,
    // 19.05), which lies in the cell where the tank was created.
    game.transports.push_back(stagedTransport(carriedTank, 0, CarryToCell, {14, 18}, {22, 20}, 40, 21));
    renderAndCapture(context, "inspection322-carry.bmp");

    game.clearBattlefield();
    // Ensures that no ruin from the earlier picture shows in this one.
    std::fill(game.marks.begin(), game.marks.end(), CellMark{});
    game.createEntity(Ilvex, Refinery, true, {17, 19});
    game.reveal = false;
    // Fog needs reveal off and a known explored area. The loop opens x 18 to 25 and y 15 to 24,
    // both ends included, so the refinery's first column at x 17 stays just outside and the fog's
    // edge runs through the building.
    std::fill(game.explored.begin(), game.explored.end(), uint8_t{0});
    for (int y = 15; y <= 24; ++y) {
        for (int x = 18; x <= 25; ++x) game.explored[static_cast<size_t>(game.cellIndex({x, y}))] = 1;
    }
    renderAndCapture(context, "inspection322-fog.bmp");

    // The mission's scripted carryall flight.
    game.loadScenario(Morvathen, 3);
    game.reveal = true;
    setStagedCamera(app, 19, 60, 115);
    // The numbers are absolute game ticks, not waits, so they have to rise from one capture to the
    // next. The camera is moved by hand between them to keep the flight in view.
    tickGameUntilAndCapture(context, 12, "inspection325-approach.bmp");
    tickGameUntilAndCapture(context, 80, "inspection325-hover.bmp");
    app.cameraX = 23;
    app.cameraY = 49;
    tickGameUntilAndCapture(context, 144, "inspection325-bank.bmp");
    app.cameraX = 19;
    app.cameraY = 60;
    tickGameUntilAndCapture(context, 236, "inspection325-lift.bmp");
    app.cameraX = 13;
    app.cameraY = 54;
    tickGameUntilAndCapture(context, 298, "inspection325-depart.bmp");
    tickGameUntilAndCapture(context, 318, "inspection325-spice.bmp");

    game.clearBattlefield();
    fillStagedTerrain(game, 127);
    removeAllSpice(game);
    const int workshop = game.createEntity(Morvathen, RepairFacility, true, {5, 5});
    for (int x : {18, 20}) {
        const bool harvesterRow = x == 18;
        const int unit = game.createEntity(Morvathen, harvesterRow ? Harvester : Tank, false, {5, 6});
        at(game, unit).carried = true;
        // Start and end are the same cell, so the carrier hangs still above the row of units
        // whatever the elapsed time. The two carried units share a cell far outside the picture.
        game.transports.push_back(stagedTransport(unit, workshop, harvesterRow ? FlyToPickup : CarryToStructure,
                                                  {x, 19}, {x, 19}, 48, 0));
    }
    constexpr int scaleTypes[12] = {Harvester, MobileBase, Ornithopter, Launcher, Deviator, Tank,
                                    HeavyTank, Devastator, UltraTank, Motorcycle, Motorcycle2, Jeep};
    for (int i = 0; i < 12; ++i) {
        // Two rows of six: i = 7 gives cell (17, 21). Body and turret face the same way, so the
        // sizes can be compared directly.
        Entity& e = at(game, game.createEntity(Morvathen, scaleTypes[i], false, {16 + i % 6, 20 + i / 6}));
        e.facing = 128;
        e.turretFacing = 128;
    }
    setStagedCamera(app, 19, 20.5f, 160);
    renderAndCapture(context, "inspection325-scale.bmp");
    // Only the zoom changes, which makes this the same scene at a smaller scale.
    app.zoom = 64;
    renderAndCapture(context, "inspection325-normal.bmp");

    game.loadScenario(Morvathen, 9);
    clearStagedGame(game, true, true);
    game.reveal = true;
    fillStagedTerrain(game, 143);
    removeAllSpice(game);
    placeStagedYards(game, {4, 4}, {50, 50});
    game.createEntity(Morvathen, RepairFacility, true, {32, 24});
    const int tank = game.createEntity(Morvathen, Tank, false, {15, 25});
    at(game, tank).hp = 99;
    at(game, tank).facing = 96;
    // Body and turret are set 64 apart, so a picture that turned both by one angle would show it.
    at(game, tank).turretFacing = 32;
    game.createEntity(Morvathen, GunTurret, true, {13, 25});
    game.createEntity(Morvathen, RocketTurret, true, {17, 25});
    const int carryall = game.createEntity(Morvathen, Carryall, false, {23, 22});

    // The damaged tank is fetched for repair.
    game.runTick();
    // This check has to come before the capture below, which reads transports[0] without testing
    // for an empty list.
    walkthroughCheck(!game.transports.empty(), "Missing field evacuation");
    setStagedCamera(app, 15.5f, 25.5f, 140);
    // runTick has used the first tick, so duration + 1 is the tick at which the flight to the tank
    // has run its full length.
    tickGameUntilAndCapture(context, game.transports[0].duration + 1, "inspection325-rescue.bmp");
    walkthroughCheck(at(game, tank).carried, "Missing tank cargo");

    app.cameraX = 33.5f;
    app.cameraY = 25;
    // The duration is read again because the mission is now on its way to the workshop, and that
    // leg has its own length. The further 23 ticks leave time for the drop, which the dockedIn
    // check then confirms.
    const int legTicks = game.transports.empty() ? 0 : game.transports[0].duration;
    tickGameUntilAndCapture(context, game.tick + legTicks + 23, "inspection325-repair.bmp");
    walkthroughCheck(at(game, tank).dockedIn >= 0, "Missing workshop drop");

    for (int i = 0; i < 40; ++i) game.runTick();
    walkthroughCheck(at(game, carryall).isAirborneCarrier(), "Missing carryall patrol");
    // The patrol has no fixed spot to aim at, so the camera is centred on the position the game
    // gives for the aircraft.
    const FlightPose pose = game.aircraftPose(at(game, carryall), 0);
    app.cameraX = pose.x;
    app.cameraY = pose.y;
    renderAndCapture(context, "inspection325-patrol.bmp");
}

}  // namespace zerl
