// The launcher at the root of an installation: starts the game of the version
// that the signed record "current" names, with the launcher's own arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "store/file_list.h"
#include "store/release_record.h"

int main(int argc, char** argv) {
    std::string game;
    try {
        const std::filesystem::path root = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        const zerl::ReleaseRecord record = zerl::parseReleaseRecord(zerl::readFileCapped(root / "current", 512), false);
        game = (root / "versions" / record.digest / zerl::kGameExecutableName).string();
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s\n", zerl::kReleaseError);
        return 1;
    }
    std::vector<char*> arguments{game.data()};
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(game.c_str(), arguments.data());
    std::fprintf(stderr, "Cannot start %s: %s\n", game.c_str(), std::strerror(errno));
    return 1;
}
