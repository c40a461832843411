/*
 * Tests trayToolTip, which joins a fixed title, a line on the last cycle and a line on the waiting
 * result files within the notification area's 127 characters. It also tests cycleFault, which
 * names what kept charts back, read either from a cycle's summary or from the LastCycle rebuilt
 * from it. The day passed to trayToolTip decides how a start is shown: on that day only hours and
 * minutes, on an earlier day the date as well.
 */
#include "app/TrayToolTip.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

// The title stays the first line; the last cycle follows, and why it failed in a few words.
TEST(TrayToolTip, TitleThenTheLastCycleThenTheResultFolder) {
    // A clean cycle whose counts read back as "3 sent, 1 unchanged"; the other cycles are copies
    // of it with one thing changed.
    LastCycle good;
    good.started = "2026-12-13 09:15:07";
    good.collected = 4;
    good.written = 3;
    good.unchanged = 1;
    LastCycle yesterday = good;
    yesterday.started = "2026-12-12 23:59:00";
    LastCycle badData = good;
    // Two failed charts add "2 not sent" but do not make the cycle fail.
    badData.failed = 2;
    LastCycle stopped = good;
    stopped.stopped = true;
    LastCycle failed = good;
    // With ok false the counts are not shown; the line carries only the words for the case's
    // fault.
    failed.written = 0;
    failed.failed = 0;
    failed.ok = false;
    // none keeps its defaults and reads "Files waiting: none"; unreadable replaces the whole
    // waiting line.
    WaitingResultFiles none, one, two, unreadable;
    one.files = 1;
    // A single file is shown "for" its age, two or more by the age of the "oldest".
    one.oldestMinutes = 0;
    two.files = 2;
    two.oldestMinutes = 12;
    unreadable.readable = false;
    const std::string title = "Quillory for ROR Irar - Medisoft Version 15\n";
    struct Case {
        std::optional<LastCycle> cycle;
        CycleFault fault;
        WaitingResultFiles waiting;
        std::string tip;
    };
    // With a missing result folder the waiting line is left out, although the tip would fit; in
    // the last case the 105 characters of title and cycle line plus 29 for the unreadable folder
    // come to 134, so that line is dropped.
    const std::vector<Case> cases = {
        {std::nullopt, CycleFault::None, none, title + "No cycle has run yet\nFiles waiting: none"},
        {good, CycleFault::None, two,
         title + "Last cycle 09:15: 3 sent, 1 unchanged\n"
                 "Files waiting: 2, oldest 12 min"},
        {yesterday, CycleFault::None, one,
         title + "Last cycle 2026-12-12 23:59: 3 sent, 1 unchanged\n"
                 "Files waiting: 1, for 0 min"},
        {badData, CycleFault::None, none,
         title + "Last cycle 09:15: 3 sent, 1 unchanged, 2 not sent\n"
                 "Files waiting: none"},
        {stopped, CycleFault::None, none,
         title + "Last cycle 09:15 was stopped: 3 sent, 1 unchanged\n"
                 "Files waiting: none"},
        {failed, CycleFault::Practice, none,
         title + "Last cycle 09:15 failed: could not read the practice\n"
                 "Files waiting: none"},
        {failed, CycleFault::ResultFolderMissing, unreadable,
         title + "Last cycle 09:15 failed: result folder missing"},
        {good, CycleFault::None, unreadable,
         title + "Last cycle 09:15: 3 sent, 1 unchanged\nResult folder cannot be read"},
        // What does not fit the notification area's 127 characters is left out.
        {failed, CycleFault::ResultFolder, unreadable,
         title + "Last cycle 09:15 failed: could not write to the result folder"},
    };
    for (const Case& c : cases) {
        const std::string tip = trayToolTip(c.cycle, c.fault, c.waiting, "2026-12-13");
        EXPECT_EQ(tip, c.tip);
        // Every case, whatever it drops, must fit in 127 characters and never say "(failed)".
        EXPECT_LE(tip.size(), 127u);
        EXPECT_EQ(tip.find("(failed)"), std::string::npos);
    }
}

// The tray sees every kind of failure in the cycle's summary; LastCycle.ini, read after a
// restart, keeps less, and the kind is read from its counts and first problem.
TEST(CycleFault, NamesWhatKeptTheChartsBack) {
    // Each case sets one kind of problem on an empty summary; folderMissing decides whether
    // undelivered charts count as a missing folder or a folder that could not be written.
    struct Case {
        const char* name;
        std::function<void(CycleSummary&)> spoil;
        bool folderMissing;
        CycleFault fault;
    };
    // Charts whose data could not be built are not a fault of the cycle; a summary with only those
    // gives None.
    const std::vector<Case> cases = {
        {"all well", [](CycleSummary&) {}, false, CycleFault::None},
        {"data faults only", [](CycleSummary& s) { s.notBuilt.add("bad field"); }, false,
         CycleFault::None},
        {"list failed",
         [](CycleSummary& s) {
             s.listFailed = true;
             s.listError = "/srv/medisoft/DEMO/mwddf.add is missing";
         },
         false, CycleFault::Practice},
        {"practice unreadable", [](CycleSummary& s) { s.notRead.add("mwpat.adt changed", 4); },
         false, CycleFault::Practice},
        {"folder gone",
         [](CycleSummary& s) {
             s.written = 1;
             s.notDelivered.add("Unable to write into /srv/lab: it does not exist", 3);
         },
         true, CycleFault::ResultFolderMissing},
        {"folder full", [](CycleSummary& s) { s.notDelivered.add("Unable to write A.HL7: full"); },
         false, CycleFault::ResultFolder},
        {"not recorded",
         [](CycleSummary& s) {
             s.written = 2;
             s.notRecorded.add("log.dbf: disk full", 2);
         },
         false, CycleFault::Records},
        {"could not run", [](CycleSummary& s) { s.cycleError = "ZAVPatData.dbf is damaged"; },
         false, CycleFault::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleSummary summary;
        c.spoil(summary);
        EXPECT_EQ(cycleFault(summary, c.folderMissing), c.fault);
        if (c.fault == CycleFault::Other)
            continue; // the file cannot tell it from a chart list that failed
        // LastCycle::of rebuilds the record that a restart reads, here with a fixed start time;
        // cycleFault must read the same fault from it as from the summary.
        EXPECT_EQ(cycleFault(LastCycle::of(summary, "2026-12-13 09:15:00"), c.folderMissing),
                  c.fault);
    }
}

} // namespace
} // namespace quillory
