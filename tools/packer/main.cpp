// The packer: writes the installation the game runs from.
//
//   quessar_packer --data <folder> --game <QuessarGame> --sdl <libSDL3.so.0>
//                  --launcher <Quessar> --signing-key <pem> --out <root>
//                  [--version A.B.C] [--expiry <seconds since 1970>]
//
// The build runs it every time; it keeps a fingerprint of its inputs beside
// the installation and does nothing while they are unchanged.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "release_keys.h"
#include "release_packer.h"
#include "store/release_record.h"
#include "store/resource_store.h"

namespace {

constexpr int64_t kDefaultLifetimeSeconds = 365 * 24 * 3600;
// These are the folders release_packer.cpp packs. A folder added there but not here could change
// without causing a new packing.
constexpr const char* kDataFolders[] = {"assets", "audio", "play", "score", "vectors"};

// Errors do not throw: a missing file still gets a line, with the values the library returns on
// failure. An input that cannot be read is reported later, by packInstallation.
void describe(std::ostringstream& out, const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto time = std::filesystem::last_write_time(path, error);
    out << path.string() << ' ' << size << ' ' << time.time_since_epoch().count() << '\n';
}

// Names, sizes and times of everything the installation is made from, and
// the packer's own, so a rebuilt packer packs again.
std::string fingerprint(const zerl::PackInput& input) {
    std::ostringstream out;
    describe(out, std::filesystem::read_symlink("/proc/self/exe"));
    for (const auto* path : {&input.gameExecutable, &input.sdlLibrary, &input.launcher, &input.signingKey}) {
        describe(out, *path);
    }
    // The version and both keys are built in or passed as text, so they are added by value. The
    // expiry is left out: its default follows the clock and would change the fingerprint from one
    // run to the next.
    out << input.version << '\n' << zerl::kReleasePublicKeyHex << '\n' << zerl::sha256Hex(zerl::kResourceKeyHex) << '\n';
    for (const char* folder : kDataFolders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(input.dataFolder / folder, error)) {
            describe(out, entry.path());
        }
    }
    return zerl::sha256Hex(out.str());
}

// A file that cannot be opened reads as an empty text, which never equals a fingerprint, so a
// missing stamp leads to packing.
std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    // Reading stops at the first name without leading dashes; the check below then reports a
    // required option that was not reached.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) break;
        options[argv[i] + 2] = argv[i + 1];
    }
    for (const char* required : {"data", "game", "sdl", "launcher", "signing-key", "out"}) {
        if (!options.count(required)) {
            std::fprintf(stderr,
                         "usage: quessar_packer --data <folder> --game <file> --sdl <file> --launcher <file> "
                         "--signing-key <pem> --out <root> [--version A.B.C] [--expiry <seconds>]\n");
            return 2;
        }
    }
    try {
        zerl::PackInput input;
        input.dataFolder = options["data"];
        input.gameExecutable = options["game"];
        input.sdlLibrary = options["sdl"];
        input.launcher = options["launcher"];
        input.signingKey = options["signing-key"];
        input.root = options["out"];
        if (options.count("version")) input.version = options["version"];
        const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        input.expiry = options.count("expiry") ? std::stoll(options["expiry"]) : now + kDefaultLifetimeSeconds;

        // With a trailing separator, "build/dist/" would have an empty file name and the stamp
        // would land inside the folder. Without it the stamp is build/dist.stamp, outside the root
        // that packInstallation replaces.
        const std::filesystem::path root = zerl::withoutTrailingSeparator(input.root);
        const std::filesystem::path stampFile = root.parent_path() / (root.filename().string() + ".stamp");
        // The fingerprint is taken before packing, so an input that changes during the packing no
        // longer fits the stamp and the next run packs again.
        const std::string stamp = fingerprint(input);
        // The stamp alone is not enough: it lies outside the installation and survives when that
        // folder is deleted.
        if (std::filesystem::exists(root / "current") && readText(stampFile) == stamp) return 0;
        // The old stamp goes before the packing starts and the new one is written only after it
        // succeeds. A failed run therefore leaves no stamp, and the next one packs again.
        std::filesystem::remove(stampFile);
        const zerl::PackResult result = zerl::packInstallation(input);
        std::ofstream(stampFile, std::ios::binary | std::ios::trunc) << stamp;
        std::printf("Packed %llu bytes of resources into %s (version folder %s)\n",
                    static_cast<unsigned long long>(result.resourceBytes), root.string().c_str(),
                    result.digest.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
