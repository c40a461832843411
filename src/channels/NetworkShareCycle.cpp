#include "channels/NetworkShareCycle.h"

#include "channels/FirstRunBatch.h"
#include "channels/LastCycleFile.h"
#include "channels/OrderedBuilds.h"
#include "channels/ResultFileName.h"
#include "channels/ResultFolder.h"
#include "channels/SentDataPractice.h"
#include "channels/SentDataTable.h"
#include "log/TransferLog.h"
#include "platform/files/FileLookup.h"
#include "platform/files/LockFile.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <chrono>
#include <optional>
#include <unordered_map>

namespace quillory {

namespace {

constexpr const char* exportedText = "Demographics Exported Successfully";
constexpr const char* invalidNameText = "Invalid chart number for a file name";
// The request of a record for a failure of the whole result folder, which is no chart's; longer
// than any chart number, so it can be none.
constexpr const char* resultFolderRequest = "Result Folder";

} // namespace

// The state of one cycle; the settings it logs are read once at its start.
class NetworkShareCycle::Run {
public:
    Run(NetworkShareCycle& cycle, const KeepGoing& keepGoing, CycleSummary& summary)
        : cycle_(cycle), keepGoing_(keepGoing), summary_(summary), settings_(cycle.settingsPath_),
          result_(readRequiredOption(settings_, option::networkResult)),
          transferType_(readOption(settings_, option::transferType)),
          request_(readOption(settings_, option::networkRequest)), folder_(result_) {}

    void execute();
    void resend(const std::vector<std::string>& charts);

private:
    bool stopRequested() const { return keepGoing_ && !keepGoing_(); }
    void startAgainForAnotherPractice();
    bool isFirstRun();
    bool collect(const LocalDateTime& since, std::vector<std::string>& charts);
    bool pinFolder();
    void handleCharts(const std::vector<std::string>& charts);
    void handleChart(const std::string& chart, PracticeData::Built built);
    bool changed(const std::string& chart, const std::string& message);
    void deliver(const std::string& chart, const std::string& message);
    std::optional<std::string> takenByAnotherChart(const std::string& name,
                                                   const std::string& chart);
    void deliverFirstRun();
    void commitGroup();
    void failed(FailureTally& tally, const std::string& chart, const std::string& reason);
    void halt(FailureTally& tally, const std::string& request, const std::string& reason);
    bool record(const std::vector<SentDataTable::SentMessage>& sent);
    bool everythingKept() const {
        return !summary_.stopped && !summary_.halted && summary_.notDelivered.count == 0 &&
               summary_.notRead.count == 0 && summary_.notRecorded.count == 0;
    }
    void stepDone(Step step) const {
        if (cycle_.stepHook_)
            cycle_.stepHook_(step);
    }
    void log(const std::string& request, const std::string& result) {
        cycle_.log_.appendLogRecord(transferType_, request_, result_, request, result);
    }

