#pragma once

#include "log/LogArchives.h"
#include "log/TransferLog.h"
#include "platform/File.h"
#include "platform/time/SystemClock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillory {

namespace dbase {
class Table;
}

// The transfer log "log.dbf" beside the settings file, open in shared mode. Appends, deletion and
// reading are serialised by one mutex here and by file locks against other processes.
//
// A log made by init-tables has a sixth field, LOGTIME, that each append fills with the local
// time; a log without it, as older installations have it, is written without.
//
// Every append takes the lock file log.lock beside the log (which keeps appends and roll-overs of
// all processes apart), reads the time only then, finishes a roll-over that a killed process left,
// and follows a roll-over of another process to the new files.
class DbfTransferLog : public TransferLog {
public:
    // Opens the table; throws quillory::Error when it is missing or damaged. The first form takes
    // the time for LOGTIME from the system clock; clock must outlive the log. Programs that write
    // the log open it with openForWriting().
    explicit DbfTransferLog(std::string path);
    DbfTransferLog(std::string path, const Clock& clock);
    ~DbfTransferLog() override;

    static std::string pathBeside(const std::string& settingsPath);

    // The log beside the settings file as every program that writes it opens it: started anew
    // each month as LogMonths says (rollOverMonthly()). Throws quillory::Error when the log is
    // missing or damaged, or LogMonths is no number of months.
    static std::unique_ptr<DbfTransferLog>
    openForWriting(const std::string& settingsPath,
                   std::function<void(const std::string&)> onRollOverFailure,
                   const Clock& clock = platform::systemClock());

    // Starts a new log each month: the first append of a month archives a log whose records are
    // all of earlier months as the month of its newest record (log_archives::rollOver) and writes
    // to an empty one, keeping monthsKept archives; 0 keeps one log forever. Where the system
    // cannot replace a file that others hold open (Windows before 10 1709, FAT, Wine), a roll-over
    // fails while another program has the log open. A roll-over that fails goes to onFailure
    // (from the appending thread) and the records go to the log in place; this process tries
    // again next month. Needs a log with LOGTIME: one without is never rolled over.
    void rollOverMonthly(int monthsKept, std::function<void(const std::string&)> onFailure = {});
    // Called after each step of a roll-over, for tests.
    void setRollStepHook(log_archives::RollStepHook hook) { rollStepHook_ = std::move(hook); }

    // One lock and one write for the whole batch (dbase::Table::appendAll).
    void appendLogRecords(const std::vector<LogRecord>& records) override;

    // Empties the table for good: reopened exclusively, every record removed, packed, then opened
    // shared again. Throws when another program holds the table, or when it cannot be opened
    // again; the next use then tries once more.
    void deleteAllRecords();

    // Whether the table has the LOGTIME field.
    bool hasLogTime() const { return logTime_ >= 0; }

    struct Entry {
        std::string transferType, receivePort, replyPort, request, result;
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

    // The identities of log.dbf and log.dbt: another process's roll-over replaces them.
    struct FileIds {
        std::optional<platform::FileIdentity> table, memo;
    };
    FileIds currentFileIds() const;
    static bool sameFiles(const FileIds& a, const FileIds& b);

    int monthsKept_ = 0;
    std::function<void(const std::string&)> onRollOverFailure_;
    log_archives::RollStepHook rollStepHook_;
    FileIds openedIds_;        // of the files table_ was opened on
    platform::File rollLock_;  // log.lock, held for each append
    std::string checkedMonth_; // the month this log was found to need no roll-over in
    std::string reportedFailure_;

    void open();
    dbase::Table& table();
    void appendNow(const std::vector<LogRecord>& records, const std::string& logTime);
    std::string lockCurrentLog();
    bool rollOverIfDue(const std::string& month);
    std::optional<std::string> newestMonth(const std::string& month);
    Entry entryOf(const std::vector<std::string>& values) const;
    std::vector<std::string> valuesOf(const LogRecord& record, const std::string& logTime) const;
};

} // namespace quillory
