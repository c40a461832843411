#pragma once

#include "log/LogSearch.h"

#include <string>

namespace quillory {

// The line under the report's title that says which records it holds, for example
// `Filter: text "doejo", failures only, days 2024-05-01 to 2024-05-31`; empty when it holds the
// whole log.
std::string logFilterLine(const LogFilter& filter);

} // namespace quillory
