#include "practice/ControlIdMark.h"

#include "core/Error.h"
#include "platform/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quillory {

namespace {

using platform::File;

constexpr std::size_t kDigits = 17;
// Far beyond the data: on Windows a locked byte cannot be read through another handle.
constexpr std::uint64_t kLockByte = 0x7FFFFFFF00000000ull;
// Members of the folder's group (other accounts of the practice) reserve IDs too.
constexpr unsigned kPermissions = 0660;

File openMark(const std::string& path) {
    try {
        File file(path, File::Mode::CreateNew, kPermissions);
        file.setPermissions(kPermissions); // the umask may have taken the group's share
        return file;
    } catch (const platform::FileError& e) {
        if (e.cause() != platform::FileError::Cause::Exists)
            throw;
    }
    return File(path, File::Mode::ReadWrite);
}

class ByteLock {
public:
    explicit ByteLock(const File& file) : file_(file) {
        file.lock(kLockByte, platform::LockKind::Write);
    }
    // Windows drops the locks of a closed handle only some time later.
    ~ByteLock() { file_.unlock(kLockByte); }
    ByteLock(const ByteLock&) = delete;
    ByteLock& operator=(const ByteLock&) = delete;

private:
    const File& file_;
};

LocalDateTime plusMilliseconds(const LocalDateTime& t, int ms) {
    using namespace std::chrono;
    const sys_days day =
        year_month_day(year(t.year), month(unsigned(t.month)), std::chrono::day(unsigned(t.day)));
    const sys_time<milliseconds> point =
        day + hours(t.hour) + minutes(t.minute) + seconds(t.second) + milliseconds(t.msec + ms);
    const sys_days newDay = floor<days>(point);
    const year_month_day date(newDay);
    const hh_mm_ss time(point - newDay);
    return {int(date.year()),
            int(unsigned(date.month())),
            int(unsigned(date.day())),
            int(time.hours().count()),
            int(time.minutes().count()),
            int(time.seconds().count()),
            int(time.subseconds().count())};
}

} // namespace

ControlIdMark::Block ControlIdMark::reserve(const LocalDateTime& from, int count) {
    File file = openMark(path_);
    const ByteLock lock(file);
    char bytes[kDigits + 2];
    const std::size_t size = file.readSome(0, bytes, sizeof bytes);
    LocalDateTime first = from;
    if (size > 0) { // a new file is empty
        const std::optional<LocalDateTime> mark = parse(std::string_view(bytes, size));
        if (!mark)
            throw Error(path_ + ": not a control ID mark (17 digits yyyymmddhhnnsszzz and a line "
                                "end); the IDs handed out last are unknown");
        first = std::max(first, mark->plusOneMillisecond());
    }
    // No sync: the system's page cache outlives a crash of this process, and a restart of the
    // system takes longer than the second of IDs that a block covers at most.
    const LocalDateTime last = plusMilliseconds(first, count - 1);
    if (last.year > 9999)
        throw Error(path_ + ": the next control ID would fall after the year 9999, and MSH-10 "
                            "holds only 17 digits (yyyymmddhhnnsszzz); set the system clock "
                            "right, then delete the file");
    file.write(0, format(last) + "\n");
    return {first, last};
}

std::string ControlIdMark::format(const LocalDateTime& id) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", id.year, id.month, id.day,
                  id.hour, id.minute, id.second, id.msec);
    return text;
}

std::optional<LocalDateTime> ControlIdMark::parse(std::string_view text) {
    if (text.size() == kDigits + 1 && text.back() == '\n')
        text.remove_suffix(1);
    if (text.size() != kDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (const char c : text.substr(at, length))
            n = n * 10 + (c - '0');
        return n;
    };
    const LocalDateTime id{number(0, 4),  number(4, 2),  number(6, 2), number(8, 2),
                           number(10, 2), number(12, 2), number(14, 3)};
    if (!id.isValid())
        return std::nullopt;
    return id;
}

} // namespace quillory
