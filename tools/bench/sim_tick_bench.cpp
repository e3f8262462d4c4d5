// Ticks per second of a busy 64 × 64 battle: several hundred units of every
// ground type walking between waypoints around rock, boulders and buildings.
// The units are all the player's, so they walk rather than fight (fighting is
// the battle benchmark's).
// Prints its figures; it is not a test.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../../tests/sim/sim_fixture.h"

namespace {

using namespace zerl;

// The driver's own waypoint source; the Game's generator is left to the game.
struct Waypoints {
    uint32_t state = 12345;
    Cell next(const Game& game) {
        for (;;) {
            state = state * 1103515245u + 12345u;
            const Cell c{static_cast<int>((state >> 8) % 64), static_cast<int>((state >> 20) % 64)};
            if (!isBoulderTerrain(game.terrain[static_cast<size_t>(game.cellIndex(c))])) return c;
        }
    }
};

Game buildBattle(const CampaignData& campaign, int unitCount, Waypoints& waypoints) {
    Game game = testing::makeGame(campaign, 64);
    game.mission = 2;
    game.rng = 0x37f4b3;
    for (int i = 0; i < 6; ++i) {
        testing::paintTerrain(game, 6 + i * 10, 8 + (i * 17) % 40, 4, 6, 100);  // boulder fields
        testing::paintTerrain(game, 3 + i * 10, 30 + (i * 7) % 20, 6, 5, 133);  // rock plateaus
    }
    testing::placeStructure(game, Calverin, ConstructionYard, 4, 31);
    testing::placeStructure(game, Calverin, Refinery, 13, 31);
    testing::placeStructure(game, Emperor, ConstructionYard, 53, 31);
    testing::placeStructure(game, Emperor, Factory, 43, 31);
    const int types[] = {Tank, Soldier, Harvester, Jeep, HeavyTank, Trooper, Launcher, Motorcycle, InfantrySquad, MobileBase};
    for (int i = 0; i < unitCount; ++i) {
        Cell at = waypoints.next(game);
        while (game.entityAt(at, true) >= 0) at = waypoints.next(game);
        const int unit = testing::placeUnit(game, Calverin, types[i % 10], at.x, at.y);
        testing::orderMove(game, unit, waypoints.next(game));
    }
    return game;
}

}  // namespace

int main(int argc, char** argv) {
    const int unitCount = argc > 1 ? std::atoi(argv[1]) : 600;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
    testing::CampaignFixture campaign;
    Waypoints waypoints;
    Game game = buildBattle(campaign.campaign(), unitCount, waypoints);

    long movingSum = 0;
    long stepsTaken = 0;
    double seconds = 0;
    for (int t = -200; t < ticks; ++t) {  // the first 200 ticks warm up
        const auto start = std::chrono::steady_clock::now();
        game.runTick();
        const auto end = std::chrono::steady_clock::now();
        int moving = 0;
        for (size_t i = 0; i < game.entities.size(); ++i) {
            Entity& e = game.entities[i];
            if (e.isStructure) continue;
            if (e.stepCountdown > 0) ++moving;
            if (e.stepCountdown == e.stepTicks && e.stepCountdown > 0) ++stepsTaken;
            if (!e.moveOrdered) testing::orderMove(game, static_cast<int>(i), waypoints.next(game));
        }
        if (t >= 0) {
            seconds += std::chrono::duration<double>(end - start).count();
            movingSum += moving;
        } else {
            stepsTaken = 0;
        }
    }
    std::printf("map 64x64, %d units, %d ticks\n", unitCount, ticks);
    std::printf("moving units per tick: %.1f\n", static_cast<double>(movingSum) / ticks);
    std::printf("path searches per tick: %.1f\n", static_cast<double>(stepsTaken) / ticks);
    std::printf("tick time: %.3f ms\n", seconds * 1000.0 / ticks);
    std::printf("ticks per second: %.0f\n", ticks / seconds);
    return 0;
}
