#include "store/xpress_huffman.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zerl {
namespace {

constexpr size_t kBlockSize = 65536;        // output bytes per block
constexpr size_t kSymbolCount = 512;        // 256 literals, then 256 match symbols
constexpr size_t kLengthTableBytes = 256;   // two 4-bit code lengths a byte
constexpr int kMaxCodeLength = 15;
constexpr size_t kDecodeTableSize = size_t{1} << kMaxCodeLength;
constexpr uint32_t kFastBits = 11;  // 16 KiB of entries: first level cache
constexpr size_t kFastTableSize = size_t{1} << kFastBits;
constexpr unsigned kEndSymbol = 256;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 65535 + kMinMatch;  // the 16-bit length form holds length - 3
constexpr size_t kMaxOffset = 65535;             // 15 offset bits below an implied top bit

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }

// --- Decoding ---------------------------------------------------------------

// An entry of the fast table, for what the next kFastBits bits begin with: a
// literal, two literals whose codes both fit, or a match of 3 to 16 bytes from
// 8 bytes back or more. All three decode alike, as two words to copy: a
// match's from the output, literals from the entry itself.
struct FastEntry {
    uint8_t bits;    // to consume: the codes, and a match's offset bits
    uint8_t length;  // output bytes; 0 for anything else, which the careful step decodes
    uint16_t base;   // a match's offset less its offset bits; 0 for literals
    // The literals, read as part of a word. A match has none, and keeps here
    // the shift that brings its offset bits to the bottom.
    uint8_t literals[2];
    uint16_t mask;  // a match's offset bits once at the bottom; 0 for literals
};
static_assert(sizeof(FastEntry) == 8);

constexpr FastEntry kSlowEntry{};

FastEntry literalEntry(uint32_t first, uint32_t second, uint32_t count, uint32_t bits) {
    return {static_cast<uint8_t>(bits), static_cast<uint8_t>(count), 0,
            {static_cast<uint8_t>(first), static_cast<uint8_t>(second)}, 0};
}

FastEntry symbolEntry(uint32_t symbol, uint32_t length) {
    if (symbol < 256) return literalEntry(symbol, 0, 1, length);
    const uint32_t header = (symbol - 256) & 15;
    const uint32_t offsetBits = (symbol - 256) >> 4;
    // Offsets below 8 and lengths above 16 do not fit the fast loop's two
    // whole words of copy.
    if (header >= 14 || offsetBits < 3) return kSlowEntry;
    const uint32_t base = uint32_t{1} << offsetBits;
    return {static_cast<uint8_t>(length + offsetBits), static_cast<uint8_t>(header + kMinMatch),
            static_cast<uint16_t>(base), {static_cast<uint8_t>(64 - length - offsetBits), 0},
            static_cast<uint16_t>(base - 1)};
}

// What the careful step reads: the first symbol and its code length, 0 where
// a longer code begins.
uint16_t firstInfo(uint32_t symbol, uint32_t length) { return static_cast<uint16_t>(length << 9 | symbol); }
uint32_t infoLength(uint16_t info) { return info >> 9; }
uint32_t infoSymbol(uint16_t info) { return info & 511; }

// Codes up to kFastBits decode from one table lookup; the rare longer codes
// decode canonically from the first code of each length.
struct DecodeTable {
    // Literals are copied in whole words, from the entry and those after it:
    // the last entries have some after them too.
    std::array<FastEntry, kFastTableSize + 3> fast;
    std::array<uint8_t, kFastTableSize> consumed;  // each fast entry's bits, alone on the decoding chain
    std::array<uint16_t, kFastTableSize> first;
    // Where nearly all of a block is 8-bit literal codes, the next 8 bits
    // index this table: a literal with kRunLiteral where they are one whole
    // literal code, else 0.
    std::array<uint16_t, 256> run;
    bool runs;
    std::array<uint32_t, kMaxCodeLength + 1> count;
    std::array<uint32_t, kMaxCodeLength + 1> firstCode;
    std::array<uint32_t, kMaxCodeLength + 1> firstIndex;
    std::array<uint16_t, kSymbolCount> sorted;  // symbols in code order
};
constexpr uint32_t kRunLiteral = 0x100;

