/*
 * Checks how an argument vector becomes a test mode with its options, where position counts as
 * much as spelling. Tables of argument lists go through parseCommandLine and the resulting struct
 * is compared field by field. A separate step, stressSize, takes that struct and reads the battle
 * size from it. The tests share no state.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zerl {
namespace {

using Arguments = std::vector<std::string>;

// In the pan and battle modes the options are tied to an index, with the program name at 0:
// --vsync counts only at 3 and --finish only at 5. A filler such as x holds a place open, so `out
// x --vsync` puts the option at 4, where it is ignored.
TEST(CommandLineTest, ModesAndTheirOptions) {
    struct Case {
        Arguments arguments;
        TestMode mode;
        int scale;
        bool window;
        bool vsync;
        bool finish;
    };
    // An option that the mode does not take leaves the default and is no error: --window under
    // --capture stays false, and --3x under --zoom-test keeps scale 1.
    const Case cases[] = {
        {{"game"}, TestMode::Interactive, 1, false, false, false},
        {{"game", "--capture"}, TestMode::Interactive, 1, false, false, false},  // no folder
        {{"game", "--capture", "out"}, TestMode::Capture, 1, false, false, false},
        {{"game", "--Capture", "out"}, TestMode::Interactive, 1, false, false, false},  // case matters
        {{"game", "--capturex", "out"}, TestMode::Interactive, 1, false, false, false},
        {{"game", "--audio-test"}, TestMode::Audio, 1, false, false, false},
        {{"game", "--audio-test", "out"}, TestMode::Audio, 1, false, false, false},
        {{"game", "--startup-test", "p.csv"}, TestMode::Startup, 1, false, false, false},
        {{"game", "--zoom-test", "out", "--window", "--2x"}, TestMode::Zoom, 2, true, false, false},
        {{"game", "--zoom-test", "out", "--3x"}, TestMode::Zoom, 1, false, false, false},  // only preview takes 3x
        {{"game", "--preview-test", "out", "--3x"}, TestMode::Preview, 3, false, false, false},
        {{"game", "--preview-test", "out", "--3x", "--2x"}, TestMode::Preview, 2, false, false, false},  // later wins
        {{"game", "--capture", "out", "--window"}, TestMode::Capture, 1, false, false, false},
        {{"game", "--capture", "out", "--2x"}, TestMode::Capture, 2, false, false, false},
        {{"game", "--pan-test", "out", "--vsync"}, TestMode::Pan, 1, false, true, false},
        {{"game", "--pan-test", "out", "x", "--vsync"}, TestMode::Pan, 1, false, false, false},  // only argv[3]
        {{"game", "--zoom-test", "out", "--vsync"}, TestMode::Zoom, 1, false, false, false},
        {{"game", "--battle-test", "out", "x", "40"}, TestMode::Battle, 1, false, false, false},
        {{"game", "--battle-test", "out", "--vsync"}, TestMode::Battle, 1, false, true, false},
        {{"game", "--battle-test", "out", "x", "40", "--finish"}, TestMode::Battle, 1, false, false, true},
        {{"game", "--battle-test", "out", "x", "40", "x", "--finish"}, TestMode::Battle, 1, false, false, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        std::string name;
        for (const std::string& a : c.arguments) name += a + " ";
        EXPECT_EQ(line.mode, c.mode) << name;
        EXPECT_EQ(line.scale, c.scale) << name;
        EXPECT_EQ(line.window, c.window) << name;
        EXPECT_EQ(line.vsync, c.vsync) << name;
        EXPECT_EQ(line.finish, c.finish) << name;
        // The count includes the program name and arguments that selected nothing, so `game
        // --capture` gives 2 although the mode falls back to Interactive.
        EXPECT_EQ(line.argumentCount, static_cast<int>(c.arguments.size())) << name;
    }
}

TEST(CommandLineTest, TheOutputIsTheSecondArgument) {
    EXPECT_EQ(parseCommandLine(Arguments{"game", "--capture", "captures/run"}).output,
              std::filesystem::path("captures/run"));
    EXPECT_TRUE(parseCommandLine(Arguments{"game"}).output.empty());
}

// The size sits at index 4. With fewer than five arguments the result is 0; otherwise leading
// space is skipped and reading stops at the first non-digit, so ` 12abc` gives 12. A negative size
// comes through unclamped.
TEST(CommandLineTest, StressSizeConvertsLikeTheStandardConversion) {
    struct Case {
        Arguments arguments;
        int size;
    };
    const Case cases[] = {
        {{"game", "--battle-test", "out"}, 0},
        {{"game", "--battle-test", "out", "--vsync"}, 0},
        {{"game", "--battle-test", "out", "x", "40"}, 40},
        {{"game", "--battle-test", "out", "x", "-1"}, -1},
        {{"game", "--battle-test", "out", "x", " 12abc"}, 12},
    };
    for (const Case& c : cases) EXPECT_EQ(stressSize(parseCommandLine(c.arguments)), c.size) << c.arguments.back();

    // Returns the exception's text, or `no error` when nothing is thrown, so a conversion that
    // wrongly succeeds fails the comparison too.
    const auto message = [](const char* text) -> std::string {
        try {
            stressSize(parseCommandLine(Arguments{"game", "--battle-test", "out", "--vsync", text}));
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    };
    // These are the texts that MSVC's std::stoi puts in its exceptions; other standard libraries
    // word them differently. An empty argument counts as present and is rejected, unlike a missing
    // one, which gives 0.
    EXPECT_EQ(message("many"), "invalid stoi argument");
    EXPECT_EQ(message(""), "invalid stoi argument");
    EXPECT_EQ(message("99999999999"), "stoi argument out of range");
}

TEST(CommandLineTest, ModeGroups) {
    EXPECT_TRUE(isOffscreenMode(TestMode::Capture));
    EXPECT_TRUE(isOffscreenMode(TestMode::Zoom));
    EXPECT_FALSE(isOffscreenMode(TestMode::Desktop));
    EXPECT_FALSE(isOffscreenMode(TestMode::Audio));
    EXPECT_TRUE(isPanGroup(TestMode::Battle));
    EXPECT_FALSE(isPanGroup(TestMode::Zoom));
    EXPECT_STREQ(modeOption(TestMode::Collapse), "--collapse-test");
    EXPECT_STREQ(modeOption(TestMode::Interactive), "");
}

}  // namespace
}  // namespace zerl
