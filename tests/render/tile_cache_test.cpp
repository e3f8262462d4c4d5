/*
 * Runs the terrain tile caches of Graphics through their rules: when a tile is shown, built or
 * rebuilt, which hi-res tiles are evicted, and what prewarmTextures makes frame by frame or in one
 * full run. Each test starts from a fresh Graphics on its own art folder, calls it directly and
 * then reads its cache maps, stamps and cursors. Time comes from a fake clock installed in
 * tileClock, so deadlines and budgets do not depend on the machine's speed. The clock's variables
 * outlive a test, which is why SetUp resets them and TearDown puts the SDL clock back.
 */
#include "render/tile_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

#include "render/graphics.h"
#include "render/render_fixture.h"
#include "render/terrain_fixture.h"
#include "sim/sim_fixture.h"

namespace zerl {
namespace {

using testing::sampleTable;
using testing::uniformSample;

// The tile clock as a test sets it.
uint64_t fakeNow = 1'000'000'000;
// Nanoseconds the clock moves after each reading. At 0 it stands still, so a deadline set relative
// to fakeNow stays passed or unpassed for the whole test.
uint64_t fakeStep = 0;
// Returns the time before the step: from 1'000'000'000 with a step of 2'000'000 the second reading
// is 1'002'000'000.
uint64_t fakeClock() {
    const uint64_t now = fakeNow;
    fakeNow += fakeStep;
    return now;
}

class TileCacheTest : public ::testing::Test {
protected:
    testing::ArtFolder folder;
    testing::RenderTarget target;
    testing::CampaignFixture campaign;
    // Built in SetUp after the art files are written, and released in TearDown while the renderer
    // it draws with still exists.
    std::unique_ptr<Graphics> graphics;
    // Initialised from campaign, so it has to be declared after it. The map is 32 cells wide,
    // which explore() and the index sums in the tests rely on.
    Game game = testing::makeGame(campaign.campaign(), 32);

    void SetUp() override {
        // The codes listed here are 127 and 143. ChangedNeighbourhoodRebuildsTheTile switches a
        // cell to 143, and UnknownCodeEndsTheRun needs a code that is absent, so adding 60 here
        // would break it.
        folder.vector("terrain.dat", sampleTable({{127, uniformSample(0, 0, 30, 126)}, {143, uniformSample(170, 0, 30, 126)}}));
        testing::writeLandDrawings(folder, {"e6bd7a", "8e5631", "c15b23", "b98047"});
        for (int v = 0; v < 4; ++v) folder.vector("crag" + std::to_string(v) + ".svg", testing::solidSvg(32, 32, "#705030"));
        folder.vector("building0.svg", testing::solidSvg(64, 64, "#808080"));
        folder.asset("console.svg", testing::solidSvg(106, 64, "#202020"));
        folder.clearCombatArt();
        graphics = std::make_unique<Graphics>(target.renderer(), folder.assets());
        graphics->portraitScale = graphics->uiScale;  // no portrait sheets here
        fakeNow = 1'000'000'000;
        fakeStep = 0;
        tileClock = fakeClock;
    }
    void TearDown() override {
        // Textures belong to their SDL renderer, so Graphics goes before the target member is
        // destroyed.
        graphics.reset();
        tileClock = [] { return uint64_t(SDL_GetTicksNS()); };
    }

