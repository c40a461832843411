/*
 * TcpQueryChannel is tested end to end on a loopback port. Each test starts a channel through the
 * fixture, which gives it a shared LoggingSwitch, an error list guarded by a mutex and a
 * FakeThrottleClock. The tests then talk to the channel with TcpTestClient, the exchange helper or
 * a Python client, and check replies, closes and log records. The cases cover one exchange per
 * connection, the frame bound, silent and refused peers, the connection limit and the system
 * backlog, bind addresses, log growth under a flood, failing and held log appends, restarts,
 * random abrupt peers and running out of file descriptors.
 */
#include "channels/QueryExchange.h"
#include "channels/TcpQueryChannel.h"

#include "log/DbfTransferLog.h"
#include "platform/dbase/LocalTables.h"
#include "settings/SettingsFile.h"
#include "support/ChannelTestSupport.h"
#include "support/TcpTestClient.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace quillory {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Eight blanks that every expected request record ends with.
const std::string kSpaces(8, ' ');
// Ends after MSH-8, so the text a test appends starts with MSH-9, the message type.
const std::string kMsh8 = "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||";

class TcpQueryChannelTest : public ::testing::Test {
protected:
    // The channel reads TransferType from this file when it writes a record.
    TcpQueryChannelTest() : settings_("TransferType=TCP\n") {}

    // Port 0 lets the system choose a free port, which port() gives back. A start that does not
    // reach Listening fails the calling test but still returns the channel.
    std::unique_ptr<TcpQueryChannel> start(TransferLog& log, const TcpListenOptions& options = {}) {
        auto channel = std::make_unique<TcpQueryChannel>(
            log, logging_, settings_.path(),
            [this](const std::string& message) {
                // Errors may be reported from another thread, so they are taken under
                // errorsMutex_, and errors() returns a copy made under it.
                std::lock_guard lock(errorsMutex_);
                errors_.push_back(message);
            },
            clock_.timing());
        EXPECT_EQ(channel->start(quint16(0), options), TcpQueryChannel::StartResult::Listening)
            << channel->errorText();
        return channel;
    }

    std::vector<std::string> errors() {
        std::lock_guard lock(errorsMutex_);
        return errors_;
    }

    TempSettings settings_;
    FakeThrottleClock clock_;
    LoggingSwitch logging_{true};
    std::mutex errorsMutex_;
    std::vector<std::string> errors_;
};

