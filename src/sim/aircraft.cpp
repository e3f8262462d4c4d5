/*
 * Flies aircraft on a fine grid of 256 units to the cell, with headings in 256ths of a turn. When
 * its timer runs out, updateOrnithopter chooses a wanted heading: it circles in search of a
 * target, closes in, fires, or breaks away. stepAircraft then turns toward that heading and moves
 * the craft along straight legs, and the cell and facing are derived from the result. aircraftPose
 * blends the previous and current fine positions, so a step has to save the old values before it
 * changes them.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "sim/game.h"

namespace zerl {

namespace {

// Signed difference of two headings, -128..127.
int headingDifference(int to, int from) { return (((to - from - 128) % 256) + 256) % 256 - 128; }

// Both are compared with octagonalDistance in fine units. The craft has to leave firing range by a
// further cell before it may come round for another pass.
inline constexpr int breakAwayDistance = 1792;  // 7 cells
inline constexpr int firingDistance = 1536;     // 6 cells

}  // namespace

// Turns once per call, by at most turn, then spends steps along the current leg. A new heading
// bends the path only when the next leg is laid out, since a leg under way keeps its end point.
void Game::stepAircraft(Entity& f, int mapSize, uint32_t& rng, int speed, int steps, int turn) {
    f.flightPrevPos = f.flightPos;
    f.flightPrevHeading = f.flightHeading;
    int e = headingDifference(f.flightDesiredHeading, f.flightHeading);
    // Half a turn off: which way round is decided by the wanted heading.
    if (e == -128 && ((f.flightDesiredHeading > f.flightHeading && turn < 16) || (turn == 15 && f.flightDesiredHeading == 0)))
        e = 128;
    // Masking wraps the sum. From heading 250 to a wanted 4 the difference is 10; with turn 9 the
    // result is 259, which becomes 3.
    f.flightHeading = (f.flightHeading + std::clamp(e, -turn, turn)) & 255;
    if (speed <= 0) return;

    const int limit = mapSize * 256;
    int left = steps;
    while (left > 0) {
        if (f.flightLegSteps <= 0) {
            f.flightLegSteps = speed * 16;
            const int reach = speed * 16;
            // Adding 64 before the shift by 7 rounds to the nearest unit. In the next line a
            // quarter turn makes the sine a cosine, and it is subtracted because y grows
            // southward.
            const int x = f.flightPos.x + ((headingSine(f.flightHeading) * reach + 64) >> 7);
            const int y = f.flightPos.y + ((64 - headingSine(f.flightHeading + 64) * reach) >> 7);
            if (x < 0 || y < 0 || x >= limit || y >= limit) {
                // The map's edge: stay put for this leg and bend away.
                f.flightLegEnd = f.flightPos;
                // The leg has no length but still uses up its steps, so the craft hangs in place
                // while later calls turn it. The bend is 0 to 15, always clockwise.
                f.flightDesiredHeading = (f.flightHeading + (Rng24::nextByte(rng) & 15)) & 255;
            } else {
                f.flightLegEnd = {x, y};
            }
        }
        // A call may end one leg and start another. At speed 7 a leg has 112 steps: the first 76
        // leave 36, and the next call uses those and 40 of a new leg.
        const int n = std::min(f.flightLegSteps, left);
        // Dividing by the steps still left makes the final portion land exactly on the leg's end,
        // so rounding losses don't add up. The step count must be reduced after both coordinates.
        f.flightPos.x += static_cast<int32_t>(int64_t{n} * (f.flightLegEnd.x - f.flightPos.x) / f.flightLegSteps);
        f.flightPos.y += static_cast<int32_t>(int64_t{n} * (f.flightLegEnd.y - f.flightPos.y) / f.flightLegSteps);
        f.flightLegSteps -= n;
        left -= n;
    }
}

void Game::updateOrnithopter(int index) {
    if (!isValidEntity(index) || !hasMap()) return;
    {
        Entity& o = entities[static_cast<size_t>(index)];
        if (o.isStructure || o.type != Ornithopter || !o.isAlive() || !o.isFree()) return;
        // A negative flightMode marks a craft that has not flown yet; it starts at the centre of
        // its cell.
        if (o.flightMode < 0) {
            const FinePos centre{o.x * 256 + 128, o.y * 256 + 128};
            o.flightPos = o.flightPrevPos = o.flightLegEnd = centre;
            o.flightHeading = o.flightPrevHeading = o.flightDesiredHeading = o.flightMode = o.facing & 255;
            o.flightLegSteps = 0;
            o.flightTimer = o.flightCounter = 0;
            o.returning = true;
        }
        if (o.target >= 0) {
            bool keep = isValidEntity(o.target);
            if (keep) {
                const Entity& t = entities[static_cast<size_t>(o.target)];
                // Sides are the player against everyone else, so a target that has changed to the
                // craft's own side is dropped too.
                keep = t.isAlive() && t.isFree() && ((t.house == playerHouse) != (o.house == playerHouse));
            }
            if (!keep) {
                o.target = -1;
                o.wait = 0;
                o.returning = true;
                o.flightTimer = o.flightCounter = 0;
            }
        }
    }

    // Decisions fall only on zero. Each branch below sets a positive timer, because the decrement
    // at the end would otherwise carry it below zero and no decision would follow.
    if (entities[static_cast<size_t>(index)].flightTimer == 0) {
        if (entities[static_cast<size_t>(index)].target < 0) {
            Entity& o = entities[static_cast<size_t>(index)];
            // Three turns of 10 lasting 12, 13 and 13 ticks come before a search. A failed search
            // adds 26, so searches that find nothing are 64 ticks apart.
            if (o.flightCounter == 3) {
                const int found = findTarget(o, 0);
                Entity& seeker = entities[static_cast<size_t>(index)];
                seeker.flightCounter = 0;
                seeker.flightTimer = 26;
                if (found >= 0) {
                    seeker.target = found;
                    const Entity& t = entities[static_cast<size_t>(found)];
                    const ItemStats& stats = statsOf(t);
                    // Centre of the footprint in fine units: x 10 and width 3 give 23 * 128 =
                    // 2944, which is cell 11.5.
                    const int cx = (2 * t.x + stats.width) * 128;
                    const int cy = (2 * t.y + stats.height) * 128;
                    seeker.flightMode = seeker.flightDesiredHeading =
                        headingTo(cx - seeker.flightPos.x, cy - seeker.flightPos.y);
                    seeker.flightCounter = 1;
                    seeker.flightTimer = 2;
                }
            } else {
                if (o.flightCounter == 0) o.flightMode = o.flightHeading;
                o.flightMode = (o.flightMode + 10) & 255;
                o.flightDesiredHeading = o.flightMode;
                o.flightTimer = o.flightCounter == 0 ? 12 : 13;
                ++o.flightCounter;
            }
        } else {
            Entity& o = entities[static_cast<size_t>(index)];
            const Entity& t = entities[static_cast<size_t>(o.target)];
            const ItemStats& stats = statsOf(t);
            const Float2 offset = t.drawOffset(0);
            const int cx =
                static_cast<int>((static_cast<float>(t.x) + offset.x + static_cast<float>(stats.width) / 2) * 256.0f);
            const int cy =
                static_cast<int>((static_cast<float>(t.y) + offset.y + static_cast<float>(stats.height) / 2) * 256.0f);
            const int vx = cx - o.flightPos.x;
            const int vy = cy - o.flightPos.y;
            const int heading = headingTo(vx, vy);
            const int d = octagonalDistance(vx, vy);
            if (o.returning) {
                o.wait = 0;
                // Flies directly away. Right after a search the counter is 1 and the heading
                // stored then is reversed; later decisions reverse the current bearing.
                o.flightDesiredHeading = ((o.flightCounter != 0 ? o.flightMode : heading) + 128) & 255;
                o.flightCounter = 0;
                if (d > breakAwayDistance) o.returning = false;
                o.flightTimer = d <= breakAwayDistance ? 14 : 15;
            } else if (o.wait != 0) {
                o.flightTimer = 5;
                if (d <= firingDistance) {
                    if (std::abs(headingDifference(heading, o.flightHeading)) < 64 && o.reload == 0) {
                        // The distance is rounded up to whole cells: 1300 fine units count as 6.
                        fireWeapon(index, o.target, (d + 255) / 256);
                        Entity& shooter = entities[static_cast<size_t>(index)];
                        // Break away only if a shot really went off in this tick; otherwise the
                        // approach goes on and is judged again in 5 ticks.
                        if (shooter.lastShotTick == tick) {
                            shooter.returning = true;
                            shooter.wait = 0;
                            shooter.flightDesiredHeading = (heading + 128) & 255;
                            shooter.flightTimer = 14;
                        }
                    }
                } else {
                    o.flightDesiredHeading = heading;
                }
            } else {
                o.wait = 1;
                o.flightTimer = 5;
            }
        }
    }

    Entity& o = entities[static_cast<size_t>(index)];
    const bool attacking = o.wait != 0 && o.target >= 0;
    stepAircraft(o, mapSize, rng, attacking ? 9 : 7, attacking ? 100 : 76, 9);
    --o.flightTimer;
    o.facing = o.flightHeading;
    const Cell before = o.cell();
    o.prevX = before.x;
    o.prevY = before.y;
    // The shift drops the fraction of a cell, and the clamp keeps the cell usable as a map index.
    o.x = std::clamp(o.flightPos.x >> 8, 0, mapSize - 1);
    o.y = std::clamp(o.flightPos.y >> 8, 0, mapSize - 1);
    if (o.cell() != before) revealAround(o);
}

FlightPose Game::aircraftPose(const Entity& e, float subtick) const {
    const float t = std::clamp(subtick, 0.0f, 1.0f);
    const float x = static_cast<float>(e.flightPrevPos.x) + static_cast<float>(e.flightPos.x - e.flightPrevPos.x) * t;
    const float y = static_cast<float>(e.flightPrevPos.y) + static_cast<float>(e.flightPos.y - e.flightPrevPos.y) * t;
    // Takes the shorter way across north: from 250 to 3 gives 9 rather than -247. The blended
    // heading may pass 256, which is still the same direction once scaled by 360/256.
    const int turn = (((e.flightHeading - e.flightPrevHeading + 128) % 256) + 256) % 256 - 128;
    const float heading = static_cast<float>(e.flightPrevHeading) + static_cast<float>(turn) * t;
    return {x / 256.0f, y / 256.0f, 1.0f, heading * 1.40625f};
}

}  // namespace zerl
