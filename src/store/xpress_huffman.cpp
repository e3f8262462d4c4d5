#include "store/xpress_huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zerl {
namespace {

constexpr size_t kBlockSize = 65536;        // output bytes per block
constexpr size_t kSymbolCount = 512;        // 256 literals, then 256 match symbols
constexpr size_t kLengthTableBytes = 256;   // two 4-bit code lengths a byte
constexpr int kMaxCodeLength = 15;
constexpr size_t kDecodeTableSize = size_t{1} << kMaxCodeLength;
constexpr int kFastBits = 11;  // 8 KiB of entries: first level cache
constexpr size_t kFastTableSize = size_t{1} << kFastBits;
constexpr unsigned kEndSymbol = 256;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 65535 + kMinMatch;  // the 16-bit length form holds length - 3
constexpr size_t kMaxOffset = 65535;             // 15 offset bits below an implied top bit

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

// --- Decoding ---------------------------------------------------------------

// Short codes decode from a small table indexed by the next kFastBits bits
// (an entry: symbol << 8 | code length, 0 where a longer code begins); the
// rare longer codes decode canonically from the first code of each length.
struct DecodeTable {
    std::array<uint32_t, kFastTableSize> fast;
    std::array<uint32_t, kMaxCodeLength + 1> count;
    std::array<uint32_t, kMaxCodeLength + 1> firstCode;
    std::array<uint32_t, kMaxCodeLength + 1> firstIndex;
    std::array<uint16_t, kSymbolCount> sorted;  // symbols in code order
};

// Only a complete code is accepted: the decoder refuses every other table.
bool buildDecodeTable(const uint8_t* packedLengths, DecodeTable& table) {
    std::array<uint8_t, kSymbolCount> lengths;
    for (size_t i = 0; i < kLengthTableBytes; ++i) {
        lengths[2 * i] = packedLengths[i] & 15;
        lengths[2 * i + 1] = packedLengths[i] >> 4;
    }
    table.count.fill(0);
    for (uint8_t length : lengths) ++table.count[length];
    uint32_t space = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) space += table.count[length] << (kMaxCodeLength - length);
    if (space != kDecodeTableSize) return false;
    uint32_t code = 0;
    uint32_t index = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        table.firstCode[length] = code;
        table.firstIndex[length] = index;
        code = (code + table.count[length]) << 1;
        index += table.count[length];
    }
    std::array<uint32_t, kMaxCodeLength + 1> next = table.firstIndex;
    for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
        if (lengths[symbol]) table.sorted[next[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    table.fast.fill(0);
    for (int length = 1; length <= kFastBits; ++length) {
        const uint32_t span = uint32_t{1} << (kFastBits - length);
        for (uint32_t i = 0; i < table.count[length]; ++i) {
            const uint32_t symbol = table.sorted[table.firstIndex[length] + i];
            const uint32_t start = (table.firstCode[length] + i) * span;
            std::fill_n(table.fast.begin() + start, span, symbol << 8 | uint32_t(length));
        }
    }
    return true;
}

// A code longer than kFastBits from the next 15 bits; 0 if none matches.
uint32_t decodeLong(const DecodeTable& table, uint32_t next15) {
    for (int length = kFastBits + 1; length <= kMaxCodeLength; ++length) {
        const uint32_t code = next15 >> (kMaxCodeLength - length);
        const uint32_t rank = code - table.firstCode[length];
        if (rank < table.count[length]) {
            return uint32_t{table.sorted[table.firstIndex[length] + rank]} << 8 | uint32_t(length);
        }
    }
    return 0;
}

// Copies a match that may overlap its own output: the source repeats with the
// period `offset`, so each pass can copy all that is already written.
void copyMatch(uint8_t* to, size_t offset, size_t length) {
    const uint8_t* from = to - offset;
    if (offset >= length) {
        std::memcpy(to, from, length);
        return;
    }
    size_t done = 0;
    while (done < length) {
        const size_t step = std::min(done + offset, length - done);
        std::memcpy(to + done, from, step);
        done += step;
    }
}

// --- Encoding ---------------------------------------------------------------

// Optimal code lengths for the symbols with a non-zero frequency; returns the
// longest. Leaves are merged in weight order with the two-queue method.
int huffmanLengths(const std::array<uint32_t, kSymbolCount>& frequency, std::array<uint8_t, kSymbolCount>& lengths) {
    std::vector<unsigned> leaves;
    for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
        if (frequency[symbol]) leaves.push_back(symbol);
    }
    std::stable_sort(leaves.begin(), leaves.end(),
                     [&](unsigned a, unsigned b) { return frequency[a] < frequency[b]; });
    const size_t leafCount = leaves.size();
    const size_t nodeCount = 2 * leafCount - 1;
    std::vector<uint64_t> weight(nodeCount);
    std::vector<size_t> parent(nodeCount, 0);
    for (size_t i = 0; i < leafCount; ++i) weight[i] = frequency[leaves[i]];
    size_t nextLeaf = 0;
    size_t nextInner = leafCount;
    auto lightest = [&](size_t created) {
        if (nextLeaf < leafCount && (nextInner >= created || weight[nextLeaf] <= weight[nextInner])) return nextLeaf++;
        return nextInner++;
    };
    for (size_t created = leafCount; created < nodeCount; ++created) {
        const size_t a = lightest(created);
        const size_t b = lightest(created);
        weight[created] = weight[a] + weight[b];
        parent[a] = parent[b] = created;
    }
    // Parents come after their children, so one backward pass gives depths.
    std::vector<int> depth(nodeCount, 0);
    for (size_t node = nodeCount - 1; node-- > 0;) depth[node] = depth[parent[node]] + 1;
    lengths.fill(0);
    int longest = 0;
    for (size_t i = 0; i < leafCount; ++i) {
        lengths[leaves[i]] = static_cast<uint8_t>(depth[i]);
        longest = std::max(longest, depth[i]);
    }
    return longest;
}

