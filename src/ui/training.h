#pragma once
// The training lessons: 68 timed pages in six lessons and a closing page,
// shown over a small demonstration world of its own. Nothing of it is saved.

#include <SDL3/SDL_rect.h>

#include <array>
#include <functional>

#include "data/campaign_data.h"
#include "sim/game.h"

namespace zerl {

struct Graphics;

enum LessonKind : int {
    TerrainLesson = 0,       // steps 0..5
    UnitsLesson = 1,         // 6..20
    BuildingsLesson = 2,     // 21..36
    ConstructionLesson = 3,  // 37..46
    HarvestingLesson = 4,    // 47..55
    AttackDefenceLesson = 5, // 56..66
    CompletedLesson = 6,     // 67
};

inline constexpr int tutorialStepCount = 68;
inline constexpr int trainingMapSize = 18;
// The demonstration battlefield's camera.
inline constexpr float trainingCameraX = 9;
inline constexpr float trainingCameraY = 4.85f;
inline constexpr float trainingZoom = 80;

// One page. An empty text makes a title-only page; the object is a UnitType
// in the Units lesson and a StructureType in the Buildings lesson, x and y
// the callout's cell (Terrain) or the structure's cell (Buildings).
struct TutorialStep {
    LessonKind lesson = TerrainLesson;
    int reserved = 0;
    const char* title = "";
    const char* text = "";
    int object = -1;
    int x = 0;
    int y = 0;
    int reservedToo = 0;
};
const TutorialStep& tutorialStep(int step);

// The lesson a step belongs to; every lesson opens with a title-only page.
LessonKind lessonOfStep(int step);
int firstStepOfLesson(LessonKind lesson);
// Ticks a page stays: 84 for a title-only page, 160 with a text.
int pageTicks(int step);

// Draws the building console of a game with a grid selection.
using TrainingConsole = std::function<void(const Game& game, int item)>;

// A callout box with its bobbing arrow: the arrow sits below the box
// (pointing up) unless the box is framed and low enough for it to sit above.
struct CalloutShape {
    bool framed = false;  // the Terrain lesson frames the cell
    float top = 0;        // the box: cy - h/2 - 4, h + 8 high
    float height = 0;
    bool arrowBelow = true;
    float base = 0;  // the arrow's far end
};
CalloutShape calloutShape(float cy, float h, bool terrainLesson, float pulse);

// The scripted mouse of the scene lessons: from one point to another with
// smoothstep easing, optionally clicking.
struct DemoPointer {
    bool shown = false;
    SDL_FPoint from{};
    SDL_FPoint to{};
    int span = 1;
    int clickTick = -1;  // -1: no click
    bool rightClick = false;
    int keyTick = -1;  // the hold key R pressed at this tick, -1 none
    // A further straight move by (driftX, driftY) over ticks driftStart..driftEnd.
    float driftX = 0;
    float driftY = 0;
    int driftStart = 0;
    int driftEnd = 0;
};
DemoPointer demoPointer(LessonKind lesson, int stepInLesson);
SDL_FPoint demoPointerAt(const DemoPointer& pointer, int stepTicks);
// The map cell under a canvas point of the demonstration battlefield.
Cell demoCellAt(SDL_FPoint point);
// The console grid cell whose centre is within 79 × 47 of the point, -1 none.
int consoleCellAt(SDL_FPoint point, int optionCount);
SDL_FPoint consoleCellCentre(int i);

// What a scene lesson's page shows besides its battlefield.
struct LessonScene {
    DemoPointer pointer;
    SDL_FPoint at{-1, -1};
    Cell hover = noCell;
    bool console = false;
    int consoleSelection = -1;
};

// Moves a unit of the scene to cell (x + 1, y) from the start tick on, so the
// battlefield shows it driving there over the duration.
void scriptDemoMove(Entity& unit, int x, int y, int duration, int start, int stepTicks);

struct Training {
    Game game;  // the demonstration world
    int stepTicks = 0;
    int builtLesson = -1;
    int step = 0;
    bool paused = false;

    explicit Training(const CampaignData* campaign);

    // False for a step past the last one, which changes nothing.
    bool selectStep(int newStep);
    void reset();
    // False once the last page has run out.
    bool tick();
    void buildWorld(LessonKind lesson);
    // The bobbing of callout arrows, 0..1.
    float pulse() const;
    // The scenes of the last three lessons move on between ticks by alpha,
    // so a blink shorter than a tick still shows; paused, nothing moves.
    void draw(Graphics& graphics, const TrainingConsole& console, float alpha);
    void drawCallout(Graphics& graphics, float cx, float cy, float w, float h) const;
    // The slab pad, the structures of the page's group and its callout.
    void drawBuildingsPage(Graphics& graphics, int stepInLesson) const;
};

// Rebuilds the scene of a Construction, Harvesting or AttackDefence page on
// the demo game at the page's clock; drawLessonScene draws what it sets up.
LessonScene stageLessonScene(Training& training, int stepInLesson);
void drawLessonScene(Training& training, Graphics& graphics, int stepInLesson, const TrainingConsole& console,
                     float alpha);

}  // namespace zerl
