#include "app/ResendPatients.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillory {
namespace {

// What the box asks, what is resent and what the user is told afterwards.
TEST(ResendPatients, AsksResendsAndTellsWhatWasSent) {
    CycleSummary sent;
    sent.written = 3;
    CycleSummary missing;
    missing.cycleError = "chart ZZ9: no patient has this chart number; nothing was sent";
    CycleSummary busy;
    busy.skipped = true;
    CycleSummary partly;
    partly.written = 1;
    partly.notDelivered.add("Unable to write B2.HL7: disk full");
    struct Case {
        const char* name;
        std::string type;
        std::optional<std::string> typed; // nothing: Cancel
        CycleSummary summary;
        std::vector<std::string> resent; // empty: resend not called
        std::string told;                // the last box; empty: none after the question
    };
    const std::vector<Case> cases = {
        {"three charts", "Network", "A1, B2  C3", sent, {"A1", "B2", "C3"}, "Sent A1, B2, C3."},
        {"a missing chart",
         "Network",
         "A1 ZZ9",
         missing,
         {"A1", "ZZ9"},
         "Resend failed: chart ZZ9: no patient has this chart number; nothing was sent"},
        {"a cycle running",
         "Network",
         "A1",
         busy,
         {"A1"},
         "A cycle is running; nothing was sent. Try again when it has ended."},
        {"one not delivered",
         "Network",
         "A1,B2",
         partly,
         {"A1", "B2"},
         "Sent 1 of 2 patients (A1, B2).\n1 could not be delivered: Unable to write B2.HL7: disk "
         "full"},
        {"nothing typed",
         "Network",
         " , ",
         sent,
         {},
         "No chart number was given; nothing was sent."},
        {"cancelled", "Network", std::nullopt, sent, {}, ""},
        {"not Network",
         "TCP",
         "A1",
         sent,
         {},
         "Patients are resent only by the Network transfer type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        if (c.typed)
            dialogs.texts.push_back(*c.typed);
        std::vector<std::string> resent;
        ResendPatients(dialogs, [&](const std::vector<std::string>& charts) {
            resent = charts;
            return c.summary;
        }).run(parseTransferType(c.type));
        EXPECT_EQ(resent, c.resent);
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().caption, kResendCaption);
        if (!c.told.empty())
            EXPECT_EQ(dialogs.shown.back().text, c.told);
        else
            EXPECT_EQ(dialogs.shown.size(), 1u); // the question only
    }
}

} // namespace
} // namespace quillory
