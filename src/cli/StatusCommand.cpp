#include "cli/Commands.h"

#include "channels/LastCycleFile.h"
#include "channels/QueryExchange.h"
#include "channels/WaitingResultFiles.h"
#include "core/Error.h"
#include "log/DbfTransferLog.h"
#include "log/LogSearch.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"
#include "practice/PracticeData.h"
#include "settings/Options.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quillory::cli {

namespace {

constexpr std::string_view exportedText = kExportedResult;
static_assert(kInvalidRequest == kInvalidRequestResult);

struct LogFacts {
    bool timed = false; // without LOGTIME, nothing can be said about today
    std::size_t sentToday = 0, failuresToday = 0, queriesToday = 0;
    std::optional<DbfTransferLog::Entry> lastFailure;
    std::size_t damaged = 0;
};

bool isQueryChannel(const std::string& type) {
    const TransferType parsed = parseTransferType(type);
    return parsed == TransferType::Tcp || parsed == TransferType::Serial;
}

LogFacts readLog(const std::string& settingsPath, const std::string& today) {
    DbfTransferLog log(DbfTransferLog::pathBeside(settingsPath));
    LogFacts facts;
    facts.timed = log.hasLogTime();
    const auto damage = log.forEach([&](const DbfTransferLog::Entry& e) {
        const bool failure = isFailureRecord(e);
        if (failure)
            facts.lastFailure = e;
        if (!facts.timed || !e.logTime.starts_with(today))
            return;
        if (e.result == exportedText)
            ++facts.sentToday;
        else if (failure)
            ++facts.failuresToday;
        else if (isQueryChannel(e.transferType))
            ++facts.queriesToday;
    });
    facts.damaged = damage.size();
    return facts;
}

using Waiting = WaitingResultFiles;

struct Status {
    std::string channel, targetName, target;
    std::optional<LastCycle> lastCycle;
    LogFacts log;
    std::optional<Waiting> waiting; // Network only
    long long staleMinutes = 30;
    bool stale() const { return waiting && waiting->oldestMinutes > staleMinutes; }
    bool cycleFailed() const { return lastCycle && !lastCycle->ok; }
    bool allWell() const { return !stale() && !cycleFailed() && (!waiting || waiting->readable); }
};

long long staleMinutesOf(const SettingsFile& settings) {
    if (const auto minutes = staleResultMinutes(settings))
        return *minutes;
    throw Error(staleMinutesError(settings));
}

Status gather(const std::string& settingsPath) {
    const SettingsFile settings(settingsPath);
    Status s;
    s.channel = readOption(settings, option::transferType);
    s.staleMinutes = staleMinutesOf(settings);
    const TransferType type = parseTransferType(s.channel);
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
    s.lastCycle = LastCycleFile::read(settingsPath);
    const std::string today = platform::systemClock().now().toSqlText().substr(0, 10);
    s.log = readLog(settingsPath, today);
    return s;
}

void printText(std::ostream& out, const Status& s) {
    out << "channel: " << (s.channel.empty() ? "(TransferType not set)" : s.channel);
    if (!s.targetName.empty())
        out << ", " << s.targetName << " " << (s.target.empty() ? "(not set)" : s.target);
    out << "\n";
    if (const auto& c = s.lastCycle) {
        out << "last cycle: " << c->started << ": collected " << c->collected << ", written "
            << c->written << ", unchanged " << c->unchanged << ", failed " << c->failed
            << (c->stopped ? " (stopped)" : "") << "\n";
        if (!c->ok)
            out << "last cycle failed: " << c->problem << "\n";
    } else {
        out << "last cycle: none recorded\n";
    }
    if (const auto& f = s.log.lastFailure)
        out << "last failure: " << (f->logTime.empty() ? "(no time)" : f->logTime) << ": "
            << (f->request.empty() ? "" : f->request + ": ") << f->result << "\n";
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

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QJsonObject toJson(const Status& s) {
    QJsonObject o{{"channel", q(s.channel)}, {"target", q(s.target)}, {"ok", s.allWell()}};
    if (const auto& c = s.lastCycle)
        o["lastCycle"] = QJsonObject{{"time", q(c->started)},
                                     {"collected", qint64(c->collected)},
                                     {"written", qint64(c->written)},
                                     {"unchanged", qint64(c->unchanged)},
                                     {"failed", qint64(c->failed)},
                                     {"stopped", c->stopped},
                                     {"ok", c->ok},
                                     {"problem", q(c->problem)}};
    if (const auto& f = s.log.lastFailure)
        o["lastFailure"] = QJsonObject{
            {"time", q(f->logTime)}, {"request", q(f->request)}, {"text", q(f->result)}};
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
