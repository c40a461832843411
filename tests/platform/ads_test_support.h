/*
 * Helpers for the ADS table tests: whole-file byte reads and writes, a writeTable that builds a
 * table from rows through AdtWriter, and short constructors for text and timestamp values.
 * writeTable appends every row in order and then calls finish on the writer.
 */
#pragma once

#include "platform/ads/AdtWriter.h"
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillory::ads::test {

using quillory::test::TempFolder;

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void writeTable(const std::string& path, const std::vector<FieldSpec>& fields,
                       const std::vector<std::vector<Value>>& rows,
                       const std::vector<bool>& deleted = {}) {
    AdtWriter writer(path, fields);
    for (std::size_t i = 0; i < rows.size(); ++i)
        writer.append(rows[i], i < deleted.size() && deleted[i]);
    writer.finish();
}

inline Value text(std::string s) {
    return Value::ofText(std::move(s));
}
inline Value stamp(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return Value::ofTimestamp({y, mo, d, h, mi, s, ms});
}

} // namespace quillory::ads::test