TEST_F(TcpQueryChannelTest, OneExchangePerConnection) {
    std::string withZero = kQuery;
    // A NUL before the chart must survive framing, the reply and the log.
    withZero.insert(withZero.find("SMIJA"), 1, '\0');
    // A reply of about 60 KB, too long to go out in one small buffer.
    const std::string longQuery = kMsh8 + "QRY^Q01\rQRD|1|R|I|" + std::string(60'000, 'L') + "\r";
    const std::string frame = framed(kQuery);
    // One byte past 64 KiB, with neither a start byte nor an end marker.
    const std::string garbage(64 * 1024 + 1, 'g');
    // A query padded to fill the frame bound exactly, and one byte more.
    const std::string head = kMsh8 + "QRY^Q01\rQRD|1|R|I|";
    // Framed, fullQuery is exactly kMaxTcpFrameBytes. The 4 covers the final CR plus the start
    // byte and the two-byte end marker that the records show framing adds. overQuery frames to one
    // byte more, which the record notes as 65537 bytes.
    const std::string fullQuery =
        head + std::string(kMaxTcpFrameBytes - head.size() - 4, 'P') + "\r";
    const std::string overQuery =
        head + std::string(kMaxTcpFrameBytes - head.size() - 3, 'P') + "\r";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool halfClose;
        bool logging;
        std::string reply;
        std::vector<std::pair<std::string, std::string>> records; // request, result
    };
    // Only the first frame on a connection is answered. Data that ends with no end marker, or that
    // lacks a start byte, is recorded as invalid, even with logging off, and gets no reply.
    const Case cases[] = {
        {"one piece", {frame}, false, true, kReply, {{kReply + kSpaces, "I"}}},
        {"three pieces",
         {frame.substr(0, 10), frame.substr(10, 70), frame.substr(80)},
         false,
         true,
         kReply,
         {{kReply + kSpaces, "I"}}},
        {"zero byte kept",
         {framed(withZero)},
         false,
         true,
         withZero.substr(0, withZero.size() - 1),
         {{withZero.substr(0, withZero.size() - 1) + kSpaces, "I"}}},
        {"reply longer than one buffer",
         {framed(longQuery)},
         false,
         true,
         longQuery.substr(0, longQuery.size() - 1),
         {{longQuery.substr(0, longQuery.size() - 1) + kSpaces, "I"}}},
        {"two frames: only the first",
         {frame + framed(kMsh8 + "QRY^Q01\rQRD|2|R|D\r")},
         false,
         true,
         kReply,
         {{kReply + kSpaces, "I"}}},
        {"logging off", {frame}, false, false, kReply, {}},
        {"demographics", {framed(kMsh8 + "ADT^A28\rPID|1\r")}, false, true, "", {}},
        {"one segment", {framed(kMsh8 + "QRY^Q01\r")}, false, true, "", {}},
        {"no end marker, peer closes",
         {"\x0BMSH|abc\r"},
         true,
         true,
         "",
         {{"\x0BMSH|abc\r" + kSpaces, "Invalid HL7 Request!"}}},
        {"invalid is logged with logging off",
         {"\x0BMSH|abc\r"},
         true,
         false,
         "",
         {{"\x0BMSH|abc\r" + kSpaces, "Invalid HL7 Request!"}}},
        {"end marker without start byte",
         {"MSH|abc\r\x1C\r"},
         false,
         true,
         "",
         {{"MSH|abc\r\x1C\r" + kSpaces, "Invalid HL7 Request!"}}},
        {"query that fills the frame bound",
         {framed(fullQuery)},
         false,
         true,
         fullQuery.substr(0, fullQuery.size() - 1),
         {{fullQuery.substr(0, fullQuery.size() - 1) + kSpaces, "I"}}},
        {"query one byte past the frame bound: invalid, cut, unanswered",
         {framed(overQuery)},
         false,
         false,
         "",
         {{framed(overQuery).substr(0, kMaxLoggedInvalidBytes) + " [65537 bytes received]",
           "Invalid HL7 Request!"}}},
        {"garbage past the frame bound: only its first 1 KiB logged",
         {garbage},
         true,
         true,
         "",
         {{garbage.substr(0, kMaxLoggedInvalidBytes) + " [65537 bytes received]",
           "Invalid HL7 Request!"}}},
    };
    for (const Case& c : cases) {
        FakeTransferLog log;
        logging_.set(c.logging);
        auto channel = start(log);
        TcpTestClient client(channel->port());
        ASSERT_TRUE(client.connected()) << c.name;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            // The server holds what came before, a frame without its end, when the next arrives.
            if (i > 0) {
                // Each earlier piece must have been read by the server before the next goes out,
                // so that the pieces arrive in separate reads.
                ASSERT_TRUE(client.waitUntilServerRead()) << c.name << ", piece " << i;
            }
            client.send(c.pieces[i]);
        }
        // The half-close ends a frame that has no end marker.
        if (c.halfClose)
            client.shutdownOutput();
        // Every case ends with the server closing the connection, with or without a reply.
        const std::string reply = client.readUntilClosed();
        EXPECT_TRUE(client.closed()) << c.name;
        // EXPECT_TRUE prints only the size on failure, not two strings of up to 64 KiB.
        EXPECT_TRUE(reply == c.reply) << c.name << ": " << reply.size() << " bytes";
        std::vector<LogRecord> expected;
        for (const auto& [request, result] : c.records)
            expected.push_back({"TCP", client.peer(), client.peer(), request, result});
        // After a peer's own close the record may follow the close by a moment.
        pumpUntil([&] { return log.records().size() >= expected.size(); }, 2s);
        EXPECT_EQ(log.records(), expected) << c.name;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(TcpQueryChannelTest, PythonHl7ClientGetsTheQueryBack) {
    FakeTransferLog log;
    auto channel = start(log);
    QProcess python;
    // The script gets the port and the query in hex. The test expects three output lines: the
    // reply in hex, the message type and the result.
    python.start("/usr/bin/python3",
                 {QString(QUILLORY_TESTS_DIR) + "/channels/mllp_query.py",
                  QString::number(channel->port()),
                  QString::fromLatin1(QByteArray::fromStdString(kQuery).toHex())});
    // The script may take up to 30 seconds before the test gives up.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QByteArray::fromHex(lines[0]).toStdString(), kReply);
    EXPECT_EQ(lines[1], "QRY^Q01");
    EXPECT_EQ(lines[2], "I");
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].result, "I");
}

