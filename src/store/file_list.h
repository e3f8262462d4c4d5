#pragma once
// A version's "files" list: every file of the version and the chunks it is
// made of. A verified receipt vouches for the list by its digest, and the list
// vouches for every object by the object's own digest.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/release_record.h"

namespace zerl {

// The executables a version folder holds beside the file list.
inline constexpr std::string_view kGameExecutableName = "QuessarGame";
inline constexpr std::string_view kSdlLibraryName = "libSDL3.so.0";

inline constexpr uint64_t kMaxFileListBytes = 1048576;
inline constexpr uint64_t kMaxExecutableBytes = 33554432;
inline constexpr uint64_t kMaxResourceChunkBytes = 2097152;
inline constexpr size_t kMaxResourceChunks = 128;
inline constexpr uint64_t kMaxReleaseBytes = 4294967296;

// One chunk of a file.
struct FileEntry {
    uint64_t size = 0;
    std::string objectId;  // 64 lower-case hex characters

    // The data is exactly this chunk: its length and its SHA-256.
    void verify(std::string_view data) const;
};

// Name (an executable's, or the sha256Hex of a resource's "folder/file") to
// its chunks in file order.
using ResourceIndex = std::map<std::string, std::vector<FileEntry>, std::less<>>;

ResourceIndex parseFileList(std::string_view text, const ReleaseRecord& record);

}  // namespace zerl
