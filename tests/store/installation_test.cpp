// The packer's installation, read back through the resource reader's hook.
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <stdexcept>
#include <string>

#include "data/resource_reader.h"
#include "release_fixture.h"
#include "release_packer.h"
#include "store/file_list.h"
#include "store/release_record.h"
#include "store/resource_store.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::TempFolder;

// The literal is split after \x7f because the E of ELF would otherwise be read as another hex
// digit of the escape. The explicit length takes exactly the four header bytes.
const std::string kLauncher = std::string("\x7f" "ELF", 4) + " launcher";

// Writes the three binaries under inputs/ and points the packer at them and at the given data
// folder. Fields not set here, such as the version, keep their defaults; LayoutOfTheRoot relies on
// that default being 1.0.0.
PackInput packInput(const TempFolder& folder, const std::filesystem::path& dataFolder) {
    PackInput input;
    input.dataFolder = dataFolder;
    input.gameExecutable = folder.write("inputs/QuessarGame", std::string("\x7f" "ELF", 4) + " game");
    input.sdlLibrary = folder.write("inputs/libSDL3.so.0", std::string("\x7f" "ELF", 4) + " sdl");
    input.launcher = folder.write("inputs/Quessar", kLauncher);
    input.signingKey = QUESSAR_SIGNING_KEY_FILE;
    input.root = folder.path() / "install";
    // Seconds since the Unix epoch, far enough ahead that the release does not expire while the
    // tests run.
    input.expiry = 4102444800;
    return input;
}

const char* const kDataFolders[] = {"assets", "audio", "play", "score", "vectors"};

// Whatever the build's data folders hold today, all of it reads back.
TEST(Installation, EveryDataFileReadsBackThroughTheHook) {
    TempFolder folder;
    const std::filesystem::path data = QUESSAR_GAME_DIR;
    const PackResult packed = packInstallation(packInput(folder, data));
    const std::filesystem::path root = folder.path() / "install";
    const std::filesystem::path version = root / "versions" / packed.digest;
    // Opening sets the process-wide store that resourceExists and readGameResource consult, so it
    // has to come before the reads below.
    ResourceStore::open(version);

    size_t files = 0;
    for (const char* dataFolder : kDataFolders) {
        // With an error code passed in, a folder that cannot be opened gives an empty iteration
        // instead of an exception, so a missing data folder simply adds no files.
        std::error_code absent;
        for (const auto& entry : std::filesystem::directory_iterator(data / dataFolder, absent)) {
            // The cap is 4 GiB. The shift needs a 64-bit operand, since shifting a 32-bit value by
            // 32 is undefined. readFileCapped throws on an empty file, so an empty data file would
            // end the test here.
            const std::string original = readFileCapped(entry.path(), uint64_t{1} << 32);
            const std::filesystem::path path = version / dataFolder / entry.path().filename();
            EXPECT_TRUE(resourceExists(path)) << path;
            // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the whole
            // contents of both files.
            EXPECT_TRUE(readGameResource(path) == original) << path;
            ++files;
        }
    }
    EXPECT_EQ(readGameResource(version / "bootstrap" / "Quessar"), kLauncher);
    // The index has one entry per resource, however many chunks it has. The three extra entries
    // are the launcher under bootstrap and the two executables.
    EXPECT_EQ(resourceStore.index.size(), files + 3);
    EXPECT_FALSE(resourceExists(version / "play" / "no-such-file.txt"));
}

