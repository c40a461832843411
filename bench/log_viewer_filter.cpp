// log_viewer_filter [RECORDS]: how long each of the log viewer's filters takes to answer on a log
// of RECORDS records (default 100,000), through the window's own boxes, as a user changes them.
// The window reads the searchable text of every record in the background as it opens; the first
// filter, given at once, waits for that and is timed on its own.
// Runs without a screen.
#include "core/Clock.h"
#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "ui/ErrorReport.h"
#include "viewer/DayBox.h"
#include "viewer/LogViewerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

class PrintedErrors : public quillory::ErrorReport {
public:
    void showError(const std::string& message) override {
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Mostly answered queries, some exported charts and a few failures, over 50 days.
quillory::LogRecord record(long i) {
    const std::string chart = "C" + std::to_string(i % 9000);
    if (i % 10 == 0)
        return {"Network", "", "/srv/lab/inbox", chart, "Demographics Exported Successfully"};
    if (i % 97 == 0)
        return {"Network", "", "/srv/lab/inbox", chart, "Chart Number Not Found!"};
    return {"TCP", "192.168.1.20:5001", "192.168.1.20:5001",
            "MSH|^~\\&|LAB|ROR|QOR|PRACTICE|20240501120000||QRY^Q01|" + std::to_string(i) +
                "|P|2.3.1\rQRD|20240501120000|R|I|" + std::to_string(i) + "|||1^RD|" + chart +
                "|DEM\r        ",
            "AA Message Accepted"};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long records = argc > 1 ? std::stol(argv[1]) : 100000;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/log.dbf";
    quillory::dbase::createLogTable(path);
    {
        quillory::FixedClock clock({2024, 5, 1, 8, 0, 0, 0});
        quillory::DbfTransferLog log(path, clock);
        constexpr long kBatch = 1000;
        for (long first = 0; first < records; first += kBatch) {
            clock.set(quillory::LocalDateTime{2024, 5, 1, 8, 0, 0, 0}.plusSeconds(first * 50 *
                                                                                  86400 / records));
            std::vector<quillory::LogRecord> batch;
            for (long i = first; i < std::min(records, first + kBatch); ++i)
                batch.push_back(record(i));
            log.appendLogRecords(batch);
        }
    }

    PrintedErrors errors;
    quillory::LogViewerWindow window(path, errors);
    window.show();
    const auto shown = [&] { return window.grid()->model()->rowCount(); };
    const auto time = [&](const char* what, const std::function<void()>& change) {
        const auto start = std::chrono::steady_clock::now();
        change();
        window.grab(); // the first screen of the new rows
        std::printf("%-40s %8.1f ms  %7d rows\n", what, msSince(start), shown());
    };
    std::printf("records %ld\n", records);
    time("first filter at once (waits for the read)",
         [&] { window.searchBox()->setText("c4711"); });
    time("text, one more letter", [&] { window.searchBox()->setText("c47111"); });
    time("text found in every query", [&] { window.searchBox()->setText("qry^q01"); });
    time("text found nowhere", [&] { window.searchBox()->setText("no such text"); });
    time("text cleared", [&] { window.searchBox()->clear(); });
    time("failures", [&] { window.outcomeBox()->setCurrentIndex(1); });
    time("successes", [&] { window.outcomeBox()->setCurrentIndex(2); });
    time("all", [&] { window.outcomeBox()->setCurrentIndex(0); });
    time("from a day", [&] { window.fromBox()->setDay(QDate(2024, 6, 1)); });
    time("to a day", [&] { window.toBox()->setDay(QDate(2024, 6, 5)); });
    time("and a text", [&] { window.searchBox()->setText("c12"); });
    return 0;
}
