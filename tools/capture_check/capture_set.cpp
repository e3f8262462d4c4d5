/*
 * Compares a folder of BMP captures with PNG copies that hold only the mean colour of each region.
 * The check and the approval both begin with survey, which sorts the capture names and records
 * failures, and then pass the names that have an approved copy to hold, which loads, reduces and
 * compares one capture. The check only reports, while the approval stops at a survey failure and
 * otherwise rewrites, adds and removes approved copies. Names travel as capture file names; the
 * stem links a capture to its approved copy and to its report picture.
 */
#include "capture_set.h"

#include <set>
#include <stdexcept>

#include "capture_image.h"
#include "region_means.h"

namespace zerl {
namespace {

namespace fs = std::filesystem;

constexpr const char* masksFile = "masks.txt";

// A folder that cannot be opened gives an empty set instead of an exception, because the iterator
// reports through the error code. A first approval relies on this, since the approved folder may
// not exist yet.
std::set<std::string> filesWithExtension(const fs::path& folder, const char* extension) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == extension) names.insert(entry.path().filename());
    return names;
}

std::string stemOf(const std::string& name) { return fs::path(name).stem().string(); }

// What both modes share: which captures are compared, which are new and
// which approved copies belong to nothing the run checks.
struct Survey {
    std::vector<std::string> compared;    // captures with an approved copy
    std::vector<std::string> unapproved;  // captures without one
    std::vector<std::string> stray;       // approved copies of nothing checked
    Masks masks;
};

// Missing captures and masks without a checked capture become failures here, so both modes see
// them. Unapproved and stray names are only listed, since an approval settles them and a check
// reports them.
Survey survey(const CaptureSet& set, CaptureSetOutcome& outcome) {
    if (!fs::is_directory(set.captures)) throw std::runtime_error("No capture folder " + set.captures.string());
    Survey s;
    s.masks = readMasks(set.approved / masksFile);
    const std::set<std::string> written = filesWithExtension(set.captures, ".bmp");
    std::set<std::string> approved;
    // Approved names are turned into capture names, menu.png into menu.bmp, so that the sets below
    // share one key.
    for (const std::string& name : filesWithExtension(set.approved, ".png")) approved.insert(stemOf(name) + ".bmp");
    const std::set<std::string> checked = set.only.empty() ? written : std::set<std::string>(set.only.begin(), set.only.end());

    for (const std::string& name : checked) {
        if (!written.count(name))
            outcome.failures.push_back(name + ": not written by the run");
        else if (approved.count(name))
            s.compared.push_back(name);
        else
            s.unapproved.push_back(name);
    }
    for (const std::string& name : approved)
        if (!checked.count(name)) s.stray.push_back(name);
    // A mask that names no checked capture is a failure, so a misspelt name in the mask file
    // cannot go unnoticed.
    for (const auto& entry : s.masks)
        if (!checked.count(entry.first))
            outcome.failures.push_back(std::string(masksFile) + " masks " + entry.first + ", which is not checked");
    return s;
}

void prepareReport(const fs::path& report) {
    std::error_code ignored;
    fs::remove_all(report, ignored);
    fs::create_directories(report);
}

const std::vector<MaskRect>& masksOf(const Survey& s, const std::string& name) {
    // The result is a reference, so the empty list has to outlive the call.
    static const std::vector<MaskRect> none;
    const auto found = s.masks.find(name);
    return found == s.masks.end() ? none : found->second;
}

struct Held {
    RgbImage capture;
    RgbImage means;
    RgbImage approved;
    Comparison comparison;
};

// An approval holds the masked regions too, already grey in the new means,
// so that an approved copy from before a mask was added gets them grey.
Held hold(const CaptureSet& set, const Survey& s, const std::string& name, bool approving) {
    Held h;
    h.capture = readBmp(set.captures / name);
    h.means = regionMeans(h.capture);
    blankMasked(h.means, masksOf(s, name));
    h.approved = readPng(set.approved / (stemOf(name) + ".png"));
    // The check skips masked regions, so an approved copy made before a mask was added still
    // matches there.
    h.comparison = compareMeans(h.approved, h.means, approving ? std::vector<MaskRect>{} : masksOf(s, name));
    return h;
}

fs::path writeSideBySide(const CaptureSet& set, const std::string& name, const Held& h) {
    const fs::path picture = set.report / (stemOf(name) + ".png");
    writePng(picture, sideBySide(h.approved, h.means, h.capture, h.comparison), true);
    return picture;
}

}  // namespace

CaptureSetOutcome checkCaptureSet(const CaptureSet& set) {
    CaptureSetOutcome outcome;
    const Survey s = survey(set, outcome);
    prepareReport(set.report);
    for (const std::string& name : s.compared) {
        const Held h = hold(set, s, name, false);
        ++outcome.checked;
        if (h.comparison.matches()) continue;
        const fs::path picture = writeSideBySide(set, name, h);
        outcome.failures.push_back(name + ": " + h.comparison.summary() + "; approved | new | new capture in " +
                                   picture.string());
    }
    for (const std::string& name : s.unapproved) outcome.failures.push_back(name + ": written but never approved");
    for (const std::string& name : s.stray)
        outcome.failures.push_back(name + (set.only.empty() ? ": approved, but the run did not write it"
                                                            : ": approved, but not among the captures checked"));
    return outcome;
}

CaptureSetOutcome approveCaptureSet(const CaptureSet& set) {
    CaptureSetOutcome outcome;
    const Survey s = survey(set, outcome);
    // This return comes before the report is emptied, so a refused approval leaves both folders as
    // they were.
    if (!outcome.failures.empty()) return outcome;
    prepareReport(set.report);
    fs::create_directories(set.approved);
    for (const std::string& name : s.compared) {
        const Held h = hold(set, s, name, true);
        ++outcome.checked;
        // A copy within the tolerance is not rewritten, so small rounding differences do not touch
        // its file.
        if (h.comparison.matches()) continue;
        // The picture goes first: if writing it throws, the approved copy still holds the old
        // means.
        const fs::path picture = writeSideBySide(set, name, h);
        writePng(set.approved / (stemOf(name) + ".png"), h.means, false);
        outcome.changes.push_back("changed " + name + ": " + h.comparison.summary() + "; see " + picture.string());
    }
    for (const std::string& name : s.unapproved) {
        RgbImage means = regionMeans(readBmp(set.captures / name));
        blankMasked(means, masksOf(s, name));
        writePng(set.approved / (stemOf(name) + ".png"), means, false);
        ++outcome.checked;
        outcome.changes.push_back("new " + name);
    }
    // With a list in set.only, the approved copies of captures outside that list are stray too and
    // are deleted here.
    for (const std::string& name : s.stray) {
        fs::remove(set.approved / (stemOf(name) + ".png"));
        outcome.changes.push_back("removed " + name);
    }
    return outcome;
}

}  // namespace zerl