// Only a complete code is accepted: the decoder refuses every other table.
bool buildDecodeTable(const uint8_t* packedLengths, DecodeTable& table) {
    std::array<uint8_t, kSymbolCount> lengths;
    for (size_t i = 0; i < kLengthTableBytes; ++i) {
        lengths[2 * i] = packedLengths[i] & 15;
        lengths[2 * i + 1] = packedLengths[i] >> 4;
    }
    // Four sets of counters, so that runs of one length do not wait on each
    // other's increments.
    std::array<std::array<uint32_t, kMaxCodeLength + 1>, 4> counts{};
    for (size_t symbol = 0; symbol < kSymbolCount; ++symbol) ++counts[symbol % 4][lengths[symbol]];
    for (int length = 0; length <= kMaxCodeLength; ++length) {
        table.count[length] = counts[0][length] + counts[1][length] + counts[2][length] + counts[3][length];
    }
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

    // Canonical codes fill the tables in code order; the longer codes take
    // what is left at their end.
    FastEntry* fast = table.fast.data();
    uint8_t* consumed = table.consumed.data();
    uint16_t* first = table.first.data();
    size_t at = 0;
    for (uint32_t length = 1; length <= kFastBits; ++length) {
        const size_t span = size_t{1} << (kFastBits - length);
        for (uint32_t i = 0; i < table.count[length]; ++i) {
            const uint32_t symbol = table.sorted[table.firstIndex[length] + i];
            const FastEntry entry = symbolEntry(symbol, length);
            const uint16_t info = firstInfo(symbol, length);
            // Whole entries at a time, not field by field; the spans are too
            // short for calls to fill them.
            uint64_t word;
            std::memcpy(&word, &entry, sizeof word);
            for (const size_t end = at + span; at < end; ++at) {
                std::memcpy(fast + at, &word, sizeof word);
                consumed[at] = entry.bits;
                first[at] = info;
            }
        }
    }
    std::fill(fast + at, fast + table.fast.size(), kSlowEntry);
    std::fill(consumed + at, consumed + kFastTableSize, uint8_t{0});
    std::fill(first + at, first + kFastTableSize, firstInfo(0, 0));

    std::array<uint32_t, kMaxCodeLength + 1> literals{};
    for (unsigned symbol = 0; symbol < 256; ++symbol) ++literals[lengths[symbol]];

    // A literal whose code leaves room for the whole code of another literal
    // decodes both at once. The pass is skipped where such pairs would be
    // rare: its cost is a table's worth of lookups.
    uint64_t pairSpace = 0;  // in units of 2^-2kFastBits of the stream
    for (uint32_t one = 1; one < kFastBits; ++one) {
        for (uint32_t two = 1; one + two <= kFastBits; ++two) {
            pairSpace += uint64_t{literals[one] << (kFastBits - one)} * (literals[two] << (kFastBits - two));
        }
    }
    if (pairSpace >= (uint64_t{1} << (2 * kFastBits - 3))) {
        for (size_t i = 0; i < kFastTableSize; ++i) {
            const uint16_t one = first[i];
            const uint32_t oneBits = infoLength(one);
            if (infoSymbol(one) >= 256 || oneBits == 0) continue;
            const uint16_t two = first[(i << oneBits) & (kFastTableSize - 1)];
            const uint32_t twoBits = infoLength(two);
            if (infoSymbol(two) >= 256 || twoBits == 0 || oneBits + twoBits > kFastBits) continue;
            fast[i] = literalEntry(infoSymbol(one), infoSymbol(two), 2, oneBits + twoBits);
            consumed[i] = static_cast<uint8_t>(oneBits + twoBits);
        }
    }

    // Six 8-bit literal codes are checked side by side where 8-bit literals
    // hold at least 31/32 of the code space, as in incompressible data.
    table.runs = literals[8] << (kMaxCodeLength - 8) >= kDecodeTableSize / 32 * 31;
    if (table.runs) {
        for (uint32_t prefix = 0; prefix < 256; ++prefix) {
            const uint16_t info = first[prefix << (kFastBits - 8)];
            const bool whole = infoLength(info) == 8 && infoSymbol(info) < 256;
            table.run[prefix] = static_cast<uint16_t>(whole ? kRunLiteral | infoSymbol(info) : 0);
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

// The four little-endian words at `at`, first word at the top: each half
// rotated is two words in order, and the first half goes on top.
uint64_t wordsAt(const uint8_t* at) {
    uint64_t raw;
    std::memcpy(&raw, at, 8);
    const auto first = static_cast<uint32_t>(raw);
    const auto second = static_cast<uint32_t>(raw >> 32);
    return uint64_t{std::rotl(first, 16)} << 32 | std::rotl(second, 16);
}

// Takes whole words at `next` into a reservoir of 63 - `room` bits, to hold
// 48 to 63; reads 8 bytes. Counting the room rather than the bits held keeps
// the next read's address a step closer to the bits just consumed.
void takeWords(const uint8_t*& next, uint64_t& bits, uint32_t& room) {
    bits |= wordsAt(next) >> (room ^ 63);
    next += (room >> 3) & 6;  // two bytes for each whole word of room
    room &= 15;
}

void copy8(uint8_t* to, const uint8_t* from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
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
//
// Away from the ends of the input, the output and the block, a fast loop
// decodes without the checks that only those ends can fail: while a whole word
// is left unread, the format's reader can neither run out of words nor be at
// the end of the stream. Everything else goes through the careful step, which
// checks all that the format's reader does.
bool xpressHuffmanDecompress(std::string_view input, std::span<char> output) {
    static_assert(std::endian::native == std::endian::little);
    const auto* in = reinterpret_cast<const uint8_t*>(input.data());
    const size_t inSize = input.size();
    auto* out = reinterpret_cast<uint8_t*>(output.data());
    const size_t outSize = output.size();
    DecodeTable table;
    size_t pos = 0;  // the next byte the reservoir takes
    size_t outPos = 0;
    uint64_t bits = 0;   // unread bits at the top; below them possibly the start of the next word
    uint32_t count = 0;  // unread bits held

    // Tops the reservoir up to 48 bits or more, as far as the input lasts.
    auto refill = [&] {
        if (inSize - pos >= 8) {
            const uint8_t* next = in + pos;
            uint32_t room = 63 - count;
            takeWords(next, bits, room);
            count = 63 - room;
            pos = static_cast<size_t>(next - in);
            return;
        }
        while (count < 48 && inSize - pos >= 2) {
            bits |= uint64_t{read16(in + pos)} << (48 - count);
            count += 16;
            pos += 2;
        }
    };
    // Where the format's reader stands: all but the words held beyond its
    // 16 to 31 bits have been handed back.
    auto formatPosition = [&] { return pos - 2 * static_cast<size_t>((count - 16) >> 4); };
    auto handBack = [&] {
        const uint32_t extraWords = (count - 16) >> 4;
        pos -= 2 * size_t{extraWords};
        count -= 16 * extraWords;
        bits &= ~uint64_t{0} << (64 - count);
    };

    enum Step { kGoOn, kEnd, kRefuse };
    // One symbol with every check; holds 16 bits or more before and after,
    // and leaves the reservoir refilled.
    auto step = [&]() -> Step {
        const uint16_t info = table.first[bits >> (64 - kFastBits)];
        uint32_t length = infoLength(info);
        uint32_t symbol = infoSymbol(info);
        if (!length) {
            const uint32_t found = decodeLong(table, static_cast<uint32_t>(bits >> (64 - kMaxCodeLength)));
            if (!found) return kRefuse;
            length = found & 0xff;
            symbol = found >> 8;
        }
        bits <<= length;
        count -= length;
        refill();
        // Fewer than 16 bits left means the format's reader ran out of words.
        if (count < 16) return kRefuse;
        if (symbol < 256) {
            if (outPos == outSize) return kRefuse;
            out[outPos++] = static_cast<uint8_t>(symbol);
            return kGoOn;
        }
        // The end symbol ends the stream only once all of it is read and
        // all of the output written; elsewhere it is the shortest match.
        if (symbol == kEndSymbol && formatPosition() == inSize && outPos == outSize) return kEnd;
        symbol -= 256;
        size_t matchLength = symbol & 15;
        const uint32_t offsetBits = symbol >> 4;
        if (matchLength == 15) {
            handBack();
            if (pos == inSize) return kRefuse;
            matchLength = in[pos++];
            if (matchLength == 255) {
                if (inSize - pos < 2) return kRefuse;
                matchLength = read16(in + pos);
                pos += 2;
                if (matchLength < 15) return kRefuse;
                matchLength -= 15;
            }
            matchLength += 15;
            refill();
        }
        matchLength += kMinMatch;
        size_t offset = size_t{1} << offsetBits;
        if (offsetBits) {
            offset += static_cast<size_t>(bits >> (64 - offsetBits));
            bits <<= offsetBits;
            count -= offsetBits;
            refill();
            if (count < 16) return kRefuse;
        }
        if (offset > outPos || matchLength > outSize - outPos) return kRefuse;
        copyMatch(out + outPos, offset, matchLength);
        outPos += matchLength;
        return kGoOn;
    };

    for (;;) {
        if (inSize - pos < kLengthTableBytes + 4) return false;
        if (!buildDecodeTable(in + pos, table)) return false;
        pos += kLengthTableBytes;
        bits = 0;
        count = 0;
        refill();
        const size_t blockEnd = outPos + kBlockSize;
        // The fast loop starts a pass only where a pair or a run of literals
        // fits inside the block, with room for the whole words it copies
        // inside the output.
        const size_t fastEnd = std::min(blockEnd - 8, outSize > 32 ? outSize - 32 : 0);
        // Each pass starts with 48 bits or more: enough for a match's code and
        // offset bits, or for six literal codes of a run. The next entry is
        // looked up from what is left before the reservoir is refilled, which
        // keeps the refill off the decoding chain. The state lives in locals,
        // which stores to the output cannot alias.
        auto fastLoop = [&](auto runs) -> Step {
            const FastEntry* const entries = table.fast.data();
            const uint8_t* const consumedBits = table.consumed.data();
            const uint16_t* const runLiterals = table.run.data();
            uint8_t* const to = out;
            const uint8_t* const inEnd = in + inSize;
            const size_t toEnd = fastEnd;
            uint64_t fastBits = bits;
            uint32_t room = 63 - count;
            const uint8_t* next = in + pos;
            size_t at = outPos;
            auto save = [&] {
                bits = fastBits;
                count = 63 - room;
                pos = static_cast<size_t>(next - in);
                outPos = at;
            };
            // A pass decodes one entry, or a run of six literals; it writes at
            // most 16 bytes and takes at most 6 of the input, so the ends are
            // checked once a batch of passes.
            while (at < toEnd && inEnd - next >= 16) {
                size_t passes = std::min((toEnd - at - 1) / 16, static_cast<size_t>(inEnd - next - 10) / 6) + 1;
                size_t index = fastBits >> (64 - kFastBits);
                for (; passes; --passes) {
                    if constexpr (decltype(runs)::value) {
                        const uint32_t a = runLiterals[fastBits >> 56];
                        const uint32_t b = runLiterals[(fastBits >> 48) & 255];
                        const uint32_t c = runLiterals[(fastBits >> 40) & 255];
                        const uint32_t d = runLiterals[(fastBits >> 32) & 255];
                        const uint32_t e = runLiterals[(fastBits >> 24) & 255];
                        const uint32_t f = runLiterals[(fastBits >> 16) & 255];
                        if (a & b & c & d & e & f & kRunLiteral) {
                            to[at] = static_cast<uint8_t>(a);
                            to[at + 1] = static_cast<uint8_t>(b);
                            to[at + 2] = static_cast<uint8_t>(c);
                            to[at + 3] = static_cast<uint8_t>(d);
                            to[at + 4] = static_cast<uint8_t>(e);
                            to[at + 5] = static_cast<uint8_t>(f);
                            at += 6;
                            fastBits <<= 48;
                            room += 48;
                            takeWords(next, fastBits, room);
                            index = fastBits >> (64 - kFastBits);
                            continue;
                        }
                    }
                    const FastEntry& entry = entries[index];
                    const size_t length = entry.length;
                    if (!length) break;
                    const uint32_t consumed = consumedBits[index];
                    const size_t offset =
                        entry.base + (static_cast<size_t>(fastBits >> (entry.literals[0] & 63)) & entry.mask);
                    const uint8_t* literals = entry.literals;
                    fastBits <<= consumed;
                    room += consumed;
                    index = fastBits >> (64 - kFastBits);
                    takeWords(next, fastBits, room);
                    if (offset > at) return kRefuse;
                    // Literals and matches alike copy two whole words, a
                    // match's each from bytes already written; the bytes past
                    // its end are overwritten by what follows. The source is
                    // chosen without a branch: literals and matches mix
                    // unpredictably.
                    const bool match = __builtin_expect_with_probability(offset != 0, 1, 0.5);
                    const uint8_t* from = match ? to + at - offset : literals;
                    copy8(to + at, from);
                    copy8(to + at + 8, from + 8);
                    at += length;
                }
                if (passes) {
                    save();
                    const Step result = step();
                    if (result != kGoOn) return result;
                    fastBits = bits;
                    room = 63 - count;
                    next = in + pos;
                    at = outPos;
                }
            }
            save();
            return kGoOn;
        };
        const Step fast = table.runs ? fastLoop(std::true_type{}) : fastLoop(std::false_type{});
        if (fast != kGoOn) return fast == kEnd;
        while (outPos < blockEnd) {
            const Step result = step();
            if (result != kGoOn) return result == kEnd;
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
