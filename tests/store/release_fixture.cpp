/*
 * Writes a release to disk from lines gathered in memory. addResource seals chunks and passes them
 * to addObject, which stores each one and appends its line; finish hashes and signs the lines, so
 * it comes after all additions.
 */
#include "release_fixture.h"

#include <fstream>

#include "store/file_list.h"
#include "store/release_record.h"

namespace zerl::testing {
namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

const SigningKey& buildSigningKey() {
    // Loaded on first use and kept for the whole process.
    static const SigningKey key = loadSigningKey(QUESSAR_SIGNING_KEY_FILE);
    return key;
}

std::string signedRecord(std::string_view digest, std::string_view version) {
    return signReleaseRecord(buildSigningKey(), releaseRecordLine(version, 4102444800, digest));
}

std::string executableLines() {
    // Only the sizes and digests of the contents "g" and "s" are listed; no such files are
    // written.
    return std::string(kGameExecutableName) + " 1 " + sha256Hex("g") + "\n" + std::string(kSdlLibraryName) + " 1 " +
           sha256Hex("s") + "\n";
}

void ReleaseBuilder::addObject(std::string_view name, const std::string& object) {
    const std::string id = sha256Hex(object);
    writeFile(root / "objects" / id, object);
    // The order of lines is the order of chunks.
    lines += sha256Hex(name) + " " + std::to_string(object.size()) + " " + id + "\n";
}

void ReleaseBuilder::addResource(std::string_view name, const std::vector<std::string>& chunks) {
    for (size_t i = 0; i < chunks.size(); ++i) {
        // The label ties a chunk to its place, for example "play/stats.txt/0".
        addObject(name, makeChunkObject(chunks[i], std::string(name) + "/" + std::to_string(i)));
    }
}

std::filesystem::path ReleaseBuilder::finish() const {
    const std::string digest = sha256Hex(lines);
    const std::filesystem::path folder = root / "versions" / digest;
    writeFile(folder / "files", lines);
    writeFile(folder / "receipt", signedRecord(digest));
    writeFile(root / "current", signedRecord(digest));
    return folder;
}

}  // namespace zerl::testing
