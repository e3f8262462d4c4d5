#pragma once
// Signed release records and the small helpers the release store shares: an
// installed copy starts only from a version folder whose record is correctly
// signed, and every digest the store compares is computed here.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zerl {

// The one error of every fault in a release: missing, damaged or unsigned.
inline constexpr const char* kReleaseError = "Invalid or incomplete Quessar release";

struct ReleaseRecord {
    std::string version;  // "A.B.C"
    std::string digest;   // 64 lower-case hex characters: the file list's SHA-256
    int64_t versionNumber = 0;
};

// Two lines: "quessar-v1 linux-x64 A.B.C expiry digest" (at most 160 bytes)
// and the 128-hex ECDSA P-256 signature r||s over the SHA-256 of line 1 with
// its LF.
ReleaseRecord parseReleaseRecord(std::string_view text, bool checkExpiry);
void verifyReleaseSignature(std::string_view message, std::string_view signatureHex);

// Lower-case hex only, an even number of characters.
std::string hexDecode(std::string_view hexText);
std::string hexEncode(std::string_view bytes);
// The whole file; fails when it is missing, empty, larger than `cap` or unreadable.
std::string readFileCapped(const std::filesystem::path& path, uint64_t cap);
std::string sha256(std::string_view data);
std::string sha256Hex(std::string_view data);
void requireRelease(bool ok);

// Exactly 64 characters from "0123456789abcdef".
bool isHexDigest(std::string_view text);

}  // namespace zerl
