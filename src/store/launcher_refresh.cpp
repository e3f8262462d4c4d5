/*
 * Replaces the launcher in the installation root when the copy in a version folder has different
 * bytes. refreshBootstrap runs on the caller's thread: it derives the root from the folder path,
 * compares the two files and hands its own copies of the data to one background thread. There
 * runBootstrapUpdate takes a file lock shared between processes, and replaceBootstrap writes a
 * sibling file and renames it over the launcher. joinBootstrapRefresh waits for that thread.
 */
#include "store/launcher_refresh.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "store/file_list.h"
#include "store/release_record.h"
#include "store/resource_store.h"

namespace zerl {
namespace {

constexpr uint64_t kMaxRecordBytes = 512;
constexpr auto kLockWait = std::chrono::milliseconds(6000);
constexpr auto kLockPoll = std::chrono::milliseconds(20);
constexpr int kMoveAttempts = 60;
constexpr auto kMoveRetryDelay = std::chrono::milliseconds(100);

// Set before the thread is created and not reset, so a later call cannot assign over a running
// jthread, which would block to join it.
bool started = false;

std::jthread& bootstrapThread() {
    // Lives for the whole process; its destructor joins a refresh still running at exit.
    static std::jthread thread;
    return thread;
}

bool isElf(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "\x7f" "ELF") == 0; }

// Opens with create-new semantics, writes every byte and flushes to disk.
bool writeNewFile(const std::filesystem::path& path, const std::string& bytes) {
    // O_EXCL refuses a file that already exists. The mode matters because the rename carries it
    // over to the launcher, which must stay executable.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0) return false;
    size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the caller renames the file, or a crash could leave the
    // launcher's name on incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Makes a finished move durable, as a write-through move would be.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The lock is an exclusive flock, released by the kernel if its holder dies.
int lockUpdater(const std::filesystem::path& root) {
    const int fd = ::open((root / kUpdaterLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is polled every 20 ms for about 6 seconds; another error gives up
        // at once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return fd;
}

}  // namespace

// A version folder is named by the digest in its record, so comparing the two tells whether that
// version is the current one. Expiry is not checked, so an installed release stays current after
// it. Throws if the record cannot be read or verified.
bool isStillCurrent(const std::filesystem::path& root, const std::string& versionName) {
    return parseReleaseRecord(readFileCapped(root / "current", kMaxRecordBytes), false).digest == versionName;
}

void replaceBootstrap(const std::filesystem::path& root, const std::string& versionName,
                      const std::string& launcherBytes) {
    if (!isStillCurrent(root, versionName)) return;
    const std::filesystem::path launcher = root / kLauncherName;
    // Compared again under the lock, since another process may have finished the same update
    // during the wait.
    if (readFileCapped(launcher, kMaxExecutableBytes) == launcherBytes) return;
    // Lies in the launcher's own folder because rename replaces a file atomically only within one
    // filesystem.
    const std::filesystem::path partial =
        root / (std::string(kLauncherName) + "." + std::to_string(::getpid()) + ".partial");
    bool ready = writeNewFile(partial, launcherBytes);
    if (ready) ready = readFileCapped(partial, kMaxExecutableBytes) == launcherBytes;
    bool moved = false;
    // The current version is read again before each attempt, so a switch to another release during
    // the waits stops the move.
    for (int attempt = 0; ready && !moved && attempt < kMoveAttempts && isStillCurrent(root, versionName);
         ++attempt) {
        if (::rename(partial.c_str(), launcher.c_str()) == 0) {
            moved = true;
            syncFolder(root);
        } else if (errno == EACCES || errno == EBUSY || errno == ETXTBSY) {
            std::this_thread::sleep_for(kMoveRetryDelay);
        } else {
            break;
        }
    }
    if (!moved) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
}

void runBootstrapUpdate(BootstrapUpdate update) {
    const int lock = lockUpdater(update.root);
    if (lock < 0) return;
    // An exception leaving a thread's function would end the process; catching it here also lets
    // the unlock below run.
    try {
        replaceBootstrap(update.root, update.versionName, update.launcherBytes);
    } catch (...) {
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
}

void refreshBootstrap(const std::filesystem::path& versionFolder) {
    try {
        const std::filesystem::path folder = withoutTrailingSeparator(versionFolder);
        // For /g/versions/ab the root becomes /g and the version name ab; a folder laid out
        // otherwise is left alone.
        if (folder.parent_path().filename() != "versions") return;
        BootstrapUpdate update;
        update.root = folder.parent_path().parent_path();
        update.versionName = folder.filename().string();
        update.launcherBytes =
            ResourceStore::readResource(folder / kLauncherResourceFolder / kLauncherName, false);
        if (!isElf(update.launcherBytes) || update.launcherBytes.size() > kMaxExecutableBytes) return;
        if (readFileCapped(update.root / kLauncherName, kMaxExecutableBytes) == update.launcherBytes) return;
        if (started) return;
        started = true;
        bootstrapThread() = std::jthread(runBootstrapUpdate, std::move(update));
    } catch (...) {
    }
}

void joinBootstrapRefresh() {
    std::jthread& thread = bootstrapThread();
    if (thread.joinable()) thread.join();
}

}  // namespace zerl
