/*
 * Turns the end of a shot's flight into its consequences: wounds, deaths, house changes, craters,
 * ruins and sound requests. Shell flight is cut short at buildings by traceShellPath,
 * resolveImpact then picks a path by shot kind, and damageEntity applies the hit to a single
 * victim and reports whether it died. Blasts spread from the direct victim to its neighbours
 * through areaDamage, while sonic waves and infantry entering buildings call damageEntity on their
 * own. The routines share entities, shots, marks, sound flags and one random state, so an added or
 * dropped random draw changes the outcomes after it. Handlers append to shots, which is why
 * records are looked up by index again instead of being held by reference across such steps.
 */
#include "sim/impacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zerl {

namespace {

// Where the seventeen blasts of a palace missile land, in 1/256 cell from its end point.
constexpr std::array<FinePos, 17> palaceBlastOffsets = {{
    {0, 0},                                                                                        // the centre
    {0, -256}, {200, -200}, {256, 0}, {200, 200}, {0, 256}, {-200, 200}, {-256, 0}, {-200, -200},  // one cell out
    {0, -512}, {400, -400}, {512, 0}, {400, 400}, {0, 512}, {-400, 400}, {-512, 0}, {-400, -400},  // two cells out
}};

// Chance of 256 that the gas converts a unit, by its house.
constexpr std::array<int, houseCount> conversionChance = {200, 77, 128, 0, 128, 0};

// The cast cuts toward zero, so 1.5 cells give 384 and -0.3 cells give -76, not -77.
int toFine(float cells) { return static_cast<int>(cells * 256.0f); }

// Floor, not a plain cast: a point at -0.25 belongs to cell -1, while a cast would pull it into
// cell 0 and onto the map.
Cell cellOf(Float2 p) { return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))}; }

// Halvings of a blast's damage; 32 or more leave nothing.
int shiftDown(int value, int bits) { return bits >= 32 ? 0 : value >> bits; }

// The isStructure test is needed because unit and structure types are both numbered from zero, so
// a type value alone is ambiguous.
bool isSlab(const Entity& e) { return e.isStructure && (e.type == Slab || e.type == Slab2x2); }
bool isOrnithopterUnit(const Entity& e) { return !e.isStructure && e.type == Ornithopter; }

// In cells, with halves kept: a 3 by 2 building at (10, 20) has its centre at (11.5, 21).
Float2 footprintCentre(const Game& game, const Entity& e) {
    const ItemStats& stats = game.statsOf(e);
    return {static_cast<float>(e.x) + static_cast<float>(stats.width) / 2.0f,
            static_cast<float>(e.y) + static_cast<float>(stats.height) / 2.0f};
}

// The victim's footprint centre where it is drawn now.
Float2 drawnCentre(const Game& game, const Entity& e) {
    const Float2 c = footprintCentre(game, e);
    const Float2 o = e.drawOffset(0);
    return {c.x + o.x, c.y + o.y};
}

// Builds an entry for the shots list that shows a death and is no projectile. Kind, damage and
// timing keep the defaults of Shot; infantryEntersStructure fills in more before it appends the
// record.
Shot killEffectRecord(Float2 from, Float2 to, int shooter, int victim, bool visible, int serial) {
    Shot s;
    s.fromX = from.x;
    s.fromY = from.y;
    s.toX = to.x;
    s.toY = to.y;
    s.shooter = shooter;
    s.target = victim;
    s.killEffect = true;
    s.visible = visible;
    s.serial = serial;
    return s;
}

}  // namespace

// The shift counts whole quarter cells: 40 damage at distance 130 is shifted by 130 >> 6 = 2 and
// leaves 10. With radius 0 a distance of 255 still passes 5 of the 40, and 256 passes nothing.
int falloffDamage(int damage, int dx, int dy, uint8_t radius) {
    const int d = octagonalDistance(dx, dy);
    if (d >= (radius + 1) * 256) return 0;
    return shiftDown(damage, d >> 6);
}

// Each byte packs a position and a size, so that one cell's mark tells which piece of which
// footprint it is. Column 2 of a building 3 wide gives 2 + 12 = 14, which splits again into 14 % 4
// = 2 and 14 / 4 = 3. That works while positions stay below 4.
CellMark makeRuinMark(int column, int row, int width, int height) {
    CellMark m;
    m.a = static_cast<uint8_t>(column + 4 * width);
    m.b = static_cast<uint8_t>(row + 4 * height);
    m.kind = Ruin;
    m.hits = 0;
    m.tick = -1;
    return m;
}

