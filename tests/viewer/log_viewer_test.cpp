/*
 * Tests of the log viewer window: its read-only grid and column widths, the text, outcome and day
 * filters, the archive month box, the request viewer opened by a double click, the fixed layout
 * and size, and the View and Print commands. Each test writes a DBF log into its own temporary
 * folder through the fixture. It then builds a LogViewerWindow that reports errors into a
 * CollectedErrors, so tests can check both what the grid shows and that nothing was reported.
 * Column indexes assume the order Time, Transport Type, Receive Port, Response Port, Result,
 * Request when the log has a time field.
 */
#include "viewer/DayBox.h"
#include "viewer/LogViewerLayout.h"
#include "viewer/LogViewerWindow.h"
#include "viewer/RequestViewerDialog.h"
#include "viewer/ViewerTestSupport.h"

#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "report/LogFilterLine.h"
#include "report/LogReport.h"
#include "shell/WindowFonts.h"
#include "startup/LogCommands.h"
#include "support/ScriptedDialogs.h"
#include "support/TestLogs.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quillory {
namespace {

using test::CollectedErrors;

// Each test gets a fresh temporary folder, so log.dbf does not exist until a test writes it.
class LogViewerTest : public ::testing::Test {
protected:
    std::string logPath() const { return dir.path().toStdString() + "/log.dbf"; }
    // Creates the log with or without its time field, then appends the four sample records in
    // their order, which is the row order the tests expect.
    void writeLog(bool withLogTime = true) {
        test::createTestLog(logPath(), withLogTime);
        test::appendTestRecords(logPath(), test::sampleRecords());
    }
    // The grid's horizontal header labels in column order.
    static QStringList titles(const QTableView& grid) {
        QStringList list;
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            list << grid.model()->headerData(c, Qt::Horizontal).toString();
        return list;
    }

