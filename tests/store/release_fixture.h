#pragma once
// Small signed releases for the store's tests, made with the packer's own
// code and the build's signing key.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "release_packer.h"

namespace zerl::testing {

const SigningKey& buildSigningKey();

// A signed record naming the digest, with the given version.
std::string signedRecord(std::string_view digest, std::string_view version = "1.0.0");

// The file list lines of the two executables, each a one-byte file.
std::string executableLines();

// A hand-made installation under `root`: objects are added one by one and
// their lines collected; `finish` writes the version folder for the lines.
struct ReleaseBuilder {
    std::filesystem::path root;
    std::string lines = executableLines();

    // Writes the object under its digest and lists it as the next chunk of `name`.
    void addObject(std::string_view name, const std::string& object);
    // Packs each chunk as the packer does, under its own index.
    void addResource(std::string_view name, const std::vector<std::string>& chunks);
    // Writes versions/<digest>/ with files and receipt, and root/current; returns the version folder.
    std::filesystem::path finish() const;
};

}  // namespace zerl::testing
