#pragma once
// The whole state of one battle and its rules. GameState is what a save holds
// and what copying and moving act on; Game adds the campaign tables pointer
// and caches that are rebuilt, never carried over.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/campaign_data.h"
#include "sim/aircraft.h"
#include "sim/cells.h"
#include "sim/entity.h"
#include "sim/headings.h"
#include "sim/pathfinding.h"
#include "sim/production.h"
#include "sim/random.h"
#include "sim/shot.h"
#include "sim/transport.h"

namespace zerl {

struct View;  // the camera a save keeps with the game

enum GameResult : int { Running = 0, Victory = 1, Defeat = -1 };

struct HouseRecord {
    int32_t credits = 0;  // a computer house's; the player's live in Game.credits
    int32_t unitLimit = 0;
    int32_t firstContactTick = -1;  // -1 until first contact wakes the house
    int32_t harvested = 0;
    std::array<int32_t, 5> rebuild{-1, -1, -1, -1, -1};  // destroyed structures to rebuild
    friend constexpr bool operator==(const HouseRecord&, const HouseRecord&) = default;
};

// A computer attack team.
struct Team {
    int32_t house = 0;
    int32_t kind = 0;       // 78: members hunt at once; otherwise the team gathers first
    int32_t unitClass = 0;  // 70 types up to 6, 84 types 7..12, 87 types 13 and up
    int32_t min = 0;  // at least 1 once loaded
    int32_t max = 0;
    int32_t size = 0;  // 0 while idle
    int32_t startTick = 0;
    friend constexpr bool operator==(const Team&, const Team&) = default;
};

// A scheduled arrival from the scenario.
struct ScriptedEvent {
    int32_t house = 0;
    int32_t unitType = 0;
    int32_t first = 0;
    int32_t period = 0;
    int32_t repeat = 0;
    int32_t dueTick = 0;  // 0 = done
    friend constexpr bool operator==(const ScriptedEvent&, const ScriptedEvent&) = default;
};

enum CellMarkKind : uint8_t { NoMark = 0, SmallCrater = 1, MediumCrater = 2, LargeCrater = 3, Ruin = 4, BrokenPaving = 5 };

struct CellMark {
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t kind = NoMark;
    uint8_t hits = 0;
    int32_t tick = -1;
    friend constexpr bool operator==(const CellMark&, const CellMark&) = default;
};

// One tick's sound cues, read and cleared by the App.
struct SoundEvents {
    std::array<uint8_t, 6> flags{};  // bytes 0..5; byte 3 is the base-under-attack alert
    uint32_t weaponCues = 0;         // bit i: weapon cue i
    uint8_t palaceLaunch = 0;        // byte 12
    uint8_t palaceBlast = 0;         // byte 13
    friend constexpr bool operator==(const SoundEvents&, const SoundEvents&) = default;
};
static_assert(sizeof(SoundEvents) == 16);
inline constexpr int baseAttackSoundFlag = 3;

// Counted live structures (types 2..13, 17, 18) by side.
struct StructureTally {
    std::array<int, houseCount> perHouse{};  // the player's slot stays 0
    int player = 0;
    int enemy = 0;
    int credits = 0;
    int quota = 0;
    bool laterMission = false;
};

struct PowerBalance {
    int produced = 0;
    int consumed = 0;
};

struct GameState {
    std::array<int32_t, houseCount> startStructures{};
    int32_t playerHouse = Calverin;
    int32_t mission = 1;
    int32_t mapSize = 0;  // 32 or 64; 0 = no map, the tick does nothing
    int32_t credits = 0;
    int32_t creditQuota = 0;
    int32_t tick = 0;
    int32_t selected = -1;
    int32_t result = Running;
    uint64_t earlierTicks = 0;
    bool commandFailed = false;
    int32_t creditsRollFrom = 0;
    int32_t creditsRollTicks = 0;
    int32_t soundRequest = -1;
    int32_t palaceTargeting = -1;
    int32_t harvested = 0;
    int32_t storageFloor = 0;
    bool silosFull = false;
    bool productionDone = false;
    bool crushSound = false;
    SoundEvents soundEvents;
    int32_t baseAttackCooldown = 0;
    int32_t seedOverride = 0;
    uint32_t rng = 0;
    int32_t budget = 1457940;
    int32_t budgetPhase = 1;
    int32_t frameTimer3 = 2;
    int32_t frameTimer2 = 0;
    int32_t frameTimer5 = 1;
    int32_t frameTimer60 = 5;
    int32_t frameTimer20 = 8;
    int32_t teamTimer = 0;
    int32_t aiTimer60 = 20;
    int32_t aiTimer30 = 0;
    bool started = false;
    bool frameToggle = false;
    int32_t beaconTimer = 0;
    int32_t serial = 0;
    std::array<int32_t, unitTypeCount> starportStock{};
    std::array<int32_t, unitTypeCount> starportPrice{};
    int32_t nextRepriceTick = 0;
    int32_t restockStartTick = 720;
    std::vector<Team> teams;
    std::array<HouseRecord, houseCount> houses{};
    bool radarOn = false;
    int32_t radarChangedTick = -100;
    std::vector<TransportMission> transports;
    int32_t kills = 0;
    int32_t unitsLost = 0;
    int32_t destroyed = 0;
    int32_t structuresLost = 0;
    bool reveal = false;
    bool immortal = false;
    std::string briefingText;
    std::string victoryText;
    std::string defeatText;
    std::string adviceText;
    std::vector<uint8_t> terrain;  // the cell layers: N × N, index y × N + x
    std::vector<uint8_t> explored;
    std::vector<uint8_t> spice;
    std::vector<CellMark> marks;
    std::vector<Entity> entities;
    std::vector<ScriptedEvent> events;
    std::vector<Shot> shots;

