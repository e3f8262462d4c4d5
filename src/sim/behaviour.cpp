/*
 * Runs the behaviour of units and structures, one entity and one tick at a time. updateEntity is a
 * chain of stages in order of priority: death, transport, docking and repair, the step under way,
 * special unit types, following, move orders, and finally the search for a target. A stage that
 * claims the tick returns, so later stages can rely on what earlier ones have ruled out. Targets
 * found along the way go to engageTarget, which captures, chases or fires, and clearTarget ends an
 * engagement and its order. Calls that may append entities invalidate references, so these are
 * taken again by index.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/game.h"
#include "sim/targeting.h"

namespace zerl {

namespace {

// The remainder of a negative number is negative in C++, so 256 is added before the second one:
// -10 becomes 246.
int wrap256(int v) { return ((v % 256) + 256) % 256; }
// Maps a difference to -128..127, so 200 becomes -56. Exactly half a turn comes out as -128, and
// callers that care about the direction must treat it apart.
int signed8(int v) { return wrap256(v + 128) - 128; }

bool isTurret(const Entity& e) { return e.isStructure && (e.type == GunTurret || e.type == RocketTurret); }
bool isTank(const Entity& e) { return !e.isStructure && (e.type == Tank || e.type == HeavyTank); }
bool isSlab(const Entity& e) { return e.isStructure && (e.type == Slab || e.type == Slab2x2); }

// Unit types that turn to guard when an order ends: 2..15 but the saboteur.
bool isGuardingType(int type) { return type >= InfantrySquad && type <= Jeep && type != Saboteur; }

Float2 cornerOf(const Entity& e) { return {static_cast<float>(e.x), static_cast<float>(e.y)}; }

// Turns a facing toward a wanted one by at most a step, the shorter way.
int turnToward(int facing, int wanted, int step) {
    // Clamping the signed error stops exactly on the wanted facing. From 250 to 6 with step 8 the
    // error is 12, so the facing becomes 2 and then 6. Exactly opposite facings turn
    // counterclockwise.
    return wrap256(facing + std::clamp(signed8(wanted - facing), -step, step));
}

// The nearest eighth of the direction of a cell difference, 0 north.
int eighthToward(int dx, int dy) {
    // The swapped arguments and the negated dy put 0 at north and make angles grow clockwise. A
    // difference of (3, -1) is about 72 degrees, or 1.59 eighths, which rounds to 2 and returns
    // 64.
    const double angle = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
    const int eighth = static_cast<int>(std::lround(angle / (2.0 * std::numbers::pi) * 8.0));
    return wrap256(eighth * 32);
}

// A live repair facility of the unit's house that nobody is bound for or docked in.
int freeRepairFacility(const Game& game, const Entity& unit) {
    // Returns the first match in entity order, not the nearest, or -1. A facility counts as taken
    // as soon as one live entity names it, even if that entity is still on its way.
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& f = game.entities[i];
        if (!f.isStructure || f.type != RepairFacility || !f.isAlive() || f.house != unit.house) continue;
        const int index = static_cast<int>(i);
        const bool taken = std::any_of(game.entities.begin(), game.entities.end(), [&](const Entity& o) {
            return o.isAlive() && (o.repairFacility == index || o.dockedIn == index);
        });
        if (!taken) return index;
    }
    return -1;
}

// The nearest entity of the other side the seeker may take, within limit
// cells; a unit wins over a structure at equal distance.
int nearestTarget(Game& game, int index, int limit) {
    const Entity& e = game.entities[static_cast<size_t>(index)];
    const bool player = e.house == game.playerHouse;
    const bool turret = isTurret(e);
    // Structures get -1, so none of the rules for unit types below can match them.
    const int seekerType = e.isStructure ? -1 : e.type;
    const bool takesFlyers = turret || (seekerType == Launcher && (!player || game.reveal));
    // The player's seekers share one list of enemies, rebuilt only when marked dirty. It can hold
    // entities that have died since, which is why each candidate's state is checked again.
    if (player && game.enemyIndexDirty) {
        game.enemyIndex.clear();
        for (size_t i = 0; i < game.entities.size(); ++i) {
            const Entity& o = game.entities[i];
            if (o.isAlive() && o.house != game.playerHouse) game.enemyIndex.push_back(static_cast<int32_t>(i));
        }
        game.enemyIndexDirty = false;
    }
    const Float2 from = cornerOf(e);
    int best = -1;
    int bestDistance = 0;
    bool bestIsStructure = false;
    auto consider = [&](int i) {
        const Entity& c = game.entities[static_cast<size_t>(i)];
        if (!c.isAlive() || !c.isFree() || isSlab(c) || (c.isStructure && c.type == Wall)) return;
        if (!c.isStructure && (c.type == Carryall || c.type == Unit26)) return;
        // Saboteurs go for structures only; a unit as target would be dropped again by
        // engageTarget.
        if (seekerType == Saboteur && !c.isStructure) return;
        if (seekerType == Deviator && !c.isStructure && (c.type < InfantrySquad || c.type > Jeep)) return;
        const bool flyer = !c.isStructure && c.type == Ornithopter;
        if (flyer && !takesFlyers) return;
        if (turret && !c.isStructure && e.turretShotKind(c) < 0) return;
        // The player's seekers need to see a target, except that turrets may pick up flyers
        // unseen.
        if (player && !(turret && flyer) && !game.isVisible(c)) return;
        // Turrets measure from their cell to the target's footprint, other seekers from their
        // corner point. The limit is inclusive.
        const int d = turret ? game.footprintDistance(e.cell(), c) : game.distanceToEntity(from, c);
        if (d > limit) return;
        // Among equals of the same kind the one considered first stays, so the result depends on
        // entity order and is repeatable.
        if (best < 0 || d < bestDistance || (d == bestDistance && bestIsStructure && !c.isStructure)) {
            best = i;
            bestDistance = d;
            bestIsStructure = c.isStructure;
        }
    };
    if (player) {
        for (const int32_t i : game.enemyIndex) {
            if (game.isValidEntity(i)) consider(i);
        }
    } else {
        for (size_t i = 0; i < game.entities.size(); ++i) {
            // A computer house looks at the player's entities alone, so computer houses don't pick
            // each other here.
            if (game.entities[i].house == game.playerHouse) consider(static_cast<int>(i));
        }
    }
    return best;
}

// Capture, chase or fire at the entity's target.
void engageTarget(Game& game, int index, int range, bool autonomous) {
    // Expects a valid target index; the caller has dropped targets that are dead or not free.
    Entity& e = game.entities[static_cast<size_t>(index)];
    const int target = e.target;
    const Entity& t = game.entities[static_cast<size_t>(target)];
    if (!e.isStructure && isInfantryType(e.type) && t.isStructure) {
        // Integer division sets the mark: with 400 maximum hit points a structure is weak below
        // 100. This applies to the player's infantry only; otherwise the order itself must force
        // the capture.
        const bool weak = e.house == game.playerHouse && t.hp < game.statsOf(t).maxHp / 4;
        const bool captures = isCapturableType(t.type) && e.moveOrdered && (e.forceCapture || weak);
        if (e.type == Saboteur || captures) {
            if (game.footprintDistance(e.cell(), t) <= 1) {
                game.infantryEntersStructure(index, target);
            } else if (!game.stepTowards(e, t.cell(), 1, false)) {
                e.target = -1;
                e.moveOrdered = false;
                e.forceCapture = false;
            }
            // Returns even while still walking, so infantry on its way into a structure doesn't
            // also shoot at it.
            return;
        }
    }
    if (!e.isStructure && e.type == Saboteur && !t.isStructure) {
        e.target = -1;
        e.moveOrdered = false;
        return;
    }

    const int distance = game.distanceToEntity(cornerOf(e), t);
    // For turrets the shot kind decides the reach, and a negative kind means nothing can be fired
    // at this target. Range is not consulted.
    const bool outOfReach = isTurret(e) ? e.turretShotKind(t) < 0 : distance > range;
    if (outOfReach) {
        // A unit leaves its place for an order, or on its own account outside Guard mode. Holding
        // units never chase, and a sandworm is followed only on an order.
        bool chases = !e.isStructure && !e.holding && (e.moveOrdered || (autonomous && e.mode != Guard));
        if (!t.isStructure && t.type == Sandworm && !e.moveOrdered) chases = false;
        // Without a chase or a possible step the target is released, so the next search can choose
        // one that is in reach.
        if (!chases || !game.stepTowards(e, t.cell(), range, false)) game.clearTarget(e);
        return;
    }
    if (isTurret(e)) {
        if (e.turretAimTicks != 0) return;
        const ItemStats& stats = game.statsOf(t);
        const Float2 o = t.drawOffset(0);
        // The turret's position below is its corner, so the target's centre is taken half a cell
        // short as well. At x 10 and width 3 this gives 2816 instead of 2944, and the half cells
        // cancel out.
        const int cx = static_cast<int>((static_cast<float>(t.x) + o.x) * 256.0f) + (stats.width - 1) * 128;
        const int cy = static_cast<int>((static_cast<float>(t.y) + o.y) * 256.0f) + (stats.height - 1) * 128;
        // Rounds to the nearest eighth of a turn: 50 becomes 64, and 250 becomes 266, which the
        // mask wraps to 0.
        const int wanted = (headingTo(cx - e.x * 256, cy - e.y * 256) + 16) & 0xE0;
        if (e.facing != wanted) {
            // An eighth of a turn at a time, clockwise when exactly opposite.
            const int error = signed8(wanted - e.facing);
            // updateEntity counts this down, and until it is zero the early return above prevents
            // another turn.
            e.turretAimTicks = 22;
            e.facing = wrap256(e.facing + (error < 0 && error != -128 ? -32 : 32));
        }
    }
    // Tanks are excluded; this function chases for them but never fires their gun.
    if (!isTank(e) && e.reload == 0) game.fireWeapon(index, target, distance);
}

}  // namespace

// Ends an engagement together with its order. The old target and moveOrdered are read first and
// reset at the end, so the resets must stay below the branch.
void Game::clearTarget(Entity& e) {
    if (!e.isStructure && isGuardingType(e.type)) {
        if (e.moveOrdered) {
            const bool lostVehicle = isValidEntity(e.target) && !entities[static_cast<size_t>(e.target)].isStructure &&
                                     ((entities[static_cast<size_t>(e.target)].type >= Launcher &&
                                       entities[static_cast<size_t>(e.target)].type <= HeavyTank) ||
                                      entities[static_cast<size_t>(e.target)].type == UltraTank);
            // After an order the unit guards where it stands, which is why its own cell becomes
            // the destination. The pause is longer if the target was a vehicle.
            e.mode = Guard;
            e.guardScan = 0;
            e.wait = lostVehicle ? 6 : 4;
            e.destX = e.x;
            e.destY = e.y;
        } else if (e.house != playerHouse && e.mode == Hunt) {
            // A computer hunter pauses, since updateEntity doesn't search for hunters while wait
            // is above zero.
            e.wait = 24;
        }
    }
    e.target = -1;
    e.forceCapture = false;
    e.moveOrdered = false;
    e.barrel = 0;
    e.aimTicks = 0;
}

void Game::aiStructurePass(int frames, bool every60, bool every30) {
    // Palaces may bring out units, so entities are named by index.
    const size_t count = entities.size();
    // The count is fixed beforehand, so entities added during the pass are not visited until the
    // next one.
    for (size_t i = 0; i < count && i < entities.size(); ++i) {
        if (!entities[i].isStructure || !entities[i].isAlive()) continue;
        const int type = entities[i].type;
        const int house = entities[i].house;
        const bool computer = house != playerHouse;
        if (every30 && computer &&
            (type == Factory || type == UpgradedFactory || type == HighTechFactory || type == TrooperBarracks ||
             type == Barracks)) {
            aiProductionStep(entities[i]);
        }
        if (type == GunTurret || type == RocketTurret) {
            Entity& turret = entities[i];
            stepRandomWander(rng, turret.facing, turret.wait, turret.target >= 0 || turret.turretAimTicks != 0, frames);
        }
        if (every60 && computer && type == Palace && tick >= entities[i].readyTick && house >= 0 &&
            house < houseCount && houses[static_cast<size_t>(house)].unitLimit != 0 &&
            houses[static_cast<size_t>(house)].firstContactTick >= 0) {
            const int yard = playerConstructionYard();
            // Without a construction yard to aim at nothing is fired, and no random number is
            // drawn either.
            if (yard < 0) continue;
            // The number drawn is discarded, but it advances the generator that turrets and
            // aircraft share. Removing the draw would change all random results after it.
            if (house == Morvathen || house == Emperor) Rng24::nextByte(rng);
            firePalace(static_cast<int>(i), entities[static_cast<size_t>(yard)].cell());
        }
    }
}

void Game::updateEntity(int index) {
    if (!isValidEntity(index)) return;
    const size_t at = static_cast<size_t>(index);
    // Entities may be appended below (deployment, blasts); the reference is
    // taken afresh after every such call.
    Entity* e = &entities[at];
    auto refresh = [&] { e = &entities[at]; };

    if (!e->isAlive()) {
        // A dead entity keeps its deathTick for 239 ticks. Setting it to -1 makes this happen
        // once.
        if (e->deathTick >= 0 && tick - e->deathTick > 239) e->deathTick = -1;
        return;
    }
    // The test for zero comes first, so an entity that isn't converted is never counted below
    // zero. On reaching zero it goes back to the house stored in convertedFrom.
    if (e->conversionTicks != 0 && --e->conversionTicks == 0) changeOwner(index, e->convertedFrom);
    if (e->carried || e->awaitingTransport) return;

    if (!e->isStructure && e->type == Carryall && !e->moveOrdered && !e->holding && e->stepCountdown == 0) {
        if (e->wait >= 1) {
            --e->wait;
            return;
        }
        // An idle carryall circles over its home cell.
        if (e->flightMode < 0) {
            const FinePos centre{e->x * 256 + 128, e->y * 256 + 128};
            e->flightPos = e->flightPrevPos = e->flightLegEnd = centre;
            // The place where the carryall first takes to idle flight becomes the centre it
            // circles.
            e->destX = e->x;
            e->destY = e->y;
            e->flightHeading = e->flightPrevHeading = e->flightDesiredHeading = e->flightMode = e->facing;
            e->flightTimer = e->flightCounter = e->flightLegSteps = 0;
        }
        const FinePos centre{e->destX * 256 + 128, e->destY * 256 + 128};
        if (e->flightTimer == 0) {
            bool circle = e->flightCounter != 0;
            if (!circle) {
                // Beyond 10 cells it heads for home for 28 ticks and then checks again. Nearer
                // than that it starts a round of three turns.
                if (octagonalDistance(e->flightPos.x - centre.x, e->flightPos.y - centre.y) > 2560) {
                    e->flightDesiredHeading = headingTo(centre.x - e->flightPos.x, centre.y - e->flightPos.y);
                    e->flightTimer = 28;
                } else {
                    e->flightMode = e->flightHeading;
                    e->flightCounter = 3;
                    circle = true;
                }
            }
            if (circle) {
                e->flightTimer = 12;
                e->flightMode = (e->flightMode + 10) & 255;
                e->flightDesiredHeading = e->flightMode;
            }
        }
        const bool circling = e->flightCounter != 0;
        stepAircraft(*e, mapSize, rng, circling ? 9 : 12, circling ? 108 : 134, 15);
        // The counter drops each time the timer ends. A round is therefore three turns of 10
        // headings, 12 ticks each, and after those 36 ticks the distance home is checked again.
        if (--e->flightTimer == 0 && e->flightCounter != 0) --e->flightCounter;
        const Cell old = e->cell();
        e->facing = e->flightHeading;
        e->x = e->flightPos.x >> 8;
        e->y = e->flightPos.y >> 8;
        e->prevX = old.x;
        e->prevY = old.y;
        if (e->cell() != old) revealAround(*e);
        return;
    }

    // A computer house wakes when one of its units first stands on an explored cell;
    // firstContactTick below zero means this hasn't happened yet.
    if (!e->isStructure && e->type >= InfantrySquad && e->type <= Jeep && e->house != playerHouse && e->house >= 0 &&
        e->house < houseCount && houses[static_cast<size_t>(e->house)].firstContactTick < 0 && isExplored(e->cell())) {
        wakeHouseAi(e->house);
        refresh();
    }
    if (!e->isStructure && e->stepCountdown > 0 &&
        ((e->type >= Launcher && e->type <= UltraTank) || e->type == Harvester || e->type == MobileBase)) {
        crushPass(index);
        refresh();
    }

    if (e->specialCountdown != 0) {
        // A step under way is finished before the countdown starts to run, and meanwhile the
        // entity does nothing else.
        if (e->stepCountdown > 0) {
            --e->stepCountdown;
        } else if (--e->specialCountdown == 0) {
            endSpecialCountdown(index);
        }
        return;
    }

    if (e->dockedIn >= 0) {
        const bool hostGone = !isValidEntity(e->dockedIn) || !entities[static_cast<size_t>(e->dockedIn)].isAlive() ||
                              entities[static_cast<size_t>(e->dockedIn)].house != e->house;
        // Only a repair or a harvester's unloading justifies staying docked. If the reason or the
        // host is gone, or the host has changed house, the entity is released and all its docking
        // state is cleared.
        const bool forRepair = e->repairFacility == e->dockedIn;
        const bool unloading = !e->isStructure && e->type == Harvester && e->returning;
        if (hostGone || (!forRepair && !unloading)) {
            e->repairFacility = -1;
            e->refinery = -1;
            e->repairing = false;
            undockEntity(index);
            return;
        }
    }

    if (e->repairFacility >= 0) {
        const int facility = e->repairFacility;
        if (!isValidEntity(facility) || !entities[static_cast<size_t>(facility)].isAlive() ||
            entities[static_cast<size_t>(facility)].house != e->house) {
            e->repairFacility = -1;
            e->repairing = false;
        } else {
            if (e->stepCountdown > 0) {
                // At 2 or more the unit is still between cells. At 1 the count becomes 0 and the
                // code goes on, so the unit acts in the same tick in which its step ends.
                const int left = e->stepCountdown--;
                if (left >= 2) return;
            }
            const Entity& f = entities[static_cast<size_t>(facility)];
            if (footprintDistance(e->cell(), f) > 1) {
                // If the way is blocked, transport is requested instead. The repair order stays,
                // so walking is tried again on the next tick.
                if (!stepTowards(*e, f.cell(), 1, false)) {
                    requestTransport(index, facility, FlyToPickup);
                    refresh();
                }
            } else if (!e->repairing) {
                // If docking fails nothing is changed, and the next tick tries again. Repair state
                // is set up only once the unit is inside.
                if (!dockEntity(index, facility)) return;
                refresh();
                e->repairStartHp = e->hp;
                e->repairAccumulator = 0;
                e->repairing = true;
            }
        }
    }

    if (e->repairing) {
        const bool computerStructure = e->isStructure && e->house != playerHouse;
        const int threshold = computerStructure ? 28 : 25;
        const ItemStats& stats = statsOf(*e);
        // The surplus is carried over. With threshold 25 the first payment comes after 13 ticks at
        // 26, leaving 1, and the next after 12 more; a computer's structure pays every 14 ticks.
        e->repairAccumulator += 2;
        if (e->repairAccumulator >= threshold) {
            int price = 0;
            if (!e->isStructure) {
                price = std::max(stats.cost / 120, 1);
            } else if (e->type != Palace) {
                // Price of one repair step, in fixed point with 256 to the credit. A cost of 400
                // with 400 maximum hit points gives 5 per point, and (2000 + 80) / 256 makes 8.
                // Zero maximum hit points avoid the division, and a Palace keeps the price 0.
                const int64_t perHp = stats.maxHp == 0 ? 65535 : 2048 / stats.maxHp;
                price = static_cast<int>(std::min<int64_t>(65535, (stats.cost * perHp + 80) / 256));
            }
            const bool player = e->house == playerHouse;
            int noCredits = 0;  // a house without a record pays from nothing
            const bool hasRecord = e->house >= 0 && e->house < houseCount;
            int& purse = player ? credits : hasRecord ? houses[static_cast<size_t>(e->house)].credits : noCredits;
            if (purse < price) {
                // A computer's structure stops repairing when money runs out. Others keep their
                // place, and 23 plus 2 reaches the threshold of 25 on the next tick.
                if (computerStructure) {
                    e->repairing = false;
                    e->repairAccumulator = 0;
                } else {
                    e->repairAccumulator = 23;  // try again next tick
                }
            } else {
                e->repairAccumulator -= threshold;
                int gain;
                if (e->isStructure) {
                    gain = player ? 14 : mission < 4 ? 6 : 8;
                } else {
                    // Units gain more per step the faster they are built. The inner bound avoids
                    // dividing by zero, the outer one ensures progress.
                    gain = std::max(2 * stats.maxHp / std::max(stats.buildTime, 1), 1);
                }
                e->hp = std::min(e->hp + gain, stats.maxHp);
                purse -= price;
            }
        }
        // Runs on each tick of a repair, not just after a payment, so an entity that is already
        // whole is released without paying.
        if (e->hp >= stats.maxHp && e->repairing) {
            e->repairing = false;
            e->repairFacility = -1;
            if (e->dockedIn >= 0) {
                undockEntity(index);
                return;
            }
        }
    }
    // A unit bound for a facility or being repaired there takes no part in fighting or other
    // orders.
    if (e->repairFacility >= 0) return;

    // Reloading stands still while a shot is pending.
    if (e->reload > 0 && !e->firePending) --e->reload;
    if (e->stepCountdown > 0) {
        const int left = e->stepCountdown--;
        if (left >= 2) return;
    }

    if (!e->isStructure) {
        if (e->type == Sandworm) {
            // An ambushing sandworm stays idle until it has a target.
            if (!(e->mode == Ambush && e->target < 0)) updateSandworm(index);
            return;
        }
        if (e->type == Ornithopter) {
            updateOrnithopter(index);
            return;
        }
        if (isGroundUnitType(e->type) && isInMap(e->cell()) &&
            terrain[static_cast<size_t>(cellIndex(e->cell()))] == spiceBloomTerrain && triggerSpiceBloom(e->cell())) {
            refresh();
            const Cell cell = e->cell();
            const bool visible = isCellRevealed(cell);
            // Driving onto a bloom costs the unit all its remaining hit points, with itself as the
            // source. Cell and visibility are copied beforehand, so the burst doesn't depend on
            // the unit after the damage.
            damageEntity(index, index, e->hp, visible);
            Shot burst;
            burst.fromX = burst.toX = static_cast<float>(cell.x) + 0.5f;
            burst.fromY = burst.toY = static_cast<float>(cell.y) + 0.5f;
            burst.shooter = burst.target = index;
            burst.visible = visible;
            burst.serial = serial;
            shots.push_back(burst);
            return;
        }
    } else {
        if (!isTurret(*e)) return;
        if (e->turretAimTicks > 0) --e->turretAimTicks;
        if (isValidEntity(e->target)) {
            const Entity& t = entities[static_cast<size_t>(e->target)];
            // Keeps to the rule of nearestTarget, which never offers these types, for targets that
            // were set in another way.
            if (!t.isStructure && (t.type == Carryall || t.type == Unit26)) clearTarget(*e);
        }
    }

    if (!e->isStructure && e->leader >= 0) {
        e->target = -1;
        e->aimTicks = 0;
        e->barrel = 0;
        if (!isValidEntity(e->leader) || e->leader == index || !entities[static_cast<size_t>(e->leader)].isAlive()) {
            // With the leader lost, the code goes on and the unit behaves normally in this same
            // tick.
            e->leader = -1;
        } else {
            const Entity& leader = entities[static_cast<size_t>(e->leader)];
            if (!leader.isFree()) return;
            if (leader.cell() != e->cell()) {
                const int wanted = eighthToward(leader.x - e->x, leader.y - e->y);
                e->facing = turnToward(e->facing, wanted, 8);
                // A follower steps only when more than a cell behind and fully turned. Adding the
                // index to the tick spreads the followers' steps over four ticks.
                if (chebyshevDistance(leader.cell(), e->cell()) > 1 && e->facing == wanted && (tick + index) % 4 == 0)
                    stepTowards(*e, leader.cell(), 1, false);
            }
            return;
        }
    }

    if (e->target >= 0) {
        const bool gone = !isValidEntity(e->target) || !entities[static_cast<size_t>(e->target)].isAlive() ||
                          !entities[static_cast<size_t>(e->target)].isFree();
        if (gone) {
            // Heavy guns wait for the wreck to finish burning.
            const bool waitsForWreck =
                !e->isStructure && e->type >= Launcher && e->type <= UltraTank && e->type != Devastator;
            if (waitsForWreck && isValidEntity(e->target) && entities[static_cast<size_t>(e->target)].wreckCounter != 0)
                return;
            clearTarget(*e);
        }
    }

    if (!e->isStructure && e->type == Harvester && e->moveOrdered && e->target >= 0) {
        const Entity& prey = entities[static_cast<size_t>(e->target)];
        const bool open =
            isCellRevealed(prey.cell()) && !isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(prey.cell()))]);
        // A harvester ordered at a target drives over it, with its destination following the prey.
        // If that isn't possible the order lapses, and it goes back to harvesting below.
        if (canCrush(*e, prey) && open) {
            e->destX = prey.x;
            e->destY = prey.y;
            stepTowards(*e, prey.cell(), 0, false);
            return;
        }
        e->target = -1;
        e->moveOrdered = false;
    }

    if (!e->isStructure && e->moveOrdered && e->target < 0) {
        const ItemStats& stats = statsOf(*e);
        const Cell dest = e->destination();
        const bool atBloom = stats.damage != 0 && e->type != Saboteur && isCellRevealed(dest) &&
                             terrain[static_cast<size_t>(cellIndex(dest))] == spiceBloomTerrain &&
                             chebyshevDistance(dest, e->cell()) <= stats.range;
        if (atBloom) {
            // A bloom in reach is shot open rather than driven onto.
            if (e->reload != 0) return;
            const int heading = headingTo((dest.x - e->x) * 256, (dest.y - e->y) * 256);
            if (isTank(*e)) {
                // A tank sets the wanted turret facing and waits until the turret has come round;
                // other units face the bloom at once, in eighths of a turn.
                e->turretTargetFacing = heading;
                if (e->turretFacing != heading) return;
            } else {
                e->facing = (heading + 16) & 0xE0;
            }
            if (!canLaunchShot()) return;
            const int kind = stats.shotKind == static_cast<uint32_t>(Missile) ? Missile : Shell;
            Shot shot;
            shot.fromX = static_cast<float>(e->x) + 0.5f;
            shot.fromY = static_cast<float>(e->y) + 0.5f;
            shot.toX = static_cast<float>(dest.x) + 0.5f;
            shot.toY = static_cast<float>(dest.y) + 0.5f;
            // No entity is aimed at, so the shooter stands in as the target and the flight is
            // given by the coordinates.
            shot.shooter = shot.target = index;
            shot.facing = e->turretFacing >= 0 ? e->turretFacing : e->facing;
            shot.duration = 4 * chebyshevDistance(dest, e->cell());
            shot.visible = true;
            shot.kind = kind;
            shot.serial = serial;
            shots.push_back(shot);
            e->moveOrdered = false;
            e->lastShotTick = tick;
            // Three times the usual reload but at least 8: a value of 2 gives 8, a value of 3
            // gives 9.
            e->reload = 3 * stats.reload < 9 ? 8 : 3 * stats.reload;
            soundEvents.weaponCues |= weaponSoundBits(e->type, kind);
            return;
        }
        if (stepTowards(*e, dest, 0, false)) return;
        if (airliftIfUnreachable(index, false)) return;
        refresh();
        const int blocker = entityAt(dest, false);
        if (blocker >= 0 && blocker != index) {
            const Entity& b = entities[static_cast<size_t>(blocker)];
            // The destination is held by a unit of the same house that is itself ordered
            // elsewhere. The order is kept, as the cell should come free.
            if (!b.isStructure && b.house == e->house && b.moveOrdered && b.destination() != dest) return;
        }
        e->moveOrdered = false;
        if (e->house == playerHouse && isGuardingType(e->type)) {
            e->mode = Guard;
            e->guardScan = 0;
            e->wait = 0;
        }
    }

    if (!e->isStructure && e->type == Harvester && e->leader < 0) {
        updateHarvester(*e);
        return;
    }

    const int range = isTurret(*e) ? (e->type == RocketTurret ? 8 : 5) : statsOf(*e).range;
    // Unarmed units are finished here. Saboteurs pass whatever their range, because they act by
    // entering structures.
    if (!e->isStructure && range <= 0 && e->type != Saboteur) return;

    const bool autonomous = !e->isStructure && (e->house != playerHouse || (e->sodrin && !e->holding && e->leader < 0));
    const bool areaGuard = autonomous && e->mode == AreaGuard;
    const bool hunter = autonomous && e->mode == Hunt && !e->moveOrdered && e->type != Saboteur && !e->sodrin;
    bool searched = false;
    if (areaGuard || hunter) {
        if (e->wait > 0) return;
        // Twice the range, measured from the guarded cell and not from the unit, limits how far a
        // guard can be drawn away.
        if (areaGuard && isValidEntity(e->target) &&
            footprintDistance(e->destination(), entities[static_cast<size_t>(e->target)]) > 2 * range)
            clearTarget(*e);
        // Each entity searches on one tick in nine, staggered by index, so the cost of searching
        // is spread out.
        if (e->target < 0 && (tick + index) % 9 == 0) e->target = findTarget(*e, areaGuard ? 2 : 0);
        searched = true;
    } else if (autonomous && e->mode == Ambush && !e->moveOrdered && e->target < 0) {
        return;
    } else if (!e->isStructure && e->mode == Guard && e->type != Saboteur && !e->moveOrdered) {
        if (e->wait > 0) return;
        const ItemStats& stats = statsOf(*e);
        // Doubling the hit points avoids rounding: 49 of 99 counts as wounded, which halving 99 to
        // 49 would miss.
        const bool wounded = 2 * e->hp < stats.maxHp;
        if (wounded && e->type >= Launcher && e->type <= Jeep && e->convertedFrom < 0 && e->leader < 0 && !e->holding &&
            e->stepCountdown == 0 && (e->guardScan == 0 || (tick + index) % 9 == 0)) {
            const int facility = freeRepairFacility(*this, *e);
            // A facility alone isn't enough: an idle carryall must exist and the transport be
            // accepted. Only then is the facility recorded, so a refused unit stays free to fight.
            if (facility >= 0 && findIdleCarryall(e->house, e->cell()) >= 0 &&
                requestTransport(index, facility, FlyToPickup)) {
                refresh();
                e->repairFacility = facility;
                e->target = -1;
                return;
            }
            refresh();
        }
        if (e->target < 0) {
            if (e->desiredFacing >= 0) {
                // While a wanted facing is set, the guard turns 8 a tick and clears it on arrival.
                e->facing = turnToward(e->facing, e->desiredFacing, 8);
                if (e->facing == e->desiredFacing) e->desiredFacing = -1;
            }
            if (e->guardScan == 0) scanForTarget(*e);
            // A target found by this scan is engaged from the next tick on.
            return;
        }
        searched = true;
    }

    if (!searched && e->target < 0 && (tick + index) % 9 == 0) {
        // Turrets look out to three times their range, since engageTarget judges their reach by
        // shot kind. Hunting units search the whole map, and others no farther than they can
        // shoot.
        const int limit = isTurret(*e) ? 3 * range : (autonomous && e->mode == Hunt) ? mapSize : range;
        e->target = nearestTarget(*this, index, limit);
    }

    if (e->target >= 0) {
        engageTarget(*this, index, range, autonomous);
        return;
    }

    // With nothing to fight, an area guard walks back to its post, trying a step on one tick in
    // nine.
    if (areaGuard && e->cell() != e->destination() && (tick + index) % 9 == 0)
        stepTowards(*e, e->destination(), 0, false);
}

}  // namespace zerl
