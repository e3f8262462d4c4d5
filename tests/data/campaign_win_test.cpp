// Every mission of the campaign is won, within its tick limit, by a scripted
// player that plays as a careful person would (scripted_player.h). The
// script changes the battle only through the player's controls: replaying
// its log of actions on a fresh load of the mission gives the same battle.
#include <gtest/gtest.h>

#include "sim/game.h"
#include "built_campaign.h"
#include "scripted_player.h"

namespace zerl {
namespace {

using testing::allMissions;
using testing::loaded;
using testing::MissionId;
using testing::missionName;
using testing::PlayerAction;
using testing::ScriptedPlayer;

// The ticks each mission may take, at 20 ticks a second, by mission: about
// half again the time the script takes in the slowest house, so that the
// check fails when a mission becomes much harder, not when a change of the
// rules moves the battle a little.
constexpr int tickLimits[9] = {12000, 18000, 24000, 32000, 64000, 68000, 72000, 76000, 90000};

class ScriptedPlay : public ::testing::TestWithParam<MissionId> {};

TEST_P(ScriptedPlay, TheScriptedPlayerWinsWithinTheTickLimit) {
    REQUIRE_BUILT_CAMPAIGN();
    const auto [house, mission] = GetParam();
    const int limit = tickLimits[mission - 1];
    Game game = loaded(house, mission);
    ScriptedPlayer player(game);
    while (game.result == Running && game.tick < limit) {
        player.play();
        game.runTick();
    }
    RecordProperty("tick", game.tick);
    RecordProperty("unitsLost", game.unitsLost);
    RecordProperty("structuresLost", game.structuresLost);
    RecordProperty("unitOrders", player.unitOrders());
    EXPECT_EQ(game.result, Victory) << "tick " << game.tick << ", credits " << game.credits << ", enemy buildings destroyed "
                                    << game.destroyed << ", lost " << game.unitsLost << " units and "
                                    << game.structuresLost << " buildings; " << player.describe();

    // The same battle from the actions alone.
    Game replay = loaded(house, mission);
    for (const PlayerAction& action : player.actions()) {
        while (replay.tick < action.tick) replay.runTick();
        testing::applyPlayerAction(replay, action);
    }
    while (replay.tick < game.tick) replay.runTick();
    EXPECT_EQ(static_cast<const GameState&>(replay), static_cast<const GameState&>(game));
}

INSTANTIATE_TEST_SUITE_P(CampaignWin, ScriptedPlay, ::testing::ValuesIn(allMissions()), missionName);

}  // namespace
}  // namespace zerl