FinePos scatterTarget(uint32_t& rng, FinePos p, int r, bool snap) {
    // Leaves without touching the random state, and also keeps the halving loop below from running
    // forever, since no byte is below a radius of 0.
    if (r <= 0) return p;
    // The byte is halved until it fits under r, not taken modulo r: with r = 56 a draw of 200
    // becomes 100 and then 50.
    int rho = Rng24::nextByte(rng);
    while (rho >= r) rho >>= 1;
    const int w = Rng24::nextByte(rng);
    // Both axes use the same rounding in different spelling: shifting by 7 and multiplying by 16
    // equals shifting by 3 and clearing the low four bits. A product of 1000 gives 112 either way.
    // The heading w + 64 is a quarter turn further and can reach 319, so headingSine has to accept
    // values past 255.
    const int x = p.x + ((rho * headingSine(w)) >> 7) * 16;
    const int y = p.y + (((-(rho * headingSine(w + 64))) >> 3) & ~15);
    // The limits admit cells 1 to 62, as 16127 is 63 * 256 - 1. A point outside is dropped in
    // favour of p and not clamped, so misses do not pile up along the border.
    if (x < 256 || x > 16127 || y < 256 || y > 16127) return p;
    if (!snap) return {x, y};
    // Clearing the low byte finds the cell's corner and setting 128 its middle: 1000 becomes 768
    // and then 896, the centre of cell 3.
    return {(x & ~255) | 128, (y & ~255) | 128};
}

// True while a visible kill effect on a structure other than a wall is less than 55 ticks past the
// end of its duration. The dead building's entity must still be there, because its type is read
// from it.
bool Game::collapseShowing() const {
    return std::any_of(shots.begin(), shots.end(), [&](const Shot& s) {
        if (!s.visible || !s.killEffect || !isValidEntity(s.target)) return false;
        const Entity& t = entities[static_cast<size_t>(s.target)];
        return t.isStructure && t.type != Wall && s.elapsed - s.duration < 55;
    });
}

