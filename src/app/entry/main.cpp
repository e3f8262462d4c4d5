// Program entry. The game itself is not playable yet: the entry only proves
// that the build links against SDL3 and exits cleanly.
#include <SDL3/SDL.h>

#include <cstdio>

int main(int, char**) {
    const int version = SDL_GetVersion();
    std::printf("Quessar is not playable yet (SDL %d.%d.%d).\n", SDL_VERSIONNUM_MAJOR(version),
                SDL_VERSIONNUM_MINOR(version), SDL_VERSIONNUM_MICRO(version));
    return 0;
}
