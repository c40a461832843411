#pragma once

#include "core/LocalDateTime.h"

#include <string>

class QWidget;

namespace quillory {

class ErrorReport;
class TransferLogRows;

// Shows the log report in a maximized print preview, from which the user prints it to the
// default printer or saves it as a PDF file. Laying out a long log shows its progress and can be
// cancelled. A failure to paint is reported through errors. filterLine: LogReport's.
void previewLogReport(TransferLogRows& rows, LocalDateTime producedAt, ErrorReport& errors,
                      QWidget* parent, const std::string& filterLine = {});

} // namespace quillory
