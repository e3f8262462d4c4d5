#include "store/xpress_huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zerl {
namespace {

// A block's 256-byte table of 4-bit code lengths: symbol 2k in the low
// nibble of byte k, symbol 2k + 1 in the high nibble.
std::string lengthTable(std::initializer_list<std::pair<unsigned, unsigned>> lengths) {
    std::string table(256, '\0');
    for (const auto& [symbol, length] : lengths) {
        table[symbol / 2] = static_cast<char>(table[symbol / 2] | (length << (symbol % 2 ? 4 : 0)));
    }
    return table;
}

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) text.push_back(static_cast<char>(value));
    return text;
}

// Streams put together by hand from the format's rules. Symbols are coded in
// order of code length, then symbol; codes are read MSB first from 16-bit
// little-endian words; the extra length bytes of a match follow the last word
// the decoder has fetched (it always holds two words ahead).
struct HandStream {
    const char* what;
    std::string stream;
    std::string output;
};

std::vector<HandStream> handStreams() {
    return {
        // a=00 b=01 c=10 end=11: "00011011" in the first word.
        {"three literals and the end symbol",
         lengthTable({{'a', 2}, {'b', 2}, {'c', 2}, {256, 2}}) + bytes({0x00, 0x1b, 0x00, 0x00}), "abc"},
        // x=0 end=10 match(offset 1, length header 15)=11, then one length
        // byte 7: length 7 + 15 + 3 = 25.
        {"a run with a one-byte extended length",
         lengthTable({{'x', 1}, {256, 2}, {256 + 15, 2}}) + bytes({0x00, 0x70, 0x00, 0x00, 0x07}),
         std::string(26, 'x')},
        // a=00 b=01 end=10 match(offset bits 1, header 15)=11, length bytes
        // 255 then 297 as 16 bits (length 300), one offset bit 0 (offset 2).
        {"a match with a 16-bit extended length",
         lengthTable({{'a', 2}, {'b', 2}, {256, 2}, {256 + 16 + 15, 2}}) +
             bytes({0x00, 0x1d, 0x00, 0x00, 0xff, 0x29, 0x01}),
         [] {
             std::string text;
             for (int i = 0; i < 151; ++i) text += "ab";
             return text;
         }()},
        // First block: a=0, match(offset 1)=1 of length 65535 fills it to
        // 64 KiB exactly. Second block: b=0, end=1.
        {"two blocks, the first filled exactly",
         lengthTable({{'a', 1}, {256 + 15, 1}}) + bytes({0x00, 0x40, 0x00, 0x00, 0xff, 0xfc, 0xff}) +
             lengthTable({{'b', 1}, {256, 1}}) + bytes({0x00, 0x40, 0x00, 0x00}),
         std::string(65536, 'a') + "b"},
    };
}

bool decodes(const std::string& stream, size_t size, std::string* output = nullptr) {
    std::string out(size, '\0');
    const bool ok = xpressHuffmanDecompress(stream, out);
    if (output) *output = out;
    return ok;
}

TEST(XpressHuffman, DecodesHandMadeStreams) {
    for (const HandStream& hand : handStreams()) {
        std::string output;
        EXPECT_TRUE(decodes(hand.stream, hand.output.size(), &output)) << hand.what;
        EXPECT_EQ(output, hand.output) << hand.what;
    }
}

TEST(XpressHuffman, CompressorWritesTheHandMadeForm) {
    EXPECT_EQ(xpressHuffmanCompress("abc"), handStreams()[0].stream);
}

TEST(XpressHuffman, DamagedStreamsFail) {
    const std::vector<HandStream> hands = handStreams();
    const std::string& match = hands[2].stream;
    const size_t matchSize = hands[2].output.size();
    std::string shortLength = match;
    shortLength[260 + 1] = 14;  // the 16-bit length form must hold at least 15
    shortLength[260 + 2] = 0;
    std::string noEnd = hands[0].stream;
    noEnd[128] = 0;  // the code is then incomplete
    std::string oversubscribed = hands[0].stream;
    oversubscribed[50] = 0x02;  // a fifth code of two bits
    struct Case {
        const char* what;
        std::string stream;
        size_t size;
    };
    const Case cases[] = {
        {"one byte short of the output", match, matchSize - 1},
        {"one byte more output expected", match, matchSize + 1},
        {"a byte after the end", match + std::string(1, '\0'), matchSize},
        {"a word after the end", match + std::string(2, '\0'), matchSize},
        {"a short 16-bit length", shortLength, matchSize},
        {"an incomplete code", noEnd, 3},
        {"an oversubscribed code", oversubscribed, 3},
        // The first symbol is a match with offset 2: before the start.
        {"a match before the start", lengthTable({{'a', 1}, {256 + 16, 1}}) + bytes({0x00, 0x80, 0x00, 0x00}), 3},
        {"an empty stream", "", 0},
        {"a table without words", std::string(256, '\x11'), 0},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodes(c.stream, c.size)) << c.what;
    for (const HandStream& hand : hands) {
        for (size_t cut = 0; cut < hand.stream.size(); ++cut) {
            EXPECT_FALSE(decodes(hand.stream.substr(0, cut), hand.output.size())) << hand.what << " cut at " << cut;
        }
    }
}

