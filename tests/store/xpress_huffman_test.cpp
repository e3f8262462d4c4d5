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

TEST(XpressHuffman, CompressesWhatRepeats) {
    EXPECT_LT(xpressHuffmanCompress(std::string(1048576, 'a')).size(), 8000u);
    EXPECT_LT(xpressHuffmanCompress(textLike(1048576, 1)).size(), 1048576u / 3);
    // Incompressible data grows by little more than its tables.
    EXPECT_LT(xpressHuffmanCompress(randomBytes(1048576, 1)).size(), 1048576u + 16 * 512);
}

}  // namespace
}  // namespace zerl
