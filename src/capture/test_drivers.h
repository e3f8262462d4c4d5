#pragma once
// The drivers of the capture and test modes, one per command-line mode. Each
// runs to its end on the main thread and throws a runtime error with its
// check's message on the first failure.

#include <SDL3/SDL_surface.h>

#include <filesystem>

namespace zerl {

struct App;
struct Audio;

void runBattleBenchmark(App& app, const std::filesystem::path& folder, int stressSize, bool finish);
void runPanTest(App& app, const std::filesystem::path& folder);
void runDesktopTest(App& app, const std::filesystem::path& folder);
void runInstallerArt(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
void runObjectivesTest(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
void runZoomTest(App& app, const std::filesystem::path& folder);
void runPreviewTest(App& app, const std::filesystem::path& folder);
void runImpactFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
void runWeaponsFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
void runRepairFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
// clip: every half tick as a frame ("--combat-clip"), else the stills ("--collapse-test").
void runCombatFixture(App& app, SDL_Surface* capture, const std::filesystem::path& folder, bool clip);
void runCaptureWalkthrough(App& app, SDL_Surface* capture, const std::filesystem::path& folder);
// An Audio built alone, without an App or a window.
void runAudioTest(Audio& audio);

}  // namespace zerl