std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(random());
    return text;
}

// Words from a small vocabulary: short codes, many short and mid matches.
std::string textLike(size_t size, uint32_t seed) {
    static const char* const words[] = {"<path ", "d=\"M", " L ", "fill=\"#", "c0a060", "\"/>\n", "12", "340", " "};
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) text += words[random() % 9];
    text.resize(size);
    return text;
}

// A random 40 KiB piece repeated: matches reach back across block boundaries
// and run across the boundary of their own block.
std::string repeated(size_t size, uint32_t seed) {
    const std::string piece = randomBytes(40000, seed);
    std::string text;
    while (text.size() < size) text += piece;
    text.resize(size);
    return text;
}

// 16-bit samples of a noisy tone, like the game's music.
std::string pcmLike(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (size_t i = 0; i + 1 < size; i += 2) {
        const int sample = static_cast<int>((i / 2) % 200) * 90 - 9000 + static_cast<int>(random() % 64);
        text[i] = static_cast<char>(sample & 0xff);
        text[i + 1] = static_cast<char>((sample >> 8) & 0xff);
    }
    return text;
}

TEST(XpressHuffman, RoundTripsAcrossBlockBoundaries) {
    const size_t sizes[] = {0, 1, 2, 3, 4, 100, 65535, 65536, 65537, 131071, 131072, 131075, 200000, 1048576};
    struct Kind {
        const char* name;
        std::string (*make)(size_t, uint32_t);
    };
    const Kind kinds[] = {
        {"random", randomBytes},
        {"text", textLike},
        {"repeated", repeated},
        {"pcm", pcmLike},
        {"zeros", [](size_t size, uint32_t) { return std::string(size, '\0'); }},
    };
    for (const Kind& kind : kinds) {
        for (size_t size : sizes) {
            const std::string data = kind.make(size, static_cast<uint32_t>(size));
            const std::string stream = xpressHuffmanCompress(data);
            std::string output;
            ASSERT_TRUE(decodes(stream, size, &output)) << kind.name << " " << size;
            EXPECT_TRUE(output == data) << kind.name << " " << size;
            EXPECT_FALSE(decodes(stream, size + 1)) << kind.name << " " << size;
            if (size > 0) {
                EXPECT_FALSE(decodes(stream, size - 1)) << kind.name << " " << size;
            }
        }
    }
}

// Codes written MSB first into 16-bit little-endian words, as many words as
// the format's reader takes for them: it holds two words ahead of the code it
// decodes.
struct CodeWriter {
    std::vector<bool> bits;

    void put(uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) bits.push_back((code >> i) & 1);
    }

    std::string words() const {
        const size_t count = bits.size() <= 16 ? 2 : 2 + (bits.size() - 16 + 15) / 16;
        std::string text;
        for (size_t word = 0; word < count; ++word) {
            uint32_t value = 0;
            for (size_t i = 0; i < 16; ++i) {
                const size_t at = 16 * word + i;
                value = value << 1 | (at < bits.size() && bits[at] ? 1u : 0u);
            }
            text.push_back(static_cast<char>(value & 0xff));
            text.push_back(static_cast<char>(value >> 8));
        }
        return text;
    }
};

// A block's length table from one code length per symbol.
std::string lengthTable(const std::vector<unsigned>& lengths) {
    std::string table(256, '\0');
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        table[symbol / 2] = static_cast<char>(table[symbol / 2] | (lengths[symbol] << (symbol % 2 ? 4 : 0)));
    }
    return table;
}

// The last block of a stream: a literal 100 times, then the end symbol.
std::string lastBlock(char literal) {
    CodeWriter codes;
    for (int i = 0; i < 100; ++i) codes.put(0, 1);
    codes.put(1, 1);
    return lengthTable({{static_cast<unsigned>(static_cast<uint8_t>(literal)), 1}, {256, 1}}) + codes.words();
}

// The stream decodes to `output` and is refused one byte short or long of it,
// cut short, or followed by another word.
void expectDecodesExactly(const std::string& stream, const std::string& output, const std::string& what) {
    std::string decoded;
    EXPECT_TRUE(decodes(stream, output.size(), &decoded)) << what;
    EXPECT_TRUE(decoded == output) << what;
    EXPECT_FALSE(decodes(stream, output.size() - 1)) << what;
    EXPECT_FALSE(decodes(stream, output.size() + 1)) << what;
    EXPECT_FALSE(decodes(stream.substr(0, stream.size() - 1), output.size())) << what;
    EXPECT_FALSE(decodes(stream + std::string(2, '\0'), output.size())) << what;
}

