// Ticks per second of a busy 64 × 64 economy: two bases with refineries and
// harvesters on spice fields, factories and barracks that never stop
// producing, carryalls fetching harvesters and a starport whose orders fly in,
// among units walking between waypoints. Prints its figures; it
// is not a test.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../../tests/sim/sim_fixture.h"

namespace {

using namespace zerl;

constexpr uint8_t rock = 133;

// The driver's own waypoint source; the Game's generator is left to the game.
struct Waypoints {
    // The fixed seed makes each run draw the same cells, so two runs with the same arguments can
    // be compared.
    uint32_t state = 4321;
    Cell next(const Game& game) {
        for (;;) {
            // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The lowest
            // bits of such a sequence repeat quickly, so x is taken from bit 8 up and y from bit
            // 20 up. The % 64 in both ties the source to the 64 × 64 map.
            state = state * 1103515245u + 12345u;
            const Cell c{static_cast<int>((state >> 8) % 64), static_cast<int>((state >> 20) % 64)};
            // Only boulders are refused: the cell may hold a building or a unit, so a caller that
            // needs it free must check. The loop ends only if the map has a cell without boulders.
            if (!isBoulderTerrain(game.terrain[static_cast<size_t>(game.cellIndex(c))])) return c;
        }
    }
};

// Lays the field in two passes, because a cell's terrain depends on which neighbours hold spice. A
// single pass would work out each mask while the cells to its right and below were still bare. The
// rectangle is not clipped, so it must lie inside the map.
void laySpiceField(Game& game, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const size_t i = static_cast<size_t>(game.cellIndex({x, y}));
            game.spice[i] = thickSpice;
            game.terrain[i] = thickSpiceTerrain;
        }
    }
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const size_t i = static_cast<size_t>(game.cellIndex({x, y}));
            game.terrain[i] = static_cast<uint8_t>(thickSpiceTerrain + spiceNeighbourMask({x, y}, game, true));
        }
    }
}

// Buildings are kept as indices into game.entities. The order of producers matters, since main
// pairs each position with the item at the same position in its orders.
struct Economy {
    Game game;
    std::vector<int> producers;  // barracks and factories kept busy
    int starport = -1;
};

Economy buildEconomy(const CampaignData& campaign, int walkers, Waypoints& waypoints) {
    Economy economy{testing::makeGame(campaign, 64), {}, -1};
    Game& game = economy.game;
    game.mission = 6;
    game.rng = 0x8ff907;
    game.credits = 50000;
    game.storageFloor = 65536;
    game.immortal = true;  // the bases stand for the whole run
    // Every entry starts at -1, and main later gives stock to Jeep alone, just before each
    // starport order.
    game.starportStock.fill(-1);
    testing::paintTerrain(game, 0, 0, 22, 22, rock);
    testing::paintTerrain(game, 44, 42, 20, 22, rock);
    // The fields start at columns 4, 18, 32 and 46 and at rows 26, 32, 26 and 32. The last one
    // ends at column 55, row 39, inside the map.
    for (int i = 0; i < 4; ++i) laySpiceField(game, 4 + i * 14, 26 + (i % 2) * 6, 10, 8);
    testing::paintTerrain(game, 28, 4, 6, 4, 100);  // boulders

    testing::placeStructure(game, Calverin, ConstructionYard, 1, 1);
    for (int i = 0; i < 3; ++i) testing::placeStructure(game, Calverin, PowerPlant, 1 + i * 3, 4);
    testing::placeStructure(game, Calverin, Radar, 10, 4);
    for (int i = 0; i < 3; ++i) testing::placeStructure(game, Calverin, Refinery, 1 + i * 4, 17);
    economy.producers.push_back(testing::placeStructure(game, Calverin, Barracks, 1, 8));
    economy.producers.push_back(testing::placeStructure(game, Calverin, Factory, 5, 8));
    economy.producers.push_back(testing::placeStructure(game, Calverin, Barracks, 10, 8));
    // back() is the second barracks, pushed just above, so no other push may come between. It is
    // the producer that main asks for InfantrySquad.
    game.entities[static_cast<size_t>(economy.producers.back())].upgraded = true;
    economy.starport = testing::placeStructure(game, Calverin, Starport, 14, 10);
    testing::placeStructure(game, Calverin, RepairFacility, 18, 4);
    for (int i = 0; i < 4; ++i) testing::placeUnit(game, Calverin, Carryall, 3 + i * 4, 14);

    testing::placeStructure(game, Emperor, ConstructionYard, 60, 60);
    for (int i = 0; i < 3; ++i) testing::placeStructure(game, Emperor, Refinery, 45 + i * 4, 44);
    for (int i = 0; i < 2; ++i) testing::placeUnit(game, Emperor, Carryall, 50 + i * 4, 50);

    for (int i = 0; i < 24; ++i) {
        // Every third harvester goes to Emperor, 8 of the 24, and the other 16 to Calverin.
        const int house = i % 3 == 2 ? Emperor : Calverin;
        // Columns run from 6 to 55 and rows from 27 to 38, over the spice fields. As 7 and 50
        // share no factor, the 24 columns all differ and no two harvesters start on one cell.
        testing::placeUnit(game, house, Harvester, 6 + (i * 7) % 50, 27 + (i * 5) % 12);
    }
    const int types[] = {Tank, Soldier, Jeep, HeavyTank, Trooper, Launcher, Motorcycle, InfantrySquad};
    for (int i = 0; i < walkers; ++i) {
        // Draws again while an entity stands on the cell, so walkers never start on top of each
        // other or of a building. The walker count must leave free cells for this to end.
        Cell c = waypoints.next(game);
        while (game.entityAt(c, true) >= 0) c = waypoints.next(game);
        // Both patterns hang on i: multiples of 4 go to Emperor, and those are just the Tank and
        // HeavyTank places in types. Calverin gets the other six types.
        const int unit = testing::placeUnit(game, i % 4 == 0 ? Emperor : Calverin, types[i % 8], c.x, c.y);
        testing::orderMove(game, unit, waypoints.next(game));
    }
    return economy;
}

}  // namespace

