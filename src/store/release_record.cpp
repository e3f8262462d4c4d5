/*
 * Reads and authenticates a signed release record, and supplies the hashing, hex and capped file
 * reading that other store code uses. parseReleaseRecord checks the layout, verifies the signature
 * over the first line and only then interprets its tokens, so no value from an unverified line
 * reaches a ReleaseRecord. Verification hashes the line, converts the raw signature to DER and
 * checks it with the key built from kReleasePublicKeyHex. Failed checks throw through
 * requireRelease, so callers have no error codes to test.
 */
#include "store/release_record.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "release_keys.h"

namespace zerl {
namespace {

constexpr size_t kMaxFirstLine = 160;
constexpr size_t kSignatureHexLength = 128;
constexpr std::string_view kFormatTag = "quessar-v1";
constexpr std::string_view kPlatform = "linux-x64";

// Upper-case digits give -1 too, so each digest has one spelling and can be compared as a string
// with the output of hexEncode.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::vector<std::string_view> splitTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        // Trailing whitespace leaves an empty run here, which is not a token.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// One part of A.B.C: 1 to 4 digits, no leading zero unless the part is "0".
bool parseVersionPart(std::string_view part, int64_t& value) {
    if (part.empty() || part.size() > 4) return false;
    if (part.size() > 1 && part[0] == '0') return false;
    value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Each part is below 10000, so the packed numbers sort like the versions: 1.10.0 gives 100100000,
// above 1.9.9999 with 100099999.
int64_t parseVersion(std::string_view version) {
    const size_t first = version.find('.');
    requireRelease(first != std::string_view::npos);
    const size_t second = version.find('.', first + 1);
    requireRelease(second != std::string_view::npos);
    int64_t a = 0, b = 0, c = 0;
    requireRelease(parseVersionPart(version.substr(0, first), a));
    requireRelease(parseVersionPart(version.substr(first + 1, second - first - 1), b));
    // A third dot would fall into this last part, where it fails as a non-digit.
    requireRelease(parseVersionPart(version.substr(second + 1), c));
    return (a * 10000 + b) * 10000 + c;
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// The build's public key: the uncompressed P-256 point 04 || X || Y.
std::unique_ptr<EVP_PKEY, KeyFree> releasePublicKey() {
    const std::string point = hexDecode(kReleasePublicKeyHex);
    // X and Y take 32 bytes each; the leading 04 is not part of the constant and is added below.
    requireRelease(point.size() == 64);
    std::array<unsigned char, 65> encoded{0x04};
    std::copy(point.begin(), point.end(), encoded.begin() + 1);
    // The parameters point into encoded rather than copying it, so it must outlive the
    // EVP_PKEY_fromdata call.
    std::array<OSSL_PARAM, 3> params = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size()),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    requireRelease(context && EVP_PKEY_fromdata_init(context.get()) == 1);
    EVP_PKEY* key = nullptr;
    requireRelease(EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.data()) == 1 && key);
    return std::unique_ptr<EVP_PKEY, KeyFree>(key);
}

// The raw r || s signature in the DER form the verifier takes.
std::string derSignature(const std::string& raw) {
    ECDSA_SIG* signature = ECDSA_SIG_new();
    requireRelease(signature != nullptr);
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr);
    // On success the signature owns r and s, and freeing them separately would free them twice. On
    // failure they still belong to this function; BN_free accepts null.
    if (!r || !s || ECDSA_SIG_set0(signature, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(signature);
        requireRelease(false);
    }
    unsigned char* der = nullptr;
    // With der null, the call allocates the buffer itself, hence OPENSSL_free below. The length
    // varies with the values of r and s.
    const int length = i2d_ECDSA_SIG(signature, &der);
    ECDSA_SIG_free(signature);
    requireRelease(length > 0 && der);
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

}  // namespace

void requireRelease(bool ok) {
    if (!ok) throw std::runtime_error(kReleaseError);
}

bool isHexDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (hexValue(c) < 0) return false;
    }
    return true;
}

