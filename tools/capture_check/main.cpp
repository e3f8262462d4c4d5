// Holds a folder of captures against its approved copies, or approves them.
//
//   quessar_capture_check check|approve --name <set> --captures <folder>
//       --approved <folder> --report <folder> [--only <a.bmp,b.bmp,...>]
//
// Exit code 0 when everything matches (or was approved), 1 when a capture
// differs, is missing or is new, 2 for a wrong command line or unreadable
// input.
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <string>

#include "capture_set.h"

namespace {

constexpr const char* usage =
    "usage: quessar_capture_check check|approve --name <set> --captures <folder> --approved <folder> "
    "--report <folder> [--only <a.bmp,b.bmp,...>]\n";

// Empty items are dropped, so "a.bmp,,b.bmp," gives two names and an empty text gives an empty
// list.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "approve") != 0)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const bool approve = std::strcmp(argv[1], "approve") == 0;
    std::map<std::string, std::string> options;
    // Options are read in pairs of name and value, and a name without a value ends with the usage
    // text. A repeated option keeps its last value, and a name that nothing below looks up has no
    // effect.
    for (int i = 2; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        options[argv[i] + 2] = argv[i + 1];
    }
    for (const char* required : {"name", "captures", "approved", "report"}) {
        if (!options.count(required)) {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // This reference stays valid while options["only"] below may insert an entry, because a
    // std::map does not move its elements.
    const std::string& name = options["name"];
    // Without --only the lookup yields an empty text and so an empty list, which makes the run
    // cover every BMP in the folder.
    zerl::CaptureSet set{options["captures"], options["approved"], options["report"], splitList(options["only"])};
    try {
        const zerl::CaptureSetOutcome outcome = approve ? zerl::approveCaptureSet(set) : zerl::checkCaptureSet(set);
        for (const std::string& line : outcome.changes) std::printf("%s: %s\n", name.c_str(), line.c_str());
        for (const std::string& line : outcome.failures) std::printf("%s: %s\n", name.c_str(), line.c_str());
        // An approval with failures has returned before writing, so its list of changes is empty
        // and the message below can say that nothing was approved.
        if (!outcome.failures.empty()) {
            std::printf("%s: %zu of the checked captures fail%s\n", name.c_str(), outcome.failures.size(),
                        approve ? "; nothing was approved"
                                : ". After an intended change of art, look at them and run `make approve-captures`.");
            // Differences end with 1, while exceptions from reading or writing end with 2 below,
            // so a calling script can tell them apart.
            return 1;
        }
        if (approve)
            std::printf("%s: %d captures; approved copies written or removed: %zu\n", name.c_str(), outcome.checked,
                        outcome.changes.size());
        else
            std::printf("%s: all %d captures match their approved copies\n", name.c_str(), outcome.checked);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
        return 2;
    }
}
