#pragma once
// The single drawing object of the program: the renderer, the art folders,
// the terrain rasteriser and every texture cache, and the interface scale at
// which art and text are rasterised. Main thread only; its worker threads
// compute only pixels (the land textures and a battle's preparation) and
// never touch SDL or the caches. Every texture it hands out stays owned by it.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/preparation.h"
#include "render/terrain_rasterizer.h"
#include "render/tile_cache.h"
#include "render/vector.h"
#include "sim/cells.h"

namespace zerl {

struct Entity;
struct Game;

// The PNG sheets of the combat effects, in their loading order.
enum class CombatTexture : int { Craters, Ruins, Paving, Impacts, Muzzles, Missiles, Trails, Sonic, Warheads };
inline constexpr int combatTextureCount = 9;

// Passed in the house slot of the "keycap" art, so each style has its own
// cache entries. Pressed, Dark, Green and Blue are sunken.
enum class KeycapStyle : int { Normal = 0, Primary = 1, Hover = 2, Pressed = 3, Dark = 4, Green = 5, Blue = 6 };

// The prewarm's progress, 0..1.
using ProgressReport = std::function<void(float)>;

struct Graphics {
    SDL_Renderer* renderer = nullptr;  // not owned
    std::filesystem::path assetsDir;
    TerrainRasterizer terrain;
    std::map<int, TileCacheEntry> loResTiles;
    std::map<int, TileCacheEntry> hiResTiles;
    uint64_t frameStamp = 0;
    int backgroundCursor = 0;
    int prefetchColumn = -1;
    int prefetchRow = -1;
    int prefetchTick = -20;
    bool prefetchReveal = false;
    std::map<std::string, SDL_Texture*> artCache;
    std::map<std::string, SDL_Texture*> textCache;
    std::array<SDL_Texture*, combatTextureCount> combatTextures{};
    std::map<std::string, SDL_Texture*> portraitCache;
    float portraitScale = 0;
    int decodedSheet = 0;
    int portraitsMade = 0;
    std::vector<uint32_t> sheetPixels;
    bool hardwareRenderer = false;
    float uiScale = 1;
    float viewHeight = 720;
    // The worker threads: how many, made on first use.
    int preparationWorkers = preparationWorkerCount();
    std::unique_ptr<WorkerPool> workerPool;
    // The land textures while the workers draw them, one job each.
    struct LandInProgress {
        std::shared_ptr<LandTextures> textures;
        std::array<std::shared_future<void>, 4> drawn;
        // Waits for all four; rethrows the first failed drawing.
        const LandTextures& wait() const;
    };
    std::optional<LandInProgress> landInProgress;

    // Throws on a missing terrain file, a missing font or a failed read.
    Graphics(SDL_Renderer* renderer, std::filesystem::path assetsDir);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Early in every frame, before the painters.
    void updateUiScale();
    void flushPortraits();
    void flushArtCaches();

    // The worker threads.
    WorkerPool& workers();
    // Settles the land textures under way and ends the threads; the next use
    // starts count new ones.
    void setPreparationWorkers(int count);
    // The land textures on the workers, unless they are made or under way.
    void startLandTextures();
    // True once the land textures are made, taking the workers' when they
    // have finished (with wait, once they have). A failed drawing throws here,
    // and the next tile draws them again.
    bool landTexturesReady(bool wait);

    // Art cache and rasterising. Sizes in pixels; flip bit 0 mirrors left to
    // right, bit 1 top to bottom. Never null: failures throw.
    SDL_Texture* artTexture(std::string_view key, int width, int height, int house, int flip);
    // rect in canvas units, rotated about its centre.
    void drawArt(std::string_view key, const SDL_FRect& rect, int house, double angle = 0);
    // Grows by zoom and moves towards the canvas centre by the same fraction.
    void drawArtZoomed(std::string_view key, const SDL_FRect& rect, float zoom);
    SDL_Texture* loadCombatTexture(std::string_view file, bool squareAndEven);

    // Text: px is the font size in canvas pixels, rgb 0xRRGGBB, halign 0 left
    // .. 1 right; the text is always centred vertically in its box.
    void drawText(std::string_view text, const SDL_FRect& box, int px, uint32_t rgb, float halign, bool wrap);