    NetworkShareCycle& cycle_;
    const KeepGoing& keepGoing_;
    CycleSummary& summary_;
    SettingsFile settings_;
    std::string result_, transferType_, request_;
    ResultFolder folder_;
    bool firstRun_ = false;
    // Built from the tables the chart list was read from, so their cache and indexes serve both.
    std::optional<PracticeData> practice_;
    FirstRunBatch batch_;
    // The result files written by this cycle, by sameFileKey(), and their charts.
    std::unordered_map<std::string, std::string> namesUsed_;
    // Files written under temporary names, made durable and named together, and only then
    // recorded as sent.
    struct Staged {
        std::string chart, message;
        std::unique_ptr<ResultFolder::Pending> file;
    };
    std::vector<Staged> group_;
    std::chrono::steady_clock::time_point groupStart_;
};

void NetworkShareCycle::Run::execute() {
    startAgainForAnotherPractice();
    const LocalDateTime lastPull = readLastPullDate(settings_);
    const LocalDateTime start = cycle_.clock_.now();
    firstRun_ = isFirstRun();
    // Only a killed writer leaves temporary files, so the folder need not be listed every cycle.
    const auto now = std::chrono::steady_clock::now();
    if (cycle_.lastCleanup_ == std::chrono::steady_clock::time_point{} ||
        now - cycle_.lastCleanup_ >= std::chrono::hours(1)) {
        folder_.removeLeftovers();
        cycle_.lastCleanup_ = now;
    }
    std::vector<std::string> charts;
    if (!collect(selectionStart(lastPull, start), charts))
        return;
    summary_.collected = charts.size();
    if (!charts.empty() && pinFolder())
        handleCharts(charts);
    // A chart not delivered, read or recorded is collected again only while the pull date stays.
    if (everythingKept())
        writeLastPullDate(settings_, start);
}

// Not a cycle: the charts named are delivered however they compare with what was sent, each as a
// file of its own.
void NetworkShareCycle::Run::resend(const std::vector<std::string>& charts) {
    startAgainForAnotherPractice();
    // Charts remembered before the first run would turn it into one file per patient.
    if (isFirstRun()) {
        summary_.cycleError = "no cycle has sent the practice yet (the first one sends every "
                              "patient); nothing was sent";
        return;
    }
    PracticeData practice(cycle_.settingsPath_, cycle_.clock_);
    practice.setPracticeLookEvery(cycle_.practiceLookEvery_);
    std::vector<std::string> messages, problems;
    for (const std::string& chart : charts) {
        PracticeData::Built built = practice.buildMessage(chart);
        if (built.outcome == PracticeData::Built::Outcome::Unreadable) {
            // The practice's fault, not the chart's: said once, not once per chart.
            summary_.notRead.add(built.text, charts.size());
            summary_.cycleError = built.text + "; nothing was sent";
            return;
        }
        if (built.ok())
            messages.push_back(std::move(built.text));
        else
            problems.push_back("chart " + chart + ": " + built.text);
    }
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems)
            text += (text.empty() ? "" : "; ") + p;
        summary_.cycleError = text + "; nothing was sent";
        return;
    }
    summary_.collected = charts.size();
    if (charts.empty() || !pinFolder())
        return;
    for (std::size_t i = 0; i < charts.size() && !summary_.halted; ++i)
        deliver(charts[i], messages[i]);
    commitGroup();
}

// DataPath set by hand to another practice: its patients are not the table's, so none of them
// would count as changed before its first run.
void NetworkShareCycle::Run::startAgainForAnotherPractice() {
    const auto record = [this](const std::string& why) {
        try {
            log("Practice Changed", why);
        } catch (const std::exception&) {
            // The first run goes on; its own records tell what was sent.
        }
    };
    quillory::startAgainForAnotherPractice(settings_, cycle_.sentData_, record);
}

bool NetworkShareCycle::Run::isFirstRun() {
    try {
        return cycle_.sentData_.isEmpty();
    } catch (const std::exception&) {
        return false; // an unreadable table must not turn into one file of everything
    }
}

bool NetworkShareCycle::Run::collect(const LocalDateTime& since, std::vector<std::string>& charts) {
    practice_.emplace(cycle_.settingsPath_, cycle_.clock_);
    practice_->setPracticeLookEvery(cycle_.practiceLookEvery_);
    PracticeData::Collected collected = practice_->collectCharts(since, keepGoing_);
    if (collected.ok()) {
        charts = std::move(collected.charts);
        return true;
    }
    summary_.stopped = collected.outcome == PracticeData::Collected::Outcome::Stopped;
    summary_.listFailed = !summary_.stopped;
    if (summary_.listFailed) {
        summary_.listError = collected.text;
        try {
            log("Get Patient List", summary_.listError);
        } catch (const std::exception&) {
            // The summary still tells.
        }
    }
    return false;
}

// The cycle delivers into the folder that the setting names when it starts, or nowhere.
bool NetworkShareCycle::Run::pinFolder() {
    try {
        folder_.pin();
        return true;
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest, e.what());
        return false;
    }
}