// A complete code of at most 15 bits. A lone symbol gets a partner, since a
// one-symbol code cannot be complete; codes too long are cured by flattening
// the frequencies until they fit.
std::array<uint8_t, kSymbolCount> codeLengths(std::array<uint32_t, kSymbolCount> frequency) {
    size_t used = static_cast<size_t>(std::count_if(frequency.begin(), frequency.end(), [](uint32_t f) { return f != 0; }));
    for (unsigned symbol = 0; used < 2; ++symbol) {
        if (!frequency[symbol]) {
            frequency[symbol] = 1;
            ++used;
        }
    }
    std::array<uint8_t, kSymbolCount> lengths;
    while (huffmanLengths(frequency, lengths) > kMaxCodeLength) {
        for (uint32_t& f : frequency) f = f ? (f + 1) / 2 : 0;
    }
    return lengths;
}

// Canonical codes: in order of length, then symbol, as the decoder's table is filled.
std::array<uint16_t, kSymbolCount> canonicalCodes(const std::array<uint8_t, kSymbolCount>& lengths) {
    std::array<uint16_t, kSymbolCount> codes{};
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        for (unsigned symbol = 0; symbol < kSymbolCount; ++symbol) {
            if (lengths[symbol] == length) codes[symbol] = static_cast<uint16_t>(code++);
        }
        code <<= 1;
    }
    return codes;
}

// Writes codes MSB first into 16-bit words. The decoder always holds the next
// two words, and the extra length bytes of a match follow the last word it has
// fetched, so two word slots stay reserved ahead of the raw bytes; a word is
// handed over only when a further bit needs room.
struct BitWriter {
    std::string& out;
    size_t slots[2];
    uint32_t word = 0;
    int used = 0;

    explicit BitWriter(std::string& stream) : out(stream) {
        slots[0] = out.size();
        slots[1] = out.size() + 2;
        out.append(4, '\0');
    }

    void store(size_t at, uint32_t value) {
        out[at] = static_cast<char>(value & 0xff);
        out[at + 1] = static_cast<char>((value >> 8) & 0xff);
    }

    void bits(uint32_t value, int count) {
        if (used + count <= 16) {
            word = (word << count) | value;
            used += count;
            return;
        }
        const int first = 16 - used;
        const int rest = count - first;
        store(slots[0], (word << first) | (value >> rest));
        slots[0] = slots[1];
        slots[1] = out.size();
        out.append(2, '\0');
        word = value & ((uint32_t{1} << rest) - 1);
        used = rest;
    }

    void byte(uint32_t value) { out.push_back(static_cast<char>(value)); }

    void finish() { store(slots[0], word << (16 - used)); }
};

// One parsed item: a literal (offset 0, the byte in `length`) or a match.
struct Item {
    uint32_t length;
    uint32_t offset;
};

// Greedy LZ77 over hash chains of three-byte prefixes. Positions stay in the
// chains across blocks, so a match may reach back into the previous block; it
// never runs past the end of its own block.
struct Matcher {
    static constexpr int kHashBits = 16;
    static constexpr int kMaxChain = 24;
    static constexpr size_t kNiceLength = 96;

    const uint8_t* data;
    size_t size;
    std::vector<int32_t> head = std::vector<int32_t>(size_t{1} << kHashBits, -1);
    std::vector<int32_t> previous = std::vector<int32_t>(kBlockSize, -1);

