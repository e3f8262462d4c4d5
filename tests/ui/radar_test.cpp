/*
 * Checks the radar from its parts up to the drawn picture. Cells are sorted into terrain classes
 * and merged into row runs, entities become coloured marks, a change of radar state plays a noise
 * band, and an outline shows the camera's view. The first tests call these functions on a bare
 * Game, with a fixed 154-unit square as the radar's place. The last ones let App::drawRadar put
 * the parts together and compare pixels, with a tolerance where blending is involved.
 */
#include "ui/radar.h"

#include <gtest/gtest.h>

#include <ios>
#include <vector>

#include "app/app_fixture.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::AppTest;
using testing::makeGame;
using testing::paintTerrain;

constexpr uint8_t rock = 130;
constexpr SDL_FRect radar{1112, 546, 154, 154};

void setSpice(Game& game, int x, int y, uint8_t amount) { game.spice[static_cast<size_t>(game.cellIndex({x, y}))] = amount; }
void explore(Game& game, int x, int y) { game.explored[static_cast<size_t>(game.cellIndex({x, y}))] = 1; }

bool sameRect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

class RadarRunsTest : public ::testing::Test {
protected:
    // Must stay above game, whose initialiser uses it.
    testing::CampaignFixture campaign;
    Game game = makeGame(campaign.campaign(), 32);
};

TEST_F(RadarRunsTest, RowsMergeIntoOneRunPerClassChange) {
    game.reveal = true;
    paintTerrain(game, 0, 0, 4, 1, rock);
    for (int x = 4; x < 10; ++x) setSpice(game, x, 0, thinSpice);
    RadarRuns runs;
    fillRadarRuns(game, radar, runs);
    // Row 0: rock 0..3, spice 4..9, sand 10..31; the other 31 rows are one sand run each.
    ASSERT_EQ(runs[RadarRock].size(), 1u);
    ASSERT_EQ(runs[RadarSpice].size(), 1u);
    ASSERT_EQ(runs[RadarSand].size(), 32u);
    EXPECT_TRUE(runs[RadarUnexplored].empty());
    // 154 / 32 = 4.8125 units a cell; the edges are rounded, so widths add up to the side.
    EXPECT_TRUE(sameRect(runs[RadarRock][0], {1112, 546, 19, 5}));
    // The edges are rounded, not the widths: cell 4 starts at 19.25, so 19, and cell 10 at 48.125,
    // so 48. The spice is therefore 29 wide and the sand has the remaining 106.
    EXPECT_TRUE(sameRect(runs[RadarSpice][0], {1131, 546, 29, 5}));
    EXPECT_TRUE(sameRect(runs[RadarSand][0], {1160, 546, 106, 5}));
    EXPECT_TRUE(sameRect(runs[RadarSand][1], {1112, 551, 154, 5}));
    // Rounded row heights are 4 or 5, and only their sum shows that no row overlaps or leaves a
    // gap.
    float height = 0;
    for (const SDL_FRect& r : runs[RadarSand]) height += r.h;
    EXPECT_EQ(height, 154);  // one sand run a row, rows without gaps
}

