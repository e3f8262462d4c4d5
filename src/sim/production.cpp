/*
 * Decides what the player may build, charges for it over time and brings the result into play.
 * buildOptions makes a producer's menu, startProduction turns a choice into the producer's job,
 * and runProduction moves the jobs forward. Finished units go on to deliverUnit, while a finished
 * structure waits in the job until placeBuilding finds it a site. countForces tallies what is
 * fielded, ordered or on its way, and ForceCounts::blockReason checks the limits against it.
 * Creating entities can grow the entity list, so references into it are taken again afterwards.
 */
#include "sim/production.h"

#include <algorithm>
#include <cstdlib>

#include "sim/game.h"

namespace zerl {

namespace {

inline constexpr int structureCap = 70;
// Compared as units > unitCap - 1, so a new unit is refused once 77 are counted.
inline constexpr int unitCap = 77;

bool isUnitItem(int item) { return item >= 0 && item < unitTypeCount; }
// Item ids hold a unit type as it is and a structure type shifted by structureItem(0). The upper
// bound is one past the last structure.
bool isStructureItem(int item) { return item >= structureItem(0) && item < structureItem(structureTypeCount); }
// Slabs and walls never count against the structure limit.
bool isLimitFreeStructureItem(int item) {
    return item == structureItem(Slab) || item == structureItem(Slab2x2) || item == structureItem(Wall);
}

// The yard's menu order of structure types.
constexpr int yardMenu[] = {Slab2x2,      PowerPlant,      Refinery,        Radar,    Silo,
                            Factory,      TrooperBarracks, Barracks,        Wall,     GunTurret,
                            RocketTurret, RepairFacility,  HighTechFactory, Starport, Palace};

// Starport prices of the types that have a default of their own, 0 for the cost.
constexpr int defaultStarportPrice(int type) {
    switch (type) {
        case Launcher:
            return 612;
        case Tank:
            return 315;
        case HeavyTank:
            return 690;
        case Motorcycle:
            return 213;
        case Jeep:
            return 190;
        case Harvester:
            return 330;
        case MobileBase:
            return 864;
        default:
            return 0;
    }
}

// The house each entity counts under: natives under theirs, converted units
// under the house they came from.
int censusHouse(const Entity& e) {
    if (e.sodrin) return Sodrin;
    if (!e.isStructure && e.convertedFrom >= 0) return e.convertedFrom;
    return e.house;
}

// Aircraft and saboteurs have counters of their own and do not add to units or to a house's share.
// A ground unit with a house outside the table still counts toward the total.
void countItem(ForceCounts& counts, int house, int item) {
    if (isStructureItem(item)) {
        if (!isLimitFreeStructureItem(item)) ++counts.structures;
        return;
    }
    if (item == Carryall || item == Ornithopter) {
        ++counts.aircraft;
    } else if (item == Saboteur) {
        ++counts.saboteurs;
    } else if (isGroundUnitType(item)) {
        ++counts.units;
        if (house >= 0 && house < houseCount) ++counts.unitsByHouse[static_cast<size_t>(house)];
    }
}

}  // namespace

// Returns the first limit that stands in the way. Aircraft skip the house limit and are refused
// from the eleventh on. The counts include orders and arrivals, so ordering several at once cannot
// slip past a limit.
int ForceCounts::blockReason(int house, int houseLimit, int item, bool ignoreLimit) const {
    if (item == upgradeItem) return BlockNone;
    if (item == Carryall || item == Ornithopter) return aircraft > 10 ? AircraftLimit : BlockNone;
    if (isGroundUnitType(item)) {
        const int fielded = house >= 0 && house < houseCount ? unitsByHouse[static_cast<size_t>(house)] : 0;
        // A house limit of 0 means none. ignoreLimit lifts this check alone; the total unit limit
        // still applies to starport orders.
        if (!ignoreLimit && houseLimit > 0 && fielded >= houseLimit) return HouseLimit;
        if (item == Saboteur) return saboteurs > 0 ? SaboteurExists : BlockNone;
        return units > unitCap - 1 ? UnitLimit : BlockNone;
    }
    if (isStructureItem(item) && !isLimitFreeStructureItem(item) && structures >= structureCap) return StructureLimit;
    return BlockNone;
}

// Full speed is 256, and a damaged producer works in proportion to its health. A level of 0 or
// more adds a cap: level 3 allows at most 3 * 20 + 95 = 155, while a negative level sets none.
int productionSpeed(int hp, int maxHp, int level) {
    const int ratio = hp >= maxHp ? 256 : static_cast<int>(fixedRatio(hp, maxHp));
    return level >= 0 ? std::min(ratio, level * 20 + 95) : ratio;
}

// Does one step of building and payment. Prices are kept in 256ths of a credit, and what is left
// below a whole credit is carried over: a fraction of 200 plus a price of 100 makes 300, so 1
// credit is paid and 44 remain.
void ProductionJob::advance(int& credits, int cost, int buildTime, int speed) {
    int price = static_cast<int>(fixedRatio(cost, buildTime));
    // Price and progress shrink together, so a slow producer takes longer but pays about the same
    // in total.
    if (speed != 256) price = std::min((speed * price + 80) / 256, 65535);
    const int owed = creditFraction + price;
    // Work stalls just when the purse is empty and at least one whole credit is due; a step that
    // owes less than that still goes through.
    if (credits == 0 && owed >= 256) {
        waitingForCredits = true;
        return;
    }
    waitingForCredits = false;
    // With a few credits left the step still advances; only what is there is paid.
    const int payment = std::min(credits, owed / 256);
    credits -= payment;
    paid += payment;
    creditFraction = owed & 255;
    remaining = std::max(remaining - speed, 0);
}

// Asking for a Factory also accepts an UpgradedFactory, but asking for the upgraded one does not
// accept the plain one.
bool Game::playerHasStructure(int type) const {
    return std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
        return e.isStructure && e.isAlive() && e.house == playerHouse &&
               (e.type == type || (type == Factory && e.type == UpgradedFactory));
    });
}

