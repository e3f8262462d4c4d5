// The walkthrough's staged rule checks, last part: construction under fog,
// crushing infantry, sandworms, firing on the move, turret headings, towers
// and impacts.
#include <SDL3/SDL.h>

#include <cstddef>
#include <string>
#include <tuple>

#include "app/app.h"
#include "capture/walkthrough.h"

namespace zerl {

namespace {

Entity& at(Game& game, int index) { return game.entities.at(static_cast<size_t>(index)); }

// The mission-9 field of the crushing and tower checks: cleared, revealed,
// with no events or teams and no spice.
void stageMission9Field(Game& game, uint8_t terrain) {
    // Loading comes first, since it sets up the mission's own field, which the following lines
    // then strip.
    game.loadScenario(Morvathen, 9);
    game.reveal = true;
    clearStagedGame(game, true, true);
    fillStagedTerrain(game, terrain);
    removeAllSpice(game);
}

// A shot resolved on the spot: it takes a place in the list only while its
// impact is worked out, then leaves whatever the impact appended.
void resolveStagedShot(Game& game, const Shot& shot) {
    // The impact may append shots and so move the list, which is why the place is kept as an index
    // and begin() is asked for again. With 3 shots before, this one is number 3; anything appended
    // starts at 4 and moves down to 3 after the erase.
    game.shots.push_back(shot);
    const size_t index = game.shots.size() - 1;
    game.resolveImpact(static_cast<int>(index), 1.0f);
    game.shots.erase(game.shots.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

// Section 14: construction under fog, a 2 x 2 slab and then a power plant.
void walkthroughSection14(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    // One pass of the section: the item to order and the names of its pictures before and after
    // placing.
    struct Round {
        int item;
        const char* preview;
        const char* placed;
    };
    for (const Round& round : {Round{structureItem(Slab2x2), "fog-build-slab.bmp", "fog-build-paved.bmp"},
                               Round{structureItem(PowerPlant), "fog-build-wind.bmp", "fog-build-placed.bmp"}}) {
        // Each round loads the mission again, so the second starts with the site still under fog.
        game.loadScenario(Morvathen, 3);
        game.reveal = false;
        game.immortal = false;
        setStagedCamera(app, 52, 13, 115);

        // Both rounds first lay a slab at {51, 13}. It covers columns 51 and 52, so the item
        // placed next at {53, 12} touches it along row 13.
        orderYardProduction(context, structureItem(Slab2x2));
        clickMapCell(context, {51, 13});
        orderYardProduction(context, round.item);

        // The centre of cell {53, 12} as seen from camera {52, 13}: 1.5 cells to the right and
        // half a cell up. At zoom 115 that gives x = 640 + 172.5 = 812.5.
        const float px = 640.0f + 1.5f * app.zoom;
        const float py = app.viewCentreY() - 0.5f * app.zoom;
        setStagedPointer(app, px, py);
        renderAndCapture(context, round.preview);
        // Hovering with a building ready must not lift the fog; only the placement below may do
        // that.
        walkthroughCheck(!game.isCellRevealed({53, 12}), "Preview explored the site");

        clickLayoutPoint(context, px, py);
        // Three things must hold after placing: no finished building is waiting any more, the fog
        // over the site is gone, and {54, 13}, the far corner of the 2 x 2 footprint, is occupied.
        walkthroughCheck(game.readyStructureHolder() < 0 && game.isCellRevealed({53, 12}) &&
                             game.entityAt({54, 13}, true) >= 0,
                         "Construction under fog failed");
        hidePointer(app);
        renderAndCapture(context, round.placed);
    }
}

// Section 15: crushing infantry.
void walkthroughSection15(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    stageMission9Field(game, 127);
    setStagedCamera(app, 18, 20, 160);
    placeStagedYards(game, {4, 4}, {51, 51});

    const int heavy = game.createEntity(Morvathen, HeavyTank, false, {16, 19});
    const int squad = game.createEntity(Calverin, TrooperSquad, false, {17, 19});
    // The long reload and the hold order keep the squad from shooting or walking off, so it is
    // still in the tank's way when the tank arrives.
    at(game, squad).reload = 600;
    at(game, squad).holding = true;
    at(game, squad).facing = 192;

    clickMapCell(context, {16, 19});
    // The goal lies beyond the squad, so the infantry is run over on the way and is never itself
    // the target.
    clickMapCell(context, {20, 19});
    hidePointer(app);
    runAppTicks(context, 1);
    renderAndCapture(context, "crush-before.bmp");

    // Runs for at most the length of one step, as the squad stands in the very next cell. It stops
    // on the tick of the kill, so the picture shows the contact.
    for (int ran = 0; ran < at(game, heavy).stepTicks && at(game, squad).isAlive(); ++ran) runAppTicks(context, 1);
    renderAndCapture(context, "crush-contact.bmp");
    walkthroughCheck(!at(game, squad).isAlive() && at(game, heavy).cell() == Cell{17, 19} && game.kills == 1,
                     "Run-over order failed");

    runAppTicks(context, 31);
    renderAndCapture(context, "crush-mark.bmp");
    runAppTicks(context, 240);
    // The tank must carry on to its goal after the crush, and the kill must not be counted again
    // on the way.
    walkthroughCheck(at(game, heavy).cell() == Cell{20, 19} && game.kills == 1, "Run-over route");
    renderAndCapture(context, "crush-clear.bmp");

    const int harvester = game.createEntity(Morvathen, Harvester, false, {15, 20});
    const int trooper = game.createEntity(Calverin, Trooper, false, {18, 20});
    at(game, trooper).reload = 600;
    at(game, trooper).holding = true;
    // Keeps the tank from shooting the trooper, which would take the kill away from the harvester.
    at(game, heavy).reload = 600;
    clickMapCell(context, {15, 20});
    clickMapCell(context, {18, 20});
    // A click on enemy infantry must become a target order even for a harvester, and the order
    // must drop the selection.
    walkthroughCheck(game.selected == -1 && at(game, harvester).target == trooper,
                     "Harvester missed the infantry order");

    // Sends the trooper one cell down after the order was given. The harvester passes only if it
    // follows its target to {18, 21} instead of driving to the cell that was clicked.
    at(game, trooper).moveOrdered = true;
    at(game, trooper).destX = 18;
    at(game, trooper).destY = 21;
    runAppTicks(context, 110);
    walkthroughCheck(!at(game, trooper).isAlive() && at(game, trooper).deathTick >= 0 &&
                         at(game, harvester).cell() == Cell{18, 21} && game.kills == 2,
                     "Harvester lost moving infantry");

    // Drives the harvester off the spot, so that the picture shows the mark it leaves.
    clickMapCell(context, {18, 21});
    clickMapCell(context, {20, 21});
    hidePointer(app);
    runAppTicks(context, 43);
    renderAndCapture(context, "harvester-runover.bmp");
}

// Section 16: sandworms.
void walkthroughSection16(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    // No mission is loaded here. The section reuses the terrain and flags staged by section 15 and
    // so has to run after it.
    game.clearBattlefield();
    placeStagedYards(game, {4, 4}, {51, 51});
    setStagedCamera(app, 18, 20, 158);
    hidePointer(app);
    const int worm = game.createEntity(Sodrin, Sandworm, false, {16, 19});
    const int devastator = game.createEntity(Morvathen, Devastator, false, {18, 19});
    // The devastator must not fire, as the early check below expects the shot list to be empty.
    at(game, devastator).reload = 500;
    at(game, worm).target = devastator;

    runAppTicks(context, 8);
    renderAndCapture(context, "worm-sand.bmp");
    runAppTicks(context, 20);
    // The waits pin down the bite: the prey is alive after 28 and 34 ticks and dead after 36, so
    // it is swallowed in tick 35 or 36.
    walkthroughCheck(at(game, devastator).isAlive() && game.shots.empty(), "Early worm bite");
    runAppTicks(context, 6);
    renderAndCapture(context, "worm-rise.bmp");
    // The rising worm must not hide its prey from a click on the cell.
    walkthroughCheck(at(game, devastator).isAlive() && game.visibleEntityAt({18, 19}) == devastator,
                     "Worm blocked selection");
    runAppTicks(context, 2);
    renderAndCapture(context, "worm-bite.bmp");
    walkthroughCheck(!at(game, devastator).isAlive() && at(game, worm).meals == 1, "Worm missed");
    runAppTicks(context, 6);
    renderAndCapture(context, "worm-close.bmp");
    runAppTicks(context, 6);
    renderAndCapture(context, "worm-sink.bmp");

    game.clearBattlefield();
    placeStagedYards(game, {4, 4}, {51, 51});
    const int worm2 = game.createEntity(Sodrin, Sandworm, false, {17, 19});
    const int heavy = game.createEntity(Morvathen, HeavyTank, false, {18, 19});
    at(game, worm2).target = heavy;
    at(game, heavy).reload = 500;
    runAppTicks(context, 20);
    clickMapCell(context, {18, 19});
    walkthroughCheck(game.selected == heavy, "Cannot select vehicle over worm");

    // Changes the terrain of the one cell beside the tank on its way to {20, 19}, giving it a way
    // out of the worm's reach. The old value is put back at the end, since section 17 uses the
    // same field.
    setStagedTerrain(game, {19, 19}, 143);
    clickMapCell(context, {20, 19});
    hidePointer(app);
    runAppTicks(context, 5);
    // The tank must be caught in the middle of a step, shown by a running countdown, with the worm
    // still unfed.
    walkthroughCheck(at(game, heavy).isAlive() && at(game, heavy).stepCountdown != 0 && at(game, worm2).meals == 0,
                     "Worm escape failed");
    renderAndCapture(context, "worm-escape.bmp");
    setStagedTerrain(game, {19, 19}, 127);
}

// Section 17: firing on the move, turret headings, towers and impacts.
void walkthroughSection17(CaptureContext& context, WalkthroughState&) {
    App& app = context.app;
    Game& game = app.game;
    // Like section 16, this starts on the field left behind by the section before it.
    game.clearBattlefield();
    placeStagedYards(game, {4, 4}, {51, 51});
    setStagedCamera(app, 18, 20, 126);
    hidePointer(app);
    const int light = game.createEntity(Morvathen, Tank, false, {16, 20});
    const int heavy = game.createEntity(Morvathen, HeavyTank, false, {16, 21});
    const int enemy = game.createEntity(Calverin, HeavyTank, false, {19, 18});
    at(game, enemy).facing = 192;
    at(game, enemy).reload = 500;

    const int gunners[2] = {light, heavy};
    for (int g : gunners) {
        // Both tanks already point along their row, so they can set off without turning first.
        at(game, g).facing = 64;
        const Cell c = at(game, g).cell();
        clickMapCell(context, c);
        clickMapCell(context, {20, c.y});
    }
    runAppTicks(context, 2);
    for (int g : gunners) {
        // The cell is read again because the tank may have entered a new one in the meantime, and
        // a click on the old one would miss it.
        clickMapCell(context, at(game, g).cell());
        clickMapCell(context, {19, 18});
    }
    hidePointer(app);
    runAppTicks(context, 3);
    renderAndCapture(context, "gun-traverse.bmp");

    for (int g : gunners) {
        // lastShotTick is negative until the first shot, so each tank gets up to 16 ticks to fire.
        for (int i = 0; i < 16 && at(game, g).lastShotTick < 0; ++i) runAppTicks(context, 1);
        const Entity& e = at(game, g);
        // The hull must still point along the row and be in mid-step while the turret aims up and
        // to the right, between 0 and 63. The shot must belong to the current tick, so the heavy
        // tank fails if it fired before the light one.
        walkthroughCheck(e.facing == 64 && e.stepCountdown != 0 && e.turretFacing <= 63 && e.lastShotTick == game.tick,
                         "Turret failed to fire on the move");
        renderAndCapture(context, g == light ? "gun-light.bmp" : "gun-heavy.bmp");
    }
    runAppTicks(context, 11);
    renderAndCapture(context, "gun-salvo.bmp");

    game.clearBattlefield();
    for (int x = 14; x <= 21; ++x) {
        const int k = x - 14;
        for (auto [house, type, y] : {std::tuple{Morvathen, Tank, 19}, std::tuple{Calverin, HeavyTank, 20}}) {
            // The reference is used before the next entity is created, which could move the list.
            Entity& e = at(game, game.createEntity(house, type, false, {x, y}));
            e.facing = 64;
            // Eight columns show eight headings, 32 apart: column 14 has 0, column 17 has 96 and
            // column 21 has 224. No tick runs before the picture, so the turrets stay put.
            e.turretFacing = 32 * k;
        }
    }
    app.zoom = 120;
    renderAndCapture(context, "gun-headings.bmp");

    stageMission9Field(game, 127);
    for (int y = 0; y < game.mapSize; ++y) {
        // Gives columns 0 to 16 a different terrain from the rest, so the first two impact points
        // below land on one kind and the other three on the second.
        for (int x = 0; x <= 16; ++x) game.terrain[static_cast<size_t>(game.cellIndex({x, y}))] = 143;
    }
    game.invalidateCaches();
    placeStagedYards(game, {4, 4}, {51, 51});
    const int gunTurret = game.createEntity(Morvathen, GunTurret, true, {15, 19});
    const int rocketTurret = game.createEntity(Morvathen, RocketTurret, true, {15, 21});
    const int tank = game.createEntity(Calverin, Tank, false, {19, 20});
    // The tank neither shoots nor moves, so the towers have a fixed target and their turning can
    // be followed.
    at(game, tank).reload = 500;
    at(game, tank).holding = true;
    at(game, tank).facing = 192;
    at(game, gunTurret).target = tank;
    at(game, rocketTurret).target = tank;
    for (int y = 18; y <= 21; ++y) game.createEntity(Morvathen, Wall, true, {14, y});

    constexpr Float2 impactPoints[5] = {{16.35f, 18.75f}, {16.48f, 20.36f}, {17.58f, 19.36f}, {18.4f, 20.8f},
                                        {19.25f, 19.23f}};
    for (int i = 0; i < 5; ++i) {
        // Points 1 and 3 are hit by rockets, the other three by shells.
        const bool rocket = i % 2 == 1;
        Shot s;
        s.fromX = 15.5f;
        s.fromY = 19.5f;
        s.toX = impactPoints[i].x;
        s.toY = impactPoints[i].y;
        s.shooter = gunTurret;
        s.target = tank;
        s.facing = 64;
        // Elapsed equals duration, so the shot is already at the end of its flight when its impact
        // is resolved.
        s.duration = 1;
        s.elapsed = 1;
        s.killEffect = false;
        s.visible = true;
        s.delayed = false;
        s.kind = rocket ? TurretRocket : Shell;
        s.damage = rocket ? 30 : 20;
        s.steering = ShotSteering{};
        resolveStagedShot(game, s);
    }

    setStagedCamera(app, 17.5f, 20, 145);
    // Taken before any tick runs, while the five impacts are still fresh.
    renderAndCapture(context, "impact-terrain.bmp");
    runAppTicks(context, 3);
    renderAndCapture(context, "tower-traverse.bmp");
    runAppTicks(context, 46);
    renderAndCapture(context, "tower-launch.bmp");
}

}  // namespace zerl
