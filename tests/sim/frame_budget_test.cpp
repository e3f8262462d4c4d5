/*
 * Checks how runFrameBudget spends a tick on frames and timed passes, and what those passes do to
 * reloads, waits, aims and wrecks. Other tests call periodicUnitStep directly, so that guard,
 * ambush and harvester steps can be counted one at a time, and the last ones cover randomDelay and
 * the mission table. Where chance is involved, a test copies the generator state, replays the
 * expected draws on the copy and compares it with game.rng. A draw too many or too few therefore
 * fails even when the visible result is right.
 */
#include "sim/frame_budget.h"

#include <gtest/gtest.h>

#include <bit>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::placeUnit;

// A snapshot of the timing state, so that one comparison covers a whole tick. It is filled by
// position and nearly all fields are int: a swapped pair would still compile, so the order here,
// in budgetOf and in the expected values must agree.
struct BudgetState {
    int budget, phase, timer3, timer2, timer5, timer60, timer20, team, ai60, ai30, beacon;
    bool toggle;
    friend bool operator==(const BudgetState&, const BudgetState&) = default;
};

BudgetState budgetOf(const Game& g) {
    return {g.budget,      g.budgetPhase, g.frameTimer3, g.frameTimer2, g.frameTimer5, g.frameTimer60,
            g.frameTimer20, g.teamTimer,  g.aiTimer60,   g.aiTimer30,   g.beaconTimer, g.frameToggle};
}

// Lets GoogleTest print a failed comparison as readable fields; it is found because it sits in the
// same namespace as BudgetState.
std::ostream& operator<<(std::ostream& out, const BudgetState& s) {
    return out << s.budget << " phase " << s.phase << " timers " << s.timer3 << " " << s.timer2 << " " << s.timer5 << " "
               << s.timer60 << " " << s.timer20 << " " << s.team << " " << s.ai60 << " " << s.ai30 << " " << s.beacon
               << (s.toggle ? " toggled" : "");
}

TEST(FrameBudget, AFreshBattleOverATwoAndAThreeFrameTick) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.started = true;
    // Given a known start, so that the countdown shows the length of each tick: 10, then 8, then
    // 5.
    game.teamTimer = 10;
    // Tick of 2 frames: one pass at frame 1 (the 2- and 5-frame passes), then
    // the accumulator is past frame 2.
    game.runFrameBudget(0);
    EXPECT_EQ(budgetOf(game), (BudgetState{1242440, 2, 0, 1, 4, 3, 6, 8, 18, 29, 6, true}));
    // Tick of 3 frames: the 3- and 2-frame passes at frame 1, nothing at frame 2,
    // the 2-frame and 60-frame passes at frame 3.
    game.runFrameBudget(0);
    // Timers that do not run out lose exactly the tick's three frames, such as 18 to 15 and 29 to
    // 26. The 60-frame timer goes from 3 to 0 at the last frame, runs its pass and starts again at
    // 60.
    EXPECT_EQ(budgetOf(game), (BudgetState{1632140, 1, 1, 2, 1, 60, 3, 5, 15, 26, 3, false}));
}

TEST(FrameBudget, NothingRunsBeforeTheClockStartsOrAfterTheResult) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    // The snapshot includes the toggle, so a refused call may not even advance the alternation of
    // tick lengths.
    const BudgetState fresh = budgetOf(game);
    game.runFrameBudget(0);
    EXPECT_EQ(budgetOf(game), fresh);
    game.started = true;
    // The clock runs now, so only the decided result can hold the budget back.
    game.result = Defeat;
    game.runFrameBudget(0);
    EXPECT_EQ(budgetOf(game), fresh);
}

TEST(FrameBudget, PassesPaceReloadsAndWaits) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.started = true;
    // Far beyond the 75 frames of this test, so the team timer never runs out in it.
    game.teamTimer = 1000;
    const int gunner = placeUnit(game, Calverin, Soldier, 5, 5);
    game.entities[static_cast<size_t>(gunner)].firePending = true;
    // More than the 25 passes possible here, so the reload cannot reach zero and each drop still
    // stands for one 3-frame pass. The hunter's wait of 40 does the same for the 15 possible
    // 5-frame passes.
    game.entities[static_cast<size_t>(gunner)].reload = 40;
    const int hunter = placeUnit(game, Emperor, Soldier, 9, 9);
    game.entities[static_cast<size_t>(hunter)].mode = Hunt;
    game.entities[static_cast<size_t>(hunter)].wait = 40;
    int threeFramePasses = 0;
    int fiveFramePasses = 0;
    for (int i = 0; i < 30; ++i) {
        const int reloadBefore = game.entities[0].reload;
        const int waitBefore = game.entities[1].wait;
        // The toggle, read before the tick, tells its length: ticks alternate between two and
        // three frames, and a raised toggle means three.
        const bool threeFrameTick = game.frameToggle;
        game.runFrameBudget(0);
        EXPECT_GE(game.budget, 1000000) << "tick " << i;  // the loop ran past this tick's frames
        EXPECT_NE(game.frameToggle, threeFrameTick);
        threeFramePasses += reloadBefore - game.entities[0].reload;
        fiveFramePasses += waitBefore - game.entities[1].wait;
    }
    // 30 ticks are 75 frames: at most 25 and 15 passes, fewer when passes run late.
    EXPECT_GE(threeFramePasses, 18);
    // 15 × 2 + 15 × 3 = 75 frames, and 75 / 3 = 25.
    EXPECT_LE(threeFramePasses, 25);
    EXPECT_GE(fiveFramePasses, 12);
    EXPECT_LE(fiveFramePasses, 15);
    EXPECT_EQ(game.entities[0].aimTicks, 0);  // no order, no aim
}

