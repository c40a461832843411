#include "viewer/LogViewerWindow.h"
#include "viewer/RequestViewerDialog.h"
#include "viewer/ViewerTestSupport.h"

#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "startup/LogCommands.h"
#include "support/ScriptedDialogs.h"
#include "support/TestLogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace quillory {
namespace {

using test::CollectedErrors;

class LogViewerTest : public ::testing::Test {
protected:
    std::string logPath() const { return dir.path().toStdString() + "/log.dbf"; }
    void writeLog(bool withLogTime = true) {
        test::createTestLog(logPath(), withLogTime);
        test::appendTestRecords(logPath(), test::sampleRecords());
    }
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
    for (const Case& c : {Case{false, five}, Case{true, QStringList{"Time"} + five}}) {
        QFile::remove(QString::fromStdString(logPath()));
        writeLog(c.withLogTime);
        LogViewerWindow window(logPath(), errors);
        const QTableView& grid = *window.grid();
        EXPECT_EQ(window.windowTitle(), "Quillory Log");
        EXPECT_EQ(titles(grid), c.titles);
        ASSERT_EQ(grid.model()->rowCount(), 4);
        const int first = c.withLogTime ? 1 : 0;
        const QAbstractItemModel& model = *grid.model();
        EXPECT_EQ(model.index(3, first + 3).data().toString(),
                  "Chart Number \"DOEJO000\" Not Found!");
        EXPECT_EQ(model.index(1, first + 1).data().toString(), "192.168.1.20:5001");
        EXPECT_EQ(model.index(1, first + 4).data().toString().count('\n'), 4); // segments
        if (c.withLogTime) {
            EXPECT_EQ(model.index(0, 0).data().toString(), "2024-05-01 09:30:00");
        }
        EXPECT_FALSE(model.flags(model.index(0, first)) & Qt::ItemIsEditable);
        EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        // Widths follow the characters given: Result and Request alike, Transport Type narrower.
        EXPECT_EQ(grid.columnWidth(first + 3), grid.columnWidth(first + 4));
        EXPECT_LT(grid.columnWidth(first), grid.columnWidth(first + 1));
    }
    EXPECT_TRUE(errors.messages.empty());
}

// The filters beside the buttons narrow the grid, and what Print prints, as they change; the
// month box reads an archive.
TEST_F(LogViewerTest, FiltersNarrowTheGridAndTheMonthBoxReadsAnArchive) {
    writeLog();
    std::vector<DbfTransferLog::Entry> later = test::sampleRecords();
    for (auto& e : later)
        e.logTime.replace(0, 10, "2024-05-02");
    test::appendTestRecords(logPath(), later);
    const std::string archive = log_archives::archivePath(logPath(), "2024-04");
    test::createTestLog(archive, true);
    test::appendTestRecords(archive,
                            {{"Network", "", "/srv/lab/inbox", "OLDJO000",
                              "Demographics Exported Successfully", "2024-04-30 23:00:00"}});
    CollectedErrors errors;
    LogViewerWindow window(logPath(), errors);
    QAbstractItemModel& model = *window.grid()->model();
    const auto requests = [&] {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list << model.index(row, 5).data().toString().section('\n', 0, 0);
        return list;
    };
    ASSERT_EQ(model.rowCount(), 8);

    QTest::keyClicks(window.searchBox(), "doejo");
    EXPECT_EQ(requests(), QStringList({"DOEJO000", "DOEJO000"}));
    window.searchBox()->clear();
    window.outcomeBox()->setCurrentIndex(1); // Failures
    EXPECT_EQ(requests(), QStringList({"DOEJO000", "DOEJO000"}));
    window.outcomeBox()->setCurrentIndex(2); // Successes
    EXPECT_EQ(model.rowCount(), 6);
    window.fromBox()->setDate(QDate(2024, 5, 2));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(window.shownRows().size(), 3u); // what Print prints
    window.toBox()->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(model.rowCount(), 0);
    window.fromBox()->setDate(window.fromBox()->minimumDate()); // "any"
    window.toBox()->setDate(window.toBox()->minimumDate());
    window.outcomeBox()->setCurrentIndex(0);
    EXPECT_EQ(model.rowCount(), 8);

    ASSERT_EQ(window.monthBox()->count(), 2);
    EXPECT_EQ(window.monthBox()->itemText(1), "2024-04");
    window.monthBox()->setCurrentIndex(1);
    EXPECT_EQ(requests(), QStringList({"OLDJO000"}));
    QTest::keyClicks(window.searchBox(), "smija");
    EXPECT_EQ(model.rowCount(), 0); // the filter holds in the archive too
    window.monthBox()->setCurrentIndex(0);
    EXPECT_EQ(requests(), QStringList({"SMIJA000", "SMIJA000"}));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(LogViewerTest, ALogThatCannotBeOpenedIsReportedAndTheWindowOpensEmpty) {
    LogViewerWindow missing(logPath(), errors);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("log.dbf"), std::string::npos) << errors.messages[0];
    EXPECT_EQ(missing.grid()->model()->rowCount(), 0);

    test::createTestLog(logPath());
    LogViewerWindow empty(logPath(), errors);
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(empty.grid()->model()->rowCount(), 0);
    empty.show();
    QTest::mouseDClick(empty.grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // nothing to show
}

TEST_F(LogViewerTest, ADoubleClickShowsTheRowsRequestOneSegmentPerLine) {
    writeLog();
    LogViewerWindow window(logPath(), errors);
    window.show();
    QTableView& grid = *window.grid();
    const QRect cell = grid.visualRect(grid.model()->index(1, 2));
    QStringList shown;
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
    const QStringList segments = QString::fromStdString(test::hl7Request(4, "Q1")).split('\r');
    EXPECT_EQ(shown.mid(0, 4), segments.mid(0, 4));
    EXPECT_EQ(shown.size(), 5); // the eight blanks after the last segment
}

TEST_F(LogViewerTest, PanelsKeepEightPixelsFromTheEdgesAndEachOther) {
    test::createTestLog(logPath());
    LogViewerWindow window(logPath(), errors);
    window.show(); // a hidden window gets no resize events
    EXPECT_EQ(window.size(), QSize(761, 385));
    for (const QSize size : {QSize(761, 385), QSize(1920, 1040), QSize(400, 200)}) {
        window.resize(size);
        const QRect grid = window.gridPanel()->geometry();
        const QRect buttons = window.buttonPanel()->geometry();
        EXPECT_EQ(grid.topLeft(), QPoint(8, 8));
        EXPECT_EQ(buttons.left(), 8);
        EXPECT_EQ(buttons.height(), 41);
        EXPECT_EQ(size.width() - 1 - grid.right(), 8);
        EXPECT_EQ(size.width() - 1 - buttons.right(), 8);
        EXPECT_EQ(size.height() - 1 - buttons.bottom(), 8);
        EXPECT_EQ(buttons.top() - 1 - grid.bottom(), 8);
    }
}

// Its border is not for dragging: a size the window system gives it goes back to the window's
// own, unless the window is maximized, and restoring brings that size back.
TEST_F(LogViewerTest, OnlyMaximizingChangesTheWindowsSize) {
    test::createTestLog(logPath());
    LogViewerWindow window(logPath(), errors);
    window.show();
    const auto settled = [&window](QSize size) {
        return QTest::qWaitFor([&] { return window.size() == size; }, 2000);
    };
    for (const QSize dragged : {QSize(900, 500), QSize(500, 300)}) {
        window.resize(dragged);
        EXPECT_TRUE(settled(QSize(761, 385))) << dragged.width() << " " << window.width();
    }
    window.showMaximized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.width() > 761; }, 2000));
    const QSize maximized = window.size();
    QTest::qWait(400);
    EXPECT_EQ(window.size(), maximized);
    EXPECT_GT(maximized.width(), window.screen()->availableGeometry().width() - 20);
    window.showNormal();
    EXPECT_TRUE(settled(QSize(761, 385))) << window.width();
}

