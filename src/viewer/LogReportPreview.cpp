/*
 * Builds a print preview of the transfer-log report. The preview's paint request lays out a
 * LogReport onto whatever printer the preview passes in. While it does, a progress dialog tracks
 * the work and can cancel it.
 */
#include "viewer/LogReportPreview.h"

#include "log/TransferLogRows.h"
#include "report/LogReport.h"
#include "shell/ModalDialog.h"
#include "ui/ErrorReport.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <exception>

namespace quillory {

void previewLogReport(TransferLogRows& rows, LocalDateTime producedAt, ErrorReport& errors,
                      QWidget* parent, const std::string& filterLine) {
    QPrinter printer(QPrinter::HighResolution); // the default printer
    printer.setDocName(QString::fromUtf8(LogReport::jobName));
    LogReport::setUpPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QString::fromUtf8(LogReport::title));
    // The lambda captures rows, producedAt, filterLine and errors by reference. This works because
    // the preview runs and finishes inside this function.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        QProgressDialog progress(QStringLiteral("Preparing the report..."),
                                 QStringLiteral("Cancel"), 0, 100, &preview);
        progress.setWindowModality(Qt::WindowModal);
        // A layout that finishes within half a second never shows the progress box.
        progress.setMinimumDuration(500);
        try {
            LogReport(rows, producedAt, filterLine)
                .paint(*target, [&progress](std::size_t done, std::size_t total) {
                    // Converts progress to a percentage: 250 of 1000 records gives 25. The max
                    // with 1 avoids dividing by zero when the total is 0. Returning false after
                    // Cancel tells paint to stop.
                    progress.setValue(int(100 * done / std::max<std::size_t>(total, 1)));
                    return !progress.wasCanceled();
                });
        } catch (const std::exception& e) {
            // The error goes to the error box instead of leaving the Qt signal handler. The
            // preview then shows whatever was painted.
            errors.showError(e.what());
        }
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    execModal(preview);
}

} // namespace quillory
