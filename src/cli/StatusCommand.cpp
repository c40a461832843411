/*
 * Gathers the channel's state from the settings, the last-cycle file, the cycles' lock, the
 * transfer log and, for the Network channel, the result folder. It prints that state as text or,
 * with the json flag, as one compact JSON line. gather fills a Status in a fixed order: first the
 * settings, which supply the stale limit and the result folder, then readCycles, then readLog for
 * today's date. Status::allWell decides both the JSON "ok" value and the exit code, so the text,
 * the JSON and the exit status agree. Texts taken from files go through safe before they reach the
 * terminal or the JSON.
 */
#include "cli/Commands.h"
#include "cli/LogColumn.h"

#include "channels/LastCycleFile.h"
#include "channels/NetworkShareCycle.h"
#include "channels/QueryExchange.h"
#include "channels/WaitingResultFiles.h"
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "log/LogSearch.h"
#include "platform/files/FileLookup.h"
#include "platform/files/LockFile.h"
#include "platform/time/SystemClock.h"
#include "practice/PracticeData.h"
#include "settings/Options.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quillory::cli {

namespace {

// The result text of a record whose patient was exported; such a record counts as sent today.
constexpr std::string_view exportedText = kExportedResult;
// Checked at compile time: if the two constants ever differ, the build fails.
static_assert(kInvalidRequest == kInvalidRequestResult);

// sentToday, failuresToday and queriesToday count only records of today, while lastFailure may
// come from any day.
struct LogFacts {
    bool timed = false; // without LOGTIME, nothing can be said about today
    // Each record of today is counted at most once. Sent takes precedence over failure, and
    // failure takes precedence over query.
    std::size_t sentToday = 0, failuresToday = 0, queriesToday = 0;
    std::optional<DbfTransferLog::Entry> lastFailure;
    std::size_t damaged = 0;
};

// Records of the TCP and Serial channels are the ones counted as answered queries.
bool isQueryChannel(const std::string& type) {
    const TransferType parsed = parseTransferType(type);
    return parsed == TransferType::Tcp || parsed == TransferType::Serial;
}

// Walks every record in the log's order. lastFailure is overwritten at each failure, so it ends as
// the last failure found.
LogFacts readLog(const std::string& settingsPath, const std::string& today) {
    DbfTransferLog log(DbfTransferLog::pathBeside(settingsPath));
    LogFacts facts;
    facts.timed = log.hasLogTime();
    const auto damage = log.forEach([&](const DbfTransferLog::Entry& e) {
        const bool failure = isFailureRecord(e);
        // This runs before the today filter, so a failure from an earlier day still shows as the
        // last failure.
        if (failure)
            facts.lastFailure = e;
        // Without LOGTIME no record can be dated, so nothing is counted. timed stays false,
        // printText then says "unknown" and toJson leaves out "today".
        if (!facts.timed || !e.logTime.starts_with(today))
            return;
        if (e.result == exportedText)
            ++facts.sentToday;
        else if (failure)
            ++facts.failuresToday;
        else if (isQueryChannel(e.transferType))
            ++facts.queriesToday;
    });
    // forEach returns the damaged records it skipped; only their number is kept.
    facts.damaged = damage.size();
    return facts;
}

using Waiting = WaitingResultFiles;

// A cycle that noted its start and has not ended: the lock it holds tells whether it still runs.
struct UnderWay {
    // Unknown is the default and stays so when the lock test throws; whyUnknown then holds the
    // exception's text.
    enum class State { Running, Killed, Unknown };
    CycleUnderWay noted;
    State state = State::Unknown;
    std::string whyUnknown;
};

// Filled by gather. staleMinutes is always overwritten there from the settings.
struct Status {
    std::string settingsPath, channel, targetName, target;
    bool channelKnown = false;
    std::optional<LastCycle> lastCycle;
    std::optional<UnderWay> underWay;
    LogFacts log;
    std::optional<Waiting> waiting; // Network only
    long long staleMinutes = 30;
    // Only the Network channel has waiting, and the test is strict. With a limit of 30, an oldest
    // file of 31 minutes is stale and one of 30 is not.
    bool stale() const { return waiting && waiting->oldestMinutes > staleMinutes; }
    bool cycleFailed() const { return lastCycle && !lastCycle->ok; }
    // True for Unknown as well as Killed: a cycle not shown to be running counts against allWell.
    bool cycleKilled() const { return underWay && underWay->state != UnderWay::State::Running; }
    // Besides the named tests, an unreadable result folder also makes the status not well.
    bool allWell() const {
        return channelKnown && !stale() && !cycleFailed() && !cycleKilled() &&
               (!waiting || waiting->readable);
    }
};

// Gives the text of the JSON "state" field.
const char* stateName(UnderWay::State state) {
    switch (state) {
    case UnderWay::State::Running:
        return "running";
    case UnderWay::State::Killed:
        return "killed";
    case UnderWay::State::Unknown:
        break;
    }
    return "unknown";
}

// Reads the last-cycle file; a note of a cycle under way is tested against the cycles' lock.
void readCycles(const std::string& settingsPath, Status& s) {
    LastCycleFile::Contents contents = LastCycleFile::readContents(settingsPath);
    s.lastCycle = contents.last;
    if (!contents.underWay)
        return;
    UnderWay underWay;
    underWay.noted = *contents.underWay;
    try {
        // An empty result means another process holds the cycles' lock, so the noted cycle is
        // taken as running. The lock acquired here stays held until the try block ends.
        const auto lock =
            platform::LockFile::tryAcquire(NetworkShareCycle::lockPathBeside(settingsPath));
        if (!lock) {
            underWay.state = UnderWay::State::Running;
        } else {
            // No cycle can end while the lock is held here: a note still there was left by a
            // cycle that died; one gone was replaced by a cycle that ended meanwhile.
            contents = LastCycleFile::readContents(settingsPath);
            // The last cycle is replaced too, so a cycle that finished between the two reads shows
            // its own outcome.
            s.lastCycle = contents.last;
            // Returns before s.underWay is set, so no cycle under way is reported.
            if (!contents.underWay)
                return;
            underWay.noted = *contents.underWay;
            underWay.state = UnderWay::State::Killed;
        }
    } catch (const std::exception& e) {
        // state stays Unknown; s.underWay is still set below, so the unended cycle is reported.
        underWay.whyUnknown = e.what();
    }
    s.underWay = underWay;
}

// An unusable setting throws, so status fails rather than judge staleness against a guessed limit.
long long staleMinutesOf(const SettingsFile& settings) {
    if (const auto minutes = staleResultMinutes(settings))
        return *minutes;
    throw Error(staleMinutesError(settings));
}

Status gather(const std::string& settingsPath) {
    const SettingsFile settings(settingsPath);
    Status s;
    s.settingsPath = settingsPath;
    s.channel = readOption(settings, option::transferType);
    s.staleMinutes = staleMinutesOf(settings);
    const TransferType type = parseTransferType(s.channel);
    s.channelKnown = type != TransferType::None;
    // Only the Network channel reads the result folder. TCP and Serial just name their port.
    if (type == TransferType::Network) {
        s.targetName = "result folder";
        s.target = readOption(settings, option::networkResult);
        s.waiting = waitingResultFiles(s.target, s.staleMinutes);
    } else if (type == TransferType::Tcp) {
        s.targetName = "port";
        s.target = readOption(settings, option::tcpPort);
    } else if (type == TransferType::Serial) {
        s.targetName = "serial port";
        s.target = readOption(settings, option::commPort);
    }
    readCycles(settingsPath, s);
    // The first ten characters of the clock's SQL text; readLog counts a record as today's when
    // its logTime starts with them.
    const std::string today = platform::systemClock().now().toSqlText().substr(0, 10);
    s.log = readLog(settingsPath, today);
    return s;
}

// Texts from the log, the last-cycle file and the settings may hold a peer's or the practice's
// control bytes: escaped as `log` escapes them, they cannot act on the terminal.
std::string safe(const std::string& text) {
    return logColumnText(text);
}

// 1 gives "1 chart", while 0 and 2 give "0 charts" and "2 charts".
std::string charts(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " chart" : " charts");
}

