/*
 * Builds an installation of sealed resource objects, a file list, a signed record and the
 * executables. packInstallation reads the inputs, splits the resources into chunks and has
 * writeObjects seal them on several threads, which fills in each chunk's size and object id. The
 * list needs those ids, the list's hash names the version folder and goes into the record, and the
 * signature covers the record, so the steps must run in that order. The result grows in a staging
 * folder beside the root and takes the root's place by renaming at the end.
 */
#include "release_packer.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "release_keys.h"
#include "store/file_list.h"
#include "store/launcher_refresh.h"
#include "store/release_record.h"
#include "store/resource_store.h"
#include "store/xpress_huffman.h"

namespace zerl {
namespace {

constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// The data folders beside the game executable, each packed flat.
constexpr const char* kDataFolders[] = {"assets", "audio", "play", "score", "vectors"};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("packer: " + message); }

// An empty file is returned as an empty string, not refused; the callers decide what that means.
// The size is compared with the cap after the whole file has been read.
std::string readInput(const std::filesystem::path& path, uint64_t cap) {
    std::ifstream file(path, std::ios::binary);
    if (!file) fail("cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) fail("cannot read " + path.string());
    if (bytes.size() > cap) fail(path.string() + " is larger than " + std::to_string(cap) + " bytes");
    return bytes;
}

void writeOutput(const std::filesystem::path& path, std::string_view bytes, bool executable = false) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the state is tested only afterwards; a full disk may show
        // up no earlier than here.
        file.close();
        if (!file) fail("cannot write " + path.string());
    }
    if (executable) {
        using std::filesystem::perms;
        std::filesystem::permissions(path, perms::owner_all | perms::group_read | perms::group_exec |
                                               perms::others_read | perms::others_exec);
    }
}

// The lowest byte comes first whatever the machine's own order: 1048576, or 0x00100000, becomes 00
// 00 10 00.
std::string littleEndian32(uint32_t value) {
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

struct Resource {
    std::string name;  // "folder/file"
    std::string bytes;
};

// Every file of the data folders that exist; a nested folder cannot be named
// by the reader's "folder/file" and is refused rather than left out. Empty
// files are left out: the reader treats them as missing either way.
std::vector<Resource> collectResources(const std::filesystem::path& dataFolder) {
    std::vector<Resource> resources;
    for (const char* folder : kDataFolders) {
        const std::filesystem::path path = dataFolder / folder;
        if (!std::filesystem::is_directory(path)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_directory()) fail("a data folder holds a folder: " + entry.path().string());
            if (!entry.is_regular_file()) fail("not a regular file: " + entry.path().string());
            files.push_back(entry.path());
        }
        // Directory order is unspecified, so sorting gives the resources, and with them the lines
        // of the file list, a stable order.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The cap is what the largest allowed number of full chunks can hold. The braces make
            // the product 64 bits wide.
            std::string bytes = readInput(file, kMaxResourceChunks * uint64_t{kMaxChunkPlainBytes});
            if (bytes.empty()) continue;
            resources.push_back({std::string(folder) + "/" + file.filename().string(), std::move(bytes)});
        }
    }
    return resources;
}

// One piece of a resource, at position index within it. The pointer refers into the caller's
// vector, which must not grow while chunks exist. The last two fields stay empty until
// writeObjects has sealed the piece.
struct Chunk {
    const Resource* resource;
    size_t index;
    uint64_t size = 0;
    std::string objectId;
};

// Chunks are independent, so they are sealed on every core; each worker
// writes its own object files.
void writeObjects(std::vector<Chunk>& chunks, const std::filesystem::path& objects, unsigned threads) {
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::string error;
    auto work = [&] {
        try {
            // The atomic counter hands each index to one worker only, so the workers change
            // different chunks and need no lock for them.
            for (size_t i = next++; i < chunks.size(); i = next++) {
                Chunk& chunk = chunks[i];
                // The last piece is simply shorter, because substr stops at the end of the
                // resource.
                const std::string_view plain = std::string_view(chunk.resource->bytes)
                                                   .substr(chunk.index * kMaxChunkPlainBytes, kMaxChunkPlainBytes);
                // The resource name and chunk index are bound to the object as additional data,
                // for example "audio/x/0" for the first chunk of audio/x. The object cannot be
                // opened under another name or index.
                const std::string object =
                    makeChunkObject(plain, chunk.resource->name + "/" + std::to_string(chunk.index));
                if (object.size() > kMaxResourceChunkBytes) fail("an object of " + chunk.resource->name + " is too large");
                chunk.size = object.size();
                // The id is the hash of the sealed bytes. They contain a random nonce, so packing
                // the same resource again gives another id.
                chunk.objectId = sha256Hex(object);
                writeOutput(objects / chunk.objectId, object);
            }
        } catch (const std::exception& e) {
            // An exception leaving a thread would end the program, so its text is kept for the
            // caller; the first one wins. Moving the counter to the end lets the other workers
            // finish their current chunk and stop.
            const std::lock_guard<std::mutex> guard(errorLock);
            if (error.empty()) error = e.what();
            next = chunks.size();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(chunks.size(), 1)));
    std::vector<std::thread> workers;
    // The count starts at 1 because the calling thread works too: 4 threads means 3 started here.
    for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work);
    work();
    // After the joins no worker is left, so error can be read without the lock.
    for (std::thread& worker : workers) worker.join();
    if (!error.empty()) throw std::runtime_error(error);
}