TEST_F(RadarRunsTest, TheFogHidesWhatIsNotRevealed) {
    struct Case {
        int x, y;
        bool exploreCell;
        bool exploreNeighbours;
        int expected;
    };
    const std::vector<Case> cases = {
        {5, 5, true, false, RadarSand},         // explored
        {5, 5, false, false, RadarUnexplored},  // hidden
        {5, 5, false, true, RadarSand},         // an interior cell ringed by explored cells
        {0, 5, false, true, RadarUnexplored},   // the same on the border stays hidden
        {-1, 5, true, false, RadarUnexplored},  // off the map
    };
    for (const Case& c : cases) {
        // A new game for each case, so that cells explored by one do not show in the next.
        Game g = makeGame(campaign.campaign(), 32);
        // The off-map cell has no index in explored, so it is skipped here and only asked for
        // below.
        if (c.exploreCell && g.isInMap({c.x, c.y})) explore(g, c.x, c.y);
        if (c.exploreNeighbours) {
            for (int i = 0; i < 4; ++i) {
                const Cell n{c.x + neighbourDx[i], c.y + neighbourDy[i]};
                if (g.isInMap(n)) explore(g, n.x, n.y);
            }
        }
        EXPECT_EQ(radarTerrainClass(g, {c.x, c.y}), c.expected) << c.x << "," << c.y;
    }
    // reveal shows cells that were never explored, so the terrain classes can be checked without
    // exploring.
    game.reveal = true;
    paintTerrain(game, 3, 3, 1, 1, rock);
    setSpice(game, 4, 3, thickSpice);
    EXPECT_EQ(radarTerrainClass(game, {3, 3}), RadarRock);
    EXPECT_EQ(radarTerrainClass(game, {4, 3}), RadarSpice);
}

TEST_F(RadarRunsTest, ASteadyFrameKeepsTheListsCapacity) {
    // Every second row, 16 of the 32, gets one explored cell.
    for (int y = 0; y < 32; y += 2) explore(game, 3, y);
    RadarRuns runs;
    fillRadarRuns(game, radar, runs);
    std::vector<size_t> sizes, capacities;
    for (const auto& list : runs) {
        sizes.push_back(list.size());
        capacities.push_back(list.capacity());
    }
    // The same address after the second fill proves that the list was reused and not allocated
    // again.
    const SDL_FRect* data = runs[RadarUnexplored].data();
    fillRadarRuns(game, radar, runs);
    for (size_t c = 0; c < runs.size(); ++c) {
        EXPECT_EQ(runs[c].size(), sizes[c]);
        EXPECT_EQ(runs[c].capacity(), capacities[c]);
    }
    EXPECT_EQ(runs[RadarUnexplored].data(), data);
    // Explored cells at x 3 split their rows into hidden, sand, hidden.
    EXPECT_EQ(runs[RadarSand].size(), 16u);
    // The 16 split rows give two hidden runs each and the other 16 rows one each, 48 in all. In
    // those other rows the cell at x 3 is not ringed by explored cells, so it stays hidden.
    EXPECT_EQ(runs[RadarUnexplored].size(), 16u * 2 + 16u);
}

