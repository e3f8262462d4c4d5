// The XPRESS Huffman decompressor reads resource objects: any stream must
// decode or be refused, never read or write out of bounds. It must agree with
// the plain word-at-a-time reading of the format below, byte for byte and in
// what it refuses, on raw streams and on damaged real ones, and the compressor
// must give back any input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/xpress_huffman.h"

namespace {

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// The format read as simply as it is described: a full 15-bit table per
// block, a 32-bit window refilled one word at a time.
bool referenceDecompress(std::string_view input, std::vector<char>& output) {
    const auto* in = reinterpret_cast<const uint8_t*>(input.data());
    const size_t inSize = input.size();
    const size_t outSize = output.size();
    std::vector<uint16_t> table(32768);
    size_t pos = 0;
    size_t outPos = 0;
    for (;;) {
        if (inSize - pos < 260) return false;
        size_t entry = 0;
        for (unsigned length = 1; length <= 15; ++length) {
            for (unsigned symbol = 0; symbol < 512; ++symbol) {
                const unsigned symbolLength = (in[pos + symbol / 2] >> (symbol % 2 ? 4 : 0)) & 15;
                if (symbolLength != length) continue;
                const size_t span = size_t{1} << (15 - length);
                if (32768 - entry < span) return false;
                for (size_t i = 0; i < span; ++i) table[entry++] = static_cast<uint16_t>(symbol << 4 | length);
            }
        }
        if (entry != 32768) return false;
        pos += 256;
        uint32_t bits = read16(in + pos) << 16 | read16(in + pos + 2);
        pos += 4;
        int extra = 16;
        auto consume = [&](int count) {
            bits <<= count;
            extra -= count;
            if (extra >= 0) return true;
            if (inSize - pos < 2) return false;
            bits |= read16(in + pos) << -extra;
            pos += 2;
            extra += 16;
            return true;
        };
        const size_t blockEnd = outPos + 65536;
        while (outPos < blockEnd) {
            const uint16_t code = table[bits >> 17];
            unsigned symbol = code >> 4;
            if (!consume(code & 15)) return false;
            if (symbol < 256) {
                if (outPos == outSize) return false;
                output[outPos++] = static_cast<char>(symbol);
                continue;
            }
            if (symbol == 256 && pos == inSize && outPos == outSize) return true;
            symbol -= 256;
            size_t length = symbol & 15;
            const int offsetBits = static_cast<int>(symbol >> 4);
            if (length == 15) {
                if (pos == inSize) return false;
                length = in[pos++];
                if (length == 255) {
                    if (inSize - pos < 2) return false;
                    length = read16(in + pos);
                    pos += 2;
                    if (length < 15) return false;
                    length -= 15;
                }
                length += 15;
            }
            length += 3;
            const size_t offset = (offsetBits ? bits >> (32 - offsetBits) : 0) + (size_t{1} << offsetBits);
            if (!consume(offsetBits)) return false;
            if (offset > outPos || length > outSize - outPos) return false;
            for (size_t i = 0; i < length; ++i, ++outPos) output[outPos] = output[outPos - offset];
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // The first three bytes choose the output size, up to 128 KiB - 1, so
    // streams cross the 64 KiB block boundary.
    const size_t outputSize = size_t{data[0]} | size_t{data[1]} << 8 | size_t{data[2] & 1u} << 16;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::vector<char> output(outputSize);  // exactly sized, so an overrun is seen
    std::vector<char> expected(outputSize);
    const bool decoded = zerl::xpressHuffmanDecompress(stream, output);
    if (decoded != referenceDecompress(stream, expected) || (decoded && output != expected)) __builtin_trap();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string packed = zerl::xpressHuffmanCompress(input);
    std::vector<char> back(size);
    if (!zerl::xpressHuffmanDecompress(packed, back) || std::memcmp(back.data(), data, size) != 0) __builtin_trap();

    // Random bytes seldom make a complete code table, let alone a long run of
    // codes; a real stream with a few bytes changed reaches all of the
    // decoder's paths. The input's last bytes say where and how.
    std::string damaged = packed;
    for (size_t change = 0; change < 3 && 4 * change + 4 <= size; ++change) {
        const uint8_t* spec = data + size - 4 * change - 4;
        const size_t at = (size_t{spec[0]} | size_t{spec[1]} << 8 | size_t{spec[2]} << 16) % damaged.size();
        damaged[at] = static_cast<char>(damaged[at] ^ spec[3]);
    }
    std::vector<char> damagedOutput(size);
    std::vector<char> damagedExpected(size);
    const bool damagedDecoded = zerl::xpressHuffmanDecompress(damaged, damagedOutput);
    if (damagedDecoded != referenceDecompress(damaged, damagedExpected) ||
        (damagedDecoded && damagedOutput != damagedExpected)) {
        __builtin_trap();
    }
    return 0;
}
