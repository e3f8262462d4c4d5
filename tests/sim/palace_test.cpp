/*
 * Checks the palace weapon by building a small battle, calling the game's palace methods directly
 * and reading back entities, shots and ready ticks. Each house's effect leaves a different trace:
 * a missile in the shot list, a saboteur, or a group of natives appended to the entity list. Court
 * supplies a palace that is charged from the start, so a test that wants a refusal has to create
 * its cause first. A successful shot moves the palace's readyTick into the future, while a refused
 * one leaves it alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim/game.h"
#include "sim_fixture.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::paintTerrain;
using testing::placeStructure;
using testing::placeUnit;

constexpr uint8_t rock = 133;

// Tests keep the index and look the entity up again, because a reference into the list need not
// survive an append.
Entity& at(Game& game, int index) { return game.entities[static_cast<size_t>(index)]; }

// A 32-cell battle with a palace of the house at (4, 4) on rock and a target
// area of sand in the east.
struct Court {
    CampaignFixture campaign;
    // Members are initialised in the order they are declared, so campaign has to stay above game,
    // which is built from it.
    Game game = makeGame(campaign.campaign(), 32);
    int palace = -1;
    explicit Court(int palaceHouse, int playerHouse = Calverin) {
        game.playerHouse = playerHouse;
        game.mission = 8;
        paintTerrain(game, 0, 0, 12, 12, rock);
        palace = placeStructure(game, palaceHouse, Palace, 4, 4);
        // A new palace has readyTick 0, so at tick 100 it counts as charged, and a shot fired now
        // sets readyTick to 100 plus the recharge time.
        game.tick = 100;
    }
};

TEST(Palace, RechargeTimesByHouse) {
    struct Case {
        int house;
        int ticks;
    };
    const Case cases[] = {{Morvathen, 17500}, {Calverin, 5750}, {Ilvex, 9125},
                          {Sodrin, 17500},    {Emperor, 22500}, {Mercenaries, 17500}};
    for (const Case& c : cases) {
        Entity palace;
        palace.house = c.house;
        EXPECT_EQ(palace.palaceRechargeTicks(), c.ticks) << c.house;
    }
}

TEST(Palace, TargetingTogglesOnlyOnAChargedPlayerPalace) {
    Court court(Calverin);
    Game& game = court.game;
    game.selected = court.palace;
    // One tick short of charged: 101 is refused at tick 100 and accepted at tick 101, so the ready
    // tick itself already counts.
    at(game, court.palace).readyTick = 101;
    EXPECT_FALSE(game.togglePalaceTargeting());
    EXPECT_FALSE(game.firePalace(court.palace, {20, 20}));
    game.tick = 101;
    ASSERT_TRUE(game.togglePalaceTargeting());
    EXPECT_EQ(game.palaceTargeting, court.palace);
    ASSERT_TRUE(game.togglePalaceTargeting());
    EXPECT_EQ(game.palaceTargeting, -1);
    // This palace is charged as well, so the refusal below can come only from its owner not being
    // the player.
    const int enemy = placeStructure(game, Emperor, Palace, 20, 4);
    game.selected = enemy;
    EXPECT_FALSE(game.togglePalaceTargeting());
}

TEST(Palace, TheMissileFliesWhenAShotSlotIsFree) {
    struct Case {
        std::string label;
        int house;
        int shotsInFlight;
        bool fires;
    };
    const Case cases[] = {
        {"the player's missile", Morvathen, 0, true},
        {"a computer missile", Emperor, 9, true},
        {"ten guided shots in flight", Morvathen, 10, false},
    };
    for (const Case& c : cases) {
        // The Morvathen rows make the palace's house the player, while the Emperor row leaves the
        // player as Calverin, so that missile is a computer launch.
        Court court(c.house, c.house == Morvathen ? Morvathen : Calverin);
        Game& game = court.game;
        // Nine shots leave room for the missile as the tenth, and ten leave none. No tick runs, so
        // the shells stay in the list.
        for (int i = 0; i < c.shotsInFlight; ++i) {
            Shot s;
            s.kind = Shell;
            s.duration = 10;
            game.shots.push_back(s);
        }
        const size_t before = game.shots.size();
        EXPECT_EQ(game.firePalace(court.palace, {24, 20}), c.fires) << c.label;
        if (!c.fires) {
            EXPECT_EQ(game.shots.size(), before) << c.label;
            EXPECT_EQ(at(game, court.palace).readyTick, 0) << c.label << ": the charge is kept";
            continue;
        }
        ASSERT_EQ(game.shots.size(), before + 1) << c.label;
        const Shot& missile = game.shots.back();
        EXPECT_EQ(missile.kind, PalaceMissile) << c.label;
        EXPECT_EQ(missile.damage, 500) << c.label;
        EXPECT_FLOAT_EQ(missile.fromX, 4) << c.label;
        EXPECT_GT(missile.duration, 0) << c.label;
        // The shot aims at the centre of cell 24, which is 24.5, so toX may lie between 13.5 and
        // 35.5.
        EXPECT_LE(std::abs(missile.toX - 24.5f), 11) << c.label;  // a miss of up to 10 cells
        EXPECT_EQ(at(game, court.palace).readyTick, 100 + at(game, court.palace).palaceRechargeTicks()) << c.label;
        const bool cue = (game.soundEvents.weaponCues != 0) && game.soundEvents.palaceLaunch != 0;
        // The two sides must agree: the cue is set for the computer's missile and has to be absent
        // for the player's own.
        EXPECT_EQ(cue, c.house != game.playerHouse) << c.label << ": a computer launch sounds at once";
    }
}

TEST(Palace, ASaboteurLeavesThePalaceOnlyWhileNoneExists) {
    Court court(Ilvex, Ilvex);
    Game& game = court.game;
    const int target = placeStructure(game, Emperor, Factory, 20, 20);
    ASSERT_TRUE(game.firePalace(court.palace, {20, 20}));
    const Entity& saboteur = game.entities.back();
    EXPECT_EQ(saboteur.type, Saboteur);
    // The palace covers (4, 4) to (6, 6), so (7, 7) is the corner of the ring around it.
    EXPECT_EQ(saboteur.cell(), (Cell{7, 7}));  // the first free cell from the bottom right
    EXPECT_EQ(saboteur.mode, Hunt);
    EXPECT_TRUE(saboteur.moveOrdered);
    EXPECT_EQ(saboteur.destination(), (Cell{20, 20}));
    EXPECT_EQ(saboteur.target, target);
    // Clears the recharge so that the living saboteur is the one thing left that can refuse the
    // shot.
    at(game, court.palace).readyTick = 0;
    EXPECT_FALSE(game.firePalace(court.palace, {20, 20})) << "a second one is refused while the first lives";
    // Zero hp is enough to make room for the next saboteur, even though no tick has run to remove
    // the dead one.
    game.entities.back().hp = 0;
    EXPECT_TRUE(game.firePalace(court.palace, {20, 20}));
}

TEST(Palace, NativesRiseFromTheSandAroundTheTarget) {
    struct Case {
        int alreadyOut;
        int comes;
    };
    // Where nobody comes, the shot counts as refused and the charge is kept.
    const Case cases[] = {{0, 5}, {2, 4}, {4, 3}, {6, 1}, {7, 0}};
    for (const Case& c : cases) {
        Court court(Calverin);
        Game& game = court.game;
        const Cell target{20, 20};
        // Rock, boulders and a tank close to the target are cells that the loop below requires the
        // natives to avoid.
        paintTerrain(game, 19, 19, 3, 1, rock);
        paintTerrain(game, 22, 21, 1, 1, 100);  // boulders
        placeUnit(game, Emperor, Tank, 19, 21);
        for (int i = 0; i < c.alreadyOut; ++i) {
            const int n = placeUnit(game, Calverin, Trooper, 28, 2 + i);
            // These are the player's own troopers; the sodrin flag is what makes them count as
            // natives already out.
            at(game, n).sodrin = true;
        }
        const size_t before = game.entities.size();
        EXPECT_EQ(game.firePalace(court.palace, target), c.comes > 0) << c.alreadyOut;
        ASSERT_EQ(game.entities.size(), before + static_cast<size_t>(c.comes)) << c.alreadyOut;
        EXPECT_EQ(at(game, court.palace).readyTick, c.comes > 0 ? 100 + 5750 : 0) << c.alreadyOut;
        for (size_t i = before; i < game.entities.size(); ++i) {
            const Entity& n = game.entities[i];
            EXPECT_TRUE(n.sodrin);
            EXPECT_TRUE(n.type == Trooper || n.type == TrooperSquad);
            EXPECT_EQ(n.hp, game.statsOf(n).maxHp);
            EXPECT_EQ(n.mode, Hunt);
            EXPECT_EQ(n.destination(), target);
            EXPECT_LE(chebyshevDistance(n.cell(), target), 6);
            const uint8_t ground = game.terrain[static_cast<size_t>(game.cellIndex(n.cell()))];
            EXPECT_FALSE(isRockTerrain(ground) || isBoulderTerrain(ground));
            EXPECT_NE(n.cell(), (Cell{19, 21}));
        }
    }
}

TEST(Palace, TheMissileLandsAndSplitsIntoSeventeenBlasts) {
    Court court(Morvathen, Morvathen);
    Game& game = court.game;
    game.mission = 8;
    game.explored.assign(game.explored.size(), 1);
    placeStructure(game, Emperor, Refinery, 22, 20);
    ASSERT_TRUE(game.firePalace(court.palace, {23, 21}));
    int blasts = 0;
    // Stops at the first tick that shows a delayed missile shot, so all 17 must appear in that
    // same tick. If none appears in 400 ticks, blasts stays 0 and the check fails.
    for (int t = 0; t < 400 && blasts == 0; ++t) {
        game.runTick();
        for (const Shot& s : game.shots) blasts += s.kind == PalaceMissile && s.delayed ? 1 : 0;
    }
    EXPECT_EQ(blasts, 17);
}

}  // namespace
}  // namespace zerl