TEST_F(LogViewerTest, ViewOpensTheViewerUntilCloseAndPrintShowsTheReportMaximized) {
    writeLog();
    DbfTransferLog log(logPath());
    LoggingSwitch logging;
    struct NoMenu : LoggingMenu {
        void setChecked(bool, bool) override {}
        void setOnEnabled(bool) override {}
    } menu;
    test::ScriptedDialogs dialogs;
    LogCommands commands(dir.path().toStdString() + "/quillory.NFO", log, logging, menu, dialogs);

    int previewPages = 0;
    bool previewMaximized = false;
    test::whenModalOpens([&](QWidget* modal) {
        auto* window = dynamic_cast<LogViewerWindow*>(modal);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(commands.logBusy());
        test::whenModalOpens([&](QWidget* preview) {
            previewMaximized = preview->windowState() & Qt::WindowMaximized;
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                previewPages = pages->pageCount();
            preview->close();
        });
        window->printButton()->click();
        window->closeButton()->click();
        EXPECT_EQ(window->result(), QDialog::Accepted);
    });
    commands.viewLog([&] { showLogViewer(logPath(), errors); });
    EXPECT_FALSE(commands.logBusy());
    EXPECT_TRUE(previewMaximized);
    EXPECT_EQ(previewPages, 1);
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
} // namespace quillory