    // Cells are stored row by row: (10, 10) sets index 10 * 32 + 10 = 330. Only valid for the
    // 32-cell map of the fixture.
    void explore(int x, int y) { game.explored[size_t(y * 32 + x)] = 1; }
    // Both sizes start at 0, so a failed query gives width 0, which matches no expected tile size.
    int textureWidth(SDL_Texture* texture) {
        float w = 0, h = 0;
        SDL_GetTextureSize(texture, &w, &h);
        return int(w);
    }
};

// ---- One tile

TEST_F(TileCacheTest, TileShowsOnceTheNeighbourhoodIsSeen) {
    struct Case {
        const char* name;
        std::vector<Cell> explored;
        bool reveal;
        bool shown;
    };
    const Case cases[] = {
        {"nothing seen", {}, false, false},
        {"the cell itself", {{10, 10}}, false, true},
        {"one diagonal neighbour", {{11, 11}}, false, true},
        {"two cells away", {{12, 10}}, false, false},
        {"interior cell ringed by explored cells", {{9, 9}}, false, true},
        {"everything revealed", {}, true, true},
    };
    for (const Case& c : cases) {
        // The cases share one game, so the fog has to be closed again or cells explored by an
        // earlier case would show the tile.
        std::fill(game.explored.begin(), game.explored.end(), 0);
        for (Cell e : c.explored) explore(e.x, e.y);
        game.reveal = c.reveal;
        // A tile is wanted as soon as one cell of the 3 x 3 block around it is explored: (11, 11)
        // touches (10, 10) diagonally, while (12, 10) is two columns off and gives null.
        EXPECT_EQ(graphics->terrainTileTexture(game, {10, 10}, false, 0) != nullptr, c.shown) << c.name;
    }
}

TEST_F(TileCacheTest, BuildsOpaqueTilesOfTheCacheSize) {
    game.reveal = true;
    SDL_Texture* lo = graphics->terrainTileTexture(game, {3, 4}, false, 0);
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(textureWidth(lo), loResTileSize);
    // Starts as a mode the test rejects, so a query that writes nothing cannot pass.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(lo, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    EXPECT_EQ(graphics->loResTiles.at(tileKey({3, 4})).texture, lo);

    // The fake clock stands at 1'000'000'000, yet a deadline of 0 does not count as passed: it
    // means no deadline.
    SDL_Texture* hi = graphics->terrainTileTexture(game, {3, 4}, true, 0);
    EXPECT_EQ(textureWidth(hi), 160);
    // The key is written out to pin its layout: x + 64 * y, here 259, although this map is only 32
    // cells wide.
    EXPECT_EQ(graphics->hiResTiles.at(3 + 64 * 4).texture, hi);
    // Cached: the same texture again.
    EXPECT_EQ(graphics->terrainTileTexture(game, {3, 4}, true, 0), hi);
}

TEST_F(TileCacheTest, PassedDeadlineFallsBackToLoRes) {
    game.reveal = true;
    // One nanosecond behind a clock that stands still, so the deadline stays passed at every
    // reading. The caller then gets the lo-res tile instead of null, and no hi-res entry is left
    // behind.
    const uint64_t passed = fakeNow - 1;
    SDL_Texture* tile = graphics->terrainTileTexture(game, {5, 5}, true, passed);
    EXPECT_EQ(tile, graphics->loResTiles.at(tileKey({5, 5})).texture);
    EXPECT_TRUE(graphics->hiResTiles.empty());

    // A hi-res tile already made is handed out even past the deadline.
    SDL_Texture* hi = graphics->terrainTileTexture(game, {5, 5}, true, 0);
    EXPECT_EQ(graphics->terrainTileTexture(game, {5, 5}, true, passed), hi);
    // Before the deadline a missing hi-res tile is built.
    EXPECT_EQ(textureWidth(graphics->terrainTileTexture(game, {6, 5}, true, fakeNow + 1'000'000)), 160);
}

TEST_F(TileCacheTest, ChangedNeighbourhoodRebuildsTheTile) {
    game.reveal = true;
    // The stamp records the frame that built the tile, so going from 7 to 8 shows that the second
    // call rebuilt it and did not hand out the cached one.
    graphics->frameStamp = 7;
    graphics->terrainTileTexture(game, {8, 8}, false, 0);
    EXPECT_EQ(graphics->loResTiles.at(tileKey({8, 8})).stamp, 7u);
    game.terrain[size_t(9 * 32 + 9)] = 143;  // the south-east neighbour
    graphics->frameStamp = 8;
    graphics->terrainTileTexture(game, {8, 8}, false, 0);
    const TileCacheEntry& entry = graphics->loResTiles.at(tileKey({8, 8}));
    // Slot 8 of the signature holds the code of the south-east neighbour. The entry is replaced
    // under the same key, so the map still has one entry.
    EXPECT_EQ(entry.signature[8], 143);
    EXPECT_EQ(entry.stamp, 8u);
    EXPECT_EQ(graphics->loResTiles.size(), 1u);
}

TEST_F(TileCacheTest, UnknownCodeEndsTheRun) {
    game.reveal = true;
    // Cell (0, 0) is the north-west neighbour of the tile asked for, so an unknown code is fatal
    // even when it lies beside the tile and not in it.
    game.terrain[0] = 60;
    EXPECT_THROW(graphics->terrainTileTexture(game, {1, 1}, false, 0), std::runtime_error);
}

// ---- Eviction

TEST_F(TileCacheTest, EvictionDropsTheOldestUnusedTiles) {
    struct Case {
        const char* name;
        int entries;
        int usedThisFrame;
        // Eviction cuts the cache to 576 entries but spares those stamped this frame. With 700
        // entries of which 650 are in use, just the 50 unused ones go and 650 stay, above the
        // bound.
        size_t remaining;
    };
    const Case cases[] = {
        {"over the bound", 600, 30, 576},
        {"all in use", 580, 580, 580},
        {"at the bound", 576, 0, 576},
        {"more in use than the bound", 700, 650, 650},
    };
    for (const Case& c : cases) {
        graphics->hiResTiles.clear();
        graphics->frameStamp = 1000;
        // Keys 0.. with stamps falling as keys rise, two keys per stamp; the
        // last usedThisFrame keys are stamped this frame.
        for (int key = 0; key < c.entries; ++key) {
            TileCacheEntry entry;
            // For 600 entries with 30 in use, keys 570 to 599 get stamp 1000; below them keys 0
            // and 1 get 500, keys 2 and 3 get 499, down to 216 for keys 568 and 569.
            entry.stamp = key >= c.entries - c.usedThisFrame ? 1000 : uint64_t(500 - key / 2);
            graphics->hiResTiles[key] = entry;
        }
        graphics->evictHiResTiles();
        EXPECT_EQ(graphics->hiResTiles.size(), c.remaining) << c.name;
        if (c.entries - c.usedThisFrame > 0 && c.remaining < size_t(c.entries)) {
            // Oldest first (the highest keys of the unused), and of two with one
            // stamp the lower key first.
            const int removed = c.entries - int(c.remaining);
            // With 600 entries and 30 in use, 24 go: keys 569 down to 546, and 545 must survive.
            // Both evicting cases remove whole pairs of equal stamps, so the order inside a pair
            // is left to EvictionBreaksStampTiesByKey.
            const int lastUnused = c.entries - c.usedThisFrame - 1;
            for (int k = 0; k < removed; ++k) {
                const int key = lastUnused - k;
                EXPECT_EQ(graphics->hiResTiles.count(key), 0u) << c.name << " key " << key;
            }
            // Where all unused entries go, as in the 700 case, the index falls to -1 and there is
            // no survivor to look for.
            if (lastUnused - removed >= 0) {
                EXPECT_EQ(graphics->hiResTiles.count(lastUnused - removed), 1u) << c.name;
            }
        }
        for (const auto& [key, entry] : graphics->hiResTiles) {
            if (key >= c.entries - c.usedThisFrame) {
                EXPECT_EQ(entry.stamp, 1000u);
            }
        }
    }
}

TEST_F(TileCacheTest, EvictionBreaksStampTiesByKey) {
    graphics->frameStamp = 9;
    for (int key = 0; key < 578; ++key) {
        TileCacheEntry entry;
        entry.stamp = 3;
        // 578 entries with one stamp are two over the bound, so just the two lowest keys, 0 and 5,
        // may go. Keys in steps of 5 keep a key from being mistaken for a position.
        graphics->hiResTiles[key * 5] = entry;
    }
    graphics->evictHiResTiles();
    EXPECT_EQ(graphics->hiResTiles.size(), 576u);
    EXPECT_EQ(graphics->hiResTiles.count(0), 0u);
    EXPECT_EQ(graphics->hiResTiles.count(5), 0u);
    EXPECT_EQ(graphics->hiResTiles.count(10), 1u);
}

// ---- The per-frame prefetch

TEST_F(TileCacheTest, PrefetchWindowFollowsTheView) {
    Game big = testing::makeGame(campaign.campaign(), 64);
    big.reveal = true;
    struct Case {
        float viewX, viewY, viewHeight;
        // Starts are inclusive and stops exclusive. The window is 30 columns wide, except in the
        // third case, where the map ends at 64 and leaves 28; a view 864 high takes 22 rows
        // instead of 19.
        int startX, startY, stopX, stopY;
    };
    const Case cases[] = {
        {32, 32, 720, 17, 22, 47, 41},
        {0, 0, 720, 0, 0, 30, 19},
        {64, 50, 720, 36, 40, 64, 59},
        {20.5f, 40, 864, 6, 29, 36, 51},
    };
    for (const Case& c : cases) {
        graphics->loResTiles.clear();
        // A column and row of -1 mean that no view pass has been completed, which makes the next
        // call run one.
        graphics->prefetchColumn = -1;
        graphics->prefetchRow = -1;
        graphics->prewarmTextures(big, c.viewX, c.viewY, 48, false, c.viewHeight, {});
        EXPECT_EQ(graphics->prefetchColumn, c.startX) << c.viewX << "," << c.viewY;
        EXPECT_EQ(graphics->prefetchRow, c.startY) << c.viewX << "," << c.viewY;
        EXPECT_EQ(graphics->loResTiles.size(), size_t((c.stopX - c.startX) * (c.stopY - c.startY)))
            << c.viewX << "," << c.viewY;
        EXPECT_EQ(graphics->loResTiles.count(tileKey({c.startX, c.startY})), 1u);
        // Together with the count, the two opposite corners fix the rectangle: the first case must
        // hold 30 * 19 = 570 tiles from (17, 22) to (46, 40).
        EXPECT_EQ(graphics->loResTiles.count(tileKey({c.stopX - 1, c.stopY - 1})), 1u);
    }
}

TEST_F(TileCacheTest, RestingViewFillsTheBackground) {
    game.reveal = true;
    game.tick = 100;
    // A call does one of two jobs. The view pass records prefetchTick and leaves backgroundCursor
    // alone; the background fill moves the cursor on by 128 cells and leaves prefetchTick alone.
    // The two fields therefore tell which job ran.
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->prefetchTick, 100);
    EXPECT_EQ(graphics->backgroundCursor, 0);

