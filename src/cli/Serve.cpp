/*
 * Runs the serve command. serve reads TransferType and hands Network to serveNetwork, TCP and
 * Serial to serveQueryChannel, and reports any other value as naming no channel. serveNetwork
 * opens the transfer log for writing and the sent-data table, and checks the result folder. It
 * then loops: it waits in kPoll slices, runs a cycle, journals the summary and looks for stale
 * result files. The loop ends when keepGoing() turns false or a cycle reports that it stopped. Its
 * lines pass through one ServeJournal on err.
 */
#include "cli/Serve.h"

#include "channels/DbfSentDataTable.h"
#include "channels/NetworkShareCycle.h"
#include "channels/ResultFolder.h"
#include "channels/WaitingResultFiles.h"
#include "cli/CommandLine.h"
#include "cli/ServeJournal.h"
#include "cli/WithQt.h"
#include "log/DbfTransferLog.h"
#include "settings/Options.h"

#include <algorithm>
#include <thread>

namespace quillory::cli {

namespace {

// The longest a wait can go on after keepGoing() has turned false.
constexpr std::chrono::milliseconds kPoll{100};

// Waits for duration, asking keepGoing() every kPoll; false as soon as it says stop.
bool waitWhile(const std::function<bool()>& keepGoing, std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    // keepGoing() is asked before each slice, including the first, so an early stop returns false
    // without sleeping.
    while (keepGoing()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= left.zero())
            return true;
        // For a 250 ms wait, this sleeps 100, 100 and then 50 ms.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kPoll));
    }
    return false;
}

long long wholeSeconds(std::chrono::milliseconds span) {
    // Truncates: 1500 ms gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(span).count();
}

// Said once when result files wait too long, not again until the folder has been emptied.
void noticeStaleFiles(const std::string& settingsPath, StaleFilesNotifier& stale,
                      ServeJournal& journal) {
    // Errors are caught so that a failed look at the folder becomes a journal line and the serve
    // loop keeps running.
    try {
        if (const auto waiting = waitingResultFilesOf(settingsPath))
            if (const auto notice = stale.check(*waiting))
                journal.line(*notice);
    } catch (const std::exception& e) {
        journal.line(std::string("cannot look at the result folder: ") + e.what());
    }
}

} // namespace

CycleSchedule networkCycleSchedule() {
    return {std::chrono::milliseconds(NetworkShareCycle::firstIntervalMs),
            std::chrono::milliseconds(NetworkShareCycle::intervalMs)};
}

int serveNetwork(const std::string& settingsPath, std::ostream& err,
                 const std::function<bool()>& keepGoing,
                 const std::function<std::string()>& whyStopped, CycleSchedule schedule,
                 const Clock& clock) {
    ServeJournal journal(err);
    const std::unique_ptr<DbfTransferLog> log = DbfTransferLog::openForWriting(
        settingsPath, [&journal](const std::string& text) { journal.line(text); }, clock);
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(settingsPath));
    const std::string folder = readOption(SettingsFile(settingsPath), option::networkResult);
    if (const std::string problem = ResultFolder::settingProblem(folder); !problem.empty()) {
        // This is written straight to err without a timestamp, and no cycle runs.
        err << "quillory-cli serve: cannot write into the result folder (NetworkResult): "
            << problem << "\n";
        return Failure;
    }
    NetworkShareCycle cycle(settingsPath, *log, sentData, clock);
    StaleFilesNotifier stale;
    journal.line("Network: first cycle in " + std::to_string(wholeSeconds(schedule.first)) +
                 " s, then " + std::to_string(wholeSeconds(schedule.interval)) +
                 " s after each, into " + folder);
    // The first wait is schedule.first and each later one is schedule.interval, counted from the
    // end of the previous cycle's work.
    for (auto wait = schedule.first; waitWhile(keepGoing, wait); wait = schedule.interval) {
        const CycleSummary summary = cycle.runCycle(keepGoing);
        journal.cycle(summary);
        noticeStaleFiles(settingsPath, stale, journal);
        // A cycle cut short still has its summary and the stale-file check journaled before the
        // loop ends.
        if (summary.stopped)
            break;
    }
    // The stopping line is written whether the wait or the cycle ended the loop.
    journal.stopping(whyStopped);
    return Success;
}

int serve(const std::string& settingsPath, std::ostream& err,
          const std::function<bool()>& keepGoing, const std::function<std::string()>& whyStopped) {
    const std::string type = readOption(SettingsFile(settingsPath), option::transferType);
    const TransferType parsed = parseTransferType(type);
    if (parsed == TransferType::Network)
        return serveNetwork(settingsPath, err, keepGoing, whyStopped, networkCycleSchedule());
    if (parsed == TransferType::Tcp || parsed == TransferType::Serial)
        return serveQueryChannel(settingsPath, type, err, keepGoing, whyStopped);
    // The tables are opened first on every channel, so that a damaged one is said first.
    DbfTransferLog log(DbfTransferLog::pathBeside(settingsPath));
    DbfSentDataTable sentData(DbfSentDataTable::pathBeside(settingsPath));
    err << "quillory-cli serve: TransferType \"" << type
        << "\" names no channel: it must be Network, TCP or Serial.\n";
    return Failure;
}

} // namespace quillory::cli