// Order matters here. Worm bites and palace missiles finish in their own branches; other kinds get
// their final point first, then may set off a spice bloom, convert units, mark the ground, hit the
// target and last of all splash the surroundings. The subtick tells how far the current tick has
// run, so that moving units are met where they are drawn.
void Game::resolveImpact(int index, float subtick) {
    if (index < 0 || static_cast<size_t>(index) >= shots.size()) return;
    int kind = shots[static_cast<size_t>(index)].kind;
    const int shooter = shots[static_cast<size_t>(index)].shooter;
    // Such a shot behaves as the shot kind of its shooter's type. Just the local kind changes, the
    // stored one stays Effect, and without a valid shooter nothing can be looked up.
    if (kind == Effect) {
        if (!isValidEntity(shooter)) return;
        kind = static_cast<int>(statsOf(entities[static_cast<size_t>(shooter)]).shotKind);
    }

    if (kind == WormBite) {
        Shot& bite = shots[static_cast<size_t>(index)];
        const Cell b{static_cast<int>(bite.toX), static_cast<int>(bite.toY)};
        if (!isValidEntity(shooter)) return;
        Entity& worm = entities[static_cast<size_t>(shooter)];
        // The bite was aimed earlier, so the worm must still be alive and sitting in the bitten
        // cell.
        if (worm.isStructure || worm.type != Sandworm || !worm.isAlive() || !worm.isFree() || worm.cell() != b) return;
        // A bite that fails any later check leaves this short reload standing; a meal replaces it
        // with 26.
        worm.reload = 16;
        if (!isValidEntity(bite.target)) return;
        const Entity& prey = entities[static_cast<size_t>(bite.target)];
        const Float2 o = prey.drawOffset(0);
        // Prey in mid-step counts where it is drawn. Its logical cell may differ, which is why
        // both cells are tested for hard ground below.
        const Cell drawn{static_cast<int>(static_cast<float>(prey.x) + 0.5f + o.x),
                         static_cast<int>(static_cast<float>(prey.y) + 0.5f + o.y)};
        auto hardGround = [&](Cell c) {
            return !isInMap(c) || isRock(c) || isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))]);
        };
        if (!prey.isAlive() || !prey.isFree() || drawn != b || prey.isStructure || !isGroundUnitType(prey.type) ||
            hardGround(prey.cell()) || hardGround(b))
            return;
        // Damage equal to the prey's hit points kills in one go, yet the call still returns false
        // for a player's unit while immortal is set. The worm then gains no meal.
        if (!damageEntity(shooter, bite.target, prey.hp, false)) return;
        const bool visible = isCellRevealed(b);
        bite.visible = visible;
        bite.killEffect = true;
        if (visible) soundEvents.flags[wormBiteSoundFlag] = 1;
        Entity& fed = entities[static_cast<size_t>(shooter)];
        fed.reload = 26;
        fed.meals += 1;
        fed.readyTick = tick + 52;
        // The third meal removes the worm by setting its hit points directly, so no kill is
        // counted and no effect recorded.
        if (fed.meals >= 3) fed.hp = 0;
        return;
    }

    if (kind == PalaceMissile) {
        // A copy, because push_back in the loop may move the whole list and would leave a
        // reference dangling.
        const Shot missile = shots[static_cast<size_t>(index)];
        for (size_t i = 0; i < palaceBlastOffsets.size(); ++i) {
            Shot blast;
            blast.fromX = missile.toX;
            blast.fromY = missile.toY;
            blast.toX = missile.toX + static_cast<float>(palaceBlastOffsets[i].x) / 256.0f;
            blast.toY = missile.toY + static_cast<float>(palaceBlastOffsets[i].y) / 256.0f;
            blast.shooter = blast.target = missile.shooter;
            // Holds the number of the blast within the pattern, not a direction.
            blast.facing = static_cast<int>(i);
            blast.damage = 200;
            blast.delayed = true;
            // Staggers the blasts from the centre outwards: numbers 0 to 4 start at -1, 5 to 9 at
            // -2, 10 to 14 at -3 and the last two at -4.
            blast.elapsed = -1 - static_cast<int>(i) / 5;
            blast.kind = PalaceMissile;
            blast.visible = isCellRevealed(cellOf({blast.toX, blast.toY}));
            blast.serial = missile.serial;
            shots.push_back(blast);
        }
        soundEvents.palaceBlast = 1;
        return;
    }

    {
        Shot& s = shots[static_cast<size_t>(index)];
        const bool atOrnithopter =
            isValidEntity(s.target) && isOrnithopterUnit(entities[static_cast<size_t>(s.target)]);
        // One random byte nudges both axes: bit 0 moves x and bit 1 moves y, each by 0 or 16/256
        // of a cell. The result is written back to the shot, so that the cell, the crater and the
        // damage below agree on the same point.
        if (kind == TurretRocket || (kind == Shell && atOrnithopter)) {
            const int v = Rng24::nextByte(rng);
            s.toX = static_cast<float>(toFine(s.toX) + (v & 1) * 16) / 256.0f;
            s.toY = static_cast<float>(toFine(s.toY) + ((v >> 1) & 1) * 16) / 256.0f;
        }
    }
    Shot& s = shots[static_cast<size_t>(index)];
    const Float2 point{s.toX, s.toY};
    const Cell b = cellOf(point);
    const bool vis = isCellRevealed(b);
    s.impact = static_cast<uint8_t>(impactClass(s, subtick));
    s.visible = s.visible || vis;
    // A bloom that goes off swallows the shot: it is marked delayed and deals no damage of its
    // own.
    if (triggerSpiceBloom(b)) {
        shots[static_cast<size_t>(index)].delayed = true;
        return;
    }
    // Taken after the nudge and the visibility update, so the copy holds the final point and stays
    // readable while shots grows. Changes meant to last must go to the list entry instead.
    const Shot shot = shots[static_cast<size_t>(index)];
    // A shot aimed at its own shooter with no damage ends here, before any crater or conversion.
    if (shot.shooter == shot.target && shot.damage == 0) return;

    if (kind == GasMissile) {
        if (vis) soundEvents.flags[gasSoundFlag] = 1;
        const bool shooterIsPlayer =
            isValidEntity(shooter) && entities[static_cast<size_t>(shooter)].house == playerHouse;
        // With the shooter gone the new house is -1, and the gas counts as coming from the
        // computer side.
        const int newHouse = isValidEntity(shooter) ? entities[static_cast<size_t>(shooter)].house : -1;
        const int aimX = toFine(point.x);
        const int aimY = toFine(point.y);
        for (size_t i = 0; i < entities.size(); ++i) {
            const Entity& u = entities[i];
            // A range test on the type, so it depends on the order in which unit types are
            // numbered.
            if (u.isStructure || u.type < Ornithopter || u.type > MobileBase || u.type == Saboteur) continue;
            if (!u.isAlive() || !u.isFree() || u.awaitingTransport || u.sodrin || u.conversionTicks != 0) continue;
            const bool unitIsPlayer = u.house == playerHouse;
            // Sides, not houses, are compared: computer houses do not convert each other's units.
            if (unitIsPlayer == shooterIsPlayer || (unitIsPlayer && immortal)) continue;
            // Also keeps the index into conversionChance within its bounds.
            if (u.house < 0 || u.house >= houseCount || u.house == Sodrin) continue;
            const Float2 o = u.drawOffset(subtick);
            const int cx = toFine(static_cast<float>(u.x) + 0.5f + o.x);
            const int cy = toFine(static_cast<float>(u.y) + 0.5f + o.y);
            // Reaches two cells, 512 / 256, measured to the unit's drawn centre.
            if (octagonalDistance(cx - aimX, cy - aimY) > 512) continue;
            int chance = conversionChance[static_cast<size_t>(u.house)];
            // Computer units resist a little better: 200 drops by 25 to 175, and 77 drops by 9 to
            // 68.
            if (!unitIsPlayer) chance -= chance >> 3;
            // A byte runs from 0 to 255, so a chance of 200 succeeds in 200 of 256 cases and a
            // chance of 0 in none. The byte is drawn even then.
            if (Rng24::nextByte(rng) < chance) changeOwner(static_cast<int>(i), newHouse);
        }
    }

    // The gas converts and never wounds: damage would undo the conversion at once.
    const bool wounds = kind != GasMissile;
    int d = wounds ? shot.damage : 0;
    const Entity* target = isValidEntity(shot.target) ? &entities[static_cast<size_t>(shot.target)] : nullptr;
    if (target == nullptr) {
        d = 0;
    } else if (target->isStructure) {
        const ItemStats& stats = statsOf(*target);
        // The ranges are half open, so a point on the edge between two buildings belongs to just
        // one of them: x = 10 with width 3 covers 10.0 up to, but not including, 13.0.
        const bool inside =
            point.x >= static_cast<float>(target->x) && point.x < static_cast<float>(target->x + stats.width) &&
            point.y >= static_cast<float>(target->y) && point.y < static_cast<float>(target->y + stats.height);
        if (isSlab(*target) || !inside) d = 0;
    } else if (kind != SonicWave) {
        // Units take less the further the point lies from their drawn centre, and nothing from one
        // cell on. Structures hit inside their footprint and targets of a sonic wave take the full
        // amount.
        const Float2 o = target->drawOffset(subtick);
        d = falloffDamage(d, toFine(point.x - static_cast<float>(target->x) - 0.5f - o.x),
                          toFine(point.y - static_cast<float>(target->y) - 0.5f - o.y), 0);
    }

    const bool blasting = kind >= Missile && kind <= Rocket;
    if (blasting || (kind == Shell && shot.damage >= 20)) {
        // A hit on a flyer happens in the air and leaves the ground unmarked; if the fall-off has
        // reduced the damage to 0, it was a miss and the ground is hit.
        const bool hitsFlyer =
            target != nullptr && isOrnithopterUnit(*target) && target->isAlive() && target->isFree() && d > 0;
        if (!hitsFlyer) {
            // Size 1 can only come from a blasting shot below 20 damage, since weaker shells do
            // not get this far.
            const int size = shot.damage < 20 ? 1 : blasting ? 3 : 2;
            const bool heavyGun = isValidEntity(shooter) && !entities[static_cast<size_t>(shooter)].isStructure &&
                                  entities[static_cast<size_t>(shooter)].type >= Tank &&
                                  entities[static_cast<size_t>(shooter)].type <= Devastator;
            const bool scorch = kind == Missile || kind == Rocket || (kind == Shell && heavyGun);
            addCraterMark(point, size, scorch);
        }
    }

    const bool killed = damageEntity(shooter, shot.target, d, shot.visible);
    // Written through the index to the stored shot, because the local one is a copy.
    shots[static_cast<size_t>(index)].killEffect = killed;
    if (vis && !killed) {
        if (kind == Missile || kind == TurretRocket || (kind == Shell && shot.damage >= 20))
            soundEvents.flags[explosionSoundFlag] = 1;
        if (kind == Rocket) soundEvents.flags[rocketHitSoundFlag] = 1;
    }
    // Centres the effect on the fallen building. The splash below still starts from the true
    // impact, which point preserved.
    if (killed && entities[static_cast<size_t>(shot.target)].isStructure) {
        const Float2 c = footprintCentre(*this, entities[static_cast<size_t>(shot.target)]);
        shots[static_cast<size_t>(index)].toX = c.x;
        shots[static_cast<size_t>(index)].toY = c.y;
    }
    // The splash begins again from the full shot damage, not from d. The direct target is excluded
    // because it has already been hit.
    if (kind >= Missile && kind <= Shell && wounds) areaDamage(shooter, point, shot.damage, 0, shot.target, subtick);
}

