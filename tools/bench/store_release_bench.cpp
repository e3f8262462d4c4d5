// The release store's speed: packing 32 MiB resources into an installation,
// and reading them back through the resource reader's hook, in MB/s of plain
// bytes. Each kind of content is packed once and read five times; the best
// read counts.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "data/resource_reader.h"
#include "release_packer.h"
#include "store/resource_store.h"

namespace {

// This is 33,554,432 bytes. Speeds are worked out in units of 1e6 bytes, so one resource counts as
// about 33.6 MB.
constexpr size_t kResourceBytes = 32u << 20;

// Each pass writes one four-byte frame. The tones are smooth, while the noise in the low bits
// keeps the samples from compressing too well. The left channel stays within about ±9050, well
// inside 16 bits.
std::string pcmLike(std::mt19937& random) {
    // Stereo 16-bit samples of a few tones and noise, like the game's music.
    std::string bytes(kResourceBytes, '\0');
    double phase = 0;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        // The step varies between 0.031 and 0.03199, so the wave does not settle into an exact
        // repeat that a compressor could copy.
        phase += 0.031 + 0.00001 * static_cast<double>(random() % 100);
        const int left = static_cast<int>(6000 * std::sin(phase) + 3000 * std::sin(phase * 2.02)) + static_cast<int>(random() % 96) - 48;
        const int right = left / 2 + static_cast<int>(random() % 64) - 32;
        // Low byte first. A negative sample keeps its two's complement form: -2 becomes FE FF.
        bytes[i] = static_cast<char>(left & 0xff);
        bytes[i + 1] = static_cast<char>((left >> 8) & 0xff);
        bytes[i + 2] = static_cast<char>(right & 0xff);
        bytes[i + 3] = static_cast<char>((right >> 8) & 0xff);
    }
    return bytes;
}

std::string svgLike(std::mt19937& random) {
    std::string bytes;
    while (bytes.size() < kResourceBytes) {
        bytes += "<path d=\"M" + std::to_string(random() % 1280) + " " + std::to_string(random() % 720) + " L" +
                 std::to_string(random() % 1280) + " " + std::to_string(random() % 720) + "Z\" fill=\"#" +
                 std::to_string(100000 + random() % 900000) + "\" opacity=\"0." + std::to_string(random() % 10) + "\"/>\n";
    }
    // The loop stops after the element that passes the size, so the text is cut to the exact
    // length, perhaps in the middle of an element.
    bytes.resize(kResourceBytes);
    return bytes;
}

// Content that hardly compresses, which shows the store's speed when there is nothing to gain.
std::string randomBytes(std::mt19937& random) {
    std::string bytes(kResourceBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double megabytesPerSecond(size_t bytes, double time) { return static_cast<double>(bytes) / 1e6 / time; }

}  // namespace

int main() {
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("quessar-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work / "data" / "score");
    // The literal is split because a hex escape takes every hex digit that follows it, and the E
    // of ELF would be read as one.
    const std::string elf = std::string("\x7f" "ELF", 4) + " stand-in";
    for (const char* name : {"QuessarGame", "libSDL3.so.0", "Quessar"}) std::ofstream(work / name) << elf;

    // One generator with a fixed seed serves all kinds in turn, so reordering them changes their
    // bytes.
    std::mt19937 random(7);
    struct Kind {
        const char* name;
        std::string (*make)(std::mt19937&);
    };
    const Kind kinds[] = {{"music-like PCM", pcmLike}, {"SVG-like text", svgLike}, {"random bytes", randomBytes}};
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("store bench: %zu MiB resources, %u cores\n", kResourceBytes >> 20, cores);
    for (const Kind& kind : kinds) {
        const std::string bytes = kind.make(random);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before it is packed.
        std::ofstream(work / "data" / "score" / "track.pcm", std::ios::binary | std::ios::trunc) << bytes;

        zerl::PackInput input;
        input.dataFolder = work / "data";
        input.gameExecutable = work / "QuessarGame";
        input.sdlLibrary = work / "libSDL3.so.0";
        input.launcher = work / "Quessar";
        input.signingKey = QUESSAR_SIGNING_KEY_FILE;
        input.root = work / "install";
        double packTimes[2];
        zerl::PackResult packed;
        // A thread count of 0 stands for all cores here. The run with 1 fills packTimes[0] and the
        // run with 0 fills packTimes[1], the order in which they are printed.
        for (unsigned threads : {1u, 0u}) {
            input.threads = threads;
            const auto start = std::chrono::steady_clock::now();
            packed = zerl::packInstallation(input);
            packTimes[threads ? 0 : 1] = seconds(start);
        }
        // The digest comes from the second pack, the last to assign packed.
        const std::filesystem::path version = input.root / "versions" / packed.digest;
        zerl::ResourceStore::open(version);
        double best = 1e9;
        // The fastest of five runs is least disturbed by cold caches and other processes.
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const std::string read = zerl::readGameResource(version / "score" / "track.pcm");
            // The time is taken before the comparison below, which would otherwise count as
            // reading.
            best = std::min(best, seconds(start));
            if (read != bytes) {
                std::fprintf(stderr, "store bench: %s read back differently\n", kind.name);
                return 1;
            }
        }
        uint64_t stored = 0;
        for (const auto& entry : std::filesystem::directory_iterator(input.root / "objects")) stored += entry.file_size();
        std::printf("%-16s stored %5.1f%%  read %7.1f MB/s  pack %6.1f MB/s on one core, %6.1f MB/s on %u\n",
                    kind.name, 100.0 * static_cast<double>(stored) / static_cast<double>(bytes.size()),
                    megabytesPerSecond(bytes.size(), best), megabytesPerSecond(bytes.size(), packTimes[0]),
                    megabytesPerSecond(bytes.size(), packTimes[1]), cores);
    }
    std::filesystem::remove_all(work);
    return 0;
}