// Counts living entities, what structures have on order, scripted arrivals still to come and
// deliveries in the air. An order therefore takes up its place under the limits before the unit
// exists.
ForceCounts Game::countForces() const {
    ForceCounts counts;
    for (const Entity& e : entities) {
        if (e.isAlive()) {
            const int house = censusHouse(e);
            if (e.isStructure) {
                if (e.type != Slab && e.type != Slab2x2 && e.type != Wall) ++counts.structures;
            } else {
                countItem(counts, house, e.type);
            }
        }
        if (!e.isStructure || !e.isAlive()) continue;
        // A computer structure's queued item comes before its job, so a producer that holds both
        // is counted once.
        const int ordered = e.house != playerHouse && e.aiQueuedItem >= 0 ? e.aiQueuedItem : e.job.item;
        if (ordered >= 0) countItem(counts, e.house, ordered);
    }
    for (const ScriptedEvent& event : events) {
        if (event.dueTick > tick) countItem(counts, event.house, event.unitType);
    }
    for (const TransportMission& m : transports) {
        // A delivery that carries no entity yet lists its load as types, which are counted for the
        // player.
        if (m.carried < 0 && m.state == CarryToStructure) {
            for (int type : m.queued) countItem(counts, playerHouse, type);
        }
        // A mission without a carrier is counted as one more aircraft.
        if (m.carrier < 0) ++counts.aircraft;
    }
    return counts;
}

// Returns the item that the next upgrade would open, or -1 when there is none. The result also
// steers other code: itemPrice and runProduction treat an offer of Harvester as the upgrade that
// turns a Factory into an UpgradedFactory.
int Game::upgradeOffer(const Entity& s) const {
    if (!s.isStructure || s.upgraded) return -1;
    switch (s.type) {
        case HighTechFactory:
            return mission >= 7 && s.house != Morvathen ? Ornithopter : -1;
        case TrooperBarracks:
            return mission >= (s.house == Morvathen ? 4 : 6) ? TrooperSquad : -1;
        case ConstructionYard:
            return mission == 6 ? structureItem(RocketTurret) : -1;
        case Barracks:
            return mission >= 2 ? InfantrySquad : -1;
        case Factory:
        case UpgradedFactory:
            // Mission 4 has two upgrades in a row. The first changes the type and leaves the
            // upgraded flag unset, so the second is offered afterwards.
            if (mission == 4) return s.type == Factory ? Harvester : MobileBase;
            if (mission == 5) return s.house != Ilvex ? Launcher : -1;
            if (mission == 6) return HeavyTank;
            return -1;
        default:
            return -1;
    }
}