// Hits what stands around a point, except the shooter and one excluded entity. A structure takes
// the full damage if the point lies in its footprint and none otherwise; a unit takes the distance
// fall-off.
void Game::areaDamage(int shooter, Float2 point, int damage, uint8_t radius, int exclude, float subtick) {
    // Counted before the loop, so entities appended while it runs are not hit by this blast.
    const size_t count = entities.size();
    for (size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        if (index == exclude || index == shooter) continue;
        const Entity& e = entities[i];
        if (!e.isAlive() || !e.isFree() || isSlab(e) || (!e.isStructure && e.type == Unit26)) continue;
        int g = 0;
        if (e.isStructure) {
            const ItemStats& stats = statsOf(e);
            if (point.x < static_cast<float>(e.x) || point.y < static_cast<float>(e.y) ||
                point.x >= static_cast<float>(e.x + stats.width) || point.y >= static_cast<float>(e.y + stats.height))
                continue;
            g = damage;
        } else {
            Float2 centre;
            // Carriers in flight move by their own fine positions, so the place is interpolated
            // between the last two: from 512 to 576 at a quarter of the tick gives 528, or 2.0625
            // cells.
            if (e.isAirborneCarrier()) {
                const float t = std::clamp(subtick, 0.0f, 1.0f);
                const FinePos from = e.flightPrevPos;
                const FinePos to = e.flightPos;
                centre = {(static_cast<float>(from.x) + static_cast<float>(to.x - from.x) * t) / 256.0f,
                          (static_cast<float>(from.y) + static_cast<float>(to.y - from.y) * t) / 256.0f};
            } else {
                const Float2 o = e.drawOffset(subtick);
                centre = {static_cast<float>(e.x) + o.x + 0.5f, static_cast<float>(e.y) + o.y + 0.5f};
            }
            const int d = octagonalDistance(toFine(centre.x - point.x), toFine(centre.y - point.y));
            if (d >= (radius + 1) * 256) continue;
            // Same fall-off as falloffDamage. Small blasts fade out early: 5 damage at distance
            // 200 is shifted by 3 and gives 0, so the unit is skipped.
            g = shiftDown(damage, d >> 6);
            if (g == 0) continue;
        }
        const bool killed = damageEntity(shooter, index, g, isCellRevealed(entities[i].cell()));
        if (killed)
            shots.push_back(killEffectRecord(point, drawnCentre(*this, entities[i]), shooter, index,
                                             isCellRevealed(entities[i].cell()), serial));
    }
}