// One 5-frame pass at frame 1 and no other pass.
void runOneFiveFramePass(Game& game) {
    game.started = true;
    game.budget = 1500000;
    // 50 is out of reach in a tick of two or three frames, while the 5-frame timer at 0 is due at
    // once and cannot come round again before the tick ends.
    game.frameTimer3 = game.frameTimer2 = 50;
    game.frameTimer5 = 0;
    game.teamTimer = 1000;
    game.runFrameBudget(0);
}

// A running aim moves on by 17 a pass: a soldier goes from 5 to 22, then 22 + 17 = 39 wraps to 3,
// and a tank goes from 41 to 58 to 75. From 98 the next count depends on the type: 5 for a
// soldier, 41 for a tank, 1 for a devastator. A launcher with a wait stays at 98 and counts the
// wait down, while a soldier starts its aim and keeps the wait.
TEST(FrameBudget, AimStatesOnAFiveFramePass) {
    struct Case {
        int type;
        int aim;
        int wait;
        bool fires;  // the pending mark is taken
        int next;
        int nextWait;
    };
    const Case cases[] = {
        {Soldier, 5, 0, true, 22, 0},  // o = 4: (36 − 4 + 7) mod 36 = 3 < 17
        {Tank, 41, 0, true, 58, 0},    // the tank cycle
        {Soldier, 22, 0, false, 3, 0}, // wraps around the 36 cycle
        {Tank, 58, 0, false, 75, 0},
        {Tank, 92, 0, true, 12, 0},    // a wrapping tank continues in the 1..36 cycle
        {Soldier, 0, 0, true, 0, 0},
        {Soldier, 98, 0, false, 5, 0}, {Tank, 98, 0, false, 41, 0}, {Devastator, 98, 0, false, 1, 0},
        {Launcher, 98, 4, false, 98, 3},  // still turning before its aim
        {Soldier, 98, 4, false, 5, 4},
    };
    CampaignFixture campaign;
    for (const Case& c : cases) {
        Game game = makeGame(campaign.campaign(), 32);
        const int shooter = placeUnit(game, Calverin, c.type, 5, 5);
        const int target = placeUnit(game, Emperor, Tank, 6, 5);
        // Taken after both units are placed, so that no later placement can move the list under
        // the reference.
        Entity& e = game.entities[static_cast<size_t>(shooter)];
        e.firePending = true;
        e.moveOrdered = true;
        e.target = target;
        e.aimTicks = static_cast<uint8_t>(c.aim);
        e.wait = c.wait;
        runOneFiveFramePass(game);
        const Entity& after = game.entities[static_cast<size_t>(shooter)];
        // A cleared aim only releases the pending mark; a running one fires.
        EXPECT_EQ(game.shots.size(), c.fires && c.aim != 0 ? 1u : 0u) << c.type << " at " << c.aim;
        if (c.aim == 0) {
            EXPECT_FALSE(after.firePending);
        }
        EXPECT_EQ(after.aimTicks, c.next) << c.type << " at " << c.aim;
        EXPECT_EQ(after.wait, c.nextWait) << c.type << " at " << c.aim;
    }
}

// The reference points into the game's entity list, so use it only until the next entity is added.
// The caller that places two guards does not touch the first one again.
Entity& guardAt(Game& game, int scan) {
    const int guard = placeUnit(game, Calverin, Soldier, 5, 5);
    Entity& e = game.entities[static_cast<size_t>(guard)];
    e.guardScan = static_cast<uint8_t>(scan);
    return e;
}

