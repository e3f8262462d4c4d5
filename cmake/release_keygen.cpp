// Makes a development key set for one build tree: the P-256 key pair that
// signs release records and the AES-256 resource key. Run once by CMake when
// the build tree has no keys yet.
//
//   release_keygen <folder>   writes signing_key.pem, public_key.hex, resource_key.hex
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Secrets are readable by their owner only.
bool writePrivate(const std::filesystem::path& path, const std::string& text) {
    const mode_t previous = umask(077);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    umask(previous);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: release_keygen <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    unsigned char point[65];
    size_t pointSize = 0;
    if (!key || EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointSize) != 1 ||
        pointSize != 65 || point[0] != 0x04) {
        std::fprintf(stderr, "release_keygen: cannot make a P-256 key\n");
        return 1;
    }
    BIO* pem = BIO_new(BIO_s_mem());
    if (!pem || PEM_write_bio_PrivateKey(pem, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return 1;
    char* pemData = nullptr;
    const long pemSize = BIO_get_mem_data(pem, &pemData);
    const std::string pemText(pemData, static_cast<size_t>(pemSize));
    BIO_free(pem);
    EVP_PKEY_free(key);

    unsigned char resourceKey[32];
    if (RAND_bytes(resourceKey, sizeof resourceKey) != 1) return 1;

    const bool ok = writePrivate(folder / "signing_key.pem", pemText) &&
                    writePrivate(folder / "resource_key.hex", hex(resourceKey, sizeof resourceKey) + "\n") &&
                    static_cast<bool>(std::ofstream(folder / "public_key.hex") << hex(point + 1, 64) << "\n");
    OPENSSL_cleanse(resourceKey, sizeof resourceKey);
    return ok ? 0 : 1;
}
