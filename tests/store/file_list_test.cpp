/*
 * Tests the parsing of a release's file list and the check of an object's bytes against its entry.
 * A list line holds a name, a size and an object id, and lines with the same resource name are its
 * chunks in order. The helpers build such text, and recordFor gives it a matching digest, so that
 * a rejection comes from the content. parseFileList returns a complete index or throws.
 */
#include "store/file_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zerl {
namespace {

// Hashes serve as resource names and object ids because both are 64 hex characters; the fault
// table rejects a name of 63 and an id of 65.
const std::string kObject = sha256Hex("object");
const std::string kStats = sha256Hex("play/stats.txt");

std::string line(const std::string& name, uint64_t size, const std::string& objectId = kObject) {
    return name + " " + std::to_string(size) + " " + objectId + "\n";
}

// A valid list needs both names and at least one resource besides.
std::string executables() { return line("QuessarGame", 100) + line("libSDL3.so.0", 100); }

// The lines are identical, object id included; a resource may repeat the same chunk, an executable
// may not.
std::string chunks(const std::string& name, size_t count, uint64_t size) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += line(name, size);
    return text;
}

ReleaseRecord recordFor(const std::string& text) { return {"1.0.0", sha256Hex(text), 10000}; }

bool listFails(const std::string& text) {
    try {
        parseFileList(text, recordFor(text));
    } catch (const std::runtime_error& error) {
        // The faults share this one message. An exception of another type is not caught here and
        // fails the test.
        EXPECT_STREQ(error.what(), "Invalid or incomplete Quessar release");
        return true;
    }
    return false;
}

TEST(FileList, ValidListGivesChunksInOrder) {
    const std::string first = sha256Hex("1");
    const std::string second = sha256Hex("2");
    const std::string text = executables() + line(kStats, 10, first) + line(kStats, 20, second);
    const ResourceIndex index = parseFileList(text, recordFor(text));
    // Three names: the two executables and kStats, whose two lines share one entry.
    ASSERT_EQ(index.size(), 3u);
    const std::vector<FileEntry>& stats = index.at(kStats);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0].size, 10u);
    EXPECT_EQ(stats[0].objectId, first);
    EXPECT_EQ(stats[1].size, 20u);
    EXPECT_EQ(stats[1].objectId, second);
    EXPECT_EQ(index.at("QuessarGame").size(), 1u);
}

TEST(FileList, DigestOffByOneCharacterFails) {
    const std::string text = executables() + line(kStats, 10);
    ReleaseRecord record = recordFor(text);
    // Picks a different last character that is still a hex digit, so the digest keeps its form and
    // just its value is wrong.
    record.digest.back() = record.digest.back() == '0' ? '1' : '0';
    EXPECT_THROW(parseFileList(text, record), std::runtime_error);
}

TEST(FileList, Faults) {
    const std::string base = executables() + line(kStats, 10);
    // Sixteen resources of 128 chunks of 2 MiB make 16 * 256 MiB = 4 GiB, and the executables take
    // 1 byte apiece of that.
    std::string exactlyFourGiB = line("QuessarGame", 1) + line("libSDL3.so.0", 1);
    for (int resource = 0; resource < 16; ++resource) {
        const std::string name = sha256Hex(std::to_string(resource));
        exactlyFourGiB += chunks(name, 127, kMaxResourceChunkBytes);
        // The 128th chunk; for resource 0 it is 2 bytes smaller to make room for the executables.
        exactlyFourGiB += line(name, kMaxResourceChunkBytes - (resource == 0 ? 2 : 0));
    }
    // Hashing the growing length gives the added lines different names. The loop stops at the
    // first line past the limit, so the length of the text is the one rule broken.
    std::string oversized = base;
    while (oversized.size() <= kMaxFileListBytes) oversized += line(sha256Hex(std::to_string(oversized.size())), 1);
    struct Case {
        const char* what;
        std::string text;
        bool fails;
    };
    // Limits are tried at the last accepted value and one step beyond. The size
    // 18446744073709551616 is 2 to the power of 64, one more than 64 bits can hold.
    const Case cases[] = {
        {"valid", base, false},
        {"no final LF", base.substr(0, base.size() - 1), false},
        {"128 chunks of 2 MiB", executables() + chunks(kStats, 128, kMaxResourceChunkBytes), false},
        {"a 129th chunk", executables() + chunks(kStats, 129, kMaxResourceChunkBytes), true},
        {"a chunk of 2 MiB + 1", executables() + line(kStats, kMaxResourceChunkBytes + 1), true},
        {"an executable of 32 MiB", line("QuessarGame", kMaxExecutableBytes) + line("libSDL3.so.0", 1) + line(kStats, 1), false},
        {"an executable of 32 MiB + 1", line("QuessarGame", kMaxExecutableBytes + 1) + line("libSDL3.so.0", 1) + line(kStats, 1), true},
        {"a size of 0", executables() + line(kStats, 0), true},
        {"a repeated executable chunk", base + line("QuessarGame", 100), true},
        {"a blank line", executables() + "\n" + line(kStats, 10), true},
        {"a blank last line", base + "\n", true},
        {"a line of spaces", executables() + "   \n" + line(kStats, 10), true},
        {"a fourth token", executables() + kStats + " 10 " + kObject + " x\n", true},
        {"two tokens", executables() + kStats + " 10\n", true},
        {"a name of 63 hex characters", executables() + line(kStats.substr(1), 10), true},
        {"an upper-case name", executables() + line("ABCDEF" + kStats.substr(6), 10), true},
        {"an unknown executable name", executables() + line("QuessarGame.exe", 10), true},
        {"an object id of 65 characters", executables() + line(kStats, 10, kObject + "0"), true},
        {"a size with a sign", executables() + kStats + " +10 " + kObject + "\n", true},
        {"a negative size", executables() + kStats + " -1 " + kObject + "\n", true},
        {"a size with trailing text", executables() + kStats + " 10k " + kObject + "\n", true},
        {"a size beyond 64 bits", executables() + kStats + " 18446744073709551616 " + kObject + "\n", true},
        {"only the two executables", executables(), true},
        {"no SDL library", line("QuessarGame", 1) + line(kStats, 1) + line(sha256Hex("x"), 1), true},
        {"exactly 4 GiB in all", exactlyFourGiB, false},
        {"one byte past 4 GiB", exactlyFourGiB + line(kStats, 1), true},
        {"a list over 1 MiB", oversized, true},
        {"empty", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(listFails(c.text), c.fails) << c.what;
}

TEST(FileList, EntryVerifiesLengthAndDigest) {
    const FileEntry entry{6, sha256Hex("object")};
    EXPECT_NO_THROW(entry.verify("object"));
    // The length is still 6, so the digest alone has to catch this; the next input is 7 bytes
    // long.
    EXPECT_THROW(entry.verify("objecT"), std::runtime_error);
    EXPECT_THROW(entry.verify("object!"), std::runtime_error);
}

}  // namespace
}  // namespace zerl
