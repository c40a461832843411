#pragma once

#include "log/TransferLogRows.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

class QFrame;
class QPushButton;
class QTableView;

namespace quillory {

class DbfTransferLog;
class ErrorReport;
class LogTableModel;

// "Quillory Log": the transfer log in a read-only grid, oldest record first, with Close and
// Print. A double click shows the current row's request in full; Print shows the report in a
// preview, from which it goes to the printer or into a PDF file. The window reads the log
// through a table object of its own, opened shared, so the channels go on writing; what they
// write meanwhile shows the next time the window opens.
class LogViewerWindow : public QDialog {
public:
    // A log that cannot be opened is reported through errors, and the window opens empty.
    LogViewerWindow(const std::string& logPath, ErrorReport& errors, QWidget* parent = nullptr);
    ~LogViewerWindow() override;

    QTableView* grid() const { return grid_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* printButton() const { return print_; }
    QFrame* gridPanel() const { return gridPanel_; }
    QFrame* buttonPanel() const { return buttonPanel_; }

    // The request viewer for a row, modal.
    void showRequest(int row);
    // The report in a maximized print preview.
    void printReport();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLog(const std::string& logPath);
    void buildGrid();
    void buildButtons();

    ErrorReport& errors_;
    std::unique_ptr<DbfTransferLog> log_;
    TransferLogRows rows_;
    LogTableModel* model_ = nullptr;
    QFrame* gridPanel_;
    QFrame* buttonPanel_;
    QTableView* grid_;
    QPushButton* close_;
    QPushButton* print_;
    QTimer restoreSize_; // after a resize the window system has not followed with a new state
};

// Logging > View, once LogCommands::viewLog() lets it: shows the viewer for the log at logPath
// and returns when the user closes it.
void showLogViewer(const std::string& logPath, ErrorReport& errors, QWidget* parent = nullptr);

} // namespace quillory