    friend bool operator==(const GameState&, const GameState&) = default;
};

struct Game : GameState {
    const CampaignData* campaign = nullptr;  // never owned
    // Caches, rebuilt on demand by the queries that read them.
    mutable std::vector<int32_t> enemyIndex;  // live entities of other houses, in index order
    mutable bool enemyIndexDirty = true;
    int32_t shotSlots = 10;
    mutable std::vector<int32_t> occupancy;  // entity per cell or -1

    explicit Game(const CampaignData* campaign);
    // Copies and moves carry the state; the caches start over.
    Game(const Game& other);
    Game(Game&& other) noexcept;
    Game& operator=(const Game& other);
    Game& operator=(Game&& other) noexcept;
    ~Game() = default;

    void clearBattlefield();
    int displayedCredits() const;
    // Empties the caches; the next query rebuilds them.
    void invalidateCaches();
    // A map is loaded and its layers have the map's size.
    bool hasMap() const;

    int random(int n);

    // Entities (entity.cpp).
    int createEntity(int house, int type, bool isStructure, Cell cell);
    const ItemStats& statsOf(const Entity& e) const {
        if (e.sodrin) return campaign->sodrinStats[e.type == Trooper ? 1 : 0];
        const int item = (e.isStructure ? unitTypeCount : 0) + e.type;
        if (item < 0 || item >= itemStatsCount) throwBadEntityType(e.type);
        return campaign->stats[static_cast<size_t>(item)];
    }
    [[noreturn]] static void throwBadEntityType(int type);
    const ProductionJob& productionJobOf(int entity) const;
    bool placementPending() const;
    bool isValidEntity(int index) const { return index >= 0 && static_cast<size_t>(index) < entities.size(); }

    // The tick and the battle result (tick.cpp). The tick is named runTick
    // because the tick counter holds the name tick.
    void runTick();
    void startClock();
    StructureTally structureTally() const;
    int playerConstructionYard() const;
    int visibleEntityAt(Cell c) const;

    // The frame-budget scheduler (frame_budget.cpp).
    void runFrameBudget(unsigned shotCount);
    int periodicUnitStep(Entity& e);