    uint32_t hash(size_t pos) const {
        const uint32_t v = uint32_t{data[pos]} | uint32_t{data[pos + 1]} << 8 | uint32_t{data[pos + 2]} << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    void insert(size_t pos) {
        if (pos + kMinMatch > size) return;
        const uint32_t h = hash(pos);
        previous[pos & (kBlockSize - 1)] = head[h];
        head[h] = static_cast<int32_t>(pos);
    }

    size_t commonLength(size_t a, size_t b, size_t limit) const {
        size_t n = 0;
        while (n + 8 <= limit) {
            uint64_t x, y;
            std::memcpy(&x, data + a + n, 8);
            std::memcpy(&y, data + b + n, 8);
            if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
            n += 8;
        }
        while (n < limit && data[a + n] == data[b + n]) ++n;
        return n;
    }

    void parse(size_t begin, size_t end, std::vector<Item>& items) {
        items.clear();
        size_t pos = begin;
        while (pos < end) {
            size_t best = 0;
            size_t bestOffset = 0;
            const size_t limit = std::min(end - pos, kMaxMatch);
            if (limit >= kMinMatch) {
                int32_t candidate = head[hash(pos)];
                for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                    const size_t from = static_cast<size_t>(candidate);
                    if (pos - from > kMaxOffset) break;
                    if (data[from + best] == data[pos + best]) {
                        const size_t length = commonLength(from, pos, limit);
                        if (length > best) {
                            best = length;
                            bestOffset = pos - from;
                            if (length >= kNiceLength || length == limit) break;
                        }
                    }
                    candidate = previous[from & (kBlockSize - 1)];
                }
            }
            if (best >= kMinMatch) {
                items.push_back({static_cast<uint32_t>(best), static_cast<uint32_t>(bestOffset)});
                for (size_t i = 0; i < best; ++i) insert(pos + i);
                pos += best;
            } else {
                items.push_back({data[pos], 0});
                insert(pos);
                ++pos;
            }
        }
    }
};

unsigned matchSymbol(const Item& item) {
    const unsigned lengthHeader = std::min<uint32_t>(item.length - kMinMatch, 15);
    const unsigned offsetBits = static_cast<unsigned>(std::bit_width(item.offset)) - 1;
    return 256 + (offsetBits << 4) + lengthHeader;
}

void writeBlock(const std::vector<Item>& items, bool withEnd, std::string& out) {
    std::array<uint32_t, kSymbolCount> frequency{};
    for (const Item& item : items) ++frequency[item.offset ? matchSymbol(item) : item.length];
    if (withEnd) ++frequency[kEndSymbol];
    const std::array<uint8_t, kSymbolCount> lengths = codeLengths(frequency);
    const std::array<uint16_t, kSymbolCount> codes = canonicalCodes(lengths);
    for (size_t i = 0; i < kLengthTableBytes; ++i) {
        out.push_back(static_cast<char>(lengths[2 * i] | lengths[2 * i + 1] << 4));
    }
    BitWriter writer(out);
    for (const Item& item : items) {
        if (!item.offset) {
            writer.bits(codes[item.length], lengths[item.length]);
            continue;
        }
        const unsigned symbol = matchSymbol(item);
        writer.bits(codes[symbol], lengths[symbol]);
        const uint32_t extra = item.length - kMinMatch;
        if (extra >= 15) {
            if (extra - 15 < 255) {
                writer.byte(extra - 15);
            } else {
                writer.byte(255);
                writer.byte(extra & 0xff);
                writer.byte(extra >> 8);
            }
        }
        const int offsetBits = static_cast<int>((symbol - 256) >> 4);
        if (offsetBits) writer.bits(item.offset - (uint32_t{1} << offsetBits), offsetBits);
    }
    if (withEnd) writer.bits(codes[kEndSymbol], lengths[kEndSymbol]);
    writer.finish();
}

}  // namespace

