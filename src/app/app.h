#pragma once
// The application object: it owns the graphics context, the campaign tables,
// the audio, the main game, the save store, the briefing and the training,
// and holds the screen state machine, the camera, the pointer and the timers
// of the menu screens. Members are built in the order they are declared and
// released in reverse.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/window.h"
#include "audio/audio.h"
#include "data/campaign_data.h"
#include "data/save_format.h"
#include "data/save_store.h"
#include "render/graphics.h"
#include "sim/game.h"
#include "ui/briefing.h"
#include "ui/training.h"

namespace zerl {

enum class ScreenState : int {
    Opening = 0,
    Title = 1,
    HouseSelect = 2,
    Training = 3,
    HouseIntro = 4,
    Briefing = 5,
    ZoomIn = 6,
    Battle = 7,
    BuildConsole = 8,
    Pause = 9,
    Password = 10,
    FlyOver = 11,
    Outcome = 12,
    Debrief = 13,
    Results = 14,
    NextPassword = 15,
    Ending = 16,
    SaveLoad = 17,
    Confirm = 18,
    Objectives = 19,
};

// What the Confirm screen's yes key does.
enum class ConfirmAction : int { Overwrite = 0, Load = 1, Delete = 2, Restart = 3, MainMenu = 4 };

// The opening's clock runs in frames of this many a second.
inline constexpr float openingFramesPerSecond = 49.70146f;
inline constexpr float openingEndFrame = 2227;
inline constexpr uint64_t messageShowMs = 2200;

struct App {
    SDL_Renderer* renderer = nullptr;  // borrowed
    Window* window = nullptr;          // borrowed; none off-screen
    bool quitPromptOpen = false;
    std::filesystem::path screenshotPath;  // the next frame is saved there
    Graphics graphics;
    CampaignData campaign;
    Audio audio;
    Game game;
    SaveStore saves;
    bool rescanPending = false;
    bool saveMode = false;
    int selectedSlot = 0;
    int currentSlot = -1;
    ScreenState screenBeforeSaveLoad = ScreenState::Title;
    ScreenState screenBeforeConfirm = ScreenState::Pause;
    ConfirmAction pendingAction = ConfirmAction::Overwrite;
    Briefing briefing;
    Training training;
    ScreenState screen = ScreenState::Title;
    ScreenState screenBeforePassword = ScreenState::Title;
    float cameraX = 0;
    float cameraY = 0;
    float zoom = 104;
    std::array<std::vector<SDL_FRect>, 4> radarRuns;
    float pointerX = -1;
    float pointerY = -1;
    float pressX = 0;
    float pressY = 0;
    float dragX = 0;
    float dragY = 0;
    bool dragging = false;
    bool leftDown = false;
    bool enterBattle = true;
    int chosenHouse = 1;
    int buildSelection = 0;
    uint64_t frameTicks = 0;
    uint64_t endingStartTicks = 0;
    int battleTrack = 0;
    int openingTicks = 0;
    int titleIdleTicks = 0;
    int screenCounter = 0;
    std::string passwordInput;
    std::string message;
    uint64_t messageExpiry = 0;
    SDL_FRect radarRect{1112, 546, 154, 154};
    SDL_FRect radarFrame{1108, 542, 162, 162};
    bool pointerDrawnByScreen = false;
    bool running = true;

    // Failures of the campaign tables, the audio tables, the art or
    // regions.dat are fatal exceptions.
    App(SDL_Renderer* renderer, std::filesystem::path base, bool testMode, Window* window);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    void setScreen(ScreenState s);
    void openEnding();
    void showMessage(std::string text);

    // The window went into or out of a modal move, size or menu loop.
    void modalLoopBegan();
    void modalLoopEnded();

    // The main loop's fixed 50 ms step (app_tick.cpp).
    void tick();
    // One whole frame (frame.cpp); presentTime receives SDL_GetTicksNS()
    // just before the present.
    void draw(float alpha, uint64_t* presentTime);
    ProgressReport loadingProgressCallback(uint64_t& next);
    TrainingConsole trainingConsoleCallback();
    float viewCentreY() const;
    // The battle view's height in canvas units.
    float viewHeight() const;

