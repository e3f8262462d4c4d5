#include "scripted_player.h"

#include <algorithm>
#include <cstdlib>

namespace zerl::testing {

namespace {

// The player looks and acts every turnTicks ticks (0.4 s), and gives at most
// ordersPerTurn unit orders in a look: in a busy fight a quick hand, over a
// whole battle one or two orders a second.
inline constexpr int turnTicks = 8;
inline constexpr int ordersPerTurn = 3;
// Cells from a building within which a rocket turret covers it against aircraft.
inline constexpr int airCover = 4;

int distance(Cell a, Cell b) { return chebyshevDistance(a, b); }

bool isProducer(int type) {
    return type == Factory || type == UpgradedFactory || type == HighTechFactory || type == TrooperBarracks ||
           type == Barracks || type == Starport;
}

bool isCombatType(int type) { return type >= InfantrySquad && type <= Jeep && type != Saboteur; }

bool isTurretType(int type) { return type == GunTurret || type == RocketTurret; }

// How much an air raid on a building hurts, by what aircraft strike first:
// the factories and the repair facility, then what the economy stands on.
int airRaidWorth(int type) {
    switch (type) {
        case UpgradedFactory:
        case Factory:
        case RepairFacility: return 6;
        case ConstructionYard:
        case Refinery: return 5;
        case PowerPlant:
        case Radar:
        case HighTechFactory:
        case Palace: return 3;
        default: return 1;
    }
}

// Structures whose neighbour cells units use: to leave, to dock, to unload.
bool needsExits(int type) { return isProducer(type) || type == Refinery || type == RepairFacility || type == ConstructionYard; }

Cell towards(Cell from, Cell to, int cells) {
    const int d = distance(from, to);
    if (d <= cells) return to;
    return {from.x + (to.x - from.x) * cells / d, from.y + (to.y - from.y) * cells / d};
}

}  // namespace

void applyPlayerAction(Game& game, const PlayerAction& action) {
    switch (action.kind) {
        case PlayerAction::Deselect:
            game.selected = -1;
            break;
        case PlayerAction::Click:
            game.commandAt({action.a, action.b}, 0, false);
            break;
        case PlayerAction::Produce:
            game.startProduction(game.selected, action.a);
            break;
        case PlayerAction::Cancel:
            game.cancelProduction();
            break;
        case PlayerAction::Action:
            if (!game.togglePalaceTargeting()) game.toggleHold();
            break;
    }
}

ScriptedPlayer::ScriptedPlayer(Game& game) : game_(game) {}

// --- the controls -------------------------------------------------------------

void ScriptedPlayer::act(PlayerAction::Kind kind, int a, int b) {
    const PlayerAction action{game_.tick, kind, a, b};
    log_.push_back(action);
    applyPlayerAction(game_, action);
}

bool ScriptedPlayer::select(int entity) {
    if (!game_.isValidEntity(entity)) return false;
    const Entity& e = game_.entities[static_cast<size_t>(entity)];
    if (!game_.isVisible(e)) return false;
    deselect();
    click(e.cell());
    return game_.selected == entity;
}

// The same order again soon after it was given is not given: a unit that
// could not carry it out would only be given it again and again.
bool ScriptedPlayer::repeats(int unit, Cell c, int target) const {
    const Order& last = orders_[static_cast<size_t>(unit)];
    return game_.tick - last.tick < 6 * turnTicks && last.target == target && (target >= 0 || last.cell == c);
}

bool ScriptedPlayer::orderMove(int unit, Cell c) {
    if (!game_.isInMap(c) || ordersThisTurn_ >= ordersPerTurn || repeats(unit, c, -1)) return false;
    const Entity& u = game_.entities[static_cast<size_t>(unit)];
    // A click on the unit itself would stop it, or deploy or blow it up.
    if (u.cell() == c) return false;
    // A click on another of our units would make it follow that one.
    const int there = game_.visibleEntityAt(c);
    if (there >= 0 && game_.entities[static_cast<size_t>(there)].house == game_.playerHouse) return false;
    if (!select(unit)) return false;
    click(c);
    ++ordersThisTurn_;
    ++unitOrders_;
    orders_[static_cast<size_t>(unit)] = {game_.tick, c, -1};
    return true;
}

bool ScriptedPlayer::orderAttack(int unit, int target) {
    const Entity& t = game_.entities[static_cast<size_t>(target)];
    if (ordersThisTurn_ >= ordersPerTurn || repeats(unit, t.cell(), target)) return false;
    if (!seenEnemy(t)) return false;
    if (!select(unit)) return false;
    click(t.cell());
    ++ordersThisTurn_;
    ++unitOrders_;
    orders_[static_cast<size_t>(unit)] = {game_.tick, t.cell(), target};
    return true;
}

// --- what the screen shows ----------------------------------------------------

bool ScriptedPlayer::mine(const Entity& e) const { return e.isAlive() && e.house == game_.playerHouse && !e.sodrin; }

bool ScriptedPlayer::seenEnemy(const Entity& e) const {
    if (!e.isAlive() || !e.isFree() || e.house == game_.playerHouse || !game_.isVisible(e)) return false;
    if (e.isStructure) return e.type != Slab && e.type != Slab2x2 && e.type != Wall;
    return isGroundUnitType(e.type);
}

const ItemStats& ScriptedPlayer::stats(int item) const { return game_.campaign->itemStats(item); }

int ScriptedPlayer::countMine(int structureType) const {
    int n = 0;
    for (int i : myStructures_) {
        const int type = game_.entities[static_cast<size_t>(i)].type;
        if (type == structureType || (structureType == Factory && type == UpgradedFactory)) ++n;
    }
    return n;
}

Cell ScriptedPlayer::centreOf(const Entity& e) const {
    const ItemStats& s = game_.statsOf(e);
    return {e.x + (s.width - 1) / 2, e.y + (s.height - 1) / 2};
}

Cell ScriptedPlayer::baseCentre() const {
    const int yard = game_.playerConstructionYard();
    if (yard >= 0) return centreOf(game_.entities[static_cast<size_t>(yard)]);
    if (myStructures_.empty()) return {game_.mapSize / 2, game_.mapSize / 2};
    return centreOf(game_.entities[static_cast<size_t>(myStructures_.front())]);
}

// Worth of a unit or structure in credits, by its health.
int ScriptedPlayer::value(const Entity& e) const {
    const ItemStats& s = game_.statsOf(e);
    const int cost = isTurretType(e.type) && e.isStructure ? 2 * s.cost : s.cost;
    return static_cast<int>(static_cast<int64_t>(cost) * e.hp / std::max(s.maxHp, 1));
}

// The entity of the list nearest the cell, the first at equal distances; -1
// for an empty list.
int ScriptedPlayer::nearestTo(const std::vector<int>& list, Cell c) const {
    int best = -1;
    for (int i : list) {
        if (best < 0 || distance(game_.entities[static_cast<size_t>(i)].cell(), c) <
                            distance(game_.entities[static_cast<size_t>(best)].cell(), c))
            best = i;
    }
    return best;
}

int ScriptedPlayer::worth(const std::vector<int>& list) const {
    int total = 0;
    for (int i : list) total += value(game_.entities[static_cast<size_t>(i)]);
    return total;
}

void ScriptedPlayer::survey() {
    const size_t n = game_.entities.size();
    roles_.resize(n, Role::None);
    orders_.resize(n);
    idleHarvesterTurns_.resize(n, 0);
    scoutFailed_.resize(static_cast<size_t>(game_.mapSize * game_.mapSize), 0);
    myUnits_.clear();
    myStructures_.clear();
    enemyUnits_.clear();
    enemyStructures_.clear();
    threats_.clear();
    for (size_t i = 0; i < n; ++i) {
        const Entity& e = game_.entities[i];
        const int index = static_cast<int>(i);
        if (mine(e)) {
            if (e.isStructure) {
                if (e.type != Slab && e.type != Slab2x2 && e.type != Wall) myStructures_.push_back(index);
            } else if (isGroundUnitType(e.type) || e.type == Carryall) {
                myUnits_.push_back(index);
            }
        } else if (seenEnemy(e)) {
            (e.isStructure ? enemyStructures_ : enemyUnits_).push_back(index);
        }
    }
    // Aircraft are expected once one is seen, or once an enemy aircraft
    // factory is seen in the missions where they build them.
    for (const Entity& e : game_.entities) {
        if (!e.isAlive() || e.house == game_.playerHouse || !game_.isVisible(e)) continue;
        if (!e.isStructure && e.type == Ornithopter) airThreat_ = true;
        if (e.isStructure && e.type == HighTechFactory && game_.mission >= 7) airThreat_ = true;
    }
    // Armed enemy units near our buildings or our harvesters in the field.
    for (int i : enemyUnits_) {
        const Entity& t = game_.entities[static_cast<size_t>(i)];
        if (t.type == Harvester || t.type == MobileBase) continue;
        bool inside = false;
        for (int s : myStructures_) {
            if (game_.footprintDistance(t.cell(), game_.entities[static_cast<size_t>(s)]) <= 8) {
                inside = true;
                break;
            }
        }
        for (int u : myUnits_) {
            const Entity& h = game_.entities[static_cast<size_t>(u)];
            if (!inside && h.type == Harvester && h.isFree() && distance(h.cell(), t.cell()) <= 5) inside = true;
        }
        if (inside) threats_.push_back(i);
    }
    // The pressure on the base: the worth of the enemies inside the defended
    // zone, remembered for a while after they are gone.
    pressure_ = std::max(pressure_ * 199 / 200, worth(threats_));
    if (!threats_.empty()) threatFrom_ = game_.entities[static_cast<size_t>(nearestTo(threats_, baseCentre()))].cell();
}

std::string ScriptedPlayer::describe() const {
    static const char* const phases[] = {"gathering", "attacking", "regrouping"};
    int army = 0;
    int guards = 0;
    for (int i : myUnits_) {
        army += roles_[static_cast<size_t>(i)] == Role::Army ? 1 : 0;
        guards += roles_[static_cast<size_t>(i)] == Role::Guard ? 1 : 0;
    }
    std::string text = std::string(phases[static_cast<int>(phase_)]) + ", army " + std::to_string(army) + " worth " +
                       std::to_string(armyValue()) + ", guards " + std::to_string(guards) + ", known enemy buildings " +
                       std::to_string(enemyStructures_.size()) + ", reserve " + std::to_string(reserve_);
    if (game_.isValidEntity(target_)) {
        const Entity& t = game_.entities[static_cast<size_t>(target_)];
        text += ", target " + std::to_string(t.type) + " at " + std::to_string(t.x) + "," + std::to_string(t.y);
    }
    return text;
}

// --- one turn ------------------------------------------------------------------

void ScriptedPlayer::play() {
    if (game_.result != Running || game_.tick % turnTicks != 0) return;
    ordersThisTurn_ = 0;
    survey();
    if (myStructures_.empty()) return;
    planSpending();
    runYard();
    runProducers();
    runPalace();
    assignRoles();
    avoidWorms();
    runDefence();
    runArmy();
    runScout();
    runHarvesters();
    runRepairs();
}

// --- economy and the build tree -------------------------------------------------

// The next building the yard should make, -1 none.
int ScriptedPlayer::nextStructure() const {
    const int yard = game_.playerConstructionYard();
    const std::vector<ItemId> options = game_.buildOptions(yard);
    const auto offered = [&](int type) {
        return std::find(options.begin(), options.end(), structureItem(type)) != options.end();
    };
    const int mission = game_.mission;
    const bool quota = game_.creditQuota > 0;
    const int surplus = game_.powerSurplus();
    const int capacity = game_.storageCapacity();
    const int turretType = offered(RocketTurret) ? RocketTurret : GunTurret;
    const int turrets = countMine(GunTurret) + countMine(RocketTurret);

    struct Wish {
        int type;
        int count;
    };
    const auto turretsUpTo = [&](int count) { return Wish{turretType, turrets < count ? turrets + 1 : 0}; };
    const int air = airThreat_ ? 2 : 0;
    std::vector<Wish> plan = {{PowerPlant, 1}, {Refinery, 1}};
    // Room for the credits as they come in, and in the end for the quota.
    const int storageWanted = std::min(quota ? game_.creditQuota + 300 : 1 << 20, game_.credits + 600);
    if (capacity < storageWanted) plan.push_back({Silo, countMine(Silo) + 1});
    // Where the enemy is strong from the start, a few turrets come first;
    // only turrets reach aircraft, so more of them once those appear.
    plan.push_back(turretsUpTo((mission >= 5 ? mission / 2 : 0) + air));
    plan.push_back({Refinery, mission >= 2 ? 2 : 1});
    plan.push_back({Barracks, 1});
    if (!offered(Barracks) && countMine(Barracks) == 0) plan.push_back({TrooperBarracks, 1});
    // Saving for a quota, the factory and the radar wait until the guards
    // at home are not enough.
    const bool armed = !quota || pressure_ > 600;
    plan.push_back({Factory, armed ? 1 : 0});
    plan.push_back({Radar, armed ? 1 : 0});
    plan.push_back({Refinery, mission >= 4 ? 3 : 2});
    plan.push_back(turretsUpTo(1 + mission / 3 + air));
    plan.push_back({HighTechFactory, quota ? 0 : 1});
    plan.push_back({RepairFacility, 1});
    plan.push_back(turretsUpTo(2 + mission / 2 + air + (airThreat_ ? 1 : 0)));
    plan.push_back({Starport, quota ? 0 : 1});
    plan.push_back({Palace, quota ? 0 : 1});
    plan.push_back({TrooperBarracks, quota ? 0 : 1});
    plan.push_back({Refinery, mission >= 6 ? 4 : 3});

    for (const Wish& w : plan) {
        if (!offered(w.type) || countMine(w.type) >= w.count) continue;
        const int power = stats(structureItem(w.type)).power;
        if (w.type != PowerPlant && power > 0 && surplus - power < 0 && offered(PowerPlant)) return PowerPlant;
        return w.type;
    }
    return -1;
}

// Every cell beside the structures that units leave from or dock at stays
// reachable: at least two of each one's neighbour cells stay open and joined
// to open ground away from the base.
bool ScriptedPlayer::keepsExits(int type, Cell c) const {
    const int n = game_.mapSize;
    const ItemStats& placed = stats(structureItem(type));
    std::vector<uint8_t> blocked(static_cast<size_t>(n * n), 0);
    const auto mark = [&](int x, int y, int w, int h) {
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                if (xx >= 0 && yy >= 0 && xx < n && yy < n) blocked[static_cast<size_t>(yy * n + xx)] = 1;
            }
        }
    };
    for (const Entity& e : game_.entities) {
        if (!e.isAlive() || !e.isStructure || e.type == Slab || e.type == Slab2x2 || !game_.isVisible(e)) continue;
        const ItemStats& s = game_.statsOf(e);
        mark(e.x, e.y, s.width, s.height);
    }
    mark(c.x, c.y, placed.width, placed.height);
    for (int i = 0; i < n * n; ++i) {
        const Cell cell{i % n, i / n};
        if (game_.isExplored(cell) && isBoulderTerrain(game_.terrain[static_cast<size_t>(i)])) blocked[static_cast<size_t>(i)] = 1;
    }
    // Open ground joined to the land away from the base: a flood from every
    // free cell 10 or more cells from the yard.
    std::vector<uint8_t> reached(static_cast<size_t>(n * n), 0);
    std::vector<int> queue;
    const Cell home = baseCentre();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const size_t i = static_cast<size_t>(y * n + x);
            if (blocked[i] || distance({x, y}, home) < 10) continue;
            reached[i] = 1;
            queue.push_back(static_cast<int>(i));
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int x = queue[head] % n;
        const int y = queue[head] / n;
        for (int k = 0; k < 4; ++k) {
            const int nx = x + neighbourDx[k];
            const int ny = y + neighbourDy[k];
            if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
            const size_t j = static_cast<size_t>(ny * n + nx);
            if (blocked[j] || reached[j]) continue;
            reached[j] = 1;
            queue.push_back(static_cast<int>(j));
        }
    }
    const auto exitsOf = [&](int x, int y, int w, int h) {
        int open = 0;
        for (int yy = y - 1; yy <= y + h; ++yy) {
            for (int xx = x - 1; xx <= x + w; ++xx) {
                if (xx >= x && xx < x + w && yy >= y && yy < y + h) continue;
                if (xx < 0 || yy < 0 || xx >= n || yy >= n) continue;
                if (reached[static_cast<size_t>(yy * n + xx)]) ++open;
            }
        }
        return open;
    };
    for (const Entity& e : game_.entities) {
        if (!mine(e) || !e.isStructure || !needsExits(e.type)) continue;
        const ItemStats& s = game_.statsOf(e);
        if (exitsOf(e.x, e.y, s.width, s.height) < (e.type == Refinery ? 3 : 2)) return false;
    }
    if (needsExits(type) && exitsOf(c.x, c.y, placed.width, placed.height) < 3) return false;
    return true;
}