// Literals of one and two bits decode two at a time; near the end of the
// input, where the end symbol follows them, they are taken one at a time.
TEST(XpressHuffman, DecodesPairsOfLiteralsUpToTheEnd) {
    std::mt19937 random(3);
    for (size_t size : {1u, 2u, 31u, 32u, 33u, 100u, 1000u, 4001u}) {
        CodeWriter codes;
        std::string output;
        for (size_t i = 0; i < size; ++i) {
            const bool b = random() % 3 == 0;
            codes.put(b ? 2 : 0, b ? 2 : 1);  // a=0 b=10 end=11
            output.push_back(b ? 'b' : 'a');
        }
        codes.put(3, 2);
        const std::string stream = lengthTable({{'a', 1}, {'b', 2}, {256, 2}}) + codes.words();
        expectDecodesExactly(stream, output, "pairs, " + std::to_string(size));
    }
}

// A block of literals whose entries all hold two, after a match that leaves
// them at odd positions: the last entry's second literal lies past the end of
// the block and is not taken.
TEST(XpressHuffman, StopsAPairAtTheEndOfTheBlock) {
    for (const uint32_t padding : {0x0000u, 0xffffu}) {
        CodeWriter codes;  // a=0 b=10, match of 3 from 8 to 15 back=11
        std::string output;
        for (int i = 0; i < 8; ++i) {
            codes.put(i % 2 ? 2 : 0, i % 2 ? 2 : 1);
            output.push_back(i % 2 ? 'b' : 'a');
        }
        codes.put(3, 2);
        codes.put(0, 3);
        output += "aba";
        while (output.size() < 65536) {
            const bool b = output.size() % 3 == 0;
            codes.put(b ? 2 : 0, b ? 2 : 1);
            output.push_back(b ? 'b' : 'a');
        }
        std::string block = codes.words();
        block[block.size() - 2] = static_cast<char>(padding & 0xff);
        block[block.size() - 1] = static_cast<char>(padding >> 8);
        expectDecodesExactly(lengthTable({{'a', 1}, {'b', 2}, {256 + 16 * 3, 2}}) + block + lastBlock('c'),
                          output + std::string(100, 'c'), "pair at block end");
    }
}

// Nearly all codes of 8 bits, as incompressible data gives: they decode six
// at a time, and the rarer 9-bit literal and match among them one at a time.
TEST(XpressHuffman, DecodesRunsOfEightBitLiterals) {
    std::vector<unsigned> lengths(512, 0);
    for (unsigned symbol = 0; symbol < 255; ++symbol) lengths[symbol] = 8;  // codes 0 to 254
    lengths[255] = 9;                                                       // code 510
    lengths[256 + 16 * 5] = 9;  // code 511: a match of 3 with 5 offset bits
    for (const unsigned rareEvery : {1000u, 20u, 3u}) {
        std::mt19937 random(rareEvery);
        CodeWriter codes;
        std::string output;
        while (output.size() < 65536) {
            const unsigned pick = random() % rareEvery;
            if (pick == 0 && output.size() >= 64 && output.size() + 3 <= 65536) {
                const size_t offset = 32 + random() % 32;
                codes.put(511, 9);
                codes.put(static_cast<uint32_t>(offset - 32), 5);
                for (int i = 0; i < 3; ++i) output.push_back(output[output.size() - offset]);
            } else if (pick == 1) {
                codes.put(510, 9);
                output.push_back('\xff');
            } else {
                const uint32_t literal = random() % 255;
                codes.put(literal, 8);
                output.push_back(static_cast<char>(literal));
            }
        }
        const std::string stream = lengthTable(lengths) + codes.words() + lastBlock('z');
        expectDecodesExactly(stream, output + std::string(100, 'z'), "runs, rare every " + std::to_string(rareEvery));
    }
}

// Among many literals, a match may reach back to the first byte written and
// no further.
TEST(XpressHuffman, RefusesAMatchBeforeTheStartAmidLiterals) {
    for (const uint32_t offset : {200u, 201u}) {
        CodeWriter codes;
        for (int i = 0; i < 200; ++i) codes.put(0, 1);  // a=0
        codes.put(3, 2);                                 // match, 7 offset bits: 11
        codes.put(offset - 128, 7);
        for (int i = 0; i < 1000; ++i) codes.put(0, 1);
        codes.put(2, 2);  // end=10
        const std::string stream = lengthTable({{'a', 1}, {256 + 16 * 7, 2}, {256, 2}}) + codes.words();
        EXPECT_EQ(decodes(stream, 1203), offset == 200) << offset;
    }
}

TEST(XpressHuffman, CompressesWhatRepeats) {
    EXPECT_LT(xpressHuffmanCompress(std::string(1048576, 'a')).size(), 8000u);
    EXPECT_LT(xpressHuffmanCompress(textLike(1048576, 1)).size(), 1048576u / 3);
    // Incompressible data grows by little more than its tables.
    EXPECT_LT(xpressHuffmanCompress(randomBytes(1048576, 1)).size(), 1048576u + 16 * 512);
}

}  // namespace
}  // namespace zerl