    // Input (events.cpp). alpha goes on to the click handler.
    void handleEvent(const SDL_Event& e, float alpha);
    void back();
    void openQuitPrompt();

    // The opening's clock in frames (opening_frame.cpp).
    float openingFrame(float alpha) const;

    // Keeps the view on the map (camera.cpp).
    void clampCamera();
    void centreOnYard();

    // Menu commands (menu_commands.cpp).
    void rescanSaves();
    void askConfirmation(ConfirmAction a);
    int musicForScreen() const;
    // The music of a screen as it would be shown now.
    int musicFor(ScreenState shown) const;

    // Clicks and menu commands: begin
    // The title menu's items, in the order they are shown.
    enum class TitleMenuItem : int { Continue = 0, NewGame = 1, Load = 2, Password = 3, Training = 4, Quit = 5 };

    // Clicks (clicks.cpp) and the battle's map clicks (map_commands.cpp).
    void onClick(float x, float y, float alpha);
    // The map cell under a canvas point; may lie outside the map.
    Cell cellAtScreen(float x, float y) const;
    void commandAtCell(Cell cell, float alpha);
    // The right button on the battle screen never orders.
    void rightClickInBattle();

    // Missions and the title menu (missions.cpp).
    void startMission(int house, int mission, bool carryPlayTime);
    void titleMenuSelect(TitleMenuItem item);

    // The build console and the selection's action (production_commands.cpp).
    void openBuildConsole(bool fromSelection);
    void refreshBuildMenu();
    void orderBuildItem(int i);
    void moveBuildSelection(int delta);
    void useSelectionAction();
    // True when a production limit explains the refusal (and was shown).
    bool showOrderRefusal(int item);
    void showTargetingPrompt();

    // Saves, the password and the music (menu_commands.cpp).
    void openSaveLoad(bool save);
    void pickSaveSlot(int i);
    void saveSlot(int i);
    void loadSlot(int i);
    void confirmYes();
    void openPasswordScreen();
    void submitPassword();
    void cycleBattleTrack(int delta);
    void toggleMusic();
    void toggleEffects();
    // Clicks and menu commands: end

    // Screens, menus and dialogs: begin
    // The one button widget (widgets.cpp): hover and pressed looks come from
    // the pointer; the rect is the caller's copy.
    void drawButton(SDL_FRect rect, std::string_view label, int textPx, int icon, KeycapStyle style, bool disabled);
    // An option row with an on/off switch.
    void drawToggleRow(const SDL_FRect& rect, int icon, std::string_view label, bool on);
    // Darkens the whole tall viewport, then draws on in the game viewport.
    void fillScreen(uint32_t rgb, int alpha);
    // The title foreground, the house choice and the pause menu (title_menu.cpp).
    void drawTitleMenu();
    void drawHouseChoice();
    void drawPauseMenu();
    // Password, confirmation and quit prompt, save-load list (dialogs.cpp).
    void drawPasswordScreen();
    void drawConfirmDialog();
    void drawSaveLoadScreen();
    // Screens, menus and dialogs: end

    // Battle screen, console and objectives: begin
    // The battle frame below the title bar and the toast (battle_hud.cpp);
    // it moves the radar rectangles with the view height.
    void drawBattleScreen(float alpha);
    void drawRadar();
    // Draws and presents one loading frame at once (loading_screen.cpp).
    void drawLoadingScreen(float progress);
    // structure -1: the shown game's selection (build_console.cpp).
    void drawBuildConsole(const Game& shown, int selected, int structure = -1);
    void drawObjectivesScreen();
    // Battle screen, console and objectives: end

    // Briefings, mission end and training: begin
    // HouseIntro, Briefing, Outcome and Debrief (mentor_screen.cpp).
    void drawMentorScreen();
    // FlyOver, Results, NextPassword and Ending (mission_end.cpp). The
    // ending returns to Title once its credits have passed.
    void drawFlyOver(float alpha);
    void drawResultsScreen();
    void drawResultsRow(int row, std::string_view caption, const std::array<int, 2>& values);
    void drawEnding();
    // The training key row under the lesson page (training.cpp).
    void drawTrainingKeys();
    // Briefings, mission end and training: end
};

}  // namespace zerl
