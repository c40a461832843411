#pragma once

// The records of the tests where several writers share a dBASE table: record n's values follow
// from n alone, so a reader can tell a whole record from a torn or mixed one.

#include "dbase_TestFiles.h"

#include "platform/dbase/LocalTables.h"
#include "platform/dbase/Table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillory::dbase::test {

inline std::string newTable(const TempFolder& folder, Format format) {
    const std::string path = folder.file(format == Format::DBase4 ? "log.dbf" : "sent.dbf");
    format == Format::DBase4 ? createLogTable(path) : createSentDataTable(path);
    return path;
}

// Record n of a test table; its memo is mostly short, sometimes empty, now and then 70,000 bytes.
inline std::vector<std::string> recordFor(Format format, std::uint32_t n) {
    const std::size_t size = n % 9 == 0 ? 0 : n % 40 == 1 ? 70000 : n * 37 % 3000;
    const std::string memo = memoBytes(size, n);
    const std::string key = "R" + std::to_string(n);
    if (format == Format::DBase4)
        return {"TCP",
                key,
                "10.0.0.1:" + std::to_string(n),
                memo,
                "result " + key,
                "2024-05-06 07:08:09"};
    return {key, memo};
}

inline int keyField(Format format) {
    return format == Format::DBase4 ? 1 : 0;
}

// The record's number as its key gives it, which says what its other values must be.
inline std::uint32_t numberInKey(Format format, const Record& record) {
    return static_cast<std::uint32_t>(std::stoul(record.values[keyField(format)].substr(1)));
}

} // namespace quillory::dbase::test
