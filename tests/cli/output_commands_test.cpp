/*
 * Runs the command-line program end to end. export-insurance runs through runCli, and report runs
 * as a separate process whose PDF is read back with pdftotext. The export test checks the message,
 * the file size and two fixed-width fields. It then checks that a failure keeps an older file and
 * removes only the directories it created, and that a missing argument is a usage error. The
 * report tests split pdftotext output into pages at form feeds and rebuild each detail column from
 * word positions, so wrapped lines and page breaks cannot hide a lost or repeated value.
 */
#include "cli/CommandLine.h"

#include "log/DbfTransferLog.h"
#include "settings/SettingsFile.h"
#include "support/CliRunner.h"
#include "support/PracticeBuilder.h"
#include "support/TestLogs.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace quillory::cli {
namespace {

using test::runCli;

// Returns "<missing>" when the file cannot be opened, so a comparison fails with a readable value
// rather than with an empty string.
std::string readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

TEST(ExportInsuranceCommand, CreatesTheDirectoryWritesTheFileAndSaysWhere) {
    test::PracticeBuilder practice;
    practice.carrier({{"Code", test::text("BC01")}, {"Phone", test::text("123-4567")}});
    const std::string settings = practice.write();
    const std::string dir = practice.root() + "/exports/today";

    // Neither exports nor today exists yet, so the command has to create both levels before it
    // writes.
    const test::CliResult done = runCli({"--settings", settings, "export-insurance", dir});
    EXPECT_EQ(done.code, Success) << done.err;
    EXPECT_EQ(done.out, "Export Complete.  The insurance table has been exported to " + dir +
                            "/Insurance.dat.\n");
    const std::string bytes = readFile(dir + "/Insurance.dat");
    // One carrier gives a 189-byte record. The code is padded with blanks to 15 characters, and
    // the phone "123-4567" appears at offset 162 as its digits, zero-filled on the left to ten:
    // "0001234567".
    ASSERT_EQ(bytes.size(), 189u);
    EXPECT_EQ(bytes.substr(0, 15), "BC01           ");
    EXPECT_EQ(bytes.substr(162, 10), "0001234567");

    // With DataPath cleared the export fails, and the error text names that cause.
    SettingsFile(settings).writeString("Options", "DataPath", "");
    const test::CliResult failed = runCli({"--settings", settings, "export-insurance", dir});
    EXPECT_EQ(failed.code, Failure);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, "quillory-cli export-insurance: There was an error exporting your "
                          "insurance table.  The error was:  No data path is set.\n");
    EXPECT_EQ(readFile(dir + "/Insurance.dat"), bytes); // the earlier file stays

    // A failed export takes away the folders it made, and only those.
    const std::string fresh = practice.root() + "/exports/new/deeper";
    // Neither exports/new nor deeper exists before this run, so both are made and both must be
    // taken away again, while exports/today from the first run stays.
    EXPECT_EQ(runCli({"--settings", settings, "export-insurance", fresh}).code, Failure);
    EXPECT_FALSE(std::filesystem::exists(practice.root() + "/exports/new"));
    EXPECT_TRUE(std::filesystem::exists(practice.root() + "/exports/today"));

    // Without the directory argument the command ends with the usage code.
    EXPECT_EQ(runCli({"--settings", settings, "export-insurance"}).code, Usage);
}

// Runs a program and gives its stdout; a failure to run fails the test.
std::string runProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // The wait is two minutes. A timeout or a failure to start only marks the test failed, and
    // whatever output was read is still returned.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