// Returns true when this hit destroyed the victim. False covers both a refused hit and a survived
// one, so it does not mean that the hit points are unchanged. The steps run in a fixed order:
// refusals, the wall roll, undoing a conversion, waking the computer house, the loss itself, then
// either the death or the victim's reaction.
bool Game::damageEntity(int attacker, int victim, int damage, bool visible) {
    if (!isValidEntity(victim)) return false;
    {
        const Entity& v = entities[static_cast<size_t>(victim)];
        // A hit without damage has no side effects at all: it wakes no house and undoes no
        // conversion.
        if (!v.isAlive() || !v.isFree() || (!v.isStructure && v.type == Unit26) || damage < 1) return false;
        if (immortal && v.house == playerHouse) return false;
    }
    {
        Entity& v = entities[static_cast<size_t>(victim)];
        if (v.isStructure && v.type == Wall) {
            // A wall either shrugs a hit off or falls.
            const int maxHp = statsOf(v).maxHp;
            // Damage of maxHp or more fells the wall without drawing a random byte. Below that,
            // the share of maxHp is set against the byte, so heavier hits succeed more often.
            if (damage < maxHp && static_cast<int>(fixedRatio(damage, maxHp)) < Rng24::nextByte(rng)) return false;
            // Raised to the remaining hit points so that the common subtraction below brings the
            // wall to zero.
            damage = v.hp;
        }
        // Hitting a converted unit gives it back to its former house first. The waking, the loss
        // counters and the retaliation below therefore go by that house.
        if (v.conversionTicks != 0) changeOwner(victim, v.convertedFrom);
    }
    const Entity* a = isValidEntity(attacker) ? &entities[static_cast<size_t>(attacker)] : nullptr;
    const bool byPlayer = a != nullptr && a->house == playerHouse;
    const bool bySandworm = a != nullptr && !a->isStructure && a->type == Sandworm;
    if (byPlayer) wakeHouseAi(entities[static_cast<size_t>(victim)].house);

    Entity& v = entities[static_cast<size_t>(victim)];
    const ItemStats& stats = statsOf(v);
    // The alert sounds once and then waits for the cooldown; slabs and walls do not raise it.
    if (v.isStructure && v.house == playerHouse && !isSlab(v) && v.type != Wall && baseAttackCooldown == 0) {
        soundEvents.flags[baseAttackSoundFlag] = 1;
        baseAttackCooldown = 8;
    }
    v.hp = std::max(v.hp - damage, 0);
    // With a maxHp of 1000 this happens at 499 or less. The early return skips counters, effects
    // and the clearing of the selection, and reports no kill.
    if (!v.isStructure && v.type == Sandworm && 2 * v.hp < stats.maxHp) {
        // A wounded worm dives and leaves.
        v.hp = 0;
        v.target = -1;
        return false;
    }

    if (v.hp < 1) {
        // A unit eaten by a sandworm leaves neither a wreck nor spilled spice.
        if (!v.isStructure && !bySandworm) {
            if (v.type == Launcher || v.type == Deviator || v.type == Tank || v.type == HeavyTank ||
                v.type == UltraTank)
                v.wreckCounter = 1;
            // One step of spreading for each 32 units of load: 700 >> 5 gives 21.
            if (v.type == Harvester) spreadSpice(v.cell(), v.spiceLoad >> 5);
        }
        Entity& dead = entities[static_cast<size_t>(victim)];
        // Must stay after the subtraction: storageCapacity takes no argument, so only the entity's
        // own state can tell it that this store is gone.
        if (dead.isStructure && dead.house == playerHouse && (dead.type == Refinery || dead.type == Silo))
            credits = std::min(credits, storageCapacity());
        const bool ours = dead.house == playerHouse;
        if (!dead.isStructure) {
            // Counted by who owned the unit, not by who fired: any computer unit that dies here
            // adds to kills. Sandworms and walls are in no tally.
            if (dead.type != Sandworm) ++(ours ? unitsLost : kills);
        } else if (dead.type != Wall) {
            ++(ours ? structuresLost : destroyed);
        }
        if (selected == victim) selected = -1;
        if (palaceTargeting == victim) palaceTargeting = -1;
        dead.job = ProductionJob{};
        if (dead.isStructure && !isSlab(dead) && dead.type != Wall) {
            if (!ours && dead.house >= 0 && dead.house < houseCount) {
                std::array<int32_t, 5>& rebuild = houses[static_cast<size_t>(dead.house)].rebuild;
                // The list has five slots with -1 for a free one; when it is full the loss is not
                // remembered. The stored value is the dead entity's index, from which
                // aiConstructionYardStep later reads type and place.
                const auto slot = std::find(rebuild.begin(), rebuild.end(), -1);
                if (slot != rebuild.end()) *slot = victim;
            }
            const ItemStats& footprint = statsOf(dead);
            const Cell origin = dead.cell();
            // Paving under the building goes with it, found by its own top-left cell. The hit
            // points are set directly, so these slabs are neither counted nor marked as ruins.
            for (Entity& slab : entities) {
                if (isSlab(slab) && slab.isAlive() && slab.x >= origin.x && slab.x < origin.x + footprint.width &&
                    slab.y >= origin.y && slab.y < origin.y + footprint.height)
                    slab.hp = 0;
            }
            for (int row = 0; row < footprint.height; ++row) {
                for (int column = 0; column < footprint.width; ++column) {
                    const Cell c{origin.x + column, origin.y + row};
                    if (isInMap(c))
                        marks[static_cast<size_t>(cellIndex(c))] =
                            makeRuinMark(column, row, footprint.width, footprint.height);
                }
            }
            if (visible) soundEvents.flags[collapseSoundFlag] = 1;
            return true;
        }
        if (visible) soundRequest = 7;
        return true;
    }

    // Adding 2 depends on the type order, where the single man stands two places after his squad.
    // He starts with his own full strength; with a maxHp of 100 the change comes at 49, not at 50.
    if (!v.isStructure && (v.type == InfantrySquad || v.type == TrooperSquad) && 2 * v.hp < stats.maxHp) {
        // A squad that has lost half its men fights on as one.
        v.type += 2;
        v.hp = statsOf(v).maxHp;
        v.barrel = 0;
    }
    if (!v.isStructure && v.house != playerHouse && v.type >= InfantrySquad && v.type <= Jeep && v.type != Saboteur &&
        !v.moveOrdered && byPlayer) {
        // A computer unit strikes back at the player's attacker.
        const bool wasAmbushing = v.mode == Ambush;
        if (wasAmbushing) {
            v.mode = Idle;
            v.wait = 0;
        }
        const Entity& attackerUnit = entities[static_cast<size_t>(attacker)];
        // Units still waiting in a team keep their orders until updateTeams releases them.
        if (!attackerUnit.isStructure && attackerUnit.isAlive() && attackerUnit.isFree() && v.team < 0) {
            if (v.mode == Guard) v.mode = Hunt;
            bool retarget = v.target < 0;
            if (!retarget && v.mode == Hunt) {
                const Entity* t = isValidEntity(v.target) ? &entities[static_cast<size_t>(v.target)] : nullptr;
                if (t == nullptr || t->isStructure || !t->isAlive() || !t->isFree()) {
                    retarget = true;
                } else {
                    // Here the distance is in whole cells, as range is, and not in 1/256 cell as
                    // in the blast code. A hunter keeps a living unit as target while it is within
                    // range.
                    retarget = octagonalDistance(t->x - v.x, t->y - v.y) >= statsOf(v).range;
                }
            }
            if (retarget) {
                v.target = attacker;
                v.wait = 0;
            }
        }
        // An ambusher that found a target sets off at once. Without one, such as when a building
        // fired, it falls back to guarding and does not stay Idle.
        if (wasAmbushing) {
            v.moveOrdered = v.target >= 0;
            if (v.target < 0) v.mode = Guard;
        }
    }
    return false;
}

