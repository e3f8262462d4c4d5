/*
 * Checks how a unit's type, facing and tick become a frame number, a mirror flag, an art key and a
 * size, and then how such a sprite ends up in the art cache and on the canvas. The first tests
 * call the plain functions with tables of expected values. The fixture tests draw with a software
 * renderer on a surface they own, so they can look up cache keys by name and read pixels back. The
 * hardwareRenderer flag decides whether mirroring is baked into the texture or returned to the
 * caller.
 */
#include "render/unit_sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "render/graphics.h"
#include "sim/game.h"
#include "sim/sim_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::CampaignFixture;
using testing::makeGame;
using testing::TempFolder;

// ---- Frames, flips and sizes

TEST(UnitDirection, EachFacingBandOfAnEighthTurnCentresOnItsDirection) {
    struct Band {
        int first;
        int last;
        int dir;
    };
    // A full turn is 256 steps and directions lie 32 apart, so each band reaches 16 to either side
    // of its centre: 16 to 47 around 32. Direction 0 wraps, taking 240 to 255 as well as 0 to 15.
    const Band bands[] = {{0, 15, 0},    {16, 47, 1},   {48, 79, 2},   {80, 111, 3}, {112, 143, 4},
                          {144, 175, 5}, {176, 207, 6}, {208, 239, 7}, {240, 255, 0}};
    for (const Band& b : bands) {
        for (int facing = b.first; facing <= b.last; ++facing) EXPECT_EQ(unitDirection(facing), b.dir) << facing;
    }
}