    // Product portraits.
    SDL_Texture* portraitTexture(int product, int width, int height);
    void drawPortrait(int product, const SDL_FRect& rect);

    // Drawing primitives, in canvas units.
    void fillRect(const SDL_FRect& rect, uint32_t rgb, int alpha);
    void outlineRect(const SDL_FRect& rect, uint32_t rgb, float thickness);
    void drawKeycap(const SDL_FRect& rect, KeycapStyle style);
    void drawShadedKeycap(const SDL_FRect& rect, bool dark);
    void drawIcon(int icon, const SDL_FRect& rect, uint32_t tint);
    void drawProductIcon(int product, const SDL_FRect& rect, int house, int frame);
    void drawInfoPanel(const Game& game, Cell hover);

    // Combat effects: begin
    // The nine combat sheets that are still missing, then the effect sprites.
    void loadCombatTextures();
    // "flame", "soot" and "spark" are made in code; other names are art.
    SDL_Texture* effectSpriteTexture(std::string_view name);
    // start and end in canvas units; kind already resolved for effect records.
    void drawProjectile(const struct Shot& shot, const struct Entity& shooter, int kind, SDL_FPoint start,
                        SDL_FPoint end, float ox, float oy, float tileSize, float alpha);
    // impactClass as the simulation's impact classes; age from the impact.
    void drawImpact(const Shot& shot, int kind, int impactClass, SDL_FPoint point, float tileSize, float age);
    void drawBuildingBlast(SDL_FRect footprint, float tileSize, float age, int structureIndex);
    // age from the bite, negative while the worm rises.
    void drawWormStrike(const Game& game, const Shot& shot, float x, float y, float tileSize, float age);
    // Combat effects: end

    // Battlefield: begin
    // One frame of the battle view; the game is only read. hover is noCell
    // for none; pointer (-1, -1) puts the cursor art on the hover cell.
    void drawBattlefield(const Game& game, float camX, float camY, float tileSize, Cell hover, float alpha,
                         float viewHeight, SDL_FPoint pointer);
    // Rock outcrop 0..3, square.
    SDL_Texture* cragTexture(int variant);
    // Unit sprites (unit_sprites.cpp). Enlarges rect for a diagonal frame;
    // outFlip, when given, gets the flip the caller must draw with (none
    // where the flip is baked into the texture).
    SDL_Texture* unitSprite(const Entity& entity, int tick, SDL_FRect& rect, int runFrame, int* outFlip);
    void drawTank(const Entity& entity, SDL_FRect rect, int hullFrame, float recoilAge, float alpha);
    // The effects painters; they only read the game.
    void drawGroundDecals(const Game& game, float ox, float oy, float tileSize, float alpha);
    void drawBattleEffects(const Game& game, float ox, float oy, float tileSize, float alpha);
    // tint 0xRRGGBB, -1 for none.
    void drawEffectSprite(std::string_view name, float x, float y, float size, float alpha, float angleDegrees,
                          int tint);
    void drawTreadMarks(const Entity& entity, SDL_FRect cell, float age);
    void drawSandworm(const Game& game, const Entity& entity, SDL_FRect cell, float alpha);
    void drawVehicleDust(const Game& game, const Entity& entity, SDL_FRect rect, float alpha);
    // Battlefield: end

