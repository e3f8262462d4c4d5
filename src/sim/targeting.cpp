/*
 * Picks targets, turns turrets and decides when a weapon fires. scanForTarget stores the choice of
 * findTarget in the entity; updateTankTurret turns toward it and calls fireWeapon once the gun is
 * loaded, in line and in range. fireWeapon either queues the aim, refuses for lack of a free slot,
 * or sets kind and damage and hands over to spawnShot. Two limits shared with the shots hold fire
 * back: shotSlots, refilled each tick, and the number of guided shots in flight.
 * endSpecialCountdown stands apart and ends a unit by deploying it or blowing it up.
 */
#include "sim/targeting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "sim/game.h"

namespace zerl {

namespace {

// Target worth by unit type 0..17 and by structure type 0..18.
constexpr std::array<int, 18> unitPriority = {36,  105, 40,  100, 20,  50,  700, 250, 225,
                                              180, 280, 355, 190, 100, 115, 120, 160, 160};
// Both tables are read by type number, so a change in the order of the types must be made here
// too.
constexpr std::array<int, 19> structurePriority = {5,   10,  400, 200, 600, 200, 100, 175, 300, 300,
                                                   100, 250, 300, 600, 30,  225, 175, 150, 275};

// The weapon sound ids whose cues the mask's bits name, in bit order.
constexpr std::array<int, 6> weaponSoundIds = {34, 69, 72, 73, 74, 83};

// The remainder of a negative number is negative in C++, hence the second step: -3 becomes 253.
int wrap256(int v) { return ((v % 256) + 256) % 256; }
// Folds a heading difference into -128 to 127, the shorter way round: 200 becomes -56.
int signed8(int v) { return wrap256(v + 128) - 128; }

bool isTank(const Entity& e) { return !e.isStructure && (e.type == Tank || e.type == HeavyTank); }
bool isOrnithopterUnit(const Entity& e) { return !e.isStructure && e.type == Ornithopter; }

Float2 drawnPosition(const Entity& e) {
    const Float2 o = e.drawOffset(0);
    return {static_cast<float>(e.x) + o.x, static_cast<float>(e.y) + o.y};
}

int toFine(float cells) { return static_cast<int>(cells * 256.0f); }

// The vector in 1/256 cell from a point to the footprint centre of an
// entity, corner-based like the point. The difference is truncated, not each
// end, which would put anything mid-step 1/256 off.
FinePos vectorToCentre(const Game& game, Float2 from, const Entity& target) {
    // Half of size minus one leads from the corner cell to the middle: a width of 3 adds one cell,
    // a width of 1 nothing.
    const ItemStats& stats = game.statsOf(target);
    const Float2 p = drawnPosition(target);
    return {toFine(p.x + static_cast<float>(stats.width - 1) * 0.5f - from.x),
            toFine(p.y + static_cast<float>(stats.height - 1) * 0.5f - from.y)};
}

}  // namespace

int targetPriority(bool isStructure, int type, int distance) {
    if (type < 0 || type >= (isStructure ? structureTypeCount : 18)) return 0;
    const int value =
        isStructure ? structurePriority[static_cast<size_t>(type)] : unitPriority[static_cast<size_t>(type)];
    // Rounds 1/256 cell to whole cells; below half a cell the full value counts and the division
    // by zero is avoided. A unit worth 250 at distance 700 is 3 cells off and scores 83 + 1 = 84.
    // The extra 1 keeps a distant unit above zero.
    const int cells = (distance + 128) >> 8;
    if (cells == 0) return value;
    return value / cells + (isStructure ? 0 : 1);
}

// The bit follows the place in the list: 72 is third and gives 4. An id not listed gives 0, which
// adds no cue.
uint32_t soundBit(int soundId) {
    for (size_t i = 0; i < weaponSoundIds.size(); ++i) {
        if (weaponSoundIds[i] == soundId) return 1u << i;
    }
    return 0;
}

// Kind and shooter each add their sound, so a trooper with a Rocket sets the bits of both 72 and
// 74. A building passes -1 and is heard by its kind alone.
uint32_t weaponSoundBits(int shooterType, int kind) {
    uint32_t bits = 0;
    if (kind == Rocket)
        bits |= soundBit(72);
    else if (kind >= PalaceMissile && kind <= GasMissile)
        bits |= soundBit(74);
    switch (shooterType) {
        case Ornithopter: bits |= soundBit(74); break;
        case InfantrySquad:
        case Soldier:
        case Saboteur: bits |= soundBit(72); break;
        case TrooperSquad:
        case Trooper: bits |= kind == Rocket ? soundBit(74) : soundBit(73); break;
        case Tank:
        case HeavyTank:
        case Devastator: bits |= soundBit(69); break;
        case UltraTank: bits |= soundBit(34); break;
        case Motorcycle:
        case Motorcycle2:
        case Jeep: bits |= soundBit(73); break;
        default: break;
    }
    return bits;
}

int Game::findTarget(const Entity& seeker, int mode) const {
    const ItemStats& seekerStats = statsOf(seeker);
    // Mode 1 searches the weapon range around the seeker, mode 2 twice the range around its
    // destination, and mode 0 has no limit: range 4 gives 1024 or 2048.
    const int limit = mode * seekerStats.range * 256;
    const int seekerType = seeker.isStructure ? -1 : seeker.type;
    const bool seekerIsPlayer = seeker.house == playerHouse;
    const Float2 p = drawnPosition(seeker);
    int bestUnit = -1;
    int bestStructure = -1;
    int unitScore = 0;
    int structureScore = 0;
    // Runs from the newest index down. The first unit to pass is therefore the one with the
    // highest index, not the nearest, while structures are compared by score.
    for (int i = static_cast<int>(entities.size()) - 1; i >= 0; --i) {
        const Entity& c = entities[static_cast<size_t>(i)];
        if (!c.isAlive() || !c.isFree()) continue;
        // Computer houses never target one another.
        if ((c.house == playerHouse) == seekerIsPlayer) continue;
        if (seekerIsPlayer && !isVisible(c)) continue;
        if (!c.isStructure) {
            if (c.type == Ornithopter && seekerIsPlayer && !reveal) continue;
            if (bestUnit >= 0) continue;  // the first acceptable unit is final
            // Of the types from 18 up only a Sandworm can be chosen, in a mode 1 search by
            // anything but a Deviator.
            if (c.type >= 18 && !(c.type == Sandworm && mode == 1 && seekerType != Deviator)) continue;
            if (c.type == Carryall || c.type == Unit26) continue;
            // Only troopers and launchers take an ornithopter as target.
            if (c.type == Ornithopter && seekerType != TrooperSquad && seekerType != Trooper && seekerType != Launcher)
                continue;
        } else if (seekerType == Deviator || c.type == Slab || c.type == Slab2x2 || c.type == Wall) {
            continue;
        }
        const Float2 q = drawnPosition(c);
        const int dx = toFine(q.x) - toFine(p.x);
        const int dy = toFine(q.y) - toFine(p.y);
        int rx = dx;
        int ry = dy;
        if (mode == 2) {
            // Moves the range check to the destination; the score below still uses the distance
            // from the seeker itself.
            rx = toFine(q.x) - seeker.destX * 256;
            ry = toFine(q.y) - seeker.destY * 256;
        }
        if (c.isStructure) {
            if (mode != 0) {
                const ItemStats& stats = statsOf(c);
                // Shifts from the corner to the middle of the footprint: a width of 3 adds 256,
                // one cell.
                rx += (stats.width - 1) * 128;
                ry += (stats.height - 1) * 128;
                if (octagonalDistance(rx, ry) > limit) continue;
            }
            const int score = targetPriority(true, c.type, octagonalDistance(dx - 128, dy - 128));
            // With the loop running downward, equal scores go to the lowest index.
            if (score >= structureScore) {
                structureScore = score;
                bestStructure = i;
            }
        } else {
            if (mode != 0 && octagonalDistance(rx, ry) > limit) continue;
            const int d = octagonalDistance(dx, dy);
            // A unit closer than half a cell is passed over, and the search goes on to the next.
            if (d < 128) continue;
            bestUnit = i;
            unitScore = targetPriority(false, c.type, d);
        }
    }
    if (bestStructure < 0) return bestUnit;
    // An ornithopter on the edge of a 64 map prefers a building whatever the scores.
    if (seekerType == Ornithopter && mapSize == 64 &&
        (seeker.x == 0 || seeker.y == 0 || seeker.x == 63 || seeker.y == 63))
        return bestStructure;
    // An equal score goes to the building.
    return unitScore > structureScore ? bestUnit : bestStructure;
}

void Game::scanForTarget(Entity& e) {
    // Replaces the old target even when nothing is found.
    e.target = findTarget(e, 1);
    const bool deviator = !e.isStructure && e.type == Deviator;
    if (e.target < 0 && e.house == playerHouse && !deviator) {
        // The player's units fall back on enemy buildings in range.
        const int range = statsOf(e).range;
        const Float2 from{static_cast<float>(e.x), static_cast<float>(e.y)};
        int best = -1;
        int bestScore = -1;
        // Runs upward and needs a strictly better score, so equal scores go to the lowest index,
        // as in findTarget.
        for (size_t i = 0; i < entities.size(); ++i) {
            const Entity& s = entities[i];
            if (!s.isStructure || s.house == e.house || s.hp <= 0 || s.type == Slab || s.type == Slab2x2 ||
                s.type == Wall)
                continue;
            const int d = distanceToEntity(from, s);
            if (d > range || !isVisible(s)) continue;
            // The distance is in cells here, and targetPriority wants 1/256 cell.
            const int score = targetPriority(true, s.type, d * 256);
            if (score > bestScore) {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        e.target = best;
    }
    e.guardScan = e.target < 0 ? 231 : 0;
    if (e.target < 0) return;
    e.wait = 12;
    if (!e.isStructure && (e.type == Launcher || e.type == Deviator)) {
        const FinePos v = vectorToCentre(*this, {static_cast<float>(e.x), static_cast<float>(e.y)},
                                         entities[static_cast<size_t>(e.target)]);
        // These two swing the whole body round at once, and any turn under way is dropped.
        e.facing = headingTo(v.x, v.y);
        e.desiredFacing = -1;
    }
}

// The sign gives the shorter way to turn: heading 10 with facing 250 gives 16, not -240. Without a
// valid target the answer is 0, the same as being in line.
int Game::facingError(const Entity& e) const {
    if (!isValidEntity(e.target)) return 0;
    const FinePos v = vectorToCentre(*this, {static_cast<float>(e.x), static_cast<float>(e.y)},
                                     entities[static_cast<size_t>(e.target)]);
    return signed8(headingTo(v.x, v.y) - e.facing);
}

bool Game::canLaunchShot() const {
    int inFlight = 0;
    for (const Shot& s : shots) {
        // Delayed shots and those past their duration hold no place, so ten means ten still
        // flying.
        if (!isGuidedShotKind(s.kind) || s.delayed || s.elapsed >= s.duration) continue;
        if (++inFlight >= 10) return false;
    }
    return true;
}

void Game::fireWeapon(int shooter, int target, int distance) {
    if (!isValidEntity(shooter) || !isValidEntity(target)) return;
    {
        Entity& s = entities[static_cast<size_t>(shooter)];
        // A shot already pending blocks another until the flag is cleared.
        if (s.firePending) return;
        const Entity& t = entities[static_cast<size_t>(target)];
        const bool ornithopter = isOrnithopterUnit(s);
        // Only a ground unit under move orders, standing between two steps and not yet aiming,
        // takes this path; the shot itself is not made here.
        if (!s.isStructure && !ornithopter && s.aimTicks == 0 && s.moveOrdered && s.stepCountdown == 0) {
            // Under orders the aim runs through the frame budget, which fires later.
            if (!started) frameTimer5 = std::max(frameTimer5, frameTimer3);
            s.aimTicks = 98;
            s.firePending = true;
            if (!isOrnithopterUnit(t) && s.type >= Launcher && s.type <= Devastator) {
                // A tank counts as turning if its turret moved in its last update, other units if
                // the body is 8 or more steps of 256 off.
                const bool turning = isTank(s) ? s.turretTurn != 0 : std::abs(facingError(s)) >= 8;
                s.wait = turning ? (isTank(s) ? 4 : 5) : 0;
            }
            return;
        }
        // Buildings and ornithopters use no shot slot and are held back only by the limit on
        // guided shots.
        if ((!s.isStructure && !ornithopter && shotSlots <= 0) || !canLaunchShot()) {
            if (isTank(s) && s.aimTicks != 0) budget += s.aimTicks > 36 ? 200000 : 75000;
            if (!s.isStructure && !ornithopter) s.firePending = true;
            return;
        }
    }
    {
        const Entity& s = entities[static_cast<size_t>(shooter)];
        // The computer house in the fight is woken: the target's when the player shoots, otherwise
        // the shooter's.
        wakeHouseAi(s.house == playerHouse ? entities[static_cast<size_t>(target)].house : s.house);
    }
    Entity& s = entities[static_cast<size_t>(shooter)];
    const ItemStats& stats = statsOf(s);
    int kind;
    int damage;
    if (s.isStructure) {
        if (s.turretShotKind(entities[static_cast<size_t>(target)]) == TurretRocket) {
            kind = TurretRocket;
            damage = 30;
            s.reload = 76 + random(15);
        } else {
            kind = Shell;
            damage = 20;
            s.reload = 60;
        }
    } else if (s.type == Ornithopter) {
        kind = static_cast<int>(stats.shotKind);
        damage = 57;
    } else if (s.type == TrooperSquad || s.type == Trooper) {
        damage = stats.damage * (s.sodrin ? 4 : 1);
        // Beyond two cells troopers use a Rocket at a quarter less damage, with the quarter
        // rounded down: 10 becomes 8. The sodrin factor of four comes first, giving 40 and then
        // 30.
        if (distance > 2) {
            kind = Rocket;
            damage -= damage / 4;
        } else {
            kind = Shell;
        }
    } else {
        kind = static_cast<int>(stats.shotKind);
        damage = stats.damage;
    }
    spawnShot(shooter, target, kind, damage);

    // Barrel and reload change only after spawnShot, which reads the barrel to place the muzzle.
    Entity& u = entities[static_cast<size_t>(shooter)];
    if (u.isStructure) return;
    if (u.type != Ornithopter) --shotSlots;
    const ItemStats& unitStats = statsOf(u);
    static constexpr uint32_t quickSecondShot =
        (1u << 1) | (1u << 2) | (1u << 3) | (1u << 7) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 14) | (1u << 15);
    int r;
    // A listed type with more than half its health fires a second shot soon after the first. With
    // reload 30 the gaps are 5 or 6, then 60 or 61. At half health or less each shot takes the
    // long reload.
    if (u.type >= 0 && u.type < 32 && ((quickSecondShot >> u.type) & 1) != 0 && u.hp > unitStats.maxHp / 2 &&
        u.barrel == 0) {
        u.barrel = 1;
        r = 5;
    } else {
        u.barrel = 0;
        r = 2 * unitStats.reload;
    }
    u.reload = r + (Rng24::nextByte(rng) & 1);
    u.firePending = true;
}

void Game::updateTankTurret(int index) {
    if (!isValidEntity(index)) return;
    {
        Entity& e = entities[static_cast<size_t>(index)];
        if (!e.isAlive() || !e.isFree() || e.awaitingTransport) return;
        e.turretTurn = 0;
        if (e.target >= 0) {
            if (!isValidEntity(e.target)) {
                clearTarget(e);
            } else {
                const Entity& t = entities[static_cast<size_t>(e.target)];
                if (!t.isAlive() || !t.isFree()) {
                    // A target still going through its wreck phase is kept, and the turret holds
                    // still until it is over.
                    if (t.wreckCounter != 0) return;
                    clearTarget(e);
                }
            }
        }
    }
    Entity& e = entities[static_cast<size_t>(index)];
    const Float2 p = drawnPosition(e);
    const ItemStats& stats = statsOf(e);
    bool aimed = false;
    // The cases run by priority: a live target first, then the body's facing during a step, a
    // spice bloom to shoot at, the body again, and last the idle sweep. Only the first sets aimed
    // and can lead to a shot.
    if (e.target >= 0 && e.repairFacility < 0 && e.leader < 0) {
        const FinePos v = vectorToCentre(*this, p, entities[static_cast<size_t>(e.target)]);
        e.turretTargetFacing = headingTo(v.x, v.y);
        aimed = true;
    } else if (e.moveOrdered && e.stepCountdown != 0) {
        e.turretTargetFacing = e.facing;
    } else if (e.moveOrdered && isCellRevealed(e.destination()) &&
               terrain[static_cast<size_t>(cellIndex(e.destination()))] == spiceBloomTerrain &&
               chebyshevDistance(e.destination(), e.cell()) <= stats.range) {
        // A unit sent to a spice bloom points its gun there once the bloom is revealed and in
        // range.
        e.turretTargetFacing = headingTo(e.destX * 256 - toFine(p.x), e.destY * 256 - toFine(p.y));
    } else if (e.stepCountdown != 0 || e.leader >= 0 || e.moveOrdered || e.repairFacility >= 0) {
        e.turretTargetFacing = e.facing;
    } else if (e.mode != Guard && (tick + 71 * index) % 360 == 0) {
        // An idle sweep now and then.
        e.turretTargetFacing = wrap256(97 * (tick / 360) + seedOverride - 89 * index);
    }
    if (e.turretFacing < 0) e.turretFacing = e.facing;
    if (e.turretTargetFacing >= 0) {
        // At most 4 steps an update, by the shorter way: from 250 toward 10 the difference is 16,
        // so the turret goes to 254 and arrives on the fourth update.
        e.turretTurn = std::clamp(signed8(e.turretTargetFacing - e.turretFacing), -4, 4);
        e.turretFacing = wrap256(e.turretFacing + e.turretTurn);
    }
    // The facing must match exactly, which the clamp above allows because the last step can be
    // smaller than 4.
    if (!aimed || e.reload != 0 || e.turretFacing != e.turretTargetFacing) return;
    // A guarding unit first sits out the wait that scanForTarget gave it.
    if (e.mode == Guard && !e.moveOrdered && e.wait > 0) return;
    const int target = e.target;
    const int d = distanceToEntity(p, entities[static_cast<size_t>(target)]);
    if (d <= stats.range) fireWeapon(index, target, d);
}

void Game::endSpecialCountdown(int index) {
    if (!isValidEntity(index)) return;
    if (selected == index) selected = -1;
    Entity& e = entities[static_cast<size_t>(index)];
    if (!e.isStructure && e.type == MobileBase) {
        // A base that cannot deploy here stays alive and only reports the failure.
        if (!canDeployMobileBase(index)) {
            commandFailed = true;
            return;
        }
        e.hp = 0;
        // The new entity may move the vector's storage, so e is not used after this call.
        const int yard = createEntity(e.house, ConstructionYard, true, e.cell());
        entities[static_cast<size_t>(yard)].builtTick = tick;
        soundRequest = 8;
        return;
    }
    e.hp = 0;
    soundRequest = 7;
    const Cell cell = e.cell();
    const Float2 c{static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f};
    // Adds a picture only: the damage stays 0, and a negative elapsed holds the picture back until
    // updateShots has counted it up to zero.
    auto effectAt = [&](Float2 to, bool killEffect, int elapsed, bool visible) {
        Shot blast;
        blast.fromX = c.x;
        blast.fromY = c.y;
        blast.toX = to.x;
        blast.toY = to.y;
        blast.shooter = blast.target = index;
        blast.killEffect = killEffect;
        blast.delayed = true;
        blast.elapsed = elapsed;
        blast.visible = visible;
        blast.serial = serial;
        shots.push_back(blast);
    };
    areaDamage(index, c, 25 + random(26), 1, -1, 0);
    effectAt(c, true, 0, isCellRevealed(cell));
    // Seven rings of smaller blasts: their damage lands now, their pictures later.
    int damage = 0;
    for (int ring = 1; ring <= 7; ++ring) {
        // The damage adds up from ring to ring by at least 10, so the seventh blast deals at least
        // 70.
        damage += 10 + random(16);
        // Each axis is off by 3/16 of a cell or more, to either side. The range is the same for
        // every ring, so the blasts stay close to the centre.
        float ox = static_cast<float>(3 + random(8)) / 16.0f;
        if (random(2) != 0) ox = -ox;
        float oy = static_cast<float>(3 + random(8)) / 16.0f;
        if (random(2) == 0) oy = -oy;
        const Float2 point{c.x + ox, c.y + oy};
        areaDamage(index, point, damage, 0, -1, 0);
        const Cell at{static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y))};
        // Two ticks more for each ring: the third starts at -6 and shows six ticks later.
        effectAt(point, false, -2 * ring, isCellRevealed(at));
    }
}

}  // namespace zerl
