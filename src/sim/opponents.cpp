/*
 * Runs the computer houses' side of the battle: unit production, rebuilding, attack teams and lost
 * harvesters, along with the wear on the player's buildings when power is short. A house starts no
 * units until wakeHouseAi stamps its first contact, after which aiProductionStep picks a type
 * through chooseAiProduction and productionOptions. Every ten ticks periodicUpkeep tends the
 * computer buildings and lets construction yards work through the rebuild list that damageEntity
 * fills. New units join a team in assignTeam and wait there until updateTeams sends them out. A
 * refinery's readyTick of 0 is a shared sign that its free harvester is still owed.
 */
#include "sim/opponents.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "sim/game.h"
#include "sim/impacts.h"

namespace zerl {

namespace {

inline constexpr int structureCap = 70;
inline constexpr int unitCap = 77;
inline constexpr int aircraftCap = 10;
// A computer refinery placed during the battle gets its harvester from this tick on.
inline constexpr int freeHarvesterTick = 240;

bool isSlab(const Entity& e) { return e.isStructure && (e.type == Slab || e.type == Slab2x2); }
bool isSlabOrWall(const Entity& e) { return isSlab(e) || (e.isStructure && e.type == Wall); }

bool isFactoryType(int type) {
    return type == Factory || type == UpgradedFactory || type == HighTechFactory || type == TrooperBarracks ||
           type == Barracks;
}

// A mask has room for types 0 to 31; shifting by 32 or more is undefined, so callers must keep to
// that range.
uint32_t bit(int type) { return 1u << type; }

// The house a carryall mission flies for: its carryall's, else its unit's,
// else its structure's; -1 when none can tell.
int missionHouse(const Game& game, const TransportMission& m) {
    for (int link : {m.carrier, m.carried, m.structure}) {
        if (game.isValidEntity(link)) return game.entities[static_cast<size_t>(link)].house;
    }
    return -1;
}

// The level flag of a computer factory by its type.
int factoryLevel(int type, int house, int mission) {
    // For an upgraded factory the level climbs with the mission: 0 up to mission 3, then 1, 2, and
    // 3 from mission 6 on.
    switch (type) {
        case UpgradedFactory:
            return std::clamp(mission - 3, 0, 3);
        case HighTechFactory:
            return mission >= 7 && house != Morvathen ? 1 : 0;
        case TrooperBarracks:
            if (house == Morvathen) return mission >= 4 ? 1 : 0;
            if (house == Ilvex) return mission >= 6 ? 1 : 0;
            return 0;
        case Factory:
        case Barracks:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// Returns a mask of unit types. The owned mask uses the same bit positions for structure types, so
// the two must not be mixed. An unknown structure type yields 0, and nothing outside the arguments
// is read.
uint32_t productionOptions(int structureType, int house, int mission, int playerHouse, uint32_t owned, int level) {
    uint32_t options = 0;
    switch (structureType) {
        case Barracks:
            options = bit(Soldier);
            if (level != 0) options |= bit(InfantrySquad);
            if (house == Emperor) options |= bit(Trooper);
            break;
        case TrooperBarracks:
            if (house == Morvathen) {
                options = bit(Trooper) | (level != 0 ? bit(TrooperSquad) : 0);
            } else if (house == Ilvex) {
                options = bit(InfantrySquad) | bit(Soldier) | bit(Trooper) | (level != 0 ? bit(TrooperSquad) : 0);
            } else if (house == Emperor) {
                options = bit(Soldier) | bit(Trooper);
            } else {
                options = bit(Soldier);
            }
            break;
        case HighTechFactory:
            if (mission >= 5) options = bit(Carryall);
            if (mission >= 7 && level != 0) options |= bit(Ornithopter);
            break;
        case Factory:
        case UpgradedFactory: {
            const bool upgraded = structureType == UpgradedFactory;
            if (house == Ilvex) {
                options = bit(Motorcycle2);
            } else if (house != Morvathen) {
                // Morvathen gets neither motorcycle, so its plain factory offers nothing until the
                // Jeep at mission 3.
                options = bit(Motorcycle);
            }
            if (upgraded || (mission >= 3 && level != 0)) options |= bit(Jeep);
            if (upgraded && mission >= 4) {
                options |= bit(Tank) | bit(Harvester);
                if (level >= 1) options |= bit(MobileBase);
                if (mission >= 5 && level > 1 && house != Ilvex) options |= bit(Launcher);
                // Level 3 opens the heavy tank one mission early; factoryLevel gives a computer
                // factory that level in mission 6.
                if (mission >= 7 || (mission == 6 && level > 2)) options |= bit(HeavyTank);
                if (mission >= 7 && (owned & bit(HighTechFactory)) != 0) {
                    if (house == Morvathen) options |= bit(Devastator);
                    if (house == Calverin) options |= bit(UltraTank);
                    if (house == Ilvex) options |= bit(Deviator);
                    // The Emperor's special vehicles depend on the player's house, unlike those of
                    // the other three.
                    if (house == Emperor) {
                        if (playerHouse == Morvathen) options |= bit(UltraTank);
                        if (playerHouse == Calverin) options |= bit(Devastator);
                        if (playerHouse == Ilvex) options |= bit(UltraTank) | bit(Devastator);
                    }
                }
            }
            break;
        }
        default:
            break;
    }
    // Heavy vehicles need a radar on the side.
    if ((owned & bit(Radar)) == 0) options &= ~(bit(Launcher) | bit(Tank) | bit(HeavyTank) | bit(MobileBase));
    return options;
}

// Takes effect once for each house: the first call stamps the tick, later calls return at once.
// The player's house and Sodrin are not woken, so callers need not check whom they hit.
void Game::wakeHouseAi(int house) {
    if (house < 0 || house >= houseCount || house == playerHouse || house == Sodrin) return;
    HouseRecord& record = houses[static_cast<size_t>(house)];
    if (record.firstContactTick >= 0) return;
    record.firstContactTick = tick;
    // Factories start one after another, each a few seconds behind the last.
    int stagger = 22;
    for (Entity& e : entities) {
        if (!e.isStructure || !e.isAlive() || e.house != house || isSlab(e)) continue;
        // Buildings that are no factories lengthen the wait too, in entity order. The first
        // counted building gives (22 + 176) / 5 = 39 ticks and the second 374 / 5 = 74.
        if (e.type != Refinery && e.type != Wall) stagger += 176;
        if (isFactoryType(e.type)) e.readyTick = tick + stagger / 5;
    }
}

// Returns a unit type, or -1 when nothing may be built. It draws one random byte for each
// candidate it considers, so the number of options affects the random state.
int Game::chooseAiProduction(const Entity& factory) {
    if (!factory.isStructure) return -1;
    const bool computerSide = factory.house != playerHouse;
    uint32_t owned = 0;
    for (const Entity& e : entities) {
        // Computer houses pool their buildings: the radar of one opens heavy vehicles to the
        // others.
        if (!e.isStructure || !e.isAlive() || (e.house != playerHouse) != computerSide) continue;
        if (e.type >= 0 && e.type < 32) owned |= bit(e.type);
    }
    const int type = factory.type;
    uint32_t options =
        productionOptions(type, factory.house, mission, playerHouse, owned, factoryLevel(type, factory.house, mission));
    // A house gets one carryall at a time. One on a mission is found through the transport list,
    // since it may not be standing free among the entities.
    if (type == HighTechFactory && (options & bit(Carryall)) != 0) {
        const bool hasCarryall = std::any_of(entities.begin(), entities.end(),
                                             [&](const Entity& e) {
                                                 return !e.isStructure && e.type == Carryall &&
                                                        e.house == factory.house && e.isAlive() && e.isFree();
                                             }) ||
                                 std::any_of(transports.begin(), transports.end(), [&](const TransportMission& m) {
                                     return missionHouse(*this, m) == factory.house;
                                 });
        if (hasCarryall) options &= ~bit(Carryall);
    }

    int best = -1;
    for (int t = 0; t < static_cast<int>(aiProductionWeights.size()); ++t) {
        if ((options & bit(t)) == 0) continue;
        // Offered by productionOptions but passed over here, before any random byte is drawn.
        // Harvesters reach computer houses through periodicUpkeep and replaceLostHarvesters.
        if (type == UpgradedFactory && (t == Harvester || t == MobileBase)) continue;
        // One in four is taken at once; otherwise the heaviest so far stands.
        if ((Rng24::nextByte(rng) & 3) == 0) return t;
        // Lower types are asked first and so have better odds: with three candidates they are
        // taken at once in 1/4, 3/16 and 9/64 of cases, and the remaining 27/64 go to the
        // heaviest. On equal weight the lower type stays.
        if (best < 0 || aiProductionWeights[static_cast<size_t>(t)] > aiProductionWeights[static_cast<size_t>(best)])
            best = t;
    }
    return best;
}

// Either carries on with a queued unit or starts a new one. After the job is done aiQueuedItem
// stays set, which keeps the factory from starting another before the finished unit has come out.
void Game::aiProductionStep(Entity& factory) {
    if (factory.house < 0 || factory.house >= houseCount) return;
    HouseRecord& record = houses[static_cast<size_t>(factory.house)];
    const int maxHp = statsOf(factory).maxHp;

    if (factory.aiQueuedItem >= 0) {
        ProductionJob& job = factory.job;
        // An empty job here means that the unit is finished and waiting. Repairs hold up
        // production.
        if (job.item < 0 || factory.repairing) return;
        // The item is not a unit, so it has no place in this queue and is dropped.
        if (job.item >= unitTypeCount) {
            job = ProductionJob{};
            return;
        }
        const ItemStats& item = campaign->itemStats(job.item);
        job.advance(record.credits, item.cost, item.buildTime, productionSpeed(factory.hp, maxHp, mission - 1));
        // The finished unit comes out when the factory's ready tick comes.
        if (job.remaining == 0) job = ProductionJob{};
        return;
    }

    // No start without a unit limit, before first contact or without money.
    if (record.unitLimit == 0 || record.firstContactTick < 0 || record.credits <= 0) return;
    // A factory below half strength starts nothing new, although a unit already queued goes on.
    if (2 * factory.hp < maxHp || factory.job.item >= 0) return;
    const int type = chooseAiProduction(factory);
    if (type < 0) return;
    // When the force limits forbid the type, budget grows by 50000 instead. The sum is made in 64
    // bits and capped, so it cannot wrap around.
    if (countForces().blockReason(factory.house, record.unitLimit, type, false) != BlockNone) {
        budget = static_cast<int32_t>(
            std::min<int64_t>(static_cast<int64_t>(budget) + 50000, std::numeric_limits<int32_t>::max()));
        return;
    }
    // The byte is not used, but drawing it moves the shared random state.
    if (type >= Launcher && type <= UltraTank) Rng24::nextByte(rng);
    factory.aiQueuedItem = type;
    ++serial;
    // Counted in 1/256 steps: a build time of 48 gives 12288. The minimum of 1 keeps the total
    // above 0, which would read as finished at once.
    const int total = std::max(campaign->itemStats(type).buildTime, 1) * 256;
    factory.job = ProductionJob{type, total, total, 0, 0, false, 0};
}

// Two rhythms run in here: the power drain every 360 ticks and the care of computer houses every
// 10. As 360 is a multiple of 10, both happen on the same tick then, the drain first.
void Game::periodicUpkeep() {
    if (!hasMap()) return;

    if (tick % 360 == 0) {
        const PowerBalance power = powerBalance();
        if (power.produced < power.consumed) {
            // Short power wears the player's buildings down toward a share of their strength.
            const int64_t share = std::max<int64_t>(static_cast<int64_t>(power.produced) * 256 / power.consumed, 128);
            for (Entity& s : entities) {
                if (!s.isStructure || !s.isAlive() || s.house != playerHouse || isSlabOrWall(s)) continue;
                // With 60 produced of 100 consumed the share is 153 of 256, so a building of 1000
                // is worn toward 597. From full strength it loses 403 / 8 + 1 = 51 in the first
                // round. The share does not go below 128, so the drain stops at about half.
                const int floor = static_cast<int>((share * statsOf(s).maxHp + 64) / 256);
                if (s.hp <= floor) continue;
                // The drain never destroys a building by itself.
                s.hp = std::max(s.hp - ((s.hp - floor) / 8 + 1), 1);
            }
        }
    }

    if (tick % 10 != 0) return;
    for (int house = 0; house < houseCount; ++house) {
        HouseRecord& record = houses[static_cast<size_t>(house)];
        if (house == playerHouse || record.unitLimit == 0 || record.credits <= 0) continue;
        // Income above what the house can store is lost at this point.
        record.credits = std::min(record.credits, spiceCapacity(house));
    }
    // Harvesters appended below are units and are passed over.
    for (size_t i = 0; i < entities.size(); ++i) {
        const Entity& s = entities[i];
        if (!s.isStructure || !s.isAlive() || s.house == playerHouse || isSlabOrWall(s)) continue;
        if (s.house < 0 || s.house >= houseCount) continue;
        const HouseRecord& record = houses[static_cast<size_t>(s.house)];
        if (record.unitLimit == 0) continue;
        const int index = static_cast<int>(i);
        // A refinery that counts as owed stays so until the harvester is really there: a full unit
        // count or no free cell just means another try ten ticks later.
        if (s.type == Refinery && s.readyTick == 0 && tick >= freeHarvesterTick) {
            if (countForces().units >= unitCap) continue;
            const Cell free = freeCellAround(s, 1);
            if (!isInMap(free)) continue;
            // Copied before createEntity, which appends to entities and may move them. For the
            // same reason readyTick is written through the index and not through s.
            const int house = s.house;
            createEntity(house, Harvester, false, free);
            entities[i].readyTick = -1;
        } else if (record.firstContactTick >= 0 && 2 * s.hp < statsOf(s).maxHp) {
            // A palace is repaired even when the house has no money. This branch comes before the
            // yard's, so a construction yard below half strength in a woken house does no building
            // work.
            if (record.credits > 0 || s.type == Palace) entities[i].repairing = true;
        } else if (s.type == ConstructionYard) {
            aiConstructionYardStep(index);
        }
    }
}

// Works in two calls or more. An idle yard takes the first permitted entry of the rebuild list as
// its job; once the job's remaining count has reached 0, a later call puts up the building. In
// between it returns without doing anything.
void Game::aiConstructionYardStep(int yard) {
    if (!isValidEntity(yard)) return;
    const int house = entities[static_cast<size_t>(yard)].house;
    if (!entities[static_cast<size_t>(yard)].isStructure || house < 0 || house >= houseCount) return;
    HouseRecord& record = houses[static_cast<size_t>(house)];

    // Whether the yard may put up again a structure of the type.
    auto mayRebuild = [&](int type) {
        if (type < 0 || type >= structureTypeCount || type == UpgradedFactory || type == Scaffold) return false;
        if (type == TrooperBarracks && playerHouse == Ilvex) return false;
        // A house may have one of each of these at a time.
        if (type == Palace || type == Starport) {
            const bool standing = std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
                return e.isStructure && e.type == type && e.house == house && e.isAlive();
            });
            if (standing) return false;
        }
        const ItemStats& stats = campaign->itemStats(structureItem(type));
        // The mission from the stats is overridden for two cases, which may be rebuilt from
        // mission 2 on.
        int firstMission = stats.firstMission;
        if ((type == TrooperBarracks && house == Morvathen) || (type == Factory && house != Morvathen))
            firstMission = 2;
        return mission >= firstMission && (stats.houseMask & bit(house)) != 0;
    };

    if (entities[static_cast<size_t>(yard)].job.item < 0) {
        for (int32_t slot : record.rebuild) {
            if (!isValidEntity(slot)) continue;
            const Entity& destroyed = entities[static_cast<size_t>(slot)];
            if (!destroyed.isStructure || !mayRebuild(destroyed.type)) continue;
            // Leaves the whole search, because neither money nor the structure count depends on
            // the entry being looked at.
            if (record.credits <= 0 || countForces().structures >= structureCap) return;
            const int item = structureItem(destroyed.type);
            const int total = std::max(campaign->itemStats(item).buildTime, 1) * 256;
            Entity& y = entities[static_cast<size_t>(yard)];
            y.job = ProductionJob{item, total, total, 0, 0, false, 0};
            // While the job runs, the yard's destination holds the building site; it goes back to
            // the yard's own cell when the job ends.
            y.destX = destroyed.x;
            y.destY = destroyed.y;
            return;
        }
        return;
    }

    Entity& y = entities[static_cast<size_t>(yard)];
    const int item = y.job.item;
    if (item < structureItem(0) || item >= structureItem(structureTypeCount) || y.job.remaining != 0) return;
    const int type = item - structureItem(0);
    y.job = ProductionJob{};
    y.destX = y.x;
    y.destY = y.y;
    const ItemStats& stats = campaign->itemStats(item);
    const int width = std::max(stats.width, 1);
    const int height = std::max(stats.height, 1);

    // Matched by type and not by the entry that started the job, so if two silos were lost, the
    // first one whose site is clear is rebuilt.
    for (int32_t& slot : record.rebuild) {
        if (!isValidEntity(slot)) continue;
        const Entity& destroyed = entities[static_cast<size_t>(slot)];
        if (!destroyed.isStructure || destroyed.type != type) continue;
        const Cell origin = destroyed.cell();
        bool fits = true;
        int slabs = 0;
        for (int dy = 0; dy < height && fits; ++dy) {
            for (int dx = 0; dx < width && fits; ++dx) {
                const Cell c{origin.x + dx, origin.y + dy};
                // Each cell of the footprint must be rock and free of living structures other than
                // slabs. Cells with paving are counted for the new building's strength.
                if (!isRock(c)) {
                    fits = false;
                    break;
                }
                bool slab = false;
                for (const Entity& e : entities) {
                    if (!e.isStructure || !e.isAlive() || !e.isFree() || footprintDistance(c, e) != 0) continue;
                    if (isSlab(e)) {
                        slab = true;
                    } else {
                        fits = false;
                    }
                }
                if (slab) ++slabs;
            }
        }
        if (!fits) continue;

        // Whoever stands on the old footprint is buried by the new building.
        for (size_t i = 0; i < entities.size(); ++i) {
            Entity& u = entities[i];
            if (u.isStructure || !isGroundUnitType(u.type) || !u.isAlive() || !u.isFree()) continue;
            if (u.x < origin.x || u.y < origin.y || u.x >= origin.x + width || u.y >= origin.y + height) continue;
            u.hp = 0;
            u.target = -1;
            if (selected == static_cast<int>(i)) selected = -1;
            if (palaceTargeting == static_cast<int>(i)) palaceTargeting = -1;
        }
        // Frees the slot, so that damageEntity can note another loss there.
        slot = -1;
        // Bare ground gives half strength and full paving all of it. For 3 by 2 cells and a maxHp
        // of 1000, no slabs give 6 * 1000 / 12 = 500, three give 750 and six give 1000.
        const int hp =
            static_cast<int>(static_cast<int64_t>(slabs + width * height) * stats.maxHp / (2 * width * height));
        const int built = createEntity(house, type, true, origin);
        Entity& s = entities[static_cast<size_t>(built)];
        s.hp = std::min(std::max(hp, 1), stats.maxHp);  // a tiny building still stands
        s.builtTick = tick;
        return;
    }
    // No listed site was clear, so the price is paid back. The entries stay in the list and are
    // tried again later.
    record.credits += stats.cost;
}

// The first definition that fits the unit's house and class decides. A team that attacks at once
// sends the unit hunting alone, any other kind makes it wait on guard; with no fitting definition
// it hunts right away.
void Game::assignTeam(int unit) {
    if (!isValidEntity(unit)) return;
    Entity& u = entities[static_cast<size_t>(unit)];
    if (u.isStructure || u.type == Carryall || u.type == Unit26) return;
    const int unitClass = teamClassOf(u.type);
    for (size_t i = 0; i < teams.size(); ++i) {
        Team& team = teams[i];
        if (team.house != u.house || team.unitClass != unitClass) continue;
        if (team.kind == huntAtOnceKind) {
            u.wait = 24;
            u.mode = Hunt;
            return;
        }
        // Size 0 marks a team that is not gathering. The first unit to join sets a size and so
        // makes updateTeams look at the team.
        if (team.size == 0) {
            team.size = team.min + random(team.max - team.min + 1);
            team.startTick = tick;
        }
        u.team = static_cast<int32_t>(i);
        u.mode = Guard;
        return;
    }
    u.mode = Hunt;
}

void Game::updateTeams() {
    for (size_t i = 0; i < teams.size(); ++i) {
        if (teams[i].size == 0) continue;
        const int32_t index = static_cast<int32_t>(i);
        if (teams[i].kind != huntAtOnceKind) {
            int live = 0;
            for (const Entity& e : entities) {
                // Counting stops as soon as the minimum is reached.
                if (e.team == index && e.isAlive() && ++live >= teams[i].min) break;
            }
            // The drawn size plays no part: the minimum launches the attack.
            if (live < teams[i].min) continue;
        }
        for (Entity& e : entities) {
            if (e.team != index) continue;
            // Released units have no team any more, which also frees them to strike back in
            // damageEntity.
            e.mode = Hunt;
            e.team = -1;
        }
        teams[i].size = 0;
        // The next attack of the class is led by the next definition.
        for (size_t k = 1; k < teams.size(); ++k) {
            const size_t j = (i + k) % teams.size();
            // assignTeam takes the first match, so swapping places rotates the definitions. Only a
            // team of size 0 is swapped in: units store their team by index, and those of a
            // gathering team would end up in the wrong one.
            if (teams[j].size == 0 && teams[j].house == teams[i].house && teams[j].unitClass == teams[i].unitClass) {
                std::swap(teams[i], teams[j]);
                break;
            }
        }
    }
}

// Gives a house that has a living refinery but no living harvester a new one, flown in by
// transport. The scan covers the player's house too.
void Game::replaceLostHarvesters() {
    for (int house = 0; house < houseCount; ++house) {
        int refinery = -1;
        bool hasHarvester = false;
        for (size_t i = 0; i < entities.size() && !hasHarvester; ++i) {
            const Entity& e = entities[i];
            if (!e.isAlive() || e.house != house) continue;
            if (e.isStructure && e.type == Refinery && refinery < 0) refinery = static_cast<int>(i);
            if (!e.isStructure && e.type == Harvester) hasHarvester = true;
        }
        if (refinery < 0 || hasHarvester) continue;
        // This refinery is still owed its harvester by periodicUpkeep, and adding one here would
        // give the house two.
        if (house != playerHouse && entities[static_cast<size_t>(refinery)].readyTick == 0) continue;
        const ForceCounts census = countForces();
        // The limits count the forces of the whole battle, so reaching them ends the loop and does
        // not just skip one house.
        if (census.units > unitCap - 1 || census.aircraft > aircraftCap) return;
        const int harvester = createEntity(house, Harvester, false, entities[static_cast<size_t>(refinery)].cell());
        Entity& h = entities[static_cast<size_t>(harvester)];
        h.returning = true;
        h.refinery = refinery;
        // If no transport can be had, the new harvester is removed at once, and the house again
        // counts as having none on the next call.
        if (!requestTransport(harvester, refinery, CarryToStructure)) entities[static_cast<size_t>(harvester)].hp = 0;
    }
}

// Returns a free cell near one of the player's buildings, or noCell without a map, without a base
// or after five failed rounds. Every building gets one try in a round and the first success wins,
// so buildings early in the list are favoured.
Cell Game::randomTileNearPlayerBase(int unitType, bool avoidBoulders) {
    if (!hasMap()) return noCell;
    const bool keepOffBoulders = avoidBoulders && isVehicleType(unitType);
    for (int round = 0; round < 5; ++round) {
        bool anyBase = false;
        for (size_t i = 0; i < entities.size(); ++i) {
            const Entity& s = entities[i];
            if (!s.isStructure || !s.isAlive() || s.house != playerHouse || isSlabOrWall(s)) continue;
            anyBase = true;
            const FinePos centre{s.x * 256 + 128, s.y * 256 + 128};
            // Column and row come from two separate scatters, so they vary independently. The
            // radius of 56 is in 1/16 cell, which makes 3.5 cells.
            const FinePos first = scatterTarget(rng, centre, 56, true);
            const FinePos second = scatterTarget(rng, centre, 56, true);
            const Cell c{first.x >> 8, second.y >> 8};
            if (c.x < 1 || c.y < 1 || c.x > mapSize - 2 || c.y > mapSize - 2) continue;
            if (entityAt(c, false) >= 0 || octagonalDistance(c.x - s.x, c.y - s.y) > 7) continue;
            if (keepOffBoulders && isBoulderTerrain(terrain[static_cast<size_t>(cellIndex(c))])) continue;
            return c;
        }
        // Without a building the outcome cannot change, so further rounds are pointless.
        if (!anyBase) break;
    }
    return noCell;
}

}  // namespace zerl
