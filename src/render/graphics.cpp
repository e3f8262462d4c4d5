/*
 * Sets up and tears down the rendering context, and looks after its texture caches and the
 * background drawing of the land textures. Construction starts ThorVG and registers a font;
 * destruction stops the workers, frees the textures and shuts ThorVG down last. Land textures go
 * through two steps: startLandTextures submits four jobs, and landTexturesReady later collects
 * them and hands them to the terrain.
 */
#include "render/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "data/resource_reader.h"

namespace zerl {

namespace {

// After the game's own font, system fonts with Cyrillic letters.
constexpr const char* systemFontCandidates[] = {
    "C:/Windows/Fonts/arialbd.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/system/fonts/Roboto-Bold.ttf",
    "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
};

// The final true makes ThorVG copy the data, which is needed because callers pass a temporary
// string that is gone after the call.
bool registerFont(const std::string& bytes) {
    return !bytes.empty() && vg::Text::load("game", bytes.data(), bytes.size(), "ttf", true);
}

void loadInterfaceFont(const std::filesystem::path& assetsDir) {
    // The game's font must be readable; a system font is only a fallback for
    // one that does not load, so an absent one is passed over.
    if (registerFont(readGameResource(assetsDir / "font.ttf"))) return;
    for (const char* candidate : systemFontCandidates) {
        if (!resourceExists(candidate)) continue;
        if (registerFont(readGameResource(candidate))) return;
    }
    throw std::runtime_error("Cyrillic font missing. Put a TrueType font in assets/font.ttf.");
}

void destroyTextures(std::map<std::string, SDL_Texture*>& cache) {
    for (auto& [key, texture] : cache) {
        if (texture) SDL_DestroyTexture(texture);
    }
    cache.clear();
}

void destroyTiles(std::map<int, TileCacheEntry>& tiles) {
    for (auto& [key, entry] : tiles) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    tiles.clear();
}

}  // namespace

// The initializers read this->assetsDir because the parameter of the same name has been moved
// from, so the member must be declared before terrain. An assetsDir of "game/assets" gives
// "game/vectors/terrain.dat".
Graphics::Graphics(SDL_Renderer* renderer, std::filesystem::path assetsDir)
    : renderer(renderer),
      assetsDir(std::move(assetsDir)),
      terrain(this->assetsDir.parent_path() / "vectors" / "terrain.dat") {
    if (!vg::initialize(0)) throw std::runtime_error("ThorVG rasterizer failed");
    try {
        const char* name = renderer ? SDL_GetRendererName(renderer) : nullptr;
        // A renderer without a name counts as hardware.
        hardwareRenderer = !(name && std::strcmp(name, "software") == 0);
        loadInterfaceFont(this->assetsDir);
    } catch (...) {
        // The destructor does not run for a half-built context.
        vg::terminate();
        throw;
    }
}

Graphics::~Graphics() {
    // First, while everything a running job reads is still here.
    workerPool.reset();
    flushPortraits();
    flushArtCaches();
    for (SDL_Texture*& texture : combatTextures) {
        if (texture) SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    // These tiles are freed separately because flushArtCaches leaves them alone, so they survive a
    // change of UI scale.
    destroyTiles(loResTiles);
    vg::terminate();
}

void Graphics::updateUiScale() {
    int width = 0;
    int height = 0;
    if (!SDL_GetRenderOutputSize(renderer, &width, &height)) return;
    // The tighter dimension decides, rounded up to a whole scale from 1 to 3: 1920 x 1080 gives
    // 1.5 and so 2. If the size can't be read, the old scale stays.
    const double ratio = std::min(height / 720.0, width / 1280.0);
    const float scale = static_cast<float>(std::clamp(std::ceil(ratio), 1.0, 3.0));
    if (scale != uiScale) {
        flushArtCaches();
        prefetchColumn = -1;
        prefetchRow = -1;
        uiScale = scale;
    }
    // Past 200 entries the whole text cache is dropped at once, so a texture pointer taken from it
    // must not be kept across this call.
    if (textCache.size() > 200) destroyTextures(textCache);
}

void Graphics::flushPortraits() {
    destroyTextures(portraitCache);
    portraitScale = 0;
}

void Graphics::flushArtCaches() {
    destroyTiles(hiResTiles);
    destroyTextures(artCache);
    destroyTextures(textCache);
}

// The pool is created on first use, so a new worker count applies from the next call after
// setPreparationWorkers.
WorkerPool& Graphics::workers() {
    if (!workerPool) workerPool = std::make_unique<WorkerPool>(preparationWorkers);
    return *workerPool;
}

void Graphics::setPreparationWorkers(int count) {
    if (landInProgress) {
        // Uses wait rather than get, so a job's exception is not thrown here but stays in the
        // future for LandInProgress::wait. Counts below 1 become 1.
        for (const std::shared_future<void>& drawn : landInProgress->drawn) drawn.wait();
    }
    workerPool.reset();
    preparationWorkers = std::max(count, 1);
}

const LandTextures& Graphics::LandInProgress::wait() const {
    // get rethrows the exception of a failed job, so the textures are returned only when all four
    // succeeded.
    for (const std::shared_future<void>& texture : drawn) texture.get();
    return *textures;
}

void Graphics::startLandTextures() {
    if (terrain.landTexturesLoaded() || landInProgress) return;
    LandInProgress made;
    made.textures = std::make_shared<LandTextures>();
    for (int t = 0; t < 4; ++t) {
        // Each job writes only its own texture.
        made.drawn[size_t(t)] = workers()
                                    .submit([terrain = &terrain, textures = made.textures, t] {
                                        (*textures)[size_t(t)] = terrain->drawLandTexture(t);
                                    })
                                    .share();
    }
    landInProgress = std::move(made);
}

// With wait false this only polls and returns at once if a job is unfinished. Even with wait true
// it returns false when nothing was started.
bool Graphics::landTexturesReady(bool wait) {
    if (terrain.landTexturesLoaded()) return true;
    if (!landInProgress) return false;
    if (!wait) {
        for (const std::shared_future<void>& drawn : landInProgress->drawn) {
            if (drawn.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        }
    }
    // Moved out and cleared before waiting, so if a job's exception escapes from here,
    // startLandTextures can submit the work again.
    const LandInProgress done = std::move(*landInProgress);
    landInProgress.reset();
    done.wait();
    terrain.setLandTextures(done.textures);
    return true;
}

}  // namespace zerl
