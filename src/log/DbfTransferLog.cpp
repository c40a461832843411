#include "log/DbfTransferLog.h"

#include "core/Clock.h"
#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/MemoFile.h"
#include "platform/dbase/Table.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"
#include "settings/SettingsFile.h"

#include <cstdio>

namespace quillory {

DbfTransferLog::DbfTransferLog(std::string path)
    : DbfTransferLog(std::move(path), platform::systemClock()) {}

DbfTransferLog::DbfTransferLog(std::string path, const Clock& clock)
    : path_(std::move(path)), clock_(clock) {
    open();
}

void DbfTransferLog::open() {
    // Taken before the table is opened: a roll-over in between makes them differ, never agree
    // wrongly.
    openedIds_ = currentFileIds();
    auto table = std::make_unique<dbase::Table>(path_, dbase::Access::Shared);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i] = table->requireField(dbase::kLogFields[i]);
    logTime_ = table->fieldIndex(dbase::kLogTimeField);
    table_ = std::move(table);
}

// deleteAllRecords() leaves no table when it cannot open it again (damaged, or held exclusively
// elsewhere); each later use tries again and reports why it fails.
dbase::Table& DbfTransferLog::table() {
    if (!table_)
        open();
    return *table_;
}

DbfTransferLog::~DbfTransferLog() = default;

std::string DbfTransferLog::pathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "log.dbf");
}

std::unique_ptr<DbfTransferLog>
DbfTransferLog::openForWriting(const std::string& settingsPath,
                               std::function<void(const std::string&)> onRollOverFailure,
                               const Clock& clock) {
    auto log = std::make_unique<DbfTransferLog>(pathBeside(settingsPath), clock);
    log->rollOverMonthly(log_archives::monthsKept(SettingsFile(settingsPath)),
                         std::move(onRollOverFailure));
    return log;
}

void DbfTransferLog::appendLogRecords(const std::vector<LogRecord>& records) {
    if (records.empty())
        return;
    // All under the lock: deleteAllRecords() replaces the table object, and appends from several
    // threads take their times in the order they are written.
    const std::lock_guard lock(mutex_);
    std::string failure;
    for (;;) {
        if (std::string unfinished = lockCurrentLog(); !unfinished.empty())
            failure = std::move(unfinished);
        struct Unlock {
            platform::File& file;
            ~Unlock() { file.unlock(0); }
        } unlock{rollLock_};
        // Read once the lock is held: a time taken before waiting for it may belong to the month
        // that another process has just archived.
        const LocalDateTime now = clock_.now();
        if (monthsKept_ > 0 && hasLogTime()) {
            char month[16];
            std::snprintf(month, sizeof month, "%04d-%02d", now.year, now.month);
            bool rolled = false;
            try {
                rolled = rollOverIfDue(month);
            } catch (const Error& e) {
                failure = e.what();
                checkedMonth_ = month; // once a month, not at every append
            }
            if (rolled)
                continue;
        }
        appendNow(records, hasLogTime() ? now.toSqlText() : std::string());
        break;
    }
    // A fault that stays (another program holds the log open on Windows) is told once.
    if (failure != reportedFailure_ && !failure.empty() && onRollOverFailure_)
        onRollOverFailure_("Cannot start a new transfer log for the month: " + failure);
    reportedFailure_ = failure;
}

void DbfTransferLog::appendNow(const std::vector<LogRecord>& records, const std::string& logTime) {
    dbase::Table& log = table();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(records.size());
    for (const LogRecord& r : records)
        rows.push_back(valuesOf(r, logTime));
    log.appendAll(rows);
}

void DbfTransferLog::rollOverMonthly(int monthsKept,
                                     std::function<void(const std::string&)> onFailure) {
    const std::lock_guard lock(mutex_);
    monthsKept_ = monthsKept;
    onRollOverFailure_ = std::move(onFailure);
}

DbfTransferLog::FileIds DbfTransferLog::currentFileIds() const {
    return {platform::regularFileIdentity(path_),
            dbase::MemoFile::identityFor(path_, dbase::Format::DBase4)};
}

