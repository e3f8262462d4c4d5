/*
 * Paints the title menu, the house choice and the pause menu, and looks up a battle track's name
 * for the pause menu. Key rectangles, labels and icons come from constants and small functions.
 * What varies is read from the App's state: saves, pointer, current game and audio switches.
 * Backdrops go down before the keys and text that lie on them.
 */
#include "ui/title_menu.h"

#include <algorithm>
#include <string>

#include "app/app.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

// Keeps a house outside 0..2 from indexing past the name table: 5 gives 2 and -1 gives 0.
size_t houseSlot(int house) { return static_cast<size_t>(std::clamp(house, 0, 2)); }

}  // namespace

const std::string& battleTrackName(const Audio& audio, int battleTrack) {
    static const std::string none;
    if (battleTrack < 0 || battleTrack >= battleTrackCount) return none;
    // The stored track may be -1, which names slot 0, hence the + 1 below; a track of 4 reads
    // trackNames[5].
    const int track = audio.battleTracks[static_cast<size_t>(battleTrack)];
    if (track < -1 || track + 1 >= trackCount) return none;
    return audio.trackNames[static_cast<size_t>(track + 1)];
}

void App::drawTitleMenu() {
    drawTitleLine(graphics);
    const int n = titleMenuKeyCount(saves.newest() >= 0);
    for (int k = 0; k < n; ++k) {
        // Without a save n is 5, so key 0 becomes item 1 and Continue drops out; the first shown
        // key keeps the Primary style either way.
        const int item = titleMenuItemAt(k, n);
        const int px = item == static_cast<int>(TitleMenuItem::Continue) ? 15 : 16;
        drawButton(titleMenuKeyRect(k, n), titleMenuLabels[static_cast<size_t>(item)], px,
                   titleMenuIcons[static_cast<size_t>(item)],
                   k == 0 ? KeycapStyle::Primary : KeycapStyle::Normal, false);
    }
    // The dark copy, one unit right and two down, must come first to lie under the light one as
    // its shadow.
    graphics.drawText("ВЕРСИЯ  0.35.0", {1053, 691, 205, 25}, 15, 0x170E09, 1, false);
    graphics.drawText("ВЕРСИЯ  0.35.0", {1052, 689, 205, 25}, 15, 0xECD093, 1, false);
}

void App::drawHouseChoice() {
    graphics.fillRect({0, 0, 1280, 720}, 0, 255);
    graphics.drawText("ВЫБЕРИ СВОЙ ДОМ", {0, 80, 1280, 80}, 37, goldText, 0.5f, false);
    for (int c = 0; c < 3; ++c) {
        const auto house = static_cast<size_t>(houseColumnOrder[static_cast<size_t>(c)]);
        const bool hovered = hits(houseColumnRect(c), pointerX, pointerY);
        graphics.drawArt(housePictures[house], housePictureRect(c), 1);
        graphics.drawKeycap(houseKeycapRect(c), hovered ? KeycapStyle::Hover : KeycapStyle::Normal);
        graphics.drawText(housePluralNames[house], houseNameRect(c), 23, hovered ? creamText : goldText, 0.5f, false);
    }
    drawButton(houseBackRect, "НАЗАД", 23, 0, KeycapStyle::Normal, false);
}

void App::drawPauseMenu() {
    fillScreen(0x040913, 178);
    graphics.drawArt("pause", {320, 58, 640, 604}, 1);
    graphics.drawText("ПАУЗА", {390, 91, 500, 49}, 34, creamText, 0.5f, false);
    // The house name goes through houseSlot, so the lookup stays within the three entries.
    const std::string mission = std::string(housePluralNames[houseSlot(game.playerHouse)]) + "    /    МИССИЯ  " +
                                std::to_string(game.mission);
    graphics.drawText(mission, {390, 140, 500, 33}, 16, goldText, 0.5f, false);
    for (const MenuKey& key : pauseKeys) drawButton(key.rect, key.label, key.textPx, key.icon, key.style, false);
    drawToggleRow(pauseEffectsRowRect, 9, "ЗВУКОВЫЕ ЭФФЕКТЫ", audio.effectsEnabled);
    drawToggleRow(pauseMusicRowRect, 10, "МУЗЫКА", audio.musicEnabled);
    graphics.drawKeycap(pauseTrackRect, KeycapStyle::Dark);
    graphics.drawText(battleTrackName(audio, battleTrack), pauseTrackNameRect, 18,
                      audio.musicEnabled ? goldText : 0x938E89, 0.5f, false);
}

}  // namespace zerl