TEST_F(TcpQueryChannelTest, SilentPeersAreCutOffAndDoNotDelayOthers) {
    FakeTransferLog log;
    auto channel = start(log);
    // With the default limit of 64, 63 silent peers leave a single place for the query.
    const int kSilent = TcpListenOptions().maxConnections - 1; // one place left for the query
    const auto opened = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<TcpTestClient>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<TcpTestClient>(channel->port()));
        ASSERT_TRUE(silent.back()->connected()) << i;
    }
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange(channel->port(), {framed(kQuery)}), kReply);
    // The query is answered within a second although every other place is held.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);

    for (auto& client : silent) {
        EXPECT_EQ(client->readUntilClosed(), "");
        EXPECT_TRUE(client->closed());
    }
    const auto waited = std::chrono::steady_clock::now() - opened;
    // Silent peers are closed no sooner than 4.5 s and no later than 8 s after they connected.
    EXPECT_GE(waited, 4500ms);
    EXPECT_LT(waited, 8s);
    // One silent peer is recorded; the others from the same address are counted, and the count
    // is written when the minute is over.
    const std::vector<LogRecord> records = log.records();
    ASSERT_EQ(records.size(), 2u);
    int invalid = 0;
    for (const LogRecord& record : records)
        invalid += record.request == kSpaces && record.result == kInvalidRequest;
    EXPECT_EQ(invalid, 1);
    clock_.advance(60s);
    ASSERT_TRUE(pumpUntil([&] { return log.records().size() == 3; }, 2s));
    // 63 silent peers: one is recorded and 62 are counted.
    EXPECT_EQ(log.records()[2].result, std::to_string(kSilent - 1) + " more invalid HL7 requests");
}

TEST_F(TcpQueryChannelTest, TextPastTheFrameBoundEndsAtOnce) {
    FakeTransferLog log;
    auto channel = start(log);
    TcpTestClient client(channel->port());
    // A start byte, then more than kMaxRequestBytes with no end marker.
    const std::string flood = "\x0B" + std::string(kMaxRequestBytes + 100'000, 'F');
    const auto started = std::chrono::steady_clock::now();
    client.send(flood); // may fail part-way once the server has had enough
    EXPECT_EQ(client.readUntilClosed(), "");
    // The channel must close within three seconds and not wait for the rest of the flood.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    const std::vector<LogRecord> records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].result, kInvalidRequest);
    const std::optional<std::size_t> received = receivedBytesNote(records[0].request);
    ASSERT_TRUE(received) << records[0].request.size() << " bytes";
    EXPECT_GT(*received, kMaxTcpFrameBytes);
    // The count lies past the frame bound, but by at most 64 KiB.
    EXPECT_LE(*received, kMaxTcpFrameBytes + 64 * 1024);
    EXPECT_TRUE(records[0].request.substr(0, kMaxLoggedInvalidBytes) ==
                flood.substr(0, kMaxLoggedInvalidBytes));
}

// Sockets of this process: the clients' ends and those the channel accepted.
int openSockets() {
    // Counts the descriptors whose link target starts with socket:. An unreadable link gives an
    // empty path through the error_code overload and counts as none.
    int sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        sockets +=
            std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:");
    }
    return sockets;
}

TEST_F(TcpQueryChannelTest, ConnectionsPastTheBoundWaitInTheSystemsBacklog) {
    FakeTransferLog log;
    TcpListenOptions options;
    options.maxConnections = 3;
    auto channel = start(log, options);
    // Taken after the channel started, so its listening socket is already in the baseline.
    const int before = openSockets();
    std::vector<std::unique_ptr<TcpTestClient>> silent;
    for (int i = 0; i < options.maxConnections; ++i)
        silent.push_back(std::make_unique<TcpTestClient>(channel->port()));
    TcpTestClient waiting(channel->port()); // the system completes its connection all the same
    ASSERT_TRUE(waiting.connected());
    ASSERT_TRUE(waiting.send(framed(kQuery)));
    // While three silent peers hold every place, the query gets no reply within a second and the
    // connection stays open.
    EXPECT_EQ(waiting.readUntilClosed(1s), "");
    EXPECT_FALSE(waiting.closed());
    // Four clients, and on the channel's side only three: the fourth was never accepted.
    EXPECT_EQ(openSockets() - before, 2 * options.maxConnections + 1);

    silent.front()->shutdownOutput(); // its exchange ends, and gives its place back
    EXPECT_EQ(waiting.readUntilClosed(2s), kReply);
    EXPECT_TRUE(waiting.closed());
}

