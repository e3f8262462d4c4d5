/*
 * Runs the mentor's briefing: it cuts a text into pages, reveals them letter by letter and draws
 * them with the campaign map and the mentor's face. setText starts a briefing, tick moves its
 * clocks, and advance or skipToEnd moves it on sooner. The drawing methods are const and derive
 * each picture from page, typed, ticks and zoomTicks through small pure functions, so one state
 * gives one picture. Sector owners come from a map parsed once in the constructor, and a
 * comparison of two of its levels finds the sector to zoom into.
 */
#include "ui/briefing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "data/resource_reader.h"
#include "render/graphics.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

// Indexed by house 0..2; the same letters mark the owner in the map's words and end the names of
// the sector art.
constexpr std::string_view houseLetters = "RBG";
constexpr std::string_view ownerLetters = "RBGNP";
constexpr std::string_view sentenceMarks = ".!?";
// Pieces this short join the page before them.
constexpr int shortPiece = 3;
// The typed counter runs this far ahead of the text, so a page starts with a short pause before
// its first letter.
constexpr int typingLead = 6;
// Counted from the page's last code point. It must stay above typingLead, or tick would call
// advance before the page counts as fully typed.
constexpr int pageHold = 60;

[[noreturn]] void throwMapError() { throw std::runtime_error(campaignMapErrorText); }

}  // namespace

// Returns 0 outside the ranges, which lets callers ask for a level past the last one. Level 4 of
// house 2 is word 3 * 3 + 2 = 11. The words must hold ten letters each, as parseCampaignMap
// ensures.
char CampaignMap::ownerAt(int level, int house, int sector) const {
    if (level < 1 || level > 9 || house < 0 || house > 2 || sector < 0 || sector >= campaignSectorCount) return 0;
    return owners[static_cast<size_t>((level - 1) * 3 + house)][static_cast<size_t>(sector)];
}

CampaignMap parseCampaignMap(const std::string& text) {
    CampaignMap map;
    std::istringstream in(text);
    for (SDL_FRect& sector : map.sectors) {
        if (!(in >> sector.x >> sector.y >> sector.w >> sector.h)) throwMapError();
    }
    for (std::string& word : map.owners) {
        // ownerAt indexes the words without checking their size, so a word of any other length has
        // to be refused here.
        if (!(in >> word) || word.size() != campaignSectorCount) throwMapError();
        if (word.find_first_not_of(ownerLetters) != std::string::npos) throwMapError();
    }
    return map;
}

int codePoints(const std::string& text) {
    int count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

Briefing::Briefing(const std::filesystem::path& regionsFile) : map(parseCampaignMap(readGameResource(regionsFile))) {}

// Restarts the page clocks and cuts the text after each run of sentence marks, so "?!" or "..."
// stays with its sentence. A text without marks becomes one page. zoomTicks is left as it is.
void Briefing::setText(int newHouse, int newMission, const std::string& text, bool newAdvice) {
    house = newHouse;
    mission = newMission;
    advice = newAdvice;
    page = 0;
    typed = 0;
    ticks = 0;
    pages.clear();
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find_first_of(sentenceMarks, position);
        if (end == std::string::npos) {
            end = text.size();
        } else {
            while (end < text.size() && sentenceMarks.find(text[end]) != std::string_view::npos) ++end;
        }
        std::string piece = text.substr(position, end - position);
        position = end;
        // A piece keeps its leading space, so " А." counts 3 and joins the page before it. This
        // also keeps a line break at the end of the text from becoming a page of its own.
        if (codePoints(piece) > shortPiece || pages.empty())
            pages.push_back(std::move(piece));
        else
            pages.back() += piece;
    }
    // An empty text still gets one empty page, so page 0 exists.
    if (pages.empty()) pages.emplace_back();
}

// The value of typed at which the whole page is visible: a page of 40 code points is complete at
// 46.
int Briefing::pageLength() const {
    if (pages.empty()) return typingLead;
    return codePoints(pages[static_cast<size_t>(page)]) + typingLead;
}

bool Briefing::isFinished() const {
    return page + 1 >= static_cast<int>(pages.size()) && typed >= pageLength();
}

void Briefing::tick() {
    // Runs on after the text is finished, because the blinking eyes and the map's flash depend on
    // it.
    ++ticks;
    if (isFinished()) return;
    ++typed;
    // A page of 40 code points turns at typed = 100. That is past pageLength, so advance turns the
    // page instead of completing it. The last page never gets here, as isFinished stops the count
    // first.
    if (typed >= pageLength() - typingLead + pageHold) advance();
}

// Works in two steps: the first call completes a page that is still typing, the next one turns it.
// On a completed last page it does nothing.
void Briefing::advance() {
    if (typed < pageLength()) {
        typed = pageLength();
    } else if (page + 1 < static_cast<int>(pages.size())) {
        ++page;
        typed = 0;
    }
}

void Briefing::skipToEnd() {
    // The page must be set before typed, since pageLength measures the current page.
    page = pages.empty() ? 0 : static_cast<int>(pages.size()) - 1;
    typed = pageLength();
    // At 24 the map's flash is over; max keeps a clock already past that from running backwards.
    ticks = std::max(ticks, 24);
}

