/*
 * Draws what follows a battle: the fly-over, the results, the next code and the ending. The free
 * functions turn a counter, a tick or a time in milliseconds into positions, alphas and texts and
 * keep no state, so a frame can be worked out again from its inputs. The App methods pass them the
 * current clock and paint the answers back to front. The ending also steers the program, as its
 * draw call moves to the title once the credits are through.
 */
#include "ui/mission_end.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

constexpr int harvestedCap = 65000;

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

const char* houseName(int house) { return housePluralNames[static_cast<size_t>(std::clamp(house, 0, 2))]; }

// The credit line without its marker and without a carriage return the file kept.
std::string creditText(const std::string& line) {
    // The marker is one character, not one byte: after the first byte the loop skips UTF-8
    // continuation bytes (10xxxxxx), so a two-byte marker goes whole. An empty line starts at 0,
    // which keeps substr in range.
    size_t start = line.empty() ? 0 : 1;
    while (start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) ++start;
    std::string text = line.substr(start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

std::array<FormationPlane, 7> flyOverFormation(int mission, int screenCounter, float alpha) {
    const bool odd = mission % 2 != 0;
    const float s = odd ? 112.0f : 99.0f;
    const float p = (static_cast<float>(screenCounter) + alpha) / 50 * (odd ? 1280.0f : 1792.0f);
    std::array<FormationPlane, 7> planes;
    for (int i = -3; i <= 3; ++i) {
        // The middle plane leads and each step outwards trails by one more size. At p = 1280 with
        // s = 112 the centre of plane 0 has come 1168 units, those of planes -3 and 3 only 832.
        const float e = p - static_cast<float>(std::abs(i) + 1) * s;
        const float across = static_cast<float>(i) * s - s / 2;
        FormationPlane& plane = planes[static_cast<size_t>(i + 3)];
        if (odd) {
            plane.rect = {640 + across, e - s / 2, s, s};
            plane.angle = 180;
        } else {
            plane.rect = {1280 - e - s / 2, 360 + across, s, s};
            plane.angle = -90;
        }
    }
    return planes;
}

int flyOverFadeAlpha(int screenCounter) {
    if (screenCounter < flyOverFadeStart) return 0;
    // Starts at 24 on counter 50 and is opaque from 60, where 264 is cut to 255.
    return std::min(24 * screenCounter - 1176, 255);
}

std::string battleTimeText(int tick) {
    // Twenty ticks make a second: 3725 ticks are 3 minutes and 186 - 180 = 6 seconds, so "03 :
    // 06".
    const int minutes = tick / 1200;
    const int seconds = tick / 20 - 60 * minutes;
    return twoDigits(minutes) + " : " + twoDigits(seconds);
}

int harvestedByHouses(const Game& game) {
    int sum = 0;
    // 40000 and then 30000 stops at 65000, so the sum is never above the cap when the next house
    // is added.
    for (const HouseRecord& house : game.houses) sum = std::min(sum + house.harvested, harvestedCap);
    return sum;
}

float resultsCountUp(int screenCounter, int row) {
    // Row 1 stands at 0 until counter 12 and is full at 29.
    return std::clamp(static_cast<float>(screenCounter - 12 * row) / 17, 0.0f, 1.0f);
}

std::string reportArtKey(int mission) {
    // The second modulo lifts a negative remainder back into 0..2; kind 0 takes the name without a
    // digit.
    const int kind = ((mission % 3) + 3) % 3;
    return kind == 0 ? "rom/report" : "rom/report" + std::to_string(kind);
}

std::string nextMissionCode(const Game& game) {
    if (!game.campaign || game.mission < 1 || game.mission > 8 || game.playerHouse < 0 || game.playerHouse > 2)
        return {};
    // Three codes a mission, one per house: mission 2 and house 1 read entry 4, and the checks
    // above keep the index within 0..23.
    return game.campaign->codes[static_cast<size_t>((game.mission - 1) * 3 + game.playerHouse)];
}

CreditsRoll creditsRoll(const std::vector<std::string>& lines, int64_t ms) {
    CreditsRoll roll;
    // Held at 720 until the roll starts, then rising 49 units a second; 10 seconds in, the top of
    // the roll is at 230.
    float y = 720 - static_cast<float>(std::max<int64_t>(ms - endingRollStartMs, 0)) * 0.049f;
    roll.allPlaced = true;
    for (const std::string& line : lines) {
        const bool heading = !line.empty() && line[0] == '*';
        if (heading) y += 28;
        // y only grows, so the first line below the screen ends the walk; it also bars the roll
        // from counting as finished.
        if (y > 720) {
            roll.allPlaced = false;
            break;
        }
        // Lines that left at the top are dropped but still add their height, which keeps the rest
        // in place.
        if (y > -42) roll.shown.push_back({creditText(line), y, heading});
        y += 43;
    }
    roll.endY = y;
    return roll;
}

int endingFlashAlpha(int64_t ms) {
    if (ms >= 1600) return 0;
    // A peak of 218 at 1200 that falls to 0 within 400 ms on both sides, covering the change of
    // picture; 1000 gives 109.
    const float near = 1 - std::abs(static_cast<float>(ms - endingTintMs)) / 400;
    return static_cast<int>(std::max(near, 0.0f) * 218);
}

int endingDarkAlpha(int64_t ms) {
    // Rises from 1600 to 94 at 2100, just as the roll starts, and stays there.
    return static_cast<int>(std::clamp(static_cast<float>(ms - 1600) / 500, 0.0f, 1.0f) * 94);
}

void App::drawFlyOver(float alpha) {
    graphics.drawBattlefield(game, cameraX, cameraY, zoom, noCell, 0, 720, {-1, -1});
    for (const FormationPlane& plane : flyOverFormation(game.mission, screenCounter, alpha))
        graphics.drawArt("rom/unit0-0", plane.rect, game.playerHouse, plane.angle);
    const int fade = flyOverFadeAlpha(screenCounter);
    if (fade > 0) graphics.fillRect({0, 0, 1280, 720}, 0x000000, fade);
}

void App::drawResultsRow(int row, std::string_view caption, const std::array<int, 2>& values) {
    const float y = static_cast<float>(86 * row + 260);
    graphics.fillRect({56, y, 378, 1}, 0xE4AC67, 115);
    graphics.drawText(caption, {56, y, 180, 54}, 16, creamText, 0, false);
    const float c = resultsCountUp(screenCounter, row);
    // Both bars share the larger final value as their scale, and the 1 prevents division by zero.
    // With 30 and 10 at half count they show 15 and 5, 189 and 63 units wide.
    const int top = std::max({values[0], values[1], 1});
    for (int k = 0; k < 2; ++k) {
        const int n = static_cast<int>(std::lround(static_cast<float>(values[static_cast<size_t>(k)]) * c));
        const float kf = static_cast<float>(k);
        graphics.drawText(std::to_string(n), {238 + 101 * kf, y, 92, 54}, 21, creamText, 0.5f, false);
        graphics.fillRect({56, y + 53 + 8 * kf, 378, 5}, 0x302529, 255);
        if (n != 0) {
            const float width = static_cast<float>(n) * 378 / static_cast<float>(top);
            graphics.fillRect({56, y + 53 + 8 * kf, width, 5}, k == 0 ? 0x68D2A9 : 0xE77555, 255);
        }
    }
}

void App::drawResultsScreen() {
    graphics.drawArt(reportArtKey(game.mission), {0, 0, 1280, 720}, 1);
    const std::string house = houseName(game.playerHouse);
    const std::string mission = std::to_string(game.mission);
    if (screen == ScreenState::NextPassword) {
        graphics.drawText("ПОКОРЕНИЕ КВЕССАРА", {54, 97, 420, 53}, 28, creamText, 0, false);
        graphics.drawText("ПРОДОЛЖАЕТСЯ", {54, 146, 416, 46}, 28, creamText, 0, false);
        graphics.drawText(house + "    /    ПОБЕДА  " + mission, {57, 225, 400, 40}, 17, goldText, 0, false);
        graphics.fillRect({56, 297, 378, 1}, 0xE4AC67, 185);
        graphics.drawText("ПАРОЛЬ ДЛЯ МИССИИ " + std::to_string(game.mission + 1), {57, 333, 390, 34}, 17, creamText, 0,
                          false);
        graphics.drawText(nextMissionCode(game), {53, 373, 408, 68}, 37, goldText, 0, false);
        drawButton(resultsKeyRect, "ДАЛЕЕ", 21, 1, KeycapStyle::Primary, false);
        return;
    }
    graphics.drawText("ИТОГИ МИССИИ", {54, 57, 455, 55}, 34, creamText, 0, false);
    graphics.drawText(house + "    /    МИССИЯ  " + mission, {56, 118, 410, 32}, 17, goldText, 0, false);
    graphics.drawText("ВРЕМЯ", {56, 168, 200, 40}, 16, creamText, 0, false);
    graphics.drawText(battleTimeText(game.tick), {220, 168, 215, 40}, 23, creamText, 1, false);
    graphics.drawText("ВАМИ", {238, 213, 92, 44}, 16, 0x88EFB8, 0.5f, false);
    graphics.drawText("ВРАГОМ", {336, 213, 98, 44}, 16, 0xFF9770, 0.5f, false);
    drawResultsRow(0, "СБОР СПАЙСА", {game.harvested, harvestedByHouses(game)});
    drawResultsRow(1, "РАЗБИТО ОТРЯДОВ", {game.kills, game.unitsLost});
    drawResultsRow(2, "СНЕСЕНО ЗДАНИЙ", {game.destroyed, game.structuresLost});
    if (game.result > 0)
        drawButton(resultsKeyRect, "ДАЛЕЕ", 21, 1, KeycapStyle::Primary, false);
    else
        drawButton(resultsKeyRect, "ПОВТОРИТЬ", 21, 7, KeycapStyle::Primary, false);
}

void App::drawEnding() {
    // Off-screen the driver moves the frame clock; it may stand before the start.
    const int64_t ms = static_cast<int64_t>(frameTicks) - static_cast<int64_t>(endingStartTicks);
    const SDL_FRect screenRect{0, 0, 1280, 720};
    if (ms >= endingTintMs)
        graphics.drawArt("ending", screenRect, game.playerHouse);
    else
        graphics.drawArt("rom/orbit", screenRect, 1);
    const int flash = endingFlashAlpha(ms);
    if (flash > 0) graphics.fillRect(screenRect, 0xFFF9D1, flash);
    const int dark = endingDarkAlpha(ms);
    if (dark > 0) graphics.fillRect(screenRect, 0x02030B, dark);
    const CreditsRoll roll = creditsRoll(campaign.creditLines, ms);
    for (const CreditPlacement& line : roll.shown) {
        graphics.drawText(line.text, {102, line.y + 2, 1080, 42}, 26, 0x05040A, 0.5f, false);
        graphics.drawText(line.text, {100, line.y, 1080, 42}, 26, line.heading ? goldText : creamText, 0.5f, false);
    }
    if (roll.finished()) screen = ScreenState::Title;
}

}  // namespace zerl
