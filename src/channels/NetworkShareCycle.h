#pragma once

#include "core/Clock.h"
#include "practice/PracticeData.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillory {

class SentDataTable;
class TransferLog;

// Charts that failed one way: how many, and the first reason given.
struct FailureTally {
    std::size_t count = 0;
    std::string firstReason;
    void add(const std::string& reason, std::size_t charts = 1) {
        if (count == 0)
            firstReason = reason;
        count += charts;
    }
};

struct CycleSummary {
    std::size_t collected = 0; // charts in the chart list
    std::size_t written = 0;   // messages delivered into the result folder
    std::size_t unchanged = 0; // charts whose message had not changed
    FailureTally notBuilt;     // a fault of the practice's data: no such patient, a bad field
    FailureTally badName;      // the chart number cannot name a file
    FailureTally notDelivered; // not written into the result folder; sent again next cycle
    FailureTally notRead;      // kept back: the practice could not be read, so the cycle ended
    FailureTally notRecorded;  // delivered, but its log or sent-data record could not be written
    // Charts that could not be built, named, delivered or read.
    std::size_t failed() const {
        return notBuilt.count + badName.count + notDelivered.count + notRead.count;
    }
    double seconds = 0;
    bool listFailed = false; // the chart list could not be collected
    std::string listError;   // why, as the log records it
    bool stopped = false;    // keepGoing ended it; the last pull date was not moved
    // Ended early for a reason that is no one chart's (the practice unreadable, the result folder
    // gone or changed); the charts not handled yet are counted in notRead or notDelivered.
    bool halted = false;
    bool skipped = false;          // another cycle on the same tables was still running
    std::string cycleError;        // the cycle could not start at all
    bool lastCycleNotKept = false; // the file that `status` reads could not be written
};

// One pull of the network-share channel: the charts changed since the last pull date are built,
// compared with what was last written for them, and the changed ones delivered into the result
// folder (all into one file on a first run). Only a message that stands complete under its final
// name, in the folder the cycle started with, is logged as exported and remembered as sent. A
// chart that could not be delivered, read or recorded keeps the last pull date where it was, so
// the next cycle collects it again. A failure that is no one chart's (the practice or the result
// folder unreachable) ends the cycle with one log record. Shows nothing to the user: outcomes go
// to the transfer log and the summary.
//
// Cycles never overlap: one cycle at a time runs on a set of tables, across processes too, under
// a lock on a file beside the tables that the system releases if the process dies.
class NetworkShareCycle {
public:
    NetworkShareCycle(std::string settingsPath, TransferLog& log, SentDataTable& sentData,
                      const Clock& clock = platform::systemClock());

    // Runs one cycle now; keepGoing is asked before each chart and each selected row. Never
    // throws.
    CycleSummary runCycle(const KeepGoing& keepGoing = {});

    // Delivers the current message of each chart now, each as its own file and recorded as a
    // cycle records it, whatever was last sent; the pull date stays. All are built first: when
    // one cannot be, nothing is sent and cycleError names every such chart; nothing either before
    // the first run, which must send everyone in one file. skipped when a cycle
    // holds the lock: the caller decides whether to try again. Never throws.
    CycleSummary resend(const std::vector<std::string>& charts);

    // The lock file of the cycles that use the tables beside settingsPath.
    static std::string lockPathBeside(const std::string& settingsPath);

    // Changes are selected from this long before the last pull date: a workstation clock a
    // little behind ours, or ours set back, must not hide an edit. The change test keeps charts
    // already sent from being written again, so the margin costs builds, not files.
    static constexpr long long selectionMarginSeconds = 3600;
    // The date the selection starts from, for a cycle that starts at start.
    static LocalDateTime selectionStart(const LocalDateTime& lastPull, const LocalDateTime& start);

    static constexpr int firstIntervalMs = 10'000;
    static constexpr int intervalMs = 150'000;

    // A group of delivered files is made durable and recorded at most this big or this old, so
    // that a crash costs little to send again and the tray's records keep up.
    struct Grouping {
        std::size_t charts = 1000;
        std::chrono::steady_clock::duration age = std::chrono::seconds(1);
    };
    void setGrouping(const Grouping& grouping) { grouping_ = grouping; }

    // The steps of delivering a group, for tests that stop or end the process after one of them:
    // a file written under its temporary name, the group's files named (a first run's file in
    // place) but not yet recorded, the group recorded.
    enum class Step { FileStaged, GroupNamed, GroupRecorded };
    void setStepHook(std::function<void(Step)> hook) { stepHook_ = std::move(hook); }

    // See PracticeData::setPracticeLookEvery().
    void setPracticeLookEvery(std::chrono::steady_clock::duration every) {
        practiceLookEvery_ = every;
    }

private:
    class Run;
    void runLocked(const KeepGoing& keepGoing, CycleSummary& summary);
    CycleSummary guarded(const std::function<void(CycleSummary&)>& work);

    std::string settingsPath_;
    TransferLog& log_;
    SentDataTable& sentData_;
    const Clock& clock_;
    bool running_ = false;
    Grouping grouping_;
    std::function<void(Step)> stepHook_;
    std::chrono::steady_clock::duration practiceLookEvery_ = PracticeData::defaultPracticeLookEvery;
    std::chrono::steady_clock::time_point lastCleanup_{}; // of killed writers' temporary files
};

} // namespace quillory
