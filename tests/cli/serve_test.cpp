/*
 * Runs cli::serve and cli::serveNetwork against temporary installations. It checks what they write
 * to the error stream, what the channel answers and what ends up in the log. serve takes a
 * callback that it calls between polls. The tests use that callback to play the far side of the
 * channel, or to move the clock and change tables between cycles. Returning false from the
 * callback stops serve. TCP and serial cases each exchange one framed query and expect the reply
 * and one log record. Settings that cannot be used must end with code 1 before the callback is
 * ever called.
 */
#include "cli/Serve.h"

#include "core/Clock.h"
#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "platform/dbase/LocalTables.h"
#include "support/ChannelTestSupport.h"
#include "support/PracticeBuilder.h"
#include "support/PtyPair.h"
#include "support/TcpTestClient.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <utility>

namespace quillory {
namespace {

using namespace test;
using namespace std::chrono_literals;

// A settings file beside empty tables, as init-tables leaves them.
struct Installation {
    // The settings member is built before this body runs, so the tables are created beside a
    // settings file that already exists.
    explicit Installation(const std::string& options) : settings(options) {
        dbase::createLogTable(DbfTransferLog::pathBeside(settings.path()));
        dbase::createSentDataTable(settings.dir() + "/ZAVPatData.dbf");
    }
    // Each call reads the log afresh through a new DbfTransferLog.
    std::size_t logRecords() {
        std::size_t n = 0;
        DbfTransferLog(DbfTransferLog::pathBeside(settings.path()))
            .forEach([&n](const DbfTransferLog::Entry&) { ++n; });
        return n;
    }
    TempSettings settings;
};

// This head stops inside the QRD segment; the full-disk test appends a long field and a carriage
// return to it.
const std::string kLongQueryHead =
    "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||QRY^Q01|M1|P|2.3.1\rQRD|1|R|QRD-3|";

// Port 0 lets the system choose. The number is read while the probe still listens, and the probe
// releases the port on return so serve can take it.
quint16 freePort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::AnyIPv4, 0));
    return probe.serverPort();
}

TEST(Serve, TcpSaysWhereItListensAndAnswersUntilToldToStop) {
    const struct {
        std::string settings;
        std::string listening; // then ":PORT"
        std::string restriction;
        bool warned; // listening on every address for everyone
    } cases[] = {
        {"", "0.0.0.0", "", true},
        {"TCPBind=127.0.0.1\nTCPAllowFrom=127.0.0.0/8, ::1\n", "127.0.0.1",
         ", for 127.0.0.0/8, ::1 only", false},
        {"TCPAllowFrom=127.0.0.1, 0.0.0.0/0\n", "0.0.0.0", "", true},
        {"TCPBind=::\nTCPAllowFrom=::/0\n", "[::]", " (IPv4 and IPv6)", true},
        {"TCPBind=::\nTCPAllowFrom=::ffff:127.0.0.1\n", "[::]",
         " (IPv4 and IPv6), for ::ffff:127.0.0.1 only", false},
    };
    for (const auto& c : cases) {
        const quint16 port = freePort();
        Installation install("TransferType=TCP\nTCPPort=" + std::to_string(port) + "\n" +
                             c.settings);
        std::ostringstream err;
        std::string reply;
        // The first poll sends one framed query and keeps the reply; returning false then stops
        // serve.
        const int code = cli::serve(install.settings.path(), err, [&] {
            if (reply.empty())
                reply = exchange(port, {framed(kQuery)});
            return false;
        });
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_EQ(reply, kReply);
        EXPECT_NE(err.str().find(" quillory-cli serve: TCP listening on " + c.listening + ":" +
                                 std::to_string(port) + c.restriction + "\n"),
                  std::string::npos)
            << err.str();
        EXPECT_EQ(
            err.str().find("warning: the TCP channel listens on every address for everyone") !=
                std::string::npos,
            c.warned)
            << err.str();
        EXPECT_EQ(install.logRecords(), 1u);
        // After serve returns, nothing accepts connections on the port any more.
        EXPECT_FALSE(TcpTestClient(port).connected()); // stopped
    }
}