int Briefing::zoomTargetSector() const {
    if (house < 0 || house > 2) return -1;
    const char own = houseLetters[static_cast<size_t>(house)];
    for (int sector = 0; sector < campaignSectorCount; ++sector) {
        // Level 9 has no next level to compare with, so its target is marked in the map by the
        // letter P. For other missions it is the first sector that the house does not own at this
        // level but owns at the next.
        if (mission == 9) {
            if (map.ownerAt(9, house, sector) == 'P') return sector;
        } else if (map.ownerAt(mission, house, sector) != own && map.ownerAt(mission + 1, house, sector) == own) {
            return sector;
        }
    }
    return -1;
}

int Briefing::mapLevel(int result) const {
    if (result > 0) return mission == 9 ? 9 : mission + 1;
    return mission;
}

Briefing::MapStage Briefing::mapStage(int result) const {
    const int level = mapLevel(result);
    const bool finalMap = result > 0 && mission == 9;
    // There is no change to show without an earlier level, with advice, on the final map or after
    // a negative result.
    if (level < 2 || advice || finalMap || result < 0) return {level, 0};
    MapStage stage{ticks <= 11 ? level - 1 : level, 0};
    // The flash peaks at 220 on tick 12, exactly when the level switches, and so hides the swap.
    // It starts at 4 on tick 0 and is down to 22 on tick 23.
    if (ticks < 24) stage.flashAlpha = std::max(220 - 18 * std::abs(12 - ticks), 0);
    return stage;
}

std::string codePointPrefix(std::string_view text, int n) {
    size_t end = 0;
    int seen = 0;
    while (end < text.size()) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            // Stops at the first byte of the next code point, so the continuation bytes of the
            // last one are kept and no character is split. A negative n never matches and would
            // return the whole text.
            if (seen == n) break;
            ++seen;
        }
        ++end;
    }
    return std::string(text.substr(0, end));
}

SDL_FRect placedSector(const SDL_FRect& sector, float originX, float originY) {
    return {sector.x * campaignMapScale + originX, sector.y * campaignMapScale + originY, sector.w * campaignMapScale,
            sector.h * campaignMapScale};
}

std::vector<std::string> briefingLines(const std::string& page) {
    std::vector<std::string> lines;
    int lineLength = 0;
    std::istringstream words(page);
    std::string word;
    while (words >> word) {
        const int length = codePoints(word);
        // The joining space is not part of the sum, so a line of 60 takes a word of 6 and becomes
        // 67 long. A word over the limit gets a line to itself.
        if (!lines.empty() && lineLength + length <= briefingLineLimit) {
            lines.back() += ' ' + word;
            lineLength += 1 + length;
        } else {
            lines.push_back(word);
            lineLength = length;
        }
    }
    return lines;
}

std::vector<std::string> revealedLines(const std::vector<std::string>& lines, int typed) {
    std::vector<std::string> shown;
    int r = typed >= 7 ? typed - typingLead : 0;
    for (const std::string& line : lines) {
        shown.push_back(codePointPrefix(line, std::max(r, 0)));
        // The extra 1 stands for the space that the line break replaced. With the lines "ab" and
        // "cde" and typed = 10, r is 4: the first line shows whole, r drops to 1 and the second
        // shows "c".
        r -= codePoints(line) + 1;
    }
    return shown;
}

int mentorMouthFrame(int typed, int pageLength) {
    // The mouth rests during the lead and once the page is complete; in between, each frame lasts
    // two ticks.
    if (typed <= 5 || typed >= pageLength) return 0;
    return mentorMouthFrames[static_cast<size_t>((typed / 2) % 12)];
}

// The eyes close for two ticks in every 83, first at 57 and 58.
bool mentorEyesClosed(int ticks) { return ticks % 83 == 57 || ticks % 83 == 58; }

// The map slides during the first 10 ticks, the zoom eases in and out from 49 to 66, and the fade
// runs from 65 to 70. At d = 57.5 the zoom is 0.5; at d = 67.5 the fade is 127.
ZoomInFrame zoomInFrame(float d) {
    ZoomInFrame frame;
    const float t = std::clamp((d - 49) / 17, 0.0f, 1.0f);
    frame.zoom = t * t * (3 - 2 * t);
    const float slide = std::min(d / 10, 1.0f);
    frame.originX = campaignMapOriginX - 89 * slide;
    frame.originY = campaignMapOriginY - 25 * slide;
    if (d > 65) frame.fadeAlpha = static_cast<int>(std::min((d - 65) / 5, 1.0f) * 255);
    return frame;
}

float zoomInDrop(int sector, float d) {
    // Sector 9 starts falling at d = 10 and each lower number 2.5 later, so sector 0 starts at
    // 32.5. The fall accelerates: sector 9 has dropped 225 by d = 20.
    const float f = std::max(d - 10 - 2.5f * static_cast<float>(9 - sector), 0.0f);
    return 2.25f * f * f;
}

