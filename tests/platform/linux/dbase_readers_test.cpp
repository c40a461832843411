// The tables this program writes, read by other programs: dbfread, python3-dbf and LibreOffice.

#include "../dbase_TestFiles.h"

#include "platform/dbase/CreateTable.h"
#include "platform/dbase/LocalTables.h"
#include "platform/dbase/MemoFile.h"
#include "platform/dbase/Table.h"
#include "support/linux/ShellCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace quillory::dbase {
namespace {

using test::memoBytes;
using test::TempFolder;

// 0x1F: dbfread ends a dBASE IV memo there. The others are undefined in Windows-1252, which the
// readers decode by.
constexpr std::string_view kUnreadable = "\x1F\x81\x8D\x8F\x90\x9D";

struct Snapshot {
    std::string path;
    std::vector<std::vector<std::string>> records;
};

std::string hexLine(const std::vector<std::string>& values) {
    std::string line;
    for (const std::string& value : values) {
        if (!line.empty())
            line += ' ';
        if (value.empty())
            line += '-';
        for (unsigned char c : value) {
            static constexpr char digits[] = "0123456789abcdef";
            line += digits[c >> 4];
            line += digits[c & 15];
        }
    }
    return line;
}

std::string expectedOutput(const std::vector<Snapshot>& snapshots) {
    std::string text;
    for (const Snapshot& snapshot : snapshots) {
        text += "== " + snapshot.path + "\n";
        for (const auto& record : snapshot.records)
            text += hexLine(record) + "\n";
    }
    return text;
}

struct ReaderOutput {
    bool skipped = false; // the reader is not installed; output says what is missing
    std::string output;
};

ReaderOutput readWith(const std::string& reader, const std::vector<Snapshot>& snapshots) {
    std::string command =
        "/usr/bin/python3 " QUILLORY_TESTS_DIR "/platform/dbase_read_table.py " + reader;
    for (const Snapshot& snapshot : snapshots)
        command += " '" + snapshot.path + "'";
    const quillory::test::ShellOutput run = quillory::test::runShellCommand(command + " 2>&1");
    ReaderOutput result;
    result.output = run.text;
    result.skipped = run.exitCode == 77;
    if (!result.skipped) {
        EXPECT_EQ(run.exitCode, 0) << result.output;
    }
    return result;
}

// The tables this program keeps: the transfer log as init-tables makes it and as older
// installations have it (without LOGTIME), and the sent-data table.
enum class Kind { Log, OlderLog, SentData };

// Builds a table in steps and keeps a copy of the files after each: memos of 0, 1, 1,000 and
// 70,000 bytes; then replaced memos; then memos moved down into the space that replaced ones left;
// then a pack; then delete-all and new records.
class Scenario {
public:
    Scenario(const TempFolder& folder, Kind kind, std::string_view unreadable = kUnreadable)
        : folder_(folder), kind_(kind),
          format_(kind == Kind::SentData ? Format::VisualFoxPro : Format::DBase4),
          unreadable_(unreadable) {
        path_ = folder.file(name("work") + ".dbf");
        if (kind == Kind::Log)
            createLogTable(path_);
        else if (kind == Kind::OlderLog)
            createTable(path_, Format::DBase4, logTableFieldsWithoutTime());
        else
            createSentDataTable(path_);
    }

    std::vector<Snapshot> run() {
        {
            Table table(path_, Access::Shared);
            for (std::size_t size : {0, 1, 1000, 70000})
                append(table, memo(size, static_cast<unsigned>(size)));
            snapshot("fresh");
            replace(table, 0, memo(70000, 7));
            replace(table, 1, memo(1000, 8));
            replace(table, 3, "");
            snapshot("replaced");
            // Replaced again, most of the memo file is unused: the memos move down into it.
            replace(table, 0, memo(600, 11));
            replace(table, 1, memo(1000, 12));
            EXPECT_TRUE(table.reclaimMemoSpace());
            snapshot("reclaimed");
        }
        markDeleted(2);
        Table table(path_, Access::Exclusive);
        table.pack();
        snapshot("packed");
        table.deleteAll();
        records_.clear();
        append(table, memo(1, 9));
        append(table, memo(70000, 10));
        snapshot("emptied");
        return snapshots_;
    }

private:
    std::string name(const std::string& stage) const {
        const char* prefix[] = {"log_", "oldlog_", "sent_"};
        return prefix[static_cast<int>(kind_)] + stage;
    }
    int memoField() const { return format_ == Format::DBase4 ? 3 : 1; }
    std::string memo(std::size_t size, unsigned seed) const {
        return memoBytes(size, seed, unreadable_);
    }