TEST(Serve, UnusableChannelsEndWithAMessage) {
    // Holds a port so that the first case finds it taken.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    const struct {
        std::string settings;
        const char* says;
    } cases[] = {
        {"TransferType=TCP\nTCPPort=" + std::to_string(occupant.serverPort()), "cannot listen"},
        {"TransferType=TCP\nTCPPort=port", "cannot listen"},
        {"TransferType=TCP\nTCPPort=", "cannot listen"},
        // A restriction that cannot be read never leaves the channel open to all.
        {"TransferType=TCP\nTCPPort=5000\nTCPAllowFrom=10.0.0.0/8, 10.0.0.300",
         "cannot start the TCP channel: TCPAllowFrom \"10.0.0.0/8, 10.0.0.300\": \"10.0.0.300\""},
        {"TransferType=TCP\nTCPPort=5000\nTCPBind=localhost", "TCPBind \"localhost\""},
        {"TransferType=TCP\nTCPPort=5000\nTCPMaxConnections=0", "TCPMaxConnections \"0\""},
        {"TransferType=Serial\nCommPort=quillory-no-such-tty", "/dev/quillory-no-such-tty"},
        {"TransferType=Serial\nCommPort=", "cannot open the serial port"},
        {"TransferType=Network\nNetworkResult=/nonexistent/results", "/nonexistent/results"},
        {"TransferType=serial", "\"serial\" names no channel"},
    };
    for (const auto& c : cases) {
        Installation install(c.settings + "\n");
        std::ostringstream err;
        bool asked = false;
        // asked records any call. A channel that cannot start must return 1 without polling even
        // once.
        const int code = cli::serve(install.settings.path(), err, [&] { return !(asked = true); });
        EXPECT_EQ(code, 1) << c.settings;
        EXPECT_FALSE(asked) << c.settings;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << c.settings << ": " << err.str();
    }
}

TEST(Serve, SerialAnswersAndEndsWhenTheLineIsLost) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    Installation install("TransferType=Serial\nCommPort=" + pty.channelPath() + "\n");
    std::ostringstream err;
    std::string reply;
    // The device side runs here, between the polls, since the channel needs this thread.
    const int code = cli::serve(install.settings.path(), err, [&] {
        if (reply.empty()) {
            pty.write(framed(kQuery));
            // Waits up to five seconds for a reply of the expected length, then hangs up.
            // Returning true keeps serve polling, so only the lost line ends it, with code 1.
            reply = pty.read(kReply.size(), 5s);
            pty.hangUp();
        }
        return true;
    });
    EXPECT_EQ(reply, kReply);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("hung up"), std::string::npos) << err.str();
    EXPECT_EQ(install.logRecords(), 1u);
}

