/*
 * Tests ResendPatients against scripted dialogs: a queued text plays what the user types, and the
 * resend callback records the charts it receives and returns a prepared cycle summary. Each case
 * checks which charts reached the callback and the last box shown under kResendCaption. The
 * transfer type and whether Setup is open decide whether the question is even followed by a
 * resend.
 */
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
    // As the cycle words it: every chart that cannot be built, then that nothing was sent.
    CycleSummary missing;
    // A 'Not Found' chart in the cycle's error is reworded as having no patient with that number,
    // other problems are kept as they are, and the trailing 'nothing was sent' moves to the front.
    missing.cycleError = "chart zz9: Chart Number \"zz9\" Not Found!; nothing was sent";
    CycleSummary twoProblems;
    twoProblems.cycleError = "chart ZZ9: Chart Number \"ZZ9\" Not Found!; chart B2: bad "
                             "birth date; nothing was sent";
    CycleSummary firstRun;
    firstRun.cycleError = "no cycle has sent the practice yet (the first one sends every "
                          "patient); nothing was sent";
    CycleSummary broken;
    broken.cycleError = "ZAVPatData.dbf: disk full";
    CycleSummary busy;
    busy.skipped = true;
    CycleSummary partly;
    partly.written = 1;
    partly.notDelivered.add("Unable to write B2.HL7: disk full");
    // A case's told text is compared with the last box; with none given, only the question may
    // have been shown.
    struct Case {
        const char* name;
        std::string type;
        std::optional<std::string> typed; // nothing: Cancel
        CycleSummary summary;
        std::vector<std::string> resent; // empty: resend not called
        std::string told;                // the last box; empty: none after the question
        bool setupOpen = false;
    };
    // The typed list is split on commas and blanks: "A1, B2  C3" gives three charts, while " , "
    // gives none and the callback is never called.
    const std::vector<Case> cases = {
        {"three charts", "Network", "A1, B2  C3", sent, {"A1", "B2", "C3"}, "Sent A1, B2, C3."},
        {"a missing chart",
         "Network",
         "A1 zz9",
         missing,
         {"A1", "zz9"},
         "Nothing was sent: no patient has the chart number \"zz9\".  Chart numbers are matched "
         "exactly, capitals included."},
        {"a missing chart and a bad one",
         "Network",
         "ZZ9 B2",
         twoProblems,
         {"ZZ9", "B2"},
         "Nothing was sent: no patient has the chart number \"ZZ9\"; chart B2: bad birth date.  "
         "Chart numbers are matched exactly, capitals included."},
        {"before the first run",
         "Network",
         "A1",
         firstRun,
         {"A1"},
         "Nothing was sent: no cycle has sent the practice yet (the first one sends every "
         "patient)."},
        {"an error midway",
         "Network",
         "A1",
         broken,
         {"A1"},
         "Resend failed: ZAVPatData.dbf: disk full"},
        {"a cycle running",
         "Network",
         "A1",
         busy,
         {"A1"},
         "A cycle is running; nothing was sent.  Try again when it has ended."},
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
        {"Setup open",
         "", // Setup has stopped the channel
         "A1",
         sent,
         {},
         "Setup is open and has the transfer channel stopped.  Close Setup, then resend the "
         "patients.",
         true},
        {"channel stopped",
         "",
         "A1",
         sent,
         {},
         "The transfer channel is stopped.  Open Setup and press Apply to start it, then resend "
         "the patients."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedDialogs dialogs;
        // With no text queued the scripted dialog answers as if Cancel was pressed.
        if (c.typed)
            dialogs.texts.push_back(*c.typed);
        std::vector<std::string> resent;
        // The callback copies its argument so the case can compare it afterwards, and returns the
        // case's summary as the cycle's result.
        ResendPatients(dialogs, [&](const std::vector<std::string>& charts) {
            resent = charts;
            return c.summary;
        }).run(parseTransferType(c.type), c.setupOpen);
        EXPECT_EQ(resent, c.resent);
        // The question is always shown, so back() is either that question or the answer after it.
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
