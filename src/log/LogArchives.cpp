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
#include "settings/Options.h"

#include <algorithm>
#include <charconv>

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
    // The memo first: an archive counts once its table is there, and a table needs its memo.
    copyFile(memoOf(logPath), memoOf(archive));
    copyFile(logPath, archive);
    step(afterStep, RollStep::ArchiveWritten);

    const std::string next = nextLogPath(logPath);
    platform::removeFile(next);
    platform::removeFile(memoOf(next));
    dbase::createTable(next, dbase::Format::DBase4, dbase::logTableFields());
    // The group that shares the log (the tray program's users, the service) must write the new
    // one too.
    platform::File(memoOf(next), platform::File::Mode::ReadWrite)
        .takePermissionsOf(memoOf(logPath));
    platform::File(next, platform::File::Mode::ReadWrite).takePermissionsOf(logPath);
    step(afterStep, RollStep::NewLogMade);

    // The empty table goes first: it uses no memo block, so it is whole with the old memo file
    // as well as with the new one.
    platform::renameReplacing(next, logPath);
    platform::syncFolderOf(logPath);
    step(afterStep, RollStep::TableReplaced);
    platform::renameReplacing(memoOf(next), memoOf(logPath));
    platform::syncFolderOf(logPath);
    step(afterStep, RollStep::MemoReplaced);

    prune(logPath, kept);
}

bool interrupted(const std::string& logPath) {
    const std::string next = nextLogPath(logPath);
    return platform::exists(next) || dbase::MemoFile::existsFor(next, dbase::Format::DBase4);
}

void finishInterrupted(const std::string& logPath) {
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