// A log on a full disk: as on TCP, no reply goes out whose record is not in the log, and serve
// says so for each query.
TEST(Serve, SerialSendsNoReplyWhoseRecordCannotBeWritten) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Mounting a 256 KiB tmpfs needs privileges; where it fails, the test is skipped rather than
    // failed.
    if (std::system(("mount -t tmpfs -o size=256k tmpfs '" + folder + "' 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string dir;
        // Unmounts on every way out of the test after the mount.
        ~Unmount() { std::system(("umount '" + dir + "'").c_str()); }
    } unmount{folder};
    const std::string settings = folder + "/quillory.NFO";
    std::ofstream(settings) << "[Options]\nTransferType=Serial\nCommPort=" << pty.channelPath()
                            << "\nLogging=1\n";
    dbase::createLogTable(DbfTransferLog::pathBeside(settings));
    dbase::createSentDataTable(folder + "/ZAVPatData.dbf");
    const std::string filler = folder + "/filler";
    {
        std::ofstream fill(filler, std::ios::binary);
        const std::string block(4096, 'f');
        // Writes 4 KiB blocks until a write or flush fails, which leaves the small file system
        // full; the block scope then closes the file.
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
    }
    // Longer than the room a memo file keeps at its end, so that its record needs new space.
    const std::string query = kLongQueryHead + std::string(8000, 'P') + "\r";
    // The expected reply is the query without its final carriage return.
    const std::string reply = query.substr(0, query.size() - 1);

    std::ostringstream err;
    std::string unanswered, answered;
    bool asked = false;
    cli::serve(settings, err, [&] {
        // std::exchange returns the old value, so only the first call does the work. Calls made
        // while pty reads pump events return false at once.
        if (std::exchange(asked, true)) // asked again from the events that pumping runs
            return false;
        // Ten queries arrive while the disk is full: none may be answered, and each must be
        // reported.
        for (int i = 0; i < 10; ++i)
            pty.write(framed(query));
        // Waits 1.5 s for as many bytes as ten replies would fill; an empty result means none was
        // sent.
        unanswered = pty.read(10 * reply.size(), 1500ms); // all of them, if they came
        // Removing the filler frees space, so the eleventh query can be logged and answered.
        std::filesystem::remove(filler);
        pty.write(framed(query));
        answered = pty.read(reply.size(), 5s);
        return false;
    });
    EXPECT_EQ(unanswered, "");
    EXPECT_TRUE(answered == reply) << answered.size() << " bytes";
    std::size_t reports = 0;
    for (std::size_t at = 0;
         (at = err.str().find("No space left on device", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(reports, 10u) << err.str();
    std::size_t records = 0;
    DbfTransferLog(DbfTransferLog::pathBeside(settings))
        .forEach([&](const DbfTransferLog::Entry& e) {
            // Only the answered query reaches the log, with the QRD-3 field of the query head as
            // its result.
            EXPECT_EQ(e.result, "QRD-3");
            ++records;
        });
    EXPECT_EQ(records, 1u);
}

TEST(Serve, NetworkSaysWhenItsFirstCycleComes) {
    // Only the directory of this settings file is used, as an existing results folder.
    TempSettings probe("");
    Installation install("TransferType=Network\nNetworkResult=" + probe.dir() + "\n");
    std::ostringstream err;
    // The callback stops after the first poll, and the last argument gives the stop reason that
    // serve reports.
    EXPECT_EQ(cli::serve(
                  install.settings.path(), err, [] { return false; },
                  [] { return std::string("SIGTERM"); }),
              0);
    // With no timing settings, the message gives the first cycle after 10 s and 150 s between
    // later cycles.
    EXPECT_NE(err.str().find(" quillory-cli serve: Network: first cycle in 10 s, then 150 s after "
                             "each, into " +
                             probe.dir() + "\n"),
              std::string::npos)
        << err.str();
    // The last line says why it stopped.
    EXPECT_NE(err.str().find(" quillory-cli serve: stopping on SIGTERM\n"), std::string::npos)
        << err.str();
}

// serve on the network share writes the log as the other programs do: after another program
// started a new log it writes to that one, and when its own clock passes a month's end it starts
// a new log itself. Each record ends up once in the log or an archive.
TEST(Serve, NetworkWritesEachRecordToTheLogOfItsTime) {
    test::PracticeBuilder practice;
    // Rewrites both patients with a new street and modification date on each call, so every cycle
    // has both charts to export.
    const auto patients = [&practice](const std::string& street, const ads::Value& modified) {
        practice.clearRows();
        for (const char* chart : {"DOEJA000", "DOEJO000"})
            practice.patient({{"Chart Number", text(chart)},
                              {"Last Name", text("DOE")},
                              {"Street 1", ads::Value::ofText(chart + street)},
                              {"Patient Type", text("Patient")},
                              {"Date Modified", modified}});
    };
    patients(" 1 ELM ST", stamp(2026, 1, 1));
    const std::string results = practice.root() + "/results";
    std::filesystem::create_directory(results);
    const std::string settings =
        practice.write("TransferType=Network\nNetworkResult=" + results + "\n");
    const std::string logPath = DbfTransferLog::pathBeside(settings);
    dbase::createLogTable(logPath);
    dbase::createSentDataTable(practice.root() + "/ZAVPatData.dbf");

    // serve's clock starts one minute before November ends.
    FixedClock clock({2026, 11, 30, 23, 59, 0, 0});
    std::ostringstream err;
    std::size_t seen = 0;
    // Counts "charts collected" lines to learn how many cycles have finished. It returns true
    // without changing anything until a new cycle shows up.
    const auto betweenCycles = [&] {
        const std::string text = err.str();
        std::size_t cycles = 0;
        for (auto at = text.find("charts collected"); at != std::string::npos;
             at = text.find("charts collected", at + 1))
            ++cycles;
        if (cycles == seen)
            return true;
        seen = cycles;
        // Another writer, with its clock at 00:00:05 on 1 December, rolls the log over and appends
        // a record. serve's clock stays in November, yet its next records must go to the December
        // log started by the other writer.
        if (cycles == 1) {
            // Another program, whose clock is ahead, starts December's log.
            FixedClock ahead({2026, 12, 1, 0, 0, 5, 0});
            DbfTransferLog other(logPath, ahead);
            other.rollOverMonthly(24);
            other.appendLogRecord("TCP", "10.0.0.1:4000", "10.0.0.1:4000", "QRY", "other");
            clock.set({2026, 11, 30, 23, 59, 50, 0});
            patients(" 2 OAK ST", stamp(2026, 11, 30, 23, 59, 30));
            practice.writeTables();
        } else if (cycles == 2) {
            clock.set({2027, 1, 1, 0, 0, 10, 0});
            patients(" 3 ASH ST", stamp(2027, 1, 1));
            practice.writeTables();
        }
        // Returning false after the third cycle ends serve.
        return cycles < 3;
    };
    // Both delays are zero, so the cycles follow one another without waiting.
    EXPECT_EQ(cli::serveNetwork(
                  settings, err, betweenCycles, [] { return std::string("SIGTERM"); },
                  {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}, clock),
              0)
        << err.str();
    EXPECT_EQ(seen, 3u) << err.str();

    const auto records = [](const std::string& path) {
        std::vector<std::string> found;
        DbfTransferLog(path).forEach([&found](const DbfTransferLog::Entry& e) {
            found.push_back(e.logTime + " " + e.request + " " + e.result);
        });
        return found;
    };
    const std::string exported = "Demographics Exported Successfully";
    // November's archive holds the first cycle's records. December's holds the other writer's
    // record and then serve's records stamped 23:59:50. The current log holds only the January
    // cycle.
    EXPECT_EQ(log_archives::archivedMonths(logPath),
              (std::vector<std::string>{"2026-11", "2026-12"}));
    EXPECT_EQ(records(log_archives::archivePath(logPath, "2026-11")),
              (std::vector<std::string>{"2026-11-30 23:59:00 DOEJA000 " + exported,
                                        "2026-11-30 23:59:00 DOEJO000 " + exported}));
    EXPECT_EQ(records(log_archives::archivePath(logPath, "2026-12")),
              (std::vector<std::string>{"2026-12-01 00:00:05 QRY other",
                                        "2026-11-30 23:59:50 DOEJA000 " + exported,
                                        "2026-11-30 23:59:50 DOEJO000 " + exported}));
    EXPECT_EQ(records(logPath),
              (std::vector<std::string>{"2027-01-01 00:00:10 DOEJA000 " + exported,
                                        "2027-01-01 00:00:10 DOEJO000 " + exported}));
}

} // namespace
} // namespace quillory
