#pragma once

#include "platform/File.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

class SettingsFile;

// The monthly archives of the transfer log: "log-YYYY-MM.dbf" with its "log-YYYY-MM.dbt" beside
// log.dbf, each holding the records up to the end of that month.
namespace log_archives {

// "YYYY-MM" of a LOGTIME text ("yyyy-mm-dd hh:nn:ss"); nothing when it does not start with one.
std::optional<std::string> monthOf(std::string_view logTime);
// Whether text is a month "YYYY-MM" (month 01 to 12).
bool isMonth(std::string_view text);

// The archive of month beside the log at logPath.
std::string archivePath(const std::string& logPath, const std::string& month);
// The months whose archive table is beside the log, oldest first.
std::vector<std::string> archivedMonths(const std::string& logPath);

// The setting LogMonths: how many archives are kept; 0 turns the roll-over off. Throws
// quillory::Error when it is not a whole number from 0 to 9999.
int monthsKept(const SettingsFile& settings);

// The lock that keeps appends and roll-overs of all processes apart: "log.lock" beside the log,
// a file no roll-over replaces. Made when missing, with the log's owner and permissions, so that
// everyone who writes the log may take it.
std::string lockPath(const std::string& logPath);
platform::File openLock(const std::string& logPath);

// The steps of rollOver(), for tests that end the process after one of them.
enum class RollStep { ArchiveWritten, NewLogMade, TableReplaced, MemoReplaced };
using RollStepHook = std::function<void(RollStep)>;

// Archives the log at logPath as month and puts an empty log (the fields of logTableFields()) in
// its place, then keeps the newest `kept` archives. The caller holds the lock of openLock() and
// has no file of the log open (Windows renames no file over an open one).
// The archive is a copy, complete on disk before the new log replaces the old one, so that log.dbf
// always names a whole log and no record exists only in a file about to be dropped. Throws
// quillory::Error; the old log then stays in place.
void rollOver(const std::string& logPath, const std::string& month, int kept,
              const RollStepHook& afterStep = {});

// Whether a killed process left a rollOver() unfinished.
bool interrupted(const std::string& logPath);
// Finishes or undoes it. The log in place is whole either way, so a failure here loses nothing.
// The caller holds the lock of openLock() and has no file of the log open.
void finishInterrupted(const std::string& logPath);

// Deletes all but the newest `kept` archives.
void prune(const std::string& logPath, int kept);

} // namespace log_archives
} // namespace quillory
