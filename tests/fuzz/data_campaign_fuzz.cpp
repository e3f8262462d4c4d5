// The campaign tables read outside input: any stats.txt must load or give the
// campaign error, never crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "data/campaign_data.h"

namespace {

// Builds the folder on the first call and reuses it for later inputs. The process id in the path
// keeps fuzzers running side by side from overwriting each other's stats.txt.
std::filesystem::path playFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("quessar-fuzz-" + std::to_string(getpid())) / "play";
        std::filesystem::create_directories(path);
        std::string codes;
        for (int i = 0; i < 29; ++i) codes += "ABCDEFGHIJ\n";
        std::ofstream(path / "codes.txt") << codes;
        std::ofstream(path / "intro.txt") << "a\nb\nc\n";
        std::ofstream(path / "credits.txt") << "*x\n";
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = playFolder();
    // The stream is a temporary, so it closes at the end of this statement and the bytes are on
    // disk before the tables load. Truncating drops the tail of a longer earlier input.
    std::ofstream(folder / "stats.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        // Any exception other than a runtime_error escapes and ends the run as a crash.
        zerl::CampaignData campaign(folder);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