TEST(PeriodicStep, AGuardReArmsAfterCountingUpTo255) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.rng = 0x5a5a5a;
    Entity& guard = guardAt(game, 231);
    // 231 + 24 = 255: these steps only count up, cost nothing and draw nothing.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(game.periodicUnitStep(guard), 0);
    EXPECT_EQ(guard.guardScan, 255);
    EXPECT_EQ(game.rng, 0x5a5a5au);

    uint32_t expected = game.rng;
    int expectedCost = 0;
    // Replays the draw on the copy; the call advances the copy and adds its price to expectedCost,
    // and both must match what the step did.
    const int delay = randomDelay(expected, 180, expectedCost);
    EXPECT_EQ(game.periodicUnitStep(guard), expectedCost);
    EXPECT_EQ(game.rng, expected);
    // A delay of 10 gives 10 + 16 - 2 = 24, and a delay of 0 gives 0 + 16 - 1 - 2 = 13.
    EXPECT_EQ(guard.guardScan, delay + 16 - (delay == 0 ? 1 : 0) - 2);
}

TEST(PeriodicStep, AGuardAtZeroNeverScansAndABusyOneWaits) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.rng = 0x123456;
    Entity& idle = guardAt(game, 0);
    for (int i = 0; i < 100; ++i) game.periodicUnitStep(idle);
    EXPECT_EQ(idle.guardScan, 0);
    Entity& ordered = guardAt(game, 40);
    // An order freezes the scan: ten steps later it must still be 40.
    ordered.moveOrdered = true;
    for (int i = 0; i < 10; ++i) game.periodicUnitStep(ordered);
    EXPECT_EQ(ordered.guardScan, 40);
    // Covers both guards: neither the one at zero nor the busy one may draw.
    EXPECT_EQ(game.rng, 0x123456u);
}

TEST(PeriodicStep, AGuardReachingZeroDrawsByItsRoll) {
    // Whatever the roll, the draws follow it: infantry rolling 9 or 10 spends
    // one more step, a roll of 0..2 two more that pick a facing.
    CampaignFixture campaign;
    int branches[3] = {0, 0, 0};
    for (uint32_t seed = 1; seed < 400; seed += 3) {
        Game game = makeGame(campaign.campaign(), 32);
        // The multiplication spreads the small seeds apart, and the mask keeps the state within 24
        // bits.
        game.rng = seed * 40503u & 0xffffff;
        // At 1, the very next step brings the scan to zero.
        Entity& guard = guardAt(game, 1);
        uint32_t expected = game.rng;
        const int roll = Rng24::below(expected, 11);
        int facing = -1;
        if (roll > 8) {
            Rng24::nextByte(expected);
            ++branches[0];
        } else if (roll <= 2) {
            // The first byte is spent and its value ignored; the second one is the facing. The
            // order matters, since swapping them would expect the wrong facing.
            Rng24::nextByte(expected);
            facing = Rng24::nextByte(expected);
            ++branches[1];
        } else {
            ++branches[2];
        }
        game.periodicUnitStep(guard);
        EXPECT_EQ(guard.guardScan, 231);  // nothing in sight: the scan re-arms
        EXPECT_EQ(game.rng, expected) << seed;
        // In the branches that pick no facing, -1 must still stand.
        EXPECT_EQ(guard.desiredFacing, facing) << seed;
    }
    // Without this, a branch that no seed reached would go untested unnoticed.
    for (int count : branches) EXPECT_GT(count, 0);
}

TEST(PeriodicStep, AnUnseenAmbusherNeverWakesAndASeenOneHunts) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    game.rng = 0x0badf0;
    const int ambusher = placeUnit(game, Emperor, Tank, 20, 20);
    game.entities[static_cast<size_t>(ambusher)].mode = Ambush;
    const int ownAmbusher = placeUnit(game, Calverin, Tank, 3, 3);
    game.entities[static_cast<size_t>(ownAmbusher)].mode = Ambush;
    // 500 steps are many times the 38 within which a seen ambusher must wake, so staying asleep is
    // not a matter of too little time.
    for (int i = 0; i < 500; ++i) {
        for (Entity& e : game.entities) game.periodicUnitStep(e);
    }
    EXPECT_EQ(game.entities[static_cast<size_t>(ambusher)].mode, Ambush);
    EXPECT_EQ(game.entities[static_cast<size_t>(ownAmbusher)].mode, Ambush);

    // Only the enemy's own cell is uncovered; that alone must make it wake.
    game.explored[static_cast<size_t>(game.cellIndex({20, 20}))] = 1;
    int steps = 0;
    // The cap of 100 turns an ambusher that never wakes into a failure instead of an endless loop.
    while (game.entities[static_cast<size_t>(ambusher)].mode == Ambush && steps < 100) {
        game.periodicUnitStep(game.entities[static_cast<size_t>(ambusher)]);
        ++steps;
    }
    EXPECT_EQ(game.entities[static_cast<size_t>(ambusher)].mode, Hunt);
    EXPECT_EQ(game.entities[static_cast<size_t>(ambusher)].wait, 0);
    EXPECT_LE(steps, 12 + 1 + 12 + 12 + 1);  // at most two rounds of its wake-up check
}

