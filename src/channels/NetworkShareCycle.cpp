#include "channels/NetworkShareCycle.h"

#include "channels/FirstRunBatch.h"
#include "channels/ResultFileName.h"
#include "channels/ResultFolder.h"
#include "channels/SentDataTable.h"
#include "log/TransferLog.h"
#include "platform/files/FileLookup.h"
#include "platform/files/LockFile.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <chrono>
#include <unordered_map>

namespace quillory {

namespace {

constexpr const char* exportedText = "Demographics Exported Successfully";
constexpr const char* invalidNameText = "Invalid chart number for a file name";
// A group of delivered files is made durable and recorded at most this big or this old, so that
// a crash costs little to send again and the tray's records keep up.
constexpr std::size_t kGroupCharts = 1000;
constexpr std::chrono::seconds kGroupTime{1};

// The cycle shows nothing to the user; an unusable practice shows up as the collection's or the
// build's error text in the log.
class SilentErrorReport : public ErrorReport {
public:
    void showError(const std::string&) override {}
};

} // namespace

// The state of one cycle; the settings it logs are read once at its start.
class NetworkShareCycle::Run {
public:
    Run(NetworkShareCycle& cycle, const KeepGoing& keepGoing, CycleSummary& summary)
        : cycle_(cycle), keepGoing_(keepGoing), summary_(summary), settings_(cycle.settingsPath_),
          transferType_(readOption(settings_, option::transferType)),
          request_(readOption(settings_, option::networkRequest)),
          result_(readOption(settings_, option::networkResult)), folder_(result_) {}

    void execute();

private:
    bool stopRequested() const { return keepGoing_ && !keepGoing_(); }
    bool isFirstRun();
    bool collect(const LocalDateTime& lastPull, std::vector<std::string>& charts);
    void handleCharts(const std::vector<std::string>& charts);
    void handleChart(PracticeData& practice, const std::string& chart);
    bool changed(const std::string& chart, const std::string& message);
    void deliver(const std::string& chart, const std::string& message);
    void deliverFirstRun();
    void commitGroup();
    void failed(FailureTally& tally, const std::string& chart, const std::string& reason);
    void record(const std::vector<SentDataTable::SentMessage>& sent);
    void log(const std::string& request, const std::string& result) {
        cycle_.log_.AppendLogRecord(transferType_, request_, result_, request, result);
    }

    NetworkShareCycle& cycle_;
    const KeepGoing& keepGoing_;
    CycleSummary& summary_;
    SettingsFile settings_;
    std::string transferType_, request_, result_;
    ResultFolder folder_;
    bool firstRun_ = false;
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
    SilentErrorReport silent_;
};

void NetworkShareCycle::Run::execute() {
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
    if (!collect(lastPull, charts))
        return;
    summary_.collected = charts.size();
    handleCharts(charts);
    // A chart that could not be delivered is collected again only while the pull date stays.
    if (summary_.stopped || summary_.notDelivered.count > 0)
        return;
    writeLastPullDate(settings_, start);
}

bool NetworkShareCycle::Run::isFirstRun() {
    try {
        return cycle_.sentData_.isEmpty();
    } catch (const std::exception&) {
        return false; // an unreadable table must not turn into one file of everything
    }
}

bool NetworkShareCycle::Run::collect(const LocalDateTime& lastPull,
                                     std::vector<std::string>& charts) {
    PracticeData selection(cycle_.settingsPath_, silent_, cycle_.clock_);
    if (selection.CollectChartNumbers(charts, lastPull, keepGoing_))
        return true;
    summary_.stopped = charts.size() == 1 && charts.front() == PracticeData::stoppedText();
    summary_.listFailed = !summary_.stopped;
    if (summary_.listFailed) {
        summary_.listError = charts.empty() ? std::string() : charts.front();
        try {
            log("Get Patient List", summary_.listError);
        } catch (const std::exception&) {
            // The summary still tells.
        }
    }
    return false;
}

void NetworkShareCycle::Run::handleCharts(const std::vector<std::string>& charts) {
    if (charts.empty())
        return;
    PracticeData practice(cycle_.settingsPath_, silent_, cycle_.clock_);
    for (const std::string& chart : charts) {
        if (stopRequested()) {
            summary_.stopped = true;
            break; // what a first run has built so far is still delivered
        }
        handleChart(practice, chart);
    }
    commitGroup();
    if (firstRun_)
        deliverFirstRun();
}

void NetworkShareCycle::Run::handleChart(PracticeData& practice, const std::string& chart) {
    std::string message = chart;
    if (!practice.BuildDemographicsMessage(message)) {
        failed(summary_.notBuilt, chart, message);
        return;
    }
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
               "Unable to write " + *name + ": another chart of this cycle has that file name");
        return;
    }
    try {
        auto file = folder_.startFile(*name);
        file->write(message);
        file->close(false);
        if (group_.empty())
            groupStart_ = std::chrono::steady_clock::now();
        group_.push_back({chart, message, std::move(file)});
    } catch (const std::exception& e) {
        failed(summary_.notDelivered, chart, e.what());
        return;
    }
    if (group_.size() >= kGroupCharts ||
        std::chrono::steady_clock::now() - groupStart_ >= kGroupTime)
        commitGroup();
}

