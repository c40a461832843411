#include "app/FailureNotifier.h"
#include "app/QtDialogs.h"

#include <functional>
#include <gtest/gtest.h>

namespace quillory {
namespace {

CycleSummary failedDelivery(const std::string& reason) {
    CycleSummary s;
    s.notDelivered.add(reason);
    return s;
}

TEST(FailureNotifier, TellsOnceUntilACycleDeliversEverything) {
    FailureNotifier notifier;
    EXPECT_EQ(notifier.afterCycle(failedDelivery("Unable to write A.HL7: x")),
              "Unable to write A.HL7: x");
    EXPECT_EQ(notifier.afterCycle(failedDelivery("Unable to write B.HL7: x")), std::nullopt);
    EXPECT_EQ(notifier.afterChannelFailure("port lost"), std::nullopt);
    CycleSummary stopped;
    stopped.stopped = true;
    EXPECT_EQ(notifier.afterCycle(stopped), std::nullopt);
    EXPECT_EQ(notifier.afterChannelFailure("port lost"), std::nullopt); // a stop proves nothing
    EXPECT_EQ(notifier.afterCycle(CycleSummary{}), std::nullopt);
    CycleSummary listFailed;
    listFailed.listFailed = true;
    listFailed.listError = "mwddf.add is missing";
    EXPECT_EQ(notifier.afterCycle(listFailed), "mwddf.add is missing");
}

// Every way a cycle can keep charts back is news for the tray, each once.
TEST(FailureNotifier, TellsOfEveryKindOfCycleFailure) {
    const std::pair<const char*, std::function<void(CycleSummary&)>> kinds[] = {
        {"not delivered", [](CycleSummary& s) { s.notDelivered.add("why", 3); }},
        {"not read", [](CycleSummary& s) { s.notRead.add("why", 3); }},
        {"not recorded", [](CycleSummary& s) { s.notRecorded.add("why"); }},
        {"could not run", [](CycleSummary& s) { s.cycleError = "why"; }},
        {"list failed",
         [](CycleSummary& s) {
             s.listFailed = true;
             s.listError = "why";
         }},
    };
    for (const auto& [name, spoil] : kinds) {
        SCOPED_TRACE(name);
        FailureNotifier notifier;
        CycleSummary failed;
        spoil(failed);
        EXPECT_EQ(notifier.afterCycle(failed), "why");
        EXPECT_EQ(notifier.afterCycle(failed), std::nullopt);
        EXPECT_EQ(notifier.afterCycle(CycleSummary{}), std::nullopt);
        EXPECT_EQ(notifier.afterCycle(failed), "why");
    }
}

TEST(ErrorDisplay, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    EXPECT_EQ(errorDisplayText("Unable to write to x.NFO"), "Unable to write to x.NFO.");
    EXPECT_EQ(errorDisplayText("Done."), "Done.");
    EXPECT_EQ(errorDisplayText("Really!"), "Really!");
    EXPECT_EQ(errorDisplayText("(1)"), "(1)"); // ')' sorts before '.'
    EXPECT_EQ(errorDisplayText(""), "");
}

} // namespace
} // namespace quillory
