#include "viewer/DayBox.h"
#include "viewer/LogViewerWindow.h"
#include "viewer/RequestViewerDialog.h"
#include "viewer/ViewerTestSupport.h"

#include "support/TestLogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace quillory {
namespace {

// scripts/screenshot-viewer runs this with a folder, for a person to look at the windows; it
// leaves the log and a settings file there for the report's picture.
TEST(ViewerScreenshots, SavedIntoTheFolderGiven) {
    const QString folder = qEnvironmentVariable("QUILLORY_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "QUILLORY_SCREENSHOTS names no folder";
    QDir().mkpath(folder);
    const std::string log = (folder + "/log.dbf").toStdString();
    for (const char* name : {"/log.dbf", "/log.dbt"})
        QFile::remove(folder + name);
    QFile settings(folder + "/quillory.NFO");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[Options]\nTransferType=TCP\n");
    settings.close();

    test::createTestLog(log, true);
    std::vector<DbfTransferLog::Entry> records;
    for (int round = 0; round < 6; ++round)
        for (DbfTransferLog::Entry e : test::sampleRecords()) {
            // The hour, digit by digit: std::string::replace draws a false -Wrestrict from GCC 12.
            e.logTime[11] = '1';
            e.logTime[12] = char('0' + round);
            records.push_back(e);
        }
    records[5].request = test::hl7Request(60, "LONG");
    test::appendTestRecords(log, records);

    test::CollectedErrors errors;
    LogViewerWindow window(log, errors);
    window.show();
    window.grid()->selectRow(1);
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/log-viewer.png"));
    window.searchBox()->setText(QStringLiteral("q1"));
    window.fromBox()->setDay(QDate(2024, 5, 1));
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder + "/log-viewer-filtered.png"));
    window.searchBox()->clear();
    window.fromBox()->clear();

    RequestViewerDialog viewer(records[1].request, &window);
    viewer.show();
    QApplication::processEvents();
    EXPECT_TRUE(viewer.grab().save(folder + "/request-viewer.png"));
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
} // namespace quillory
