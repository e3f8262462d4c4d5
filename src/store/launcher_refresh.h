#pragma once
// Keeps the launcher at the installation root up to date with the copy the
// running release carries, on a background thread. Every failure is silent:
// the game plays on with the launcher it has.

#include <filesystem>
#include <string>

namespace zerl {

inline constexpr const char* kLauncherName = "Quessar";
// The release's copy of the launcher, a resource like any other.
inline constexpr const char* kLauncherResourceFolder = "bootstrap";
// Serialises the refresh across running copies of the game.
inline constexpr const char* kUpdaterLockName = "Brennolt.Quessar.Updater.v1.lock";

// What the thread receives, its own copies of everything it touches.
struct BootstrapUpdate {
    std::filesystem::path root;
    std::string versionName;
    std::string launcherBytes;
};

// Starts the refresh when the release's launcher differs from the installed
// one; at most once per process. Never throws.
void refreshBootstrap(const std::filesystem::path& versionFolder);
// Waits for a started refresh to end; the process does so at exit.
void joinBootstrapRefresh();

bool isStillCurrent(const std::filesystem::path& root, const std::string& versionName);
void runBootstrapUpdate(BootstrapUpdate update);
void replaceBootstrap(const std::filesystem::path& root, const std::string& versionName,
                      const std::string& launcherBytes);

}  // namespace zerl
