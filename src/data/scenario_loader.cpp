// Builds the start of one campaign mission from its scenario file, the
// built-in mission parameters and the computer refineries' first harvesters.
// The file is outside input: every fault in it is the one campaign error.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "data/campaign_data.h"
#include "data/resource_reader.h"
#include "sim/flight_tables.h"
#include "sim/frame_budget.h"
#include "sim/game.h"

namespace zerl {

namespace {

[[noreturn]] void failScenario() { throw std::runtime_error(campaignErrorText); }

constexpr int maxEntityLines = 4096;
constexpr int maxReinforcements = 256;
constexpr int maxTeams = 255;
constexpr int maxNumber = 65535;
constexpr int guardDelayCount = 13;   // columns 20..32
constexpr int ambushDelayCount = 10;  // columns 10..19
constexpr int wormLinesKept = 2;

// The player's unit limit by mission 1..9 when the scenario leaves it at 0.
constexpr std::array<int, 9> defaultUnitLimits = {25, 12, 14, 16, 18, 20, 22, 24, 25};

// From mission 6 a scenario without stock sells one of each of these.
constexpr std::array<int, 7> defaultStarportTypes = {Launcher, Tank, HeavyTank, Motorcycle, Jeep, Harvester, MobileBase};

// The houses whose records a scenario may set, in file order.
constexpr std::array<int, 4> recordHouses = {Morvathen, Calverin, Ilvex, Emperor};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    failScenario();
}

// Hit points from health in 256ths: at least 1, never above the maximum.
int startHp(int health, int maxHp) {
    const int64_t hp = static_cast<int64_t>(health) * maxHp / 256;
    return static_cast<int>(std::clamp<int64_t>(hp, 1, maxHp));
}

// Terrain code and spice of one cell from its pair's value.
void setTerrainCell(GameState& g, size_t index, int value) {
    int terrain = value;
    int spice = 0;
    if (value == 0xB0) {
        terrain = sandTerrain;
    } else if (value == 0xC0) {
        terrain = 0xBF;
        spice = thinSpice;
    } else if ((value >= 0xB1 && value <= 0xBF) || (value >= 0x40 && value <= 0x43)) {
        spice = thinSpice;
    } else if ((value >= 0xC1 && value <= 0xCF) || (value >= 0x44 && value <= 0x47)) {
        spice = thickSpice;
    }
    g.terrain[index] = static_cast<uint8_t>(terrain);
    g.spice[index] = static_cast<uint8_t>(spice);
}

// The file's numbers are white-space separated decimal tokens, read strictly:
// a token that starts like a number must be one, without a sign unless the
// range admits negatives.
class ScenarioReader {
public:
    explicit ScenarioReader(std::istream& in) : in_(in) {}

    std::string line() { return readCampaignLine(in_); }

    int number(int lo, int hi) {
        int value = 0;
        if (!optionalNumber(lo, hi, value)) failScenario();
        return value;
    }

    // False at the end of the data or at text that is not a number; from
    // then on every optional number counts as missing.
    bool optionalNumber(int lo, int hi, int& value) {
        if (missing_) return false;
        std::string token;
        if (!(in_ >> token) || !startsNumber(token)) {
            missing_ = true;
            return false;
        }
        value = parse(token, lo, hi);
        return true;
    }

private:
    static bool startsNumber(const std::string& token) {
        if (isDigit(token[0])) return true;
        return (token[0] == '-' || token[0] == '+') && token.size() > 1 && isDigit(token[1]);
    }

    static int parse(const std::string& token, int lo, int hi) {
        const bool negative = token[0] == '-';
        if (negative && lo >= 0) failScenario();
        const char* first = token.data() + (negative ? 1 : 0);
        const char* last = token.data() + token.size();
        if (first == last || !std::all_of(first, last, isDigit)) failScenario();
        uint32_t magnitude = 0;
        const auto [end, error] = std::from_chars(first, last, magnitude);
        if (error != std::errc{} || end != last) failScenario();
        const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        if (value < lo || value > hi) failScenario();
        return static_cast<int>(value);
    }

