#pragma once
// A folder of captures held against its folder of approved copies.
#include <filesystem>
#include <string>
#include <vector>

namespace zerl {

struct CaptureSet {
    std::filesystem::path captures;  // the run's BMP files
    std::filesystem::path approved;  // <capture stem>.png, and masks.txt
    std::filesystem::path report;    // side-by-side pictures of what differs
    // Capture file names to check; empty checks every BMP of the folder.
    // Each checked capture needs its approved copy, and each approved copy
    // a checked capture.
    std::vector<std::string> only;
};

struct CaptureSetOutcome {
    int checked = 0;
    std::vector<std::string> failures;  // one line each, naming the capture
    std::vector<std::string> changes;   // what an approval wrote or removed
};

// Compares every capture with its approved copy; side-by-side pictures of
// the mismatches go to the report folder, which is emptied first.
CaptureSetOutcome checkCaptureSet(const CaptureSet& set);
// Rewrites the approved copies of the captures that no longer match them,
// adds the new ones and removes those of captures no longer checked; it
// writes nothing when a checked capture is missing. The report folder gets
// the side-by-side pictures of what changed, to look at before committing.
CaptureSetOutcome approveCaptureSet(const CaptureSet& set);

}  // namespace zerl
