// The impact, repair and weapons fixtures: small scenes staged on a cleared
// battlefield and captured off-screen.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/app.h"
#include "capture/fixture_staging.h"
#include "capture/harness.h"
#include "capture/test_drivers.h"
#include "sim/transport.h"

namespace zerl {

namespace {

constexpr uint32_t captionColour = 0xFFD57A;
constexpr int captionPx = 16;
constexpr float captionPanelX = 18;
constexpr float captionPanelW = 201;
constexpr float captionPanelH = 38;
constexpr float weaponsAlpha = 0.55f;
constexpr float padZoom = 133;
constexpr int padStageTicks = 700;

Entity& entityAt(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

void drawAndSave(CaptureContext& context, float alpha, std::string_view name) {
    context.app.draw(alpha, nullptr);
    saveCaptureBmp(context.capture, context.folder / name, false);
}

void setCamera(App& app, float x, float y, float zoom) {
    app.cameraX = x;
    app.cameraY = y;
    app.zoom = zoom;
}

void hidePointer(App& app) {
    app.pointerX = -1;
    app.pointerY = -1;
}

// One tick of the shots alone: nothing else on the battlefield moves.
void flyShots(Game& game, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        ++game.tick;
        game.updateShots();
    }
}

void ageShots(Game& game, int age) {
    game.tick = age;
    for (Shot& s : game.shots) s.elapsed = age;
}

void resetWeaponsBattlefield(CaptureContext& context) {
    App& app = context.app;
    resetWeaponsGame(app.game);
    hidePointer(app);
    setCamera(app, 24.5f, 30, 160);
    app.setScreen(ScreenState::Battle);
}

// The frame with a caption panel beside each row of the group.
void captureListPanel(CaptureContext& context, const WeaponGroup& group, std::string_view name, float alpha) {
    App& app = context.app;
    app.draw(alpha, nullptr);
    const float firstRow = app.viewCentreY() - 1.5f * app.zoom;
    for (size_t k = 0; k < group.rows.size(); ++k) {
        const float centre = firstRow + static_cast<float>(k) * app.zoom;
        const SDL_FRect panel{captionPanelX, centre - captionPanelH / 2, captionPanelW, captionPanelH};
        app.graphics.fillRect(panel, 0x0B0F1C, 215);
        app.graphics.outlineRect(panel, 0x3A4256, 1);
        app.graphics.drawText(group.rows[k].caption, panel, captionPx, captionColour, 0.5f, false);
    }
    SDL_RenderPresent(app.renderer);
    saveCaptureBmp(context.capture, context.folder / (std::string(group.name) + "-" + std::string(name) + ".bmp"), false);
}

void runWeaponGroup(CaptureContext& context, const WeaponGroup& group) {
    resetWeaponsBattlefield(context);
    Game& game = context.app.game;
    fireWeaponGroup(game, group, game.rng);
    captureListPanel(context, group, "launch", weaponsAlpha);
    flyShots(game, group.ticks);
    captureListPanel(context, group, "flight", weaponsAlpha);
}

void runPalaceMissile(CaptureContext& context) {
    App& app = context.app;
    Game& game = app.game;
    resetWeaponsBattlefield(context);
    const int palace = game.createEntity(Morvathen, Palace, true, {21, 29});
    app.onClick(640 - 3 * app.zoom, app.viewCentreY() - app.zoom / 2, 0);
    if (game.selected != palace || game.palaceTargeting != game.selected) throw std::runtime_error("Palace not armed");

    // The aim cursor over the cell east of the palace.
    app.pointerX = 640;
    app.pointerY = app.viewCentreY();
    drawAndSave(context, 0.5f, "palace-aim.bmp");
    app.cameraX = 37.5f;
    app.onClick(640, app.viewCentreY(), 0);
    app.cameraX = 24.5f;
    hidePointer(app);
    // The targeting prompt's toast runs on the wall clock; the flight
    // pictures do without it.
    app.message.clear();
    if (game.shots.size() != 1 || game.shots[0].kind != PalaceMissile) throw std::runtime_error("No palace missile");

    app.cameraY = 30.35f;
    drawAndSave(context, weaponsAlpha, "palace-launch.bmp");
    flyShots(game, 7);
    const ShotSteering& flight = game.shots[0].steering;
    setCamera(app, static_cast<float>(flight.x) / 256 - 1.6f, static_cast<float>(flight.y) / 256 + 0.45f, app.zoom);
    drawAndSave(context, weaponsAlpha, "palace-flight.bmp");
    for (int i = 0; i < 200 && game.shots.size() == 1; ++i) flyShots(game, 1);
    // The missile and its seventeen sub-blasts.
    if (game.shots.size() != 18) throw std::runtime_error("Incomplete warhead dispersal");

    setCamera(app, game.shots[1].toX, game.shots[1].toY, 102);
    for (int step = 1; step <= 13; ++step) {
        flyShots(game, 1);
        if (step == 1) drawAndSave(context, weaponsAlpha, "palace-split.bmp");
        if (step == 5) drawAndSave(context, weaponsAlpha, "palace-burst.bmp");
        if (step == 12) drawAndSave(context, weaponsAlpha, "palace-smoke.bmp");
    }

    // Half way through the recharge, with the palace's panel showing it.
    const Entity& p = entityAt(game, palace);
    game.tick = p.readyTick - p.palaceRechargeTicks() / 2;
    game.selected = palace;
    setCamera(app, 23, 30.5f, 160);
    drawAndSave(context, 0.5f, "recharge.bmp");
}

void runPavingScene(CaptureContext& context) {
    resetWeaponsBattlefield(context);
    Game& game = context.app.game;
    stagePavingScene(game);
    // The blasts have settled; the broken paving stays.
    game.tick += 21;
    for (Shot& s : game.shots) s.elapsed = 21;
    drawAndSave(context, 0.5f, "paving.bmp");
}

// The carryall stages at a pad, in the order they happen.
enum PadStage { Approach, Turn, Dock, Wait, Contact, Lift, padStageCount };
constexpr std::string_view padStageNames[padStageCount] = {"approach", "turn", "dock", "wait", "contact", "lift"};

struct PadScene {
    std::string_view prefix;  // "mill", "port" or "palace-port"
    int structure = -1;
    float cameraY = 30;
};

void capturePadStage(CaptureContext& context, const PadScene& scene, PadStage stage) {
    App& app = context.app;
    setCamera(app, 24, scene.cameraY, padZoom);
    drawAndSave(context, 0.5f, std::string(scene.prefix) + "-" + std::string(padStageNames[stage]) + ".bmp");
}

// Flies the carryall mission that serves the structure and captures each
// stage at its first tick: approach and turn as the carryall closes on the
// pad (2.5 and 1 cell off, both in view), dock as it sinks below half
// height, wait on the last tick before it sets down, contact on the tick its
// cargo is handed over and lift as it climbs away. handedOver tells whether
// the cargo is where it belongs; failure is thrown with the scene's text.
template <typename HandedOver>
void playPadMission(CaptureContext& context, const PadScene& scene, HandedOver handedOver, const char* failure) {
    Game& game = context.app.game;
    const Cell pad = dockCell(entityAt(game, scene.structure));
    auto mission = [&]() -> const TransportMission* {
        for (const TransportMission& m : game.transports) {
            if (m.structure == scene.structure) return &m;
        }
        return nullptr;
    };
    int next = Approach;
    bool inbound = false;
    for (int t = 0; t < padStageTicks && next < padStageCount; ++t) {
        ++game.tick;
        game.updateTransports();
        const TransportMission* m = mission();
        const bool nowInbound = m && m->state == CarryToStructure && m->to == pad && m->elapsed >= 0;
        if (next <= Wait && nowInbound) {
            const FlightPose pose = game.transportPose(*m, 0.5f);
            const float distance = std::hypot(pose.x - (static_cast<float>(pad.x) + 0.5f),
                                              pose.y - (static_cast<float>(pad.y) + 0.5f));
            const bool reached[] = {distance <= 2.5f, distance <= 1.0f, pose.lift <= 0.5f,
                                    m->elapsed == m->duration - 1};
            while (next <= Wait && reached[next]) capturePadStage(context, scene, static_cast<PadStage>(next++));
        } else if (next == Contact && inbound && !nowInbound) {
            if (!handedOver()) throw std::runtime_error(failure);
            capturePadStage(context, scene, Contact);
            ++next;
        } else if (next == Lift && m && m->state == Leave && game.transportPose(*m, 0.5f).lift >= 0.5f) {
            capturePadStage(context, scene, Lift);
            ++next;
        }
        inbound = nowInbound;
    }
    if (next < padStageCount) throw std::runtime_error(failure);
}

// A harvester out on the rock east of the view, fetched by the house's own
// carryall and set down on the refinery's pad.
void runRefineryPad(CaptureContext& context) {
    resetWeaponsBattlefield(context);
    Game& game = context.app.game;
    const int refinery = game.createEntity(Morvathen, Refinery, true, {22, 29});
    const int harvester = game.createEntity(Morvathen, Harvester, false, {33, 31});
    entityAt(game, harvester).spiceLoad = 60;
    entityAt(game, harvester).refinery = refinery;
    const Cell carrierCell{35, 33};
    const int carrier = game.createEntity(Morvathen, Carryall, false, carrierCell);
    Entity& c = entityAt(game, carrier);
    c.flightMode = 0;
    c.flightPos = c.flightPrevPos = c.flightLegEnd = FinePos{carrierCell.x * 256 + 128, carrierCell.y * 256 + 128};
    const PadScene scene{"mill", refinery, 30};
    if (!game.requestTransport(harvester, refinery, FlyToPickup)) throw std::runtime_error("Incorrect pickup pad");
    playPadMission(
        context, scene,
        [&]() {
            const Entity& h = entityAt(game, harvester);
            return h.dockedIn == refinery && h.cell() == dockCell(entityAt(game, refinery));
        },
        "Incorrect pickup pad");
}

// A mobile base bought at the starport and flown in to its pad; with the
// palace flag a palace stands beside the starport.
void runStarportPad(CaptureContext& context, bool withPalace) {
    resetWeaponsBattlefield(context);
    Game& game = context.app.game;
    const int starport = stageStarportScene(game, withPalace);
    if (!game.startProduction(starport, MobileBase)) throw std::runtime_error("Missing M9 starport MCV");
    game.selected = -1;
    const size_t before = game.entities.size();
    const PadScene scene{withPalace ? "palace-port" : "port", starport, 30.5f};
    playPadMission(
        context, scene,
        [&]() {
            for (size_t i = before; i < game.entities.size(); ++i) {
                const Entity& e = game.entities[i];
                if (!e.isStructure && e.type == MobileBase && e.house == Morvathen && e.isAlive()) return true;
            }
            return false;
        },
        "Missing shipment");
}

// A rocket turret and a heavy tank fire with their turrets turned off the
// hull axis onto their targets.
void runTurretTurning(CaptureContext& context) {
    resetWeaponsBattlefield(context);
    Game& game = context.app.game;
    const int turret = game.createEntity(Morvathen, RocketTurret, true, {22, 31});
    const int ornithopter = game.createEntity(Calverin, Ornithopter, false, {26, 29});
    Entity& o = entityAt(game, ornithopter);
    o.flightMode = 0;
    o.flightHeading = o.flightPrevHeading = o.flightDesiredHeading = 192;
    o.flightPos = o.flightPrevPos = o.flightLegEnd = FinePos{26 * 256 + 128, 29 * 256 + 128};
    // The turret's art turns in sixteenths of a circle.
    entityAt(game, turret).facing = (headingTo((26 - 22) * 256, (29 - 31) * 256) + 8) & ~15 & 255;

    const int tank = game.createEntity(Morvathen, HeavyTank, false, {24, 28});
    const int enemy = game.createEntity(Calverin, Tank, false, {21, 28});
    Entity& h = entityAt(game, tank);
    h.facing = 64;
    h.turretFacing = h.turretTargetFacing = 192;
    h.target = enemy;

    game.fireWeapon(turret, ornithopter, 4);
    game.fireWeapon(tank, enemy, 3);
    drawAndSave(context, weaponsAlpha, "turn-launch.bmp");
    flyShots(game, 3);
    drawAndSave(context, weaponsAlpha, "turn-flight.bmp");
}

}  // namespace

void runImpactFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    CaptureContext context{app, capture, folder};
    Game& game = app.game;
    stageImpactFixture(game);
    app.cameraX = 24.5f;
    app.cameraY = 30.25f;
    app.setScreen(ScreenState::Battle);
    ageShots(game, 1);
    app.zoom = 160;
    drawAndSave(context, 0.35f, "contact.bmp");