TEST_F(TcpQueryChannelTest, PeersOutsideTheAllowListAreCutOffAndLoggedOnce) {
    struct Case {
        const char* name;
        std::string allowFrom;
        bool served;
    };
    const Case cases[] = {
        {"other networks", "10.0.0.0/8, 192.168.1.20, fd00::/8, ::1", false},
        {"its network", "10.0.0.0/8, 127.0.0.0/8", true},
        {"its address", "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        FakeTransferLog log;
        // With logging off, refusals are the only records there can be.
        logging_.set(false); // so that only refusals are recorded
        TcpListenOptions options;
        options.allowFrom = TcpAllowList::parse(c.allowFrom);
        auto channel = start(log, options);
        std::string firstPeer;
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i) {
            TcpTestClient client(channel->port());
            ASSERT_TRUE(client.connected()) << c.name;
            client.send(framed(kQuery)); // may fail once the channel has cut it off
            EXPECT_EQ(client.readUntilClosed(), c.served ? kReply : "") << c.name;
            EXPECT_TRUE(client.closed()) << c.name;
            if (i == 0)
                firstPeer = client.peer();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << c.name;
        std::vector<LogRecord> expected;
        if (!c.served)
            expected.push_back(
                {"TCP", firstPeer, firstPeer, "", "Connection refused: not in TCPAllowFrom"});
        pumpUntil([&] { return log.records().size() >= expected.size(); }, 2s);
        EXPECT_EQ(log.records(), expected) << c.name;
    }
    EXPECT_TRUE(errors().empty());
}

// TCPBind as written in the settings; "::" takes IPv4 peers too, and logs them as IPv4.
TEST_F(TcpQueryChannelTest, ListensOnlyOnTheAddressItIsBoundTo) {
    const struct {
        const char* bind;
        // Each address is a destination on the channel's port, and it must accept a connection
        // only where the bind covers it.
        std::vector<std::pair<const char*, bool>> peers; // address, connects
    } cases[] = {
        {"127.0.0.2", {{"127.0.0.1", false}, {"127.0.0.2", true}, {"::1", false}}},
        {"::ffff:127.0.0.2", {{"127.0.0.1", false}, {"127.0.0.2", true}}},
        {"::1", {{"127.0.0.1", false}, {"::1", true}}},
        {"::", {{"127.0.0.1", true}, {"127.0.0.2", true}, {"::1", true}}},
    };
    for (const auto& c : cases) {
        settings_.write(std::string("TransferType=TCP\nTCPBind=") + c.bind + "\n");
        FakeTransferLog log;
        auto channel = start(log, readTcpListenOptions(SettingsFile(settings_.path())));
        for (const auto& [address, connects] : c.peers) {
            QTcpSocket peer;
            peer.connectToHost(QHostAddress(address), channel->port());
            EXPECT_EQ(peer.waitForConnected(2000), connects) << c.bind << " from " << address;
        }
        TcpTestClient client(channel->port()); // 127.0.0.1
        if (!client.connected())
            continue;
        ASSERT_TRUE(client.send(framed(kQuery)));
        EXPECT_EQ(client.readUntilClosed(), kReply) << c.bind;
        const std::vector<LogRecord> records = log.records(); // the peers above sent nothing
        ASSERT_FALSE(records.empty()) << c.bind;
        EXPECT_EQ(records.back().receivePort, client.peer()) << c.bind;
        EXPECT_EQ(records.back().result, "I") << c.bind;
    }
}

std::uintmax_t logFilesSize(const std::string& dbf) {
    // The memo file sits beside the table with the same stem, so dbf must end in a four-character
    // extension such as .dbf.
    const std::string dbt = dbf.substr(0, dbf.size() - 4) + ".dbt";
    return std::filesystem::file_size(dbf) + std::filesystem::file_size(dbt);
}

// Anyone who reaches the port can send text that is no query, as often as they like: each
// address gets one record of its first KiB a minute, then a count.
TEST_F(TcpQueryChannelTest, AFloodOfInvalidRequestsAddsLittleToTheLog) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/log.dbf";
    dbase::createLogTable(path);
    // Size of the two files of an empty log table, the baseline for the growth check.
    const std::uintmax_t empty = logFilesSize(path);
    constexpr int kConnections = 500;
    // 70000 bytes with no start byte, past the frame bound.
    const std::string text(70'000, 'T');
    {
        DbfTransferLog log(path);
        auto channel = start(log);
        for (int i = 0; i < kConnections; ++i) {
            TcpTestClient client(channel->port());
            client.send(text); // may fail once the server has had enough
            EXPECT_EQ(client.readUntilClosed(), "");
        }
        // Makes the count of the other 499 requests due.
        clock_.advance(60s);
        // A fresh reader each poll sees the records the channel has written so far.
        pumpUntil([&] { return DbfTransferLog(path).recordNumbers().size() == 2; }, 2s);
        // 500 records of 64 KiB each before.
        EXPECT_LT(logFilesSize(path) - empty, 4096u);
    }
    std::vector<DbfTransferLog::Entry> entries;
    DbfTransferLog(path).forEach([&](const DbfTransferLog::Entry& e) { entries.push_back(e); });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].request.substr(0, kMaxLoggedInvalidBytes),
              text.substr(0, kMaxLoggedInvalidBytes));
    EXPECT_GT(receivedBytesNote(entries[0].request).value_or(0), kMaxTcpFrameBytes);
    EXPECT_EQ(entries[0].result, kInvalidRequest);
    EXPECT_EQ(entries[1].receivePort, "127.0.0.1");
    EXPECT_EQ(entries[1].request, "");
    // 500 connections: one recorded and 499 counted.
    EXPECT_EQ(entries[1].result, std::to_string(kConnections - 1) + " more invalid HL7 requests");
    EXPECT_TRUE(errors().empty());
}

