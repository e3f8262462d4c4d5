#pragma once
// The installed copy's resources: opened once at start-up from the running
// version folder, then answering every read of the resource reader through
// its hook from encrypted, compressed objects.

#include <filesystem>
#include <string>
#include <string_view>

#include "store/file_list.h"

namespace zerl {

// The most plain bytes one chunk holds.
inline constexpr uint32_t kMaxChunkPlainBytes = 1048576;

struct ResourceStore {
    ResourceIndex index;
    std::filesystem::path objectsFolder;

    // Verifies the version folder's receipt and file list, loads the index and
    // installs the read hook; throws the release error on any fault.
    static void open(const std::filesystem::path& versionFolder);
    // The hook: a resource is named by the last two components of its path.
    static std::string readResource(const std::filesystem::path& path, bool probe);
    // One chunk's plain bytes; `additionalData` is "folder/file/index".
    static std::string readObject(const FileEntry& entry, std::string_view additionalData);
};

extern ResourceStore resourceStore;

// "folder/file" of a reader path, the resource's name in the store.
std::string resourceName(const std::filesystem::path& path);

// A version folder as given (the base path ends with a separator) without
// its trailing separator.
std::filesystem::path withoutTrailingSeparator(const std::filesystem::path& folder);

}  // namespace zerl