    QTemporaryDir dir;
    CollectedErrors errors;
};

TEST_F(LogViewerTest, TheGridListsTheLogReadOnlyWithTimeOnlyWhenTheLogHasIt) {
    struct Case {
        bool withLogTime;
        QStringList titles;
    };
    const QStringList five{"Transport Type", "Receive Port", "Response Port", "Result", "Request"};
    // The log without a time field shows five columns; the one with it shows Time before them.
    for (const Case& c : {Case{false, five}, Case{true, QStringList{"Time"} + five}}) {
        // The second case needs a new log, not the first one's records with more appended.
        QFile::remove(QString::fromStdString(logPath()));
        writeLog(c.withLogTime);
        LogViewerWindow window(logPath(), errors);
        const QTableView& grid = *window.grid();
        EXPECT_EQ(window.windowTitle(), "Quillory Log");
        EXPECT_EQ(titles(grid), c.titles);
        ASSERT_EQ(grid.model()->rowCount(), 4);
        // Offsets the other columns past Time: with time, Result is column 4 and Request column 5.
        const int first = c.withLogTime ? 1 : 0;
        const QAbstractItemModel& model = *grid.model();
        EXPECT_EQ(model.index(3, first + 3).data().toString(),
                  "Chart Number \"DOEJO000\" Not Found!");
        EXPECT_EQ(model.index(1, first + 1).data().toString(), "192.168.1.20:5001");
        // Row 1 is the four-segment query, shown with a line break between parts; the double-click
        // test sees the same text as five lines.
        EXPECT_EQ(model.index(1, first + 4).data().toString().count('\n'), 4); // segments
        if (c.withLogTime) {
            EXPECT_EQ(model.index(0, 0).data().toString(), "2024-05-01 09:30:00");
        }
        // Read-only is checked in both places: the model's flags and the view's edit triggers.
        EXPECT_FALSE(model.flags(model.index(0, first)) & Qt::ItemIsEditable);
        EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        // Widths follow the characters given: Result and Request alike, Transport Type narrower.
        EXPECT_EQ(grid.columnWidth(first + 3), grid.columnWidth(first + 4));
        EXPECT_LT(grid.columnWidth(first), grid.columnWidth(first + 1));
    }
    // Checked once, after both cases, because both windows report into the fixture's collector.
    EXPECT_TRUE(errors.messages.empty());
}

// The filters beside the buttons narrow the grid, and what Print prints, as they change; the
// month box reads an archive.
TEST_F(LogViewerTest, FiltersNarrowTheGridAndTheMonthBoxReadsAnArchive) {
    // Eight records: the four samples on the first day and a copy of them on the next.
    writeLog();
    std::vector<DbfTransferLog::Entry> later = test::sampleRecords();
    for (auto& e : later)
        e.logTime.replace(0, 10, "2024-05-02");
    test::appendTestRecords(logPath(), later);
    // An archive for the previous month with a single record, which the month box should list.
    const std::string archive = log_archives::archivePath(logPath(), "2024-04");
    test::createTestLog(archive, true);
    test::appendTestRecords(archive,
                            {{"Network", "", "/srv/lab/inbox", "OLDJO000",
                              "Demographics Exported Successfully", "2024-04-30 23:00:00"}});
    // This window reports into this local collector, which is the one checked at the end.
    CollectedErrors errors;
    LogViewerWindow window(logPath(), errors);
    QAbstractItemModel& model = *window.grid()->model();
    // Column 5 is Request; only its first line is kept, so a query compares by its first segment
    // and a chart export by its chart number.
    const auto requests = [&] {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.index(row, 5).data().toString().section('\n', 0, 0);
        return list;
    };
    ASSERT_EQ(model.rowCount(), 8);

    // Lower-case text finds the upper-case chart number, once on each day.
    QTest::keyClicks(window.searchBox(), "doejo");
    EXPECT_EQ(requests(), QStringList({"DOEJO000", "DOEJO000"}));
    window.searchBox()->clear();
    window.outcomeBox()->setCurrentIndex(1); // Failures
    // The failed chart is the only failure, and it appears once per day.
    EXPECT_EQ(requests(), QStringList({"DOEJO000", "DOEJO000"}));
    window.outcomeBox()->setCurrentIndex(2); // Successes
    // Eight rows less the two failures.
    EXPECT_EQ(model.rowCount(), 6);
    window.fromBox()->setDay(QDate(2024, 5, 2));
    // Successes from the second day onward: three of that day's four records.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(window.shownRows().size(), 3u); // what Print prints
    window.toBox()->setDay(QDate(2024, 5, 1));
    // A range that ends before it starts leaves the grid empty and reports nothing.
    EXPECT_EQ(model.rowCount(), 0);
    window.fromBox()->clear(); // "any"
    window.toBox()->clear();
    window.outcomeBox()->setCurrentIndex(0);
    EXPECT_EQ(model.rowCount(), 8);

    // Index 0 is the current log; each archive follows it, named by its month.
    ASSERT_EQ(window.monthBox()->count(), 2);
    EXPECT_EQ(window.monthBox()->itemText(1), "2024-04");
    window.monthBox()->setCurrentIndex(1);
    EXPECT_EQ(requests(), QStringList({"OLDJO000"}));
    QTest::keyClicks(window.searchBox(), "smija");
    EXPECT_EQ(model.rowCount(), 0); // the filter holds in the archive too
    // Going back to the current log keeps the search, which matches one export on each day.
    window.monthBox()->setCurrentIndex(0);
    EXPECT_EQ(requests(), QStringList({"SMIJA000", "SMIJA000"}));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(LogViewerTest, ALogThatCannotBeOpenedIsReportedAndTheWindowOpensEmpty) {
    // A log that does not exist gives one message naming the file, and the window still opens.
    LogViewerWindow missing(logPath(), errors);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("log.dbf"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(missing.grid()->model()->rowCount(), 0);

    test::createTestLog(logPath());
    // An empty log is no error, so the count stays at the first window's one message.
    LogViewerWindow empty(logPath(), errors);
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(empty.grid()->model()->rowCount(), 0);
    empty.show();
    // The point lies in a viewport with no rows, so no request viewer opens.
    QTest::mouseDClick(empty.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // nothing to show
}

TEST_F(LogViewerTest, ADoubleClickShowsTheRowsRequestOneSegmentPerLine) {
    writeLog();
    LogViewerWindow window(logPath(), errors);
    window.show();
    QTableView& grid = *window.grid();
    // Row 1 is the four-segment query, and column 2 is Receive Port: the double click opens the
    // row's request, whichever cell is hit.
    const QRect cell = grid.visualRect(grid.model()->index(1, 2));
    QStringList shown;
    // Set up before the click because the viewer blocks until it is closed. The double click
    // returns only after the handler has closed it, so shown is filled by then.
    test::whenModalOpens([&shown](QWidget* modal) {
        auto* viewer = dynamic_cast<RequestViewerDialog*>(modal);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->windowTitle(), "Request Viewer");
        EXPECT_TRUE(viewer->textView()->isReadOnly());
        shown = viewer->textView()->toPlainText().split('\n');
        viewer->close();
    });
    // A widget double click from Qt Test comes without the press that a real one starts with.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    // The request's segments are separated by carriage returns, while the viewer puts one per
    // line.
    const QStringList segments = QString::fromStdString(test::hl7Request(4, "Q1")).split('\r');
    EXPECT_EQ(shown.mid(0, 4), segments.mid(0, 4));
    EXPECT_EQ(shown.size(), 5); // the eight blanks after the last segment
}

// The days are typed as the grid shows them, or chosen in a calendar that opens on this month;
// an empty box, which its clear button gives back, is "any".
TEST_F(LogViewerTest, DayBoxesAreLabelledTypedOrChosenAndClearedBackToAny) {
    // The same eight records over two days as in the filter test.
    writeLog();
    std::vector<DbfTransferLog::Entry> later = test::sampleRecords();
    for (auto& e : later)
        e.logTime.replace(0, 10, "2024-05-02");
    test::appendTestRecords(logPath(), later);
    LogViewerWindow window(logPath(), errors);
    window.show();
    const QAbstractItemModel& model = *window.grid()->model();
    ASSERT_EQ(model.rowCount(), 8);
    // Each day box must have a label whose buddy is its line edit.
    for (const auto& [label, box] : {std::pair{"From", window.fromBox()}, {"To", window.toBox()}}) {
        QLabel* shown = nullptr;
        for (QLabel* l : window.buttonPanel()->findChildren<QLabel*>())
            if (l->buddy() == box->textBox())
                shown = l;
        ASSERT_NE(shown, nullptr) << label;
        EXPECT_EQ(shown->text(), label);
        EXPECT_EQ(box->textBox()->placeholderText(), "any");
    }

    QLineEdit& from = *window.fromBox()->textBox();
    QTest::keyClicks(&from, "2024-05-0");
    // Until the text is a whole day, the filter stays off and all eight rows show.
    EXPECT_EQ(model.rowCount(), 8); // not a day yet
    QTest::keyClicks(&from, "2");
    EXPECT_EQ(from.text(), "2024-05-02");
    // From the second day onward: its four records.
    EXPECT_EQ(model.rowCount(), 4);
    QTest::keyClick(&from, Qt::Key_Backspace);
    // Backspace drops the last digit, the letter is refused and the 9 is taken, giving a day after
    // every record, so no rows remain.
    QTest::keyClicks(&from, "x9"); // letters are not taken
    EXPECT_EQ(from.text(), "2024-05-09");
    EXPECT_EQ(model.rowCount(), 0);
    from.selectAll();
    QTest::keyClicks(&from, "2024-02-30");
    EXPECT_EQ(model.rowCount(), 0); // no such day: the filter stays
    from.clear();                   // what the clear button does
    // Clearing the box brings back all eight rows.
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_TRUE(from.isClearButtonEnabled());

    // The calendar opens on this month while the box says "any", on the day shown otherwise.
    DayBox& to = *window.toBox();
    // The second open uses the reference from the first, so the box must keep one calendar widget
    // between opens.
    const auto openCalendar = [&to]() -> QCalendarWidget& {
        to.calendarButton()->click();
        return *to.calendar();
    };
    QCalendarWidget& calendar = openCalendar();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(calendar.window()));
    EXPECT_EQ(calendar.yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar.monthShown(), QDate::currentDate().month());
    calendar.setSelectedDate(QDate(2024, 5, 1));
    // Emitted as a user's click would be: the box takes the day and hides the calendar.
    emit calendar.clicked(QDate(2024, 5, 1));
    EXPECT_FALSE(calendar.window()->isVisible());
    EXPECT_EQ(to.textBox()->text(), "2024-05-01");
    // Up to the first day: its four records.
    EXPECT_EQ(model.rowCount(), 4);
    openCalendar();
    EXPECT_EQ(calendar.monthShown(), 5);
    EXPECT_EQ(calendar.yearShown(), 2024);
    calendar.window()->close();
    // The same line Print puts under the report's title.
    EXPECT_EQ(logFilterLine(window.filterChosen()), "Filter: days up to 2024-05-01");
}

TEST_F(LogViewerTest, PanelsKeepEightPixelsFromTheEdgesAndEachOther) {
    test::createTestLog(logPath());
    LogViewerWindow window(logPath(), errors);
    // The panels are laid out from resize events, so the window must be shown before their
    // geometry is read.
    window.show(); // a hidden window gets no resize events
    EXPECT_EQ(window.size(), QSize(761, 385));
    EXPECT_EQ(window.gridPanel()->geometry(), logViewerPanels(window.size()).grid);
    EXPECT_EQ(window.buttonPanel()->geometry(), logViewerPanels(window.size()).buttons);
    // Checked at the default size, a large one and a small one. QRect::right() is width - 1, so at
    // 761 x 385 the grid ends at x 752. The buttons span y 336 to 376, and the grid ends at y 327.
    for (const QSize size : {QSize(761, 385), QSize(1920, 1040), QSize(400, 200)}) {
        const QRect grid = logViewerPanels(size).grid;
        const QRect buttons = logViewerPanels(size).buttons;
        EXPECT_EQ(grid.topLeft(), QPoint(8, 8));
        EXPECT_EQ(buttons.left(), 8);
        EXPECT_EQ(buttons.height(), 41);
        EXPECT_EQ(size.width() - 1 - grid.right(), 8);
        EXPECT_EQ(size.width() - 1 - buttons.right(), 8);
        EXPECT_EQ(size.height() - 1 - buttons.bottom(), 8);
        EXPECT_EQ(buttons.top() - 1 - grid.bottom(), 8);
    }
    // Everything beside the buttons fits in their panel.
    for (const QWidget* child : window.buttonPanel()->findChildren<QWidget*>()) {
        if (child->isVisible() && child->parentWidget() == window.buttonPanel()) {
            EXPECT_LE(child->geometry().right(), window.buttonPanel()->width() - 1)
                << child->metaObject()->className();
        }
    }
}

// Its border is not for dragging: the window keeps its size, which a window manager sees as a
// window it offers no resize for. At that size the Result column shows a whole result.
TEST_F(LogViewerTest, KeepsItsSizeAndShowsAWholeResult) {
    // Font metrics below must match what the program draws with.
    loadWindowFonts(); // the fonts the program draws with
    writeLog();
    // Five more copies make 24 rows, enough for a vertical scroll bar that narrows the viewport.
    for (int more = 0; more < 5; ++more) // a scroll bar takes room beside the grid
        test::appendTestRecords(logPath(), test::sampleRecords());
    LogViewerWindow window(logPath(), errors);
    window.show();
    QApplication::processEvents();
    // Equal minimum and maximum sizes fix the window, so the resize below has no effect.
    EXPECT_EQ(window.minimumSize(), QSize(761, 385));
    EXPECT_EQ(window.maximumSize(), QSize(761, 385));
    window.resize(900, 500);
    EXPECT_EQ(window.size(), QSize(761, 385));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    QTableView& grid = *window.grid();
    const int result = 4; // after Time, Transport Type, Receive Port and Response Port
    ASSERT_EQ(grid.model()->headerData(result, Qt::Horizontal).toString(), "Result");
    const int needed =
        grid.fontMetrics().horizontalAdvance(QStringLiteral("Demographics Exported Successfully"));
    // The column must be six pixels wider than the longest result, and that width must end inside
    // the viewport, which is narrowed by the scroll bar.
    EXPECT_GE(grid.columnWidth(result), needed + 6);
    EXPECT_LE(grid.columnViewportPosition(result) + needed + 6, grid.viewport()->width())
        << "the column starts at " << grid.columnViewportPosition(result);
    // The time goes below its day.
    const int day = grid.fontMetrics().horizontalAdvance(QStringLiteral("2024-05-01"));
    // Because the time is below its day, the Time column needs only the day's width plus twelve
    // pixels.
    EXPECT_GE(grid.columnWidth(0), day + 12);
}

// Print says under the title which filter chose the rows.
TEST_F(LogViewerTest, TheReportSaysWhichFilterWasApplied) {
    writeLog();
    // The report is built from the log directly, not through a window, with a fixed print time and
    // a given filter line.
    DbfTransferLog log(logPath());
    TransferLogRows rows(log);
    const QString pdf = dir.path() + "/report.pdf";
    {
        QPdfWriter writer(pdf);
        LogReport::setUpPage(writer);
        LogReport(rows, {2024, 5, 1, 9, 30, 0, 0},
                  R"(Filter: text "doejo", failures only, days 2024-05-01 to 2024-05-31)")
            .paint(writer);
    }
    QProcess text;
    // With -bbox, pdftotext writes each word with its box in points; "-" sends this to standard
    // output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString boxes = QString::fromUtf8(text.readAllStandardOutput());
    // The words of the line, and where they stand: below the date, above the column titles.
    static const QRegularExpression word(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)"[^>]*>(.*?)</word>)re");
    QStringList line;
    for (auto m = word.globalMatch(boxes); m.hasNext();) {
        const auto hit = m.next();
        // Points over 72 give inches, less a quarter inch. A word at 50.4 pt gives 0.45 and is
        // kept; one at 43.2 pt gives 0.35 and is not.
        const double inches = hit.captured(1).toDouble() / 72 - 0.25;
        if (inches > 0.40 && inches < 0.60)
            line << hit.captured(2).replace("&quot;", "\"");
    }
    EXPECT_EQ(line.join(' '),
              R"(Filter: text "doejo", failures only, days 2024-05-01 to 2024-05-31)");
}

TEST_F(LogViewerTest, ViewOpensTheViewerUntilCloseAndPrintShowsTheReportMaximized) {
    writeLog();
    DbfTransferLog log(logPath());
    LoggingSwitch logging;
    // A menu that ignores every update, as the test checks no menu state.
    struct NoMenu : LoggingMenu {
        void setChecked(bool, bool) override {}
        void setOnEnabled(bool) override {}
    } menu;
    test::ScriptedDialogs dialogs;
    LogCommands commands(dir.path().toStdString() + "/quillory.NFO", log, logging, menu, dialogs);

    int previewPages = 0;
    bool previewMaximized = false;
    // The outer handler gets the viewer. It registers the inner one before clicking Print, because
    // the preview blocks while it is open. The viewer counts as already open, so only the preview
    // is taken.
    test::whenModalOpens([&](QWidget* modal) {
        auto* window = dynamic_cast<LogViewerWindow*>(modal);
        ASSERT_NE(window, nullptr);
        // The log stays busy while its viewer is open.
        EXPECT_TRUE(commands.logBusy());
        test::whenModalOpens([&](QWidget* preview) {
            previewMaximized = preview->windowState() & Qt::WindowMaximized;
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                previewPages = pages->pageCount();
            preview->close();
        });
        window->printButton()->click();
        window->closeButton()->click();
        // Close ends the viewer as accepted.
        EXPECT_EQ(window->result(), QDialog::Accepted);
    });
    // viewLog runs the lambda, which shows the viewer modally, and returns once the handlers have
    // closed it.
    commands.viewLog([&] { showLogViewer(logPath(), errors); });
    EXPECT_FALSE(commands.logBusy());
    EXPECT_TRUE(previewMaximized);
    // The four sample records fit on a single page.
    EXPECT_EQ(previewPages, 1);
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
} // namespace quillory