// Follows a shell through the cells it crossed in the last tick and stops it at the first
// structure that is not its shooter. At elapsed 4 of duration 10 that is the stretch from 0.3 to
// 0.4 of the line. The grid merely saves lookups: a null one means that entityAt is asked for each
// cell.
void Game::traceShellPath(int index, const PathGrid* structures) {
    if (index < 0 || static_cast<size_t>(index) >= shots.size()) return;
    Shot& s = shots[static_cast<size_t>(index)];
    if (s.duration <= 0) return;
    const float fx = s.toX - s.fromX;
    const float fy = s.toY - s.fromY;
    const float t0 = static_cast<float>(s.elapsed - 1) / static_cast<float>(s.duration);
    const float t1 = static_cast<float>(s.elapsed) / static_cast<float>(s.duration);
    Cell c = cellOf({s.fromX + t0 * fx, s.fromY + t0 * fy});
    float t = t0;
    const float infinity = std::numeric_limits<float>::infinity();
    for (;;) {
        if (!isInMap(c)) return;
        const bool marked =
            structures == nullptr || (c.x < pathGridSide && c.y < pathGridSide &&
                                      (*structures)[static_cast<size_t>(c.y * pathGridSide + c.x)] != 0);
        if (marked) {
            const int hit = entityAt(c, false);
            if (hit >= 0 && hit != s.shooter && entities[static_cast<size_t>(hit)].isStructure) {
                s.target = hit;
                // The end point is kept 0.001 inside the cell. On the border it could round into
                // the neighbour, and the footprint test in resolveImpact would then find no hit.
                s.toX =
                    std::clamp(s.fromX + t * fx, static_cast<float>(c.x) + 0.001f, static_cast<float>(c.x) + 0.999f);
                s.toY =
                    std::clamp(s.fromY + t * fy, static_cast<float>(c.y) + 0.001f, static_cast<float>(c.y) + 0.999f);
                // Ends the flight in this tick.
                s.duration = s.elapsed;
                s.visible = isCellRevealed(c);
                return;
            }
        }
        // The share of the flight at which the next column border is crossed: from x = 3.2 with fx
        // = 4 it is (4 - 3.2) / 4 = 0.2. A motionless axis gets infinity and so never decides the
        // step.
        const float tx = fx != 0 ? (static_cast<float>(c.x + (fx > 0 ? 1 : 0)) - s.fromX) / fx : infinity;
        const float ty = fy != 0 ? (static_cast<float>(c.y + (fy > 0 ? 1 : 0)) - s.fromY) / fy : infinity;
        const float next = std::min(tx, ty);
        // NaN or no boundary ahead ends the walk as well.
        if (!(t1 >= next)) return;
        // When both borders are met at once, both lines apply and the walk goes diagonally through
        // the corner.
        if (tx <= ty) c.x += fx > 0 ? 1 : -1;
        if (tx >= ty) c.y += fy > 0 ? 1 : -1;
        t = next;
    }
}

