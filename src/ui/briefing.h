#pragma once
// The mentor's text cut into pages with its typewriter clock, and the campaign
// map of ten sectors whose owners change from level to level.

#include <SDL3/SDL_rect.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zerl {

struct Graphics;

inline constexpr int campaignSectorCount = 10;
inline constexpr int campaignOwnerWordCount = 27;  // 9 levels × 3 houses
inline constexpr const char* campaignMapErrorText = "Invalid campaign map";
inline constexpr const char* missingSectorErrorText = "Missing campaign sector";

// Map units to canvas: x × 3.9 + 210, y × 3.9 + 153.
inline constexpr float campaignMapScale = 3.9f;
inline constexpr float campaignMapOriginX = 210;
inline constexpr float campaignMapOriginY = 153;
inline constexpr SDL_FRect campaignMapBaseRect{194.4f, 137.4f, 1053, 448.5f};

// By house 0..2.
inline constexpr std::array<const char*, 3> mentorNames = {"БЕЛЬКОР", "ТОВАН", "ВЕДДАЛ"};
inline constexpr std::array<uint32_t, 3> mentorHouseColors = {0xFF7151, 0x77C8FF, 0xA7DD71};
// Mouth frame by (typed / 2) mod 12; 0 shows the face's own closed mouth.
inline constexpr std::array<int, 12> mentorMouthFrames = {1, 2, 1, 0, 3, 1, 2, 3, 0, 1, 2, 1};
inline constexpr SDL_FRect mentorFaceRect{0, 202, 518, 518};
inline constexpr SDL_FRect mentorOverlayRect{93.0110474f, 330.784546f, 261.146393f, 214.640884f};
// A word joins a line while the line's code points, its spaces included, and the
// word's add up to at most this.
inline constexpr int briefingLineLimit = 66;
inline constexpr int zoomInEndTicks = 70;

struct CampaignMap {
    std::array<SDL_FRect, campaignSectorCount> sectors{};  // in map units
    // Word (level - 1) × 3 + house: the owner letter of each sector.
    std::array<std::string, campaignOwnerWordCount> owners;

    // The owner letter of a sector at campaign level 1..9 for house 0..2.
    char ownerAt(int level, int house, int sector) const;
};

// regions.dat's tokens; throws "Invalid campaign map" on any fault.
CampaignMap parseCampaignMap(const std::string& text);

// UTF-8 code points: the bytes that are not continuation bytes.
int codePoints(const std::string& text);
// The first n code points of a text (all of it when n exceeds its length).
std::string codePointPrefix(std::string_view text, int n);

// A sector's rectangle on the canvas with the map's origin at (originX, originY).
SDL_FRect placedSector(const SDL_FRect& sector, float originX = campaignMapOriginX,
                       float originY = campaignMapOriginY);

// The page cut into lines of whole words.
std::vector<std::string> briefingLines(const std::string& page);
// What each line shows of its text after r = typed - 6 code points.
std::vector<std::string> revealedLines(const std::vector<std::string>& lines, int typed);
// The mouth overlay while the page is typing, 0 for none.
int mentorMouthFrame(int typed, int pageLength);
bool mentorEyesClosed(int ticks);

// The ZoomIn clock d = zoomTicks + alpha turned into the zoom of the target
// sector, the slide of the map origin and the closing fade.
struct ZoomInFrame {
    float zoom = 0;
    float originX = campaignMapOriginX;
    float originY = campaignMapOriginY;
    int fadeAlpha = 0;  // 0: no fade drawn
};
ZoomInFrame zoomInFrame(float d);
// How far the sector has fallen by d; the others drop one after another.
float zoomInDrop(int sector, float d);

struct Briefing {
    int house = 0;
    int mission = 1;
    int page = 0;
    int typed = 0;  // code points revealed = typed - 6
    int ticks = 0;
    std::vector<std::string> pages;
    CampaignMap map;
    int zoomTicks = 0;  // the ZoomIn screen's clock
    bool advice = false;

    // Reads the map; the reader's errors pass through, a malformed file
    // throws "Invalid campaign map".
    explicit Briefing(const std::filesystem::path& regionsFile);

    void setText(int newHouse, int newMission, const std::string& text, bool newAdvice);
    void tick();
    void advance();
    void skipToEnd();
    bool isFinished() const;
    int pageLength() const;
    // The sector the ZoomIn screen flies into; -1 when the map has none.
    int zoomTargetSector() const;

    // The campaign level the map shows for a Debrief result (0 elsewhere).
    int mapLevel(int result) const;
    // The level drawn at the current tick and the alpha of the flash over it
    // (0 for none): the map changes from the level before while ticks < 24.
    struct MapStage {
        int level = 1;
        int flashAlpha = 0;
    };
    MapStage mapStage(int result) const;

    void draw(Graphics& graphics, bool houseOffer, int result) const;
    // finalMap paints every sector in the player's colour.
    void drawCampaignSectors(Graphics& graphics, int level, bool finalMap) const;
    void drawZoomIn(Graphics& graphics, float alpha) const;
};

}  // namespace zerl
