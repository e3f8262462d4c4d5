/*
 * Lets a sandworm hunt ground units and lets crushing vehicles run over infantry. A worm's turn
 * goes from an optional return to its guarded spot, through a fresh choice of prey, to either a
 * step or a bite queued in shots. The crush pass tests a vehicle against infantry lists that calls
 * in the same tick share, then settles a pending lunge. Both work on drawn positions, not just
 * cells, and fetch entities again by index after calls that may change them.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "sim/game.h"

namespace zerl {

namespace {

bool isCrushingType(int type) { return (type >= Launcher && type <= UltraTank) || type == Harvester || type == MobileBase; }

// The cell a unit is drawn over.
Cell drawnCell(const Entity& e) {
    // Adding half a cell measures from the cell's centre: x = 10 with offset -0.6 gives 9.9, so
    // cell 9. Floor keeps positions left of or above the map negative, where a plain cast would
    // pull them into cell 0.
    const Float2 offset = e.drawOffset(0);
    return {static_cast<int>(std::floor(static_cast<float>(e.x) + 0.5f + offset.x)),
            static_cast<int>(std::floor(static_cast<float>(e.y) + 0.5f + offset.y))};
}

}  // namespace

bool Game::canCrush(const Entity& vehicle, const Entity& other) const {
    if (vehicle.isStructure || !isCrushingType(vehicle.type)) return false;
    if (other.isStructure || !isInfantryType(other.type) || !other.isAlive() || !other.isFree()) return false;
    // Only the player's side against the rest counts, so two computer houses never crush each
    // other's infantry.
    if ((vehicle.house == playerHouse) == (other.house == playerHouse)) return false;
    return !(immortal && other.house == playerHouse);
}

void Game::updateSandworm(int index) {
    if (!isValidEntity(index) || !hasMap()) return;
    {
        Entity& w = entities[static_cast<size_t>(index)];
        // A nonzero reload holds back the whole turn, movement and search included.
        if (w.isStructure || w.type != Sandworm || !w.isAlive() || w.reload != 0) return;
        // The flag outlasts this test, so a worm that strayed over 10 cells keeps heading back
        // even once it is nearer than that.
        if (w.mode == AreaGuard && octagonalDistance(w.x - w.destX, w.y - w.destY) > 10) w.returning = true;
        if (w.returning) {
            w.target = -1;
            if (stepTowards(w, w.destination(), 0, false)) return;
            entities[static_cast<size_t>(index)].returning = false;
        }
    }

    // Prey: heavy and moving units weigh most, near ones more than far ones.
    const Entity& worm = entities[static_cast<size_t>(index)];
    // The old target stays eligible in an unexplored cell, where other units outside the player's
    // house are passed over.
    const int previous = worm.target;
    int prey = -1;
    int best = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& u = entities[i];
        if (u.isStructure || !isGroundUnitType(u.type) || !u.isAlive() || !u.isFree()) continue;
        const Cell over = drawnCell(u);
        if (!isInMap(over)) continue;
        const uint8_t ground = terrain[static_cast<size_t>(cellIndex(over))];
        if (isRockTerrain(ground) || isBoulderTerrain(ground)) continue;
        if (u.house != playerHouse && !isExplored(u.cell()) && static_cast<int>(i) != previous) continue;
        const Float2 offset = u.drawOffset(0);
        const int dx = static_cast<int>((static_cast<float>(u.x) + offset.x) * 256.0f) - worm.x * 256;
        const int dy = static_cast<int>((static_cast<float>(u.y) + offset.y) * 256.0f) - worm.y * 256;
        // Distances are in 1/256 cell and rounded to the nearest cell: 383 gives 1, 384 gives 2.
        const int cells = (octagonalDistance(dx, dy) + 128) / 256;
        // A moving Jeep 4 cells away scores 5000 * 4 / 4 = 5000, while idle infantry one cell away
        // scores 100 * 2 = 200.
        int weight = isInfantryType(u.type) ? 100 : u.type >= Motorcycle && u.type <= Jeep ? 5000 : 1000;
        if (u.stepCountdown > 0 || (u.firePending && u.reload > 0)) weight *= 4;
        if (cells != 0) weight /= cells;
        if (cells <= 1) weight *= 2;
        // Ties go to the later entity, and a weight that integer division took down to 0 can still
        // win while best is 0.
        if (weight >= best) {
            best = weight;
            prey = static_cast<int>(i);
        }
    }

    Entity& w = entities[static_cast<size_t>(index)];
    w.target = prey;
    if (prey < 0) {
        w.reload = 25;
        return;
    }
    const Cell preyCell = drawnCell(entities[static_cast<size_t>(prey)]);
    if (w.cell() == preyCell) {
        // The bite may start up to 6 ticks early: with readyTick 100 it waits through tick 93 and
        // starts at 94. Until then the worm keeps its target.
        if (tick + 6 < w.readyTick) return;
        Shot bite;
        bite.fromX = bite.toX = static_cast<float>(w.x) + 0.5f;
        bite.fromY = bite.toY = static_cast<float>(w.y) + 0.5f;
        bite.shooter = index;
        bite.target = prey;
        bite.facing = w.facing;
        bite.duration = 6;
        bite.visible = isCellRevealed(w.cell());
        bite.kind = WormBite;
        bite.serial = serial;
        w.lastShotTick = tick;
        w.reload = 7;
        // No damage is applied here; the queued shot holds the prey's index. Clearing the target
        // makes the next search start without a previous prey.
        w.target = -1;
        shots.push_back(bite);
        return;
    }
    if (stepTowards(w, preyCell, 0, false)) return;
    // With no step possible, the worm drops the prey and pauses before searching again.
    Entity& stuck = entities[static_cast<size_t>(index)];
    stuck.target = -1;
    stuck.reload = 25;
}

void Game::crushPass(int vehicle) {
    if (!isValidEntity(vehicle) || !hasMap()) return;
    {
        const Entity& v = entities[static_cast<size_t>(vehicle)];
        if (v.isStructure || !isCrushingType(v.type) || !v.isAlive()) return;
    }
    // Where the vehicle will be drawn at the end of the tick.
    const Float2 reach = entities[static_cast<size_t>(vehicle)].drawOffset(1);
    const float px = static_cast<float>(entities[static_cast<size_t>(vehicle)].x) + reach.x;
    const float py = static_cast<float>(entities[static_cast<size_t>(vehicle)].y) + reach.y;
    // The lists last for one tick and are rebuilt if the entity storage moved or shrank. Otherwise
    // the scan resumes where it stopped, so entities appended during the tick are still picked up.
    if (crushCandidatesTick != tick || crushCandidatesOf != entities.data() || crushCandidatesScanned > entities.size()) {
        for (auto& side : crushCandidates) side.clear();
        crushCandidatesScanned = 0;
        crushCandidatesTick = tick;
    }
    for (; crushCandidatesScanned < entities.size(); ++crushCandidatesScanned) {
        const Entity& e = entities[crushCandidatesScanned];
        if (!e.isStructure && isInfantryType(e.type))
            crushCandidates[e.house == playerHouse ? 0 : 1].push_back(static_cast<int32_t>(crushCandidatesScanned));
    }
    crushCandidatesOf = entities.data();
    const bool playerVehicle = entities[static_cast<size_t>(vehicle)].house == playerHouse;
    // List 0 holds the player's infantry and list 1 the others, so a vehicle reads the opposing
    // one. Entries may be out of date by now, hence the repeated checks below.
    for (const int32_t candidate : crushCandidates[playerVehicle ? 1 : 0]) {
        const size_t i = static_cast<size_t>(candidate);
        if (i >= entities.size()) continue;
        const Entity& soldier = entities[i];
        if (soldier.isStructure || !isInfantryType(soldier.type)) continue;
        // A cheap box test first; 1.6 leaves room for about a cell of drawing offset on top of the
        // 0.55 crush radius.
        if (std::fabs(static_cast<float>(soldier.x) - px) > 1.6f || std::fabs(static_cast<float>(soldier.y) - py) > 1.6f)
            continue;
        if (!canCrush(entities[static_cast<size_t>(vehicle)], soldier)) continue;
        // Entities after the vehicle have not moved yet this tick.
        const Float2 offset = soldier.drawOffset(static_cast<int>(i) > vehicle ? 1.0f : 0.0f);
        const float sx = static_cast<float>(soldier.x) + offset.x;
        const float sy = static_cast<float>(soldier.y) + offset.y;
        // 0.3025 is 0.55 squared: offsets of 0.4 and 0.3 give 0.25 and crush, 0.4 and 0.4 give
        // 0.32 and miss.
        if ((sx - px) * (sx - px) + (sy - py) * (sy - py) > 0.3025f) continue;
        const Cell at{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy))};
        if (!isInMap(at) || isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(at))])) continue;
        const int victim = static_cast<int>(i);
        // The damage equals the soldier's remaining hp; if the call returns false, the soldier is
        // left as it was.
        if (!damageEntity(vehicle, victim, soldier.hp, false)) continue;
        const int vehicleFacing = entities[static_cast<size_t>(vehicle)].facing;
        const bool seen = isCellRevealed(at);
        Entity& body = entities[i];
        // Setting both positions to the cell nearest the drawn spot, with no countdown, leaves no
        // unfinished step to draw.
        body.x = body.prevX = at.x;
        body.y = body.prevY = at.y;
        body.stepCountdown = 0;
        body.reversing = false;
        if (body.type == Saboteur) {
            Shot blast;
            blast.fromX = blast.toX = static_cast<float>(at.x) + 0.5f;
            blast.fromY = blast.toY = static_cast<float>(at.y) + 0.5f;
            blast.shooter = blast.target = victim;
            blast.visible = seen;
            blast.serial = serial;
            shots.push_back(blast);
            if (seen) soundRequest = 7;
        } else {
            body.deathTick = tick;
            body.facing = vehicleFacing;
            if (seen) crushSound = true;
        }
    }

    // This part runs even when nothing was crushed. While reversing is set, prevX and prevY name
    // the cell being lunged at.
    Entity& v = entities[static_cast<size_t>(vehicle)];
    if (!v.reversing) return;
    const Cell lunge{v.prevX, v.prevY};
    const int occupant = entityAt(lunge, false);
    const bool blocked = occupant >= 0 && !(entities[static_cast<size_t>(occupant)].type == Sandworm &&
                                            !entities[static_cast<size_t>(occupant)].isStructure);
    // The lunge ends by turning the step round: with stepTicks 10 and countdown 4 the new
    // countdown is 7, and facing 64 becomes 192. A crushable occupant leaves the lunge pending
    // while the countdown is above 1.
    if ((blocked && !canCrush(v, entities[static_cast<size_t>(occupant)])) || v.stepCountdown <= 1) {
        v.reversing = false;
        v.stepCountdown = std::min(v.stepTicks - v.stepCountdown + 1, v.stepTicks);
        v.facing = (v.facing - 128) & 255;
        return;
    }
    // Once the cell is free, or holds only a sandworm, swapping the positions makes it the
    // vehicle's own cell and the lunge an ordinary step.
    if (!blocked) {
        v.reversing = false;
        std::swap(v.x, v.prevX);
        std::swap(v.y, v.prevY);
        revealAround(v);
    }
}

}  // namespace zerl