// One sync makes the data of a whole group durable, the renames follow, and one folder sync makes
// the names durable; until then none of the group counts as sent. A crash before the records only
// makes the next cycle send those charts again.
void NetworkShareCycle::Run::commitGroup() {
    if (group_.empty())
        return;
    std::vector<Staged> group;
    group.swap(group_);
    try {
        folder_.syncData();
    } catch (const std::exception& e) {
        for (const Staged& f : group)
            failed(summary_.notDelivered, f.chart,
                   "Unable to write " + f.file->name() + ": " + e.what());
        return; // the temporary files go with the group
    }
    std::vector<const Staged*> placed;
    for (const Staged& f : group) {
        try {
            f.file->publish();
            placed.push_back(&f);
        } catch (const std::exception& e) {
            failed(summary_.notDelivered, f.chart, e.what());
        }
    }
    try {
        if (!placed.empty())
            folder_.syncNames();
    } catch (const std::exception& e) {
        for (const Staged* f : placed)
            failed(summary_.notDelivered, f->chart,
                   "Unable to write " + f->file->name() + ": " + e.what());
        return;
    }
    std::vector<SentDataTable::SentMessage> sent;
    sent.reserve(placed.size());
    for (const Staged* f : placed)
        sent.push_back({f->chart, f->message});
    record(sent);
}

// Nothing of a first run is recorded as sent before its file is in place: a run that dies or
// fails before leaves the sent-data table empty, and the next cycle is a first run again.
void NetworkShareCycle::Run::deliverFirstRun() {
    if (batch_.empty())
        return;
    try {
        folder_.writeFile(firstRunFileName, batch_.content());
    } catch (const std::exception& e) {
        for (const auto& entry : batch_.entries())
            failed(summary_.notDelivered, entry.chart, e.what());
        return;
    }
    // Recorded in groups so that the tray keeps answering; a stop is not obeyed here, since charts
    // left unrecorded would each be sent again as a file of its own.
    std::vector<SentDataTable::SentMessage> sent;
    for (const auto& entry : batch_.entries()) {
        sent.push_back({entry.chart, batch_.message(entry)});
        if (sent.size() == kGroupCharts) {
            record(sent);
            sent.clear();
            if (keepGoing_)
                keepGoing_();
        }
    }
    record(sent);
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

void NetworkShareCycle::Run::record(const std::vector<SentDataTable::SentMessage>& sent) {
    if (sent.empty())
        return;
    summary_.written += sent.size();
    std::vector<LogRecord> records;
    records.reserve(sent.size());
    for (const auto& s : sent)
        records.push_back({transferType_, request_, result_, std::string(s.chart), exportedText});
    try {
        cycle_.log_.AppendLogRecords(records);
    } catch (const std::exception& e) {
        for (std::size_t i = 0; i < sent.size(); ++i)
            summary_.notRecorded.add(e.what());
    }
    try {
        cycle_.sentData_.storeAll(sent);
    } catch (const std::exception& e) {
        // A chart not remembered counts as changed when next collected, and is sent again.
        for (std::size_t i = 0; i < sent.size(); ++i)
            summary_.notRecorded.add(e.what());
    }
}

NetworkShareCycle::NetworkShareCycle(std::string settingsPath, TransferLog& log,
                                     SentDataTable& sentData, const Clock& clock)
    : settingsPath_(std::move(settingsPath)), log_(log), sentData_(sentData), clock_(clock) {}

std::string NetworkShareCycle::lockPathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "ZAVPatData.lock");
}

CycleSummary NetworkShareCycle::runCycle(const KeepGoing& keepGoing) {
    CycleSummary summary;
    if (running_) {
        summary.skipped = true;
        return summary;
    }
    running_ = true;
    const auto started = std::chrono::steady_clock::now();
    try {
        runLocked(keepGoing, summary);
    } catch (const std::exception& e) {
        summary.cycleError = e.what(); // the next cycle tries again
    }
    running_ = false;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return summary;
}

void NetworkShareCycle::runLocked(const KeepGoing& keepGoing, CycleSummary& summary) {
    const auto lock = platform::LockFile::tryAcquire(lockPathBeside(settingsPath_));
    if (!lock) {
        summary.skipped = true;
        return;
    }
    Run(*this, keepGoing, summary).execute();
}

} // namespace quillory