void printChannel(std::ostream& out, const Status& s) {
    // An empty TransferType gets a placeholder; an unknown one also gets the rule it must follow.
    out << "channel: " << (s.channel.empty() ? "(TransferType not set)" : safe(s.channel));
    if (!s.channelKnown)
        out << " names no channel: TransferType in " << s.settingsPath
            << " must be Network, TCP or Serial, written exactly so";
    if (!s.targetName.empty())
        out << ", " << s.targetName << " " << (s.target.empty() ? "(not set)" : s.target);
    out << "\n";
}

// Without collected, the cycle had not finished reading the chart list. With it, the handled count
// so far, or the count not handled, follows.
void printUnderWay(std::ostream& out, const UnderWay& u) {
    const CycleUnderWay& n = u.noted;
    switch (u.state) {
    case UnderWay::State::Running:
        out << "cycle running: started " << n.started;
        if (n.collected)
            out << ", collected " << *n.collected << ", handled " << n.handled << " so far\n";
        else
            out << ", reading the chart list\n";
        return;
    case UnderWay::State::Killed:
        out << "cycle killed: started " << n.started << " and ended without finishing";
        if (n.collected)
            out << "; of " << *n.collected << " collected, " << charts(n.notHandled())
                << " not handled; the next cycle collects them again\n";
        else
            out << " while it read the chart list; the next cycle collects it again\n";
        return;
    case UnderWay::State::Unknown:
        break;
    }
    out << "cycle started " << n.started
        << " has not ended; whether it still runs cannot be told: " << u.whyUnknown << "\n";
}