// The decoder of the format reads 16-bit words one at a time, two ahead of
// the code it decodes, and takes the extra length bytes of a match from just
// after the last word it has read. This one keeps up to four words in a
// 64-bit reservoir; before taking raw bytes it hands back the words it holds
// beyond the format's two, which puts it exactly where the format reads.
bool xpressHuffmanDecompress(std::string_view input, std::span<char> output) {
    static_assert(std::endian::native == std::endian::little);
    const auto* in = reinterpret_cast<const uint8_t*>(input.data());
    const size_t inSize = input.size();
    auto* out = reinterpret_cast<uint8_t*>(output.data());
    const size_t outSize = output.size();
    DecodeTable table;
    size_t pos = 0;  // the next byte the reservoir takes
    size_t outPos = 0;
    uint64_t bits = 0;  // unread bits at the top; below them possibly the start of the next word
    int count = 0;      // unread bits held

    // Fills the reservoir with whole words, to 49 bits or more while the input lasts.
    auto refill = [&] {
        if (inSize - pos >= 8) {
            uint64_t raw;
            std::memcpy(&raw, in + pos, 8);
            // Four little-endian words, first word at the top.
            uint64_t words = raw << 32 | raw >> 32;
            words = (words & 0x0000ffff0000ffffull) << 16 | ((words >> 16) & 0x0000ffff0000ffffull);
            const int taken = (64 - count) >> 4;
            bits |= words >> count;
            count += 16 * taken;
            pos += 2 * static_cast<size_t>(taken);
            return;
        }
        while (count <= 48 && inSize - pos >= 2) {
            bits |= uint64_t{read16(in + pos)} << (48 - count);
            count += 16;
            pos += 2;
        }
    };
    // Where the format's reader stands: all but the words held beyond its
    // 16 to 31 bits have been handed back.
    auto formatPosition = [&] { return pos - 2 * static_cast<size_t>((count - 16) >> 4); };
    auto handBack = [&] {
        const int extraWords = (count - 16) >> 4;
        pos -= 2 * static_cast<size_t>(extraWords);
        count -= 16 * extraWords;
        bits &= ~uint64_t{0} << (64 - count);
    };

    for (;;) {
        if (inSize - pos < kLengthTableBytes + 4) return false;
        if (!buildDecodeTable(in + pos, table)) return false;
        pos += kLengthTableBytes;
        bits = 0;
        count = 0;
        refill();
        const size_t blockEnd = outPos + kBlockSize;
        const size_t literalEnd = std::min(blockEnd, outSize);
        // The next code's entry is looked up from the shifted bits before the
        // refill joins them, which keeps the refill off the decoding chain.
        uint32_t entry = table.fast[bits >> (64 - kFastBits)];
        while (outPos < blockEnd) {
            if (!entry) {
                entry = decodeLong(table, static_cast<uint32_t>(bits >> (64 - kMaxCodeLength)));
                if (!entry) return false;
            }
            bits <<= (entry & 63);
            uint32_t next = table.fast[bits >> (64 - kFastBits)];
            count -= static_cast<int>(entry & 0xff);
            const int held = count;
            refill();
            // Fewer than 16 bits left means the format's reader ran out of words.
            if (count < 16) return false;
            if (held < kFastBits) next = table.fast[bits >> (64 - kFastBits)];
            unsigned symbol = entry >> 8;
            entry = next;
            if (symbol < 256) {
                if (outPos == literalEnd) return false;
                out[outPos++] = static_cast<uint8_t>(symbol);
                continue;
            }
            // The end symbol ends the stream only once all of it is read and
            // all of the output written; elsewhere it is the shortest match.
            if (symbol == kEndSymbol && formatPosition() == inSize && outPos == outSize) return true;
            symbol -= 256;
            size_t length = symbol & 15;
            const int offsetBits = static_cast<int>(symbol >> 4);
            if (length == 15) {
                handBack();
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
            length += kMinMatch;
            size_t offset = size_t{1} << offsetBits;
            if (offsetBits) {
                offset += static_cast<size_t>(bits >> (64 - offsetBits));
                bits <<= offsetBits;
                count -= offsetBits;
                refill();
                if (count < 16) return false;
            }
            entry = table.fast[bits >> (64 - kFastBits)];
            if (offset > outPos || length > outSize - outPos) return false;
            copyMatch(out + outPos, offset, length);
            outPos += length;
        }
        pos = formatPosition();
    }
}

std::string xpressHuffmanCompress(std::string_view input) {
    const auto* data = reinterpret_cast<const uint8_t*>(input.data());
    const size_t size = input.size();
    std::string out;
    out.reserve(size + size / 8 + 2 * (kLengthTableBytes + 8));
    Matcher matcher{data, size};
    std::vector<Item> items;
    items.reserve(kBlockSize);
    for (size_t begin = 0;; begin += kBlockSize) {
        const size_t end = std::min(begin + kBlockSize, size);
        matcher.parse(begin, end, items);
        // The decoder reads a symbol beyond the data only in a block it has
        // not filled, so data ending on a block boundary gets a block of its
        // own for the end symbol.
        const bool withEnd = end - begin < kBlockSize;
        writeBlock(items, withEnd, out);
        if (withEnd) return out;
    }
}

}  // namespace zerl