    // Cells, fog of war and cell queries (cells.cpp).
    bool isInMap(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < mapSize && c.y < mapSize; }
    int cellIndex(Cell c) const { return c.y * mapSize + c.x; }
    bool isRock(Cell c) const;
    bool isExplored(Cell c) const;
    bool isCellRevealed(Cell c) const;
    bool isVisible(const Entity& e) const;
    void revealAround(const Entity& e);
    int footprintDistance(Cell c, const Entity& e) const;
    int entityAt(Cell c, bool includeSlabs) const;
    int slabAt(Cell c) const;
    int distanceToEntity(Float2 point, const Entity& e) const;
    int structureStartHealth(int structureType, Cell c) const;
    int spiceCapacity(int house) const;
    int impactClass(const Shot& shot, float subtick) const;
    bool isBoxedIn(const Entity& e) const;
    void retileAround(Cell c);
    void changeOwner(int index, int house);

    // Pathfinding and ground movement (pathfinding.cpp).
    bool stepTowards(Entity& e, Cell goal, int range, bool seekSpice);
    void redirectMidStep(Entity& e);
    bool airliftIfUnreachable(int unit, bool toSpice);
    Cell freeCellAround(const Entity& e, int rings) const;

    // Entity behaviour (behaviour.cpp).
    void updateEntity(int index);
    void clearTarget(Entity& e);
    void aiStructurePass(int frames, bool every60, bool every30);

    // Player orders (orders.cpp).
    // A left click on a map cell with the current selection; forceCapture is
    // the shift state.
    void commandAt(Cell c, float subtick, bool forceCapture);
    bool toggleHold();
    void cancelProduction();
    bool repeatLastOrder();
    int readyStructureHolder() const;
    int buildPanelStructure() const;

    // Harvesting, spice and credits (harvesting.cpp).
    bool updateHarvester(Entity& h);
    void harvestStep(Entity& h);
    int chooseRefinery(const Entity& h) const;
    Cell findSpiceFor(int harvester, int refinery) const;
    // Ring searches around a cell; the free one skips cells reserved for
    // others than the harvester, the open one cells blocked in the grid.
    Cell findFreeSpiceNear(Cell from, int harvester) const;
    Cell findThickSpiceNear(Cell from) const;
    Cell findOpenSpiceNear(Cell from, const PathGrid& blocked);
    bool isSpiceCellReserved(Cell c, int harvester) const;
    bool dockEntity(int unit, int structure);
    void undockEntity(int unit);
    int storageCapacity() const;
    bool triggerSpiceBloom(Cell c);
    void spreadSpice(Cell centre, int radius);
    void animateRefineries();

    // Sandworms and crushing (sandworms.cpp).
    bool canCrush(const Entity& vehicle, const Entity& other) const;
    void updateSandworm(int index);
    void crushPass(int vehicle);
    // The infantry units by index, listed afresh each tick for the crush test:
    // being infantry never changes for an index, so the list only grows.
    // Infantry by side ([0] the player's, [1] the computers'): a vehicle can
    // only crush the other side's.
    mutable std::array<std::vector<int32_t>, 2> crushCandidates;
    mutable int32_t crushCandidatesTick = -1;
    mutable size_t crushCandidatesScanned = 0;
    mutable const Entity* crushCandidatesOf = nullptr;  // the entity array the list was taken from

    // Production and power (production.cpp).
    std::vector<ItemId> buildOptions(int entity) const;
    bool startProduction(int entity, int item);
    int productionBlockReason(int entity, int item) const;
    ForceCounts countForces() const;
    int itemPrice(int entity, int item) const;
    int upgradeOffer(const Entity& structure) const;
    void runProduction();
    void deliverUnit(int producer, int unitType);
    bool placeBuilding(Cell c);
    bool canPlaceBuilding(int structureType, Cell c) const;
    int slabPlacementMask(Cell c) const;
    bool canDeployMobileBase(int unit) const;
    PowerBalance powerBalance() const;
    int powerSurplus() const;
    bool playerHasStructure(int type) const;  // a factory is matched by an upgraded one too

