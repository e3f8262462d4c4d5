// File lists are outside input: any text must parse or give the release
// error, never crash. The digest is made to match so the lines are reached.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "store/file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zerl::ReleaseRecord record{"1.0.0", zerl::sha256Hex(text), 10000};
    try {
        zerl::parseFileList(text, record);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
