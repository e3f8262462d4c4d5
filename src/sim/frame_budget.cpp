/*
 * Runs the battle's periodic work at a pace set by its own cost. Each pass adds the price of what
 * it did to budget, and the whole frames in budget are the current frame d, so a busy battle gets
 * fewer passes per tick. Timers hold the frame at which their work is next due, counted from the
 * start of the tick, and are moved back together with budget at its end. The passes share one
 * random generator, so the number and order of draws are part of the result.
 */
#include "sim/frame_budget.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

#include "sim/game.h"

namespace zerl {

namespace {

constexpr int frameUnit = 1000000;  // the accumulator counts millionths of a frame

bool isGuidedKind(int kind) { return kind >= PalaceMissile && kind <= SonicWave; }

bool isTankType(int type) { return type == Tank || type == HeavyTank; }

// Adds to the accumulator without overflowing it.
void addCost(int32_t& budget, int64_t cost) {
    const int64_t sum = static_cast<int64_t>(budget) + cost;
    budget = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Scales a random byte to a delay and charges 13 for each set bit in it. Span 180 gives 0 to 35,
// as (180 * 255 + 80) / 1280 = 35, and span 60 gives 0 to 12.
int randomDelay(uint32_t& rng, int span, int& cost) {
    const int v = Rng24::nextByte(rng);
    cost += 13 * std::popcount(static_cast<unsigned>(v));
    return (span * v + 80) / 1280;
}

// One entity's share of the five-frame work: harvesting, a guard's idle scan and the wake-up of an
// ambusher. It returns the cost for the caller to charge, and may set e.target, so a target read
// earlier is out of date.
int Game::periodicUnitStep(Entity& e) {
    int cost = 0;
    const bool standing = e.stepCountdown == 0;
    if (e.type == Harvester && !e.isStructure && e.isAlive() && e.harvesting && e.isFree() && standing &&
        !e.awaitingTransport) {
        if (e.wait <= 0) {
            if (isInMap(e.cell()) && spice[static_cast<size_t>(cellIndex(e.cell()))] > 0 && e.spiceLoad < 100) {
                harvestStep(e);
                cost += 35000;
            }
        } else if (--e.wait == 0 && e.spiceLoad >= 100) {
            // A full harvester leaves only when its wait runs out, and picks its refinery at that
            // moment.
            e.harvesting = false;
            e.returning = true;
            e.refinery = chooseRefinery(e);
            e.wait = 4;
        }
    }
    if (e.isStructure) return cost;

    if (e.mode == Guard && e.type >= InfantrySquad && e.type <= Jeep && e.isAlive() && e.isFree() && !e.moveOrdered &&
        e.target < 0 && standing && e.wait == 0 && e.leader < 0 && e.repairFacility < 0 && !e.holding && e.guardScan != 0) {
        // guardScan holds three phases: 0 is off, 128 to 254 count up to 255, and at 255 a random
        // countdown is drawn that ends in a scan. From 250 it takes five steps to reach 255 and
        // one more to draw.
        if (e.guardScan >= 128) {
            if (e.guardScan == 255) {
                const int d = randomDelay(rng, 180, cost);
                // A draw of 20 gives 36 steps, or 34 for the player's units. A draw of 0 gives 15
                // or 13, so the countdown never starts at 0, which would switch the scan off.
                int scan = d + 16;
                if (d == 0) scan -= 1;
                if (e.house == playerHouse) scan -= 2;
                e.guardScan = static_cast<uint8_t>(scan);
            } else {
                ++e.guardScan;
            }
        } else if (--e.guardScan == 0) {
            const int r = random(11);
            if (isInfantryType(e.type) && r > 8) {
                // The byte is thrown away, but drawing it moves the generator on; without it all
                // later random results would shift.
                Rng24::nextByte(rng);
            } else if (r <= 2) {
                const int a = Rng24::nextByte(rng);
                const int b = Rng24::nextByte(rng);
                // An even first byte turns only a tank's turret; otherwise the whole unit turns to
                // the second byte's heading.
                if (isTankType(e.type) && a % 2 == 0) {
                    e.turretTargetFacing = b;
                } else {
                    e.desiredFacing = static_cast<int16_t>(b);
                }
            }
            if (e.type != Saboteur) {
                scanForTarget(e);
                if (e.target >= 0) e.wait += 2;
            }
        }
    }

    if (e.mode == Ambush && e.house != playerHouse && e.isAlive() && e.isFree() && e.target < 0 && e.type != Harvester &&
        e.type != Ornithopter) {
        if (e.wait > 0) {
            --e.wait;
            return cost;
        }
        // ambushWaiting tells the two waits apart. The first time through, a random delay is
        // drawn, and a delay of 0 goes straight on to the check. While the ambusher's cell is
        // unexplored it waits 12 steps, draws again and checks again; once explored, it hunts.
        if (!e.ambushWaiting) {
            e.wait = randomDelay(rng, 60, cost);
            e.ambushWaiting = true;
            if (e.wait != 0) return cost;
            cost += 17800;
        }
        e.wait = 12;
        e.ambushWaiting = false;
        if (!isExplored(e.cell())) return cost + 75500;
        e.mode = Hunt;
        if (e.type == Sandworm) e.reload = 50;
        e.wait = 0;
        cost += 75500;
    }
    return cost;
}

void Game::runFrameBudget(unsigned shotCount) {
    if (!started || result != Running) return;
    // Alternating 3 and 2 frames averages 2.5 a tick, which makes 50 frames out of 20 ticks.
    const int frames = frameToggle ? 3 : 2;
    int lastRead = budget;
    for (;;) {
        lastRead = budget;
        const int d = lastRead / frameUnit;
        // A pass still runs when d equals frames. With frames = 2, a budget of 3100000 gives d = 3
        // and ends the tick, and 1100000 is carried over.
        if (d > frames) break;

        const bool due3 = d >= frameTimer3;
        // The next date counts from d, not from the old one, so periods skipped by an expensive
        // pass are not made up: a timer of 1 met at d = 4 moves to 7.
        if (due3) frameTimer3 = d + 3;
        const bool due2 = d >= frameTimer2;
        if (due2) frameTimer2 = d + 2;
        const bool due5 = d >= frameTimer5;
        if (due5) frameTimer5 = d + 5;

        int64_t passCost = 0;
        if (due5) {
            int guards = 0;
            int hunters = 0;
            for (const Entity& e : entities) {
                if (e.isStructure || e.type < InfantrySquad || e.type > Jeep || e.type == Saboteur) continue;
                if (!e.isAlive() || !e.isFree() || e.firePending || e.moveOrdered) continue;
                if (e.mode == Guard) ++guards;
                if (e.mode == Hunt) ++hunters;
            }
            int inFlight = 0;
            for (const Shot& s : shots) {
                if (isGuidedKind(s.kind) && !s.delayed && s.elapsed < s.duration) ++inFlight;
            }
            // May fall to 0 or below when many guided shots are flying; the tank charge further
            // down tests for that.
            shotSlots = 10 - inFlight;
            // The first ten guards are free. Twelve guards and three hunters cost 2 * 64000 + 3 *
            // 220000 = 788000, about four fifths of a frame.
            passCost = static_cast<int64_t>(std::max(guards - 10, 0)) * 64000 + static_cast<int64_t>(hunters) * 220000;
        }

        int pending = 0;
        if (due3 || due2 || due5) {
            for (size_t i = 0; i < entities.size(); ++i) {
                Entity& e = entities[i];
                const int index = static_cast<int>(i);
                if (due5) passCost += periodicUnitStep(e);
                // Read after the periodic step, which may have found a target.
                const Entity* target = isValidEntity(e.target) ? &entities[static_cast<size_t>(e.target)] : nullptr;
                bool targetIsOrnithopter = target != nullptr && !target->isStructure && target->type == Ornithopter;

                if (due2 && !e.isStructure && e.type == Launcher && e.moveOrdered && target != nullptr && target->isAlive() &&
                    e.aimTicks != 0 && e.wait <= 2 && e.stepCountdown == 0 && e.isAlive() && e.isFree() && !targetIsOrnithopter) {
                    // At most 8 of 256 heading steps per turn, and the mask wraps the result past
                    // 255.
                    e.facing = (e.facing + std::clamp(facingError(e), -8, 8)) & 255;
                }

                if (due5) {
                    // At 4 a draw decides the length: two times in three the counter jumps to 26
                    // and ends on the next step, otherwise it counts on from 5. Zero is the
                    // resting state.
                    if (e.wreckCounter == 4) {
                        if (Rng24::below(rng, 3) != 0) {
                            Rng24::nextByte(rng);
                            e.wreckCounter = 26;
                        } else {
                            e.wreckCounter = 5;
                        }
                    } else if (e.wreckCounter == 26) {
                        e.wreckCounter = 0;
                    } else if (e.wreckCounter != 0) {
                        ++e.wreckCounter;
                    }
                    // Area guards pause on a wait like hunters and guards, so it runs out for them too.
                    const bool waits = e.mode == Hunt || e.mode == Guard || e.mode == AreaGuard;
                    if (!e.isStructure && e.type >= InfantrySquad && e.type <= Jeep && waits && e.isAlive() && e.isFree() &&
                        !e.moveOrdered && e.wait > 0) {
                        --e.wait;
                        if (e.wait == 0 && e.mode == Guard && e.target < 0 && e.stepCountdown == 0 && e.leader < 0) {
                            scanForTarget(e);
                            // The scan may have picked a target, so the pointer and the flag taken
                            // from the old value must be read again.
                            target = isValidEntity(e.target) ? &entities[static_cast<size_t>(e.target)] : nullptr;
                            targetIsOrnithopter = target != nullptr && !target->isStructure && target->type == Ornithopter;
                        }
                    }
                }

                if (!e.firePending || !e.isAlive() || !e.isFree()) continue;
                if (e.reload > 6) {
                    if (e.aimTicks == 0) {
                        if (due3) passCost += 120000;
                    } else if (!e.isStructure && e.type == Launcher) {
                        if (due3) passCost += 120000;
                    } else {
                        if (due3) passCost += 40000;
                        if (due5) passCost += 47000;
                    }
                }
                if (due3 && e.reload > 0) --e.reload;
                // Only a unit with an order and a target keeps its aiming cycle; for the others
                // the count goes back to 0.
                if (!e.moveOrdered || e.target < 0) e.aimTicks = 0;
                ++pending;
                if (!due5) continue;

                if (!e.isStructure && e.type == Launcher && e.aimTicks != 0 && e.wait == 0 && target != nullptr &&
                    !targetIsOrnithopter && std::abs(facingError(e)) >= 8)
                    continue;  // still turning toward the target

                bool mayFire = false;
                // aimTicks is 0 without an aimed attack, 98 while the attack is being prepared,
                // and otherwise a place in a firing cycle: 1 to 36 in the short one, 37 to 97 in
                // the long one.
                const int aim = e.aimTicks;
                if (aim == 98) {
                    if (e.wait >= 1 && !e.isStructure && (e.type == Launcher || isTankType(e.type))) {
                        if (e.wait == 4 && target != nullptr && target->isAlive() && target->isFree()) {
                            // The computer side is the one to wake: the target's house if the
                            // player shoots, else the shooter's own.
                            wakeHouseAi(e.house == playerHouse ? target->house : e.house);
                        }
                        --e.wait;
                    } else {
                        e.aimTicks = !e.isStructure && isTankType(e.type) ? 41 : !e.isStructure && e.type == Devastator ? 1 : 5;
                        passCost += 500000;
                    }
                } else if (aim == 0) {
                    mayFire = true;
                } else if (aim < 98) {
                    const int cycle = aim <= 36 ? 36 : 61;
                    const int base = aim <= 36 ? 1 : 37;
                    const int o = aim - base;
                    // The unit may fire if offset 7 lies among the 17 places from o onward. At aim
                    // 5, o is 4 and (36 - 4 + 7) % 36 = 3, so it may; at 22, o is 21, the result
                    // is 22 and it may not.
                    mayFire = (cycle - o + 7) % cycle < 17;
                    // Running off the end of either cycle lands in the short one, so the long
                    // cycle is passed through once. From 92, o is 55 and the next value is 55 + 17
                    // - 61 + 1 = 12.
                    const int next = o + 17 < cycle ? o + 17 + base : o + 17 - cycle + 1;
                    e.aimTicks = static_cast<uint8_t>(next);
                    if (next > 36 && !e.isStructure && isTankType(e.type) && e.reload == 0 && shotSlots <= 0) passCost += 170000;
                }

                if (!mayFire || e.reload != 0) continue;
                // Cleared before the remaining checks, so an attempt that fails one of them is not
                // repeated until the flag is set again.
                e.firePending = false;
                if (e.aimTicks == 0 || e.stepCountdown != 0 || e.awaitingTransport || e.repairFacility >= 0) continue;
                if (target == nullptr || !target->isAlive() || !target->isFree()) continue;
                if (!e.isStructure && isTankType(e.type) && e.turretTargetFacing != e.turretFacing) continue;
                const int distance = distanceToEntity({static_cast<float>(e.x), static_cast<float>(e.y)}, *target);
                if (distance > statsOf(e).range) continue;
                const size_t shotsBefore = shots.size();
                fireWeapon(index, e.target, distance);
                // Looked up again by index, because an entity appended while firing could move the
                // storage and leave e dangling.
                Entity& shooter = entities[i];
                // Reload was 0 before the call, so 0 afterwards means nothing was fired and
                // nothing is charged.
                if (shooter.reload == 0) continue;
                passCost += 600000;
                if (shots.size() > shotsBefore && shots.back().scheduled) {
                    Shot& shot = shots.back();
                    const int e1 = frameToggle ? d : d + 1;
                    if (due3) {
                        shot.scheduled = false;
                        // At least 1, because the shot loop below passes over shots whose
                        // nextMoveFrame is 0 or less.
                        shot.steering.nextMoveFrame = std::max(e1, 1);
                    }
                    if (due2) {
                        const FinePos aimPoint{shot.steering.aimX, shot.steering.aimY};
                        steerFlight(shot.steering, e1, shot.kind, aimPoint, 0, &budget);
                        shot.steering.nextTurnFrame = e1 < 3 ? 1 : frameToggle ? d - 1 : d;
                    }
                }
            }
        }

        if (due3 || due2) {
            int advanced = 0;
            bool previousMoved = false;
            int previousSerial = 0;
            const size_t count = std::min<size_t>(shotCount, shots.size());
            for (size_t i = 0; i < count && i < shots.size(); ++i) {
                Shot& shot = shots[i];
                if (shot.steering.nextMoveFrame <= 0) {
                    previousMoved = false;
                    continue;
                }
                // Of two neighbouring shots with the same serial, the second sits out a pass in
                // which the first has moved.
                if (previousMoved && shot.serial == previousSerial) {
                    previousMoved = false;
                    continue;
                }
                const int m = shot.elapsed;
                // Turns the shot's age into frames at 2.5 a tick: m = 3 gives d + 5. For even m
                // the division drops half a frame, which the next line gives back in ticks of two
                // frames.
                int frame = d + (m * 50 - 50) / 20;
                if (m % 2 == 0 && frames == 2) ++frame;
                if (due3 && shot.scheduled) {
                    shot.steering.nextMoveFrame = frame + 3;
                    shot.scheduled = false;
                }
                // A move that is due in a pass without movement is put off by one frame, and
                // turning likewise, so both keep to their own passes.
                if (!due3 && frame >= shot.steering.nextMoveFrame) shot.steering.nextMoveFrame = frame + 1;
                if (!due2 && frame >= shot.steering.nextTurnFrame) shot.steering.nextTurnFrame = frame + 1;
                const bool moves = frame >= shot.steering.nextMoveFrame;
                const int kind = shot.kind;
                // Kind and serial are copied before advanceShot, since the reference need not hold
                // afterwards if the call changes the list of shots.
                const int serialOfShot = shot.serial;
                advanceShot(static_cast<int>(i), frame, 0, kind == PalaceMissile ? nullptr : &budget);
                if (kind != PalaceMissile) ++advanced;
                // A moving palace missile costs 8.5 frames, which ends the passes of this tick and
                // is worked off over the next ones.
                if (moves) addCost(budget, kind == PalaceMissile ? 1300000 + 7200000 : 1300000);
                previousMoved = moves;
                previousSerial = serialOfShot;
            }
            if (due3) addCost(budget, static_cast<int64_t>(std::max(advanced - 1, 0)) * 175000 + pending * 28000 + 91200);
            if (due2 && !due3) addCost(budget, 147200);
        }

        if (due5) addCost(budget, passCost + static_cast<int64_t>(pending) * 50000 + 396800 + (due3 && !due2 ? 395700 : 0));
        else addCost(budget, passCost);

        if (d >= frameTimer60) {
            frameTimer60 = d + 60;
            addCost(budget, 406200);
        }
        if (d >= frameTimer20) {
            frameTimer20 = d + 20;
            addCost(budget, 48400);
        }
        if (budgetPhase == 0) {
            const int f = static_cast<int>((static_cast<int64_t>(budget) + 446400) / frameUnit);
            if (f >= teamTimer) {
                // The next team update comes 5 to 12 frames after f. The timer is set before the
                // update, so its draw comes ahead of any that updateTeams makes.
                teamTimer = (Rng24::nextByte(rng) & 7) + f + 5;
                updateTeams();
                addCost(budget, 74000);
            }
        }
        addCost(budget, phaseCosts[static_cast<size_t>(budgetPhase & 3)]);
        if (budgetPhase == 1 || budgetPhase == 3) {
            const int f = budget / frameUnit;
            // First contact in this tick brings the 60-frame pass forward to now if it was at most
            // 4 frames away and someone is waiting to fire.
            if (pending > 0 && f < aiTimer60 && aiTimer60 <= f + 4 &&
                std::any_of(houses.begin(), houses.end(), [&](const HouseRecord& h) { return h.firstContactTick == tick; })) {
                aiTimer60 = f;
            }
            if (f >= beaconTimer) {
                beaconTimer = f + 5;
                for (Entity& e : entities) {
                    // Adding 44 modulo 47 steps back by 3 and wraps: 10 becomes 7, and 1 becomes
                    // 45.
                    if (e.isStructure && e.type == Refinery) e.dockCounter = (e.dockCounter + 44) % 47;
                    if (e.dockedIn >= 0 && e.dockCounter > 0) e.dockCounter -= 3;
                }
            }
            // When both timers stand at the same frame they are tested against the same f, so they
            // come due in the same pass.
            const int h = aiTimer60 == aiTimer30 ? f : d;
            const bool due30 = h >= aiTimer30;
            if (due30) aiTimer30 = h + 30;
            const bool due60 = f >= aiTimer60;
            if (due60) aiTimer60 = f + 60;
            aiStructurePass(f - d, due60, due30);
        }
        budgetPhase = (budgetPhase + 1) & 3;
    }

    // Frames are counted from the start of a tick, so the timers go back by the frames just used.
    // Overdue ones stop at 0 and are due in the next pass.
    for (int32_t* timer : {&frameTimer3, &frameTimer2, &frameTimer5, &frameTimer60, &frameTimer20, &teamTimer, &aiTimer60,
                           &aiTimer30, &beaconTimer}) {
        *timer = std::max(*timer - frames, 0);
    }
    // Keeps what was spent beyond this tick's share, so an expensive tick shortens the following
    // ones.
    budget = lastRead - frames * frameUnit;
    frameToggle = !frameToggle;
}

// The generator seed and the scheduler's timers a mission starts with.
void applyMissionParams(Game& g, const std::array<int32_t, missionParamColumns>& row) {
    // An override of 0 means none, and the mission's own seed is used.
    g.rng = static_cast<uint32_t>(g.seedOverride != 0 ? g.seedOverride : row[ParamSeed]);
    g.frameTimer3 = row[ParamFrameTimer3];
    g.frameTimer5 = row[ParamFrameTimer5];
    g.frameTimer60 = row[ParamFrameTimer60];
    g.frameTimer20 = row[ParamFrameTimer20];
    g.teamTimer = row[ParamTeamTimer];
    g.aiTimer60 = row[ParamAiTimer60];
    g.aiTimer30 = row[ParamAiTimer30];
    // Converts 50 Hz frames to ticks, rounded up, plus one: 100 frames give 41 and 101 give 42.
    g.restockStartTick = (row[ParamRestockStart] * 20 + 49) / 50 + 1;
}

}  // namespace zerl