    struct Still {
        int age;
        float zoom;
        std::string_view name;
    };
    constexpr Still stills[] = {{4, 160, "ejecta.bmp"}, {9, 160, "settling.bmp"}, {21, 160, "pits.bmp"},
                                {3, 80, "battle.bmp"},  {21, 48, "survey.bmp"}};
    for (const Still& still : stills) {
        ageShots(game, still.age);
        app.zoom = still.zoom;
        drawAndSave(context, 0.35f, still.name);
    }
}

void runRepairFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    CaptureContext context{app, capture, folder};
    Game& game = app.game;
    const std::array<int, 4> buildings = stageRepairFixture(game);
    hidePointer(app);
    app.cameraX = 23.5f;
    app.cameraY = 30;
    app.setScreen(ScreenState::Battle);

    const int yard = buildings[0];
    const int rocketTurret = buildings[3];
    for (const int zoom : {160, 104, 48}) {
        app.zoom = static_cast<float>(zoom);
        game.selected = zoom == 160 ? yard : rocketTurret;
        if (zoom != 160) {
            // A power plant half built in the yard.
            ProductionJob& job = entityAt(game, yard).job;
            job.item = structureItem(PowerPlant);
            job.total = std::max(app.campaign.itemStats(job.item).buildTime, 1) * 256;
            job.remaining = job.total / 2;
        }
        drawAndSave(context, 0.5f, "repair-" + std::to_string(zoom) + ".bmp");
    }
}

void runWeaponsFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder) {
    CaptureContext context{app, capture, folder};
    for (const WeaponGroup& group : weaponGroups) runWeaponGroup(context, group);
    runPalaceMissile(context);
    runPavingScene(context);
    runRefineryPad(context);
    runStarportPad(context, false);
    runStarportPad(context, true);
    runTurretTurning(context);
}

}  // namespace zerl