void NetworkShareCycle::Run::handleCharts(const std::vector<std::string>& charts) {
    PracticeData& practice = *practice_;
    // A first run builds every patient: on two threads, handed over in list order.
    std::optional<OrderedBuilds> builds;
    if (firstRun_ && charts.size() >= OrderedBuilds::kWorthFrom)
        builds.emplace(practice, charts);
    if (firstRun_)
        batch_.expect(charts.size());
    for (const std::string& chart : charts) {
        if (summary_.halted)
            return;
        if (stopRequested()) {
            summary_.stopped = true;
            break; // what a first run has built so far is still delivered
        }
        handleChart(chart, builds ? std::move(builds->next()) : practice.buildMessage(chart));
    }
    builds.reset();
    commitGroup();
    if (firstRun_ && !summary_.halted)
        deliverFirstRun();
}

void NetworkShareCycle::Run::handleChart(const std::string& chart, PracticeData::Built built) {
    if (built.outcome == PracticeData::Built::Outcome::Unreadable) {
        commitGroup(); // what was built before is delivered and recorded
        if (!summary_.halted)
            halt(summary_.notRead, chart, built.text);
        return;
    }
    if (!built.ok()) {
        failed(summary_.notBuilt, chart, built.text);
        return;
    }
    const std::string& message = built.text;
    if (!changed(chart, message)) {
        ++summary_.unchanged;
        return;
    }
    if (!firstRun_) {
        deliver(chart, message);
        return;
    }
    if (!batch_.add(chart, message))
        ++summary_.unchanged; // named twice in the list; its message is already in the file
}

bool NetworkShareCycle::Run::changed(const std::string& chart, const std::string& message) {
    if (firstRun_)
        return true; // nothing is remembered yet, so there is nothing to look up
    try {
        const auto stored = cycle_.sentData_.find(chart);
        return !stored || !sameMessageAfterHeader(*stored, message);
    } catch (const std::exception&) {
        return true;
    }
}

void NetworkShareCycle::Run::deliver(const std::string& chart, const std::string& message) {
    const std::optional<std::string> name = resultFileName(chart);
    if (!name) {
        failed(summary_.badName, chart, invalidNameText);
        return;
    }
    // Two charts whose names differ only in letter case are one file on a Windows share; the
    // second waits for the next cycle rather than replace the first before it is picked up.
    if (const auto [used, isNew] = namesUsed_.emplace(sameFileKey(*name), chart); !isNew) {
        if (used->second == chart) {
            ++summary_.unchanged; // named twice in the list; its file is already written
            return;
        }
        failed(summary_.notDelivered, chart,
               folder_.unableToWrite(*name, "another chart of this cycle has that file name"));
        return;
    }
    if (const auto reason = takenByAnotherChart(*name, chart)) {
        failed(summary_.notDelivered, chart, folder_.unableToWrite(*name, *reason));
        return;
    }
    try {
        auto file = folder_.startFile(*name);
        file->write(message);
        file->close(false);
        if (group_.empty())
            groupStart_ = std::chrono::steady_clock::now();
        group_.push_back({chart, message, std::move(file)});
        stepDone(Step::FileStaged);
    } catch (const std::exception& e) {
        // Only the temporary file was touched, whose name is ours: the folder takes no file. A
        // folder that is merely full still takes the files staged before, and the next cycle
        // brings the rest once the laboratory has made room.
        if (ResultFolder::isOutOfSpace(e))
            commitGroup();
        else
            group_.clear();
        if (!summary_.halted)
            halt(summary_.notDelivered, resultFolderRequest,
                 folder_.unableToWrite(*name, e.what()));
        return;
    }
    if (group_.size() >= cycle_.grouping_.charts ||
        std::chrono::steady_clock::now() - groupStart_ >= cycle_.grouping_.age)
        commitGroup();
}

// A file that still waits for the laboratory under that name (or one a Windows share takes for
// it) and holds another chart's message is not replaced: that patient would be lost, though
// recorded as sent. The chart waits until the laboratory has taken the file; a newer message of
// the same chart replaces the older one. Why it waits, or nothing when it need not. The folder is
// listed once a cycle, and a file read only when its name is taken.
std::optional<std::string> NetworkShareCycle::Run::takenByAnotherChart(const std::string& name,
                                                                       const std::string& chart) {
    const std::optional<std::string> waiting = folder_.fileLike(name);
    if (!waiting)
        return std::nullopt;
    const platform::WholeFileRead file = folder_.read(*waiting);
    switch (file.status) {
    case platform::WholeFileRead::Status::Missing:
        return std::nullopt; // taken since the folder was listed
    case platform::WholeFileRead::Status::Failed:
        return *waiting + " is there and cannot be read, so it is not replaced";
    case platform::WholeFileRead::Status::Read:
        break;
    }
    if (holdsOnlyMessagesOf(file.bytes, chart))
        return std::nullopt;
    return *waiting + " still waits for the laboratory with another chart's message; this one "
                      "follows once it is taken";
}