// Harms at most one victim in the cell. A ground unit ends the search, while a structure is just
// remembered, so a unit standing there takes precedence over a building.
void Game::sonicWaveHit(int shooter, Float2 point, int damage, float subtick) {
    const Cell c = cellOf(point);
    if (!isInMap(c)) return;
    int victim = -1;
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        if (!e.isAlive() || !e.isFree()) continue;
        if (e.isStructure) {
            if (!isSlab(e) && e.type != Wall && footprintDistance(c, e) == 0) victim = static_cast<int>(i);
            continue;
        }
        if (isAircraftType(e.type)) continue;
        const Float2 o = e.drawOffset(subtick);
        const Cell drawn = cellOf({static_cast<float>(e.x) + 0.5f + o.x, static_cast<float>(e.y) + 0.5f + o.y});
        if (drawn != c) continue;
        // An ultra tank rides its own wave out; so does the shooter.
        if (e.type == UltraTank || static_cast<int>(i) == shooter) return;
        victim = static_cast<int>(i);
        break;
    }
    if (victim < 0) return;
    const bool visible = isCellRevealed(c);
    // The added 1 makes even a weak wave count: 60 gives 16, and 3 gives 1.
    if (damageEntity(shooter, victim, damage / 4 + 1, visible))
        shots.push_back(killEffectRecord(point, point, shooter, victim, visible, serial));
}

