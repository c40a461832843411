#pragma once

#include "core/LocalDateTime.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// The high-water mark of the message control IDs that every process using one set of tables has
// reserved: a small file beside the tables holding the last reserved ID as 17 digits
// (yyyymmddhhnnsszzz) and a line end, so that an administrator can read it. Reservations take a
// lock on the file, so two processes never reserve the same IDs. Failures throw quillory::Error
// naming the file; a mark that is not 17 digits is refused, never guessed at.
class ControlIdMark {
public:
    explicit ControlIdMark(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    struct Block {
        LocalDateTime first, last;
    };
    // Reserves count IDs, one millisecond apart, from the later of from and the millisecond after
    // the mark, and moves the mark to the last of them. A missing file is created, readable and
    // writable by its group too. IDs past the year 9999 are refused: they do not fit 17 digits.
    Block reserve(const LocalDateTime& from, int count);

    static std::string format(const LocalDateTime& id);
    // The ID that text holds as the file stores it; nothing for anything else.
    static std::optional<LocalDateTime> parse(std::string_view text);

private:
    std::string path_;
};

} // namespace quillory
