#include "app/app.h"

namespace zerl {

void App::startMission(int house, int mission, bool carryPlayTime) {
    const uint64_t carried = carryPlayTime ? game.earlierTicks + static_cast<uint64_t>(game.tick) : 0;
    currentSlot = -1;
    message.clear();
    game.seedOverride = 0;  // the mission's own seed
    game.loadScenario(house, mission);
    // Drawn on the workers while the briefing plays, ready for the first tile.
    graphics.startLandTextures();
    game.earlierTicks = carried;  // the campaign's play time goes on
    enterBattle = true;
    battleTrack = static_cast<int>(SDL_rand(battleTrackCount));
    briefing.setText(house, mission, game.briefingText, false);
    centreOnYard();
    screen = ScreenState::Briefing;
    // Read while the briefing plays rather than on the frames that start them.
    for (ScreenState next : {ScreenState::Briefing, ScreenState::ZoomIn, ScreenState::Battle})
        audio.prefetchTrack(musicFor(next));
}

void App::titleMenuSelect(TitleMenuItem item) {
    switch (item) {
        case TitleMenuItem::Continue:
            loadSlot(saves.newest());
            break;
        case TitleMenuItem::NewGame:
            screen = ScreenState::HouseSelect;
            break;
        case TitleMenuItem::Load:
            openSaveLoad(false);
            break;
        case TitleMenuItem::Password:
            openPasswordScreen();
            break;
        case TitleMenuItem::Training:
            training.reset();
            screen = ScreenState::Training;
            break;
        case TitleMenuItem::Quit:
            openQuitPrompt();
            break;
    }
}

}  // namespace zerl
