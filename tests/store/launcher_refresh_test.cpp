/*
 * Checks when the launcher at the root of an installation is replaced by the copy its release
 * carries, and when it must stay as it is. Each test builds an Installation, which writes a signed
 * release, puts a different launcher at the root and opens the store on that release. The tests
 * then enter at one of three levels: replaceBootstrap alone, runBootstrapUpdate with the updater
 * lock around it, or refreshBootstrap for the whole path. The last must be followed by
 * joinBootstrapRefresh before the launcher is read, because the work may be on another thread.
 */
#include "store/launcher_refresh.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "release_fixture.h"
#include "store/release_record.h"
#include "store/resource_store.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::ReleaseBuilder;
using testing::TempFolder;

// Both texts pass as ELF files and differ only after the header, so reading the launcher back
// tells which copy is in place.
const std::string kInstalledLauncher = std::string("\x7f" "ELF", 4) + " installed launcher";
const std::string kReleaseLauncher = std::string("\x7f" "ELF", 4) + " release launcher";

// An installation whose release carries `releaseCopy` as its launcher and
// whose root holds the installed launcher.
struct Installation {
    // Declared before root because members are initialised in order and root is built from this
    // folder's path.
    TempFolder folder;
    std::filesystem::path root = folder.path() / "install";
    std::filesystem::path version;

    // The release is finished before the store opens, since opening reads the version folder. The
    // launcher written here lies at root / "Quessar", the path that launcher() reads.
    explicit Installation(const std::string& releaseCopy) {
        ReleaseBuilder release{root};
        release.addResource("bootstrap/Quessar", {releaseCopy});
        version = release.finish();
        folder.write("install/Quessar", kInstalledLauncher);
        ResourceStore::open(version);
    }
    std::string versionName() const { return version.filename().string(); }
    std::string launcher() const { return readFileCapped(root / "Quessar", 1 << 20); }
    // Looks for a temporary file left in the root. The extension is the part from the last dot, so
    // "Quessar.123.partial" is found.
    bool partialLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            if (entry.path().extension() == ".partial") return true;
        }
        return false;
    }
};

TEST(LauncherRefresh, IsStillCurrentComparesTheCurrentRecord) {
    Installation installation(kReleaseLauncher);
    EXPECT_TRUE(isStillCurrent(installation.root, installation.versionName()));
    // A well-formed digest that the record does not name gives false, whereas the damaged record
    // below throws.
    EXPECT_FALSE(isStillCurrent(installation.root, std::string(64, 'a')));
    std::ofstream(installation.root / "current", std::ios::trunc) << "damaged";
    EXPECT_THROW(isStillCurrent(installation.root, installation.versionName()), std::runtime_error);
}

TEST(LauncherRefresh, ReplaceWritesTheReleaseCopy) {
    Installation installation(kReleaseLauncher);
    replaceBootstrap(installation.root, installation.versionName(), kReleaseLauncher);
    EXPECT_EQ(installation.launcher(), kReleaseLauncher);
    EXPECT_EQ(::access((installation.root / "Quessar").c_str(), X_OK), 0);
    EXPECT_FALSE(installation.partialLeft());
}

TEST(LauncherRefresh, ReplaceLeavesTheLauncherWhenNoLongerCurrent) {
    Installation installation(kReleaseLauncher);
    // The record is correctly signed and names another version, so the comparison of digests is
    // what stops the replacement, not a bad signature.
    std::ofstream(installation.root / "current", std::ios::trunc) << testing::signedRecord(std::string(64, 'c'));
    replaceBootstrap(installation.root, installation.versionName(), kReleaseLauncher);
    EXPECT_EQ(installation.launcher(), kInstalledLauncher);
}

TEST(LauncherRefresh, ExistingTemporaryFileStopsTheReplacement) {
    Installation installation(kReleaseLauncher);
    // The temporary name holds the process id. The replacement runs in this same process, so the
    // test can create the file in advance.
    const std::filesystem::path partial =
        installation.root / ("Quessar." + std::to_string(::getpid()) + ".partial");
    std::ofstream(partial) << "left by an earlier run";
    replaceBootstrap(installation.root, installation.versionName(), kReleaseLauncher);
    EXPECT_EQ(installation.launcher(), kInstalledLauncher);
    // The launcher is left alone, yet the old temporary file is gone afterwards and cannot stand
    // in the way of a later attempt.
    EXPECT_FALSE(installation.partialLeft());
}

TEST(LauncherRefresh, UpdateTakesTheUpdaterLock) {
    Installation installation(kReleaseLauncher);
    runBootstrapUpdate({installation.root, installation.versionName(), kReleaseLauncher});
    EXPECT_EQ(installation.launcher(), kReleaseLauncher);
}

// Another running copy holds the lock for longer than the update waits.
TEST(LauncherRefresh, UpdateGivesUpWhenTheLockStaysTaken) {
    Installation installation(kReleaseLauncher);
    // An flock lock belongs to the open file description, so this descriptor blocks a second open
    // of the file even within one process. That lets the test play the other running copy.
    const int held = ::open((installation.root / kUpdaterLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    runBootstrapUpdate({installation.root, installation.versionName(), kReleaseLauncher});
    EXPECT_EQ(installation.launcher(), kInstalledLauncher);
    ::close(held);
}

// These cases must be turned down before the refresh thread starts, or they would use up its
// single run and leave none for the last test.
TEST(LauncherRefresh, RefreshIgnoresWhatItMustNotInstall) {
    struct Case {
        const char* what;
        std::string releaseCopy;
        bool removeLauncher;
    };
    const Case cases[] = {
        {"a copy without the ELF header", "MZ not for this platform", false},
        {"a copy of three bytes", std::string("\x7f" "EL", 3), false},
        {"no installed launcher", kReleaseLauncher, true},
    };
    for (const Case& c : cases) {
        Installation installation(c.releaseCopy);
        // Removed only after construction, because the constructor writes the launcher. The
        // refresh replaces an existing launcher but must not create one.
        if (c.removeLauncher) std::filesystem::remove(installation.root / "Quessar");
        refreshBootstrap(installation.version);
        joinBootstrapRefresh();
        if (c.removeLauncher) {
            EXPECT_FALSE(std::filesystem::exists(installation.root / "Quessar")) << c.what;
        } else {
            EXPECT_EQ(installation.launcher(), kInstalledLauncher) << c.what;
        }
    }
}

TEST(LauncherRefresh, RefreshOutsideAVersionsFolderDoesNothing) {
    Installation installation(kReleaseLauncher);
    // The folder keeps the digest as its name and holds the same files, so only the parent not
    // being called "versions" sets it apart.
    const std::filesystem::path elsewhere = installation.folder.path() / "other" / installation.versionName();
    std::filesystem::create_directories(elsewhere.parent_path());
    std::filesystem::copy(installation.version, elsewhere);
    refreshBootstrap(elsewhere);
    joinBootstrapRefresh();
    EXPECT_EQ(installation.launcher(), kInstalledLauncher);
}

// The only test that starts the refresh thread, which runs once per process.
TEST(LauncherRefresh, RefreshReplacesADifferentLauncherInTheBackground) {
    Installation installation(kReleaseLauncher);
    // The filename of a path that ends in a separator is empty, so the version name has to be
    // found despite the trailing slash.
    refreshBootstrap(installation.version.string() + "/");
    joinBootstrapRefresh();
    EXPECT_EQ(installation.launcher(), kReleaseLauncher);
}

}  // namespace
}  // namespace zerl