    void append(Table& table, const std::string& memo) {
        const std::string n = std::to_string(records_.size());
        std::vector<std::string> values =
            format_ == Format::DBase4
                ? std::vector<std::string>{"Network", "\\\\server\\in " + n, "/out/" + n, memo,
                                           "Demographics Exported Successfully"}
                : std::vector<std::string>{"CHART" + n, memo};
        if (kind_ == Kind::Log)
            values.push_back("2024-05-06 07:08:0" + n);
        table.append(values);
        records_.push_back(values);
    }

    void replace(Table& table, std::uint32_t record, const std::string& memo) {
        table.replaceMemo(record, memoField(), memo);
        records_[record][memoField()] = memo;
    }

    void markDeleted(std::uint32_t record) {
        const std::string bytes = test::readFile(path_);
        test::patchFile(path_, test::le16(bytes, 8) + std::size_t(record) * test::le16(bytes, 10),
                        "*");
        records_.erase(records_.begin() + record);
    }

    void snapshot(const std::string& stage) {
        const std::string memoExtension = format_ == Format::DBase4 ? ".dbt" : ".fpt";
        const std::string copy = folder_.file(name(stage) + ".dbf");
        std::filesystem::copy_file(path_, copy);
        std::filesystem::copy_file(path_.substr(0, path_.size() - 4) + memoExtension,
                                   copy.substr(0, copy.size() - 4) + memoExtension);
        snapshots_.push_back({copy, records_});
    }

    const TempFolder& folder_;
    Kind kind_;
    Format format_;
    std::string unreadable_;
    std::string path_;
    std::vector<std::vector<std::string>> records_;
    std::vector<Snapshot> snapshots_;
};

TEST(DbaseReaders, DbfreadReadsBothTablesAfterEveryKindOfChange) {
    TempFolder folder;
    for (Kind kind : {Kind::Log, Kind::OlderLog, Kind::SentData}) {
        const std::vector<Snapshot> snapshots = Scenario(folder, kind).run();
        const ReaderOutput read = readWith("dbfread", snapshots);
        if (read.skipped)
            GTEST_SKIP() << read.output;
        EXPECT_EQ(read.output, expectedOutput(snapshots));
    }
}

TEST(DbaseReaders, PythonDbfReadsTheVisualFoxProTable) {
    // python3-dbf reads no dBASE IV memo files (.dbt with length headers), only the FoxPro ones.
    TempFolder folder;
    const std::vector<Snapshot> snapshots = Scenario(folder, Kind::SentData).run();
    const ReaderOutput read = readWith("dbf", snapshots);
    if (read.skipped)
        GTEST_SKIP() << read.output;
    EXPECT_EQ(read.output, expectedOutput(snapshots));
}

// LibreOffice shows memos as cell text, so the test memos keep to text: no control bytes other
// than the carriage returns that end HL7 segments, which come out as line feeds.
TEST(DbaseReaders, LibreOfficeReadsBothTables) {
    std::string unreadable(kUnreadable);
    for (char c = 0; c < 0x20; ++c)
        if (c != '\r')
            unreadable += c;
    unreadable += '\x7F';
    TempFolder folder;
    std::vector<Snapshot> logs = Scenario(folder, Kind::Log, unreadable).run();
    const std::vector<Snapshot> older = Scenario(folder, Kind::OlderLog, unreadable).run();
    logs.insert(logs.end(), older.begin(), older.end());
    std::vector<Snapshot> sent = Scenario(folder, Kind::SentData, unreadable).run();
    std::vector<Snapshot> all = logs;
    all.insert(all.end(), sent.begin(), sent.end());
    const ReaderOutput read = readWith("soffice", all);
    if (read.skipped)
        GTEST_SKIP() << read.output;

    for (Snapshot& snapshot : logs)
        for (auto& record : snapshot.records)
            std::replace(record[3].begin(), record[3].end(), '\r', '\n');
    // LibreOffice 7.4 reads no Visual FoxPro memo (it takes the binary block number for text),
    // whoever wrote the table; the chart numbers must still come through.
    for (Snapshot& snapshot : sent)
        for (auto& record : snapshot.records)
            record[1].clear();
    std::vector<Snapshot> expected = logs;
    expected.insert(expected.end(), sent.begin(), sent.end());
    EXPECT_EQ(read.output, expectedOutput(expected));
}

// The sent-data table after its charts were sent three times over, each time with another message.
class ResentCharts {
public:
    static constexpr std::uint32_t kCharts = 10;

