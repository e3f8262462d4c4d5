#include "app/app.h"

#include <utility>

namespace zerl {

App::App(SDL_Renderer* sdlRenderer, std::filesystem::path base, bool testMode, Window* appWindow)
    : renderer(sdlRenderer),
      window(appWindow),
      graphics(sdlRenderer, base / "assets"),
      campaign(base / "play"),
      audio(base / "audio"),
      game(&campaign),
      saves(&campaign),
      briefing(base / "vectors" / "regions.dat"),
      training(&campaign) {
    if (!testMode) {
        screen = ScreenState::Opening;
        rescanPending = true;
    }
}

App::~App() = default;

void App::setScreen(ScreenState s) {
    screen = s;
    screenCounter = 0;
    if (s == ScreenState::Debrief) {
        briefing.setText(game.playerHouse, game.mission, game.result <= 0 ? game.defeatText : game.victoryText, false);
    }
}

void App::openEnding() {
    message.clear();
    endingStartTicks = frameTicks;
    screen = ScreenState::Ending;
}

void App::showMessage(std::string text) {
    message = std::move(text);
    messageExpiry = SDL_GetTicks() + messageShowMs;
}

void App::modalLoopBegan() {
    // The opening's music is timed to its picture; a stalled window would
    // otherwise leave the two apart.
    if (screen == ScreenState::Opening && audio.currentTrack == -1) audio.pauseMusic();
}

// The next frame's music call resumes the music.
void App::modalLoopEnded() {}

}  // namespace zerl