    game.tick = 119;  // still within 20 ticks of the last view pass
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->backgroundCursor, 128);
    EXPECT_EQ(graphics->prefetchTick, 100);
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->backgroundCursor, 256);

    game.tick = 120;  // 20 ticks later the view pass runs again
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->backgroundCursor, 256);
    EXPECT_EQ(graphics->prefetchTick, 120);

    game.reveal = false;  // a changed reveal flag also calls for the view pass
    std::fill(game.explored.begin(), game.explored.end(), 1);
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->backgroundCursor, 256);
    EXPECT_FALSE(graphics->prefetchReveal);

    game.tick = 90;  // a tick before the last pass (a loaded save) too
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_EQ(graphics->prefetchTick, 90);
}

TEST_F(TileCacheTest, BackgroundCursorWrapsAroundTheMap) {
    game.reveal = true;
    // The first call is taken up by the view pass; with tick and view unchanged the second one
    // fills the background.
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    graphics->backgroundCursor = 1000;  // 24 cells before the end of a 32 map
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    // 1000 + 128 = 1128, less the 1024 cells of the map, is 104. The indices probed below sit at
    // both ends of the two stretches, and 104 itself is next in line, not yet drawn.
    EXPECT_EQ(graphics->backgroundCursor, 104);
    for (int index : {1000, 1023, 0, 103}) {
        EXPECT_EQ(graphics->loResTiles.count(tileKey({index % 32, index / 32})), 1u) << index;
    }
    EXPECT_EQ(graphics->loResTiles.count(tileKey({104 % 32, 104 / 32})), 0u);
}

