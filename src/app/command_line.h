#pragma once
// The run mode and its options, read once from the command line.

#include <filesystem>
#include <string>
#include <vector>

namespace zerl {

enum class TestMode {
    Interactive,
    Startup,
    Desktop,
    CombatClip,
    Collapse,
    Impact,
    Weapons,
    Repair,
    Battle,
    Pan,
    Zoom,
    Preview,
    InstallerArt,
    Objectives,
    Capture,
    Audio,
};

struct CommandLine {
    TestMode mode = TestMode::Interactive;
    int argumentCount = 1;            // argc, program name included
    std::filesystem::path output;     // argv[2]: the output folder or file
    int scale = 1;                    // s for off-screen surfaces and test windows
    bool window = false;              // Zoom and Preview in a hidden window
    bool vsync = false;               // the pan group
    bool finish = false;              // Battle
    std::string stressText;           // Battle's argv[4], converted when the benchmark starts
    bool hasStressText = false;
};

// Every option is the whole argument, compared byte for byte.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, char* argv[]);

// The benchmark's stress size: 0 without the argument; otherwise the
// standard string-to-int conversion, which throws "invalid stoi argument" or
// "stoi argument out of range".
int stressSize(const CommandLine& line);

// The option that selects a mode ("" for Interactive).
const char* modeOption(TestMode mode);

// Modes drawn off-screen on a capture surface (or a hidden window with
// "--window"), with no Window record.
bool isOffscreenMode(TestMode mode);
// Pan and Battle share every start-up decision.
bool isPanGroup(TestMode mode);

}  // namespace zerl