std::vector<ItemId> Game::buildOptions(int entity) const {
    std::vector<ItemId> options;
    if (!isValidEntity(entity)) return options;
    const Entity& s = entities[static_cast<size_t>(entity)];
    if (!s.isStructure || !s.isAlive() || s.house != playerHouse) return options;

    // One bit per structure type the player owns, laid out like prerequisiteMask; needs & ~owned
    // is then what is still missing.
    uint32_t owned = 0;
    for (const Entity& e : entities) {
        if (e.isStructure && e.isAlive() && e.house == playerHouse && e.type >= 0 && e.type < 32) owned |= 1u << e.type;
    }
    // An upgraded factory also meets prerequisites that ask for the plain one.
    if ((owned & (1u << UpgradedFactory)) != 0) owned |= 1u << Factory;
    const uint32_t houseBit = playerHouse >= 0 && playerHouse < 32 ? 1u << playerHouse : 0;

    if (s.type == ConstructionYard) {
        for (int type : yardMenu) {
            if (type == Slab2x2) {
                options.push_back(structureItem(type));
                continue;
            }
            // The player may have one palace and one starport at a time, so these leave the menu
            // while one stands.
            if ((type == Palace || type == Starport) && playerHasStructure(type)) continue;
            const ItemStats& stats = campaign->itemStats(structureItem(type));
            int firstMission = stats.firstMission;
            uint32_t needs = stats.prerequisiteMask;
            if (type == Factory && playerHouse != Morvathen) firstMission = 2;
            // From mission 5 on a plain factory is enough for the high-tech factory.
            if (type == HighTechFactory && mission >= 5 && (owned & (1u << Factory)) != 0) needs &= ~(1u << UpgradedFactory);
            if (type == TrooperBarracks) {
                if (playerHouse == Ilvex) continue;
                if (playerHouse == Morvathen) {
                    firstMission = 2;
                    needs &= ~(1u << Barracks);
                }
            }
            if (type == RocketTurret) {
                if (mission < 6) continue;
                // In mission 6 the yard must be upgraded before it offers the rocket turret; from
                // mission 7 on the turret appears without that.
                if (mission == 6 && !s.upgraded) {
                    // The yard's upgrade stands where the rocket turret will be.
                    if ((needs & ~owned) == 0) options.push_back(upgradeItem);
                    continue;
                }
            }
            if (mission >= firstMission && (stats.houseMask & houseBit) != 0 && (needs & ~owned) == 0) {
                options.push_back(structureItem(type));
            }
        }
        return options;
    }

    switch (s.type) {
        case Starport:
            for (int type = 0; type < unitTypeCount; ++type) {
                // A negative stock means the starport does not sell the type. With a stock of 0 it
                // stays on the menu, but startProduction refuses it.
                if (starportStock[static_cast<size_t>(type)] >= 0) options.push_back(type);
            }
            break;
        case Barracks:
            options.push_back(Soldier);
            if (s.upgraded) {
                options.push_back(InfantrySquad);
            } else if (upgradeOffer(s) >= 0) {
                options.push_back(upgradeItem);
            }
            break;
        case TrooperBarracks:
            options.push_back(Trooper);
            if (s.upgraded) {
                options.push_back(TrooperSquad);
            } else if (upgradeOffer(s) >= 0) {
                options.push_back(upgradeItem);
            }
            break;
        case Factory:
        case UpgradedFactory: {
            if (playerHouse == Calverin) options.push_back(Motorcycle);
            if (playerHouse == Ilvex) options.push_back(Motorcycle2);
            if (mission >= 3) options.push_back(Jeep);
            // Several units arrive through the upgrade in one mission and without it from the
            // next. HeavyTank, for one, needs the upgrade in mission 6 and none from mission 7.
            if (mission >= 5 || (mission == 4 && s.type == UpgradedFactory)) {
                options.push_back(Harvester);
                if (mission >= 5 || s.upgraded) options.push_back(MobileBase);
                options.push_back(Tank);
                if ((mission >= 6 || (mission == 5 && s.upgraded)) && playerHouse != Ilvex) options.push_back(Launcher);
                if (mission >= 7 || (mission == 6 && s.upgraded)) options.push_back(HeavyTank);
                if (mission >= 7) {
                    constexpr int heavyUnit[3] = {Devastator, UltraTank, Deviator};
                    if (playerHouse >= 0 && playerHouse < 3) options.push_back(heavyUnit[playerHouse]);
                }
            }
            // A factory offers its upgrade just while the player owns a Radar.
            if ((owned & (1u << Radar)) != 0 && upgradeOffer(s) >= 0) options.push_back(upgradeItem);
            break;
        }
        case HighTechFactory:
            options.push_back(Carryall);
            if (s.upgraded && mission >= 7) {
                options.push_back(Ornithopter);
            } else if (upgradeOffer(s) >= 0) {
                options.push_back(upgradeItem);
            }
            break;
        default:
            break;
    }
    // The cases above add items by mission and upgrade; house and prerequisites are checked here
    // for all of them at once. The construction yard has returned earlier and does these checks
    // itself.
    std::erase_if(options, [&](int item) {
        if (item == upgradeItem) return false;
        const ItemStats& stats = campaign->itemStats(item);
        return (stats.houseMask & houseBit) == 0 || (stats.prerequisiteMask & ~owned) != 0;
    });
    return options;
}

