#pragma once

#include "log/TransferLog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillory {

class Clock;

namespace dbase {
class Table;
}

// The transfer log "log.dbf" beside the settings file, open in shared mode. Appends, deletion and
// reading are serialised by one mutex here and by file locks against other processes.
//
// A log made by init-tables has a sixth field, LOGTIME, that each append fills with the local
// time; a log without it, as older installations have it, is written without.
class DbfTransferLog : public TransferLog {
public:
    // Opens the table; throws quillory::Error when it is missing or damaged. The first form takes
    // the time for LOGTIME from the system clock; clock must outlive the log.
    explicit DbfTransferLog(std::string path);
    DbfTransferLog(std::string path, const Clock& clock);
    ~DbfTransferLog() override;

    static std::string pathBeside(const std::string& settingsPath);

    // One lock and one write for the whole batch (dbase::Table::appendAll).
    void AppendLogRecords(const std::vector<LogRecord>& records) override;

    // Empties the table for good: reopened exclusively, every record removed, packed, then opened
    // shared again. Throws when another program holds the table, or when it cannot be opened
    // again; the next use then tries once more.
    void deleteAllRecords();

    // Whether the table has the LOGTIME field.
    bool hasLogTime() const { return logTime_ >= 0; }

    struct Entry {
        std::string transType, recPort, repPort, request, result;
        std::string logTime; // "yyyy-mm-dd hh:nn:ss", or empty when the table has no LOGTIME
    };
    // Calls visit for each record in table order; returns the damage found, one text per record
    // that was skipped. visit must not use this log.
    std::vector<std::string> forEach(const std::function<void(const Entry&)>& visit);

    // The numbers of the records forEach() would visit, for reading them one at a time.
    std::vector<std::uint32_t> recordNumbers();
    // One record by number. Throws quillory::Error when it is damaged or does not exist.
    Entry read(std::uint32_t number);

private:
    std::string path_;
    const Clock& clock_;
    std::mutex mutex_;
    std::unique_ptr<dbase::Table> table_;
    std::array<int, 5> fields_{}; // positions of TRANSTYPE, RECPORT, REPPORT, REQUEST, RESULT
    int logTime_ = -1;            // position of LOGTIME, -1 without it

    void open();
    dbase::Table& table();
    Entry entryOf(const std::vector<std::string>& values) const;
    std::vector<std::string> valuesOf(const LogRecord& record, const std::string& logTime) const;
};

} // namespace quillory