TEST(PeriodicStep, AFullHarvesterTurnsBack) {
    CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
    const int harvester = placeUnit(game, Calverin, Harvester, 4, 4);
    Entity& h = game.entities[static_cast<size_t>(harvester)];
    h.harvesting = true;
    h.spiceLoad = 100;
    h.wait = 2;
    // With a wait of 2, the first step must leave the full harvester gathering; the second ends
    // the wait and sends it home.
    game.periodicUnitStep(h);
    EXPECT_TRUE(h.harvesting);
    game.periodicUnitStep(h);
    EXPECT_FALSE(h.harvesting);
    EXPECT_TRUE(h.returning);
    EXPECT_EQ(h.wait, 4);
    EXPECT_EQ(h.refinery, -1);  // no refinery to choose yet
}

TEST(FrameBudget, WreckCounterOnFiveFramePasses) {
    CampaignFixture campaign;
    for (uint32_t seed : {0x000001u, 0x777777u, 0xabcdefu, 0x13579bu}) {
        Game game = makeGame(campaign.campaign(), 32);
        game.rng = seed;
        for (int counter : {0, 4, 5, 25, 26, 255}) {
            // The remainder gives each counter its own column, 255 landing on 15, so no two wrecks
            // share a cell.
            const int wreck = placeUnit(game, Emperor, Tank, counter % 30, 1);
            game.entities[static_cast<size_t>(wreck)].hp = 0;
            game.entities[static_cast<size_t>(wreck)].wreckCounter = static_cast<uint8_t>(counter);
        }
        uint32_t expected = seed;
        // Two rolls out of three set the wreck alight, and only then is a second byte drawn.
        const bool burns = Rng24::below(expected, 3) != 0;
        if (burns) Rng24::nextByte(expected);
        runOneFiveFramePass(game);
        std::vector<int> counters;
        for (const Entity& e : game.entities) counters.push_back(e.wreckCounter);
        // Counters rise by one a pass, as 5 to 6 and 25 to 26, while 0 stays and 26 and 255 go to
        // 0. Only the wreck at 4 rolls: it jumps to 26 if it burns and goes to 5 if not. The check
        // after this one proves that the other five draw nothing.
        EXPECT_EQ(counters, (std::vector<int>{0, burns ? 26 : 5, 6, 26, 0, 0})) << seed;
        EXPECT_EQ(game.rng, expected);
    }
}

TEST(FrameBudget, RandomDelayCostsItsSetBits) {
    uint32_t rng = 0x31f00f;
    uint32_t copy = rng;
    const int v = Rng24::nextByte(copy);
    // Starts above zero to show that the call adds its price and does not overwrite it. A byte of
    // 64, for instance, has one set bit: the delay is (180 × 64 + 80) / 1280 = 9 and the cost 5 +
    // 13 = 18.
    int cost = 5;
    EXPECT_EQ(randomDelay(rng, 180, cost), (180 * v + 80) / 1280);
    EXPECT_EQ(cost, 5 + 13 * std::popcount(static_cast<unsigned>(v)));
    EXPECT_EQ(rng, copy);
}

TEST(MissionParams, RowsKeepTheGivenColumnsAndStartFresh) {
    const auto& row = missionParamsRow(Morvathen, 4);
    EXPECT_EQ(row[ParamRestockStart], 1631);
    EXPECT_EQ(row[ParamTimeBase], 433);
    EXPECT_EQ(row[ParamSeed], 0xCD1B1F);
    EXPECT_EQ(missionParamsRow(Ilvex, 9)[ParamGuardDelays + 7], 24);
    EXPECT_EQ(missionParamsRow(Calverin, 1)[ParamAmbushDelays + 9], -2);
    // Default timers can be read without campaign tables, so a null campaign is enough here.
    const Game fresh(nullptr);
    for (const auto& r : missionParams) {
        EXPECT_EQ(r[ParamFrameTimer3], fresh.frameTimer3);
        EXPECT_EQ(r[ParamFrameTimer5], fresh.frameTimer5);
        EXPECT_EQ(r[ParamFrameTimer60], fresh.frameTimer60);
        EXPECT_EQ(r[ParamFrameTimer20], fresh.frameTimer20);
        EXPECT_EQ(r[ParamTeamTimer], fresh.teamTimer);
        EXPECT_EQ(r[ParamAiTimer60], fresh.aiTimer60);
        EXPECT_EQ(r[ParamAiTimer30], fresh.aiTimer30);
        // The cast to unsigned makes a negative seed fail as well as one wider than 24 bits.
        EXPECT_LT(static_cast<uint32_t>(r[ParamSeed]), 1u << 24);
    }
}

}  // namespace
}  // namespace zerl
