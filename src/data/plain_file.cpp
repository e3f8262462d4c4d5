/*
 * Holds either an open descriptor with its size or nothing at all, and copies the bytes out on
 * request.
 */
#include "data/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zerl {

PlainFile::PlainFile(const std::filesystem::path& path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info {};
    // fstat asks the open descriptor, not the path, so the file checked is the file read later.
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<int64_t>(info.st_size);
}

PlainFile::~PlainFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool PlainFile::readAll(std::string& bytes) const {
    if (size_ < 0) return false;
    bytes.assign(static_cast<size_t>(size_), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        // pread may return fewer bytes than asked, so the loop resumes at done; 0 means the file
        // ended early.
        const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace zerl
