/*
 * Decodes a log value for display and turns each line-break form into a single LF.
 */
#include "report/LogText.h"

#include "core/Windows1252.h"

namespace quillory {

QString logDisplayText(const std::string& bytes) {
    QString text = QString::fromStdString(windows1252ToUtf8ForDisplay(bytes));
    // CR LF goes first; otherwise each pair would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace quillory