// The unit is used up whatever happens. A building below a quarter of its strength changes hands,
// unless a saboteur enters; otherwise it takes damage.
void Game::infantryEntersStructure(int unit, int structure) {
    if (!isValidEntity(unit) || !isValidEntity(structure)) return;
    const bool vis = isCellRevealed(entities[static_cast<size_t>(structure)].cell());
    const bool saboteur = entities[static_cast<size_t>(unit)].type == Saboteur;
    // Called last on both paths, because the unit's house and hit points are still needed to work
    // out the result.
    auto consume = [&]() {
        Entity& u = entities[static_cast<size_t>(unit)];
        u.hp = 0;
        u.target = -1;
        u.forceCapture = false;
        if (selected == unit) selected = -1;
    };
    {
        const Entity& s = entities[static_cast<size_t>(structure)];
        // Integer quarter: with a maxHp of 1000 a building at 249 is taken and one at 250 is
        // damaged.
        if (!saboteur && s.hp < statsOf(s).maxHp / 4) {
            const int oldHouse = s.house;
            const int newHouse = entities[static_cast<size_t>(unit)].house;
            wakeHouseAi(oldHouse);
            if (palaceTargeting == structure) palaceTargeting = -1;
            if (selected == structure) selected = -1;
            Entity& taken = entities[static_cast<size_t>(structure)];
            taken.house = newHouse;
            enemyIndexDirty = true;
            if (oldHouse == playerHouse && (taken.type == Refinery || taken.type == Silo))
                credits = std::min(credits, storageCapacity());
            taken.job = ProductionJob{};
            taken.repairing = false;
            taken.repairAccumulator = 0;
            taken.lastItem = -1;
            taken.aiQueuedItem = -1;
            taken.target = -1;
            // For a refinery, -1 means that its free harvester is settled, so periodicUpkeep does
            // not hand one to a computer house that captured it.
            taken.readyTick = taken.type == Refinery ? -1 : 0;
            const bool ownerIsPlayer = newHouse == playerHouse;
            for (Entity& other : entities) {
                // The new owner's side stops attacking what it now holds. Computer houses count as
                // one side here as well.
                if (other.target == structure && (other.house == playerHouse) == ownerIsPlayer) {
                    other.destX = other.x;
                    other.destY = other.y;
                    other.target = -1;
                    other.forceCapture = false;
                    other.moveOrdered = false;
                    other.barrel = 0;
                }
                if (!other.isStructure && other.type == Harvester && other.refinery == structure &&
                    other.house != newHouse)
                    other.refinery = -1;
            }
            revealAround(entities[static_cast<size_t>(structure)]);
            if (vis) soundRequest = 8;
            consume();
            return;
        }
    }
    const Entity& u = entities[static_cast<size_t>(unit)];
    const Entity& s = entities[static_cast<size_t>(structure)];
    // Ordinary infantry takes at most half of what is left: 45 hit points against 400 deal 90,
    // while 60 against 100 deal 50.
    const int damage = saboteur ? 500 : std::min(s.hp / 2, 2 * u.hp);
    const Float2 from{static_cast<float>(u.x) + 0.5f, static_cast<float>(u.y) + 0.5f};
    const bool killed = damageEntity(unit, structure, damage, vis);
    Shot blast =
        killEffectRecord(from, killed ? footprintCentre(*this, entities[static_cast<size_t>(structure)]) : from, unit,
                         structure, vis, serial);
    blast.damage = damage;
    blast.killEffect = killed;
    blast.delayed = true;
    shots.push_back(blast);
    if (vis && !killed) soundRequest = 7;
    consume();
}

void Game::addCraterMark(Float2 point, int size, bool scorch) {
    const Cell c = cellOf(point);
    if (!isInMap(c) || isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))])) return;
    // Buildings and walls keep the ground beneath them unmarked; slabs are handled separately
    // below.
    const bool built = std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
        return e.isStructure && !isSlab(e) && e.isAlive() && e.isFree() && footprintDistance(c, e) == 0;
    });
    if (built) return;
    CellMark& mark = marks[static_cast<size_t>(cellIndex(c))];
    const int slab = slabAt(c);
    if (slab >= 0 || mark.kind == BrokenPaving) {
        // Paving only breaks under a scorching blast the player can see.
        if (!scorch || !isCellRevealed(c)) return;
        if (slab >= 0) {
            entities[static_cast<size_t>(slab)].hp = 0;
            mark = CellMark{0, 0, BrokenPaving, 0, tick};
        } else if (mark.a < 3) {
            // Broken paving worsens step by step up to stage 3, and its one-bit variant is drawn
            // just once, on leaving stage 0.
            if (mark.a == 0) mark.b = static_cast<uint8_t>(Rng24::nextByte(rng) & 1);
            ++mark.a;
            mark.tick = tick;
        }
        return;
    }
    // The value is discarded but the shared random state moves on, so removing the line would
    // change later draws.
    if (mark.kind == NoMark && isCellRevealed(c)) Rng24::nextByte(rng);
    // Sizes are stored as the kind, so the two compare directly: a smaller blast leaves a larger
    // crater alone, and an equal one moves it to the new point.
    if (size < mark.kind) return;
    const bool wasCrater = mark.kind >= SmallCrater && mark.kind <= LargeCrater;
    // Hitting an existing crater again keeps its first tick.
    const int keptTick = wasCrater ? mark.tick : tick;
    // The place within the cell, scaled to a byte: 0.5 becomes 127.
    mark.a = static_cast<uint8_t>((point.x - static_cast<float>(c.x)) * 255.0f);
    mark.b = static_cast<uint8_t>((point.y - static_cast<float>(c.y)) * 255.0f);
    mark.kind = static_cast<uint8_t>(size);
    mark.hits = 0;
    mark.tick = keptTick;
}

}  // namespace zerl