bool DbfTransferLog::sameFiles(const FileIds& a, const FileIds& b) {
    const auto same = [](const auto& x, const auto& y) {
        return x && y && x->device == y->device && x->inode == y->inode;
    };
    return same(a.table, b.table) && same(a.memo, b.memo);
}

// Leaves rollLock_ locked and table_ open on the log in place, which another process may have
// rolled over since this one last looked. Returns why a roll-over that a killed process left
// could not be finished; the log in place is whole all the same.
std::string DbfTransferLog::lockCurrentLog() {
    if (!rollLock_.isOpen())
        rollLock_ = log_archives::openLock(path_);
    rollLock_.lock(0, platform::LockKind::Write);
    std::string failure;
    try {
        if (log_archives::interrupted(path_)) {
            table_.reset(); // Windows renames no file over an open one
            try {
                log_archives::finishInterrupted(path_);
            } catch (const Error& e) {
                failure = e.what();
            }
        }
        if (!sameFiles(openedIds_, currentFileIds())) {
            checkedMonth_.clear(); // another log now
            table_.reset();
        }
        table();
    } catch (...) {
        rollLock_.unlock(0);
        throw;
    }
    return failure;
}

// A record stamped earlier than the log's newest one (a workstation whose clock is behind) neither
// starts a new log nor names the archive: the log is archived as the month of its newest record,
// once the clock has passed that month.
bool DbfTransferLog::rollOverIfDue(const std::string& month) {
    if (checkedMonth_ == month)
        return false;
    const std::optional<std::string> newest = newestMonth(month);
    if (!newest || *newest >= month) {
        checkedMonth_ = month;
        return false;
    }
    table_.reset(); // Windows renames no file over an open one
    log_archives::rollOver(path_, *newest, monthsKept_, rollStepHook_);
    return true;
}

// Looks from the end, and stops at the first record of month or later: the log is not due then,
// and the common case reads one record. A damaged record has no time to tell; a copy of the log
// takes it along all the same.
std::optional<std::string> DbfTransferLog::newestMonth(const std::string& month) {
    dbase::Table& log = table();
    std::optional<std::string> newest;
    for (std::uint32_t number = log.recordCount(); number-- > 0;) {
        dbase::Record record;
        try {
            record = log.read(number);
        } catch (const Error&) {
            continue;
        }
        const std::optional<std::string> of = log_archives::monthOf(record.values[logTime_]);
        if (record.deleted || !of)
            continue;
        if (!newest || *of > *newest)
            newest = of;
        if (*newest >= month)
            break;
    }
    return newest;
}

std::vector<std::string> DbfTransferLog::valuesOf(const LogRecord& r,
                                                  const std::string& logTime) const {
    std::vector<std::string> values(table_->fields().size());
    const std::string* texts[] = {&r.transferType, &r.receivePort, &r.replyPort, &r.request,
                                  &r.result};
    for (std::size_t i = 0; i < fields_.size(); ++i)
        values[fields_[i]] = *texts[i];
    if (hasLogTime())
        values[logTime_] = logTime;
    return values;
}

void DbfTransferLog::deleteAllRecords() {
    const std::lock_guard lock(mutex_);
    table(); // emptyForGood() needs one open
    dbase::emptyForGood(table_);
}

std::vector<std::string> DbfTransferLog::forEach(const std::function<void(const Entry&)>& visit) {
    const std::lock_guard lock(mutex_);
    return table().forEach([this, &visit](const dbase::Record& r) {
        visit(entryOf(r.values));
        return true;
    });
}

std::vector<std::uint32_t> DbfTransferLog::recordNumbers() {
    const std::lock_guard lock(mutex_);
    return table().unmarkedRecords();
}

DbfTransferLog::Entry DbfTransferLog::read(std::uint32_t number) {
    const std::lock_guard lock(mutex_);
    return entryOf(table().read(number).values);
}

DbfTransferLog::Entry DbfTransferLog::entryOf(const std::vector<std::string>& v) const {
    return {v[fields_[0]], v[fields_[1]], v[fields_[2]],
            v[fields_[3]], v[fields_[4]], hasLogTime() ? v[logTime_] : std::string()};
}

} // namespace quillory
