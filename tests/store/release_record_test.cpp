/*
 * Checks how a signed release record is parsed, then the helpers for hex, hashing and capped file
 * reads. A record has two lines: tag, platform, version, expiry and digest separated by spaces,
 * then the signature in lower-case hex. Where a field is at fault, the line is spoiled before
 * signing, so the signature holds and cannot be the reason for the refusal. Where the signature or
 * the line ends are at fault, the text is changed after signing.
 */
#include "store/release_record.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>

#include "release_fixture.h"
#include "support/temp_folder.h"

namespace zerl {
namespace {

using testing::buildSigningKey;
using testing::TempFolder;

// Any digest of 64 lower-case hex digits would do, as parsing a record does not look for the files
// it names.
const std::string kDigest = sha256Hex("files");

std::string sign(const std::string& line) { return signReleaseRecord(buildSigningKey(), line); }

// True when parsing throws a runtime_error. The text of the error is checked as well, so all
// faults have to give the same message. Exceptions of other types are not caught and fail the
// test.
bool releaseFails(const std::string& text, bool checkExpiry = false) {
    try {
        parseReleaseRecord(text, checkExpiry);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid or incomplete Quessar release");
        return true;
    }
    return false;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. When LF becomes CR LF, the new text contains
    // the old, and starting again at the same place would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A first line of exactly `length` bytes: the fields padded with spaces.
std::string lineOfLength(size_t length) {
    const std::string head = "quessar-v1 linux-x64 1.0.0 4102444800";
    // The head has 37 bytes and the digest 64, so a length of 160 leaves 59 spaces. The length
    // must be at least 102 to leave one space; below 101 the unsigned subtraction would wrap.
    return head + std::string(length - head.size() - kDigest.size(), ' ') + kDigest;
}

TEST(ReleaseRecord, ValidRecordGivesItsFields) {
    const ReleaseRecord record = parseReleaseRecord(sign("quessar-v1 linux-x64 1.0.3 4102444800 " + kDigest), false);
    EXPECT_EQ(record.version, "1.0.3");
    EXPECT_EQ(record.digest, kDigest);
    // Each part of the version takes four decimal digits: 1 * 100000000 + 0 * 10000 + 3.
    EXPECT_EQ(record.versionNumber, 100000003);
}

TEST(ReleaseRecord, Faults) {
    const std::string valid = sign("quessar-v1 linux-x64 1.0.0 4102444800 " + kDigest);
    std::string upperSignature = valid;
    const size_t signatureStart = valid.find('\n') + 1;
    for (size_t i = signatureStart; i < valid.size(); ++i) {
        // One letter of the signature is raised to upper case. Its value as hex stays the same, so
        // only the strictness about case can refuse it.
        if (valid[i] >= 'a' && valid[i] <= 'f') {
            upperSignature[i] = static_cast<char>(valid[i] - 'a' + 'A');
            break;
        }
    }
    std::string flippedSignature = valid;
    // Replaced by another valid hex digit, so the line keeps its form and only the verification
    // fails.
    flippedSignature[signatureStart] = valid[signatureStart] == '0' ? '1' : '0';
    std::string upperDigest = kDigest;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upperDigest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string text;
        bool fails;
    };
    const Case cases[] = {
        {"valid", valid, false},
        {"CR LF line ends", replaceAll(valid, "\n", "\r\n"), true},
        {"first line of 160 bytes", sign(lineOfLength(160)), false},
        {"first line of 161 bytes", sign(lineOfLength(161)), true},
        {"a sixth token", sign("quessar-v1 linux-x64 1.0.0 4102444800 " + kDigest + " extra"), true},
        {"four tokens", sign("quessar-v1 linux-x64 1.0.0 " + kDigest), true},
        {"upper-case hex in the digest", sign("quessar-v1 linux-x64 1.0.0 4102444800 " + upperDigest), true},
        {"upper-case hex in the signature", upperSignature, true},
        {"a changed signature", flippedSignature, true},
        {"a changed first line", replaceAll(valid, "1.0.0", "1.0.1"), true},
        {"wrong tag", sign("quessar-v2 linux-x64 1.0.0 4102444800 " + kDigest), true},
        {"wrong platform", sign("quessar-v1 windows-x64 1.0.0 4102444800 " + kDigest), true},
        {"digest of 63 characters", sign("quessar-v1 linux-x64 1.0.0 4102444800 " + kDigest.substr(1)), true},
        {"expiry not a number", sign("quessar-v1 linux-x64 1.0.0 soon " + kDigest), true},
        {"expiry with trailing text", sign("quessar-v1 linux-x64 1.0.0 41x " + kDigest), true},
        {"no final LF", valid.substr(0, valid.size() - 1), true},
        {"a byte after the final LF", valid + "\n", true},
        {"no signature line", valid.substr(0, signatureStart), true},
        {"empty", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(releaseFails(c.text), c.fails) << c.what;
}

TEST(ReleaseRecord, VersionForms) {
    struct Case {
        const char* version;
        int64_t number;  // -1: the record fails
    };
    // A part has one to four digits and no leading zero, so 12.345.6789 gives 1200000000 + 3450000
    // + 6789 = 1203456789. A part of 10000 would run into the digits of the part before it.
    const Case cases[] = {
        {"1.0.3", 100000003},    {"0.0.0", 0},        {"9999.9999.9999", 999999999999},
        {"12.345.6789", 1203456789}, {"1.02.3", -1},   {"01.2.3", -1},
        {"1.2.03", -1},          {"1.2", -1},         {"1.2.3.4", -1},
        {"10000.0.0", -1},       {"1..3", -1},        {"1.2.", -1},
        {".1.2", -1},            {"1.-2.3", -1},      {"1.a.3", -1},
    };
    for (const Case& c : cases) {
        const std::string text = sign(std::string("quessar-v1 linux-x64 ") + c.version + " 4102444800 " + kDigest);
        if (c.number < 0) {
            EXPECT_TRUE(releaseFails(text)) << c.version;
        } else {
            EXPECT_EQ(parseReleaseRecord(text, false).versionNumber, c.number) << c.version;
        }
    }
}

TEST(ReleaseRecord, ExpiryCountsOnlyWhenAsked) {
    // The margins of ten seconds and one hour keep the outcome the same however slowly the test
    // runs.
    const std::string past = sign("quessar-v1 linux-x64 1.0.0 " + std::to_string(std::time(nullptr) - 10) + " " + kDigest);
    const std::string future = sign("quessar-v1 linux-x64 1.0.0 " + std::to_string(std::time(nullptr) + 3600) + " " + kDigest);
    EXPECT_FALSE(releaseFails(past, false));
    EXPECT_TRUE(releaseFails(past, true));
    EXPECT_FALSE(releaseFails(future, true));
}

TEST(ReleaseRecord, SignatureOfAnotherKeyFails) {
    EVP_PKEY* other = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(other, nullptr);
    const SigningKey otherKey(other);
    // The record is well formed and its signature is genuine, but it was made with a key other
    // than the build's.
    EXPECT_TRUE(releaseFails(signReleaseRecord(otherKey, "quessar-v1 linux-x64 1.0.0 4102444800 " + kDigest)));
}

TEST(ReleaseHelpers, HexDecode) {
    EXPECT_EQ(hexDecode(""), "");
    // The length is given because the first byte is zero and would end a plain C string.
    EXPECT_EQ(hexDecode("00ff7a"), std::string("\x00\xff\x7a", 3));
    // In turn: an upper-case digit, an odd length, letters beyond f, a prefix and a space.
    for (const char* bad : {"0F", "abc", "zz", "0x", " 0"}) {
        EXPECT_THROW(hexDecode(bad), std::runtime_error) << bad;
    }
}

TEST(ReleaseHelpers, Sha256) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256("abc").size(), 32u);
}

TEST(ReleaseHelpers, ReadFileCapped) {
    TempFolder folder;
    folder.write("four", "abcd");
    folder.write("empty", "");
    std::filesystem::create_directories(folder.path() / "folder");
    // The cap is inclusive: four bytes pass with a cap of 4 and throw with a cap of 3.
    EXPECT_EQ(readFileCapped(folder.path() / "four", 4), "abcd");
    // An empty file counts as a failure, just like a missing one or a folder.
    for (const char* name : {"empty", "missing", "folder"}) {
        EXPECT_THROW(readFileCapped(folder.path() / name, 100), std::runtime_error) << name;
    }
    EXPECT_THROW(readFileCapped(folder.path() / "four", 3), std::runtime_error);
}

}  // namespace
}  // namespace zerl
