/*
 * Launches shots, flies them and turns their arrival into damage. spawnShot fixes start, aim and
 * duration, taking the duration of a guided shot from a trial run of the steering that advanceShot
 * later steps for real. Once a tick updateShots ages the shots, works through those not under
 * steering, runs the frame budget and last erases the finished ones. A steering.nextMoveFrame
 * above zero is the sign that a shot is still steered; advanceShot sets it to 0 when the flight
 * ends, and updateShots relies on that.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/game.h"
#include "sim/impacts.h"
#include "sim/targeting.h"

namespace zerl {

namespace {

// Truncates toward zero: 1.999 cells become 511, and a value just below zero becomes 0, not -1.
int toFine(float cells) { return static_cast<int>(cells * 256.0f); }
FinePos toFine(Float2 p) { return {toFine(p.x), toFine(p.y)}; }
Float2 toCells(FinePos p) { return {static_cast<float>(p.x) / 256.0f, static_cast<float>(p.y) / 256.0f}; }

// Distance without a square root: the longer axis plus half the shorter. For 300 and -400 it gives
// 400 + 150 = 550, where the true length is 500.
int octagonal(int dx, int dy) {
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    return std::max(ax, ay) + (std::min(ax, ay) >> 1);
}

bool isTank(const Entity& e) { return !e.isStructure && (e.type == Tank || e.type == HeavyTank); }
bool isOrnithopterUnit(const Entity& e) { return !e.isStructure && e.type == Ornithopter; }

// Boulder codes where a shell comes down.
bool stopsShells(uint8_t terrain) {
    // Codes 167 to 170 and 172 let a shell pass, so the test cannot be folded into one range.
    return terrain == 100 || (terrain >= 161 && terrain <= 166) || terrain == 171 || terrain == 173;
}

// Ticks a finished shot's picture stays.
int lingerTicks(const Shot& s, const Game& game) {
    // The first match wins, so the order matters: a delayed palace missile stays 20 ticks even
    // with killEffect set, and killEffect outranks the plain delayed case.
    if (s.kind == WormBite) return 28;
    if (s.delayed && s.kind == PalaceMissile) return 20;
    if (s.killEffect) {
        // A target index that is no longer valid counts as a unit and gets the shorter stay.
        const bool structure = game.isValidEntity(s.target) && game.entities[static_cast<size_t>(s.target)].isStructure;
        return structure ? 60 : 26;
    }
    if (s.delayed) return 12;
    if (s.kind == Missile || s.kind == TurretRocket) return 20;
    return 12;
}

// Marks the cells under live buildings (slabs aside), for shells to test.
void markStructures(const Game& game, PathGrid& grid) {
    // The grid is wiped first, so the caller's array needs no setup. Footprints are clipped to the
    // smaller of map and grid, and rows are pathGridSide apart whatever the map size.
    grid.fill(0);
    const int side = std::min(game.mapSize, pathGridSide);
    for (const Entity& e : game.entities) {
        if (!e.isStructure || !e.isAlive() || !e.isFree() || e.type == Slab || e.type == Slab2x2) continue;
        const ItemStats& stats = game.statsOf(e);
        for (int y = std::max(e.y, 0); y < std::min(e.y + stats.height, side); ++y) {
            for (int x = std::max(e.x, 0); x < std::min(e.x + stats.width, side); ++x)
                grid[static_cast<size_t>(y * pathGridSide + x)] = 1;
        }
    }
}

}  // namespace

// Tests the shot's end point, not where it is now, against the middle of the entity's own x, y
// cell; the footprint size plays no part. Exactly half a cell still counts.
bool shotOverEntity(float subtick, const Shot& shot, const Entity& entity) {
    const Float2 offset = entity.drawOffset(subtick);
    const float cx = static_cast<float>(entity.x) + 0.5f + offset.x;
    const float cy = static_cast<float>(entity.y) + 0.5f + offset.y;
    return std::fabs(shot.toX - cx) <= 0.5f && std::fabs(shot.toY - cy) <= 0.5f;
}

ShotSteering initFlight(FinePos from, FinePos to, int kind, bool chasing, uint32_t& rng, int frameInCycle) {
    ShotSteering s;
    s.x = from.x;
    s.y = from.y;
    s.aimX = to.x;
    s.aimY = to.y;
    // The launch heading points at the true target. Scatter changes only the aim, so a scattered
    // missile leaves straight and turns afterwards.
    s.heading = headingTo(to.x - from.x, to.y - from.y);
    s.desiredHeading = 0;
    s.reaimSteps = 0;
    s.lastDistance = 32767;
    if (kind == Missile || kind == GasMissile) {
        // The scatter grows with distance: 1280 across and 512 down give 1536, or 6 cells, and 14
        // is passed on. When the low four bits of the first draw are zero, a second byte replaces
        // the distance, so even a near target can be missed widely. Other kinds draw nothing here.
        int r = Rng24::nextByte(rng);
        r = (r & 15) != 0 ? octagonal(to.x - from.x, to.y - from.y) >> 8 : Rng24::nextByte(rng);
        const FinePos aim = scatterTarget(rng, to, r + 8, false);
        s.aimX = aim.x;
        s.aimY = aim.y;
    }
    if (kind == Shell || kind == SonicWave) {
        // Half a cell ahead of the muzzle and a little up.
        s.y -= 32;
        // Headings run clockwise from up in 256 steps. Adding 64, a quarter turn, makes the sine a
        // cosine, and y grows downward, hence the minus.
        s.x += headingSine(s.heading);
        s.y -= headingSine(s.heading + 64);
    }
    // Worked out after the muzzle shift, so it is measured from where the flight really starts. A
    // chasing shot begins with no turn to make.
    s.desiredHeading = chasing ? s.heading : headingTo(s.aimX - s.x, s.aimY - s.y);
    // Chasing doubles the table value before one is taken off: 10 becomes 19 instead of 9. A zero
    // in the table stays at zero.
    s.reaimSteps = std::max(0, (chasing ? 2 : 1) * shotFlightParams(kind).reaimSteps - 1);
    // Lines the first move and turn up with a three-frame cycle. For frame 7, m is 1, the move
    // comes at 5 and the turn at 2 + 1 = 3. spawnShot replaces both with values from the running
    // timers.
    const int m = frameInCycle % 3;
    s.nextMoveFrame = 6 - m;
    s.nextTurnFrame = (3 - m) + ((frameInCycle - m + 3) & 1);
    return s;
}

FlightEnd simulateFlight(ShotSteering steering, int kind, FinePos target) {
    // A dry run: no lag and no cost pointer, on a copy of the steering. Frames count from 1, so
    // the returned number is the length of the flight.
    for (int frame = 1; frame <= lastFlightFrame; ++frame) {
        if (steerFlight(steering, frame, kind, target, 0, nullptr)) return {{steering.x, steering.y}, frame};
    }
    // A flight that never arrives reports where it stands after the last frame, so the caller
    // still gets an end point.
    return {{steering.x, steering.y}, lastFlightFrame};
}

std::vector<Shot>::iterator removeFinishedShots(std::vector<Shot>::iterator first, std::vector<Shot>::iterator last,
                                                const Game& game) {
    // With duration 10 and a stay of 12, a shot goes when elapsed reaches 22. One with duration 0
    // that started at -4 lives through its wait first and goes at 12.
    return std::remove_if(first, last, [&](const Shot& s) { return s.elapsed - s.duration >= lingerTicks(s, game); });
}

void Game::spawnShot(int shooter, int target, int kind, int damage) {
    // With either index invalid nothing is launched, and the caller is not told.
    if (!isValidEntity(shooter) || !isValidEntity(target)) return;
    Entity& s = entities[static_cast<size_t>(shooter)];
    const Entity& t = entities[static_cast<size_t>(target)];
    const ItemStats& targetStats = statsOf(t);
    Float2 from{static_cast<float>(s.x) + 0.5f, static_cast<float>(s.y) + 0.5f};
    Float2 to{static_cast<float>(t.x) + static_cast<float>(targetStats.width) / 2.0f,
              static_cast<float>(t.y) + static_cast<float>(targetStats.height) / 2.0f};
    // Three points are kept apart: from measures the distance, start is where steering begins, and
    // recordFrom is stored in the shot as its origin.
    Float2 start = from;
    Float2 recordFrom = from;
    if (s.isStructure && (s.type == GunTurret || s.type == RocketTurret)) {
        // Turrets keep the facing they aimed with.
    } else if (isTank(s)) {
        const Float2 o = s.drawOffset(0);
        // Turns the 256-step facing into radians, so 64 is a quarter turn. A negative turretFacing
        // means none is set, and the body's facing is used.
        const float theta = static_cast<float>(s.turretFacing >= 0 ? s.turretFacing : s.facing) * 2.0f *
                            std::numbers::pi_v<float> / 256.0f;
        // Tank fires from its middle, HeavyTank from left or right by barrel. fireWeapon changes
        // barrel only after this call, so the value here belongs to the present shot.
        const float side = s.type == Tank ? 0.0f : s.barrel != 0 ? 0.105f : -0.105f;
        start = {from.x + o.x, from.y + o.y};
        // Forward is (sin, -cos) and right is (cos, sin): at facing 0 the muzzle lies 0.37 cell
        // above the drawn centre.
        recordFrom = {start.x + 0.37f * std::sin(theta) + side * std::cos(theta),
                      start.y - 0.37f * std::cos(theta) + side * std::sin(theta)};
    } else if (isOrnithopterUnit(s) && s.flightMode >= 0) {
        // Replaces from as well, so the facing and distance of a flying ornithopter come from its
        // real position and not from its cell.
        from = start = recordFrom = toCells(s.flightPos);
    } else {
        const int dx = toFine(to.x - from.x);
        const int dy = toFine(to.y - from.y);
        const bool turnsFreely = !s.isStructure && (s.type == Launcher || s.type == Deviator);
        // The remaining shooters snap to face the target at once; Launcher and Deviator take the
        // full heading, the others what facingOfStep allows.
        s.facing = turnsFreely ? headingTo(dx, dy) : facingOfStep(dx, dy);
    }
    s.lastShotTick = tick;

    const bool chasing = isOrnithopterUnit(t) && kind != SonicWave;
    const bool guided = kind >= Missile && kind <= SonicWave;
    // About 3.8 ticks a cell, so 5 cells take 19 ticks, and never under 2. It is set before the
    // lead is added because the lead of an unguided shot depends on it. Guided shots get another
    // value below.
    int duration = std::max(2, static_cast<int>(std::lround(3.8f * std::hypot(to.x - from.x, to.y - from.y))));
    // A moving target is led to where it will be drawn.
    const Float2 lead = t.drawOffset(guided ? 0.0f : static_cast<float>(duration));
    to.x += lead.x;
    to.y += lead.y;

    ShotSteering steering;
    Cell startCell{static_cast<int>(std::floor(start.x)), static_cast<int>(std::floor(start.y))};
    if (guided) {
        // Twelve ticks make 30 frames: tick 7 of the cycle is frame 350 / 20 = 17.
        const int frameInCycle = ((tick % 12) * 50) / 20;
        steering = initFlight(toFine(start), toFine(to), kind, chasing, rng, frameInCycle);
        // Replaces the frames initFlight chose with the live timers. At least 1 is needed, since 0
        // would mark the shot as no longer steered.
        steering.nextMoveFrame = std::max(frameTimer3, 1) + (started ? 3 : 0);
        steering.nextTurnFrame = std::max(frameTimer2, 1);
        // The trial keeps a chased ornithopter at its launch position, so the duration found is an
        // estimate; updateShots stretches it if the real flight lasts longer.
        const FinePos reaim = chasing ? toFine(to) : FinePos{steering.aimX, steering.aimY};
        const FlightEnd end = simulateFlight(steering, kind, reaim);
        to = toCells(end.position);
        // Frames to ticks at 50 frames to 20 ticks, rounded up: 33 frames give 709 / 50 = 14.
        duration = (end.frames * 20 + 49) / 50;
        startCell = {steering.x >> 8, steering.y >> 8};
    }

    const Entity& shooterNow = entities[static_cast<size_t>(shooter)];
    if (shooterNow.house != playerHouse && hasMap()) {
        // The player sees the flash of a computer weapon.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                // Cuts the 5 by 5 square down to a diamond of 13 cells.
                if (std::abs(dx) + std::abs(dy) > 2) continue;
                const Cell c{startCell.x + dx, startCell.y + dy};
                if (isInMap(c)) explored[static_cast<size_t>(cellIndex(c))] = 1;
            }
        }
    }

    Shot shot;
    shot.fromX = recordFrom.x;
    shot.fromY = recordFrom.y;
    shot.toX = to.x;
    shot.toY = to.y;
    shot.shooter = shooter;
    shot.target = target;
    shot.facing = shooterNow.turretFacing >= 0 ? shooterNow.turretFacing : shooterNow.facing;
    shot.duration = duration;
    shot.damage = damage;
    // Decided once at launch and kept for the whole flight; it also decides whether the shot is
    // heard.
    shot.visible = isCellRevealed(shooterNow.cell()) || isVisible(entities[static_cast<size_t>(target)]);
    shot.kind = kind;
    shot.steering = steering;
    shot.scheduled = guided && started;
    shot.serial = serial;
    const bool visible = shot.visible;
    const int shooterType = shooterNow.isStructure ? -1 : shooterNow.type;
    shots.push_back(shot);
    if (visible) soundEvents.weaponCues |= weaponSoundBits(shooterType, kind);
}

// Steps one steered shot and returns true when its flight is over. A bad index gives false, the
// same as a shot still flying.
bool Game::advanceShot(int index, int frame, int lag, int* cost) {
    if (index < 0 || static_cast<size_t>(index) >= shots.size()) return false;
    Shot& shot = shots[static_cast<size_t>(index)];
    // How far the drawing is through the present tick: frame 12 with elapsed 5 gives 4.8 - 4 =
    // 0.8. The clamp keeps a late or early step within the tick.
    const float subtick =
        std::clamp(static_cast<float>(frame) * 0.4f - static_cast<float>(shot.elapsed - 1), 0.0f, 1.0f);
    // The fixed aim stands unless the target is a live ornithopter, which is followed to where it
    // is drawn now.
    FinePos reaim{shot.steering.aimX, shot.steering.aimY};
    if (isValidEntity(shot.target)) {
        const Entity& t = entities[static_cast<size_t>(shot.target)];
        if (isOrnithopterUnit(t) && t.isAlive() && t.isFree()) {
            const Float2 o = t.drawOffset(subtick);
            reaim = {toFine(static_cast<float>(t.x) + 0.5f + o.x), toFine(static_cast<float>(t.y) + 0.5f + o.y)};
        }
    }
    // steerFlight works on the shot's own steering, so the values needed afterwards are saved
    // before the call.
    const int reaimBefore = shot.steering.reaimSteps;
    const int moveFrameBefore = shot.steering.nextMoveFrame;
    const bool arrived = steerFlight(shot.steering, frame, shot.kind, reaim, static_cast<uint8_t>(lag), cost);
    const bool moved = frame - lag >= moveFrameBefore;
    const FinePos position{shot.steering.x, shot.steering.y};

    // A sonic wave hurts what it passes at each move and never reaches resolveImpact.
    if (shot.kind == SonicWave) {
        if (!moved) return false;
        if (arrived) {
            shot.duration = shot.elapsed;
            shot.toX = static_cast<float>(position.x) / 256.0f;
            shot.toY = static_cast<float>(position.y) / 256.0f;
            shot.steering.nextMoveFrame = 0;
        }
        // The damage fades with the steps left before this move: damage 40 with 9 steps left hits
        // for 40, with 2 left for 33.
        sonicWaveHit(shot.shooter, toCells(position), shot.damage + reaimBefore - 9, subtick);
        return arrived;
    }
    if (moved && shot.kind >= PalaceMissile && shot.kind <= Rocket) {
        // Shifts from the back because source and destination overlap; a forward copy would spread
        // the newest point over the whole trail. The oldest point drops out.
        std::copy_backward(shot.trail.begin(), shot.trail.end() - 1, shot.trail.end());
        shot.trail[0] = {static_cast<float>(position.x) / 256.0f, static_cast<float>(position.y) / 256.0f,
                         static_cast<float>(frame - lag) * 0.4f};
        shot.trailCount = std::min(shot.trailCount + 1, static_cast<int>(shot.trail.size()));
    }

    bool ends = false;
    const Cell cell{position.x >> 8, position.y >> 8};
    if (shot.kind == Shell && moved && isInMap(cell)) {
        const int hit = entityAt(cell, false);
        const Entity* shooter = isValidEntity(shot.shooter) ? &entities[static_cast<size_t>(shot.shooter)] : nullptr;
        // A unit's shell is stopped by any building, even its own side's. A building's shell
        // passes over buildings of its own house, and none hits its shooter.
        const bool hitsStructure =
            hit >= 0 && hit != shot.shooter && entities[static_cast<size_t>(hit)].isStructure &&
            (shooter == nullptr || !shooter->isStructure || entities[static_cast<size_t>(hit)].house != shooter->house);
        if (hitsStructure) {
            // The struck building becomes the target before resolveImpact reads the shot.
            shot.target = hit;
            ends = true;
        } else if (stopsShells(terrain[static_cast<size_t>(cellIndex(cell))])) {
            if (cost != nullptr) {
                // The shell comes down a few ticks later, by how far the frame budget has run.
                const int64_t e = static_cast<int64_t>(budget) + 1300000 - (frameToggle ? 3000000 : 2000000);
                int n = 0;
                if (e > 0) {
                    // Each full 5000000 adds two ticks, and the rest adds one or two. With budget
                    // 5000000 and frameToggle set, e is 3300000; that is over 2000000, so n is 0 +
                    // 1 + 1 = 2. With e at or below zero n stays 0 and the shell lands at once.
                    n = static_cast<int>(2 * ((e - 1) / 5000000)) +
                        (((e - 1) % 5000000) + 1 > (frameToggle ? 2000000 : 3000000) ? 1 : 0) + 1;
                }
                if (n != 0) {
                    // The steering is over but the impact is not resolved yet: updateShots does
                    // that when elapsed reaches this duration.
                    shot.duration = shot.elapsed + n;
                    shot.toX = static_cast<float>(position.x) / 256.0f;
                    shot.toY = static_cast<float>(position.y) / 256.0f;
                    shot.steering.nextMoveFrame = 0;
                    return true;
                }
            }
            ends = true;
        } else if (arrived) {
            const bool atOrnithopter =
                isValidEntity(shot.target) && isOrnithopterUnit(entities[static_cast<size_t>(shot.target)]);
            if (!atOrnithopter) {
                // One draw nudges the end by 0 or 16 (a sixteenth of a cell) on each axis: 3 moves
                // both, 2 only y. Against an ornithopter no draw is taken.
                const int v = Rng24::nextByte(rng);
                shot.steering.x += (v & 1) * 16;
                shot.steering.y += ((v >> 1) & 1) * 16;
            }
            ends = true;
        }
    } else {
        // Also reached by a shell that did not move in this step or is off the map.
        ends = arrived || frame >= lastFlightFrame;
    }
    if (!ends) return false;
    // Read from the steering again, not from position, because the nudge may have moved it.
    shot.toX = static_cast<float>(shot.steering.x) / 256.0f;
    shot.toY = static_cast<float>(shot.steering.y) / 256.0f;
    shot.steering.nextMoveFrame = 0;
    // The next tick's ++elapsed goes past this value, so updateShots does not resolve the same
    // impact again.
    shot.duration = shot.elapsed;
    resolveImpact(index, subtick);
    return true;
}

void Game::updateShots() {
    // A fresh allowance for the tick; fireWeapon takes one for each shot of a ground unit.
    shotSlots = 10;
    soundEvents = SoundEvents{};
    // Taken once, so shots added while impacts are worked out are neither aged nor handled until
    // the next tick.
    const size_t count = shots.size();
    for (size_t i = 0; i < count; ++i) {
        Shot& s = shots[i];
        // Tested before elapsed goes up, so the launch cue sounds in one tick only.
        if (s.kind == PalaceMissile && !s.delayed && s.elapsed == 0 && isValidEntity(s.shooter) &&
            entities[static_cast<size_t>(s.shooter)].house == playerHouse) {
            soundEvents.palaceLaunch = 1;
        }
        ++s.elapsed;
    }

    // Once the game is decided shots still age and disappear, but this loop deals no more damage.
    if (result == Running) {
        PathGrid structures;
        bool structuresBuilt = false;
        for (size_t i = 0; i < count && i < shots.size(); ++i) {
            const int index = static_cast<int>(i);
            const Shot& s = shots[i];
            if (s.kind == WormBite) continue;
            if (s.delayed) {
                // A delayed palace missile counts up from a negative elapsed and strikes on
                // reaching 0. Other delayed shots do nothing here and are only shown.
                if (s.kind == PalaceMissile && s.elapsed == 0) {
                    shots[i].impact = static_cast<uint8_t>(impactClass(s, 1.0f));
                    // Copied out first, so the calls below do not depend on s should they add to
                    // shots.
                    const Float2 to{s.toX, s.toY};
                    const int shooter = s.shooter;
                    const int damage = s.damage;
                    addCraterMark(to, 3, true);
                    areaDamage(shooter, to, damage, 1, -1, 0.0f);
                }
                continue;
            }
            if (s.steering.nextMoveFrame > 0) {
                // Still steered: it waits for its sub-steps.
                if (s.elapsed >= s.duration) shots[i].duration = s.elapsed + 1;
                continue;
            }
            if (s.kind == Shell && s.duration > 0 && s.elapsed <= s.duration) {
                const PathGrid* grid = nullptr;
                // The grid is built at most once a tick, and only with eight or more shots about;
                // with fewer, traceShellPath gets null.
                if (count >= 8) {
                    if (!structuresBuilt) markStructures(*this, structures);
                    structuresBuilt = true;
                    grid = &structures;
                }
                traceShellPath(index, grid);
            }
            const Shot& now = shots[i];
            if (now.kind == SonicWave) {
                if (now.elapsed <= now.duration) {
                    // An unsteered wave moves evenly along its line and loses up to 9 damage: 40
                    // at tick 5 of 10 hits for 40 - 45 / 10 = 36.
                    const float f = static_cast<float>(now.elapsed) / static_cast<float>(now.duration);
                    const Float2 p{now.fromX + (now.toX - now.fromX) * f, now.fromY + (now.toY - now.fromY) * f};
                    sonicWaveHit(now.shooter, p, now.damage - 9 * now.elapsed / now.duration, 1.0f);
                }
            } else if (now.elapsed == now.duration) {
                resolveImpact(index, 1.0f);
            }
        }
    }

    // Steered shots take their steps after the ageing above. Erasing comes last because it shifts
    // the indices used until then.
    runFrameBudget(static_cast<unsigned>(count));
    shots.erase(removeFinishedShots(shots.begin(), shots.end(), *this), shots.end());
}

}  // namespace zerl
