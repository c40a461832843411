#include "log/LogArchives.h"

#include "core/Error.h"
#include "core/Trim.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/MemoFile.h"
#include "platform/dbase/Table.h"
#include "platform/files/FileLookup.h"
#include "platform/files/WholeFile.h"
#include "settings/Options.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace quillory::log_archives {

namespace {

constexpr std::string_view kPrefix = "log-";
constexpr std::string_view kTableSuffix = ".dbf";
constexpr std::string_view kMemoSuffix = ".dbt";

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string memoOf(const std::string& tablePath) {
    return dbase::MemoFile::pathFor(tablePath, dbase::Format::DBase4);
}

// The new log is made under this name, complete, before it takes log.dbf's place.
std::string nextLogPath(const std::string& logPath) {
    return platform::fileBeside(logPath, "log.next.dbf");
}

// Copies from to a new file to, on disk before it has its name.
void copyFile(const std::string& from, const std::string& to) {
    const std::string temporary = to + ".new";
    {
        const platform::File source(from, platform::File::Mode::ReadOnly);
        platform::File target(temporary, platform::File::Mode::CreateEmpty);
        target.takePermissionsOf(from);
        std::string buffer(1 << 20, '\0');
        std::uint64_t offset = 0;
        while (const std::size_t got = source.readSome(offset, buffer.data(), buffer.size())) {
            target.write(offset, std::string_view(buffer.data(), got));
            offset += got;
        }
        target.sync();
        target.close();
    }
    platform::renameReplacing(temporary, to);
}

void step(const RollStepHook& afterStep, RollStep done) {
    if (afterStep)
        afterStep(done);
}

// What a roll-over is about to do, on disk before it changes anything, so that a process that
// finds it unfinished can tell whether the archive has the log's records yet.
struct Plan {
    std::string month;
    bool newArchive = false;          // the month had no archive: it is made as a copy
    std::uint32_t archiveRecords = 0; // in the month's archive before
    std::uint32_t logRecords = 0;     // in the log being archived
};

Plan planFor(const std::string& logPath, const std::string& month) {
    const std::string archive = archivePath(logPath, month);
    Plan plan{month, !platform::exists(archive), 0,
              dbase::Table(logPath, dbase::Access::Shared).recordCount()};
    if (!plan.newArchive)
        plan.archiveRecords = dbase::Table(archive, dbase::Access::Shared).recordCount();
    return plan;
}

std::string planPath(const std::string& logPath) {
    return platform::fileBeside(logPath, "log.roll");
}

void writePlan(const std::string& logPath, const Plan& plan) {
    const std::string path = planPath(logPath);
    const std::string temporary = path + ".new";
    {
        platform::File file(temporary, platform::File::Mode::CreateEmpty, 0660);
        file.takePermissionsOf(logPath);
        file.write(0, plan.month + (plan.newArchive ? " new " : " add ") +
                          std::to_string(plan.archiveRecords) + " " +
                          std::to_string(plan.logRecords) + "\n");
        file.sync();
        file.close();
    }
    platform::renameReplacing(temporary, path);
    platform::syncFolderOf(path);
}

Plan readPlan(const std::string& logPath) {
    const std::string path = planPath(logPath);
    const platform::WholeFileRead read = platform::readWholeFile(path);
    if (read.status != platform::WholeFileRead::Status::Read)
        throw Error("Cannot read " + path + ", which an unfinished start of a new log left");
    std::istringstream in(read.bytes);
    Plan plan;
    std::string how;
    in >> plan.month >> how >> plan.archiveRecords >> plan.logRecords;
    plan.newArchive = how == "new";
    if (!in || !isMonth(plan.month) || (!plan.newArchive && how != "add"))
        throw Error(path + " is damaged. It tells how far a start of a new transfer log came; "
                           "delete it with log.next.dbf and log.next.dbt beside it to keep log.dbf "
                           "as it is");
    return plan;
}

// Whether the archive has taken the log's records. It takes them in one step: the copy's table
// given its name, or one counted batch.
bool archived(const std::string& logPath, const Plan& plan) {
    const std::string archive = archivePath(logPath, plan.month);
    if (plan.newArchive)
        return platform::exists(archive);
    return dbase::Table(archive, dbase::Access::Shared).recordCount() > plan.archiveRecords;
}

// The records of the log, as a batch for the table archive whose fields may stand in another
// order. Records that another program marked deleted stay behind.
std::vector<std::vector<std::string>> recordsFor(dbase::Table& archive, dbase::Table& log) {
    std::vector<int> from;
    for (const dbase::Field& field : archive.fields())
        from.push_back(log.fieldIndex(field.name));
    for (const dbase::Field& field : log.fields())
        if (archive.fieldIndex(field.name) < 0)
            throw Error(archive.path() + " has no field " + field.name + ", which " + log.path() +
                        " has; move the archive away to start it anew");
    std::vector<std::vector<std::string>> rows;
    for (const std::uint32_t number : log.unmarkedRecords()) {
        const dbase::Record record = log.read(number);
        std::vector<std::string>& row = rows.emplace_back(from.size());
        for (std::size_t i = 0; i < from.size(); ++i)
            if (from[i] >= 0)
                row[i] = record.values[from[i]];
    }
    return rows;
}

// A month's archive is written once, as a copy, and later records of that month (a workstation
// whose clock is behind, a clock put right) are added to it: it is never replaced. Either way the
// records arrive in one step that a crash cannot split: the copy's rename, or one counted batch.
void addToArchive(const std::string& logPath, const std::string& archive) {
    if (!platform::exists(archive)) {
        // The memo first: an archive counts once its table is there, and a table needs its memo.
        copyFile(memoOf(logPath), memoOf(archive));
        copyFile(logPath, archive);
        return;
    }
    dbase::Table log(logPath, dbase::Access::Shared);
    dbase::Table target(archive, dbase::Access::Shared, dbase::Durability::PowerLoss);
    const std::vector<std::vector<std::string>> rows = recordsFor(target, log);
    if (!rows.empty())
        target.appendAll(rows);
}

void makeNextLog(const std::string& logPath) {
    const std::string next = nextLogPath(logPath);
    platform::removeFile(next);
    platform::removeFile(memoOf(next));
    dbase::createTable(next, dbase::Format::DBase4, dbase::logTableFields());
    // The group that shares the log (the tray program's users, the service) must write the new
    // one too.
    platform::File(memoOf(next), platform::File::Mode::ReadWrite)
        .takePermissionsOf(memoOf(logPath));
    platform::File(next, platform::File::Mode::ReadWrite).takePermissionsOf(logPath);
}

// The empty table goes first: it uses no memo block, so it is whole with the old memo file as
// well as with the new one.
void replaceLog(const std::string& logPath, const RollStepHook& afterStep) {
    const std::string next = nextLogPath(logPath);
    platform::renameReplacing(next, logPath);
    platform::syncFolderOf(logPath);
    step(afterStep, RollStep::TableReplaced);
    platform::renameReplacing(memoOf(next), memoOf(logPath));
    platform::syncFolderOf(logPath);
    step(afterStep, RollStep::MemoReplaced);
}

// What an older version's roll-over, which wrote no plan, left; and the last renames of one.
void finishWithoutPlan(const std::string& logPath) {
    const std::string next = nextLogPath(logPath);
    const std::string nextMemo = memoOf(next);
    if (platform::exists(next)) {
        // Killed before the new log took the old one's place: the old log is whole, and the
        // next append rolls it over again.
        platform::removeFile(next);
        platform::removeFile(nextMemo);
        return;
    }
    if (!platform::exists(nextMemo))
        return;
    // Killed between the two renames: log.dbf is the new table, with the old memo file. Records
    // appended since then keep their memos in that file, so it stays.
    if (dbase::Table(logPath, dbase::Access::Shared).recordCount() == 0) {
        platform::renameReplacing(nextMemo, memoOf(logPath));
        platform::syncFolderOf(logPath);
    } else {
        platform::removeFile(nextMemo);
    }
}

// Takes back what a roll-over did before the new log took log.dbf's place, leaving the old log,
// which is whole, to be rolled over again. Only an archive that the roll-over made is removed:
// records it added to an existing one stay there, and are in the log as well.
void undo(const std::string& logPath, const Plan& plan) {
    const std::string next = nextLogPath(logPath);
    platform::removeFile(next);
    platform::removeFile(memoOf(next));
    if (plan.newArchive) {
        const std::string archive = archivePath(logPath, plan.month);
        // The table first, so that no archive is ever listed without its memo.
        if (!platform::removeFile(archive))
            throw Error("Cannot delete " + archive +
                        ", which an unfinished start of a new log made");
        platform::removeFile(memoOf(archive));
    }
}

// Ends the roll-over that the plan beside the log describes: finishes it when the archive has the
// records and goOn allows it, else takes it back. The caller holds the lock and has no file of the
// log open.
void settle(const std::string& logPath, bool goOn) {
    const Plan plan = readPlan(logPath);
    const bool done = archived(logPath, plan);
    if (platform::exists(nextLogPath(logPath))) {
        // log.dbf is still the old log. Records written to it since stop it from being dropped.
        const bool unchanged =
            dbase::Table(logPath, dbase::Access::Shared).recordCount() == plan.logRecords;
        if (done && unchanged && goOn) {
            try {
                replaceLog(logPath, {});
            } catch (const Error&) {
                if (platform::exists(nextLogPath(logPath))) { // log.dbf could not be replaced
                    undo(logPath, plan);
                    platform::removeFile(planPath(logPath));
                }
                throw;
            }
        } else {
            undo(logPath, plan);
        }
    } else if (done) {
        finishWithoutPlan(logPath); // between the two renames, or after both
    } else {
        undo(logPath, plan); // before the new log was complete
    }
    platform::removeFile(planPath(logPath));
    platform::syncFolderOf(logPath);
}

} // namespace