TEST_F(TileCacheTest, PrefetchStopsAtItsBudget) {
    game.reveal = true;
    fakeStep = 2'000'000;  // every look at the clock costs 2 ms
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    // The count depends on how often the clock is read per tile, so a further reading inside the
    // loop can change it.
    EXPECT_EQ(graphics->loResTiles.size(), 2u);
    EXPECT_EQ(graphics->prefetchColumn, -1);  // not done: the next frame tries again
}

TEST_F(TileCacheTest, PrefetchLeavesTheTilesUntilTheWorkersHaveDrawnTheLand) {
    game.reveal = true;
    // With a single worker, one blocked task holds up everything queued behind it, here the land
    // drawings.
    graphics->setPreparationWorkers(1);
    std::promise<void> gate;
    // share() makes the captured future copyable; with a plain std::future the lambda could only
    // be moved.
    graphics->workers().post([open = gate.get_future().share()] { open.wait(); });  // the one worker is busy
    graphics->startLandTextures();
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_TRUE(graphics->loResTiles.empty());
    EXPECT_EQ(graphics->prefetchColumn, -1);  // not done: a later frame does it
    // Passing false only asks, passing true waits. The gate must be open before the waiting call
    // below, or the worker would never reach the drawings.
    EXPECT_FALSE(graphics->landTexturesReady(false));

    gate.set_value();
    EXPECT_TRUE(graphics->landTexturesReady(true));
    EXPECT_FALSE(graphics->landInProgress.has_value());
    graphics->prewarmTextures(game, 16, 16, 48, false, 720, {});
    EXPECT_FALSE(graphics->loResTiles.empty());
    EXPECT_NE(graphics->prefetchColumn, -1);
}

