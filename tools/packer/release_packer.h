#pragma once
// Writes a complete, signed installation of the game: the launcher and the
// current-version record at the root, the version folder with its receipt,
// file list and executables, and the encrypted objects of every resource.

#include <openssl/evp.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zerl {

struct SigningKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using SigningKey = std::unique_ptr<EVP_PKEY, SigningKeyFree>;

// A P-256 private key in PEM form.
SigningKey loadSigningKey(const std::filesystem::path& pemFile);

// "quessar-v1 linux-x64 <version> <expiry> <digest>", without its LF.
std::string releaseRecordLine(std::string_view version, int64_t expiry, std::string_view digest);
// The record: the line, LF, the 128-hex signature over the line with its LF, LF.
std::string signReleaseRecord(const SigningKey& key, std::string_view firstLine);

// nonce || AES-256-GCM ciphertext || tag, with a fresh random nonce.
std::string sealObject(std::string_view plain, std::string_view additionalData);
// One chunk of a resource (1 to 1 MiB bytes) as an object: its length, then
// its compressed bytes, sealed.
std::string makeChunkObject(std::string_view chunk, std::string_view additionalData);

struct PackInput {
    std::filesystem::path dataFolder;  // holds the data folders play, vectors, assets, audio, score
    std::filesystem::path gameExecutable;
    std::filesystem::path sdlLibrary;
    std::filesystem::path launcher;
    std::filesystem::path signingKey;
    std::filesystem::path root;  // the installation to write; replaced whole
    std::string version = "1.0.0";
    int64_t expiry = 0;
    unsigned threads = 0;  // 0: one per core
};

struct PackResult {
    std::string digest;         // the version folder's name
    uint64_t resourceBytes = 0; // plain bytes of every resource packed
};

// Throws a runtime error naming the fault.
PackResult packInstallation(const PackInput& input);

}  // namespace zerl