// Returns 0 for an invalid entity or item. upgradeItem is the highest valid id, and its price
// depends on the structure that is being upgraded.
int Game::itemPrice(int entity, int item) const {
    if (!isValidEntity(entity) || item < 0 || item > upgradeItem) return 0;
    const Entity& s = entities[static_cast<size_t>(entity)];
    if (item == upgradeItem) {
        if (s.isStructure && (s.type == HighTechFactory || s.type == ConstructionYard || s.type == Barracks))
            return statsOf(s).cost / 2;
        // The upgrade that changes the factory's type costs 200, the later ones 300.
        if (s.isStructure && (s.type == Factory || s.type == UpgradedFactory)) return upgradeOffer(s) == Harvester ? 200 : 300;
        return campaign->itemStats(upgradeItem).cost;
    }
    if (s.isStructure && s.type == Starport && isUnitItem(item)) {
        // The starport's current price comes first, then the type's default, then its normal cost;
        // 0 means not set in both of the first two.
        const int price = starportPrice[static_cast<size_t>(item)];
        if (price != 0) return price;
        if (const int standard = defaultStarportPrice(item)) return standard;
    }
    return campaign->itemStats(item).cost;
}

int Game::productionBlockReason(int entity, int item) const {
    const bool atStarport = isValidEntity(entity) && entities[static_cast<size_t>(entity)].isStructure &&
                            entities[static_cast<size_t>(entity)].type == Starport;
    const int limit = playerHouse >= 0 && playerHouse < houseCount ? houses[static_cast<size_t>(playerHouse)].unitLimit : 0;
    return countForces().blockReason(playerHouse, limit, item, atStarport);
}

