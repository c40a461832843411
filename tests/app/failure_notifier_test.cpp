#include "app/FailureNotifier.h"
#include "app/QtDialogs.h"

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

TEST(ErrorDisplay, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    EXPECT_EQ(errorDisplayText("Unable to write to x.NFO"), "Unable to write to x.NFO.");
    EXPECT_EQ(errorDisplayText("Done."), "Done.");
    EXPECT_EQ(errorDisplayText("Really!"), "Really!");
    EXPECT_EQ(errorDisplayText("(1)"), "(1)"); // ')' sorts before '.'
    EXPECT_EQ(errorDisplayText(""), "");
}

} // namespace
} // namespace quillory