    std::istream& in_;
    bool missing_ = false;
};

std::string scenarioFileName(int house, int mission) {
    return std::string("SCEN") + "MCI"[house] + "00" + std::to_string(mission) + ".dat";
}

struct UnitLine {
    int house;
    int type;
    int health;
    Cell cell;
    int facing;
    int mode;
};

UnitLine readUnitLine(ScenarioReader& in, int mapSize) {
    UnitLine u{};
    u.house = in.number(0, houseCount - 1);
    u.type = in.number(0, unitTypeCount - 1);
    u.health = in.number(0, maxNumber);
    u.cell.x = in.number(0, mapSize - 1);
    u.cell.y = in.number(0, mapSize - 1);
    // Facings are 8-bit and modes one of the five the behaviour knows.
    u.facing = in.number(0, 255);
    u.mode = in.number(0, maxNumber);
    if (!isEntityMode(u.mode)) failScenario();
    return u;
}

// Sections 1 to 4: magic, header, the four texts and the terrain.
void readHeaderAndMap(ScenarioReader& in, Game& g, int house, int mission) {
    if (in.line() != "ZERL1") failScenario();
    g.playerHouse = in.number(0, 2);
    g.mission = in.number(0, 9);
    g.mapSize = in.number(0, 64);
    g.credits = in.number(0, maxNumber);
    g.creditQuota = in.number(0, maxNumber);
    if (g.playerHouse != house || g.mission != mission || (g.mapSize != 32 && g.mapSize != 64)) failScenario();
    in.line();  // the rest of the header line

    g.briefingText = in.line();
    g.victoryText = in.line();
    g.defeatText = in.line();
    g.adviceText = in.line();

    const size_t cells = static_cast<size_t>(g.mapSize) * static_cast<size_t>(g.mapSize);
    const std::string terrainLine = in.line();
    if (terrainLine.size() != 2 * cells) failScenario();
    g.terrain.assign(cells, 0);
    g.spice.assign(cells, 0);
    g.explored.assign(cells, 0);
    g.marks.assign(cells, CellMark{});
    for (size_t i = 0; i < cells; ++i) {
        setTerrainCell(g, i, hexDigit(terrainLine[2 * i]) * 16 + hexDigit(terrainLine[2 * i + 1]));
    }
}

// Section 5: the units, then the structures, with their start delays.
void readEntities(ScenarioReader& in, Game& g, const std::array<int32_t, missionParamColumns>& row) {
    int worms = 0;
    int guardDelaysUsed = 0;
    int ambushDelaysUsed = 0;
    const int unitCount = in.number(0, maxEntityLines);
    for (int i = 0; i < unitCount; ++i) {
        const UnitLine u = readUnitLine(in, g.mapSize);
        const bool worm = u.type == Sandworm;
        if (worm && ++worms > wormLinesKept) continue;
        const int index = g.createEntity(u.house, u.type, false, u.cell);
        Entity& e = g.entities[static_cast<size_t>(index)];
        e.hp = startHp(u.health, g.statsOf(e).maxHp);
        if (u.mode == Guard && u.type >= InfantrySquad && u.type <= Jeep && guardDelaysUsed < guardDelayCount) {
            e.guardScan = static_cast<uint8_t>(row[static_cast<size_t>(ParamGuardDelays + guardDelaysUsed++)] & 255);
        }
        if (u.mode == Ambush) {
            int delay = -1;
            if (worm) {
                delay = row[static_cast<size_t>(ParamWormDelays + worms - 1)];
            } else if (ambushDelaysUsed < ambushDelayCount) {
                delay = row[static_cast<size_t>(ParamAmbushDelays + ambushDelaysUsed++)];
            }
            // A negative delay waits until the player sees the unit.
            e.ambushWaiting = delay < 0;
            e.wait = delay >= 0 ? delay : -1 - delay;
        }
        e.facing = u.facing;
        e.mode = u.mode;
        if (worm && u.mode != Ambush) e.reload = 50;
    }

    const int structureCount = in.number(0, maxEntityLines);
    for (int i = 0; i < structureCount; ++i) {
        const int house = in.number(0, houseCount - 1);
        const int type = in.number(0, structureTypeCount - 1);
        const int health = in.number(0, maxNumber);
        Cell cell;
        cell.x = in.number(0, g.mapSize - 1);
        cell.y = in.number(0, g.mapSize - 1);
        // The whole footprint must lie on the map: the game indexes every cell of it.
        const ItemStats& stats = g.campaign->itemStats(unitTypeCount + type);
        if (cell.x + stats.width > g.mapSize || cell.y + stats.height > g.mapSize) failScenario();
        const int index = g.createEntity(house, type, true, cell);
        Entity& e = g.entities[static_cast<size_t>(index)];
        e.hp = startHp(health, g.statsOf(e).maxHp);
        if (type == GunTurret || type == RocketTurret) e.wait = row[ParamTurretDelay];
    }
}

// Section 6: the scheduled reinforcements.
void readReinforcements(ScenarioReader& in, Game& g, int timeBase) {
    const int count = in.number(0, maxReinforcements);
    for (int i = 0; i < count; ++i) {
        in.number(0, maxNumber);
        ScriptedEvent event;
        event.house = in.number(0, houseCount - 1);
        event.unitType = in.number(0, unitTypeCount - 1);
        event.first = in.number(0, maxNumber);
        event.period = in.number(0, maxNumber);
        event.repeat = in.number(0, maxNumber);
        if (event.period != 0) {
            const int64_t due = ((6 * static_cast<int64_t>(event.period) - 1) * 2409 + 4 * static_cast<int64_t>(timeBase)) * 20 + 199;
            event.dueTick = static_cast<int32_t>(due / 200);
        }
        g.events.push_back(event);
    }
}

// Sections 7 to 10, each optional: house records, teams, starport stock and
// spice blooms.
void readOptionalSections(ScenarioReader& in, Game& g) {
    for (int house : recordHouses) {
        HouseRecord& record = g.houses[static_cast<size_t>(house)];
        if (!in.optionalNumber(0, maxNumber, record.credits)) break;
        if (!in.optionalNumber(0, 256, record.unitLimit)) break;
    }
    HouseRecord& player = g.houses[static_cast<size_t>(g.playerHouse)];
    if (player.unitLimit == 0) player.unitLimit = defaultUnitLimits[static_cast<size_t>(g.mission - 1)];

    int teamCount = 0;
    if (in.optionalNumber(0, maxTeams, teamCount)) {
        for (int i = 0; i < teamCount; ++i) {
            in.number(0, maxNumber);
            Team team;
            team.house = in.number(0, houseCount - 1);
            team.kind = in.number(0, maxNumber);
            team.unitClass = in.number(0, maxNumber);
            team.min = in.number(1, 100);
            team.max = in.number(team.min, 100);
            g.teams.push_back(team);
        }
    }

    g.starportStock.fill(-1);
    int firstStock = 0;
    if (in.optionalNumber(-1, 10, firstStock)) {
        g.starportStock[0] = firstStock;
        for (size_t t = 1; t < g.starportStock.size(); ++t) g.starportStock[t] = in.number(-1, 10);
    } else if (g.mission >= 6) {
        for (int t : defaultStarportTypes) g.starportStock[static_cast<size_t>(t)] = 1;
    }

    int bloomCount = 0;
    if (in.optionalNumber(0, g.mapSize * g.mapSize, bloomCount)) {
        for (int i = 0; i < bloomCount; ++i) {
            // Bloom cells are numbered on a 64-wide grid whatever the map's size.
            const int v = in.number(0, 4095);
            const Cell c{v % 64, v / 64};
            if (!g.isInMap(c)) failScenario();
            const size_t index = static_cast<size_t>(g.cellIndex(c));
            g.terrain[index] = spiceBloomTerrain;
            g.spice[index] = 0;
        }
    }
}

// Every computer refinery starts with a harvester flown in by carryall.
void deliverFirstHarvesters(Game& g) {
    for (size_t i = 0; i < g.entities.size(); ++i) {
        Entity& refinery = g.entities[i];
        if (!refinery.isStructure || refinery.type != Refinery || refinery.house == g.playerHouse) continue;
        refinery.readyTick = -1;
        const int refineryIndex = static_cast<int>(i);
        const int house = refinery.house;
        const Cell cell = refinery.cell();
        // Appending the harvester may move the entity list.
        const int harvester = g.createEntity(house, Harvester, false, cell);
        Entity& h = g.entities[static_cast<size_t>(harvester)];
        h.returning = true;
        h.refinery = refineryIndex;
        if (!g.requestTransport(harvester, refineryIndex, CarryToStructure)) failScenario();

        TransportMission& m = g.transports.back();
        const ScriptedDelivery* row = scriptedDeliveryRow(g.findScriptedDelivery(m));
        if (row == nullptr) continue;
        g.entities[static_cast<size_t>(harvester)].spiceLoad = 1;
        // The table's points are in the frame of a 64-cell map.
        const int shift = (64 - g.mapSize) / 2;
        m.from = {row->startX / 256 - shift, row->startY / 256 - shift};
        m.duration = framesToTicks(row->times[1]);
        if (m.duration == 0 && !(g.dockEntity(harvester, refineryIndex) && g.startScriptedDelivery(m))) failScenario();
    }
}

}  // namespace

