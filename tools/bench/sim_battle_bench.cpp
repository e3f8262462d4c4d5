// Ticks per second of a pitched battle on a 64 × 64 map: two armies of
// infantry, tanks, launchers and light vehicles ordered onto each other's
// bases, with turrets on both sides. Prints its figures; it is not a test.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../../tests/sim/sim_fixture.h"

namespace {

using namespace zerl;

// The buildings stand from baseX, the foremost units at frontX; further columns of units line up
// behind, against the direction of march.
struct Army {
    int house;
    int baseX;
    int frontX;
    int direction;  // +1 marches east, -1 west
};

// The unit mix of both armies, by unit number modulo 10.
constexpr int unitMix[] = {Tank,          Soldier, HeavyTank, Trooper,    Launcher,
                           InfantrySquad, Jeep,    Tank,      Motorcycle, UltraTank};

Game buildBattle(const CampaignData& campaign, int perSide) {
    Game game = testing::makeGame(campaign, 64);
    game.mission = 5;
    // A fixed seed, so that every run starts from the same random state.
    game.rng = 0x37f4b3;
    game.reveal = true;
    testing::paintTerrain(game, 0, 0, 12, 64, 133);                                              // the player's plateau
    testing::paintTerrain(game, 52, 0, 12, 64, 133);                                             // the enemy's plateau
    // Five patches on a diagonal through the middle ground: 24,6 then 28,18 and so on to 40,54.
    for (int i = 0; i < 5; ++i) testing::paintTerrain(game, 24 + i * 4, 6 + i * 12, 2, 3, 100);  // boulders
    const Army armies[2] = {{Calverin, 2, 14, 1}, {Emperor, 54, 49, -1}};
    for (const Army& army : armies) {
        for (int k = 0; k < 8; ++k)
            testing::placeStructure(game, army.house, k % 2 == 0 ? PowerPlant : Silo, army.baseX, 2 + k * 7);
        // Ten turrets from row 3 to row 57, rockets at k 0, 3, 6 and 9. The column is 2 + 7 + 2 =
        // 11 for the army marching east and 54 + 2 = 56 for the other.
        for (int k = 0; k < 10; ++k)
            testing::placeStructure(game, army.house, k % 3 == 0 ? RocketTurret : GunTurret,
                                    army.baseX + 7 * (army.direction > 0 ? 1 : 0) + 2, 3 + k * 6);
    }
    for (int side = 0; side < 2; ++side) {
        const Army& army = armies[side];
        for (int i = 0; i < perSide; ++i) {
            const int column = i / 40;
            const int row = i % 40;
            // Columns of 40 units, two cells apart, stepping back from the front. With 220 a side
            // the sixth column holds the last 20, at x 4 for one army and 59 for the other. The
            // map's edge is reached with the eighth column, at 320 units a side.
            const int x = army.frontX - army.direction * column * 2;
            const int y = 12 + row;
            const int unit = testing::placeUnit(game, army.house, unitMix[i % 10], x, y);
            Entity& e = game.entities[static_cast<size_t>(unit)];
            e.facing = army.direction > 0 ? 64 : 192;
            // The other army seeks its targets by itself; the player's units wait for orderAttack.
            if (army.house != game.playerHouse) e.mode = Hunt;
        }
    }
    // Started once both armies stand complete.
    game.startClock();
    return game;
}

// Every idle player unit is sent at the enemy's nearest building, as a click would.
void orderAttack(Game& game) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        // Idle means alive with neither a move order nor a target, so units already marching or
        // fighting keep their orders.
        if (e.isStructure || !e.isAlive() || e.house != game.playerHouse || e.moveOrdered || e.target >= 0) continue;
        int best = -1;
        int bestDistance = 1 << 20;
        for (size_t j = 0; j < game.entities.size(); ++j) {
            const Entity& s = game.entities[j];
            if (!s.isStructure || !s.isAlive() || s.house == game.playerHouse) continue;
            const int d = chebyshevDistance(e.cell(), s.cell());
            // Strictly nearer, so of several buildings at equal distance the one with the lowest
            // index wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(j);
            }
        }
        // Whether an enemy building is left does not depend on the unit, so the remaining units
        // need no search either.
        if (best < 0) return;
        // The command goes to the selected unit, so the selection must be set first. It stays on
        // the last unit ordered.
        game.selected = static_cast<int>(i);
        game.commandAt(game.entities[static_cast<size_t>(best)].cell(), 0, false);
    }
}

// With player false this counts the living units of every house but the player's.
int liveUnits(const Game& game, bool player) {
    int n = 0;
    for (const Entity& e : game.entities) {
        if (!e.isStructure && e.isAlive() && (e.house == game.playerHouse) == player) ++n;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const int perSide = argc > 1 ? std::atoi(argv[1]) : 220;
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
    testing::CampaignFixture campaign;
    Game game = buildBattle(campaign.campaign(), perSide);

    long shotsSum = 0;
    int peakShots = 0;
    double seconds = 0;
    for (int t = 0; t < ticks && game.result == Running; ++t) {
        // Orders go out before the first tick and then every 40 ticks. They are given before the
        // clock is read, so the figures cover the simulation alone.
        if (t % 40 == 0) orderAttack(game);
        const auto start = std::chrono::steady_clock::now();
        game.runTick();
        const auto end = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>(end - start).count();
        shotsSum += static_cast<long>(game.shots.size());
        peakShots = std::max(peakShots, static_cast<int>(game.shots.size()));
    }
    // Taken from the game, because a decided battle ends the loop before the requested count; the
    // averages below divide by it.
    const int ran = game.tick;
    std::printf("map 64x64, %d units a side, %d ticks run\n", perSide, ran);
    std::printf("shots in flight per tick: %.1f (peak %d)\n", static_cast<double>(shotsSum) / ran, peakShots);
    std::printf("units left: player %d, enemy %d; kills %d, lost %d, destroyed %d, result %d\n", liveUnits(game, true),
                liveUnits(game, false), game.kills, game.unitsLost, game.destroyed, game.result);
    // For example, 4000 ticks in 2 seconds print as 0.500 ms a tick and 2000 ticks per second.
    std::printf("tick time: %.3f ms\n", seconds * 1000.0 / ran);
    std::printf("ticks per second: %.0f\n", ran / seconds);
    return 0;
}