// The choice is checked against a fresh menu, so an option that has gone stale is refused.
// Starport orders are paid in full and delivered at once; other producers get a job that
// runProduction charges bit by bit.
bool Game::startProduction(int entity, int item) {
    if (!isValidEntity(entity) || item < 0 || item > upgradeItem) return false;
    const std::vector<ItemId> options = buildOptions(entity);
    if (std::find(options.begin(), options.end(), item) == options.end()) return false;
    Entity& s = entities[static_cast<size_t>(entity)];
    // A finished structure keeps its job until it is placed, so the yard cannot start another
    // before then.
    if (s.job.item >= 0) return false;
    if (item != upgradeItem && !isLimitFreeStructureItem(item) && productionBlockReason(entity, item) != BlockNone)
        return false;

    if (s.type == Starport) {
        if (!isUnitItem(item) || starportStock[static_cast<size_t>(item)] <= 0) return false;
        // Prices are refreshed before the price is read, so the credit check and the charge use
        // the same new figure.
        repriceStarport();
        const int price = itemPrice(entity, item);
        if (credits < price) return false;
        credits -= price;
        --starportStock[static_cast<size_t>(item)];
        s.lastItem = item;
        deliverByCarryall(entity, item);
        ++serial;
        return true;
    }
    // placeBuilding takes the producer from the selection, so the structure that starts a job is
    // selected here.
    selected = entity;
    // Work is counted in 256ths of a step, matching a full speed of 256. At least one step is kept
    // because a remaining value of 0 means finished.
    const int total = std::max(campaign->itemStats(item).buildTime, 1) * 256;
    s.job = ProductionJob{item, total, total, 0, 0, false, 0};
    if (item <= MobileBase) ++serial;
    return true;
}

// Handles the queued units of computer structures first, then works on the job of each entity.
// productionDone is set when an item or upgrade of the player finishes during this call.
void Game::runProduction() {
    productionDone = false;
    // The loop goes by index and reads the size each time, because delivering a unit can append to
    // the list.
    for (size_t j = 0; j < entities.size(); ++j) {
        const int index = static_cast<int>(j);
        {
            Entity& e = entities[j];
            const bool computer = e.house != playerHouse;
            if (e.isStructure && e.isAlive() && computer && e.aiQueuedItem >= 0 && tick >= e.readyTick) {
                // Whether or not the unit comes out now, the next try is at least 38 ticks away.
                e.readyTick = tick + 38;
                if (e.job.item < 0) {
                    const int type = e.aiQueuedItem;
                    bool waits = false;
                    if (isGroundUnitType(type) && !isInMap(freeCellAround(e, 1))) {
                        // The unit stays queued while there is no free cell beside the producer,
                        // no idle carryall and no room for another aircraft.
                        waits = findIdleCarryall(e.house, e.cell()) < 0 && countForces().aircraft > 10;
                    }
                    if (!waits) {
                        e.aiQueuedItem = -1;
                        if (isUnitItem(type)) deliverUnit(index, type);
                    }
                }
            }
        }
        // Taken anew, since deliverUnit above may have moved the entities.
        Entity& e = entities[j];
        if (e.job.item < 0) continue;
        if (!e.isAlive()) {
            e.job = ProductionJob{};
            continue;
        }
        const bool computer = e.house != playerHouse;
        if (computer && !(e.isStructure && e.type == ConstructionYard)) {
            // Apart from construction yards, computer producers get their units through the queue
            // above. Their job is not worked on here and is dropped once it differs from the
            // queued item.
            if (e.job.item != e.aiQueuedItem) e.job = ProductionJob{};
            continue;
        }
        ProductionJob& job = e.job;
        if (e.repairing && job.item != upgradeItem) continue;
        // A finished structure that still waits for its site.
        if (job.remaining == 0) continue;
        // A work step falls due at 25 and the rest is kept, so the steps come alternately after 13
        // and 12 calls: 13 * 2 = 26 leaves 1, and 12 more calls make 25.
        job.counter += 2;
        if (job.counter < 25) continue;
        job.counter -= 25;

        const int house = e.house >= 0 && e.house < houseCount ? e.house : 0;
        int& purse = computer ? houses[static_cast<size_t>(house)].credits : credits;
        const ItemStats& own = statsOf(e);
        int offerBefore = -1;
        if (job.item == upgradeItem) {
            offerBefore = upgradeOffer(e);
            const bool factory = e.isStructure && (e.type == Factory || e.type == UpgradedFactory);
            // A factory upgrades by a tenth of the total per step whatever its damage; other
            // structures progress in proportion to their health.
            const int progress = factory             ? job.total / 10
                                 : e.hp >= own.maxHp ? 256
                                                     : static_cast<int>(fixedRatio(e.hp, own.maxHp));
            const int left = std::max(job.remaining - progress, 0);
            const int64_t price = itemPrice(index, upgradeItem);
            const int total = std::max(job.total, 1);
            // Works out what should have been paid so far rather than a price per step, so
            // rounding does not add up and the last step settles the full price. At a price of 300
            // with half the work left this is 150; if 120 is paid, 30 is due.
            const int paidTo = static_cast<int>(price * (total - left) / total);
            const int due = paidTo - job.paid;
            // Unlike ProductionJob::advance, an upgrade waits until the whole amount due is there
            // and makes no progress on part of it.
            if (purse < due) {
                job.waitingForCredits = true;
                continue;
            }
            purse -= due;
            job.waitingForCredits = false;
            job.remaining = left;
            job.paid = paidTo;
        } else if (job.item <= structureItem(structureTypeCount - 1)) {
            const ItemStats& item = campaign->itemStats(job.item);
            // Computer yards are slowed in early missions through the level; -1 leaves the
            // player's speed uncapped.
            const int level = computer ? mission - 1 : -1;
            job.advance(purse, item.cost, item.buildTime, productionSpeed(e.hp, own.maxHp, level));
        } else {
            e.job = ProductionJob{};
            continue;
        }
        if (job.remaining != 0) continue;

        job.creditFraction = 0;
        if (computer) {
            // A computer yard puts up the building it rebuilt; the entity list may grow.
            if (e.isStructure && e.type == ConstructionYard) {
                aiConstructionYardStep(index);
            } else {
                e.job = ProductionJob{};
            }
            // The yard's step may have moved the entities, so e and job must not be used past this
            // point.
            continue;
        }
        productionDone = true;
        // Copied because job refers to e.job, which is cleared below.
        const int item = job.item;
        // The job stays as it is, with nothing remaining, until placeBuilding clears it.
        if (isStructureItem(item)) continue;
        e.job = ProductionJob{};
        if (item == upgradeItem) {
            // offerBefore was read ahead of this change of type, which also brings the building
            // back to full health and ends its repair.
            if (e.isStructure && (e.type == Factory || e.type == UpgradedFactory) && offerBefore == Harvester) {
                e.type = UpgradedFactory;
                e.hp = statsOf(e).maxHp;
                e.repairing = false;
                e.repairAccumulator = 0;
            } else {
                e.upgraded = true;
            }
            continue;
        }
        e.lastItem = item;
        // Must stay the last use of e in this pass, since creating the unit may move the entities.
        deliverUnit(index, item);
    }
}