std::string hexDecode(std::string_view hexText) {
    requireRelease(hexText.size() % 2 == 0);
    std::string bytes(hexText.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(hexText[2 * i]);
        const int low = hexValue(hexText[2 * i + 1]);
        requireRelease(high >= 0 && low >= 0);
        // The first digit is the high half: 7f gives 7 * 16 + 15 = 127.
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytes;
}

std::string hexEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte from 80 up would be negative and index before the start of
        // kDigits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = kDigits[byte >> 4];
        text[2 * i + 1] = kDigits[byte & 15];
    }
    return text;
}

std::string readFileCapped(const std::filesystem::path& path, uint64_t cap) {
    std::error_code error;
    // With the error argument, a missing path gives false and so the common release error instead
    // of a filesystem exception.
    requireRelease(std::filesystem::is_regular_file(path, error));
    std::ifstream file(path, std::ios::binary);
    file.seekg(0, std::ios::end);
    // A failed open or seek becomes -1, which the next check rejects together with an empty file.
    // That check also comes before the allocation, so the cap bounds the memory used.
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    requireRelease(size > 0 && static_cast<uint64_t>(size) <= cap);
    std::string bytes(static_cast<size_t>(size), '\0');
    file.seekg(0, std::ios::beg);
    file.read(bytes.data(), size);
    requireRelease(file && file.gcount() == size);
    return bytes;
}

std::string sha256(std::string_view data) {
    std::string digest(32, '\0');
    unsigned int length = 0;
    requireRelease(EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
                              EVP_sha256(), nullptr) == 1 &&
                   length == 32);
    return digest;
}

std::string sha256Hex(std::string_view data) { return hexEncode(sha256(data)); }

void verifyReleaseSignature(std::string_view message, std::string_view signatureHex) {
    const std::string digest = sha256(message);
    const std::string signature = hexDecode(signatureHex);
    requireRelease(signature.size() == 64);
    const std::string der = derSignature(signature);
    const auto key = releasePublicKey();
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(EVP_PKEY_CTX_new(key.get(), nullptr));
    requireRelease(context && EVP_PKEY_verify_init(context.get()) == 1);
    // Takes the digest as already computed and does not hash it again. Only 1 means a valid
    // signature; 0 and negative results are both refused.
    requireRelease(EVP_PKEY_verify(context.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                                   reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) == 1);
}

ReleaseRecord parseReleaseRecord(std::string_view text, bool checkExpiry) {
    requireRelease(!text.empty());
    const size_t lineEnd = text.find('\n');
    requireRelease(lineEnd != std::string_view::npos && lineEnd <= kMaxFirstLine);
    // The record is the first line, its newline, 128 hex digits and a final newline, with nothing
    // after: a first line of 100 characters needs exactly 230 bytes.
    requireRelease(text.size() == lineEnd + kSignatureHexLength + 2 && text.back() == '\n');
    // The signed message includes the newline that ends the first line, so a signature made
    // without it does not verify.
    verifyReleaseSignature(text.substr(0, lineEnd + 1), text.substr(lineEnd + 1, kSignatureHexLength));

    const std::vector<std::string_view> tokens = splitTokens(text.substr(0, lineEnd));
    // The tokens are, in order, format tag, platform, version, expiry and file list digest.
    requireRelease(tokens.size() == 5);
    requireRelease(tokens[0] == kFormatTag && tokens[1] == kPlatform && isHexDigest(tokens[4]));
    int64_t expiry = 0;
    const std::string_view expiryText = tokens[3];
    const auto parsed = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    requireRelease(parsed.ec == std::errc() && parsed.ptr == expiryText.data() + expiryText.size());
    // Expiry is compared in seconds of Unix time, and the second it names already counts as
    // expired. Without checkExpiry the token must still be a valid number.
    if (checkExpiry) requireRelease(static_cast<int64_t>(std::time(nullptr)) < expiry);

    ReleaseRecord record;
    record.version = std::string(tokens[2]);
    record.digest = std::string(tokens[4]);
    record.versionNumber = parseVersion(tokens[2]);
    return record;
}

}  // namespace zerl
