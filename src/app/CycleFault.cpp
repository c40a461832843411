/*
 * Sorts a failed transfer cycle into one CycleFault and turns it into tooltip words or a longer
 * notice. One overload reads a live CycleSummary; the other works from a saved LastCycle, which
 * holds only ok, counts and the first problem text, so the kind is inferred. In both, the first
 * matching test wins, so a cycle with several problems reports the earliest in that order.
 */
#include "app/CycleFault.h"

namespace quillory {

namespace {

// How ResultFolder words every failure to write into the folder.
bool unableToWrite(const std::string& reason) {
    // Case-sensitive match on the start of the text only; any other wording falls through to the
    // later tests.
    return reason.starts_with("Unable to write");
}

} // namespace

CycleFault cycleFault(const CycleSummary& s, bool resultFolderMissing) {
    // Read failures are tested before delivery, delivery before a cycle error, and recording last.
    if (s.listFailed || s.notRead.count > 0)
        return CycleFault::Practice;
    if (s.notDelivered.count > 0)
        return resultFolderMissing ? CycleFault::ResultFolderMissing : CycleFault::ResultFolder;
    // A cycle error while the result folder is missing is blamed on the folder.
    if (!s.cycleError.empty())
        return resultFolderMissing ? CycleFault::ResultFolderMissing : CycleFault::Other;
    if (s.notRecorded.count > 0)
        return CycleFault::Records;
    return CycleFault::None;
}

CycleFault cycleFault(const LastCycle& c, bool resultFolderMissing) {
    if (c.ok)
        return CycleFault::None;
    if (resultFolderMissing)
        return CycleFault::ResultFolderMissing;
    if (unableToWrite(c.problem))
        return CycleFault::ResultFolder;
    // Not ok, yet charts were written and none failed: the failure must lie in recording, e.g.
    // written 3, failed 0 gives Records.
    if (c.written > 0 && c.failed == 0)
        return CycleFault::Records;
    // A chart list that could not be collected is by far the most common failure left.
    return CycleFault::Practice;
}

std::string cycleFaultWords(CycleFault fault) {
    switch (fault) {
    case CycleFault::None:
        return "";
    case CycleFault::Practice:
        return "could not read the practice";
    case CycleFault::ResultFolderMissing:
        return "result folder missing";
    case CycleFault::ResultFolder:
        return "could not write to the result folder";
    case CycleFault::Records:
        return "could not record what was sent";
    case CycleFault::Other:
        return "could not run";
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return "";
}

std::string cycleFaultNotice(CycleFault fault, const std::string& reason) {
    std::string text;
    switch (fault) {
    case CycleFault::None:
        return reason;
    case CycleFault::Practice:
        text = "Quillory could not read the practice, so no patient was sent.  Check that "
               "Medisoft's data folder can be reached from this computer, and the practice "
               "chosen in Setup.";
        break;
    case CycleFault::ResultFolderMissing:
        text = "The result folder is missing, so no patient was sent.  Check that the "
               "laboratory's share is connected, or choose the folder again in Setup.";
        break;
    case CycleFault::ResultFolder:
        text = "Patients could not be written into the result folder; they are sent at the next "
               "cycle.  Check that the folder has room and that this computer may write to it.";
        break;
    case CycleFault::Records:
        text = "Patients were sent, but the transfer log or the sent-data table could not record "
               "it, so they are sent again.  Check that Quillory's folder has room and can be "
               "written.";
        break;
    case CycleFault::Other:
        text = "A transfer cycle could not run; the next one tries again.  If this goes on, open "
               "Setup and check the settings it shows.";
        break;
    }
    // With no reason the notice is the text alone; otherwise the reason follows on its own line.
    return reason.empty() ? text : text + "\n" + reason;
}

} // namespace quillory