// One sync makes the data of a whole group durable, the renames follow, and one folder sync makes
// the names durable; until then none of the group counts as sent. A crash before the records only
// makes the next cycle send those charts again. The folder is checked on both sides of the
// renames: files that went into a share's empty mount point never reach the laboratory.
void NetworkShareCycle::Run::commitGroup() {
    if (group_.empty())
        return;
    std::vector<Staged> group;
    group.swap(group_);
    try {
        folder_.checkPinned();
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest, e.what());
        return; // the temporary files go with the group
    }
    try {
        folder_.syncData();
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest,
             folder_.unableToWrite(group.front().file->name(), e.what()));
        return;
    }
    std::vector<const Staged*> placed;
    for (const Staged& f : group) {
        try {
            f.file->publish();
            placed.push_back(&f);
        } catch (const std::exception& e) {
            failed(summary_.notDelivered, f.chart, folder_.unableToWrite(f.file->name(), e.what()));
        }
    }
    if (placed.empty())
        return;
    try {
        folder_.syncNames();
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest,
             folder_.unableToWrite(placed.front()->file->name(), e.what()));
        return;
    }
    try {
        folder_.checkPinned();
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest, e.what());
        return;
    }
    std::vector<SentDataTable::SentMessage> sent;
    sent.reserve(placed.size());
    for (const Staged* f : placed)
        sent.push_back({f->chart, f->message});
    stepDone(Step::GroupNamed);
    record(sent);
    stepDone(Step::GroupRecorded);
}

// Nothing of a first run is recorded as sent before its file is in place: a run that dies or
// fails before leaves the sent-data table empty, and the next cycle is a first run again.
void NetworkShareCycle::Run::deliverFirstRun() {
    if (batch_.empty())
        return;
    try {
        folder_.checkPinned();
        folder_.writeFile(firstRunFileName, batch_.content());
        folder_.checkPinned();
    } catch (const std::exception& e) {
        halt(summary_.notDelivered, resultFolderRequest, e.what());
        return;
    }
    stepDone(Step::GroupNamed);
    // Recorded in groups so that the tray keeps answering; a stop is not obeyed here, since charts
    // left unrecorded would each be sent again as a file of its own.
    std::vector<SentDataTable::SentMessage> sent;
    std::size_t recorded = 0;
    for (const auto& entry : batch_.entries()) {
        sent.push_back({entry.chart, batch_.message(entry)});
        if (sent.size() < cycle_.grouping_.charts &&
            recorded + sent.size() < batch_.entries().size())
            continue;
        if (!record(sent)) {
            // A first run half remembered would be followed by one file per chart; forgotten
            // whole, the next cycle is a first run again and its file holds every patient.
            summary_.notRecorded.add(summary_.notRecorded.firstReason,
                                     batch_.entries().size() - recorded - sent.size());
            try {
                cycle_.sentData_.clear();
            } catch (const std::exception&) {
                // Then the charts not remembered are sent one by one; the pull date stays.
            }
            return;
        }
        recorded += sent.size();
        sent.clear();
        stepDone(Step::GroupRecorded);
        if (keepGoing_)
            keepGoing_();
    }
}

void NetworkShareCycle::Run::failed(FailureTally& tally, const std::string& chart,
                                    const std::string& reason) {
    tally.add(reason);
    try {
        log(chart, reason);
    } catch (const std::exception&) {
        // The cycle goes on; the summary still counts the chart.
    }
}

