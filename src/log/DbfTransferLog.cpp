#include "log/DbfTransferLog.h"

#include "core/Clock.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"
#include "platform/files/FileLookup.h"
#include "platform/time/SystemClock.h"

namespace quillory {

namespace {} // namespace

DbfTransferLog::DbfTransferLog(std::string path)
    : DbfTransferLog(std::move(path), platform::systemClock()) {}

DbfTransferLog::DbfTransferLog(std::string path, const Clock& clock)
    : path_(std::move(path)), clock_(clock) {
    open();
}

void DbfTransferLog::open() {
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

void DbfTransferLog::AppendLogRecords(const std::vector<LogRecord>& records) {
    if (records.empty())
        return;
    // All under the lock: deleteAllRecords() replaces the table object, and appends from several
    // threads take their times in the order they are written.
    const std::lock_guard lock(mutex_);
    dbase::Table& log = table();
    const std::string logTime = hasLogTime() ? clock_.now().toSqlText() : std::string();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(records.size());
    for (const LogRecord& r : records)
        rows.push_back(valuesOf(r, logTime));
    log.appendAll(rows);
}

std::vector<std::string> DbfTransferLog::valuesOf(const LogRecord& r,
                                                  const std::string& logTime) const {
    std::vector<std::string> values(table_->fields().size());
    const std::string* texts[] = {&r.transType, &r.recPort, &r.repPort, &r.request, &r.result};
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
