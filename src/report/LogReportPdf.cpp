/*
 * Writes the report through a QPdfWriter into a QSaveFile. The save is committed only after the
 * writer's scope has closed and painting has finished. When progress stops the work, the save is
 * cancelled instead, so any file already at path stays as it was.
 */
#include "report/LogReportPdf.h"

#include "core/Error.h"

#include <QFile>
#include <QPdfWriter>
#include <QSaveFile>

namespace quillory {

bool writeLogReportPdf(TransferLogRows& rows, const std::string& path, LocalDateTime producedAt,
                       const LogReport::Progress& progress) {
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::WriteOnly))
        throw Error("Cannot write " + path + ": " + file.errorString().toStdString());
    bool finished = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QString::fromUtf8(LogReport::jobName));
        pdf.setCreator(QStringLiteral("Quillory"));
        LogReport::setUpPage(pdf);
        // The report is made without a filter line, so nothing stands under the date.
        finished = LogReport(rows, producedAt).paint(pdf, progress);
    } // the writer finishes the file when it goes
    if (!finished) {
        file.cancelWriting();
        return false;
    }
    // A commit can still fail after painting succeeded, and that failure throws, as opening does.
    if (!file.commit())
        throw Error("Cannot write " + path + ": " + file.errorString().toStdString());
    return true;
}

} // namespace quillory
