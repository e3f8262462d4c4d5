/*
 * Turns the encrypted, compressed objects of a release back into plain resource bytes. Opening a
 * version folder fills the global resourceStore and then sets the read hook, so it must finish
 * before any read. A read hashes the resource's name to find its chunks, decrypts each in place
 * and decompresses them into one buffer. A failed check on a chunk ends the read, so no partial
 * resource is returned.
 */
#include "store/resource_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "data/resource_reader.h"
#include "release_keys.h"
#include "store/xpress_huffman.h"

namespace zerl {
namespace {

constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr uint64_t kMaxReceiptBytes = 512;

// An opened chunk keeps its plaintext where the ciphertext was, after the nonce.
uint32_t plainLength(const std::string& opened) {
    uint32_t length = 0;
    // Little-endian: bytes 00 10 00 00 give 4096. The unsigned cast keeps bytes from 0x80 up from
    // sign-extending.
    for (size_t i = 4; i-- > 0;) length = length << 8 | static_cast<unsigned char>(opened[kNonceBytes + i]);
    return length;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The decoded resource key lives only as long as the cipher set-up needs it.
struct KeyBytes {
    std::string bytes = hexDecode(kResourceKeyHex);
    // Runs on a throw too; unlike a plain memset, this wipe is not optimized away.
    ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Decrypts the object in place and drops its tag.
void decryptInPlace(std::string& object, std::string_view additionalData) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    requireRelease(context != nullptr);
    auto* bytes = reinterpret_cast<unsigned char*>(object.data());
    {
        KeyBytes key;
        requireRelease(key.bytes.size() == 32);
        // The cipher is chosen first, without key or nonce, because the nonce length must be set
        // before the nonce is read.
        requireRelease(EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
        requireRelease(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1);
        requireRelease(EVP_DecryptInit_ex(context.get(), nullptr, nullptr,
                                          reinterpret_cast<const unsigned char*>(key.bytes.data()), bytes) == 1);
    }
    int length = 0;
    requireRelease(additionalData.size() <= INT32_MAX);
    // A null output makes this additional data: covered by the tag but not decrypted. A chunk
    // moved to another name or index therefore fails.
    requireRelease(EVP_DecryptUpdate(context.get(), nullptr, &length,
                                     reinterpret_cast<const unsigned char*>(additionalData.data()),
                                     static_cast<int>(additionalData.size())) == 1);
    // Cannot wrap below zero, since openChunk has already refused objects of 32 bytes or less.
    const size_t cipherSize = object.size() - kNonceBytes - kTagBytes;
    unsigned char* cipherText = bytes + kNonceBytes;
    requireRelease(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, cipherText + cipherSize) == 1);
    requireRelease(EVP_DecryptUpdate(context.get(), cipherText, &length, cipherText, static_cast<int>(cipherSize)) == 1);
    size_t written = static_cast<size_t>(length);
    // The tag is checked only here, so the plaintext already written must not be used before this
    // succeeds.
    requireRelease(EVP_DecryptFinal_ex(context.get(), cipherText + written, &length) == 1);
    written += static_cast<size_t>(length);
    requireRelease(written == cipherSize);
    object.resize(kNonceBytes + cipherSize);
}

// A chunk, checked and decrypted: after the nonce, its length L (1 to 1 MiB) and its stream.
std::string openChunk(const FileEntry& entry, std::string_view additionalData) {
    std::string data = readFileCapped(resourceStore.objectsFolder / entry.objectId, entry.size);
    entry.verify(data);
    // At least 33 bytes: nonce, tag, the four length bytes and one byte of stream.
    requireRelease(data.size() > kNonceBytes + kTagBytes + 4);
    decryptInPlace(data, additionalData);
    requireRelease(plainLength(data) >= 1 && plainLength(data) <= kMaxChunkPlainBytes);
    return data;
}

void decompressChunk(const std::string& opened, std::span<char> into) {
    // Succeeds only when the stream ends exactly as `into` is full, so a wrong stored length is
    // refused.
    requireRelease(xpressHuffmanDecompress(std::string_view(opened).substr(kNonceBytes + 4), into));
}

}  // namespace

ResourceStore resourceStore;

std::filesystem::path withoutTrailingSeparator(const std::filesystem::path& folder) {
    // "/a/b/" has an empty filename and becomes "/a/b"; open needs the real last component for its
    // digest comparison.
    return folder.has_filename() ? folder : folder.parent_path();
}

std::string resourceName(const std::filesystem::path& path) {
    return path.parent_path().filename().string() + "/" + path.filename().string();
}

void ResourceStore::open(const std::filesystem::path& versionFolder) {
    const std::filesystem::path folder = withoutTrailingSeparator(versionFolder);
    const ReleaseRecord record = parseReleaseRecord(readFileCapped(folder / "receipt", kMaxReceiptBytes), false);
    // Ties the folder to its record: a receipt copied from a different version does not match the
    // folder's name.
    requireRelease(folder.filename().string() == record.digest);
    resourceStore.index = parseFileList(readFileCapped(folder / "files", kMaxFileListBytes), record);
    // Two levels up: "/base/versions/<digest>" leads to "/base/objects".
    resourceStore.objectsFolder = folder.parent_path().parent_path() / "objects";
    // Set last, so a fault above leaves the hook as it was.
    resourceReadHook = &ResourceStore::readResource;
}

std::string ResourceStore::readResource(const std::filesystem::path& path, bool probe) {
    const std::string name = resourceName(path);
    const auto found = resourceStore.index.find(sha256Hex(name));
    // A probe consults only the index; a later read can still fail on a damaged object.
    if (probe) return found != resourceStore.index.end() ? "1" : "";
    if (found == resourceStore.index.end()) throw std::runtime_error("Missing resource: " + name);
    // All chunks are opened first, so the resource is made in one buffer of its final size.
    const std::vector<FileEntry>& chunks = found->second;
    std::vector<std::string> plains;
    size_t total = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // The position is part of the authenticated data, as in "folder/file/0", so swapped chunks
        // are refused.
        plains.push_back(openChunk(chunks[i], name + "/" + std::to_string(i)));
        total += plainLength(plains.back());
    }
    std::string bytes(total, '\0');
    size_t at = 0;
    for (const std::string& plain : plains) {
        const size_t length = plainLength(plain);
        decompressChunk(plain, std::span<char>(bytes.data() + at, length));
        at += length;
    }
    return bytes;
}

std::string ResourceStore::readObject(const FileEntry& entry, std::string_view additionalData) {
    // Skips the index but uses objectsFolder, so open must have run.
    const std::string plain = openChunk(entry, additionalData);
    std::string bytes(plainLength(plain), '\0');
    decompressChunk(plain, bytes);
    return bytes;
}

}  // namespace zerl
