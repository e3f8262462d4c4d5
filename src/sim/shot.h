#pragma once
// One projectile, blast or picture in flight.

#include <array>
#include <cstdint>
#include <vector>

#include "sim/headings.h"

namespace zerl {

struct Entity;
struct Game;

enum ShotKind : int {
    Effect = -1,  // only a picture; on arrival it uses the shooter's shot kind
    PalaceMissile = 18,
    Missile = 19,
    TurretRocket = 20,
    GasMissile = 21,
    Rocket = 22,
    Shell = 23,
    SonicWave = 24,
    WormBite = 25,
};

struct ShotTrailPoint {
    float x = 0;  // cells
    float y = 0;
    float t = 0;  // ticks since launch
    friend constexpr bool operator==(const ShotTrailPoint&, const ShotTrailPoint&) = default;
};

struct Shot {
    float fromX = 0;
    float fromY = 0;
    float toX = 0;
    float toY = 0;
    int32_t shooter = 0;
    int32_t target = 0;
    int32_t facing = 0;
    int32_t duration = 0;
    int32_t damage = 0;
    bool killEffect = false;
    bool visible = false;
    bool delayed = false;
    int32_t elapsed = 0;  // may start negative
    int32_t kind = Effect;
    ShotSteering steering;
    bool scheduled = false;  // the frame budget sets up its first step
    int32_t serial = 0;
    uint8_t impact = 0;
    std::array<ShotTrailPoint, 5> trail{};  // newest first
    int32_t trailCount = 0;
    friend bool operator==(const Shot&, const Shot&) = default;
};

// The shot's end point lies within half a cell on both axes of the entity's
// drawn centre.
bool shotOverEntity(float subtick, const Shot& shot, const Entity& entity);

// Kinds that fly by a ShotSteering.
constexpr bool isGuidedShotKind(int kind) { return kind >= PalaceMissile && kind <= SonicWave; }

// The last frame a guided flight may run before it ends wherever it is.
inline constexpr int lastFlightFrame = 387;

// The start of a guided flight from one point to another (1/256 cell);
// chasing is set for a shot after an ornithopter. Missiles and gas scatter
// their aim with draws from rng.
ShotSteering initFlight(FinePos from, FinePos to, int kind, bool chasing, uint32_t& rng, int frameInCycle);

struct FlightEnd {
    FinePos position;
    int frames = 0;
};

// Runs the flight (a copy) to its end, re-aiming at target.
FlightEnd simulateFlight(ShotSteering steering, int kind, FinePos target);

// Drops the shots whose picture has played, keeping the order of the rest;
// returns the new end.
std::vector<Shot>::iterator removeFinishedShots(std::vector<Shot>::iterator first, std::vector<Shot>::iterator last,
                                                const Game& game);

}  // namespace zerl
