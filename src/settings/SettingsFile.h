#pragma once

#include "core/LocalDateTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// The program's INI settings file. Every call sees the file as it is at that moment, so several
// objects and programs on one file see each other's writes at once. A read may answer from a copy
// kept from an earlier read, but only while one stat shows the file unchanged (device, inode,
// size, modification and change times) and only when the file was at least two seconds old when
// the copy was read (within a SettingsReadBatch the stat is made at most every 50 ms). A write
// changes only the written key's line; every other line stays byte for byte. Thread-safe.
class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    const std::string& path() const { return path_; }

    // The value (surrounding blanks removed, cut to 2047 characters), or def when the key, the
    // section or the file is absent. Section and key names ignore letter case.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // Throws quillory::Error("Unable to write to <path>") when the file cannot be written, and
    // Error without touching the file when the value holds a line break (CR or LF).
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // The value read as a date-time (see parseSettingsDateTime); def when absent, zero when the
    // text cannot be read.
    LocalDateTime readDateTime(std::string_view section, std::string_view key,
                               LocalDateTime def) const;
    void writeDateTime(std::string_view section, std::string_view key, LocalDateTime value);

private:
    std::string path_;
};

// Work that reads the settings before every message (a cycle, a batch of queries) makes one for
// its length. While it lives, reads on the thread that made it trust a kept copy confirmed less
// than 50 ms before, without a stat: a change made by another program is seen within 50 ms, one
// made through any SettingsFile of this program at once. After the 50 ms a file younger than two
// seconds is read again whole, as outside a batch. Batches may nest; the outermost one counts.
class SettingsReadBatch {
public:
    SettingsReadBatch();
    ~SettingsReadBatch();
    SettingsReadBatch(const SettingsReadBatch&) = delete;
    SettingsReadBatch& operator=(const SettingsReadBatch&) = delete;

private:
    bool outermost_;
};

// Tests move the clocks that kept copies age by instead of waiting: a file's age is judged by the
// system clock plus fileAge, a batch's copies by the steady clock plus batchAge.
struct SettingsClocksAhead {
    std::chrono::nanoseconds fileAge{};
    std::chrono::nanoseconds batchAge{};
};
void setSettingsClocksAhead(SettingsClocksAhead ahead);

// "yyyy-mm-dd hh:nn:ss", or "yyyy-mm-dd" alone at midnight (so zero is "1899-12-30");
// milliseconds are dropped. Throws Error for a value that is not a real date and time.
std::string formatSettingsDateTime(LocalDateTime value);
// Reads what formatSettingsDateTime writes, and the US short-date / long-time form written on a
// Windows workstation ("10/18/2011 3:30:45 PM", or the date alone). Nothing when unreadable.
std::optional<LocalDateTime> parseSettingsDateTime(std::string_view text);

} // namespace quillory
