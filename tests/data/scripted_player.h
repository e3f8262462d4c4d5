#pragma once
// A scripted player for the campaign checks. It plays a mission the way a
// careful person at the battle screen would, and only through what that
// person has: it selects with clicks, gives every order as a click on a map
// cell (Game::commandAt), starts and cancels production at the build
// console, places finished buildings, switches repairs on with the action
// key and fires the palace. It reads only what the screen shows: its own
// forces, the explored cells and the entities on them, its credits, power
// and storage. It never uses a mission code and never writes to the game;
// every change it makes is one of the five actions of its log, so replaying
// the log on a fresh load of the mission gives the same battle.
//
// How it plays, every 8 ticks (0.4 s), with at most three unit orders in a
// look:
// - Spending, most urgent first: a missing harvester, the yard's next
//   building, repairs, then fighting units; what a more urgent need still
//   wants is kept back from the others. While a vital building cannot be
//   repaired for want of credits, the fighting unit least far along is
//   stopped for what it was paid.
// - Build tree, in the order the yard offers it: power before anything that
//   would leave it short, a refinery, turrets first where the enemy is
//   strong from the start (more once enemy aircraft appear), more
//   refineries, barracks, factory, radar, high-tech factory (its carryalls
//   fly the harvesters), repair facility, starport, palace; a silo whenever
//   the credits come near the storage. Factories take their upgrades;
//   damaged buildings are repaired; buildings never close off the ways out
//   of the producers and refineries.
// - Air raids: once enemy aircraft or their factory are seen, rocket turrets
//   go beside the buildings a raid strikes first (the factories, the yard,
//   the refineries), and a fund for repairs is kept back from buying units.
// - Units: harvesters first (two a refinery), then the strongest unit on
//   offer, the house's heavy unit among them, waited for rather than a
//   weaker one bought, since the unit limit makes every place count; a few
//   infantry guards.
// - Forces: guards hold a post on the side the enemy comes from, the army a
//   rally point between the base and the enemy, rock rather than sand. Both
//   fight every armed enemy inside the defended zone (near the buildings and
//   the harvesters) and are called back when it leaves it; badly damaged
//   vehicles go to the repair facility; units on the sand flee a sandworm.
//   A scout, and later the army, looks for the enemy where the map is still
//   unexplored. The army attacks when it is worth half again what it has
//   seen of the enemy and a mission's measure while half the enemy's
//   buildings stand (the objectives screen counts them), and the base is
//   quiet: it advances as one body, fights what comes within reach, takes
//   the turrets in its way, and strikes the buildings that keep the enemy
//   going first (silos and refineries, then the yard, the factories); after
//   heavy losses, or when the base is in danger, it falls back and regroups.
// - The palace fires as soon as it is charged, at the densest group of
//   enemy buildings.
// - Quota missions: the factory and radar wait until the guards at home are
//   not enough, the credits go to refineries, storage and the quota, and
//   the army only defends.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/game.h"

namespace zerl::testing {

// One player action, as the screen would send it.
struct PlayerAction {
    enum Kind : uint8_t {
        Deselect,  // the cancel key with no job pending: nothing selected
        Click,     // a left click on a map cell (a, b)
        Produce,   // a build console order of item a at the selected structure
        Cancel,    // the console's stop key: the selected structure's job dropped
        Action     // the action key: hold, repair or return, as the selection takes it
    };
    int tick = 0;
    Kind kind = Deselect;
    int a = 0;
    int b = 0;
    friend bool operator==(const PlayerAction&, const PlayerAction&) = default;
};

// Applies one logged action to a game, as the player's controls would.
void applyPlayerAction(Game& game, const PlayerAction& action);

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Game& game);

    // One look at the battle and the orders that follow; called before each tick.
    void play();

    const std::vector<PlayerAction>& actions() const { return log_; }
    // Orders given to units (each a selection and a click).
    int unitOrders() const { return unitOrders_; }
    // The player's plan in a line, for failure messages.
    std::string describe() const;

private:
    enum class Role : uint8_t { None, Army, Guard, Scout };
    enum class Phase : uint8_t { Gather, Attack, Regroup };

    struct Order {
        int tick = -1000;
        Cell cell = noCell;
        int target = -1;
    };

    // The controls: every change to the game goes through these.
    void act(PlayerAction::Kind kind, int a = 0, int b = 0);
    void deselect() { act(PlayerAction::Deselect); }
    void click(Cell c) { act(PlayerAction::Click, c.x, c.y); }
    bool select(int entity);
    bool repeats(int unit, Cell c, int target) const;
    bool orderMove(int unit, Cell c);
    bool orderAttack(int unit, int target);

    // What the screen shows.
    bool mine(const Entity& e) const;
    bool seenEnemy(const Entity& e) const;
    const ItemStats& stats(int item) const;
    int countMine(int structureType) const;
    Cell centreOf(const Entity& e) const;
    Cell baseCentre() const;
    int value(const Entity& e) const;
    int worth(const std::vector<int>& list) const;
    int nearestTo(const std::vector<int>& list, Cell c) const;

    // Looking around.
    void survey();

    // Economy and the build tree.
    void planSpending();
    void runYard();
    int nextStructure() const;
    Cell findSite(int structureType) const;
    bool keepsExits(int structureType, Cell c) const;
    void runProducers();
    int chooseUnit(int producer) const;
    void runRepairs();
    void runHarvesters();
    void runPalace();

    // Forces.
    void assignRoles();
    void avoidWorms();
    void runDefence();
    bool sendForRepair(int unit);
    void runArmy();
    void runScout();
    Cell explorationGoal(Cell& goal, int& since, Cell from, bool farAway);
    int chooseTarget(Cell from) const;
    bool engaged(const Entity& unit) const;
    int nearestThreat(const Entity& unit, int reach) const;
    std::vector<Cell> standCells(Cell around, int count, bool preferRock) const;
    Cell rallyPoint() const;
    Cell armyCentre() const;
    int armyValue() const;

    Game& game_;
    std::vector<PlayerAction> log_;
    int unitOrders_ = 0;
    int ordersThisTurn_ = 0;
    int reserve_ = 0;  // credits kept for the more urgent needs
    bool harvesterWanted_ = false;

    std::vector<Role> roles_;
    std::vector<Order> orders_;
    std::vector<int> idleHarvesterTurns_;
    Phase phase_ = Phase::Gather;
    int target_ = -1;
    int attackStartValue_ = 0;
    int scout_ = -1;
    Cell scoutGoal_ = noCell;
    int scoutGoalTick_ = 0;
    std::vector<uint8_t> scoutFailed_;  // cells given up as out of reach
    Cell exploreGoal_ = noCell;
    int exploreGoalTick_ = 0;
    Cell threatFrom_ = noCell;  // where the last attack on the base came from
    bool airThreat_ = false;  // enemy aircraft, or their factory, have been seen
    int pressure_ = 0;        // worth of the recent attacks on the base
    int enemyAtStart_ = -1;   // enemy buildings standing at the first look

    // This turn's survey.
    std::vector<int> myUnits_;
    std::vector<int> myStructures_;
    std::vector<int> enemyUnits_;
    std::vector<int> enemyStructures_;
    std::vector<int> threats_;  // enemy units inside the defended zone
};

}  // namespace zerl::testing
