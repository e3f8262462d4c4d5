/*
 * Checks how aircraft turn, glide, circle, attack and are drawn. The first tests drive
 * stepAircraft on a bare Entity, the later ones step a placed Ornithopter through
 * updateOrnithopter or whole ticks of runTick. Headings run 0 to 255 clockwise with 0 as north and
 * 64 as east, and flight positions use 256 units per cell. Entities are passed around by index and
 * looked up through at() when needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// Position, previous position and leg end coincide and no turn is pending, so the first step
// starts a fresh leg from a known point. The 2688 used below is 10 * 256 + 128, the middle of cell
// 10.
Entity flyingAt(int x, int y, int heading) {
    Entity f;
    f.flightPos = f.flightPrevPos = f.flightLegEnd = FinePos{x, y};
    f.flightHeading = f.flightDesiredHeading = heading;
    f.flightMode = heading;
    return f;
}

TEST(AircraftFlight, TurnsAreLimitedAndHalfTurnsGoByTheWantedHeading) {
    struct Case {
        int heading;
        int desired;
        int turn;
        int after;
    };
    // The turn is capped per step and wraps at 256: from 250 to 5 is 11 ahead, the cap allows 9,
    // and 259 wraps to 3. At exactly 128 apart neither side is shorter, so the comparison of the
    // two headings decides.
    const Case cases[] = {
        {10, 20, 9, 19},    // within reach
        {250, 5, 9, 3},     // across north
        {0, 128, 9, 9},     // half a turn to a larger heading: clockwise
        {128, 0, 9, 119},   // to a smaller one: anticlockwise
        {128, 0, 15, 143},  // a carryall turning to north goes clockwise through south
        {64, 64, 9, 64},
    };
    for (const Case& c : cases) {
        Entity f = flyingAt(2688, 2688, c.heading);
        f.flightDesiredHeading = c.desired;
        uint32_t rng = 0;
        Game::stepAircraft(f, 32, rng, 0, 0, c.turn);
        EXPECT_EQ(f.flightHeading, c.after) << c.heading << " to " << c.desired;
        EXPECT_EQ(f.flightPrevHeading, c.heading);
    }
}

TEST(AircraftFlight, SegmentsGlideAndBendAwayFromTheMapEdge) {
    Entity f = flyingAt(2688, 2688, 64);
    uint32_t rng = 0x1234;
    Game::stepAircraft(f, 32, rng, 12, 134, 15);
    // A full leg due east reaches 191 units in 192 steps. Gliding 134 of them gives 134 * 191 /
    // 192 = 133 in integer arithmetic and leaves 58 steps for later.
    EXPECT_EQ(f.flightLegEnd, (FinePos{2688 + 191, 2688}));
    EXPECT_EQ(f.flightPos, (FinePos{2688 + 134 * 191 / 192, 2688}));
    EXPECT_EQ(f.flightLegSteps, 192 - 134);
    EXPECT_EQ(f.flightPrevPos, (FinePos{2688, 2688}));
    // A leg that fits on the map draws no random number, so the seed must come back unchanged.
    EXPECT_EQ(rng, 0x1234u);

    // Only 100 units remain before the edge at 8192, less than a 191 unit leg, so the craft stays
    // put and bends its wanted heading instead.
    Entity edge = flyingAt(32 * 256 - 100, 2688, 64);
    uint32_t expected = rng;
    // Drawing from a copy of the seed predicts the bend, 0 to 15, and the final comparison proves
    // that exactly one byte was used.
    const int bend = Rng24::nextByte(expected) & 15;
    Game::stepAircraft(edge, 32, rng, 12, 134, 15);
    EXPECT_EQ(edge.flightPos, (FinePos{32 * 256 - 100, 2688}));
    EXPECT_EQ(edge.flightDesiredHeading, 64 + bend);
    EXPECT_EQ(rng, expected);
}

TEST(Ornithopter, WithoutTargetsItCirclesAndSearchesEveryThirdRound) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int o = placeUnit(game, Emperor, Ornithopter, 16, 16);
    std::vector<int> wanted;
    std::vector<int> rounds;
    std::vector<int> phases;
    // The sum covers the four expected phases; the extra tick lets the fifth decision happen and
    // ends the loop right on it.
    for (int t = 0; t < 12 + 13 + 13 + 26 + 1; ++t) {
        const bool decides = at(game, o).flightTimer == 0;
        game.updateOrnithopter(o);
        if (!decides) continue;
        wanted.push_back(at(game, o).flightDesiredHeading);
        rounds.push_back(at(game, o).flightCounter);
        // The timer is read after the deciding update has already used one tick, so adding 1 gives
        // the full phase length.
        phases.push_back(at(game, o).flightTimer + 1);
    }
    ASSERT_GE(wanted.size(), 4u);
    EXPECT_EQ(wanted[0], 10);
    EXPECT_EQ(wanted[1], 20);
    EXPECT_EQ(wanted[2], 30);
    EXPECT_EQ(rounds[0], 1);
    EXPECT_EQ(rounds[2], 3);
    EXPECT_EQ(rounds[3], 0) << "the search after three rounds";
    EXPECT_EQ(phases, (std::vector<int>{12, 13, 13, 26, 12}));
    // Since the loop stopped on the deciding update, flightPrevHeading still holds the heading
    // that decision started from.
    EXPECT_EQ(wanted[4], (at(game, o).flightPrevHeading + 10) & 255) << "a new orbit starts from the heading";
    EXPECT_TRUE(at(game, o).returning);
    EXPECT_EQ(at(game, o).cell(), (Cell{at(game, o).flightPos.x >> 8, at(game, o).flightPos.y >> 8}));
}

TEST(Ornithopter, AttackRunsFireWhenLinedUpAndBreakAway) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.mission = 7;
    game.immortal = true;
    game.explored.assign(game.explored.size(), 1);
    placeStructure(game, Calverin, ConstructionYard, 2, 28);
    placeStructure(game, Emperor, ConstructionYard, 28, 2);
    const int o = placeUnit(game, Emperor, Ornithopter, 4, 4);
    const int tank = placeUnit(game, Calverin, Tank, 20, 16);
    // To the footprint centre of what it attacks.
    auto distance = [&]() {
        const Entity& b = at(game, o);
        // Returning 0 without a target keeps such ticks from raising the farthest distance.
        if (!game.isValidEntity(b.target)) return 0;
        const Entity& t = at(game, b.target);
        const ItemStats& stats = game.statsOf(t);
        // Doubling before multiplying by 128 keeps half cells exact: x 20 with width 1 gives 41 *
        // 128 = 5248, or 20.5 cells.
        return octagonalDistance((2 * t.x + stats.width) * 128 - b.flightPos.x, (2 * t.y + stats.height) * 128 - b.flightPos.y);
    };
    std::vector<int> shotTicks;
    int farthestSinceShot = 0;
    for (int t = 0; t < 3000; ++t) {
        game.runTick();
        farthestSinceShot = std::max(farthestSinceShot, distance());
        if (at(game, o).lastShotTick != game.tick) continue;
        // Six cells are 1536 units; the other 400 are slack, as the distance is taken after the
        // tick has run.
        EXPECT_LE(distance(), 1536 + 400) << "fires only on a run within six cells";
        // Shots 12 ticks apart or less count as one run, so the seven cell retreat, 1792 units, is
        // demanded only between runs.
        if (!shotTicks.empty() && game.tick - shotTicks.back() > 12) {
            EXPECT_GT(farthestSinceShot, 1792) << "breaks away past seven cells between runs";
        }
        shotTicks.push_back(game.tick);
        farthestSinceShot = 0;
    }
    EXPECT_GE(shotTicks.size(), 3u);
    ASSERT_TRUE(game.isValidEntity(at(game, o).target));
    EXPECT_EQ(at(game, at(game, o).target).house, Calverin);
    EXPECT_TRUE(at(game, tank).isAlive());
}

TEST(Ornithopter, ThePoseInterpolatesTheShorterWayRound) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    Entity e;
    e.flightPrevPos = {256, 256};
    e.flightPos = {512, 256};
    e.flightPrevHeading = 250;
    e.flightHeading = 6;
    const FlightPose mid = game.aircraftPose(e, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.5f);
    EXPECT_FLOAT_EQ(mid.y, 1.0f);
    EXPECT_FLOAT_EQ(mid.lift, 1.0f);
    // From 250 to 6 the short way is 12 steps through north, so halfway is 256. It is not wrapped
    // to 0, which gives 360 degrees.
    EXPECT_FLOAT_EQ(mid.headingDegrees, 256 * 1.40625f);
    // A fraction above 1 is clamped to the current position; extrapolating would give 3.0.
    EXPECT_FLOAT_EQ(game.aircraftPose(e, 2.0f).x, 2.0f);
}

TEST(Ornithopter, ItHoldsFireWhileMoreThanAQuarterTurnOffItsTarget) {
    struct Case {
        int heading;
        bool fires;
    };
    // East is 64, so heading 10 is 54 off and fires, while 0 is 64 off and 192 is 128 off, and
    // both hold.
    const Case cases[] = {{64, true}, {10, true}, {0, false}, {192, false}};  // the target lies due east
    for (const Case& c : cases) {
        CampaignFixture campaign;
        Game game = makeGame(campaign.campaign(), 32);
        game.tick = 50;
        const int o = placeUnit(game, Emperor, Ornithopter, 10, 16);
        const int tank = placeUnit(game, Calverin, Tank, 14, 16);
        // The reference is taken after both units are placed, since adding an entity may move the
        // storage.
        Entity& b = at(game, o);
        b.flightPos = b.flightPrevPos = b.flightLegEnd = FinePos{10 * 256 + 128, 16 * 256 + 128};
        b.flightHeading = b.flightDesiredHeading = b.facing = c.heading;
        b.flightMode = c.heading;
        b.target = tank;
        b.wait = 1;  // on an attack run
        b.returning = false;
        game.updateOrnithopter(o);
        EXPECT_EQ(at(game, o).lastShotTick == game.tick, c.fires) << c.heading;
        EXPECT_EQ(at(game, o).returning, c.fires) << c.heading << ": a shot turns it away";
    }
}

}  // namespace
}  // namespace zerl