void Game::loadScenario(int house, int mission) {
    if (house < 0 || house > 2 || mission < 1 || mission > 9) failScenario();
    std::istringstream file = openResourceStream(campaign->folder / scenarioFileName(house, mission));
    ScenarioReader in(file);

    // Built apart and moved in whole, so a fault leaves this game as it was.
    Game g(campaign);
    g.reveal = reveal;
    g.immortal = immortal;
    g.seedOverride = seedOverride;

    readHeaderAndMap(in, g, house, mission);
    g.storageFloor = std::max(g.credits + 1, 1000);
    const auto& row = missionParamsRow(house, mission);
    applyMissionParams(g, row);
    readEntities(in, g, row);
    readReinforcements(in, g, row[ParamTimeBase]);
    readOptionalSections(in, g);

    const int yard = g.playerConstructionYard();
    if (yard < 0) failScenario();
    g.entities[static_cast<size_t>(yard)].builtTick = 0;
    g.radarOn = std::any_of(g.entities.begin(), g.entities.end(), [&](const Entity& e) {
        return e.isStructure && e.type == Radar && e.house == g.playerHouse && e.isAlive();
    }) && g.powerSurplus() >= 0;

    deliverFirstHarvesters(g);

    g.startStructures = g.structureTally().perHouse;
    *this = std::move(g);
}

}  // namespace zerl