TEST_F(TcpQueryChannelTest, FailedLogAppendSendsNothingAndKeepsListening) {
    FakeTransferLog log;
    auto channel = start(log);
    log.setFailing(true);
    // The connection ends with no reply while the append fails.
    EXPECT_EQ(exchange(channel->port(), {framed(kQuery)}), "");
    ASSERT_TRUE(pumpUntil([&] { return !errors().empty(); }, 2s));
    EXPECT_NE(errors()[0].find("log.dbf is locked"), std::string::npos) << errors()[0];

    log.setFailing(false);
    settings_.write("TransferType=Changed\n"); // read when the record is written
    EXPECT_EQ(exchange(channel->port(), {framed(kQuery)}), kReply);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].transferType, "Changed");
}

// Holds its first append until released, and counts the appends.
class GatedLog : public FakeTransferLog {
public:
    // Only the first call signals entry and then blocks until release. Every call is counted, and
    // the lock is dropped before the base append so that release and calls() are not blocked.
    void appendLogRecords(const std::vector<quillory::LogRecord>& records) override {
        std::unique_lock lock(mutex_);
        if (calls_++ == 0) {
            entered_ = true;
            changed_.notify_all();
            // The predicate covers spurious wakeups.
            changed_.wait(lock, [this] { return released_; });
        }
        lock.unlock();
        FakeTransferLog::appendLogRecords(records);
    }
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        // Returns false if no append has entered within five seconds.
        return changed_.wait_for(lock, 5s, [this] { return entered_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // entered_ is set by the first append, released_ by release(); both are read under mutex_.
    bool entered_ = false, released_ = false;
    int calls_ = 0;
};

TEST_F(TcpQueryChannelTest, ExchangesOfOnePassShareOneAppendAndRepliesWaitForIt) {
    GatedLog log;
    auto channel = start(log);
    TcpTestClient first(channel->port());
    ASSERT_TRUE(first.send(framed(kQuery)));
    ASSERT_TRUE(log.waitUntilEntered());
    // While its record is being written, the first peer gets nothing, and the others queue up.
    EXPECT_EQ(first.readUntilClosed(300ms), "");
    EXPECT_FALSE(first.closed());
    constexpr int kOthers = 15;
    std::vector<std::unique_ptr<TcpTestClient>> others;
    for (int i = 0; i < kOthers; ++i) {
        others.push_back(std::make_unique<TcpTestClient>(channel->port()));
        ASSERT_TRUE(others.back()->send(framed(kQuery)));
    }
    // The 15 waiting exchanges can now be written.
    log.release();
    EXPECT_EQ(first.readUntilClosed(), kReply);
    for (auto& other : others)
        EXPECT_EQ(other->readUntilClosed(), kReply);
    EXPECT_EQ(log.records().size(), std::size_t(kOthers + 1));
    // 16 exchanges in all; fewer than 1 + 15 / 2 = 8 appends shows that the waiting ones were
    // written in shared appends.
    EXPECT_LT(log.calls(), 1 + kOthers / 2) << "the waiting exchanges were not written together";
}

TEST_F(TcpQueryChannelTest, StartTellsWhyItIsNotListening) {
    FakeTransferLog log;
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    const std::string busy = std::to_string(occupant.serverPort());
    TcpQueryChannel channel(log, logging_, settings_.path());

    using Result = TcpQueryChannel::StartResult;
    // A port held by another server gives NotListening, with a reason in errorText().
    EXPECT_EQ(channel.start(busy), Result::NotListening);
    EXPECT_FALSE(channel.errorText().empty());
    for (const char* text : {"", "abc", "0", "65536"}) {
        // Empty text, text that is no number, and 0 or 65536, which lie outside 1 to 65535, give
        // CannotListen.
        EXPECT_EQ(channel.start(text), Result::CannotListen) << text;
        EXPECT_FALSE(channel.isListening());
    }

    // Stopping frees the port at once, so a restart on the same port works.
    occupant.close();
    ASSERT_EQ(channel.start(busy), Result::Listening) << channel.errorText();
    EXPECT_EQ(exchange(channel.port(), {framed(kQuery)}), kReply);
    channel.stop();
    // After stop, nothing accepts on the port.
    EXPECT_FALSE(TcpTestClient(quint16(std::stoi(busy))).connected());
    ASSERT_EQ(channel.start(busy), Result::Listening) << channel.errorText();
    EXPECT_EQ(exchange(channel.port(), {framed(kQuery)}), kReply);
}

TEST_F(TcpQueryChannelTest, AbruptAndGarbledPeersLeaveItServing) {
    FakeTransferLog log;
    auto channel = start(log);
    // A fixed seed makes the 300 peers do the same thing on every run.
    std::mt19937 random(4711);
    const std::string frame = framed(kQuery);
    std::vector<std::unique_ptr<TcpTestClient>> peers;
    for (int i = 0; i < 300; ++i) {
        auto peer = std::make_unique<TcpTestClient>(channel->port());
        // Half the peers start from a good frame and the rest from nothing. Up to 399 bytes, each
        // one of start byte, CR, end byte, NUL, bar and A, go in at random places, and then a
        // random-length prefix is sent.
        std::string bytes = random() % 2 ? frame : std::string();
        for (std::size_t n = random() % 400; n > 0; --n)
            bytes.insert(bytes.begin() + std::ptrdiff_t(random() % (bytes.size() + 1)),
                         "\x0B\r\x1C\0|A"[random() % 6]);
        peer->send(bytes.substr(0, random() % (bytes.size() + 1)));
        switch (random() % 3) {
        case 0:
            peer->reset(); // possibly while the reply is on its way
            break;
        case 1:
            peer->shutdownOutput();
            peers.push_back(std::move(peer));
            break;
        default:
            peers.push_back(std::move(peer)); // stays, or is cut off by the deadline
        }
    }
    // Destroying the peers that were kept closes them before the final check that the channel
    // still answers.
    peers.clear();
    EXPECT_EQ(exchange(channel->port(), {framed(kQuery)}), kReply);
}

// Highest descriptor number open in this process, taken from the names in /proc/self/fd.
int highestDescriptor() {
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    return highest;
}

TEST_F(TcpQueryChannelTest, AcceptsAgainAfterRunningOutOfDescriptors) {
    FakeTransferLog log;
    auto channel = start(log);
    std::vector<std::unique_ptr<TcpTestClient>> waiting;
    for (int i = 0; i < 8; ++i)
        waiting.push_back(std::make_unique<TcpTestClient>(channel->port(), false));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // With the soft limit one above the highest open descriptor, dup until it fails takes every
    // remaining number, so the channel cannot accept.
    low.rlim_cur = rlim_t(highestDescriptor() + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers; // take every free descriptor below the limit
    for (int fd; (fd = ::dup(0)) >= 0;)
        fillers.push_back(fd);
    for (auto& client : waiting)
        client->connect();
    // The test expects the channel to report the failed accept through the error callback within
    // three seconds.
    const bool refused = pumpUntil([&] { return !errors().empty(); }, 3s);
    // Descriptors and the limit are restored before any ASSERT can end the test.
    for (int fd : fillers)
        ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(refused);
    EXPECT_NE(errors()[0].find("TCP query listener"), std::string::npos) << errors()[0];

    waiting.clear();
    // Once the limit is back and the waiting clients are closed, a new exchange must be answered.
    EXPECT_EQ(exchange(channel->port(), {framed(kQuery)}), kReply);
}

} // namespace
} // namespace quillory
