#pragma once
// A plain file opened for reading only when it is a regular file. Opening
// never waits: a FIFO (which would hold the open until a writer came), a
// device or a folder at the path is left unopened and reads as absent.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zerl {

class PlainFile {
public:
    explicit PlainFile(const std::filesystem::path& path);
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    // The size in bytes; -1 when the path is not a regular file that opens.
    int64_t size() const { return size_; }
    // The size() bytes from the start; false when a read fails or stops short.
    bool readAll(std::string& bytes) const;

private:
    int fd_ = -1;
    int64_t size_ = -1;
};

}  // namespace zerl