std::string fileListLine(std::string_view name, uint64_t size, std::string_view objectId) {
    return std::string(name) + " " + std::to_string(size) + " " + std::string(objectId) + "\n";
}

}  // namespace

SigningKey loadSigningKey(const std::filesystem::path& pemFile) {
    const std::string pem = readInput(pemFile, 65536);
    // The BIO reads from pem in place without copying it, so pem has to live until the key is
    // parsed.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    SigningKey key(bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr);
    BIO_free(bio);
    char group[64] = {};
    size_t groupLength = 0;
    // The curve is checked as well as the key type, because signReleaseRecord stores each half of
    // the signature in 32 bytes. OpenSSL calls P-256 prime256v1.
    if (!key || !EVP_PKEY_is_a(key.get(), "EC") ||
        EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength) != 1 ||
        std::string_view(group, groupLength) != "prime256v1") {
        fail(pemFile.string() + " is not a P-256 private key");
    }
    return key;
}

std::string releaseRecordLine(std::string_view version, int64_t expiry, std::string_view digest) {
    return "quessar-v1 linux-x64 " + std::string(version) + " " + std::to_string(expiry) + " " + std::string(digest);
}

// Returns the complete record: the first line, then the signature in hex on a second line. The
// newline after the first line is part of the signed message.
std::string signReleaseRecord(const SigningKey& key, std::string_view firstLine) {
    const std::string message = std::string(firstLine) + "\n";
    const std::string digest = sha256(message);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key.get(), nullptr);
    size_t derLength = 0;
    std::vector<unsigned char> der;
    // The first call, without a buffer, only asks for the largest length. The second one signs and
    // sets derLength to the length really used, which may be shorter, so the parsing below goes by
    // derLength and not by der.size().
    bool ok = context && EVP_PKEY_sign_init(context) == 1 &&
              EVP_PKEY_sign(context, nullptr, &derLength, reinterpret_cast<const unsigned char*>(digest.data()),
                            digest.size()) == 1;
    if (ok) {
        der.resize(derLength);
        ok = EVP_PKEY_sign(context, der.data(), &derLength, reinterpret_cast<const unsigned char*>(digest.data()),
                           digest.size()) == 1;
    }
    EVP_PKEY_CTX_free(context);
    if (!ok) fail("signing failed");
    const unsigned char* cursor = der.data();
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(derLength));
    if (!signature) fail("signing failed");
    unsigned char raw[64];
    // DER stores r and s without fixed widths. Padding each to 32 bytes keeps the raw form at 64
    // bytes, even when a number has leading zero bytes.
    const bool packed = BN_bn2binpad(ECDSA_SIG_get0_r(signature), raw, 32) == 32 &&
                        BN_bn2binpad(ECDSA_SIG_get0_s(signature), raw + 32, 32) == 32;
    ECDSA_SIG_free(signature);
    if (!packed) fail("signing failed");
    return message + hexEncode(std::string_view(reinterpret_cast<const char*>(raw), sizeof raw)) + "\n";
}

// The result is the nonce, the ciphertext and the tag in one string. GCM does not pad, so 100
// plain bytes give 12 + 100 + 16 = 128.
std::string sealObject(std::string_view plain, std::string_view additionalData) {
    std::string object(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(object.data());
    // GCM must not use a nonce twice with the same key, and all objects share one key, so each
    // call draws a new nonce.
    if (RAND_bytes(out, kNonceBytes) != 1) fail("no random nonce");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string key = hexDecode(kResourceKeyHex);
    // The cipher is chosen first and the key and nonce are set last, because the nonce length has
    // to be known before the nonce is read.
    bool ok = context && EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()), out) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    int length = 0;
    // The update without an output buffer feeds the additional data: the tag covers it, but it is
    // not stored in the object. It must come before the plain bytes.
    ok = ok &&
         EVP_EncryptUpdate(context, nullptr, &length, reinterpret_cast<const unsigned char*>(additionalData.data()),
                           static_cast<int>(additionalData.size())) == 1 &&
         EVP_EncryptUpdate(context, out + kNonceBytes, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) == 1;
    int finalLength = 0;
    // The tag exists only after the final step, so it is fetched last and written right behind the
    // ciphertext.
    ok = ok && EVP_EncryptFinal_ex(context, out + kNonceBytes + length, &finalLength) == 1 &&
         static_cast<size_t>(length + finalLength) == plain.size() &&
         EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagBytes, out + kNonceBytes + plain.size()) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok) fail("encryption failed");
    return object;
}