int main(int argc, char** argv) {
    // With the default of 40, the 6 carryalls and 24 harvesters bring the units placed to 70.
    const int walkers = argc > 1 ? std::atoi(argv[1]) : 40;  // the 77-unit limit leaves room to produce
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
    testing::CampaignFixture campaign;
    Waypoints waypoints;
    Economy economy = buildEconomy(campaign.campaign(), walkers, waypoints);
    Game& game = economy.game;
    const ItemId orders[] = {Soldier, Jeep, InfantrySquad};

    long missions = 0;
    long jobs = 0;
    long harvesting = 0;
    double seconds = 0;
    const int startHarvested = game.harvested;
    for (int t = -200; t < ticks; ++t) {  // the first 200 ticks warm up
        // Keep the producers and the starport busy, and everyone else walking.
        for (size_t k = 0; k < economy.producers.size(); ++k) {
            const int producer = economy.producers[k];
            // An item below 0 means the producer has no job, so a running job is never ordered
            // over.
            if (game.productionJobOf(producer).item < 0) game.startProduction(producer, orders[k % 3]);
        }
        // The remainder is also 0 for negative multiples, so the first order falls at t = -120,
        // during the warm-up, and the next at 0.
        if (t % 120 == 0) {
            game.starportStock[Jeep] = 10;
            game.startProduction(economy.starport, Jeep);
        }
        // Makes room for more production by clearing Calverin's soldiers, squads and jeeps,
        // starting walkers among them. Without it the unit limit would bring the producers to a
        // halt.
        if (game.countForces().units > 66) {
            for (Entity& e : game.entities) {
                if (!e.isStructure && e.house == Calverin && (e.type == Soldier || e.type == InfantrySquad || e.type == Jeep))
                    e.hp = 0;
            }
        }
        // The clock brackets runTick alone, so the orders before it and the new waypoints after it
        // do not count as tick time.
        const auto start = std::chrono::steady_clock::now();
        game.runTick();
        const auto end = std::chrono::steady_clock::now();
        for (size_t i = 0; i < game.entities.size(); ++i) {
            Entity& e = game.entities[i];
            // Harvesters and carryalls get no waypoints, as their own work is part of what is
            // measured.
            if (e.isStructure || !e.isAlive() || e.type == Harvester || e.type == Carryall || e.type == Sandworm) continue;
            if (!e.moveOrdered && !e.carried && !e.awaitingTransport)
                testing::orderMove(game, static_cast<int>(i), waypoints.next(game));
        }
        // Warm-up ticks get the same upkeep but leave before the sums, so dividing by ticks gives
        // true averages.
        if (t < 0) continue;
        seconds += std::chrono::duration<double>(end - start).count();
        missions += static_cast<long>(game.transports.size());
        for (int producer : economy.producers) jobs += game.productionJobOf(producer).item >= 0 ? 1 : 0;
        for (const Entity& e : game.entities) harvesting += !e.isStructure && e.type == Harvester && e.harvesting ? 1 : 0;
    }
    std::printf("map 64x64, %zu entities at the end, %d ticks\n", game.entities.size(), ticks);
    std::printf("carryall missions per tick: %.1f\n", static_cast<double>(missions) / ticks);
    std::printf("production jobs running per tick: %.1f\n", static_cast<double>(jobs) / ticks);
    std::printf("harvesters gathering per tick: %.1f\n", static_cast<double>(harvesting) / ticks);
    std::printf("credits harvested by the player: %d\n", game.harvested - startHarvested);
    std::printf("tick time: %.3f ms\n", seconds * 1000.0 / ticks);
    std::printf("ticks per second: %.0f\n", ticks / seconds);
    // A game that has ended no longer stands for a busy economy, so the run then reports failure.
    return game.result == Running ? 0 : 1;
}
