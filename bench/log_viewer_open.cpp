// log_viewer_open [RECORDS] [--report]: how long the log viewer takes to open on a log of
// RECORDS records (default 100,000), to show its first screen and to show a screen after a jump,
// and with --report how long the printed log takes as a PDF. Runs without a screen.
#include "log/DbfTransferLog.h"
#include "log/TransferLogRows.h"
#include "platform/dbase/LocalTables.h"
#include "report/LogReportPdf.h"
#include "ui/ErrorReport.h"
#include "viewer/LogViewerWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Sends every error the window reports to stderr, so failures still show up while the benchmark
// runs without a screen.
class PrintedErrors : public quillory::ErrorReport {
public:
    void showError(const std::string& message) override {
        std::fprintf(stderr, "error: %s\n", message.c_str());
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds one QRY^Q01 request where record i is both the message and query number, for chart C(i %
// 9000), so chart numbers repeat every 9,000 records; eight blanks follow the last CR.
std::string request(long i) {
    std::string text = "MSH|^~\\&|LAB|ROR|QOR|PRACTICE|20240501120000||QRY^Q01|" +
                       std::to_string(i) + "|P|2.3.1\rQRD|20240501120000|R|I|" + std::to_string(i) +
                       "|||1^RD|C" + std::to_string(i % 9000) + "|DEM\r";
    return text + "        ";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first argument that begins with '-' keeps the default, so "--report" alone still means
    // 100,000 records.
    const long records = argc > 1 && argv[1][0] != '-' ? std::stol(argv[1]) : 100000;
    // Only the last argument is checked, so "--report" must come last.
    const bool report = argc > 1 && std::strcmp(argv[argc - 1], "--report") == 0;
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/log.dbf";
    quillory::dbase::createLogTable(path);
    {
        quillory::DbfTransferLog log(path);
        for (long i = 0; i < records; ++i)
            log.appendLogRecord("TCP", "192.168.1.20:5001", "192.168.1.20:5001", request(i),
                                "AA Message Accepted");
    }

    PrintedErrors errors;
    auto start = std::chrono::steady_clock::now();
    quillory::LogViewerWindow window(path, errors);
    // This time covers the window's constructor only; firstScreen also includes show() and a
    // grab(), which forces a paint.
    const double opened = secondsSince(start);
    window.show();
    window.grab();
    const double firstScreen = secondsSince(start);

    QScrollBar* bar = window.grid()->verticalScrollBar();
    const int jumps = 50;
    start = std::chrono::steady_clock::now();
    for (int i = 1; i <= jumps; ++i) {
        // Since 37 and 50 share no factor, (i * 37) % 50 visits each of 0..49 exactly once (i=1
        // gives 37, i=2 gives 24), scattering the jumps; the long cast keeps maximum * 49 from
        // overflowing int.
        bar->setValue(int(long(bar->maximum()) * ((i * 37) % jumps) / jumps));
        window.grab();
    }
    const double perJump = secondsSince(start) / jumps;

    std::printf("records                  %ld (file %.1f MB)\n", records,
                double(QFileInfo(QString::fromStdString(path)).size()) / 1e6);
    std::printf("open (list the records)  %8.3f s\n", opened);
    std::printf("open and first screen    %8.3f s\n", firstScreen);
    std::printf("screen after a jump      %8.1f ms\n", perJump * 1000);

    if (report) {
        // The report reads the file through a log object of its own, not through the window.
        quillory::DbfTransferLog log(path);
        quillory::TransferLogRows rows(log);
        start = std::chrono::steady_clock::now();
        quillory::writeLogReportPdf(rows, dir.path().toStdString() + "/log.pdf", {});
        std::printf("report as PDF            %8.3f s\n", secondsSince(start));
    }
    return 0;
}
