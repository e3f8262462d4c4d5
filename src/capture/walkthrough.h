#pragma once
// The capture walkthrough: one linear script over the real screens and rules,
// split into numbered sections that run in order, each starting from what the
// one before left. The helpers here are shared by every section.

#include <SDL3/SDL_surface.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "capture/harness.h"
#include "sim/cells.h"

namespace zerl {

// Counters and entity indices that the sections hand on to one another.
struct WalkthroughState {
    // Sections 7 to 22: begin
    // Sections 7 to 22: end
};

// Ticks the App until the opening clock reaches frame, then captures it.
void captureOpeningFrame(CaptureContext& context, float frame, std::string_view name);
// Title-menu item i, the Continue item counted as 0.
void clickTitleItem(CaptureContext& context, int i);
// Finishes the briefing text, goes on and runs through the zoom.
void clickBriefingContinue(CaptureContext& context);
// A capture of the revealed map at a camera, everything restored afterwards.
void captureWithCamera(CaptureContext& context, float x, float y, float zoom, std::string_view name);
// The simulation alone up to a tick (or a result), then a capture.
void tickGameUntilAndCapture(CaptureContext& context, int tick, std::string_view name);
// Finished at once at the player's construction yard.
void orderYardProduction(CaptureContext& context, int item);
// One purchase through the top bar and the build console, run to completion.
void buyBuildItem(CaptureContext& context, int structure, int item, std::optional<std::string_view> captureName);
// Buys a building at the yard and places it on cell; returns the new building.
int placeBoughtBuilding(CaptureContext& context, int structureType, Cell cell,
                        std::optional<std::string_view> captureName);

// One comparison sheet of reference pictures beside the products' icons;
// skipped without a trace when the reference pictures are not installed.
void drawReferenceSheet(App& app, SDL_Surface* captureSurface, const std::filesystem::path& capturePath,
                        const std::vector<int>& items);

void walkthroughSection1(CaptureContext& context, WalkthroughState& state);
void walkthroughSection2(CaptureContext& context, WalkthroughState& state);
void walkthroughSection3(CaptureContext& context, WalkthroughState& state);
void walkthroughSection4(CaptureContext& context, WalkthroughState& state);
void walkthroughSection5(CaptureContext& context, WalkthroughState& state);
void walkthroughSection6(CaptureContext& context, WalkthroughState& state);

// Sections 7 to 22: begin
// Staged rule checks on the main game (walkthrough_rules*.cpp).
void walkthroughSection7(CaptureContext& context, WalkthroughState& state);
void walkthroughSection8(CaptureContext& context, WalkthroughState& state);
void walkthroughSection9(CaptureContext& context, WalkthroughState& state);
void walkthroughSection10(CaptureContext& context, WalkthroughState& state);
void walkthroughSection11(CaptureContext& context, WalkthroughState& state);
void walkthroughSection12(CaptureContext& context, WalkthroughState& state);
void walkthroughSection13(CaptureContext& context, WalkthroughState& state);
void walkthroughSection14(CaptureContext& context, WalkthroughState& state);
void walkthroughSection15(CaptureContext& context, WalkthroughState& state);
void walkthroughSection16(CaptureContext& context, WalkthroughState& state);
void walkthroughSection17(CaptureContext& context, WalkthroughState& state);
// Training, the house choice, every mission, the codes and the save slots
// (walkthrough_saves.cpp).
void walkthroughSection18(CaptureContext& context, WalkthroughState& state);
void walkthroughSection19(CaptureContext& context, WalkthroughState& state);
void walkthroughSection20(CaptureContext& context, WalkthroughState& state);
void walkthroughSection21(CaptureContext& context, WalkthroughState& state);
void walkthroughSection22(CaptureContext& context, WalkthroughState& state);

// The staging of the rule checks (walkthrough_rules.cpp).
struct Game;
// Throws the check's message when the condition does not hold.
void walkthroughCheck(bool condition, const char* message);
void fillStagedTerrain(Game& game, uint8_t terrain);
void setStagedTerrain(Game& game, Cell cell, uint8_t terrain);
void removeAllSpice(Game& game);
// The battlefield cleared, and with the flags its scripted events and teams.
void clearStagedGame(Game& game, bool events, bool teams);
// A yard of house 0 and one of house 1, so that both sides keep a structure.
void placeStagedYards(Game& game, Cell player, Cell enemy);
void setStagedCamera(App& app, float x, float y, float zoom);
void setStagedPointer(App& app, float x, float y);
void hidePointer(App& app);
// Sections 7 to 22: end

}  // namespace zerl
