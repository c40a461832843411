/*
 * Tests FailureNotifier, which turns a cycle's outcome into at most one tray notice per run of
 * failures, and errorDisplayText's full stop rule. A notice is the advice for the kind of failure,
 * a newline, then the log's text. One notifier is walked through a sequence of cycles to show
 * which ones stay silent and which one re-arms it; a table then checks every kind of failure in
 * turn.
 */
#include "app/FailureNotifier.h"
#include "app/QtDialogs.h"

#include <functional>
#include <gtest/gtest.h>

namespace quillory {
namespace {

// Builds a summary whose only problem is one undelivered chart; the reason becomes the last line
// of the expected notice.
CycleSummary failedDelivery(const std::string& reason) {
    CycleSummary s;
    s.notDelivered.add(reason);
    return s;
}

// The advice for undelivered charts, shared by both tests; a trailing newline separates it from
// the reason.
const std::string kCannotWrite =
    "Patients could not be written into the result folder; they are sent at the next cycle.  "
    "Check that the folder has room and that this computer may write to it.\n";

TEST(FailureNotifier, TellsOnceUntilACycleDeliversEverything) {
    FailureNotifier notifier;
    EXPECT_EQ(notifier.afterCycle(failedDelivery("Unable to write A.HL7: x")),
              kCannotWrite + "Unable to write A.HL7: x");
    // A second failure while the first is still unresolved is not told again, nor is a failing
    // channel.
    EXPECT_EQ(notifier.afterCycle(failedDelivery("Unable to write B.HL7: x")), std::nullopt);
    EXPECT_EQ(notifier.afterChannelFailure("port lost"), std::nullopt);
    CycleSummary stopped;
    stopped.stopped = true;
    EXPECT_EQ(notifier.afterCycle(stopped), std::nullopt);
    EXPECT_EQ(notifier.afterChannelFailure("port lost"), std::nullopt); // a stop proves nothing
    // Only a cycle with nothing wrong re-arms the notifier, so the next failure, here a practice
    // that could not be read, is told again.
    EXPECT_EQ(notifier.afterCycle(CycleSummary{}), std::nullopt);
    CycleSummary listFailed;
    listFailed.listFailed = true;
    listFailed.listError = "/srv/medisoft/DEMO/mwddf.add is missing";
    EXPECT_EQ(notifier.afterCycle(listFailed),
              "Quillory could not read the practice, so no patient was sent.  Check that "
              "Medisoft's data folder can be reached from this computer, and the practice chosen "
              "in Setup.\n/srv/medisoft/DEMO/mwddf.add is missing");
}

// Every way a cycle can keep charts back is news for the tray, each once, saying what to check
// before the log's text.
TEST(FailureNotifier, TellsOfEveryKindOfCycleFailureAndWhatToCheck) {
    // Each kind sets one failure on an empty summary; folderMissing is passed to afterCycle and
    // changes the advice for undelivered charts.
    struct Kind {
        const char* name;
        std::function<void(CycleSummary&)> spoil;
        bool folderMissing;
        std::string notice;
    };
    const std::vector<Kind> kinds = {
        {"not delivered", [](CycleSummary& s) { s.notDelivered.add("why", 3); }, false,
         kCannotWrite + "why"},
        {"result folder missing", [](CycleSummary& s) { s.notDelivered.add("why", 3); }, true,
         "The result folder is missing, so no patient was sent.  Check that the laboratory's "
         "share is connected, or choose the folder again in Setup.\nwhy"},
        {"not read", [](CycleSummary& s) { s.notRead.add("why", 3); }, false,
         "Quillory could not read the practice, so no patient was sent.  Check that Medisoft's "
         "data folder can be reached from this computer, and the practice chosen in Setup.\nwhy"},
        {"not recorded", [](CycleSummary& s) { s.notRecorded.add("why"); }, false,
         "Patients were sent, but the transfer log or the sent-data table could not record it, "
         "so they are sent again.  Check that Quillory's folder has room and can be "
         "written.\nwhy"},
        {"could not run", [](CycleSummary& s) { s.cycleError = "why"; }, false,
         "A transfer cycle could not run; the next one tries again.  If this goes on, open Setup "
         "and check the settings it shows.\nwhy"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        FailureNotifier notifier;
        CycleSummary failed;
        k.spoil(failed);
        // Told, then silent on repeat, re-armed by a clean cycle, then told again: the same cycle
        // of states for every kind.
        EXPECT_EQ(notifier.afterCycle(failed, k.folderMissing), k.notice);
        EXPECT_EQ(notifier.afterCycle(failed, k.folderMissing), std::nullopt);
        EXPECT_EQ(notifier.afterCycle(CycleSummary{}), std::nullopt);
        EXPECT_EQ(notifier.afterCycle(failed, k.folderMissing), k.notice);
    }
}

// The last character is compared with '.': 'O' sorts after it, so a full stop is added; '.', '!'
// and ')' sort at or before it and the text stays as given; an empty text stays empty.
TEST(ErrorDisplay, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    EXPECT_EQ(errorDisplayText("Unable to write to x.NFO"), "Unable to write to x.NFO.");
    EXPECT_EQ(errorDisplayText("Done."), "Done.");
    EXPECT_EQ(errorDisplayText("Really!"), "Really!");
    EXPECT_EQ(errorDisplayText("(1)"), "(1)"); // ')' sorts before '.'
    EXPECT_EQ(errorDisplayText(""), "");
}

} // namespace
} // namespace quillory