TEST_F(TileCacheTest, ATileWaitsForTheLandTheWorkersDraw) {
    game.reveal = true;
    graphics->startLandTextures();
    // Unlike the prefetch, a request for a tile does not put the work off: it takes in the
    // workers' drawings first, which also clears landInProgress.
    ASSERT_NE(graphics->terrainTileTexture(game, {3, 4}, false, 0), nullptr);
    EXPECT_TRUE(graphics->terrain.landTexturesLoaded());
    EXPECT_FALSE(graphics->landInProgress.has_value());
}

TEST_F(TileCacheTest, ALandDrawingTheWorkersFailedOnIsDrawnAgainForTheNextTile) {
    game.reveal = true;
    folder.vector("land2.svg", "this is no drawing");
    graphics->startLandTextures();
    // The worker's failure surfaces here, in the thread that collects the result. landInProgress
    // is emptied all the same, so the next request starts afresh instead of meeting the old error
    // again.
    EXPECT_THROW(graphics->landTexturesReady(true), std::runtime_error);
    EXPECT_FALSE(graphics->landInProgress.has_value());
    EXPECT_FALSE(graphics->terrain.landTexturesLoaded());

    testing::writeLandDrawings(folder, {"e6bd7a", "8e5631", "c15b23", "b98047"});
    EXPECT_NE(graphics->terrainTileTexture(game, {3, 4}, false, 0), nullptr);
    EXPECT_TRUE(graphics->terrain.landTexturesLoaded());
}

// ---- The full prewarm

TEST_F(TileCacheTest, FullPrewarmReportsRisingProgressInItsRanges) {
    game.reveal = true;
    testing::placeStructure(game, game.playerHouse, 0, 4, 4);
    testing::placeStructure(game, game.playerHouse, 0, 8, 4);
    std::vector<float> reports;
    graphics->prewarmTextures(game, 16, 16, 160, true, 720, [&](float p) { reports.push_back(p); });

    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    const auto terrainEnd = std::find_if(reports.begin(), reports.end(), [](float p) { return p >= 0.7f; });
    EXPECT_EQ(terrainEnd - reports.begin(), 32);  // every 32nd of 1024 cells
    // Progress is reported before each block of 32 cells, so the last terrain report stands at
    // cell 992, about 0.678, and not at 0.7.
    EXPECT_NEAR(*(terrainEnd - 1), 992 * 0.7f / 1024, 1e-6);
    EXPECT_EQ(reports.end() - terrainEnd, 2);  // one report per entity, no portraits
    EXPECT_FLOAT_EQ(*terrainEnd, 0.9f);
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);

    EXPECT_EQ(graphics->loResTiles.size(), size_t(32 * 32));
    // Hi-res only around the view: |x + 0.5 - 16| < 5, |y + 0.5 - 16| < 4.25.
    EXPECT_EQ(graphics->hiResTiles.size(), size_t(10 * 8));
    // The centre of column 11 is 4.5 from the view and inside, that of column 10 is 5.5 and
    // outside. Columns 11 to 20 and rows 12 to 19 make the 80 tiles.
    EXPECT_EQ(graphics->hiResTiles.count(tileKey({11, 12})), 1u);
    EXPECT_EQ(graphics->hiResTiles.count(tileKey({10, 12})), 0u);
    EXPECT_EQ(graphics->frameStamp, 1u);
    EXPECT_EQ(graphics->backgroundCursor, 0);
    // The full run also counts as a view pass, so the frames after it can go on to the background
    // fill.
    EXPECT_EQ(graphics->prefetchTick, game.tick);
    EXPECT_NE(graphics->prefetchColumn, -1);
}

