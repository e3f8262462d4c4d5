/*
 * Checks what the battle screen tells the player, at three levels. The text tests put entities
 * into a bare game and compare the strings, icons and progress that the HUD functions return,
 * without drawing. The geometry test feeds screen positions to the pointer-to-cell conversion. The
 * screen tests load a real mission into an app, draw it and look at the resulting state or at
 * single pixels of the surface. Most checks run through tables whose rows change a few fields of a
 * fresh entity or of a reset app, so a row shows which rule wins when several could apply.
 */
#include "ui/battle_hud.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "sim/sim_fixture.h"
#include "ui/radar.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::makeGame;
using testing::placeStructure;
using testing::placeUnit;

class HudTextTest : public ::testing::Test {
protected:
    testing::CampaignFixture campaign;
    // Must follow the campaign, which its initialiser reads; members are built in order of
    // declaration.
    Game game = makeGame(campaign.campaign(), 32);

    // Tests keep indices and look the entity up again at each use. The index must be valid, as -1
    // would turn into a huge size_t.
    Entity& entity(int index) { return game.entities[static_cast<size_t>(index)]; }
    int maxHp(int index) { return game.statsOf(entity(index)).maxHp; }
};

TEST_F(HudTextTest, TheStatusLineTakesTheFirstRuleThatApplies) {
    // The palace rows below count from this tick.
    game.tick = 1000;
    // Credits are needed for the row with a harvester under repair; with none left the line would
    // report that instead of its health.
    game.credits = 500;
    const int facility = placeStructure(game, Calverin, RepairFacility, 20, 20);
    struct Case {
        std::string name;
        int house, type;
        bool structure;
        std::function<void(Entity&)> set;
        std::string expected;
    };
    // Rows that set two fields fix the priority: a carried tank in a column reads as carried. The
    // first palace charge is (1000 - 976) / (1024 - 976) = 50 %. Later charges use the house's own
    // recharge time: 1437 of 5750 ticks left gives 75 %, and 22500 left for the Emperor gives 0 %.
    const std::vector<Case> cases = {
        {"carried", Calverin, Tank, false, [](Entity& e) { e.carried = true; e.leader = 0; }, "В ПОЛЁТЕ"},
        {"awaiting", Calverin, Tank, false, [](Entity& e) { e.awaitingTransport = true; }, "ЖДЁТ ТРАНСПОРТ"},
        {"devastator", Calverin, Devastator, false, [](Entity& e) { e.specialCountdown = 30; }, "САМОПОДРЫВ"},
        {"mobile base", Calverin, MobileBase, false, [](Entity& e) { e.specialCountdown = 30; }, "РАЗВЁРТЫВАНИЕ"},
        {"column", Calverin, Tank, false, [](Entity& e) { e.leader = 0; }, "В КОЛОННЕ"},
        {"first charge", Calverin, Palace, true, [](Entity& e) { e.builtTick = 976; e.readyTick = 1024; }, "ЗАРЯД  50 %"},
        {"recharge", Calverin, Palace, true, [](Entity& e) { e.readyTick = 1000 + 5750 / 4; }, "ЗАРЯД  75 %"},
        {"emperor recharge", Emperor, Palace, true, [](Entity& e) { e.readyTick = 1000 + 22500; }, "ЗАРЯД  0 %"},
        {"to the workshop", Calverin, Tank, false, [&](Entity& e) { e.repairFacility = facility; }, "К МАСТЕРСКОЙ"},
        {"at the workshop", Calverin, Tank, false,
         [&](Entity& e) {
             e.repairFacility = facility;
             // Cell (19, 20) touches the workshop at (20, 20), so the tank now waits; the row
             // before leaves it at (5, 5), still on its way.
             e.x = 19;
             e.y = 20;
         },
         "ОЖИДАНИЕ"},
        {"harvester", Calverin, Harvester, false, [](Entity& e) { e.spiceLoad = 40; }, "СПАЙС  40 %"},
        {"harvester under repair", Calverin, Harvester, false,
         [&](Entity& e) {
             e.repairFacility = facility;
             // Repair takes precedence over the spice load, so a harvester shows its health here.
             // The 300 comes from its row in the stats table.
             e.repairing = true;
             e.hp = 7;
         },
         "7 / 300"},
        {"rocket turret is no harvester", Calverin, RocketTurret, true, [](Entity& e) { e.hp = 3; }, "3 / "},
        {"over full", Calverin, Tank, false, [](Entity& e) { e.hp = 9999; }, "200 / 200"},
        {"dead", Calverin, Tank, false, [](Entity& e) { e.hp = -5; }, "0 / 200"},
    };
    // The rocket turret row matters because structure type 16 and unit type 16, the harvester,
    // share a number: the text must also depend on the structure flag. The last two rows show
    // health clamped to 0 and to the maximum.
    for (const Case& c : cases) {
        const int index = game.createEntity(c.house, c.type, c.structure, {5, 5});
        c.set(entity(index));
        const std::string text = selectionStatusText(game, entity(index));
        // Only the beginning is compared, so the turret's "3 / " matches "3 / 250" without
        // repeating its maximum.
        EXPECT_EQ(text.substr(0, c.expected.size()), c.expected) << c.name;
    }
    // Repairing without a credit left.
    const int plant = placeStructure(game, Calverin, PowerPlant, 8, 8);
    // The plant is at full health, so only the repair flag and the empty account can bring up the
    // message; a single credit is enough to return to "180 / 180".
    entity(plant).repairing = true;
    game.credits = 0;
    EXPECT_EQ(selectionStatusText(game, entity(plant)), "НЕТ КРЕДИТОВ");
    game.credits = 1;
    EXPECT_EQ(selectionStatusText(game, entity(plant)), std::to_string(maxHp(plant)) + " / " + std::to_string(maxHp(plant)));
}