void Briefing::drawCampaignSectors(Graphics& graphics, int level, bool finalMap) const {
    const char own = house >= 0 && house <= 2 ? houseLetters[static_cast<size_t>(house)] : 'N';
    for (int i = 0; i < campaignSectorCount; ++i) {
        const char letter = finalMap ? own : map.ownerAt(level, house, i);
        // A level or house outside the map has no letter, and so no art to name.
        if (letter == 0) continue;
        graphics.drawArt("rom/sector" + std::to_string(i) + letter, placedSector(map.sectors[static_cast<size_t>(i)]), 1);
    }
}

void Briefing::draw(Graphics& graphics, bool houseOffer, int result) const {
    const size_t h = static_cast<size_t>(std::clamp(house, 0, 2));
    const uint32_t houseColor = mentorHouseColors[h];
    graphics.fillRect({0, 0, 1280, 720}, 0x070810, 255);
    graphics.drawArt("rom/map_base", campaignMapBaseRect, 1);

    const MapStage stage = mapStage(result);
    drawCampaignSectors(graphics, stage.level, result > 0 && mission == 9);
    // Drawn before the mentor and the texts, so that it darkens the map but not them.
    if (stage.flashAlpha > 0) graphics.fillRect({0, 151, 1280, 460}, 0x050711, stage.flashAlpha);

    graphics.fillRect({0, 137, 1280, 470}, 0x080914, 15);
    graphics.fillRect({0, 607, 1280, 113}, 0x10111E, 255);
    graphics.fillRect({0, 607, 1280, 2}, 0x7D5B35, 255);

    const std::string mentor = "rom/mentor" + std::to_string(h) + "-";
    graphics.drawArt(mentor + "0", mentorFaceRect, 1);
    const int mouth = mentorMouthFrame(typed, pageLength());
    if (mouth != 0) graphics.drawArt(mentor + std::to_string(mouth), mentorOverlayRect, 1);
    if (mentorEyesClosed(ticks)) graphics.drawArt(mentor + "4", mentorOverlayRect, 1);

    graphics.drawText(mentorNames[h], {50, 16, 235, 34}, 22, houseColor, 0, false);
    std::string header = housePluralNames[h];
    if (!houseOffer) header += "    /    МИССИЯ " + std::to_string(mission);
    if (advice) header += "    /    СОВЕТ";
    graphics.drawText(header, {275, 16, 950, 34}, 18, goldText, 1, false);
    graphics.fillRect({50, 55, 1180, 1}, 0x685233, 255);

    // The conditional yields a temporary string, which this reference keeps alive until the end of
    // the method.
    const std::string& text = pages.empty() ? std::string() : pages[static_cast<size_t>(page)];
    const std::vector<std::string> lines = briefingLines(text);
    const int n = static_cast<int>(lines.size());
    // Up to three lines get the full height of 31; four get 23 each, with text of size 18.
    const int lineHeight = std::min(95 / std::max(n, 1), 31);
    const int px = std::min(4 * lineHeight / 5, 23);
    const std::vector<std::string> shown = revealedLines(lines, typed);
    for (int k = 0; k < n; ++k) {
        const SDL_FRect box{50, static_cast<float>(61 + k * lineHeight), 1180, static_cast<float>(lineHeight)};
        graphics.drawText(shown[static_cast<size_t>(k)], box, px, creamText, 0, false);
    }

    const int count = std::max(static_cast<int>(pages.size()), 1);
    graphics.drawText(std::to_string(page + 1) + "  /  " + std::to_string(count), {530, 627, 184, 30}, 17, goldText,
                      0, false);
    // Each page gets an equal share of 240, less a gap of 5: four pages make bars 55 wide.
    const float w = 240.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
        graphics.fillRect({530 + static_cast<float>(i) * w, 668, w - 5, 4}, i <= page ? houseColor : 0x383949, 255);
}

void Briefing::drawZoomIn(Graphics& graphics, float alpha) const {
    graphics.fillRect({0, 0, 1280, 720}, 0x070810, 255);
    const int target = zoomTargetSector();
    if (target < 0) throw std::runtime_error(missingSectorErrorText);
    // alpha adds the part of a tick since the last one, so the motion is smooth between ticks.
    const float d = static_cast<float>(zoomTicks) + alpha;
    const ZoomInFrame frame = zoomInFrame(d);
    for (int j = 0; j < campaignSectorCount; ++j) {
        const std::string key = "rom/sector" + std::to_string(j) + map.ownerAt(mission, house, j);
        SDL_FRect rect = placedSector(map.sectors[static_cast<size_t>(j)], frame.originX, frame.originY);
        if (j == target) {
            // Until the zoom begins after d = 49, the target is drawn plainly and only slides with
            // the map.
            if (frame.zoom > 0)
                graphics.drawArtZoomed(key, rect, frame.zoom);
            else
                graphics.drawArt(key, rect, 1);
            continue;
        }
        rect.y += zoomInDrop(j, d);
        if (rect.y < 720) graphics.drawArt(key, rect, 1);
    }
    if (frame.fadeAlpha > 0) graphics.fillRect({0, 0, 1280, 720}, 0x070810, frame.fadeAlpha);
}

}  // namespace zerl
