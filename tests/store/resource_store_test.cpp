/*
 * Checks that resources are read correctly from an opened release and that damage to it ends in
 * one common error. A test collects resources in a ReleaseBuilder, finishes it, and opens the
 * resulting version folder. Opening verifies the receipt and the file list and fills a
 * process-wide store, which the later reads and probes use without being handed it. The objects
 * themselves are checked only when they are read, so tests can damage them after opening.
 */
#include "store/resource_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "data/resource_reader.h"
#include "release_fixture.h"
#include "store/xpress_huffman.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::ReleaseBuilder;
using testing::TempFolder;

// Turns the outcome into text that can be compared: the message of a runtime_error, or "no error"
// if the action returns. Other exception types pass through and fail the test.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

const std::string kReleaseErrorText = "Invalid or incomplete Quessar release";

// The length and stream of a chunk as the packer seals it, with any stated length.
std::string plainChunk(uint32_t statedLength, const std::string& data) {
    std::string plain(4, '\0');
    // The length is stored with its lowest byte first: 1048577, which is 0x00100001, becomes 01 00
    // 10 00. It is not checked against the data, which lets the fault cases state a wrong one.
    for (size_t i = 0; i < 4; ++i) plain[i] = static_cast<char>((statedLength >> (8 * i)) & 0xff);
    return plain + xpressHuffmanCompress(data);
}

class StoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Declared after folder because its root is built from the folder's path.
    ReleaseBuilder release{folder.path() / "install"};

    // Finishes and opens the release in one step. Resources have to be added before this call,
    // because the signed list is fixed here.
    std::filesystem::path open() {
        const std::filesystem::path version = release.finish();
        ResourceStore::open(version);
        return version;
    }
    // No folder called "base" is ever made; the store uses only the folder and file name at the
    // end of the path.
    std::string read(const std::string& name) { return readGameResource(folder.path() / "base" / name); }
};

TEST_F(StoreTest, ResourceReadsAsItsChunksInOrder) {
    release.addResource("play/stats.txt", {"first ", "second ", "third"});
    release.addResource("vectors/one.svg", {"<svg/>"});
    open();
    EXPECT_EQ(read("play/stats.txt"), "first second third");
    EXPECT_EQ(read("vectors/one.svg"), "<svg/>");
    // Only the last two components name a resource.
    EXPECT_EQ(readGameResource("elsewhere/deeper/play/stats.txt"), "first second third");
}

TEST_F(StoreTest, ProbesAnswerFromTheIndexAlone) {
    release.addResource("play/stats.txt", {"stats"});
    // The list entry is correct for these bytes, so the release opens, although the bytes could
    // never be decrypted.
    release.addObject("play/broken.txt", "not an object at all, and far too short");
    const std::filesystem::path version = open();
    // With the objects gone, a probe that touched the disk would fail.
    std::filesystem::remove_all(folder.path() / "install" / "objects");
    EXPECT_TRUE(resourceExists(version / "play" / "stats.txt"));
    EXPECT_TRUE(resourceExists(version / "play" / "broken.txt"));
    EXPECT_FALSE(resourceExists(version / "play" / "absent.txt"));
    // With true as the second argument the call only probes: "1" stands for present and an empty
    // string for absent.
    EXPECT_EQ(ResourceStore::readResource("x/play/stats.txt", true), "1");
    EXPECT_EQ(ResourceStore::readResource("x/play/absent.txt", true), "");
    // A listed resource whose object is gone counts as a broken release, not as a missing
    // resource.
    EXPECT_EQ(errorOf([&] { read("play/stats.txt"); }), kReleaseErrorText);
}

TEST_F(StoreTest, UnknownResourceIsMissing) {
    release.addResource("play/stats.txt", {"stats"});
    open();
    EXPECT_EQ(errorOf([&] { read("play/absent.txt"); }), "Missing resource: play/absent.txt");
    // The file name exists under play, so this shows that the folder is part of the key.
    EXPECT_EQ(errorOf([&] { read("score/stats.txt"); }), "Missing resource: score/stats.txt");
}

TEST_F(StoreTest, LargestChunkReads) {
    // The chunk has exactly the permitted size. Its last byte differs from the rest, so a lost or
    // misplaced end would show.
    const std::string data = std::string(kMaxChunkPlainBytes - 1, 'q') + "!";
    release.addResource("score/track.pcm", {data, "tail"});
    open();
    EXPECT_TRUE(read("score/track.pcm") == data + "tail");
}