TEST_F(HudTextTest, TheActionKeyFollowsTheSelection) {
    game.tick = 1000;
    const int facility = placeStructure(game, Calverin, RepairFacility, 20, 20);
    struct Case {
        std::string name;
        int house, type;
        bool structure;
        std::function<void(Entity&)> set;
        std::string label;
        int icon;
    };
    // Order counts here too: a mobile base that has both a countdown and a leader offers to cancel
    // the countdown. A palace is ready once readyTick is no later than the current tick, so 1000
    // offers the special and 1001 does not. A damaged wall gets no repair label, unlike other
    // damaged structures.
    const std::vector<Case> cases = {
        {"carried", Calverin, Tank, false, [](Entity& e) { e.carried = true; }, "", 0},
        {"awaiting", Calverin, Tank, false, [](Entity& e) { e.awaitingTransport = true; }, "", 0},
        {"docked harvester", Calverin, Harvester, false, [](Entity& e) { e.dockedIn = 0; }, "", 0},
        {"docked for repair", Calverin, Tank, false,
         [&](Entity& e) {
             e.dockedIn = facility;
             // Both fields name the workshop. The docked harvester above sets only dockedIn and
             // gets no label.
             e.repairFacility = facility;
         },
         "СТОП РЕМОНТ", 0},
        {"countdown", Calverin, MobileBase, false, [](Entity& e) { e.specialCountdown = 5; e.leader = 0; }, "ОТМЕНИТЬ", 0},
        {"column", Calverin, Tank, false, [](Entity& e) { e.leader = 0; }, "ОТЦЕПИТЬ", 0},
        {"returning harvester", Calverin, Harvester, false, [](Entity& e) { e.returning = true; }, "ДОБЫВАТЬ", 0},
        {"harvester", Calverin, Harvester, false, [](Entity&) {}, "НА ЗАВОД", 0},
        {"holding", Calverin, Tank, false, [](Entity& e) { e.holding = true; }, "СНЯТЬ ПОСТ", 0},
        {"tank", Calverin, Tank, false, [](Entity&) {}, "ДЕРЖАТЬ", 0},
        {"calverin palace", Calverin, Palace, true, [](Entity& e) { e.readyTick = 1000; }, "СОДРИНЫ", 0},
        {"ilvex palace", Ilvex, Palace, true, [](Entity& e) { e.readyTick = 0; }, "ЛАЗУТЧИК", 0},
        {"morvathen palace", Morvathen, Palace, true, [](Entity& e) { e.readyTick = 0; }, "КОПЬЁ РОКА", 0},
        {"charging palace", Calverin, Palace, true, [](Entity& e) { e.readyTick = 1001; }, "", 0},
        {"damaged charging palace", Calverin, Palace, true,
         [](Entity& e) {
             // One tick short of ready, so the key falls through to repair, which the lowered
             // health makes available.
             e.readyTick = 1001;
             e.hp = 5;
         },
         "РЕМОНТ", 0},
        {"damaged wall", Calverin, Wall, true, [](Entity& e) { e.hp = 1; }, "", 15},
        {"whole structure", Calverin, PowerPlant, true, [](Entity&) {}, "", 15},
        {"damaged structure", Calverin, PowerPlant, true, [](Entity& e) { e.hp = 10; }, "РЕМОНТ", 15},
        {"under repair", Calverin, PowerPlant, true,
         [](Entity& e) {
             e.hp = 10;
             e.repairing = true;
         },
         "СТОП РЕМОНТ", 0},
    };
    for (const Case& c : cases) {
        const int index = game.createEntity(c.house, c.type, c.structure, {5, 5});
        c.set(entity(index));
        EXPECT_EQ(selectionActionLabel(game, entity(index)), c.label) << c.name;
        // The icon function receives the entity without the game, so unlike the label it is given
        // neither the tick nor the stats table.
        EXPECT_EQ(selectionActionIcon(entity(index)), c.icon) << c.name;
    }
}