// Tries the ways out in turn: a new carryall starts above its high-tech factory, other units take
// a free cell next to the producer, and failing that they wait inside for a transport. House, type
// and cell are copied first because createEntity can move the producer.
void Game::deliverUnit(int producer, int unitType) {
    if (!isValidEntity(producer) || !isUnitItem(unitType)) return;
    const int house = entities[static_cast<size_t>(producer)].house;
    const int producerType = entities[static_cast<size_t>(producer)].type;
    const Cell producerCell = entities[static_cast<size_t>(producer)].cell();

    if (unitType == Carryall && producerType == HighTechFactory) {
        const int index = createEntity(house, Carryall, false, producerCell);
        Entity& c = entities[static_cast<size_t>(index)];
        c.facing = 0;
        c.flightHeading = c.flightPrevHeading = c.flightDesiredHeading = 0;
        c.flightTimer = c.flightCounter = c.flightLegSteps = 0;
        c.flightMode = 0;
        // Flight positions have 256 units per cell and 128 is the middle, so column 10 gives 2688.
        const FinePos centre{producerCell.x * 256 + 128, producerCell.y * 256 + 128};
        c.flightPos = c.flightPrevPos = c.flightLegEnd = centre;
        c.wait = 4;
        return;
    }

    const Cell free = freeCellAround(entities[static_cast<size_t>(producer)], 1);
    if (isInMap(free)) {
        const int index = createEntity(house, unitType, false, free);
        // Computer units get their task at once: an ornithopter hunts, the others join a team.
        if (house != playerHouse) {
            if (unitType == Ornithopter) {
                entities[static_cast<size_t>(index)].mode = Hunt;
            } else {
                assignTeam(index);
            }
        }
        return;
    }
    if (producerType == Starport) {
        const Cell dock = dockCell(entities[static_cast<size_t>(producer)]);
        const int index = createEntity(house, unitType, false, dock);
        Entity& u = entities[static_cast<size_t>(index)];
        u.dockedIn = producer;
        u.facing = 128;
        requestTransport(index, producer, FlyToPickup);
        return;
    }
    const int index = createEntity(house, unitType, false, producerCell);
    entities[static_cast<size_t>(index)].dockedIn = producer;
    // The unit counts as carried just when a transport was granted; otherwise it stays docked in
    // its producer.
    if (requestTransport(index, producer, FlyToPickup)) entities[static_cast<size_t>(index)].carried = true;
}

