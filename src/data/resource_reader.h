#pragma once
// Every data file of the game is read whole through this reader. Once the
// release store is open it answers every read through the hook; before that
// (and in builds without a store) the plain file at the path is read.

#include <filesystem>
#include <sstream>
#include <string>

namespace zerl {

// With probe false: the whole resource, or throws. With probe true: "1" when
// the resource exists, "" when it does not, never throwing for an absent one.
using ResourceReadHook = std::string(const std::filesystem::path& path, bool probe);

// Written once by the release store when it opens; never cleared.
extern ResourceReadHook* resourceReadHook;

std::string readGameResource(const std::filesystem::path& path);
bool resourceExists(const std::filesystem::path& path);
// A read-only character stream over the resource's bytes, without newline
// translation: a CR before each LF stays in the lines read from it.
std::istringstream openResourceStream(const std::filesystem::path& path);

}  // namespace zerl
