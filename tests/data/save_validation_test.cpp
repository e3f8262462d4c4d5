/*
 * Checks which combinations of game and view Game::validate accepts. One battle is built and run
 * for a while, then copied for each table entry; the entry's function changes the copy, and
 * passes() turns validate's exception into a yes or no that is compared with the expected answer.
 * Many entries come in pairs on either side of a limit, so moving a limit by one step makes one of
 * them fail. The helpers locate entities by house and type and build shots and transport missions
 * that are plausible apart from the values under test.
 */
#include "data/save_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "save_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;

// Returns the index of the first match, or -1. Hit points are not looked at, so a dead entity
// matches too.
int find(const Game& game, bool structure, int house, int type) {
    for (size_t i = 0; i < game.entities.size(); ++i) {
        const Entity& e = game.entities[i];
        if (e.isStructure == structure && e.house == house && e.type == type) return static_cast<int>(i);
    }
    return -1;
}

// When nothing matches, the -1 becomes a huge size_t and at() throws std::out_of_range. That is
// not a runtime_error and is raised outside passes(), so a unit missing from the battle fails the
// test and does not pass for a rejected game.
Entity& unitOf(Game& g, int house, int type) { return g.entities.at(static_cast<size_t>(find(g, false, house, type))); }
Entity& structureOf(Game& g, int house, int type) { return g.entities.at(static_cast<size_t>(find(g, true, house, type))); }

// Just std::runtime_error counts as a rejection, and its text must be saveErrorText; another
// message is reported as a test failure even where a rejection was expected.
bool passes(const Game& game, const View& view) {
    try {
        game.validate(view);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), saveErrorText);
        return false;
    }
    return true;
}

// Builds a missile in flight from (10.5, 10.5) to (20.5, 20.5). The frame arguments say when its
// next move and next turn are due, and they run on a faster count than `elapsed`: the table treats
// age 10 as frame 25, which is also the default for the next turn.
Shot guidedMissile(int elapsed, int nextMoveFrame, int duration = 40, int nextTurnFrame = 25) {
    Shot s;
    s.fromX = 10.5f;
    s.fromY = 10.5f;
    s.toX = 20.5f;
    s.toY = 20.5f;
    s.shooter = 0;
    s.target = 1;
    s.duration = duration;
    s.elapsed = elapsed;
    s.damage = 50;
    s.kind = Missile;
    s.steering = {2800, 2800, 5300, 5300, 100, 100, 3, 900, nextMoveFrame, nextTurnFrame};
    return s;
}

// A shot that has finished its flight (or never had one).
Shot unsteered(int kind, int elapsed, int duration) {
    // The move frame of 0 passed here has no effect, since the whole steering block is cleared two
    // lines further down.
    Shot s = guidedMissile(elapsed, 0, duration);
    s.kind = kind;
    s.steering = ShotSteering{};
    return s;
}

// `last` ends up in scriptRow, whose meaning depends on the state: the table uses it as a delivery
// row or as a house, and -1 for neither.
TransportMission missionFor(int carried, int structure, int state, int last) {
    TransportMission m;
    m.carried = carried;
    m.structure = structure;
    m.state = state;
    // The start lies two cells off the left edge. That is accepted, as the valid delivery case
    // with row 38 shows.
    m.from = {-2, 10};
    m.to = {20, 20};
    m.duration = 50;
    m.scriptRow = last;
    // A negative `carried` means that no existing unit is aboard, so the mission needs a list of
    // new units to bring.
    if (carried < 0) m.queued = {Tank};
    return m;
}

