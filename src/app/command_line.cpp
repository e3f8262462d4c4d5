/*
 * Turns the program's arguments into a CommandLine record and answers questions about the test
 * modes. One table ties each option to its mode and is read both ways, by the parser and by
 * modeOption. The first argument after the program name picks the mode, the second is the output
 * path, and the rest are switches, some of which count only in certain modes or positions. The
 * stress size is kept as text and converted only when stressSize is called.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace zerl {

namespace {

struct ModeOption {
    const char* option;
    TestMode mode;
};

constexpr std::array<ModeOption, 15> modeOptions = {{
    {"--startup-test", TestMode::Startup},
    {"--desktop-test", TestMode::Desktop},
    {"--combat-clip", TestMode::CombatClip},
    {"--collapse-test", TestMode::Collapse},
    {"--impact-test", TestMode::Impact},
    {"--weapons-test", TestMode::Weapons},
    {"--repair-test", TestMode::Repair},
    {"--battle-test", TestMode::Battle},
    {"--pan-test", TestMode::Pan},
    {"--zoom-test", TestMode::Zoom},
    {"--preview-test", TestMode::Preview},
    {"--installer-art", TestMode::InstallerArt},
    {"--objectives-test", TestMode::Objectives},
    {"--capture", TestMode::Capture},
    {"--audio-test", TestMode::Audio},
}};

}  // namespace

const char* modeOption(TestMode mode) {
    for (const ModeOption& entry : modeOptions) {
        if (entry.mode == mode) return entry.option;
    }
    // A mode without a table entry gives an empty string, not null.
    return "";
}

bool isOffscreenMode(TestMode mode) {
    switch (mode) {
        case TestMode::Preview:
        case TestMode::Zoom:
        case TestMode::CombatClip:
        case TestMode::Collapse:
        case TestMode::Impact:
        case TestMode::Weapons:
        case TestMode::Repair:
        case TestMode::InstallerArt:
        case TestMode::Objectives:
        case TestMode::Capture:
            return true;
        default:
            return false;
    }
}

bool isPanGroup(TestMode mode) { return mode == TestMode::Pan || mode == TestMode::Battle; }

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const int argc = static_cast<int>(arguments.size());
    line.argumentCount = argc;
    if (argc >= 2) {
        for (const ModeOption& entry : modeOptions) {
            if (arguments[1] != entry.option) continue;
            // A mode needs an output argument, except for the audio test; without one the option
            // is ignored and the mode keeps its default.
            if (argc >= 3 || entry.mode == TestMode::Audio) line.mode = entry.mode;
            break;
        }
    }
    // The char8_t view makes the path read the bytes as UTF-8 instead of the platform's narrow
    // encoding.
    if (argc >= 3) line.output = std::filesystem::path(reinterpret_cast<const char8_t*>(arguments[2].c_str()));
    if (isPanGroup(line.mode) && argc >= 4 && arguments[3] == "--vsync") line.vsync = true;
    // Switches may come in any order from index 3, and the last scale wins: --3x --2x in Preview
    // gives 2.
    for (int i = 3; i < argc; ++i) {
        const std::string& argument = arguments[static_cast<size_t>(i)];
        if (argument == "--window" && (line.mode == TestMode::Zoom || line.mode == TestMode::Preview)) {
            line.window = true;
        } else if (argument == "--2x") {
            line.scale = 2;
        } else if (argument == "--3x" && line.mode == TestMode::Preview) {
            line.scale = 3;
        }
    }
    // Battle reads by position: index 3 may be --vsync, index 4 is the stress text whatever it
    // holds, and index 5 may be --finish.
    if (line.mode == TestMode::Battle) {
        line.finish = argc >= 6 && arguments[5] == "--finish";
        if (argc >= 5) {
            line.stressText = arguments[4];
            line.hasStressText = true;
        }
    }
    return line;
}

CommandLine parseCommandLine(int argc, char* argv[]) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(std::max(argc, 0)));
    // A null entry becomes an empty string so that later arguments keep their positions.
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(arguments);
}

int stressSize(const CommandLine& line) {
    if (!line.hasStressText) return 0;
    try {
        return std::stoi(line.stressText);
    } catch (const std::invalid_argument&) {
        // Thrown again with a fixed text, since the wording from std::stoi differs between
        // standard libraries.
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
}

}  // namespace zerl
