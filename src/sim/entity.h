#pragma once
// One unit or structure of a battle. An entity is its index in Game.entities:
// entities are appended and never removed during a mission, a dead one keeps
// hit points of 0 or less, and every link to another record is an index with
// -1 for none.

#include <cstdint>

#include "sim/cells.h"
#include "sim/headings.h"

namespace zerl {

enum House : int { Morvathen = 0, Calverin = 1, Ilvex = 2, Sodrin = 3, Emperor = 4, Mercenaries = 5 };
inline constexpr int houseCount = 6;

enum UnitType : int {
    Carryall = 0,
    Ornithopter = 1,
    InfantrySquad = 2,
    TrooperSquad = 3,
    Soldier = 4,
    Trooper = 5,
    Saboteur = 6,
    Launcher = 7,
    Deviator = 8,
    Tank = 9,
    HeavyTank = 10,
    Devastator = 11,
    UltraTank = 12,
    Motorcycle = 13,
    Motorcycle2 = 14,
    Jeep = 15,
    Harvester = 16,
    MobileBase = 17,
    // 18..24 are the shot kinds' numbers; never entities.
    Sandworm = 25,
    Unit26 = 26,  // flies like a carryall; nothing creates it
};
inline constexpr int unitTypeCount = 27;

enum StructureType : int {
    Slab = 0,
    Slab2x2 = 1,
    Palace = 2,
    Factory = 3,
    UpgradedFactory = 4,
    HighTechFactory = 5,
    Scaffold = 6,  // construction art only
    TrooperBarracks = 7,
    ConstructionYard = 8,
    PowerPlant = 9,
    Barracks = 10,
    Starport = 11,
    Refinery = 12,
    RepairFacility = 13,
    Wall = 14,
    GunTurret = 15,
    RocketTurret = 16,
    Silo = 17,
    Radar = 18,
};
inline constexpr int structureTypeCount = 19;

// Everything produced shares one numbering: unit types 0..26, structure type
// + 27, and the upgrade of the producing structure.
using ItemId = int;
constexpr ItemId structureItem(int structureType) { return 27 + structureType; }
inline constexpr ItemId upgradeItem = 46;

enum EntityMode : int { Idle = 0, Guard = 3, AreaGuard = 4, Ambush = 8, Hunt = 11 };
constexpr bool isEntityMode(int mode) {
    return mode == Idle || mode == Guard || mode == AreaGuard || mode == Ambush || mode == Hunt;
}

constexpr bool isInfantryType(int t) { return t >= 2 && t <= 6; }
constexpr bool isVehicleType(int t) { return t >= 7 && t <= 17; }
constexpr bool isGroundUnitType(int t) { return t >= 2 && t <= 17; }
constexpr bool isAircraftType(int t) { return t == Carryall || t == Ornithopter || t == Unit26; }
// Counted structures decide the battle.
constexpr bool isCountedStructureType(int t) { return (t >= 2 && t <= 13) || t == Silo || t == Radar; }
// Structures infantry can capture: types 3, 4, 5, 8, 9, 11, 12, 13, 15, 16, 17.
inline constexpr uint32_t capturableStructures = 244536;
constexpr bool isCapturableType(int t) { return t >= 0 && t < 32 && ((capturableStructures >> t) & 1) != 0; }

struct ProductionJob {
    ItemId item = -1;
    int32_t remaining = 0;  // work left in 1/256 steps; 0 with a structure item: waiting to be placed
    int32_t total = 0;
    int32_t paid = 0;
    int32_t counter = 0;  // 0..24
    bool waitingForCredits = false;
    int32_t creditFraction = 0;  // 0..255
    // One step of work, paid from credits (production.cpp).
    void advance(int& credits, int cost, int buildTime, int speed);
    friend constexpr bool operator==(const ProductionJob&, const ProductionJob&) = default;
};

struct Entity {
    int32_t house = 0;
    int32_t type = 0;
    int32_t hp = 0;
    int32_t x = 0;  // a structure's top-left footprint cell
    int32_t y = 0;
    bool isStructure = false;
    int32_t facing = 0;
    int32_t mode = Idle;
    int32_t prevX = 0;
    int32_t prevY = 0;
    int32_t destX = 0;
    int32_t destY = 0;
    int32_t target = -1;
    int32_t stepCountdown = 0;
    int32_t stepTicks = 1;
    int32_t reload = 0;
    int32_t spiceLoad = 0;
    int32_t wait = 0;
    int32_t lastShotTick = -100;
    int32_t barrel = 0;
    int32_t repairAccumulator = 0;
    int32_t repairStartHp = 0;
    bool firePending = false;
    uint8_t aimTicks = 0;
    uint8_t wreckCounter = 0;
    uint8_t guardScan = 0;
    int16_t desiredFacing = -1;
    double targetedAt = -100.0;
    int32_t lastItem = -1;
    ProductionJob job;
    int32_t aiQueuedItem = -1;
    int32_t readyTick = 0;
    int32_t team = -1;
    int32_t specialCountdown = 0;
    bool yardRaid = false;
    bool harvesting = false;
    bool ambushWaiting = false;
    int32_t repairFacility = -1;
    int32_t refinery = -1;
    int32_t dockedIn = -1;
    int32_t leader = -1;
    bool carried = false;
    bool awaitingTransport = false;
    int32_t builtTick = -48;
    bool upgraded = false;
    bool moveOrdered = false;
    bool returning = false;
    bool repairing = false;
    bool holding = false;
    float subX = 0;
    float subY = 0;
    int32_t dockCounter = 0;
    FinePos flightPos;
    FinePos flightPrevPos;
    FinePos flightLegEnd;
    int32_t flightHeading = 0;
    int32_t flightPrevHeading = 0;
    int32_t flightDesiredHeading = 0;
    int32_t flightTimer = 0;
    int32_t flightCounter = 0;
    int32_t flightMode = -1;  // -1 while not airborne
    int32_t flightLegSteps = 0;
    int32_t turretAimTicks = 0;
    int32_t convertedFrom = -1;
    int32_t conversionTicks = 0;
    int32_t meals = 0;
    bool reversing = false;
    int32_t deathTick = -1;
    int32_t turretFacing = -1;
    int32_t turretTargetFacing = -1;
    int32_t turretTurn = 0;
    bool sodrin = false;
    bool forceCapture = false;

    bool isAlive() const { return hp > 0; }
    bool isUnit() const { return !isStructure; }
    bool isFree() const { return !carried && dockedIn < 0; }
    Cell cell() const { return {x, y}; }
    Cell destination() const { return {destX, destY}; }
    bool isAirborneCarrier() const;
    // Where to draw the entity relative to its cell, in cells.
    Float2 drawOffset(float subtick) const;
    // The blink of a unit the player has just chosen as a target.
    bool targetFlashOn(int tick, float subtick) const;
    // The shot kind a gun or rocket turret fires at the target, -1 out of reach.
    int turretShotKind(const Entity& target) const;
    // Ticks a palace of the entity's house needs to recharge (palace.cpp).
    int palaceRechargeTicks() const;

    friend bool operator==(const Entity&, const Entity&) = default;
};

}  // namespace zerl
