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
// log.dbf. Each holds the logs that were started anew while their newest record was of that month;
// a record stamped earlier (a workstation whose clock is behind) stays with them, stamped as it is.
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
enum class RollStep { Begun, NewLogMade, ArchiveWritten, TableReplaced, MemoReplaced };
using RollStepHook = std::function<void(RollStep)>;

// Moves the log's records at logPath into the archive of month and puts an empty log (the fields
// of logTableFields()) in its place, then keeps the newest `kept` archives. The archive is made as
// a copy of the log when there is none; an existing one is never replaced: the log's records are
// added to its end. The caller holds the lock of openLock() and has no file of the log open
// (Windows renames no file over an open one).
// First the plan (the month, and how many records the archive and the log hold) goes to log.roll
// beside the log, then the new log is made as log.next.dbf, then the archive takes the records,
// complete on disk before the new log replaces the old one, so that log.dbf always names a whole
// log, each archive is whole at every moment, and no record exists only in a file about to be
// dropped. Throws quillory::Error; the old log then stays in place, and an archive that this
// call made is removed again.
void rollOver(const std::string& logPath, const std::string& month, int kept,
              const RollStepHook& afterStep = {});

// Whether a killed process left a rollOver() unfinished.
bool interrupted(const std::string& logPath);
// Finishes it when the archive has the records and the log has not changed since, else takes it
// back. Either way the log in place is whole and each record is in the log or an archive, so a
// failure here loses nothing. The caller holds the lock of openLock() and has no file of the log
// open.
void finishInterrupted(const std::string& logPath);

// Deletes all but the newest `kept` archives.
void prune(const std::string& logPath, int kept);

} // namespace log_archives
} // namespace quillory