// Each case lists one object as the first chunk of "play/stats.txt".
TEST(StoreObjects, Faults) {
    const std::string name = "play/stats.txt";
    // The label at the end must match the resource name and chunk index used for reading; two
    // cases below are sealed with other labels.
    const std::string good = makeChunkObject("stats", name + "/0");
    auto flipped = [](std::string object, size_t at) {
        object[at] = static_cast<char>(object[at] ^ 1);
        return object;
    };
    struct Case {
        const char* what;
        std::string object;
        bool fails;
    };
    // addObject lists each object with its true size and digest, so every fault here gets past
    // those checks and must be caught later. An object is nonce, ciphertext and tag, 28 bytes more
    // than its plaintext. The cases sealed with the right label decrypt properly and fail on their
    // contents: "stats" has 5 bytes, so stated lengths of 6 and 4 are both wrong.
    const Case cases[] = {
        {"intact", good, false},
        {"a flipped tag byte", flipped(good, good.size() - 1), true},
        {"a flipped ciphertext byte", flipped(good, 14), true},
        {"a flipped nonce byte", flipped(good, 0), true},
        {"a chunk sealed for another index", makeChunkObject("stats", name + "/1"), true},
        {"a chunk sealed for another resource", makeChunkObject("stats", "play/codes.txt/0"), true},
        {"a length L of 0", sealObject(plainChunk(0, "stats"), name + "/0"), true},
        {"a length L of 1048577", sealObject(plainChunk(1048577, "stats"), name + "/0"), true},
        {"a length L one above the output", sealObject(plainChunk(6, "stats"), name + "/0"), true},
        {"a length L one below the output", sealObject(plainChunk(4, "stats"), name + "/0"), true},
        {"a damaged stream", sealObject(plainChunk(5, "stats").substr(0, 100), name + "/0"), true},
        {"a plaintext of three bytes", sealObject("abc", name + "/0"), true},
        {"an object of 32 bytes", sealObject("abcd", name + "/0"), true},
        {"an empty plaintext", sealObject("", name + "/0"), true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ReleaseBuilder release{folder.path()};
        release.addObject(name, c.object);
        ResourceStore::open(release.finish());
        const std::string error = errorOf([&] { readGameResource("base/play/stats.txt"); });
        EXPECT_EQ(error, c.fails ? kReleaseErrorText : "no error") << c.what;
    }
}

// The object file itself, against what the file list says of it.
TEST_F(StoreTest, ObjectFileMustMatchItsListing) {
    release.addResource("play/stats.txt", {"stats"});
    open();
    const std::filesystem::path objects = folder.path() / "install" / "objects";
    // The release holds a single object, so the first entry of the folder is the one to damage.
    const std::filesystem::path object = std::filesystem::directory_iterator(objects)->path();
    const std::string original = readFileCapped(object, 1 << 20);
    struct Case {
        const char* what;
        std::string contents;
    };
    // The changed byte leaves the size as listed, so that case depends on the digest alone.
    const Case cases[] = {
        {"a byte changed", [&] { std::string b = original; b[20] ^= 1; return b; }()},
        {"a byte more", original + "x"},
        {"a byte less", original.substr(1)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::ofstream(object, std::ios::binary | std::ios::trunc) << c.contents;
        EXPECT_EQ(errorOf([&] { read("play/stats.txt"); }), kReleaseErrorText) << c.what;
    }
    std::filesystem::remove(object);
    EXPECT_EQ(errorOf([&] { read("play/stats.txt"); }), kReleaseErrorText) << "missing";
    std::ofstream(object, std::ios::binary | std::ios::trunc) << original;
    // Putting the bytes back makes the read succeed without opening again, so neither the contents
    // nor the earlier failures are remembered.
    EXPECT_EQ(read("play/stats.txt"), "stats");
}

TEST_F(StoreTest, OpenVerifiesTheVersionFolder) {
    release.addResource("play/stats.txt", {"stats"});
    const std::filesystem::path version = release.finish();
    // The base path ends with a separator.
    EXPECT_NO_THROW(ResourceStore::open(version.string() + "/"));
    // Taking the parent of a path with a trailing separator only removes the separator, so the
    // root must be worked out with that in mind.
    EXPECT_EQ(resourceStore.objectsFolder, folder.path() / "install" / "objects");

    // The name has the form of a digest and the copied files agree with each other; only the
    // folder name is wrong.
    const std::filesystem::path renamed = version.parent_path() / std::string(64, 'a');
    std::filesystem::copy(version, renamed);
    EXPECT_EQ(errorOf([&] { ResourceStore::open(renamed); }), kReleaseErrorText) << "folder not named by the digest";

    const std::filesystem::path receipt = version / "receipt";
    const std::string signedReceipt = readFileCapped(receipt, 512);
    // Properly signed, but for another digest, so it is the comparison with the file list that
    // fails.
    std::ofstream(receipt, std::ios::binary | std::ios::trunc) << testing::signedRecord(std::string(64, 'b'));
    EXPECT_EQ(errorOf([&] { ResourceStore::open(version); }), kReleaseErrorText) << "receipt of another list";
    std::filesystem::remove(receipt);
    EXPECT_EQ(errorOf([&] { ResourceStore::open(version); }), kReleaseErrorText) << "no receipt";
    // The right receipt is restored first, so that the added line end in the file list is the only
    // fault left.
    std::ofstream(receipt, std::ios::binary | std::ios::trunc) << signedReceipt;
    std::ofstream(version / "files", std::ios::app) << "\n";
    EXPECT_EQ(errorOf([&] { ResourceStore::open(version); }), kReleaseErrorText) << "a changed file list";
}

}  // namespace
}  // namespace zerl