// The plain size goes in front of the compressed bytes as 4 little-endian bytes, and both are
// encrypted together. An empty chunk is refused.
std::string makeChunkObject(std::string_view chunk, std::string_view additionalData) {
    if (chunk.empty() || chunk.size() > kMaxChunkPlainBytes) fail("a chunk must hold 1 to 1048576 bytes");
    return sealObject(littleEndian32(static_cast<uint32_t>(chunk.size())) + xpressHuffmanCompress(chunk),
                      additionalData);
}

PackResult packInstallation(const PackInput& input) {
    // Key, executables and resources are read before anything is written, so a missing input
    // leaves the present installation alone.
    const SigningKey key = loadSigningKey(input.signingKey);
    const std::string game = readInput(input.gameExecutable, kMaxExecutableBytes);
    const std::string sdl = readInput(input.sdlLibrary, kMaxExecutableBytes);
    const std::string launcher = readInput(input.launcher, kMaxExecutableBytes);
    if (game.empty() || sdl.empty()) fail("an executable is empty");
    // The literal is split because E is a hex digit and would otherwise be taken into the \x
    // escape. An empty launcher fails here as well, so the check above need not name it.
    if (launcher.compare(0, 4, "\x7f" "ELF") != 0) fail(input.launcher.string() + " is not an ELF executable");

    std::vector<Resource> resources = collectResources(input.dataFolder);
    // The launcher is packed as a resource besides being written to the root below. This is the
    // last addition to resources; the chunks made below keep pointers into it.
    resources.push_back({std::string(kLauncherResourceFolder) + "/" + kLauncherName, launcher});

    const std::filesystem::path root = withoutTrailingSeparator(input.root);
    // Both folders lie beside the root, so putting them in place is a rename within one folder and
    // not a copy.
    const std::filesystem::path staging = root.parent_path() / (root.filename().string() + ".partial");
    const std::filesystem::path retired = root.parent_path() / (root.filename().string() + ".old");
    // What an interrupted run left in the staging folder must not get into this installation.
    std::filesystem::remove_all(staging);
    std::filesystem::create_directories(staging / "objects");
    std::filesystem::create_directories(staging / "versions");

    std::vector<Chunk> chunks;
    PackResult result;
    for (const Resource& resource : resources) {
        // Rounds up, so one byte more than a full chunk makes two chunks.
        const size_t count = (resource.bytes.size() + kMaxChunkPlainBytes - 1) / kMaxChunkPlainBytes;
        if (count > kMaxResourceChunks) fail(resource.name + " is larger than 128 MiB");
        for (size_t i = 0; i < count; ++i) chunks.push_back({&resource, i, 0, {}});
        result.resourceBytes += resource.bytes.size();
    }
    writeObjects(chunks, staging / "objects", input.threads);

    std::string list = fileListLine(kGameExecutableName, game.size(), sha256Hex(game)) +
                       fileListLine(kSdlLibraryName, sdl.size(), sha256Hex(sdl));
    // This must follow writeObjects, which sets size and objectId. Resource names appear only as
    // hashes, and the chunks of one resource follow each other in index order.
    for (const Chunk& chunk : chunks) list += fileListLine(sha256Hex(chunk.resource->name), chunk.size, chunk.objectId);
    if (list.size() > kMaxFileListBytes) fail("the file list is larger than 1 MiB");
    result.digest = sha256Hex(list);

    const std::string receipt = signReleaseRecord(key, releaseRecordLine(input.version, input.expiry, result.digest));
    // The program checks the record with the build's public key; a signing
    // key of another pair must stop the build here, not the game later.
    try {
        parseFileList(list, parseReleaseRecord(receipt, false));
    } catch (const std::exception&) {
        fail("the release does not verify: a bad version, or a signing key that is not the build's pair");
    }

    const std::filesystem::path version = staging / "versions" / result.digest;
    std::filesystem::create_directories(version);
    writeOutput(version / "files", list);
    writeOutput(version / "receipt", receipt);
    writeOutput(version / kGameExecutableName, game, true);
    writeOutput(version / kSdlLibraryName, sdl, true);
    // The same record is stored twice: as the receipt in its version folder and as "current" at
    // the root, where the launcher reads which version to start.
    writeOutput(staging / "current", receipt);
    writeOutput(staging / kLauncherName, launcher, true);

    // A leftover .old folder would block the rename below. The previous installation is moved
    // aside first, since a folder cannot be renamed onto one that holds files, and it is deleted
    // only once the new one is in place.
    std::filesystem::remove_all(retired);
    if (std::filesystem::exists(root)) std::filesystem::rename(root, retired);
    std::filesystem::rename(staging, root);
    std::filesystem::remove_all(retired);
    return result;
}

}  // namespace zerl
