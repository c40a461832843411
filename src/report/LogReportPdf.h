#pragma once

#include "report/LogReport.h"

#include <string>

namespace quillory {

// Writes the log report as a PDF file at path, replacing a file of that name only once the new
// one is complete. Throws quillory::Error when it cannot be written; false when progress stopped
// it (nothing is then written).
bool writeLogReportPdf(TransferLogRows& rows, const std::string& path, LocalDateTime producedAt,
                       const LogReport::Progress& progress = {});

} // namespace quillory