// Ends the cycle for a failure that is no one chart's. Every chart not yet handled waits for the
// next cycle, and one record says why, however many they are; its request names the chart where
// the practice could not be read further, or the result folder.
void NetworkShareCycle::Run::halt(FailureTally& tally, const std::string& request,
                                  const std::string& reason) {
    const std::size_t handled = summary_.written + summary_.unchanged + summary_.failed();
    const std::size_t keptBack =
        summary_.collected > handled ? summary_.collected - handled : std::size_t(1);
    tally.add(reason, keptBack);
    summary_.halted = true;
    try {
        log(request, reason + " (the cycle stopped; " + std::to_string(keptBack) +
                         (keptBack == 1 ? " chart waits" : " charts wait") + " for the next one)");
    } catch (const std::exception&) {
        // The summary still tells.
    }
}

// False when the charts could not be remembered as sent.
bool NetworkShareCycle::Run::record(const std::vector<SentDataTable::SentMessage>& sent) {
    if (sent.empty())
        return true;
    summary_.written += sent.size();
    std::vector<LogRecord> records;
    records.reserve(sent.size());
    for (const auto& s : sent)
        records.push_back({transferType_, request_, result_, std::string(s.chart), exportedText});
    try {
        cycle_.log_.appendLogRecords(records);
    } catch (const std::exception& e) {
        summary_.notRecorded.add(e.what(), sent.size());
    }
    try {
        cycle_.sentData_.storeAll(sent);
    } catch (const std::exception& e) {
        // A chart not remembered counts as changed when next collected, and is sent again.
        summary_.notRecorded.add(e.what(), sent.size());
        return false;
    }
    return true;
}

LocalDateTime NetworkShareCycle::selectionStart(const LocalDateTime& lastPull,
                                                const LocalDateTime& start) {
    if (lastPull.isZero())
        return lastPull;
    // A start before the last pull date is a clock set back: what was stamped by the clock that
    // ran ahead may lie anywhere since then.
    return std::min(lastPull, start).plusSeconds(-selectionMarginSeconds);
}

NetworkShareCycle::NetworkShareCycle(std::string settingsPath, TransferLog& log,
                                     SentDataTable& sentData, const Clock& clock)
    : settingsPath_(std::move(settingsPath)), log_(log), sentData_(sentData), clock_(clock) {}

std::string NetworkShareCycle::lockPathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "ZAVPatData.lock");
}

CycleSummary NetworkShareCycle::guarded(const std::function<void(CycleSummary&)>& work) {
    CycleSummary summary;
    if (running_) {
        summary.skipped = true;
        return summary;
    }
    running_ = true;
    const auto started = std::chrono::steady_clock::now();
    try {
        work(summary);
    } catch (const std::exception& e) {
        summary.cycleError = e.what(); // the next cycle tries again
    }
    running_ = false;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return summary;
}

CycleSummary NetworkShareCycle::runCycle(const KeepGoing& keepGoing) {
    return guarded([&](CycleSummary& summary) { runLocked(keepGoing, summary); });
}

CycleSummary NetworkShareCycle::resend(const std::vector<std::string>& charts) {
    return guarded([&](CycleSummary& summary) {
        const auto lock = platform::LockFile::tryAcquire(lockPathBeside(settingsPath_));
        if (!lock) {
            summary.skipped = true;
            return;
        }
        const KeepGoing always;
        Run(*this, always, summary).resend(charts);
    });
}

void NetworkShareCycle::runLocked(const KeepGoing& keepGoing, CycleSummary& summary) {
    const auto lock = platform::LockFile::tryAcquire(lockPathBeside(settingsPath_));
    if (!lock) {
        summary.skipped = true;
        return;
    }
    const std::string started = clock_.now().toSqlText();
    // Until the end replaces it, the note tells `status` of a cycle that is running or was killed;
    // the cycle asks keepGoing often enough to keep its counts current.
    CycleUnderWayNote note(settingsPath_, started);
    const KeepGoing noting = [&] {
        note.update(summary);
        return !keepGoing || keepGoing();
    };
    // The builder reads DataPath before every chart.
    const SettingsReadBatch settingsBatch;
    try {
        Run(*this, noting, summary).execute();
    } catch (const std::exception& e) {
        summary.cycleError = e.what();
    }
    // Written under the lock, so that the file tells of the cycle that ended last.
    const bool written = LastCycleFile::write(settingsPath_, LastCycle::of(summary, started));
    summary.lastCycleNotKept = !written || !note.kept();
}

} // namespace quillory