TEST(RadarNoise, TheBandGrowsHoldsAndFades) {
    struct Case {
        int tick, changed, half;
    };
    // The band grows by 5 a tick and stops at 77, half of the 154 side: 15 ticks give 75, and 16
    // would give 80. It shrinks as (54 − age) × 5, so age 39 gives 75 and age 53 gives 5. From 54
    // on, or before the change, −1 means no band.
    const std::vector<Case> cases = {
        {100, 100, 0},  {101, 100, 5},  {115, 100, 75}, {116, 100, 77}, {138, 100, 77},
        {139, 100, 75}, {153, 100, 5},  {154, 100, -1}, {99, 100, -1},  {0, -100, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(radarNoiseHalfHeight(c.tick, c.changed), c.half) << c.tick - c.changed;
}

// The grey comes from the top byte of the new state: 1013904223 is 0x3C6EF35F, so 0x3C = 60. An
// even row gives 60 × 5 / 8 = 37 and an odd one 60 × 7 / 8 = 52, rounded down.
TEST(RadarNoise, EachCellStepsTheGeneratorFirstAndOddRowsAreBrighter) {
    uint32_t state = 0;
    EXPECT_EQ(radarNoiseGrey(state, 0), (0x3C * 5) >> 3);
    EXPECT_EQ(state, 1013904223u);
    uint32_t odd = 0;
    EXPECT_EQ(radarNoiseGrey(odd, 1), (0x3C * 7) >> 3);
}

TEST(RadarView, TheOutlineFollowsTheCameraAndStaysOnTheMap) {
    struct Case {
        float cameraX, cameraY, zoom;
        RadarViewSpan span;
    };
    // On a 64-cell map a cell takes 154 / 64, about 2.4 units. The first outline is 30 wide, about
    // 12.5 cells, which agrees with 1280 / 104 = 12.3 cells across the screen.
    const std::vector<Case> cases = {
        {32, 32, 104, {62, 69, 92, 85}},
        {2, 1, 104, {0, 0, 20, 10}},        // clamped at the top-left corner
        {64, 64, 48, {122, 137, 154, 154}},  // and at the far corner
    };
    for (const Case& c : cases) {
        const RadarViewSpan s = radarViewSpan(64, c.cameraX, c.cameraY, c.zoom, 720);
        EXPECT_EQ(s.x0, c.span.x0) << c.cameraX;
        EXPECT_EQ(s.y0, c.span.y0) << c.cameraX;
        EXPECT_EQ(s.x1, c.span.x1) << c.cameraX;
        EXPECT_EQ(s.y1, c.span.y1) << c.cameraX;
    }
    // A map size of 0 must give an empty span and an empty rect instead of a division by zero.
    const RadarViewSpan none = radarViewSpan(0, 5, 5, 104, 720);  // no map loaded
    EXPECT_EQ(none.x1 - none.x0, 0);
    EXPECT_EQ(none.y1 - none.y0, 0);
    EXPECT_EQ(radarCellsRect(radar, 0, 0, 0, 1, 1).w, 0);
}

class RadarMarksTest : public RadarRunsTest {
protected:
    struct Mark {
        SDL_FRect rect;
        uint32_t rgb;
    };
    std::vector<Mark> marks(bool available) {
        std::vector<Mark> out;
        // The marks are kept in the order they are reported, which the tests below rely on when
        // they index them.
        forEachRadarMark(game, radar, available, [&](const SDL_FRect& r, uint32_t rgb) { out.push_back({r, rgb}); });
        return out;
    }
};

TEST_F(RadarMarksTest, OwnEntitiesAreOneRectangleAndOthersOnlyTheirRevealedCells) {
    const int yard = testing::placeStructure(game, Calverin, ConstructionYard, 2, 2);  // 2 × 2
    testing::placeUnit(game, Calverin, Tank, 10, 10);
    testing::placeStructure(game, Emperor, ConstructionYard, 20, 20);
    testing::placeUnit(game, Emperor, Tank, 25, 25);  // hidden
    // Only the right-hand column of the enemy yard is explored, so two of its four cells are
    // marked, each by its own rectangle.
    explore(game, 21, 20);
    explore(game, 21, 21);
    auto seen = marks(true);
    ASSERT_EQ(seen.size(), 4u);
    // The yard covers cells 2 and 3: its edges 9.625 and 19.25 round to 10 and 19, so it is a
    // single 9 × 9 mark.
    EXPECT_TRUE(sameRect(seen[0].rect, {1112 + 10, 546 + 10, 19 - 10, 19 - 10}));
    EXPECT_EQ(seen[0].rgb, radarHouseColors[Calverin]);
    EXPECT_TRUE(sameRect(seen[1].rect, {1112 + 48, 546 + 48, 53 - 48, 53 - 48}));
    EXPECT_TRUE(sameRect(seen[2].rect, {1112 + 101, 546 + 96, 106 - 101, 101 - 96}));
    EXPECT_TRUE(sameRect(seen[3].rect, {1112 + 101, 546 + 101, 106 - 101, 106 - 101}));
    EXPECT_EQ(seen[3].rgb, radarHouseColors[Emperor]);

    // Without a radar only the player's own structures are shown.
    seen = marks(false);
    ASSERT_EQ(seen.size(), 1u);
    // 1122 is the yard's left edge, so the tank is the mark that disappeared.
    EXPECT_EQ(seen[0].rect.x, 1122);
    (void)yard;
}

TEST_F(RadarMarksTest, DeadCarriedDockedAndSlabsAreNotMarked) {
    // All four belong to the player, so fog cannot be what keeps them off the radar.
    testing::placeStructure(game, Calverin, Slab, 1, 1);
    const int dead = testing::placeUnit(game, Calverin, Tank, 3, 3);
    const int carried = testing::placeUnit(game, Calverin, Tank, 4, 4);
    const int docked = testing::placeUnit(game, Calverin, Harvester, 5, 5);
    game.entities[static_cast<size_t>(dead)].hp = 0;
    game.entities[static_cast<size_t>(carried)].carried = true;
    game.entities[static_cast<size_t>(docked)].dockedIn = 0;
    EXPECT_TRUE(marks(true).empty());
}

// Pixels of the App's radar on the software renderer.
using testing::pixelAt;

// Blending rounds either way: each channel within 2 of the expected.
::testing::AssertionResult near(uint32_t actual, uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 255);
        const int e = static_cast<int>((expected >> shift) & 255);
        // Compared channel by channel, because a small error in one channel would be a large
        // difference in the whole number.
        if (a - e > 2 || e - a > 2) return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

class RadarPixelsTest : public AppTest {
protected:
    App& radarApp() {
        App& a = makeApp();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        a.game = makeGame(a.campaign, 32);
        // The noise ends 54 ticks after a change, so at tick 500 a change stamped at tick 0 no
        // longer shows.
        a.game.tick = 500;
        a.cameraX = 16;
        a.cameraY = 16;
        return a;
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
};

TEST_F(RadarPixelsTest, WithoutARadarTheFrameIsDrawnAndTheMapStaysDark) {
    App& a = radarApp();
    clear();
    a.drawRadar();
    SDL_RenderPresent(renderer);
    EXPECT_EQ(pixelAt(surface, 1108, 600), 0x3899FFu);  // the house colour, 2 wide
    EXPECT_EQ(pixelAt(surface, 1110, 600), 0x101220u);  // the dark frame below it
    // 0x02030A at alpha 196 over black.
    EXPECT_TRUE(near(pixelAt(surface, 1130, 560), 0x020208u));
}

TEST_F(RadarPixelsTest, AFreshChangeShowsOnlyTheDarkFillAndTheScanLine) {
    App& a = radarApp();
    a.game.reveal = true;
    // At age 0 the band's half height is 0, which leaves just the scan line in the middle of the
    // 154 rows.
    a.game.radarChangedTick = a.game.tick;
    clear();
    a.drawRadar();
    SDL_RenderPresent(renderer);
    EXPECT_EQ(pixelAt(surface, 1112 + 5, 546 + 77), 0xEBFAFFu);  // row 76..78
    EXPECT_TRUE(near(pixelAt(surface, 1112 + 5, 546 + 30), 0x010408u));
    EXPECT_TRUE(near(pixelAt(surface, 1112 + 5, 546 + 79), 0x010408u));
}

TEST_F(RadarPixelsTest, ALivePoweredRadarDrawsTheTerrainRuns) {
    App& a = radarApp();
    a.game.reveal = true;
    testing::placeStructure(a.game, Calverin, Radar, 0, 0);
    testing::placeStructure(a.game, Calverin, PowerPlant, 28, 28);
    // Stops the test if the radar is not working, since the terrain pixel below would then fail
    // for a less obvious reason.
    ASSERT_TRUE(radarAvailable(a.game));
    clear();
    a.drawRadar();
    SDL_RenderPresent(renderer);
    // Sand (195, 139, 81) at alpha 205 over black.
    EXPECT_TRUE(near(pixelAt(surface, 1112 + 70, 546 + 20), 0x9C6F41u));
    // The player's radar mark.
    EXPECT_EQ(pixelAt(surface, 1114, 548), 0x3899FFu);
    // The revealed map is all sand, so each of the 32 rows is one run; drawRadar leaves the lists
    // in the App's radarRuns.
    EXPECT_EQ(a.radarRuns[RadarSand].size(), 32u);
}

}  // namespace
}  // namespace zerl