TEST(UnitFrame, FoldsEightDirectionsOntoTheDrawnOnesWithFlips) {
    struct Case {
        int type;
        int frames[8];  // by direction 0..7
        // 1 mirrors left to right, 2 top to bottom and 3 both, the bit values of SDL's flip modes.
        int flips[8];
        bool enlarged[8];
    };
    const Case cases[] = {
        // Three drawn directions: the south side mirrors top to bottom, the west left to right.
        {Harvester, {0, 1, 2, 1, 0, 1, 2, 1}, {0, 0, 0, 2, 2, 3, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        {Launcher, {0, 1, 2, 1, 0, 1, 2, 1}, {0, 0, 0, 2, 2, 3, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        // Five drawn directions.
        {Jeep, {0, 1, 2, 3, 4, 3, 2, 1}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        {Motorcycle, {0, 1, 2, 3, 4, 3, 2, 1}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        // Standing infantry: three walk steps per direction.
        {Soldier, {0, 3, 6, 9, 12, 9, 6, 3}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        {InfantrySquad, {0, 3, 6, 9, 12, 9, 6, 3}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
        // One drawn frame.
        {Sandworm, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {Unit26, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // Diagonal frames above type 17 keep their size.
        {18, {0, 1, 2, 1, 0, 1, 2, 1}, {0, 0, 0, 2, 2, 3, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {Carryall, {0, 1, 2, 1, 0, 1, 2, 1}, {0, 0, 0, 2, 2, 3, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        for (int dir = 0; dir < 8; ++dir) {
            // dir * 32 is the middle of the band, standing still at tick 0. A Soldier in direction
            // 5 uses the fourth drawn direction, so its frame is 3 * 3 = 9, mirrored.
            const UnitFrame f = unitFrame(c.type, dir * 32, false, 0);
            EXPECT_EQ(f.frame, c.frames[dir]) << "type " << c.type << " dir " << dir;
            EXPECT_EQ(f.flip, c.flips[dir]) << "type " << c.type << " dir " << dir;
            EXPECT_EQ(f.enlarged, c.enlarged[dir]) << "type " << c.type << " dir " << dir;
        }
    }
}

TEST(UnitFrame, WalkingInfantryStepsEveryThreeTicks) {
    // South-west: frames 9, 10, 11, mirrored.
    const int expected[] = {9, 9, 9, 10, 10, 10, 11, 11, 11, 9};
    for (int tick = 0; tick < 10; ++tick) {
        const UnitFrame walking = unitFrame(Soldier, 160, true, tick);
        EXPECT_EQ(walking.frame, expected[tick]) << tick;
        EXPECT_EQ(walking.flip, 1);
        EXPECT_EQ(unitFrame(Soldier, 160, false, tick).frame, 9) << tick;
    }
    // Vehicles do not walk.
    EXPECT_EQ(unitFrame(Harvester, 0, true, 4).frame, 0);
}

TEST(UnitArtKey, NamesTheFrameAndARunFrameOtherThanZero) {
    EXPECT_EQ(unitArtKey(4, 9), "rom/unit4-9");
    // Run 0 is left out of the name, so asking for it and not naming a run give the same key.
    EXPECT_EQ(unitArtKey(16, 2, 0), "rom/unit16-2");
    EXPECT_EQ(unitArtKey(16, 2, 1), "rom/unit16-2-run1");
    EXPECT_EQ(unitArtKey(13, 4, 2), "rom/unit13-4-run2");
}

TEST(UnitSpriteSize, ThirtySecondsOfATile) {
    EXPECT_FLOAT_EQ(unitSpriteSize(Harvester, 64), 64);
    EXPECT_FLOAT_EQ(unitSpriteSize(Soldier, 64), 16);
    EXPECT_FLOAT_EQ(unitSpriteSize(Ornithopter, 64), 48);
    // At a tile of 32 pixels the result equals the size in thirty-seconds: 10 for type 23 and 78
    // for type 24, which is wider than two tiles.
    EXPECT_FLOAT_EQ(unitSpriteSize(23, 32), 10);
    EXPECT_FLOAT_EQ(unitSpriteSize(24, 32), 78);
}

// ---- Sprites through the art cache

// A Graphics on a software canvas, with a solid square for each unit frame the
// tests ask for.
class UnitSpriteDrawing : public ::testing::Test {
protected:
    TempFolder folder;
    CampaignFixture campaign;
    // The software renderer draws into this surface, so it has to outlive the renderer.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Graphics> graphics;

    // The square fills its whole view box, so every inner pixel of a sprite has the one colour,
    // whichever way the frame is mirrored.
    static std::string square(const char* colour) {
        return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>") +
               "<rect width='10' height='10' fill=\"" + colour + "\"/></svg>";
    }

    void SetUp() override {
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
        // If the font is not installed, the stream yields nothing and an empty file is written.
        folder.write("assets/font.ttf", std::string(std::istreambuf_iterator<char>(font), {}));
        std::string terrain = "LAND1";
        terrain += char(sandTerrain);
        terrain += std::string(1024, char(128));
        folder.write("vectors/terrain.dat", terrain);
        for (const char* key : {"unit16-1", "unit16-2", "unit0-0"}) {
            folder.write(std::string("vectors/") + key + ".svg", square("#e0c020"));
        }
        folder.write("assets/carry-load.svg", square("#c04020"));
        surface = SDL_CreateSurface(1280, 720, SDL_PIXELFORMAT_ARGB8888);
        // A failed ASSERT here skips the test body, but TearDown still runs; that is why it checks
        // both pointers.
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        graphics = std::make_unique<Graphics>(renderer, folder.path() / "assets");
    }
    void TearDown() override {
        // Textures go first, then the renderer that owns them, then the surface it draws on.
        graphics.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }

    // SDL queues drawing, so the queue is flushed before the surface is read. The pitch counts
    // bytes, hence the step through uint8_t before the cast to pixels. Alpha is masked off.
    uint32_t pixel(float x, float y) const {
        SDL_FlushRenderer(renderer);
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch);
        return reinterpret_cast<const uint32_t*>(row)[size_t(x)] & 0xffffff;
    }

    static Entity harvester(int facing) {
        Entity e;
        e.type = Harvester;
        // This house supplies the number 1 after the frame name in the expected cache keys.
        e.house = Calverin;
        e.facing = facing;
        return e;
    }
};

TEST_F(UnitSpriteDrawing, TheSoftwareRendererBakesTheFlipIntoItsOwnCacheEntry) {
    ASSERT_FALSE(graphics->hardwareRenderer);
    SDL_FRect rect{100, 100, 64, 64};
    int flip = -1;
    // Facing 192 is direction 6, which is frame 2 mirrored left to right. The returned flip is 0
    // because the texture already holds the mirrored picture; handing back 1 would mirror it
    // twice.
    SDL_Texture* west = graphics->unitSprite(harvester(192), 0, rect, 0, &flip);
    EXPECT_EQ(flip, 0);
    ASSERT_EQ(graphics->artCache.count("rom/unit16-2_1_160x160_flip1"), 1u);
    EXPECT_EQ(graphics->artCache.at("rom/unit16-2_1_160x160_flip1"), west);
    EXPECT_EQ(graphics->artCache.count("rom/unit16-2_1_160x160"), 0u);
    // The same frame unflipped is another texture.
    SDL_Texture* east = graphics->unitSprite(harvester(64), 0, rect, 0, nullptr);
    EXPECT_NE(east, west);
    // Frame 2 is no diagonal, so the rectangle comes back unchanged.
    EXPECT_EQ(rect.w, 64);
}

TEST_F(UnitSpriteDrawing, AHardwareRendererSharesTheTextureAndFlipsWhileDrawing) {
    // The renderer itself stays a software one; setting the flag is enough to switch how
    // unitSprite treats the mirroring.
    graphics->hardwareRenderer = true;
    SDL_FRect rect{100, 100, 64, 64};
    int flip = -1;
    SDL_Texture* east = graphics->unitSprite(harvester(64), 0, rect, 0, &flip);
    EXPECT_EQ(flip, 0);
    // West shares the texture made for east, and the caller must apply the returned flip when it
    // draws.
    SDL_Texture* west = graphics->unitSprite(harvester(192), 0, rect, 0, &flip);
    EXPECT_EQ(flip, 1);
    EXPECT_EQ(west, east);
    EXPECT_EQ(graphics->artCache.count("rom/unit16-2_1_160x160_flip1"), 0u);
}

TEST_F(UnitSpriteDrawing, DiagonalFramesGrowAboutTheirCentre) {
    SDL_FRect rect{100, 100, 64, 64};
    // Facing 32 is a diagonal, enlarged by 1.5: 64 becomes 96, and the corner moves back by half
    // the gain, 100 - 16 = 84.
    graphics->unitSprite(harvester(32), 0, rect, 0, nullptr);
    EXPECT_FLOAT_EQ(rect.x, 84);
    EXPECT_FLOAT_EQ(rect.y, 84);
    EXPECT_FLOAT_EQ(rect.w, 96);
    EXPECT_FLOAT_EQ(rect.h, 96);
    // The raster grows with it: 32 / 32 of 160 pixels, times 1.5.
    EXPECT_EQ(graphics->artCache.count("rom/unit16-1_1_240x240"), 1u);
}

TEST_F(UnitSpriteDrawing, AnotherHousesCraftIsDrawnOnlyOverRevealedCells) {
    struct Case {
        const char* name;
        int house;
        bool revealed;
        bool drawn;
    };
    const Case cases[] = {
        {"own craft over fog", Calverin, false, true},
        {"enemy craft over fog", Ilvex, false, false},
        {"enemy craft in sight", Ilvex, true, true},
    };
    for (const Case& c : cases) {
        // The cases share one canvas, so it is blacked out or the craft of an earlier case would
        // still be seen.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        Game game = makeGame(campaign.campaign(), 32);
        // The craft hovers at (10.5, 5.5), so cell (10, 5) is the one that decides whether a
        // foreign house's craft is drawn.
        if (c.revealed) game.explored[size_t(game.cellIndex({10, 5}))] = 1;
        const FlightPose pose{10.5f, 5.5f, 1, 0};
        drawFlyingUnit(*graphics, game, {0, 0, 64, 720}, pose, c.house, Carryall, false);
        // The body is lifted by 0.19 of a tile above its cell.
        EXPECT_EQ(pixel(672, 340) == 0xe0c020, c.drawn) << c.name;
    }
}

TEST_F(UnitSpriteDrawing, TheShadowFallsDownAndRightAndALoadIsDrawnOnlyWhenCarrying) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    Game game = makeGame(campaign.campaign(), 32);
    drawFlyingUnit(*graphics, game, {0, 0, 64, 720}, {10.5f, 5.5f, 0, 0}, Calverin, Carryall, false);
    EXPECT_EQ(graphics->artCache.count("carry-load_1_160x160"), 0u);
    // On the ground: the body on its cell, the shadow a little down and right.
    EXPECT_EQ(pixel(672, 352), 0xe0c020u);
    // The body covers 640 to 704 across and 320 to 384 down. This pixel lies just beyond its lower
    // right corner on a black canvas, so anything non-zero there comes from the shadow; above the
    // upper right corner nothing may appear.
    const uint32_t shadow = pixel(640 + 64 + 1, 320 + 64 + 2);
    EXPECT_NE(shadow, 0u);
    EXPECT_LT(shadow & 0xff, 0x40u);
    EXPECT_EQ(pixel(640 + 64 + 1, 320 - 2), 0u);
    // The same flight with a load adds the cache entry that the first call had to leave out.
    drawFlyingUnit(*graphics, game, {0, 0, 64, 720}, {10.5f, 5.5f, 0, 0}, Calverin, Carryall, true);
    EXPECT_EQ(graphics->artCache.count("carry-load_1_160x160"), 1u);
}

}  // namespace
}  // namespace zerl
