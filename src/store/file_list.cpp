/*
 * Turns the text of a file list into a map from file name to chunks, whose entries can later check
 * chunk bytes. parseFileList first matches the whole text against the digest in the release
 * record, then reads one chunk per line as name, size and digest. A failed check throws through
 * requireRelease, so a caller gets a complete index or none.
 */
#include "store/file_list.h"

#include <charconv>

namespace zerl {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Up to `count` tokens of the line and whether more follow.
size_t splitTokens(std::string_view line, std::string_view* tokens, size_t count) {
    size_t found = 0;
    size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i == line.size()) return found;
        // One token too many is counted but not stored: a line of four tokens gives 4 and fails
        // the caller's test for 3.
        if (found == count) return found + 1;
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        tokens[found++] = line.substr(start, i - start);
    }
}

bool isExecutableName(std::string_view name) { return name == kGameExecutableName || name == kSdlLibraryName; }

uint64_t parseSize(std::string_view text) {
    uint64_t value = 0;
    requireRelease(!text.empty() && text[0] != '+' && text[0] != '-');
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole token must be a number: 12x stops at the x and fails, and a value beyond 64 bits
    // sets ec.
    requireRelease(parsed.ec == std::errc() && parsed.ptr == text.data() + text.size());
    return value;
}

}  // namespace

void FileEntry::verify(std::string_view data) const {
    requireRelease(data.size() == size && sha256Hex(data) == objectId);
}

ResourceIndex parseFileList(std::string_view text, const ReleaseRecord& record) {
    requireRelease(text.size() <= kMaxFileListBytes && sha256Hex(text) == record.digest);
    ResourceIndex index;
    uint64_t total = 0;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // After a last line without a newline this is past the end, which stops the loop. A blank
        // line has no tokens and is rejected.
        lineStart = lineEnd + 1;

        std::string_view tokens[3];
        requireRelease(splitTokens(line, tokens, 3) == 3);
        const std::string_view name = tokens[0];
        const bool executable = isExecutableName(name);
        requireRelease(executable || isHexDigest(name));
        requireRelease(isHexDigest(tokens[2]));
        const uint64_t size = parseSize(tokens[1]);
        requireRelease(size >= 1 && size <= (executable ? kMaxExecutableBytes : kMaxResourceChunkBytes));
        total += size;
        requireRelease(total <= kMaxReleaseBytes);

        // Lines that repeat a name add to the same entry, so line order becomes chunk order.
        auto& chunks = index[std::string(name)];
        requireRelease(chunks.size() < (executable ? 1 : kMaxResourceChunks));
        chunks.push_back({size, std::string(tokens[2])});
    }
    requireRelease(index.count(kGameExecutableName) && index.count(kSdlLibraryName) && index.size() >= 3);
    return index;
}

}  // namespace zerl