TEST_F(HudTextTest, TheProductionKeyShowsTheJobOfTheBuildPanelStructure) {
    EXPECT_EQ(productionKey(game).label, "СТРОИТЕЛЬСТВО");  // no structure at all
    const int yard = placeStructure(game, Calverin, ConstructionYard, 4, 4);
    ProductionKey key = productionKey(game);
    EXPECT_EQ(key.label, "СТРОИТЕЛЬСТВО");
    EXPECT_EQ(key.px, 14);
    // A negative progress means there is no job, which differs from a job at 0 that has just
    // begun.
    EXPECT_LT(key.progress, 0);

    struct Case {
        std::string name;
        ProductionJob job;
        std::string label;
        bool primary;
        float progress;
    };
    // A job lists its item, the work left and the total, so progress is (total - left) / total: 30
    // left of 40 gives 0.25. A total of 0 is raised to 1, which avoids dividing by zero and makes
    // the job read as finished. The sixth value marks a job waiting for credits, and its label
    // replaces the item's name.
    const std::vector<Case> cases = {
        {"a plant half built", {structureItem(PowerPlant), 100, 200}, "ЭЛЕКТРОСТАНЦИЯ", false, 0.5f},
        {"total 0 counts as 1", {structureItem(PowerPlant), 0, 0}, "УСТАНОВКА", true, 1},
        {"total 1", {Tank, 1, 1}, "ТАНК", false, 0},
        {"waiting for credits", {Tank, 30, 40, 0, 0, true}, "НЕТ КРЕДИТОВ", false, 0.25f},
        {"a finished plant", {structureItem(PowerPlant), 0, 200}, "УСТАНОВКА", true, 1},
    };
    for (const Case& c : cases) {
        // Replaces the whole job, so nothing of the previous row remains.
        entity(yard).job = c.job;
        key = productionKey(game);
        EXPECT_EQ(key.label, c.label) << c.name;
        EXPECT_EQ(key.px, 16) << c.name;
        EXPECT_EQ(key.primary, c.primary) << c.name;
        EXPECT_FLOAT_EQ(key.progress, c.progress) << c.name;
    }
}