// Bits 1, 2, 4 and 8 stand for the top left, top right, bottom left and bottom right cell. If just
// the two left cells are usable rock, the mask is 1 + 4 = 5. One usable cell next to the base is
// enough for all of them; without any, the result is 0.
int Game::slabPlacementMask(Cell c) const {
    int mask = 0;
    bool nextToBase = false;
    const Cell cells[4] = {{c.x, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
    for (int i = 0; i < 4; ++i) {
        const Cell cell = cells[i];
        if (!isRock(cell) || entityAt(cell, true) >= 0) continue;
        mask |= 1 << i;
        if (nextToBase) continue;
        // Slabs are structures too and are not excluded here, so a base can be extended from slab
        // to slab.
        nextToBase = std::any_of(entities.begin(), entities.end(), [&](const Entity& s) {
            return s.isStructure && s.isAlive() && s.house == playerHouse && footprintDistance(cell, s) <= 1;
        });
    }
    return nextToBase ? mask : 0;
}

// Each cell of the footprint must be rock and empty apart from the player's own slabs, but one
// cell within distance 1 of the base is enough. Slabs in the 2x2 form follow the looser rule of
// slabPlacementMask, which accepts a partly usable square.
bool Game::canPlaceBuilding(int structureType, Cell c) const {
    if (structureType == Slab || structureType < 0 || structureType >= structureTypeCount) return false;
    if (structureType == Slab2x2) return slabPlacementMask(c) != 0;
    const ItemStats& stats = campaign->itemStats(structureItem(structureType));
    bool nextToBase = false;
    for (int dy = 0; dy < stats.height; ++dy) {
        for (int dx = 0; dx < stats.width; ++dx) {
            const Cell cell{c.x + dx, c.y + dy};
            if (!isRock(cell)) return false;
            const int occupant = entityAt(cell, true);
            if (occupant >= 0) {
                const Entity& o = entities[static_cast<size_t>(occupant)];
                if (!o.isStructure || (o.type != Slab && o.type != Slab2x2) || o.house != playerHouse) return false;
            }
            if (!nextToBase) {
                nextToBase = std::any_of(entities.begin(), entities.end(), [&](const Entity& s) {
                    return s.isStructure && s.isAlive() && s.house == playerHouse && footprintDistance(cell, s) <= 1;
                });
            }
        }
    }
    return nextToBase;
}

// Puts up the finished structure of the selected producer. When the site is refused nothing
// changes and the job keeps waiting, so another cell can be tried.
bool Game::placeBuilding(Cell c) {
    if (!placementPending()) return false;
    const int producer = selected;
    const int item = entities[static_cast<size_t>(producer)].job.item;
    int type = item - structureItem(0);

    if (type == Slab2x2) {
        const int mask = slabPlacementMask(c);
        if (mask == 0) return false;
        // The cells must be in the same order as in slabPlacementMask, whose bits select them.
        const Cell cells[4] = {{c.x, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}};
        for (int i = 0; i < 4; ++i) {
            // Slabs lie at once: they keep the built tick of a finished structure.
            if ((mask & (1 << i)) != 0) createEntity(playerHouse, Slab, true, cells[i]);
        }
    } else {
        // The type has to change before the site and starting health are worked out, since both
        // depend on what is really built. lastItem below still records the item that was ordered.
        if (type == Factory && mission >= 5) type = UpgradedFactory;
        if (!canPlaceBuilding(type, c)) return false;
        const int hp = structureStartHealth(type, c);
        const int index = createEntity(playerHouse, type, true, c);
        {
            Entity& s = entities[static_cast<size_t>(index)];
            s.hp = hp;
            if (type != Wall) s.builtTick = tick;
            if (type == Palace) s.readyTick = tick + 48;
        }
        // A new refinery comes with a harvester, flown in to its dock, as long as the unit limit
        // leaves room.
        if (type == Refinery && countForces().units < unitCap) {
            const Cell dock = dockCell(entities[static_cast<size_t>(index)]);
            const int harvester = createEntity(playerHouse, Harvester, false, dock);
            {
                Entity& h = entities[static_cast<size_t>(harvester)];
                h.spiceLoad = 1;
                h.refinery = index;
                h.returning = true;
                h.wait = 14;
            }
            if (requestTransport(harvester, index, CarryToStructure)) {
                TransportMission& m = transports.back();
                // A flight shorter than 68 starts with negative elapsed time, so that 68 ticks
                // remain: a duration of 40 gives -28. Longer flights start at 0.
                m.elapsed = std::min(m.duration - 68, 0);
            } else {
                // With no transport to bring it, the new harvester is given up again.
                entities[static_cast<size_t>(harvester)].hp = 0;
            }
        }
    }
    // Fetched again because the entities created above may have moved the producer.
    Entity& p = entities[static_cast<size_t>(producer)];
    p.lastItem = item;
    p.job = ProductionJob{};
    return true;
}

// The yard would stand with its top left corner on the unit's cell. Its whole footprint must be
// rock and clear of others; the unit itself, aircraft, slabs of its own house and entities that
// are not free do not count as obstacles.
bool Game::canDeployMobileBase(int unit) const {
    if (!isValidEntity(unit)) return false;
    const Entity& u = entities[static_cast<size_t>(unit)];
    if (u.isStructure || countForces().structures >= structureCap) return false;
    const ItemStats& yard = campaign->itemStats(structureItem(ConstructionYard));
    for (int dy = 0; dy < yard.height; ++dy) {
        for (int dx = 0; dx < yard.width; ++dx) {
            const Cell cell{u.x + dx, u.y + dy};
            if (!isRock(cell)) return false;
            for (size_t i = 0; i < entities.size(); ++i) {
                const Entity& o = entities[i];
                if (static_cast<int>(i) == unit || !o.isAlive() || !o.isFree()) continue;
                if (!o.isStructure && isAircraftType(o.type)) continue;
                if (o.isStructure && (o.type == Slab || o.type == Slab2x2) && o.house == u.house) continue;
                if (footprintDistance(cell, o) == 0) return false;
            }
        }
    }
    return true;
}

// Adds up the player's living structures. In the item stats a positive power is consumption and a
// negative one is output.
PowerBalance Game::powerBalance() const {
    PowerBalance balance;
    for (const Entity& e : entities) {
        if (!e.isStructure || e.house != playerHouse || !e.isAlive()) continue;
        const ItemStats& stats = statsOf(e);
        if (stats.power >= 0) {
            balance.consumed += stats.power;
            continue;
        }
        const int output = std::abs(stats.power);
        // Full health is handled apart because the factor below stops at 255 and would lose a
        // little.
        if (e.hp >= stats.maxHp) {
            balance.produced += output;
            continue;
        }
        // A damaged producer keeps at least half its output.
        const int factor = std::clamp(static_cast<int>(fixedRatio(e.hp, stats.maxHp)), 128, 255);
        // With an output of 100 and the lowest factor of 128 this gives (12800 + 80) / 256 = 50.
        balance.produced += std::min((output * factor + 80) / 256, 65535);
    }
    return balance;
}

int Game::powerSurplus() const {
    const PowerBalance balance = powerBalance();
    return balance.produced - balance.consumed;
}

}  // namespace zerl