    // Terrain tiles and prewarming: begin
    // deadline is a clock value in nanoseconds, 0 for none; null while the
    // cell may not be shown yet.
    SDL_Texture* terrainTileTexture(const Game& game, Cell cell, bool hiRes, uint64_t deadline);
    void evictHiResTiles();
    void prewarmTextures(const Game& game, float viewX, float viewY, float tileSize, bool full, float viewHeight,
                         const ProgressReport& progress);
    // Terrain tiles and prewarming: end
};

// Rasterising shared by art, text, tiles and portraits. The functions that
// give pixels change nothing but their result, so worker threads call them.
// width x height straight-alpha ARGB pixels, row stride = width.
std::vector<uint32_t> rasterizePaint(vg::Paint paint, int width, int height);
// terrain null for no land textures; signature and cell are used only with one.
SDL_Texture* rasterizeToTexture(SDL_Renderer* renderer, vg::Paint paint, int width, int height, int flip,
                                TerrainRasterizer* terrain, const TerrainSignature& signature, Cell cell,
                                bool softenRock);
// The pixels rasterizeToTexture uploads.
std::vector<uint32_t> rasterizePixels(vg::Paint paint, int width, int height, int flip, TerrainRasterizer* terrain,
                                      const TerrainSignature& signature, Cell cell, bool softenRock);
// The art cache's key of a request.
std::string artCacheKey(std::string_view key, int width, int height, int house, int flip);
// The pixels of Graphics::artTexture: the key's SVG text coloured for the
// house, rasterised at exactly width x height, softened and flipped.
std::vector<uint32_t> drawArtPixels(const std::filesystem::path& assetsDir, float uiScale, std::string_view key,
                                    int width, int height, int house, int flip);
// A combat sheet's pixels at its natural size, checked as loadCombatTexture
// checks it.
Pixels combatSheetPixels(const std::filesystem::path& assetsDir, std::string_view file, bool squareAndEven);
SDL_Texture* textureFromPixels(SDL_Renderer* renderer, const uint32_t* pixels, int width, int height);
// Soft, slightly desaturated edges for rock outcrops.
void softenCragEdges(uint32_t* pixels, int width, int height);

// House colouring. houseColors by house 0..5, 0xRRGGBB.
inline constexpr std::array<uint32_t, 6> houseColors{0xD94423, 0x367BD8, 0x49AE52, 0xC7994F, 0xBB44C3, 0xE7DABE};
std::string colourHex(uint32_t rgb);
// Scans left to right and never rescans an inserted replacement.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);
std::string recolourUnitSvg(std::string svg, int house, bool isShuttle);
std::string tintEndingSvg(std::string svg, int house);
// The colouring rules of an art key applied to its SVG text.
std::string colourArtSvg(std::string_view key, std::string svg, int house);

// Generated art. Sizes of the keycap in canvas units.
std::string keycapSvg(float w, float h, int style);
std::string linearGradientSvg(std::string_view id, std::string_view top, std::string_view middle,
                              std::string_view bottom);
// One chamfered octagon layer of a w x h keycap with chamfer c.
std::string chamferPathSvg(float w, float h, float c, float inset, std::string_view fill);
std::string refineryLightsSvg(int state);
std::string fogSvg(int mask);
std::string rotateFogPoint(int corner, int x, int y);
// A number as a default output stream writes a float.
std::string svgNumber(double value);
// The SVG text of "menu-arrow", "mouse", "aim" and "pointer"; empty for any other key.
std::string inlineArtSvg(std::string_view key);

// Text layout: the greedy word wrap at maxChars code points per line.
std::vector<std::string> wrapTextLines(std::string_view text, int maxChars);
size_t codePointCount(std::string_view text);
std::string textCacheKey(std::string_view text, uint32_t rgb, int px, float w, float h, float halign);

// Product portraits: code = sheet × 10 + cell, 0 none.
int portraitCode(int product);
float portraitCropBias(int product);
std::vector<std::vector<std::pair<int, float>>> lanczosWeights(int sourceLength, int outputLength);
std::vector<uint32_t> resampleLanczos(const std::vector<uint32_t>& sheetPixels, int sheetWidth,
                                      const SDL_Rect& source, int width, int height);
std::string portraitCacheKey(int code, int width, int height);
// Sheet 1..10 decoded, as Graphics::portraitTexture decodes it.
std::vector<uint32_t> decodePortraitSheet(const std::filesystem::path& assetsDir, int sheet);
// The product's portrait at width x height from its decoded sheet.
std::vector<uint32_t> portraitPixels(const std::vector<uint32_t>& sheetPixels, int product, int width, int height);

// The info panel.
int unitServedBy(const Game& game, int structure);
SDL_FRect infoPanelLayout(const Game& game, int object, int servedUnit);
// (0, 0, 0, 0) when nothing is selected.
SDL_FRect infoPanelRect(const Game& game);

}  // namespace zerl
