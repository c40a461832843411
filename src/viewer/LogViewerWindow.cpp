/*
 * Implements the log viewer dialog. openLog() fills allRows_, starts a background LogSearch over a
 * copy of those rows, and reports a log that cannot be opened. The model reads rows_ by reference,
 * so showRows() replaces what both the grid and Print use. The filter boxes call applyFilter(),
 * which shows all rows unchanged or waits once for the search and then shows the matching subset.
 * Changing the month closes the current log and opens another, in an order that keeps anything
 * from reading the closed log.
 */
#include "viewer/LogViewerWindow.h"

#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "platform/time/SystemClock.h"
#include "report/LogFilterLine.h"
#include "shell/ModalDialog.h"
#include "shell/ScreenCentre.h"
#include "ui/ErrorReport.h"
#include "viewer/DayBox.h"
#include "viewer/LogReportPreview.h"
#include "viewer/LogTableModel.h"
#include "viewer/LogViewerLayout.h"
#include "viewer/RequestViewerDialog.h"
#include "viewer/WrappedTextDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace quillory {

namespace {

constexpr int linesPerRow = 3; // the grid's rows are all one height, so 100,000 scroll smoothly

QFrame* panel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

} // namespace

LogViewerWindow::LogViewerWindow(const std::string& logPath, ErrorReport& errors, QWidget* parent)
    : QDialog(parent), errors_(errors), logPath_(logPath), gridPanel_(panel(this)),
      buttonPanel_(panel(this)), grid_(new QTableView(gridPanel_)),
      close_(new QPushButton(QStringLiteral("&Close"))),
      print_(new QPushButton(QStringLiteral("&Print"))) {
    setWindowTitle(QStringLiteral("Quillory Log"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // The log must be open first: rows_ copies allRows_, the model picks the Time column from the
    // rows, and buildFilters() enables the day boxes from allRows_.
    openLog(logPath);
    rows_ = allRows_;
    buildGrid();
    buildButtons();
    // A window manager offers no resize for a window whose smallest and largest sizes agree.
    setFixedSize(kLogViewerSize);
    centreOnScreen(*this);
}

LogViewerWindow::~LogViewerWindow() {
    grid_->setModel(nullptr); // the model reads rows_, which go before the grid does
}

void LogViewerWindow::openLog(const std::string& logPath) {
    if (pendingSearch_.valid())
        pendingSearch_.wait(); // it reads the log about to be closed
    pendingSearch_ = {};
    search_.reset();
    allRows_ = TransferLogRows();
    try {
        // allRows_ was emptied first, so no rows from the old log remain when this replaces it.
        log_ = std::make_unique<DbfTransferLog>(logPath);
        allRows_ = TransferLogRows(*log_);
    } catch (const std::exception& e) {
        // After a failure the window carries on with no rows, and the search is still built over
        // them.
        log_.reset();
        errors_.showError(e.what());
    }
    // A copy of its own: the grid's reads go through allRows_'s cache on this thread.
    pendingSearch_ = std::async(std::launch::async, [rows = allRows_]() mutable {
        return std::make_unique<LogSearch>(rows);
    });
}

void LogViewerWindow::buildGrid() {
    // The model holds rows_ by reference, not a copy.
    model_ = new LogTableModel(rows_, this);
    grid_->setModel(model_);
    grid_->setItemDelegate(new WrappedTextDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(true);
    grid_->setWordWrap(true);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Catches double clicks in the grid; see eventFilter().
    grid_->viewport()->installEventFilter(this);

    QHeaderView* titles = grid_->horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // Columns keep the widths setColumnWidths() gives them, and a horizontal scroll bar appears
    // when they are wider than the grid.
    titles->setStretchLastSection(false);
    titles->setHighlightSections(false);
    setColumnWidths();

    const QFontMetrics metrics(grid_->font());
    QHeaderView* indicator = grid_->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    // Every row holds three lines plus 6 pixels: a 13-pixel line spacing gives 45-pixel rows.
    indicator->setDefaultSectionSize(metrics.lineSpacing() * linesPerRow + 6);
    indicator->setDefaultAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(gridPanel_);
    const int bevel = gridPanel_->frameWidth();
    layout->setContentsMargins(bevel, bevel, bevel, bevel);
    layout->addWidget(grid_);
}

void LogViewerWindow::setColumnWidths() {
    const QFontMetrics metrics(grid_->font());
    const QFontMetrics titleMetrics(grid_->horizontalHeader()->font());
    // A character is as wide as an "x", as Windows measures a font's average character; the
    // average of all its characters would widen the port columns until Result no longer shows.
    const int character = metrics.horizontalAdvance(QLatin1Char('x'));
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Never narrower than the title: a font wider than the one the widths were made for
        // would cut "Transport Type".
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        // Digits are wider than the average character: the time is measured as it shows, with
        // room for the cell's margins.
        const std::optional<QString> sample = model_->widestText(column);
        // For example, with an "x" 5 pixels wide, Transport Type is 60 + 8 = 68, unless its title
        // measures 70 + 12 = 82, which then wins. Time is its sample's width plus 10, plus 8.
        const int text = sample ? metrics.horizontalAdvance(*sample) + 10
                                : character * model_->widthInCharacters(column);
        grid_->setColumnWidth(column,
                              std::max(text + 8, titleMetrics.horizontalAdvance(title) + 12));
    }
}

void LogViewerWindow::buildButtons() {
    auto* layout = new QHBoxLayout(buttonPanel_);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(6);
    buildFilters(*layout);
    layout->addStretch();
    for (QPushButton* button : {print_, close_}) {
        button->setFixedSize(75, 25);
        // Neither button becomes the one Enter presses while a filter box has focus.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(print_, &QPushButton::clicked, this, &LogViewerWindow::printReport);
}

void LogViewerWindow::buildFilters(QHBoxLayout& layout) {
    searchBox_ = new QLineEdit;
    searchBox_->setPlaceholderText(QStringLiteral("Chart, request, result"));
    searchBox_->setClearButtonEnabled(true);
    searchBox_->setFixedWidth(150);
    outcomeBox_ = new QComboBox;
    outcomeBox_->addItems(
        {QStringLiteral("All"), QStringLiteral("Failures"), QStringLiteral("Successes")});
    fromBox_ = new DayBox(QStringLiteral("First day shown, as yyyy-mm-dd (LOGTIME); empty: any"));
    toBox_ = new DayBox(QStringLiteral("Last day shown, as yyyy-mm-dd (LOGTIME); empty: any"));
    monthBox_ = new QComboBox;
    monthBox_->addItem(QStringLiteral("This month"));
    const std::vector<std::string> months = log_archives::archivedMonths(logPath_);
    // Item 0 stays "This month" (the log in place). Each archive month follows, in the reverse of
    // archivedMonths' order.
    for (auto month = months.rbegin(); month != months.rend(); ++month)
        monthBox_->addItem(QString::fromStdString(*month));
    monthBox_->setToolTip(QStringLiteral("The log in place, or a month's archive"));
    auto* from = new QLabel(QStringLiteral("From"));
    auto* to = new QLabel(QStringLiteral("To"));
    from->setBuddy(fromBox_->textBox());
    to->setBuddy(toBox_->textBox());
    for (QWidget* box : std::initializer_list<QWidget*>{searchBox_, outcomeBox_, from, fromBox_, to,
                                                        toBox_, monthBox_})
        layout.addWidget(box);
    // Without LOGTIME there is no day to filter by, so the day boxes are disabled.
    const bool timed = allRows_.hasLogTime();
    fromBox_->setEnabled(timed);
    toBox_->setEnabled(timed);

    connect(searchBox_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(outcomeBox_, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    fromBox_->onChanged([this] { applyFilter(); });
    toBox_->onChanged([this] { applyFilter(); });
    connect(monthBox_, &QComboBox::currentIndexChanged, this, [this](int i) { showMonth(i); });
}

LogFilter LogViewerWindow::filterChosen() const {
    LogFilter filter;
    filter.text = searchBox_->text().toStdString();
    // The box's item order (All, Failures, Successes) must match the order of LogFilter::Outcome's
    // values.
    filter.outcome = static_cast<LogFilter::Outcome>(outcomeBox_->currentIndex());
    filter.fromDay = fromBox_->day();
    filter.toDay = toBox_->day();
    return filter;
}

void LogViewerWindow::applyFilter() {
    const LogFilter filter = filterChosen();
    // With no filter set, the grid shows every row without waiting for the search.
    if (filter == LogFilter{}) {
        model_->showRows(allRows_);
        return;
    }
    if (!search_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The first filter blocks, under a wait cursor, until the background search is built. A
        // future gives its result only once, so search_ keeps it for later filters.
        search_ = pendingSearch_.get();
        QApplication::restoreOverrideCursor();
    }
    // The matching records become a subset of allRows_, which the model then shows.
    model_->showRows(allRows_.subset(search_->matching(filter)));
}

void LogViewerWindow::showMonth(int index) {
    // Index 0, or -1 when no item is current, means the log in place. Any other index names an
    // archive month by its item text.
    const std::string path =
        index <= 0 ? logPath_
                   : log_archives::archivePath(logPath_, monthBox_->itemText(index).toStdString());
    model_->showRows(TransferLogRows()); // nothing reads the old log once it is closed
    openLog(path);
    // The new log may have LOGTIME where the old one had none, or the reverse.
    fromBox_->setEnabled(allRows_.hasLogTime());
    toBox_->setEnabled(allRows_.hasLogTime());
    // Applies the current filter to the new log, which waits for its new search if a filter is
    // set.
    applyFilter();
    // The Time column may have appeared or gone with the new log.
    setColumnWidths();
}

void LogViewerWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const LogViewerPanels panels = logViewerPanels(size());
    gridPanel_->setGeometry(panels.grid);
    buttonPanel_->setGeometry(panels.buttons);
}

bool LogViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    // Anywhere in the grid, as the current row is what the user picked.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex current = grid_->currentIndex();
        if (current.isValid())
            showRequest(current.row());
        // Every double click in the viewport is consumed, even one below the last row.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LogViewerWindow::showRequest(int row) {
    RequestViewerDialog viewer(model_->request(row), this);
    execModal(viewer);
}

void LogViewerWindow::printReport() {
    // Prints the rows the grid shows, headed by a line describing the current filter, and stamped
    // with the system clock's time.
    previewLogReport(rows_, platform::SystemClock().now(), errors_, this,
                     logFilterLine(filterChosen()));
}

void showLogViewer(const std::string& logPath, ErrorReport& errors, QWidget* parent) {
    // Returns only once the user closes the window.
    LogViewerWindow window(logPath, errors, parent);
    execModal(window);
}

} // namespace quillory