// An entry should break one rule at a time. If a change violated a second rule as well, the entry
// would go on passing after the check it is named for had disappeared.
TEST(SaveValidation, ChecksWhatLaterCodeRelies) {
    struct Case {
        const char* name;
        std::function<void(Game&, View&)> change;
        bool valid;
    };
    // Being constexpr, n can be read inside the lambdas without a capture. It has to equal the
    // battle's map size, which is asserted before the cases run.
    constexpr int n = 64;
    // The first entry changes nothing and must be valid; without it, a base battle that was itself
    // rejected would make the entries that expect false pass for no reason.
    const Case cases[] = {
        {"the battle as it runs", [](Game&, View&) {}, true},
        {"a won battle", [](Game& g, View&) { g.result = Victory; }, false},
        {"a lost battle", [](Game& g, View&) { g.result = Defeat; }, false},
        {"zoom 47.9", [](Game&, View& v) { v.zoom = 47.9f; }, false},
        {"zoom 48", [](Game&, View& v) { v.zoom = 48; }, true},
        {"a NaN view y", [](Game&, View& v) { v.y = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"the view on the map's edge", [](Game&, View& v) { v.x = n; }, true},
        {"the view past the map's edge", [](Game&, View& v) { v.x = n + 0.01f; }, false},
        {"battle track 5", [](Game&, View& v) { v.mode = 5; }, false},
        {"a starport price of 59 %",
         [](Game& g, View&) {
             // The type needs stock, because a price for something not sold is refused for that
             // reason alone.
             g.starportStock[Tank] = 2;
             // Multiplying before dividing matters in integers, as 59 / 100 alone would be 0. A
             // cost of 300 would give 177 here and 180 at the 60 % limit.
             g.starportPrice[Tank] = g.campaign->stats[Tank].cost * 59 / 100;
         },
         false},
        {"a starport price of 60 %",
         [](Game& g, View&) {
             g.starportStock[Tank] = 2;
             g.starportPrice[Tank] = g.campaign->stats[Tank].cost * 60 / 100;
         },
         true},
        {"a price for a type not sold", [](Game& g, View&) { g.starportPrice[Ornithopter] = g.campaign->stats[1].cost; }, false},
        {"a dead gun turret facing 48",
         [](Game& g, View&) {
             Entity& t = structureOf(g, Morvathen, GunTurret);
             // Zero hit points do not exempt the turret: its facing is still checked, so 48 is
             // refused while 64 in the next entry is accepted.
             t.hp = 0;
             t.facing = 48;
         },
         false},
        {"a dead gun turret facing 64",
         [](Game& g, View&) {
             Entity& t = structureOf(g, Morvathen, GunTurret);
             t.hp = 0;
             t.facing = 64;
         },
         true},
        {"a computer factory building other than its choice",
         [](Game& g, View&) {
             Entity& f = structureOf(g, Morvathen, Factory);
             f.aiQueuedItem = Tank;
             // Remaining and total are both 110 * 256, a job that has just begun with a fitting
             // total, so the mismatch with aiQueuedItem is what gets it refused.
             f.job = {Jeep, 110 * 256, 110 * 256, 0, 0, false, 0};
         },
         false},
        {"a computer factory building its choice",
         [](Game& g, View&) {
             Entity& f = structureOf(g, Morvathen, Factory);
             f.aiQueuedItem = Tank;
             // The total has to be the build time times 256, which for the Tank is 240 * 256 =
             // 61440. A later entry uses 240 * 255 = 61200 and is refused.
             f.job = {Tank, 240 * 256, 240 * 256, 0, 0, false, 0};
         },
         true},
        {"the player's factory building any unit",
         [](Game& g, View&) { structureOf(g, Calverin, Factory).job = {Carryall, 480 * 256, 480 * 256, 0, 0, false, 0}; }, true},
        {"a job total that is not the build time",
         [](Game& g, View&) { structureOf(g, Calverin, Factory).job = {Tank, 100, 240 * 255, 0, 0, false, 0}; }, false},
        {"a guided shot on its frames", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, 27)); }, true},
        // Fired inside the frame budget a shot starts up to 9 frames ahead: the
        // 3-frame timer is at most 6 there (frame 3 + 3), and its move waits 3 more.
        {"a new shot 9 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(0, 9, 40, 5)); }, true},
        {"a new shot 10 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(0, 10, 40, 5)); }, false},
        {"a guided shot 9 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, 25 + 9)); }, true},
        {"a guided shot 10 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, 25 + 10)); }, false},
        // Its turn is at most 5 frames ahead: the 2-frame timer is at most 5 there.
        {"a turn 5 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, 27, 40, 25 + 5)); }, true},
        {"a turn 6 frames ahead", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, 27, 40, 25 + 6)); }, false},
        // Held back by the frame budget, a flight outlives its planned duration
        // and its steps still wait at its first frames.
        {"a guided shot held back since its first frames",
         [](Game& g, View&) { g.shots.push_back(guidedMissile(400, 4, 401, 1)); },
         true},
        {"a guided shot at its duration", [](Game& g, View&) { g.shots.push_back(guidedMissile(40, 99)); }, false},
        {"a guided shot past its last move", [](Game& g, View&) { g.shots.push_back(guidedMissile(10, -1)); }, false},
        {"a guided shot as old as shot times go",
         [](Game& g, View&) { g.shots.push_back(guidedMissile(9999999, 1, 10000000, 1)); },
         true},
        {"a guided shot older",
         [](Game& g, View&) { g.shots.push_back(guidedMissile(10000000, 1, 10000001, 1)); },
         false},
        // Ages are compared with durations by their difference, and a sonic
        // wave fades by 9 × its age: neither may leave int.
        {"a picture 2.2 billion ticks from its duration",
         [](Game& g, View&) { g.shots.push_back(unsteered(Effect, -1100000000, 1100000000)); },
         false},
        {"a sonic wave aged 300 million ticks",
         [](Game& g, View&) { g.shots.push_back(unsteered(SonicWave, 300000000, 400000000)); },
         false},
        {"a blast ring still to come", [](Game& g, View&) { g.shots.push_back(unsteered(Effect, -14, 2)); }, true},
        {"a shot beyond the map's edge within a flight's reach",
         [](Game& g, View&) {
             Shot s = guidedMissile(10, 32);
             // Five cells beyond the left edge is still accepted for a target. The limit is how
             // far a flight can reach, not the map itself, and 300 in the next entry is beyond it
             // on a map of 64.
             s.toX = -5;
             g.shots.push_back(s);
         },
         true},
        {"a shot beyond any flight's reach",
         [](Game& g, View&) {
             Shot s = guidedMissile(10, 32);
             s.toY = 300;
             g.shots.push_back(s);
         },
         false},
        {"a shot facing 256",
         [](Game& g, View&) {
             Shot s = guidedMissile(10, 32);
             // Facings run from 0 to 255, so 256 is the first value out of range; the same limit
             // is tried on a unit further down.
             s.facing = 256;
             g.shots.push_back(s);
         },
         false},
        {"a structure reaching past the map's edge", [](Game& g, View&) { structureOf(g, Calverin, PowerPlant).x = n - 1; }, false},
        {"a structure at the map's edge",
         [](Game& g, View&) {
             Entity& p = structureOf(g, Calverin, PowerPlant);
             // The plant is two cells wide, so at 62 it covers 62 and 63, the last column; at 63
             // it would reach 64. Its previous and target positions are set too, since a structure
             // that seemed to be on the move could be refused for that instead.
             p.x = p.prevX = p.destX = n - 2;
         },
         true},
        {"a facing of 256", [](Game& g, View&) { unitOf(g, Calverin, Soldier).facing = 256; }, false},
        {"a mode the behaviour knows", [](Game& g, View&) { unitOf(g, Calverin, Soldier).mode = Ambush; }, true},
        {"a mode the behaviour does not know", [](Game& g, View&) { unitOf(g, Calverin, Soldier).mode = 5; }, false},
        {"a mode beyond any scenario", [](Game& g, View&) { unitOf(g, Calverin, Soldier).mode = 65536; }, false},
        {"hit points above the maximum", [](Game& g, View&) { unitOf(g, Calverin, Soldier).hp = 51; }, false},
        {"a unit of type 27", [](Game& g, View&) { unitOf(g, Calverin, Soldier).type = 27; }, false},
        {"a desert-native soldier", [](Game& g, View&) { unitOf(g, Calverin, Soldier).sodrin = true; }, false},
        {"a desert-native trooper", [](Game& g, View&) { unitOf(g, Morvathen, Trooper).sodrin = true; }, true},
        {"a unit following itself",
         [](Game& g, View&) { unitOf(g, Calverin, Soldier).leader = find(g, false, Calverin, Soldier); }, false},
        {"a vehicle with a body timer", [](Game& g, View&) { unitOf(g, Calverin, Tank).deathTick = 3; }, false},
        {"a soldier backing into its cell",
         [](Game& g, View&) {
             Entity& s = unitOf(g, Calverin, Soldier);
             // Together these fields describe a step under way from the cell to the left, with one
             // count to go, made in reverse by a unit on foot.
             s.reversing = true;
             s.stepCountdown = 1;
             s.prevX = s.x - 1;
         },
         false},
        {"a tick stamp at the int limit",
         [](Game& g, View&) { unitOf(g, Calverin, Soldier).lastShotTick = std::numeric_limits<int32_t>::min(); }, false},
        {"a selection past the entities",
         [](Game& g, View&) { g.selected = static_cast<int32_t>(g.entities.size()); }, false},
        {"palace targeting by a factory",
         [](Game& g, View&) { g.palaceTargeting = find(g, true, Calverin, Factory); }, false},
        {"a rebuild entry for a standing structure",
         [](Game& g, View&) { g.houses[Morvathen].rebuild[4] = find(g, true, Morvathen, Factory); }, false},
        {"a rebuild entry for the player",
         [](Game& g, View&) { g.houses[Calverin].rebuild[0] = g.houses[Morvathen].rebuild[0]; }, false},
        {"a team of no members", [](Game& g, View&) { g.teams[0].min = 0; }, false},
        {"an event of unit type 27", [](Game& g, View&) { g.events[0].unitType = 27; }, false},
        {"an event period a scenario cannot hold", [](Game& g, View&) { g.events[0].period = 65536; }, false},
        {"a sound the game never asks for", [](Game& g, View&) { g.soundRequest = 150; }, false},
        {"a sound the game asks for", [](Game& g, View&) { g.soundRequest = 8; }, true},
        {"thin spice of 5", [](Game& g, View&) { g.spice[7] = 5; }, false},
        {"an explored flag of 2", [](Game& g, View&) { g.explored[7] = 2; }, false},
        {"a delivery row as the last word",
         [](Game& g, View&) {
             // Row 38 is the last one accepted for a carry to a structure; the next entry differs
             // just in using 39.
             g.transports.push_back(missionFor(find(g, false, Calverin, Harvester), find(g, true, Calverin, Refinery),
                                               CarryToStructure, 38));
         },
         true},
        {"a last word past the delivery rows",
         [](Game& g, View&) {
             g.transports.push_back(missionFor(find(g, false, Calverin, Harvester), find(g, true, Calverin, Refinery),
                                               CarryToStructure, 39));
         },
         false},
        {"a reinforcement drop of a house that does not exist",
         [](Game& g, View&) {
             // The soldier is marked as carried to agree with the transport that claims to have it
             // aboard, which leaves the house as the reason to refuse.
             unitOf(g, Calverin, Soldier).carried = true;
             // For a drop the last word names a house, so 6 is out of range here although much
             // larger rows are fine for a carry to a structure.
             g.transports.push_back(missionFor(find(g, false, Calverin, Soldier), -1, DropDelivered, 6));
         },
         false},
        {"a delivery of new units with a script row",
         [](Game& g, View&) { g.transports.push_back(missionFor(-1, find(g, true, Calverin, Factory), CarryToStructure, 3)); },
         false},
        {"a carryall carrying a structure",
         [](Game& g, View&) {
             // The carried index is in range but belongs to a power plant, so checking the index
             // against the entity count would not be enough.
             g.transports.push_back(missionFor(find(g, true, Calverin, PowerPlant), find(g, true, Calverin, Refinery),
                                               CarryToStructure, -1));
         },
         false},
        {"a delivery whose time left leaves int",
         [](Game& g, View&) {
             TransportMission m = missionFor(-1, find(g, true, Calverin, Factory), CarryToStructure, -1);
             // Both values fit into int, but the time left does not: 1100000000 - (-1100000000) =
             // 2200000000, above the limit of 2147483647.
             m.duration = 1100000000;
             m.elapsed = -1100000000;
             g.transports.push_back(m);
         },
         false},
        {"a leg starting far beyond the map",
         [](Game& g, View&) {
             TransportMission m = missionFor(-1, find(g, true, Calverin, Factory), CarryToStructure, -1);
             // 3 * 64 = 192 puts the start two whole map widths past the right edge, unlike the
             // helper's usual start just outside the left one.
             m.from = {3 * n, 0};
             g.transports.push_back(m);
         },
         false},
    };
    CampaignFixture campaign;
    Game base = testing::busyBattle(campaign.campaign(), Calverin, 9, 60);
    // Thirty ticks let the battle get going, so the checks meet a state produced by play and not
    // just a freshly built one.
    for (int t = 0; t < 30; ++t) base.runTick();
    ASSERT_EQ(base.mapSize, n);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy keeps changes from piling up across entries. The copy shares the campaign
        // tables, which the entries read but must not change.
        Game game = base;
        // The view starts in the middle of the 64-cell map with a zoom well above the lower limit
        // of 48, so it does not cause a rejection unless the entry changes it.
        View view{32, 32, 104, 1};
        c.change(game, view);
        EXPECT_EQ(passes(game, view), c.valid);
    }
}

}  // namespace
}  // namespace zerl
