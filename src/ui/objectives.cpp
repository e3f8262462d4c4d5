/*
 * Shows the goals of the running mission over the battle. objectivesLayout reads the structure
 * tally and decides which goals exist, where their panels sit and which houses are listed; the
 * draw method then paints from that layout and from the game's credits. Nothing is kept between
 * calls, so every frame asks for a new tally.
 */
#include "ui/objectives.h"

#include <algorithm>

#include "app/app.h"
#include "app/hit_rects.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr float houseLinePitch = 38;
// Below the only goal's notes the credit lines move down by one hint line.
constexpr float onlyGoalShift = 42;

}  // namespace

std::string objectivesHouseName(int house) {
    switch (house) {
        case Morvathen:
            return "МОРВАТЕНЫ";
        case Calverin:
            return "КАЛВЕРИНЫ";
        case Ilvex:
            return "ИЛЬВЕКСЫ";
        case Sodrin:
            return "СОДРИНЫ";
        case Emperor:
            return "ИМПЕРАТОР";
        case Mercenaries:
            return "НАЁМНИКИ";
        // An unknown house gives an empty name, not an error.
        default:
            return {};
    }
}

ObjectivesLayout objectivesLayout(const Game& game) {
    const StructureTally tally = game.structureTally();
    ObjectivesLayout layout;
    layout.creditGoal = tally.quota > 0;
    layout.destructionGoal = tally.laterMission;
    const bool both = layout.creditGoal && layout.destructionGoal;
    // The layout's own defaults suit a single goal. With two, the credit panel ends at 184 + 111 =
    // 295, the word between them takes 296 to 332 and the second panel begins at 333.
    if (both) {
        layout.creditTop = 184;
        layout.creditHeight = 111;
        layout.destructionTop = 333;
        layout.destructionHeight = 117;
    }
    if (layout.destructionGoal) {
        float y = layout.destructionTop + (both ? 73 : 91);
        for (int house = 0; house < houseCount; ++house) {
            const int remaining = tally.perHouse[static_cast<size_t>(house)];
            // A house stays listed at 0 once cleared, and one that started with nothing appears as
            // soon as it has something counted. Skipped houses do not advance y, so the lines
            // close up.
            if (game.startStructures[static_cast<size_t>(house)] <= 0 && remaining <= 0) continue;
            layout.houses.push_back({house, remaining, y});
            y += houseLinePitch;
        }
    }
    return layout;
}

float quotaProgress(int credits, int quota) {
    // A quota of 0 must not reach the division. Otherwise 750 of 1000 gives 0.75, and credits
    // below 0 or above the quota end at 0 or 1.
    if (quota <= 0) return 0;
    return std::clamp(static_cast<float>(credits) / static_cast<float>(quota), 0.0f, 1.0f);
}

void App::drawObjectivesScreen() {
    fillScreen(0x040913, 178);
    graphics.drawArt("pause", objectivesArtRect, 1, 0);

    graphics.drawText("ЗАДАЧИ МИССИИ", {380, 91, 520, 49}, 32, creamText, 0.5f, false);
    graphics.drawText(objectivesHouseName(game.playerHouse) + "    /    МИССИЯ  " + std::to_string(game.mission),
                      {380, 140, 520, 33}, 16, goldText, 0.5f, false);

    const ObjectivesLayout layout = objectivesLayout(game);
    const bool both = layout.creditGoal && layout.destructionGoal;
    if (layout.creditGoal) {
        // A copy, because a single goal adds a hint line and pushes the rows below it down: the
        // account row is at 207 + 42 + 51 = 300 alone and at 184 + 51 = 235 with both goals.
        float y = layout.creditTop;
        graphics.drawKeycap({377, y, 526, layout.creditHeight}, KeycapStyle::Dark);
        graphics.drawIcon(13, {398, y + 17, 26, 26}, goldText);
        graphics.drawText("НАКОПИТЕ " + std::to_string(game.creditQuota) + " КРЕДИТОВ", {437, y + 12, 445, 36}, 20, creamText,
                          0, false);
        if (!both) {
            graphics.drawText("Постройте завод по очистке спайса.", {399, y + 48, 482, 33}, 18, creamText, 0, false);
            y += onlyGoalShift;
        }
        graphics.drawText("На счету", {399, y + 51, 210, 29}, 16, goldText, 0, false);
        graphics.drawText(std::to_string(game.credits) + " / " + std::to_string(game.creditQuota), {608, y + 51, 272, 29},
                          18, goldText, 1, false);
        graphics.fillRect({399, y + 85, 482, 7}, 0x343D51, 255);
        graphics.fillRect({399, y + 85, quotaProgress(game.credits, game.creditQuota) * 482, 7}, 0xEAB55B, 255);
        if (!both) {
            graphics.drawText("Отправьте харвестер за спайсом.", {381, 387, 518, 33}, 18, creamText, 0.5f, false);
            graphics.drawText("После разгрузки на заводе вы получите кредиты.", {381, 420, 518, 33}, 17, creamText, 0.5f,
                              false);
            graphics.drawText("Для победы важна сумма на счету.", {381, 464, 518, 33}, 17, goldText, 0.5f, false);
        }
    }

    if (both) graphics.drawText("ИЛИ", {377, 296, 526, 36}, 17, goldText, 0.5f, false);

    if (layout.destructionGoal) {
        const float y = layout.destructionTop;
        graphics.drawKeycap({377, y, 526, layout.destructionHeight}, KeycapStyle::Dark);
        graphics.drawIcon(16, {398, y + 17, 26, 26}, goldText);
        graphics.drawText("УНИЧТОЖЬТЕ ИЛИ ЗАХВАТИТЕ", {437, y + 12, 445, 34}, 19, creamText, 0, false);
        graphics.drawText("ВСЕ ЗДАНИЯ ПРОТИВНИКА", {437, y + 40, 445, 29}, 19, creamText, 0, false);
        for (const ObjectivesHouseLine& line : layout.houses) {
            // Uses the same count as the text, so a line turns green exactly when nothing is left.
            const uint32_t rgb = line.remaining > 0 ? goldText : clearedHouseGreen;
            graphics.drawText(objectivesHouseName(line.house), {400, line.y, 245, 31}, 17, rgb, 0, false);
            graphics.drawText("Зданий осталось   " + std::to_string(line.remaining), {646, line.y, 233, 31}, 16, rgb, 1,
                              false);
        }
        if (!both)
            graphics.drawText("Уничтожать все отряды противника не требуется.", {381, 412, 518, 33}, 17, creamText, 0.5f,
                              false);
        // Stands at 462 in both arrangements; the credit notes around that height appear only when
        // there is no destruction goal, so the two never overlap.
        graphics.drawText("Плиты, стены и башни не учитываются.", {381, 462, 518, 33}, 17, creamText, 0.5f, false);
    }

    drawButton(objectivesBackRect, "ВЕРНУТЬСЯ В БОЙ", 19, 1, KeycapStyle::Primary, false);
}

}  // namespace zerl
