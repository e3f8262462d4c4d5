#pragma once
// The LZ77+Huffman ("XPRESS Huffman") stream in its raw form, with no buffer
// header: blocks of 64 KiB of output, each led by a 256-byte table of 4-bit
// code lengths for 512 symbols and followed by its codes in 16-bit
// little-endian words. The game decompresses resource chunks with it; the
// packer compresses them.

#include <span>
#include <string>
#include <string_view>

namespace zerl {

// Decodes `input` into exactly `output.size()` bytes. False for any damaged
// stream (a bad code table, a read past the input, a match reaching before the
// start or past the end, bytes after the end symbol) and for a stream that
// decodes to any other length. Never reads or writes out of bounds.
bool xpressHuffmanDecompress(std::string_view input, std::span<char> output);

std::string xpressHuffmanCompress(std::string_view input);

}  // namespace zerl
