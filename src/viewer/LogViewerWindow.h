#pragma once

#include "log/LogSearch.h"
#include "log/TransferLogRows.h"

#include <QDialog>
#include <future>
#include <memory>
#include <string>

class QComboBox;
class QHBoxLayout;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quillory {

class DayBox;
class DbfTransferLog;
class ErrorReport;
class LogTableModel;

// "Quillory Log": the transfer log in a read-only grid, oldest record first, with Close and
// Print. A double click shows the current row's request in full; Print shows the report in a
// preview, from which it goes to the printer or into a PDF file. The window reads the log
// through a table object of its own, opened shared, so the channels go on writing; what they
// write meanwhile shows the next time the window opens.
//
// Beside the buttons: a search box (chart number, request or result), the choice of all rows,
// failures or successes, a range of days of LOGTIME (From, To), and the month: the log in place
// or one of its monthly archives. Print prints the rows shown and says which filter chose them.
// The window keeps its size: its border is not for dragging.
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
    QLineEdit* searchBox() const { return searchBox_; }
    QComboBox* outcomeBox() const { return outcomeBox_; }
    DayBox* fromBox() const { return fromBox_; }
    DayBox* toBox() const { return toBox_; }
    QComboBox* monthBox() const { return monthBox_; }
    // The rows the grid shows and Print prints.
    TransferLogRows& shownRows() { return rows_; }

    // The request viewer for a row, modal.
    void showRequest(int row);
    // The report in a maximized print preview.
    void printReport();
    // The filter the boxes beside the buttons make.
    LogFilter filterChosen() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openLog(const std::string& logPath);
    void buildGrid();
    void setColumnWidths();
    void buildButtons();
    void buildFilters(QHBoxLayout& layout);
    void applyFilter();
    void showMonth(int index);

    ErrorReport& errors_;
    std::string logPath_; // the log in place; the month box may show an archive instead
    std::unique_ptr<DbfTransferLog> log_;
    TransferLogRows allRows_;
    // Reading the searchable text of every record takes a second on a large log: it starts in the
    // background when a log is opened, and the first filter waits for what is left of it.
    std::future<std::unique_ptr<LogSearch>> pendingSearch_;
    std::unique_ptr<LogSearch> search_;
    TransferLogRows rows_; // what the grid shows
    LogTableModel* model_ = nullptr;
    QFrame* gridPanel_;
    QFrame* buttonPanel_;
    QTableView* grid_;
    QPushButton* close_;
    QPushButton* print_;
    QLineEdit* searchBox_ = nullptr;
    QComboBox* outcomeBox_ = nullptr;
    DayBox* fromBox_ = nullptr;
    DayBox* toBox_ = nullptr;
    QComboBox* monthBox_ = nullptr;
};

// Logging > View, once LogCommands::viewLog() lets it: shows the viewer for the log at logPath
// and returns when the user closes it.
void showLogViewer(const std::string& logPath, ErrorReport& errors, QWidget* parent = nullptr);

} // namespace quillory
