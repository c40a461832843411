/*
 * Shared pieces for the viewer tests: a QApplication installed before any test runs, the sample
 * records the tests write to a log, and a poll that hands the next modal window to a callback.
 */
#include "viewer/ViewerTestSupport.h"
#include "support/ApplicationEnvironment.h"

#include "support/TestLogs.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillory::test {

namespace {

// A global's initializer makes the application once, before any test builds a widget.
[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QApplication>("test_viewer");

} // namespace

std::vector<DbfTransferLog::Entry> sampleRecords() {
    // Each query gets eight trailing blanks after its last segment, which the request viewer then
    // shows as one more line.
    return {
        {"Network", "", "/srv/lab/inbox", "SMIJA000", "Demographics Exported Successfully",
         "2024-05-01 09:30:00"},
        {"TCP", "192.168.1.20:5001", "192.168.1.20:5001", hl7Request(4, "Q1") + "        ",
         "AA Message Accepted", "2024-05-01 09:31:12"},
        {"Serial", "ttyS0", "ttyS0", hl7Request(2, "Q2") + "        ", "AA Message Accepted",
         "2024-05-01 09:35:40"},
        {"Network", "", "/srv/lab/inbox", "DOEJO000", "Chart Number \"DOEJO000\" Not Found!",
         "2024-05-01 09:40:00"},
    };
}

void whenModalOpens(std::function<void(QWidget*)> handle) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    // Remembered so that a dialog already open when this is called is never taken as the new one.
    QWidget* before = QApplication::activeModalWidget(); // a window that is open already
    QObject::connect(timer, &QTimer::timeout, [timer, tries, handle, before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == before)
            modal = nullptr;
        // Polling every 10 ms, 200 tries give up after about two seconds.
        if (!modal && ++*tries < 200)
            return;
        timer->stop();
        // The timer is inside its own timeout handler, so it is deleted later rather than at once.
        timer->deleteLater();
        if (!modal) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        // The timer has already stopped, so a handle that calls whenModalOpens again starts a
        // fresh poll that sees this modal as the one already open.
        handle(modal);
    });
    timer->start(10);
}

} // namespace quillory::test