TEST_F(TileCacheTest, FullPrewarmMakesEachTransportCraftInTheHouseTheFieldShowsIt) {
    folder.vector("unit0-0.svg", testing::solidSvg(32, 32, "#c0c0c0"));
    folder.vector("unit26-0.svg", testing::solidSvg(32, 32, "#c0c0c0"));
    folder.asset("carry-load.svg", testing::solidSvg(32, 32, "#c0c0c0"));
    game.reveal = true;
    const int soldier = testing::placeUnit(game, Ilvex, Soldier, 5, 5);
    game.entities[size_t(soldier)].carried = true;
    const int slab = testing::placeStructure(game, Mercenaries, 0, 8, 8);
    auto mission = [](int carried, int structure, int scriptRow) {
        TransportMission m;
        m.carried = carried;
        m.structure = structure;
        m.scriptRow = scriptRow;
        m.state = carried < 0 ? CarryToStructure : DropDelivered;
        return m;
    };
    // Two drops of the same soldier, one with a script row and one without, then a delivery to the
    // slab that has no load yet. The expected keys differ in the house number after the frame
    // name.
    game.transports = {mission(soldier, -1, Emperor), mission(soldier, -1, -1), mission(-1, slab, -1)};
    graphics->prewarmTextures(game, 16, 16, 48, true, 720, {});

    // A drop of arrivals flies for the house it keeps, as the battlefield draws it.
    EXPECT_EQ(graphics->artCache.count("rom/unit0-0_4_160x160"), 1u);
    EXPECT_EQ(graphics->artCache.count("carry-load_4_160x160"), 1u);
    EXPECT_EQ(graphics->artCache.count("rom/unit0-0_2_160x160"), 1u);
    EXPECT_EQ(graphics->artCache.count("carry-load_2_160x160"), 1u);
    // New units come in the delivery craft and carry nothing yet.
    EXPECT_EQ(graphics->artCache.count("rom/unit26-0_5_160x160"), 1u);
    EXPECT_EQ(graphics->artCache.count("carry-load_5_160x160"), 0u);
}

TEST_F(TileCacheTest, FullPrewarmMakesNoHiResTilesForSmallZoom) {
    game.reveal = true;
    // 48 pixels a tile is below the size at which hi-res tiles are wanted, so the full run makes
    // the lo-res set alone.
    graphics->prewarmTextures(game, 16, 16, 48, true, 720, {});
    EXPECT_TRUE(graphics->hiResTiles.empty());
    EXPECT_EQ(graphics->loResTiles.size(), size_t(32 * 32));
}

TEST_F(TileCacheTest, WantsHiResTilesAboveNinetySixPixels) {
    EXPECT_FALSE(wantsHiResTiles(target.renderer(), 96));
    EXPECT_TRUE(wantsHiResTiles(target.renderer(), 97));
    // The render scale is multiplied in: at 2, 49 pixels count as 98, while 48 count as exactly
    // 96, which is not above the limit.
    SDL_SetRenderScale(target.renderer(), 2, 2);
    EXPECT_TRUE(wantsHiResTiles(target.renderer(), 49));
    EXPECT_FALSE(wantsHiResTiles(target.renderer(), 48));
    EXPECT_FALSE(wantsHiResTiles(nullptr, 96));
}

}  // namespace
}  // namespace zerl