// Where a finished building goes: on explored rock beside the base, close
// to the yard; refineries near spice, turrets toward the enemy.
Cell ScriptedPlayer::findSite(int type) const {
    const int n = game_.mapSize;
    const ItemStats& s = stats(structureItem(type));
    const Cell home = baseCentre();
    const Cell threat = threatFrom_ != noCell ? threatFrom_ : rallyPoint();
    struct Candidate {
        int score;
        Cell cell;
    };
    std::vector<Cell> spice;
    for (int i = 0; i < n * n; ++i) {
        const Cell p{i % n, i / n};
        if (game_.spice[static_cast<size_t>(i)] > 0 && game_.isExplored(p)) spice.push_back(p);
    }
    // Against aircraft a rocket turret goes beside the building a raid would
    // hurt most of those with the fewest rocket turrets near: only rocket
    // turrets reach aircraft, and a raid strikes the factories first.
    const Entity* guarded = nullptr;
    if (airThreat_ && type == RocketTurret) {
        int guardedScore = 0;
        for (int i : myStructures_) {
            const Entity& b = game_.entities[static_cast<size_t>(i)];
            if (isTurretType(b.type)) continue;
            int cover = 0;
            for (int j : myStructures_) {
                const Entity& t = game_.entities[static_cast<size_t>(j)];
                if (t.type == RocketTurret && game_.footprintDistance(t.cell(), b) <= airCover) ++cover;
            }
            const int score = 100 * cover - airRaidWorth(b.type);
            if (guarded == nullptr || score < guardedScore) {
                guarded = &b;
                guardedScore = score;
            }
        }
    }
    std::vector<Candidate> candidates;
    for (int y = 0; y + s.height <= n; ++y) {
        for (int x = 0; x + s.width <= n; ++x) {
            const Cell c{x, y};
            bool known = true;
            for (int dy = 0; dy < s.height && known; ++dy) {
                for (int dx = 0; dx < s.width && known; ++dx) known = game_.isExplored({x + dx, y + dy});
            }
            if (!known || !game_.canPlaceBuilding(type, c)) continue;
            const Cell middle{x + (s.width - 1) / 2, y + (s.height - 1) / 2};
            int score = 4 * distance(middle, home);
            if (isTurretType(type)) {
                // Toward the enemy on the ground; against aircraft spread
                // over the base, away from the other turrets.
                int turretsNear = 0;
                for (int i : myStructures_) {
                    const Entity& o = game_.entities[static_cast<size_t>(i)];
                    if (isTurretType(o.type) && distance(o.cell(), c) <= (airThreat_ && guarded == nullptr ? 5 : 2)) ++turretsNear;
                }
                score = 4 * distance(c, towards(home, threat, 7)) + distance(c, home) + 12 * turretsNear;
                if (guarded != nullptr) {
                    // A few cells off the building: nearer, a passing aircraft is
                    // inside the reach of rockets and only draws shells.
                    score = 6 * std::abs(game_.footprintDistance(c, *guarded) - 2) + distance(c, home) + 12 * turretsNear;
                } else if (airThreat_) {
                    score = 2 * distance(c, home) + 12 * turretsNear;
                }
            } else if (type == Refinery) {
                int nearest = 4 * n;
                for (Cell p : spice) nearest = std::min(nearest, distance(p, middle));
                score += 3 * nearest;
            }
            candidates.push_back({score, c});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    for (size_t k = 0; k < candidates.size() && k < 40; ++k) {
        if (keepsExits(type, candidates[k].cell)) return candidates[k].cell;
    }
    return noCell;
}

// Credits are spent most urgent first: a missing harvester, then the
// yard's next building, then repairs, then fighting units. What the more
// urgent needs still want is kept back from the less urgent.
void ScriptedPlayer::planSpending() {
    harvesterWanted_ = false;
    int harvesters = 0;
    bool harvesterOffered = false;
    for (int i : myUnits_) harvesters += game_.entities[static_cast<size_t>(i)].type == Harvester ? 1 : 0;
    for (int i : myStructures_) {
        const Entity& s = game_.entities[static_cast<size_t>(i)];
        if (s.job.item == Harvester) ++harvesters;
        const std::vector<ItemId> options = game_.buildOptions(i);
        harvesterOffered = harvesterOffered || std::find(options.begin(), options.end(), Harvester) != options.end();
    }
    const int limit = game_.houses[static_cast<size_t>(game_.playerHouse)].unitLimit;
    const int wanted = std::min(2 * countMine(Refinery), std::max(limit / 4, 1));
    harvesterWanted_ = harvesterOffered && harvesters < wanted;
    reserve_ = harvesterWanted_ ? stats(Harvester).cost : 0;
}

void ScriptedPlayer::runYard() {
    const int yard = game_.playerConstructionYard();
    if (yard < 0) return;
    const ProductionJob& job = game_.entities[static_cast<size_t>(yard)].job;
    if (job.item >= structureItem(0) && job.item <= structureItem(Radar) && job.remaining == 0) {
        const Cell site = findSite(job.item - structureItem(0));
        if (site != noCell && select(yard)) {
            click(site);
        } else if (select(yard)) {
            act(PlayerAction::Cancel);  // nowhere to put it
        }
        return;
    }
    if (job.item >= 0) {
        // What the building under way still costs is kept for it.
        reserve_ += std::max(stats(job.item).cost - job.paid, 0);
        return;
    }
    const int type = nextStructure();
    if (type < 0) return;
    const int cost = stats(structureItem(type)).cost;
    const bool essential = type == PowerPlant || type == Refinery || type == Silo;
    const bool start = essential || game_.credits >= reserve_ + cost / 2;
    reserve_ += cost;
    if (start && select(yard)) act(PlayerAction::Produce, structureItem(type));
}

// The unit a producer should make next, -1 none. Harvesters come first;
// fighting units wait while the yard's next building needs the credits,
// unless the base is under attack.
int ScriptedPlayer::chooseUnit(int producer) const {
    const Entity& p = game_.entities[static_cast<size_t>(producer)];
    const std::vector<ItemId> options = game_.buildOptions(producer);
    const auto offered = [&](int item) { return std::find(options.begin(), options.end(), item) != options.end(); };
    const bool quota = game_.creditQuota > 0;
    int harvesters = 0;
    int carryalls = 0;
    int infantry = 0;
    int armour = 0;
    int heavy = 0;
    int launchers = 0;
    for (int i : myUnits_) {
        const int type = game_.entities[static_cast<size_t>(i)].type;
        if (type == Harvester) ++harvesters;
        if (type == Carryall) ++carryalls;
        if (isInfantryType(type)) ++infantry;
        if (type >= Launcher && type <= Jeep) ++armour;
        if (type == Launcher) ++launchers;
        if (type == Devastator || type == UltraTank || type == Deviator) ++heavy;
    }
    const int refineries = countMine(Refinery);
    const bool threatened = !threats_.empty();
    const bool saving = quota && game_.tick > 1500 && !threatened && infantry + armour >= 4;
    // Repairs are kept paid for: a base under fire that cannot repair is lost.
    int damaged = 0;
    for (int i : myStructures_) {
        const Entity& s = game_.entities[static_cast<size_t>(i)];
        if (4 * s.hp < 3 * game_.statsOf(s).maxHp) ++damaged;
    }
    // Raids from the air are answered by repairs above all: a fund is kept.
    const int repairs = std::min(damaged, 4) * 60 + (airThreat_ ? 150 : 0);
    const auto spare = [&](int cost) { return game_.credits >= (threatened ? 0 : reserve_) + repairs + cost; };

    if (offered(upgradeItem) && !saving && spare(game_.itemPrice(producer, upgradeItem))) return upgradeItem;
    switch (p.type) {
        case Factory:
        case UpgradedFactory: {
            if (offered(Harvester) && harvesterWanted_) return Harvester;
            if (saving) return -1;
            const int special = game_.playerHouse == Morvathen ? Devastator
                                : game_.playerHouse == Calverin ? UltraTank
                                                                : Deviator;
            // The strongest unit on offer, waited for rather than a weaker
            // one bought, since the unit limit makes every place count; in an
            // attack on the base the quickest help.
            std::vector<int> wanted;
            if (heavy < 3) wanted.push_back(special);
            if (launchers * 3 < armour) wanted.push_back(Launcher);
            for (int t : {HeavyTank, Tank, Launcher, Jeep, Motorcycle, Motorcycle2}) wanted.push_back(t);
            for (int t : wanted) {
                if (!offered(t)) continue;
                if (spare(stats(t).cost / 2)) return t;
                if (!threatened || t == Tank) return -1;
            }
            return -1;
        }
        case Barracks:
        case TrooperBarracks: {
            // Infantry is cheap but slow and weak, and takes a place under the
            // unit limit that a tank could fill: a few guards only, once the
            // factory makes tanks.
            const bool tanksOffered = std::any_of(myStructures_.begin(), myStructures_.end(), [&](int f) {
                const std::vector<ItemId> made = game_.buildOptions(f);
                return std::find(made.begin(), made.end(), Tank) != made.end();
            });
            if (infantry >= (tanksOffered ? 3 : saving ? 4 : 8)) return -1;
            const int squad = p.type == Barracks ? InfantrySquad : TrooperSquad;
            const int single = p.type == Barracks ? Soldier : Trooper;
            if (offered(squad) && spare(stats(squad).cost / 2)) return squad;
            return spare(stats(single).cost / 2) ? single : -1;
        }
        case HighTechFactory:
            if (offered(Carryall) && carryalls < std::min(2, std::max(refineries, 1)) && spare(500)) return Carryall;
            return -1;
        case Starport:
            if (saving) return -1;
            for (int t : {HeavyTank, Tank, Launcher}) {
                if (offered(t) && game_.starportStock[static_cast<size_t>(t)] > 0 &&
                    spare(game_.itemPrice(producer, t) + 500))
                    return t;
            }
            return -1;
        default:
            return -1;
    }
}

void ScriptedPlayer::runProducers() {
    // The buildings that keep the base going are repaired before anything
    // is bought: while the credits run short of their repairs, the fighting
    // unit least far along is stopped, and what it was paid comes back.
    bool repairsWanted = false;
    for (int i : myStructures_) {
        const Entity& s = game_.entities[static_cast<size_t>(i)];
        const bool vital = s.type == Refinery || s.type == ConstructionYard || isProducer(s.type) || s.type == RepairFacility;
        if (vital && s.type != Starport && 4 * s.hp < 3 * game_.statsOf(s).maxHp) repairsWanted = true;
    }
    if (repairsWanted && game_.credits < 40) {
        int stopped = -1;
        int64_t least = 0;
        for (int i : myStructures_) {
            const ProductionJob& job = game_.entities[static_cast<size_t>(i)].job;
            if (job.item < 0 || job.item >= structureItem(0) || job.item == Harvester || job.total <= 0) continue;
            const int64_t done = static_cast<int64_t>(job.total - job.remaining) * 1000 / job.total;
            if (stopped < 0 || done < least) {
                stopped = i;
                least = done;
            }
        }
        if (stopped >= 0 && select(stopped)) act(PlayerAction::Cancel);
    }
    for (int i : myStructures_) {
        const Entity& p = game_.entities[static_cast<size_t>(i)];
        if (!isProducer(p.type) || p.job.item >= 0 || p.repairing) continue;
        const int item = chooseUnit(i);
        if (item < 0) continue;
        if (item != upgradeItem && game_.productionBlockReason(i, item) != BlockNone) continue;
        if (select(i)) act(PlayerAction::Produce, item);
    }
}

// Repairs cost little against what they save, so every damaged building
// is repaired while there are credits; a producer at work waits until it is
// badly hit, since a repair stops its work.
void ScriptedPlayer::runRepairs() {
    if (game_.credits < 20) return;
    for (int i : myStructures_) {
        const Entity& s = game_.entities[static_cast<size_t>(i)];
        const int maxHp = game_.statsOf(s).maxHp;
        if (s.repairing || s.hp >= maxHp) continue;
        const bool busy = (isProducer(s.type) || s.type == ConstructionYard) && s.job.item >= 0;
        if (busy && 2 * s.hp > maxHp) continue;
        if (select(i)) act(PlayerAction::Action);
    }
}

void ScriptedPlayer::runHarvesters() {
    const int n = game_.mapSize;
    for (int i : myUnits_) {
        const Entity& h = game_.entities[static_cast<size_t>(i)];
        int& idle = idleHarvesterTurns_[static_cast<size_t>(i)];
        if (h.type != Harvester) continue;
        const bool busy = h.harvesting || h.returning || h.moveOrdered || !h.isFree() || h.awaitingTransport ||
                          h.stepCountdown > 0 || game_.spice[static_cast<size_t>(game_.cellIndex(h.cell()))] > 0;
        idle = busy ? 0 : idle + 1;
        if (idle < 4) continue;
        if (h.spiceLoad >= 50) {
            if (select(i)) act(PlayerAction::Action);  // home with what it has
            idle = 0;
            continue;
        }
        Cell best = noCell;
        for (int k = 0; k < n * n; ++k) {
            const Cell c{k % n, k / n};
            if (game_.spice[static_cast<size_t>(k)] == 0 || !game_.isExplored(c) || game_.visibleEntityAt(c) >= 0) continue;
            if (best == noCell || distance(c, h.cell()) < distance(best, h.cell())) best = c;
        }
        if (best != noCell && orderMove(i, best)) idle = 0;
    }
}

void ScriptedPlayer::runPalace() {
    for (int i : myStructures_) {
        const Entity& p = game_.entities[static_cast<size_t>(i)];
        if (p.type != Palace || game_.tick < p.readyTick) continue;
        // The densest known group of enemy buildings, its yard first.
        int best = -1;
        int bestScore = -1;
        for (int s : enemyStructures_) {
            const Entity& t = game_.entities[static_cast<size_t>(s)];
            if (!isCountedStructureType(t.type)) continue;
            int score = t.type == ConstructionYard ? 6 : 0;
            for (int o : enemyStructures_) {
                if (distance(centreOf(game_.entities[static_cast<size_t>(o)]), centreOf(t)) <= 3) score += 2;
            }
            if (game_.playerHouse == Ilvex) score -= distance(centreOf(t), p.cell()) / 4;  // the saboteur walks
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        if (best < 0) return;
        if (select(i) && game_.palaceTargeting == i) {
            click(centreOf(game_.entities[static_cast<size_t>(best)]));
        } else {
            deselect();
        }
        return;
    }
}

// --- forces ---------------------------------------------------------------------

// A unit on the sand near a sandworm gets off it, onto the nearest rock.
void ScriptedPlayer::avoidWorms() {
    std::vector<Cell> worms;
    for (const Entity& e : game_.entities) {
        if (!e.isStructure && e.type == Sandworm && e.isAlive() && game_.isVisible(e)) worms.push_back(e.cell());
    }
    if (worms.empty()) return;
    const int n = game_.mapSize;
    for (int i : myUnits_) {
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        if (!isCombatType(u.type) || !u.isFree() || u.awaitingTransport) continue;
        if (isRockTerrain(game_.terrain[static_cast<size_t>(game_.cellIndex(u.cell()))])) continue;
        Cell worm = noCell;
        for (Cell w : worms) {
            if (distance(w, u.cell()) <= 6) worm = w;
        }
        if (worm == noCell) continue;
        if (u.moveOrdered && isRockTerrain(game_.terrain[static_cast<size_t>(game_.cellIndex(u.destination()))])) continue;
        Cell best = noCell;
        for (int dy = -10; dy <= 10; ++dy) {
            for (int dx = -10; dx <= 10; ++dx) {
                const Cell c{u.x + dx, u.y + dy};
                if (c.x < 0 || c.y < 0 || c.x >= n || c.y >= n || !game_.isExplored(c)) continue;
                if (!isRockTerrain(game_.terrain[static_cast<size_t>(game_.cellIndex(c))]) || game_.visibleEntityAt(c) >= 0) continue;
                // Not rock close by the worm that is reached by driving toward it.
                if (distance(c, worm) <= distance(u.cell(), worm) - 2 && distance(c, worm) < 4) continue;
                if (best == noCell || distance(c, u.cell()) < distance(best, u.cell())) best = c;
            }
        }
        if (best != noCell) orderMove(i, best);
    }
}

void ScriptedPlayer::assignRoles() {
    int guards = 0;
    for (int i : myUnits_) {
        if (roles_[static_cast<size_t>(i)] == Role::Guard) ++guards;
    }
    if (scout_ >= 0 && (!game_.entities[static_cast<size_t>(scout_)].isAlive())) scout_ = -1;
    const int guardsWanted = 2 + game_.mission / 3;
    for (int i : myUnits_) {
        Role& role = roles_[static_cast<size_t>(i)];
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        if (role != Role::None || !isCombatType(u.type)) continue;
        if (guards < guardsWanted && (isInfantryType(u.type) || guards < 1)) {
            role = Role::Guard;
            ++guards;
        } else {
            role = Role::Army;
        }
    }
}

// The unit is fighting a visible enemy close enough to keep fighting.
bool ScriptedPlayer::engaged(const Entity& unit) const {
    if (!game_.isValidEntity(unit.target)) return false;
    const Entity& t = game_.entities[static_cast<size_t>(unit.target)];
    if (!seenEnemy(t)) return false;
    const int reach = game_.statsOf(unit).range + 3;
    return t.isStructure ? game_.footprintDistance(unit.cell(), t) <= reach : distance(t.cell(), unit.cell()) <= reach;
}

// The visible enemy unit nearest the unit within reach cells, -1 none.
// Armed ones first: an unarmed harvester or mobile base is taken only when
// nothing that shoots back is near.
int ScriptedPlayer::nearestThreat(const Entity& unit, int reach) const {
    int best = -1;
    int bestScore = 0;
    for (int i : enemyUnits_) {
        const Entity& t = game_.entities[static_cast<size_t>(i)];
        const int d = distance(t.cell(), unit.cell());
        if (d > reach) continue;
        const int score = d + (t.type == Harvester || t.type == MobileBase ? 100 : 0);
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Units at home: the guards always, the army while it is not out attacking.
// Each fights the nearest enemy inside the defended zone; one whose enemy
// has left the zone is called back rather than led away, and the rest stand
// at their posts, the guards on the side the enemy comes from and the army at
// the rally point.
void ScriptedPlayer::runDefence() {
    const Cell post = towards(baseCentre(), threatFrom_ != noCell ? threatFrom_ : rallyPoint(), 4);
    std::vector<int> guards;
    std::vector<int> army;
    for (int i : myUnits_) {
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        if (!u.isFree() || u.awaitingTransport || u.repairFacility >= 0) continue;
        const Role role = roles_[static_cast<size_t>(i)];
        if (role == Role::Guard) guards.push_back(i);
        if (role == Role::Army && phase_ != Phase::Attack) army.push_back(i);
    }
    const auto defend = [&](const std::vector<int>& units, const std::vector<Cell>& stands) {
        for (size_t k = 0; k < units.size(); ++k) {
            const int i = units[k];
            const Entity& u = game_.entities[static_cast<size_t>(i)];
            const bool onThreat = std::find(threats_.begin(), threats_.end(), u.target) != threats_.end();
            if (onThreat || (engaged(u) && !game_.entities[static_cast<size_t>(u.target)].isStructure)) continue;
            const int best = nearestTo(threats_, u.cell());
            if (best >= 0 && distance(game_.entities[static_cast<size_t>(best)].cell(), u.cell()) <= 16) {
                orderAttack(i, best);
                continue;
            }
            if (sendForRepair(i)) continue;
            if (k >= stands.size()) continue;
            const bool chasing = game_.isValidEntity(u.target) && !onThreat;
            const bool away = distance(u.cell(), stands[k]) > 3;
            if ((chasing || (u.target < 0 && away)) && !(u.moveOrdered && u.target < 0 && distance(u.destination(), stands[k]) <= 2))
                orderMove(i, stands[k]);
        }
    };
    defend(guards, standCells(post, static_cast<int>(guards.size()), true));
    defend(army, standCells(rallyPoint(), static_cast<int>(army.size()), true));
}

// A badly damaged vehicle at home goes to a repair facility nobody else is
// bound for: a click on the facility with the vehicle selected.
bool ScriptedPlayer::sendForRepair(int unit) {
    const Entity& u = game_.entities[static_cast<size_t>(unit)];
    if (u.type < Launcher || u.type > Jeep || 2 * u.hp >= game_.statsOf(u).maxHp) return false;
    for (int f : myStructures_) {
        const Entity& facility = game_.entities[static_cast<size_t>(f)];
        if (facility.type != RepairFacility) continue;
        const bool taken = std::any_of(myUnits_.begin(), myUnits_.end(), [&](int o) {
            return game_.entities[static_cast<size_t>(o)].repairFacility == f;
        });
        if (taken || ordersThisTurn_ >= ordersPerTurn || !select(unit)) continue;
        click(facility.cell());
        ++ordersThisTurn_;
        ++unitOrders_;
        return true;
    }
    return false;
}

Cell ScriptedPlayer::rallyPoint() const {
    const Cell home = baseCentre();
    Cell toward{game_.mapSize / 2, game_.mapSize / 2};
    if (!enemyStructures_.empty()) {
        toward = game_.entities[static_cast<size_t>(nearestTo(enemyStructures_, home))].cell();
    } else if (threatFrom_ != noCell) {
        toward = threatFrom_;
    }
    return towards(home, toward, 5);
}

// Cells for count units to stand on around a point: open explored ground
// off our buildings, in a loose pattern with room to pass, nearest first;
// rock counts nearer, since sandworms never leave the sand.
std::vector<Cell> ScriptedPlayer::standCells(Cell around, int count, bool preferRock) const {
    struct Spot {
        int score;
        Cell cell;
    };
    std::vector<Spot> spots;
    const int reach = 4 + count;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const Cell c{around.x + dx, around.y + dy};
            if (!game_.isInMap(c) || !game_.isExplored(c) || ((c.x + c.y) & 1) != 0) continue;
            const int terrain = game_.terrain[static_cast<size_t>(game_.cellIndex(c))];
            if (isBoulderTerrain(terrain) || terrain == spiceBloomTerrain) continue;
            bool nearBuilding = false;
            for (int s : myStructures_) {
                if (game_.footprintDistance(c, game_.entities[static_cast<size_t>(s)]) <= 1) {
                    nearBuilding = true;
                    break;
                }
            }
            if (nearBuilding) continue;
            const int there = game_.visibleEntityAt(c);
            if (there >= 0 && game_.entities[static_cast<size_t>(there)].isStructure) continue;
            spots.push_back({distance(c, around) + (preferRock && !isRockTerrain(terrain) ? 6 : 0), c});
        }
    }
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) { return a.score < b.score; });
    std::vector<Cell> cells;
    for (size_t i = 0; i < spots.size() && static_cast<int>(i) < count; ++i) cells.push_back(spots[i].cell);
    return cells;
}

Cell ScriptedPlayer::armyCentre() const {
    int64_t sx = 0;
    int64_t sy = 0;
    int count = 0;
    for (int i : myUnits_) {
        if (roles_[static_cast<size_t>(i)] != Role::Army) continue;
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        sx += u.x;
        sy += u.y;
        ++count;
    }
    if (count == 0) return baseCentre();
    return {static_cast<int>(sx / count), static_cast<int>(sy / count)};
}

int ScriptedPlayer::armyValue() const {
    int total = 0;
    for (int i : myUnits_) {
        if (roles_[static_cast<size_t>(i)] == Role::Army) total += value(game_.entities[static_cast<size_t>(i)]);
    }
    return total;
}

// The enemy building to attack from a cell: the nearest, the yard counted
// nearer, -1 when none is known.
int ScriptedPlayer::chooseTarget(Cell from) const {
    int best = -1;
    int bestScore = 0;
    for (int s : enemyStructures_) {
        const Entity& e = game_.entities[static_cast<size_t>(s)];
        // Storage first: a house without refineries and silos keeps no
        // credits, so it can neither build nor rebuild; then the yard and
        // the factories.
        int bonus = 0;
        switch (e.type) {
            case Silo: bonus = 14; break;
            case Refinery: bonus = 12; break;
            case ConstructionYard: bonus = 10; break;
            // Only turrets bring aircraft down, so the factory that makes
            // them goes first.
            case HighTechFactory: bonus = airThreat_ ? 60 : 7; break;
            case Factory:
            case UpgradedFactory: bonus = 7; break;
            case Barracks:
            case TrooperBarracks: bonus = 5; break;
            default: break;
        }
        const int score = distance(from, centreOf(e)) - bonus;
        if (best < 0 || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    return best;
}

void ScriptedPlayer::runArmy() {
    std::vector<int> army;
    for (int i : myUnits_) {
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        if (roles_[static_cast<size_t>(i)] == Role::Army && u.isFree() && !u.awaitingTransport) army.push_back(i);
    }
    const int strength = armyValue();
    const bool quota = game_.creditQuota > 0;
    const int mission = game_.mission;

    if (phase_ == Phase::Attack && (strength * 10 < attackStartValue_ * 4 || army.size() < 2)) phase_ = Phase::Regroup;
    // A base in danger calls the army home.
    int guardValue = 0;
    for (int i : myUnits_) {
        if (roles_[static_cast<size_t>(i)] == Role::Guard) guardValue += value(game_.entities[static_cast<size_t>(i)]);
    }
    const int threatValue = worth(threats_);
    if (phase_ == Phase::Attack && threatValue > 600 && 2 * threatValue > 3 * guardValue) phase_ = Phase::Regroup;
    if (phase_ != Phase::Attack) {
        // Strong enough: half again what is known of the enemy's forces and
        // turrets, at least a mission's measure until the enemy has been
        // seen, and never less than a small strike force.
        int known = 0;
        for (int e : enemyUnits_) known += game_.entities[static_cast<size_t>(e)].type == Sandworm ? 0 : value(game_.entities[static_cast<size_t>(e)]);
        for (int e : enemyStructures_) {
            if (isTurretType(game_.entities[static_cast<size_t>(e)].type)) known += value(game_.entities[static_cast<size_t>(e)]);
        }
        // The objectives screen tells how many enemy buildings still stand:
        // a mission's measure of strength while at least half of them do,
        // less as the enemy dwindles.
        const int standing = game_.structureTally().enemy;
        if (enemyAtStart_ < 0) enemyAtStart_ = standing;
        const int measure = 600 + 300 * mission;
        const int floor = 600 + static_cast<int>(static_cast<int64_t>(measure - 600) *
                                                 std::min(2 * standing, std::max(enemyAtStart_, 1)) /
                                                 std::max(enemyAtStart_, 1));
        int wanted = std::max(3 * known / 2, floor);
        int fielded = 0;
        for (int i : myUnits_) fielded += isGroundUnitType(game_.entities[static_cast<size_t>(i)].type) ? 1 : 0;
        const int limit = game_.houses[static_cast<size_t>(game_.playerHouse)].unitLimit;
        const bool full = limit > 0 && fielded >= limit;
        bool aircraftFactory = false;
        for (int e : enemyStructures_) aircraftFactory = aircraftFactory || game_.entities[static_cast<size_t>(e)].type == HighTechFactory;
        if (airThreat_ && aircraftFactory) wanted = std::min(wanted, 1200);
        // Not while the base is being attacked, nor while the attacks come
        // in strength the guards and turrets could not hold alone.
        wanted = std::max(wanted, 2 * pressure_);
        // Where the quota wins, the credits go to the quota: the army defends.
        if (!quota && threats_.empty() && (strength >= wanted || (full && strength >= wanted / 2))) {
            phase_ = Phase::Attack;
            attackStartValue_ = strength;
            target_ = -1;
        }
        return;
    }

    if (!game_.isValidEntity(target_) || !seenEnemy(game_.entities[static_cast<size_t>(target_)])) target_ = chooseTarget(armyCentre());
    const Cell centre = armyCentre();
    if (target_ < 0) {
        // Nothing known: the army looks for the enemy.
        const Cell goal = explorationGoal(exploreGoal_, exploreGoalTick_, centre, false);
        if (goal == noCell) return;
        const std::vector<Cell> stands = standCells(towards(centre, goal, 6), static_cast<int>(army.size()), false);
        for (size_t k = 0; k < army.size() && k < stands.size(); ++k) {
            const Entity& u = game_.entities[static_cast<size_t>(army[k])];
            if (!(u.moveOrdered && distance(u.destination(), stands[k]) <= 3)) orderMove(army[k], stands[k]);
        }
        return;
    }
    const Entity& target = game_.entities[static_cast<size_t>(target_)];
    const Cell aim = centreOf(target);
    const bool close = distance(centre, aim) <= 10;
    const std::vector<Cell> stands = standCells(towards(centre, aim, 6), static_cast<int>(army.size()), false);
    for (size_t k = 0; k < army.size(); ++k) {
        const int i = army[k];
        const Entity& u = game_.entities[static_cast<size_t>(i)];
        const int range = game_.statsOf(u).range;
        if (engaged(u) && !game_.entities[static_cast<size_t>(u.target)].isStructure) continue;
        const int threat = nearestThreat(u, range + 3);
        if (threat >= 0) {
            orderAttack(i, threat);
            continue;
        }
        // Enemy turrets in reach are fought before anything behind them.
        int turret = -1;
        for (int s : enemyStructures_) {
            const Entity& e = game_.entities[static_cast<size_t>(s)];
            if (isTurretType(e.type) && distance(e.cell(), u.cell()) <= range + 2) turret = s;
        }
        if (turret >= 0) {
            if (u.target != turret) orderAttack(i, turret);
            continue;
        }
        if (close || game_.footprintDistance(u.cell(), target) <= range + 2) {
            if (u.target != target_) orderAttack(i, target_);
            continue;
        }
        if (k >= stands.size()) continue;
        const Cell c = stands[k];
        if (!(u.moveOrdered && distance(u.destination(), c) <= 3) && distance(u.cell(), c) > 2) orderMove(i, c);
    }
}

void ScriptedPlayer::runScout() {
    bool known = false;
    for (int s : enemyStructures_) known = known || isCountedStructureType(game_.entities[static_cast<size_t>(s)].type);
    if (known) {
        if (scout_ >= 0) roles_[static_cast<size_t>(scout_)] = Role::Army;
        scout_ = -1;
        return;
    }
    if (scout_ < 0) {
        // The quickest army unit looks around.
        int best = -1;
        for (int i : myUnits_) {
            const Entity& u = game_.entities[static_cast<size_t>(i)];
            if (roles_[static_cast<size_t>(i)] != Role::Army) continue;
            if (best < 0 || game_.statsOf(u).speed > game_.statsOf(game_.entities[static_cast<size_t>(best)]).speed) best = i;
        }
        if (best < 0) return;
        scout_ = best;
        roles_[static_cast<size_t>(best)] = Role::Scout;
        scoutGoal_ = noCell;
    }
    const Entity& s = game_.entities[static_cast<size_t>(scout_)];
    const Cell before = scoutGoal_;
    const Cell goal = explorationGoal(scoutGoal_, scoutGoalTick_, s.cell(), true);
    if (goal != noCell && (goal != before || (!s.moveOrdered && s.target < 0))) orderMove(scout_, goal);
}

// Where to look next: the goal in hand until it is explored or has taken too
// long (then it and the cells around it are given up); else the nearest
// unexplored cell, or with farAway one far from the base, where the enemy
// will be.
Cell ScriptedPlayer::explorationGoal(Cell& goal, int& since, Cell from, bool farAway) {
    const int n = game_.mapSize;
    if (goal != noCell && !game_.isExplored(goal)) {
        if (game_.tick - since < 400 + 30 * distance(from, goal)) return goal;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const Cell c{goal.x + dx, goal.y + dy};
                if (game_.isInMap(c)) scoutFailed_[static_cast<size_t>(game_.cellIndex(c))] = 1;
            }
        }
    }
    const Cell home = baseCentre();
    Cell best = noCell;
    int bestScore = 0;
    for (int k = 0; k < n * n; ++k) {
        const Cell c{k % n, k / n};
        if (game_.isExplored(c) || scoutFailed_[static_cast<size_t>(k)]) continue;
        const int score = 2 * distance(c, from) - (farAway ? distance(c, home) : 0);
        if (best == noCell || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    goal = best;
    since = game_.tick;
    return best;
}

}  // namespace zerl::testing