TEST(Installation, LayoutOfTheRoot) {
    TempFolder folder;
    folder.write("data/play/stats.txt", "stats");
    folder.write("data/play/empty.txt", "");
    // Three full chunks of 1048576 bytes and a fourth of 5 bytes, which gives the four index
    // entries expected below.
    folder.write("data/score/track.pcm", std::string(3 * 1048576 + 5, 'p'));
    const PackResult packed = packInstallation(packInput(folder, folder.path() / "data"));
    const std::filesystem::path root = folder.path() / "install";
    const std::filesystem::path version = root / "versions" / packed.digest;

    const std::string receipt = readFileCapped(version / "receipt", 512);
    EXPECT_EQ(readFileCapped(root / "current", 512), receipt);
    const ReleaseRecord record = parseReleaseRecord(receipt, false);
    EXPECT_EQ(record.digest, packed.digest);
    EXPECT_EQ(record.version, "1.0.0");
    const ResourceIndex index = parseFileList(readFileCapped(version / "files", 1 << 20), record);
    EXPECT_EQ(index.at(sha256Hex("score/track.pcm")).size(), 4u);
    // An empty file yields no chunk and therefore no line in the file list, so the index does not
    // know it.
    EXPECT_EQ(index.count(sha256Hex("play/empty.txt")), 0u);
    EXPECT_EQ(readFileCapped(root / "Quessar", 1 << 20), kLauncher);
    for (const char* name : {"QuessarGame", "libSDL3.so.0"}) {
        const std::string bytes = readFileCapped(version / name, 1 << 20);
        // The executables are indexed by their plain names, while resources are indexed by the
        // SHA-256 of folder and file name.
        index.at(name).front().verify(bytes);
    }
    // Every object is named by its own digest, and a fresh nonce makes every one different.
    size_t objects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "objects")) {
        EXPECT_EQ(sha256Hex(readFileCapped(entry.path(), 1 << 22)), entry.path().filename().string());
        ++objects;
    }
    EXPECT_EQ(objects, 6u);  // stats, four chunks of the track, the launcher

    // Packing again replaces the installation whole, with new objects.
    const PackResult again = packInstallation(packInput(folder, folder.path() / "data"));
    // The inputs are the same, but new nonces change the object digests, these change the file
    // list, and the version digest is the hash of that list.
    EXPECT_NE(again.digest, packed.digest);
    EXPECT_FALSE(std::filesystem::exists(version));
    ResourceStore::open(root / "versions" / again.digest);
    EXPECT_EQ(readGameResource("x/score/track.pcm"), std::string(3 * 1048576 + 5, 'p'));
}

// Each case starts from inputs that would pack and spoils one thing, so the refusal can be put
// down to that change alone.
TEST(Installation, PackerRefusesBadInputs) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // folder and the input as arguments.
        void (*spoil)(const TempFolder&, PackInput&);
    };
    const Case cases[] = {
        {"a launcher that is not ELF",
         [](const TempFolder& f, PackInput& input) { input.launcher = f.write("inputs/Quessar", "MZ"); }},
        {"a nested data folder",
         [](const TempFolder& f, PackInput&) { f.write("data/vectors/inner/art.svg", "<svg/>"); }},
        {"a signing key of another pair",
         [](const TempFolder& f, PackInput& input) {
             EVP_PKEY* other = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
             BIO* pem = BIO_new(BIO_s_mem());
             PEM_write_bio_PrivateKey(pem, other, nullptr, nullptr, 0, nullptr, nullptr);
             char* text = nullptr;
             // The pointer leads into the BIO's own buffer, which has no terminating zero. The
             // text is therefore copied by size, and before BIO_free releases the buffer.
             const long size = BIO_get_mem_data(pem, &text);
             input.signingKey = f.write("inputs/other.pem", std::string(text, static_cast<size_t>(size)));
             BIO_free(pem);
             EVP_PKEY_free(other);
         }},
        {"a bad version", [](const TempFolder&, PackInput& input) { input.version = "1.02.3"; }},
        {"a resource over 128 MiB",
         [](const TempFolder& f, PackInput&) { f.write("data/score/long.pcm", std::string(128 * 1048576 + 1, 'x')); }},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.write("data/play/stats.txt", "stats");
        PackInput input = packInput(folder, folder.path() / "data");
        c.spoil(folder, input);
        EXPECT_THROW(packInstallation(input), std::runtime_error) << c.what;
        // A refused packing must not leave a current record behind, since that file is what names
        // the installed version.
        EXPECT_FALSE(std::filesystem::exists(input.root / "current")) << c.what;
    }
}

}  // namespace
}  // namespace zerl