std::string withoutBlanks(std::string text) {
    // Wrapped values come out of the PDF split over lines and blanks, so both sides of a
    // comparison drop blanks and line ends.
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

// The text of each detail column of the report at pdf, all pages one after the other, without
// blanks: the words below the header and above the footer, by the column their left edge is in.
std::vector<std::string> detailColumns(const std::string& pdf) {
    // With -bbox, pdftotext lists each word as an element carrying its box in points.
    const std::string html = runProgram("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
    // Left edges in points: the 0.25 in margin and the columns' places, in inches from it.
    const double lefts[] = {0, 1.156, 2.375, 3.5, 5.5, 99};
    // The body lies between the header and the footer: top = 72 × 1.063 ≈ 76.5 pt and bottom = 72
    // × 8.0 = 576 pt. Words outside that band are skipped.
    const double top = 72 * (0.25 + 0.813), bottom = 72 * (8.25 - 0.25);
    struct Word {
        double y, x;
        QString text;
    };
    std::vector<std::string> columns(5);
    const QString all = QString::fromStdString(html);
    for (const QString& page : all.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
        std::vector<Word> words;
        // The pattern is static, so it compiles once. The lazy .*? stops at the word's own closing
        // tag.
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>(.*?)</word>)re");
        for (auto m = word.globalMatch(page); m.hasNext();) {
            const auto hit = m.next();
            // &amp; is undone last, so data that held a literal "&lt;" (written as "&amp;lt;")
            // turns back into "&lt;" and not into "<".
            words.push_back({hit.captured(2).toDouble(), hit.captured(1).toDouble(),
                             hit.captured(3)
                                 .replace("&lt;", "<")
                                 .replace("&gt;", ">")
                                 .replace("&quot;", "\"")
                                 .replace("&amp;", "&")});
        }
        // Sorting by y and then x puts each page's words in reading order, so the text of each
        // column comes out top to bottom.
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return std::tie(a.y, a.x) < std::tie(b.y, b.x);
        });
        for (const Word& w : words) {
            if (w.y < top || w.y > bottom)
                continue;
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (w.x >= 72 * (0.25 + lefts[c]) - 0.5 && w.x < 72 * (0.25 + lefts[c + 1]) - 0.5)
                    columns[c] += w.text.toStdString();
        }
    }
    return columns;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one past each hit, so overlapping occurrences are counted too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(ReportCommand, ThePdfShowsEveryRecordUnderTheHeaderOnNumberedPages) {
    QTemporaryDir dir;
    const std::string settings = dir.path().toStdString() + "/quillory.NFO";
    const std::string pdf = dir.path().toStdString() + "/log.pdf";
    const std::string log = DbfTransferLog::pathBeside(settings);
    test::createTestLog(log, true);
    std::string longResult;
    // Builds distinct words ("word0 word6 …") until the result passes 240 characters, long enough
    // to wrap over several lines.
    while (longResult.size() < 240)
        longResult += "word" + std::to_string(longResult.size()) + " ";
    // The records cover a short request with trailing blanks, a 400-segment request, empty log
    // times, and a receive port of over 90 characters.
    const std::vector<DbfTransferLog::Entry> records = {
        {"Network", "", "/srv/lab/inbox", "SMIJA000", "Demographics Exported Successfully",
         "2024-05-01 09:30:00"},
        {"TCP", "192.168.1.20:5001", "192.168.1.20:5001", test::hl7Request(3, "SHORT") + "        ",
         "AA", "2024-05-01 09:31:00"},
        {"TCP", "10.0.0.7:4000", "10.0.0.7:4000", test::hl7Request(400, "LONG"), "AA", ""},
        {"Network", "/srv/" + std::string(90, 'p'), "/srv/lab/inbox", "DOEJO000", longResult, ""},
    };
    test::appendTestRecords(log, records);

    const std::string out = runProgram(
        QStringLiteral(QUILLORY_CLI_PATH),
        {"--settings", QString::fromStdString(settings), "report", QString::fromStdString(pdf)});
    EXPECT_EQ(out, "4 records written to " + pdf + "\n");
    const std::string text =
        runProgram("pdftotext", {"-enc", "UTF-8", QString::fromStdString(pdf), "-"});

    // pdftotext ends each page with a form feed.
    std::vector<std::string> pages;
    // Text after the last form feed does not count as a page and is dropped.
    for (std::size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
         start = end + 1)
        pages.push_back(text.substr(start, end - start));
    ASSERT_GE(pages.size(), 3u) << text; // the long request fills more than a page
    // Each page must carry a date and a 12-hour time with AM or PM.
    const QRegularExpression produced(R"(\d\d/\d\d/\d\d \d\d:\d\d [AP]M)");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string& page = pages[i];
        for (const char* title : {"Quillory Log", "Transport Type", "Receive Port", "Response Port",
                                  "Result", "Request"})
            EXPECT_NE(page.find(title), std::string::npos) << "page " << i + 1 << ": " << title;
        EXPECT_TRUE(produced.match(QString::fromStdString(page)).hasMatch()) << page;
        // The footer "Page i of n" must appear exactly once on each page, where n is the number of
        // pages found.
        EXPECT_EQ(occurrences(page, "Page " + std::to_string(i + 1) + " of " +
                                        std::to_string(pages.size())),
                  1u)
            << page;
    }

    // Each column, read from the words' places on the pages, holds the records' values in order.
    const std::vector<std::string> columns = detailColumns(pdf);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::size_t at = 0;
        for (const DbfTransferLog::Entry& e : records) {
            const std::string* values[] = {&e.transferType, &e.receivePort, &e.replyPort, &e.result,
                                           &e.request};
            const std::string value = withoutBlanks(*values[c]);
            // The search starts where the previous record's value ended, so the values must appear
            // in record order and none can be matched twice.
            at = columns[c].find(value, at);
            ASSERT_NE(at, std::string::npos) << "column " << c << ": " << value;
            at += value.size();
        }
    }
    // Each segment on a line of its own, each exactly once, also where the pages split them.
    for (const char* tag : {"SHORT", "LONG"}) {
        // Segments are split at carriage returns. Each must stand alone on a line exactly once, so
        // a segment that is cut or repeated at a page break fails.
        const std::string request = test::hl7Request(tag[0] == 'S' ? 3 : 400, tag);
        for (std::size_t start = 0, end; (end = request.find('\r', start)) != std::string::npos;
             start = end + 1)
            EXPECT_EQ(occurrences(text, "\n" + request.substr(start, end - start) + "\n"), 1u)
                << request.substr(start, end - start);
    }
}

// The program makes its application object from the options it reads, however the settings
// file is named.
TEST(ReportCommand, NeedsNoMoreThanTheOptionsAsUsersTypeThem) {
    QTemporaryDir dir;
    const QString settings = dir.path() + "/quillory.NFO";
    const QString pdf = dir.path() + "/log.pdf";
    test::createTestLog(DbfTransferLog::pathBeside(settings.toStdString()), true);
    // Both spellings of the settings option must reach the same settings file; the empty log gives
    // 0 records.
    const std::vector<QStringList> cases = {
        {"--settings", settings, "report", pdf},
        {"--settings=" + settings, "report", pdf},
    };
    for (const QStringList& args : cases)
        EXPECT_EQ(runProgram(QStringLiteral(QUILLORY_CLI_PATH), args),
                  "0 records written to " + pdf.toStdString() + "\n")
            << args.front().toStdString();
}

} // namespace
} // namespace quillory::cli