TEST_F(HudTextTest, PowerAndCreditReadouts) {
    EXPECT_EQ(powerText(25), "+25");
    EXPECT_EQ(powerText(0), "0");
    EXPECT_EQ(powerText(-40), "-40");

    struct Case {
        int credits, quota, rollFrom, rollTicks;
        std::string text;
    };
    // While rolling, the text shows credits + (rollFrom - credits) * ticks / 65. From 1650 to 1000
    // with 1 tick left that is 1000 + 650 / 65 = 1010. From 0 up to 100 it is 100 + (-100 / 65) =
    // 99, where rounding down would give 98.
    const std::vector<Case> cases = {
        {1200, 0, 0, 0, "1200"},
        {3000, 2500, 0, 0, "3000 / 2500"},  // above the quota the quota still shows
        {1000, 0, 1650, 65, "1650"},
        {1000, 0, 1650, 1, "1010"},
        {100, 0, 0, 1, "99"},  // the roll truncates towards zero
    };
    for (const Case& c : cases) {
        game.credits = c.credits;
        game.creditQuota = c.quota;
        game.creditsRollFrom = c.rollFrom;
        game.creditsRollTicks = c.rollTicks;
        EXPECT_EQ(creditsText(game), c.text);
    }

    // The storage warning needs full silos and credits up to the storage.
    game.storageFloor = 1000;
    // The rows below sit right at this limit, so the test stops here if the capacity is anything
    // else.
    ASSERT_EQ(game.storageCapacity(), 1000);
    struct Warning {
        bool silosFull;
        int credits;
        bool shown;
    };
    for (const Warning& w : std::vector<Warning>{{true, 1000, true}, {true, 999, false}, {false, 5000, false}}) {
        game.silosFull = w.silosFull;
        game.credits = w.credits;
        EXPECT_EQ(storageWarning(game), w.shown) << w.credits;
    }
}

TEST_F(HudTextTest, ExactlyBalancedPowerKeepsTheRadarOn) {
    placeStructure(game, Calverin, Radar, 2, 2);
    EXPECT_FALSE(radarAvailable(game));  // 40 consumed, nothing produced
    const int plant = placeStructure(game, Calverin, PowerPlant, 6, 6);
    // The plant's 100 now covers the radar's 40.
    EXPECT_TRUE(radarAvailable(game));
    // A plant at a fifth of its health keeps half its 100: 50 against 40.
    entity(plant).hp = maxHp(plant) / 5;
    EXPECT_TRUE(radarAvailable(game));
    placeStructure(game, Calverin, Silo, 10, 10);  // two silos of 5: exactly balanced
    placeStructure(game, Calverin, Silo, 13, 10);
    const PowerBalance balance = game.powerBalance();
    // Guards the point of the test: 40 + 5 + 5 consumed against 50 produced. If the stats table
    // changed, the last check could pass without testing equality.
    ASSERT_EQ(balance.produced, balance.consumed);
    EXPECT_EQ(powerText(balance.produced - balance.consumed), "0");
    EXPECT_TRUE(radarAvailable(game));
}

TEST(HudGeometry, ThePointerCellFollowsTheCameraAndZoom) {
    struct Case {
        float x, y, cameraX, cameraY, zoom, viewHeight;
        Cell cell;
    };
    // The cell is the floor of camera + (pointer - centre) / zoom, with the centre at (640, 388)
    // for a height of 720. In the second row 10.5 - 53 / 104 is just below 10, hence 9. In the
    // last, -640 / 48 = -13.33 must round down to -14, not towards zero, and with the centre at
    // 528 the y is 372 / 48 = 7.75, hence 7.
    const std::vector<Case> cases = {
        {640, 388, 10.5f, 7.25f, 104, 720, {10, 7}},
        {640 - 52 - 1, 388, 10.5f, 7.25f, 104, 720, {9, 7}},
        {640, 388 - 27, 10.5f, 7.25f, 104, 720, {10, 6}},
        {0, 900, 0, 0, 48, 1000, {-14, 7}},  // a taller view moves its centre down
    };
    for (const Case& c : cases) {
        const Cell cell = pointerCell(c.x, c.y, c.cameraX, c.cameraY, c.zoom, c.viewHeight);
        EXPECT_EQ(cell, c.cell) << c.x << "," << c.y;
    }
}

using testing::pixelAt;

// The first mission of the blue house on the battle screen.
class BattleScreenTest : public AppTest {
protected:
    App& battleApp() {
        App& a = makeApp();
        // SDL renderers start with blending off for drawn shapes, so translucent fills would
        // overwrite what lies beneath them.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        a.game.loadScenario(Calverin, 1);
        a.screen = ScreenState::Battle;
        // Needs the scenario loaded first, since that is what provides the yard.
        a.centreOnYard();
        a.enterBattle = false;
        return a;
    }
    // Requires that the player owns a construction yard.
    Entity& yard(App& a) { return a.game.entities[static_cast<size_t>(a.game.playerConstructionYard())]; }
};