bool isMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-' || !isDigits(text.substr(0, 4)) ||
        !isDigits(text.substr(5)))
        return false;
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    return month >= 1 && month <= 12;
}

std::optional<std::string> monthOf(std::string_view logTime) {
    if (logTime.size() < 7 || !isMonth(logTime.substr(0, 7)))
        return std::nullopt;
    return std::string(logTime.substr(0, 7));
}

std::string archivePath(const std::string& logPath, const std::string& month) {
    return platform::fileBeside(logPath, std::string(kPrefix) + month + std::string(kTableSuffix));
}

std::vector<std::string> archivedMonths(const std::string& logPath) {
    std::vector<std::string> months;
    for (const std::string& name : platform::folderEntries(platform::folderOf(logPath))) {
        const std::size_t length = kPrefix.size() + 7 + kTableSuffix.size();
        if (name.size() != length || !name.starts_with(kPrefix) || !name.ends_with(kTableSuffix))
            continue;
        const std::string month = name.substr(kPrefix.size(), 7);
        if (isMonth(month))
            months.push_back(month);
    }
    std::sort(months.begin(), months.end());
    return months;
}

int monthsKept(const SettingsFile& settings) {
    const std::string text = readOption(settings, option::logMonths);
    const std::string_view value = trimmed(text, kSpaceAndTab);
    int months = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), months);
    if (error != std::errc() || end != value.data() + value.size() || months < 0 || months > 9999)
        throw Error(std::string(option::logMonths.name) + " is \"" + text +
                    "\"; it must be a number of months from 0 to 9999");
    return months;
}

