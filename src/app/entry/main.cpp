// Program entry. The game itself is not playable yet: the entry opens the
// release store as every run will, refreshes the launcher in a plain start,
// and reports that there is nothing to play.
#include <SDL3/SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "store/launcher_refresh.h"
#include "store/resource_store.h"

int main(int argc, char**) {
    try {
        const char* base = SDL_GetBasePath();
        if (!base) throw std::runtime_error(SDL_GetError());
        const std::filesystem::path baseFolder(reinterpret_cast<const char8_t*>(base));
        zerl::ResourceStore::open(baseFolder);
        if (argc == 1) zerl::refreshBootstrap(baseFolder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const int version = SDL_GetVersion();
    std::printf("Quessar is not playable yet (SDL %d.%d.%d).\n", SDL_VERSIONNUM_MAJOR(version),
                SDL_VERSIONNUM_MINOR(version), SDL_VERSIONNUM_MICRO(version));
    zerl::joinBootstrapRefresh();
    return 0;
}
