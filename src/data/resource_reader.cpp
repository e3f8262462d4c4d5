#include "data/resource_reader.h"

#include <fstream>
#include <stdexcept>

namespace zerl {

ResourceReadHook* resourceReadHook = nullptr;

std::string readGameResource(const std::filesystem::path& path) {
    if (resourceReadHook) return resourceReadHook(path, false);
    // A folder opens like a file here but has no size to read: it counts as missing.
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, error)) file.open(path, std::ios::binary);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    if (size < 1) throw std::runtime_error("Missing or empty resource: " + path.filename().string());
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0, std::ios::beg);
    file.read(bytes.data(), size);
    if (!file || file.gcount() != size) throw std::runtime_error("Could not read game resource");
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