std::string lockPath(const std::string& logPath) {
    return platform::fileBeside(logPath, "log.lock");
}

platform::File openLock(const std::string& logPath) {
    const std::string path = lockPath(logPath);
    const bool made = !platform::exists(path);
    platform::File lock(path, platform::File::Mode::OpenOrCreate, 0660);
    if (made)
        lock.takePermissionsOf(logPath); // the umask may have taken the group's share
    return lock;
}

void rollOver(const std::string& logPath, const std::string& month, int kept,
              const RollStepHook& afterStep) {
    const std::string archive = archivePath(logPath, month);
    writePlan(logPath, planFor(logPath, month));
    step(afterStep, RollStep::Begun);
    try {
        makeNextLog(logPath);
        step(afterStep, RollStep::NewLogMade);
        addToArchive(logPath, archive);
        step(afterStep, RollStep::ArchiveWritten);
        replaceLog(logPath, afterStep);
    } catch (const Error&) {
        try {
            settle(logPath, false);
        } catch (const Error&) {
            // The log in place is whole; the next append tries again.
        }
        throw;
    }
    platform::removeFile(planPath(logPath));
    platform::syncFolderOf(logPath);
    prune(logPath, kept);
}

bool interrupted(const std::string& logPath) {
    const std::string next = nextLogPath(logPath);
    return platform::exists(planPath(logPath)) || platform::exists(next) ||
           dbase::MemoFile::existsFor(next, dbase::Format::DBase4);
}

void finishInterrupted(const std::string& logPath) {
    if (platform::exists(planPath(logPath)))
        settle(logPath, true);
    else
        finishWithoutPlan(logPath);
}

void prune(const std::string& logPath, int kept) {
    const std::vector<std::string> months = archivedMonths(logPath);
    if (kept < 0 || months.size() <= std::size_t(kept))
        return;
    for (std::size_t i = 0; i + kept < months.size(); ++i) {
        const std::string archive = archivePath(logPath, months[i]);
        // The table first, so that no archive is ever listed without its memo.
        if (!platform::removeFile(archive))
            throw Error("Cannot delete the old log archive " + archive);
        platform::removeFile(memoOf(archive));
    }
}

} // namespace quillory::log_archives
