#pragma once
// A FIFO in a test folder, and a check that a file operation on it does not
// wait for the FIFO's other end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

namespace zerl::testing {

inline std::filesystem::path makeFifo(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// Runs the operation on a thread and returns its result. An operation still
// waiting after ten seconds fails the test and is let go: the FIFO's other
// end is opened and whatever is written into it is drained.
template <typename Operation>
auto withoutWaitingOn(const std::filesystem::path& fifo, Operation operation) {
    auto done = std::async(std::launch::async, std::move(operation));
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "waited on the FIFO " << fifo;
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        char sink[4096];
        while (done.wait_for(std::chrono::milliseconds(10)) == std::future_status::timeout) {
            while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
            }
        }
        if (fd >= 0) ::close(fd);
    }
    return done.get();
}

}  // namespace zerl::testing