// Empty unless the cycle stopped. collected 0 means it stopped while reading the chart list.
// Otherwise waiting picks the verb: 1 gives "1 chart waits", 3 gives "3 charts wait".
std::string stoppedText(const LastCycle& c) {
    if (!c.stopped)
        return "";
    if (c.collected == 0)
        return " (stopped while the chart list was read)";
    return " (stopped; " + charts(c.waiting) + (c.waiting == 1 ? " waits" : " wait") +
           " for the next cycle)";
}

// Lines in a fixed order: channel, any cycle under way, last cycle, last failure, today, damaged
// records, and the result folder for Network only.
void printText(std::ostream& out, const Status& s) {
    printChannel(out, s);
    if (const auto& u = s.underWay)
        printUnderWay(out, *u);
    if (const auto& c = s.lastCycle) {
        out << "last cycle: " << c->started << ": collected " << c->collected << ", written "
            << c->written << ", unchanged " << c->unchanged << ", failed " << c->failed
            << stoppedText(*c) << "\n";
        if (!c->ok)
            out << "last cycle failed: " << safe(c->problem) << "\n";
    } else {
        out << "last cycle: none recorded\n";
    }
    if (const auto& f = s.log.lastFailure)
        out << "last failure: " << (f->logTime.empty() ? "(no time)" : safe(f->logTime)) << ": "
            << (f->request.empty() ? "" : safe(f->request) + ": ") << safe(f->result) << "\n";
    else
        out << "last failure: none in the log\n";
    if (s.log.timed)
        out << "today: patients sent " << s.log.sentToday << ", failures " << s.log.failuresToday
            << ", queries answered " << s.log.queriesToday << "\n";
    else
        out << "today: unknown, the log keeps no times (a log made before LOGTIME)\n";
    if (s.log.damaged > 0)
        out << "log: " << s.log.damaged << " damaged record(s) skipped\n";
    if (const auto& w = s.waiting) {
        if (!w->readable)
            out << "result folder: cannot be read\n";
        else if (w->files == 0)
            out << "result folder: no .HL7 file waits\n";
        else
            out << "result folder: " << w->files << " .HL7 file(s) wait, the oldest for "
                << w->oldestMinutes << " minute(s)"
                << (s.stale() ? " (stale: more than " + std::to_string(s.staleMinutes) + ")" : "")
                << "\n";
    }
}

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Absent facts become missing keys or JSON null: collected is null before the chart list is read,
// and oldestMinutes is null when no file waits.
QJsonObject toJson(const Status& s) {
    QJsonObject o{{"channel", q(safe(s.channel))},
                  {"channelKnown", s.channelKnown},
                  {"target", q(s.target)},
                  {"ok", s.allWell()}};
    if (const auto& u = s.underWay) {
        const CycleUnderWay& n = u->noted;
        o["cycleUnderWay"] = QJsonObject{
            {"started", q(n.started)},
            {"state", stateName(u->state)},
            {"collected", n.collected ? QJsonValue(qint64(*n.collected)) : QJsonValue()},
            {"handled", qint64(n.handled)},
            {"notHandled", qint64(n.notHandled())},
            {"problem", q(u->whyUnknown)}};
    }
    if (const auto& c = s.lastCycle)
        o["lastCycle"] =
            QJsonObject{{"time", q(c->started)},         {"collected", qint64(c->collected)},
                        {"written", qint64(c->written)}, {"unchanged", qint64(c->unchanged)},
                        {"failed", qint64(c->failed)},   {"waiting", qint64(c->waiting)},
                        {"stopped", c->stopped},         {"ok", c->ok},
                        {"problem", q(safe(c->problem))}};
    if (const auto& f = s.log.lastFailure)
        o["lastFailure"] = QJsonObject{{"time", q(safe(f->logTime))},
                                       {"request", q(safe(f->request))},
                                       {"text", q(safe(f->result))}};
    if (s.log.timed)
        o["today"] = QJsonObject{{"patientsSent", qint64(s.log.sentToday)},
                                 {"failures", qint64(s.log.failuresToday)},
                                 {"queriesAnswered", qint64(s.log.queriesToday)}};
    o["damagedLogRecords"] = qint64(s.log.damaged);
    if (const auto& w = s.waiting)
        o["resultFolder"] =
            QJsonObject{{"readable", w->readable},
                        {"waitingFiles", qint64(w->files)},
                        {"oldestMinutes", w->files ? QJsonValue(w->oldestMinutes) : QJsonValue()},
                        {"staleMinutes", s.staleMinutes},
                        {"stale", s.stale()}};
    return o;
}

} // namespace

// Printing that succeeds still ends in Failure when allWell is false. A failed flush throws
// instead of returning.
int statusCommand(const Invocation& call) {
    const Status status = gather(call.settingsPath);
    if (call.args.flag("json"))
        call.env.out << QJsonDocument(toJson(status)).toJson(QJsonDocument::Compact).toStdString()
                     << "\n";
    else
        printText(call.env.out, status);
    if (!call.env.out.flush())
        throw Error("cannot write to stdout");
    return status.allWell() ? Success : Failure;
}

} // namespace quillory::cli