    explicit ResentCharts(const std::string& path) : path_(path), snapshot_{path, {}} {
        createSentDataTable(path);
        Table table(path, Access::Shared);
        for (std::uint32_t c = 0; c < kCharts; ++c)
            snapshot_.records.push_back({"CHART" + std::to_string(c), message(c, 0)});
        std::vector<std::vector<std::string>> rows = snapshot_.records;
        table.appendAll(rows);
        for (unsigned round = 1; round <= 3; ++round) {
            std::vector<Table::MemoUpdate> updates;
            for (std::uint32_t c = 0; c < kCharts; ++c) {
                snapshot_.records[c][1] = message(c, round);
                updates.push_back({c, 1, snapshot_.records[c][1]});
            }
            table.replaceMemos(updates);
        }
    }

    // Every chart holds its last message, for this program and, if asked, for dbfread.
    enum class Readers { This, AndDbfread };
    void expectLastMessages(Readers readers) const {
        Table table(path_, Access::Shared);
        ASSERT_EQ(table.recordCount(), kCharts);
        for (std::uint32_t c = 0; c < kCharts; ++c)
            EXPECT_EQ(table.read(c).values, snapshot_.records[c]) << "chart " << c;
        if (readers == Readers::This)
            return;
        const ReaderOutput read = readWith("dbfread", {snapshot_});
        if (!read.skipped) {
            EXPECT_EQ(read.output, expectedOutput({snapshot_}));
        }
    }

    // The memo file is no larger than twice the last messages: header and blocks.
    std::uintmax_t liveBytes() const {
        std::uintmax_t bytes = MemoFile::kHeaderSize;
        for (const auto& record : snapshot_.records)
            bytes += (8 + record[1].size() + 63) / 64 * 64;
        return bytes;
    }

private:
    static std::string message(std::uint32_t chart, unsigned round) {
        return memoBytes(300 + (chart * 431 + round * 977) % 2500, chart * 10 + round, kUnreadable);
    }

    std::string path_;
    Snapshot snapshot_;
};

// Moving memos down, killed after any step (a copy written, each record pointed at its copy, the
// file cut): every chart keeps its last message, and the next try gives the space back.
TEST(DbaseReaders, ReclaimKilledAfterAnyStepLosesNoMessage) {
    for (int dieAt = 1;; ++dieAt) {
        SCOPED_TRACE("killed after step " + std::to_string(dieAt));
        TempFolder folder;
        const std::string path = folder.file("ZAVPatData.dbf");
        const ResentCharts charts(path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                Table table(path, Access::Shared);
                int steps = 0;
                table.setReclaimStepHook([&](Table::ReclaimStep) {
                    if (++steps == dieAt)
                        ::_exit(3); // no destructor runs, nothing is closed by the program
                });
                ::_exit(table.reclaimMemoSpace() ? 0 : 4);
            } catch (...) {
                ::_exit(5);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 3 || code == 0) << "exit code " << code;
        charts.expectLastMessages(ResentCharts::Readers::AndDbfread);
        const std::string memo = folder.file("ZAVPatData.fpt");
        if (code == 0) { // every step had its turn
            EXPECT_LE(std::filesystem::file_size(memo), 2 * charts.liveBytes());
            EXPECT_GT(dieAt, 3);
            break;
        }
        Table(path, Access::Shared).reclaimMemoSpace();
        charts.expectLastMessages(ResentCharts::Readers::This);
        EXPECT_LE(std::filesystem::file_size(memo), 2 * charts.liveBytes());
    }
}

} // namespace
} // namespace quillory::dbase