    // Computer opponents (opponents.cpp).
    // First contact: the house wakes and its factories start one by one.
    void wakeHouseAi(int house);
    // The unit type a computer factory builds next, -1 none; draws from rng.
    int chooseAiProduction(const Entity& factory);
    void aiProductionStep(Entity& factory);
    void periodicUpkeep();
    // An idle yard starts a rebuild from its house's list; a finished one puts it up.
    void aiConstructionYardStep(int yard);
    void assignTeam(int unit);
    void updateTeams();
    void replaceLostHarvesters();
    // A free cell near one of the player's buildings, noCell when five rounds find none.
    Cell randomTileNearPlayerBase(int unitType, bool avoidBoulders);

    // Starport and scripted arrivals (starport.cpp).
    void restockStarport();
    void repriceStarport();
    void runScriptedEvents();
    // The scripted next leg of a delivery with a row; false when it cannot start.
    bool startScriptedDelivery(TransportMission& m);

    // Targeting and firing (targeting.cpp).
    // mode 0 ignores range, 1 measures the weapon range from the seeker, 2
    // twice the range from its destination.
    int findTarget(const Entity& seeker, int mode) const;
    void scanForTarget(Entity& e);
    int facingError(const Entity& e) const;
    void fireWeapon(int shooter, int target, int distance);
    bool canLaunchShot() const;
    void updateTankTurret(int index);
    // The mobile base deploys or the devastator blows up.
    void endSpecialCountdown(int index);

    // Shots (shots.cpp). Shots are named by index: resolving one may append
    // others, which would invalidate a reference.
    void updateShots();
    bool advanceShot(int shot, int frame, int lag, int* cost);
    void spawnShot(int shooter, int target, int kind, int damage);

    // Impacts and damage (impacts.cpp).
    void resolveImpact(int shot, float subtick);
    // point in cells; radius in cells; exclude an entity or -1.
    void areaDamage(int shooter, Float2 point, int damage, uint8_t radius, int exclude, float subtick);
    // True when the victim died of this damage.
    bool damageEntity(int attacker, int victim, int damage, bool visible);
    // One tick of an unsteered shell's path; structures, when given, marks
    // the cells under live structures.
    void traceShellPath(int shot, const PathGrid* structures);
    void sonicWaveHit(int shooter, Float2 point, int damage, float subtick);
    void infantryEntersStructure(int unit, int structure);
    void addCraterMark(Float2 point, int size, bool scorch);
    // A destroyed building's collapse is still playing.
    bool collapseShowing() const;

    // Carryall transport (transport.cpp).
    void updateTransports();
    bool requestTransport(int unit, int structure, int state);
    int findIdleCarryall(int house, Cell cell) const;
    void deliverByCarryall(int structure, int unitType);
    Cell findDropCell(int unit) const;
    // The built-in scripted delivery row of the mission, -1 none.
    int findScriptedDelivery(const TransportMission& m) const;
    FlightPose transportPose(const TransportMission& m, float subtick) const;

    // Palace weapons (palace.cpp).
    bool togglePalaceTargeting();
    bool firePalace(int palace, Cell cell);
    void launchPalaceMissile(int palace, Cell cell);

    // Aircraft (aircraft.cpp).
    // One tick of free flight of the entity's flight fields.
    static void stepAircraft(Entity& flight, int mapSize, uint32_t& rng, int speed, int steps, int turn);
    void updateOrnithopter(int index);
    FlightPose aircraftPose(const Entity& e, float subtick) const;

    // Scenario loading and mission codes (defined in src/data).
    // Builds the start of a campaign mission from its scenario file; a fault
    // throws the campaign error and leaves this game as it was.
    void loadScenario(int house, int mission);
    // True when the typed code was recognised and acted on.
    bool enterCode(std::string code);

    // Save validation (defined in src/data). Returns normally or throws
    // "Invalid Quessar save" at the first failed check; it only reads.
    void validate(const View& view) const;
};

}  // namespace zerl
