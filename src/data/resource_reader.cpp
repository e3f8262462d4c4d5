/*
 * Sends reads and existence checks through the hook once it is set, and to the file system until
 * then.
 */
#include "data/resource_reader.h"

#include <stdexcept>

#include "data/plain_file.h"

namespace zerl {

ResourceReadHook* resourceReadHook = nullptr;

std::string readGameResource(const std::filesystem::path& path) {
    if (resourceReadHook) return resourceReadHook(path, false);
    // Anything but a regular file (a folder, a FIFO, a device) counts as missing.
    const PlainFile file(path);
    // size() is -1 for a path that did not open as a regular file and 0 for an empty one; both end
    // here, with the bare file name in the message.
    if (file.size() < 1) throw std::runtime_error("Missing or empty resource: " + path.filename().string());
    std::string bytes;
    if (!file.readAll(bytes)) throw std::runtime_error("Could not read game resource");
    return bytes;
}

bool resourceExists(const std::filesystem::path& path) {
    if (resourceReadHook) return !resourceReadHook(path, true).empty();
    return std::filesystem::exists(path);
}

std::istringstream openResourceStream(const std::filesystem::path& path) {
    return std::istringstream(readGameResource(path), std::ios::in | std::ios::binary);
}

}  // namespace zerl