TEST_F(BattleScreenTest, TheBattlefieldDrawsItsOwnPointerOnlyOverTheOpenMap) {
    App& a = battleApp();
    const int yardIndex = a.game.playerConstructionYard();
    struct Case {
        std::string name;
        float x, y;
        std::function<void(App&)> set;
        bool ownPointer;
    };
    const std::vector<Case> cases = {
        {"over the map", 600, 400, [](App&) {}, true},
        {"over the top bar", 600, 63, [](App&) {}, false},
        {"over the radar frame", 1108, 542, [](App&) {}, false},
        {"over the info panel", 1140, 80, [&](App& app) { app.game.selected = yardIndex; }, false},
        {"below the info panel", 1140, 400, [&](App& app) { app.game.selected = yardIndex; }, true},
        {"with a building to place", 600, 400,
         [&](App& app) {
             app.game.selected = yardIndex;
             // No work left out of 100 means the plant is finished and, with its yard selected,
             // waiting to be placed.
             app.game.entities[static_cast<size_t>(yardIndex)].job = {structureItem(PowerPlant), 0, 100};
         },
         false},
        {"with the quit prompt open", 600, 400, [](App& app) { app.quitPromptOpen = true; }, false},
        {"under the console", 600, 400, [](App& app) { app.screen = ScreenState::BuildConsole; }, false},
        {"off the map", 10, 700,
         [](App& app) {
             // With the camera at the origin, a pointer left of the centre at x 640 falls on a
             // negative column.
             app.cameraX = 0;
             app.cameraY = 0;
         },
         false},
    };
    for (const Case& c : cases) {
        // All rows share one app, so whatever a row may have changed is put back before its own
        // setter runs; the setter comes last so that it can override these values.
        a.game.selected = -1;
        yard(a).job = {};
        a.quitPromptOpen = false;
        a.screen = ScreenState::Battle;
        a.centreOnYard();
        a.pointerX = c.x;
        a.pointerY = c.y;
        c.set(a);
        // Starts from the opposite of the expected answer, so the check passes only if drawing
        // really sets the flag.
        a.pointerDrawnByScreen = !c.ownPointer;
        a.drawBattleScreen(0);
        EXPECT_EQ(a.pointerDrawnByScreen, c.ownPointer) << c.name;
    }
}

TEST_F(BattleScreenTest, TheRadarFollowsTheViewHeight) {
    App& a = battleApp();
    // Zeroed so that the expected positions can only come from the drawing call.
    a.radarRect.y = 0;
    a.radarFrame.y = 0;
    a.drawBattleScreen(0);
    EXPECT_EQ(a.radarRect.y, 720 - 174);
    EXPECT_EQ(a.radarFrame.y, 720 - 178);
    EXPECT_EQ(a.radarRect.x, 1112);
}

TEST_F(BattleScreenTest, TheProductionBarFillsWithTheWorkDone) {
    App& a = battleApp();
    // 250 left of 1000 is 75 % done, which fills about 121 of the bar's 162 pixels: offset 60 is
    // filled and offset 130 is not.
    yard(a).job = {structureItem(PowerPlant), 250, 1000};
    // Puts the pointer outside the window, away from the sampled pixels.
    a.pointerX = a.pointerY = -1;
    a.draw(0, nullptr);
    EXPECT_EQ(pixelAt(surface, 129 + 60, 47), 0x92DB67u);  // three quarters of 162 done
    EXPECT_NE(pixelAt(surface, 129 + 130, 47), 0x92DB67u);
}

TEST_F(BattleScreenTest, TheLoadingScreenShowsTheProgress) {
    App& a = battleApp();
    a.drawLoadingScreen(0.5f);
    // At half progress, offset 100 lies in the filled part and offset 300 in the empty part.
    EXPECT_EQ(pixelAt(surface, 440 + 100, 360 + 17), 0xFFD57Au);
    EXPECT_EQ(pixelAt(surface, 440 + 300, 360 + 17), 0x30374Au);
    EXPECT_EQ(pixelAt(surface, 20, 20), 0x06080Eu);
    // Drawn over the half-full frame, so the bar must also repaint its empty part; even the pixel
    // next to its left edge has to be empty.
    a.drawLoadingScreen(0);
    EXPECT_EQ(pixelAt(surface, 440 + 1, 360 + 17), 0x30374Au);
}

}  // namespace
}  // namespace zerl
