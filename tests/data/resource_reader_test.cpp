/*
 * Checks how game files are read, both from disk and through resourceReadHook. The first tests use
 * real files in a temporary folder and expect unchanged bytes, and one error text for the things
 * that cannot be read. The HookedReader tests install a function in the hook and expect reads,
 * streams and existence checks to ask it instead of the disk.
 */
#include "data/resource_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/fifo.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::makeFifo;
using testing::TempFolder;
using testing::withoutWaitingOn;

// A read that succeeds against expectation shows up as "no error" in the failed comparison.
std::string errorOf(const std::filesystem::path& path) {
    try {
        readGameResource(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ResourceReader, ReadsWholeFileAsBytes) {
    TempFolder folder;
    // The length is given because the literal holds a zero byte, at which the string would
    // otherwise end.
    const std::string bytes("a\r\nb\0c\xff", 7);
    EXPECT_EQ(readGameResource(folder.write("play/data.bin", bytes)), bytes);
}

TEST(ResourceReader, MissingEmptyFolderAndFifoFailAlike) {
    TempFolder folder;
    folder.write("play/empty.txt", "");
    std::filesystem::create_directories(folder.path() / "play" / "folder.txt");
    makeFifo(folder.path() / "play" / "fifo.txt");
    // Opening a FIFO for reading normally blocks until a writer comes, hence withoutWaitingOn. The
    // message carries the file name without its folder.
    for (const char* name : {"missing.txt", "empty.txt", "folder.txt", "fifo.txt"}) {
        const std::filesystem::path path = folder.path() / "play" / name;
        EXPECT_EQ(withoutWaitingOn(path, [&] { return errorOf(path); }), std::string("Missing or empty resource: ") + name);
    }
}

TEST(ResourceReader, ExistsAsksTheFileSystem) {
    TempFolder folder;
    folder.write("play/empty.txt", "");
    // Existence says nothing about readability: readGameResource refuses both an empty file and a
    // folder.
    EXPECT_TRUE(resourceExists(folder.path() / "play" / "empty.txt"));
    EXPECT_TRUE(resourceExists(folder.path() / "play"));
    EXPECT_FALSE(resourceExists(folder.path() / "play" / "absent.txt"));
}

TEST(ResourceReader, StreamKeepsCarriageReturns) {
    TempFolder folder;
    std::istringstream stream = openResourceStream(folder.write("play/lines.txt", "one\r\ntwo\n\r\n"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(stream, line)) lines.push_back(line);
    // getline removes only the line feed, so the carriage returns stay for the caller to handle.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "two", "\r"}));
}

// The hook is a process-wide setting: every test that installs one restores it.
class HookedReader : public ::testing::Test {
protected:
    void SetUp() override { resourceReadHook = &answer; }
    void TearDown() override { resourceReadHook = nullptr; }

    // Static, so that its plain address fits the hook. A probe reports an unknown file through the
    // returned text, while a read throws.
    static std::string answer(const std::filesystem::path& path, bool probe) {
        const bool known = path.filename() == "known.txt";
        if (probe) return known ? "1" : "";
        if (!known) throw std::runtime_error("Missing resource: " + path.parent_path().filename().string() + "/" +
                                             path.filename().string());
        return "from the store";
    }
};

TEST_F(HookedReader, AnswersEveryRead) {
    TempFolder folder;
    // A plain file of the same name is not consulted.
    const auto plain = folder.write("play/known.txt", "plain");
    EXPECT_EQ(readGameResource(plain), "from the store");
    std::istringstream stream = openResourceStream(plain);
    std::string line;
    std::getline(stream, line);
    EXPECT_EQ(line, "from the store");
}

TEST_F(HookedReader, ExistsUsesTheProbe) {
    TempFolder folder;
    const auto plain = folder.write("play/absent.txt", "plain file exists");
    // No such file is on disk, and the one below is: the hook overrides the disk both ways.
    EXPECT_TRUE(resourceExists("base/play/known.txt"));
    EXPECT_FALSE(resourceExists(plain));
}

// The reader's own text would name only the file; the folder in the message shows that the hook's
// error came through.
TEST_F(HookedReader, HookErrorsPassUnchanged) { EXPECT_EQ(errorOf("base/play/absent.txt"), "Missing resource: play/absent.txt"); }

}  // namespace
}  // namespace zerl
