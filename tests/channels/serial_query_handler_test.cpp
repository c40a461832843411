/*
 * SerialQueryHandler is driven over a pseudo-terminal pair: framed HL7 queries are written to one
 * end, and replies and log records are read back. The fixture writes a settings file naming the
 * pty as CommPort, and it keeps one LoggingSwitch and one error list for each test. Each test
 * builds a FakeTransferLog and a handler, opens the channel path, writes bytes, and pumps the
 * event loop until the expected state shows or a timeout passes. The cases cover frames split or
 * joined across reads, invalid and overlong input, throttled records of noise, a failing log, a
 * second reader on the tty, aliases of an open port and hang-up.
 */
#include "channels/QueryExchange.h"
#include "channels/SerialQueryHandler.h"

#include "support/ChannelTestSupport.h"
#include "support/PtyPair.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace quillory {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Eight blanks that every expected request record ends with.
const std::string kSpaces(8, ' ');
// Ends after MSH-8, so the text a test appends starts with MSH-9, the message type.
const std::string kMsh8 = "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||";
const std::string kSecondQuery = kMsh8 + "QRY^Q01|MSG2\rQRD|20240102|R|D|Q2\r";
// The reply expected for kSecondQuery is the query without its last CR, the same relation the
// tests rely on between kQuery and kReply.
const std::string kSecondReply = kSecondQuery.substr(0, kSecondQuery.size() - 1);

class SerialQueryHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body, which needs the pty.
        ASSERT_TRUE(pty_.ready()) << "socat did not make a pty pair";
        // The handler reads this file; the records expect TransferType Serial.
        settings_.write("TransferType=Serial\nCommPort=" + pty_.channelPath() + "\n");
    }

    // A serial record names the pty as both its receive and its reply port, and the request is
    // logged with kSpaces appended.
    LogRecord record(const std::string& request, const std::string& result) const {
        return {"Serial", pty_.channelPath(), pty_.channelPath(), request + kSpaces, result};
    }

    PtyPair pty_;
    TempSettings settings_{""};
    LoggingSwitch logging_{true};
    // Filled by the error callback in tests that pass one. Several tests require it to stay empty.
    std::vector<std::string> errors_;
};

// Each case gets a fresh handler and log on the same pty, so no partial frame carries over from
// one case to the next.
TEST_F(SerialQueryHandlerTest, AnswersEveryCompleteQuery) {
    const std::string frame = framed(kQuery);
    std::vector<std::string> smallPieces;
    // Seven-byte pieces put the start byte, the body and the end marker in separate reads.
    for (std::size_t i = 0; i < frame.size(); i += 7)
        smallPieces.push_back(frame.substr(i, 7));
    // A start byte never occurs inside a message, so each one begins a new frame.
    const std::string halfFrame = frame.substr(0, frame.size() / 2);
    const std::string lostLastByte = frame.substr(0, frame.size() - 1); // the laboratory resends
    // A start byte, then a million bytes with no end, in front of a good frame. Its record keeps
    // the first kMaxLoggedInvalidBytes and notes 1000001 bytes: the start byte plus the million.
    const std::string junk = "\x0B" + std::string(1'000'000, 'j');
    const LogRecord junkRecord{"Serial", pty_.channelPath(), pty_.channelPath(),
                               junk.substr(0, kMaxLoggedInvalidBytes) + " [1000001 bytes received]",
                               std::string(kInvalidRequest)};
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        bool logging;
        std::string reply;
        std::vector<LogRecord> records;
    };
    // Demographics and a one-segment query get no reply and no record. A frame cut off by the next
    // start byte is recorded as invalid even with logging off, as the lostLastByte case shows.
    const Case cases[] = {
        {"small pieces", smallPieces, true, kReply, {record(kReply, "I")}},
        {"two frames in one write",
         {frame + framed(kSecondQuery)},
         true,
         kReply + kSecondReply,
         {record(kReply, "I"), record(kSecondReply, "D")}},
        {"stale end marker in front", {"tail\r\x1C\r", frame}, true, kReply, {record(kReply, "I")}},
        {"logging off", {frame}, false, kReply, {}},
        {"demographics", {framed(kMsh8 + "ADT^A28\rPID|1\r")}, true, "", {}},
        {"one segment", {framed(kMsh8 + "QRY^Q01\r")}, true, "", {}},
        {"half a frame, then a query",
         {halfFrame, frame},
         true,
         kReply,
         {record(halfFrame, std::string(kInvalidRequest)), record(kReply, "I")}},
        {"query resent after losing its last byte, logging off",
         {lostLastByte, frame},
         false,
         kReply,
         {record(lostLastByte, std::string(kInvalidRequest))}},
        {"stray start byte", {"\x0B", frame}, true, kReply, {record(kReply, "I")}},
        {"stray start byte and CR", {"\x0B\r" + frame}, true, kReply, {record(kReply, "I")}},
        {"start byte, 1 MB of junk and a query in one write",
         {junk + frame},
         true,
         kReply,
         {junkRecord, record(kReply, "I")}},
    };
    for (const Case& c : cases) {
        FakeTransferLog log;
        logging_.set(c.logging);
        SerialQueryHandler handler(log, logging_, settings_.path(),
                                   [&](const std::string& m) { errors_.push_back(m); });
        ASSERT_TRUE(pty_.watchChannel());
        ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
        for (const std::string& piece : c.writes) {
            // A single write is sent at once. Only multi-piece cases go one piece at a time,
            // waiting until the line is drained.
            if (c.writes.size() == 1) {
                pty_.write(piece);
                break;
            }
            // The piece waits whole on the line before the handler, on this thread, may read; then
            // the handler takes it alone.
            ASSERT_TRUE(pty_.deliver(piece)) << c.name;
            ASSERT_TRUE(pumpUntil([&] { return pty_.waitingOnChannel() == 0; }, 2s)) << c.name;
        }
        // Reads up to the expected reply length, waiting at most two seconds.
        std::string reply = pty_.read(c.reply.size(), 2s);
        reply += pty_.read(1, 200ms); // nothing more may follow
        EXPECT_EQ(reply, c.reply) << c.name;
        EXPECT_EQ(log.records(), c.records) << c.name;
    }
    // No case may report anything through the error callback.
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SerialQueryHandlerTest, OverlongNoiseIsDroppedAndLogged) {
    FakeTransferLog log;
    // kMaxRequestBytes + 10 bytes with no frame must give one invalid record.
    logging_.set(false); // the drop is logged whatever the switch says
    SerialQueryHandler handler(log, logging_, settings_.path());
    ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
    const std::string noise(kMaxRequestBytes + 10, 'n');
    pty_.write(noise);
    // The record comes only once the handler has taken more than kMaxRequestBytes, so up to ten
    // seconds are allowed.
    ASSERT_TRUE(pumpUntil([&] { return !log.records().empty(); }, 10s));
    const std::vector<LogRecord> records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].receivePort, pty_.channelPath());
    EXPECT_EQ(records[0].replyPort, pty_.channelPath());
    EXPECT_EQ(records[0].result, kInvalidRequest);
    // receivedBytesNote reads the byte count from the request text; value_or(0) makes a missing
    // note fail the check.
    EXPECT_GT(receivedBytesNote(records[0].request).value_or(0), kMaxRequestBytes);
    EXPECT_TRUE(records[0].request.substr(0, kMaxLoggedInvalidBytes) ==
                noise.substr(0, kMaxLoggedInvalidBytes));

    // After the drop, a fresh frame is answered normally.
    pty_.write(framed(kQuery));
    EXPECT_EQ(pty_.read(kReply.size(), 2s), kReply);
}

// Noise that keeps cutting off frames (start bytes among other bytes) makes one record of its first
// invalid request a minute, then one that counts the rest; queries are still answered and logged.
TEST_F(SerialQueryHandlerTest, NoiseMakesOneRecordAMinute) {
    FakeTransferLog log;
    // Time for the throttle moves only when the test advances this clock.
    FakeThrottleClock clock;
    SerialQueryHandler handler(log, logging_, settings_.path(), {}, clock.timing());
    ASSERT_TRUE(pty_.watchChannel());
    ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
    std::string noise;
    // 50000 pieces of a start byte and one letter. Each piece is cut off by the next start byte,
    // and the last one by the query's start byte, so there are 50000 invalid requests. The first,
    // \x0BY since i is 0, is recorded, and the other 49999 are counted.
    for (int i = 0; i < 50'000; ++i)
        noise += i % 2 ? "\x0BX" : "\x0BY"; // the query's start byte ends the last one
    pty_.write(noise);
    pty_.write(framed(kQuery));
    EXPECT_EQ(pty_.read(kReply.size(), 2s), kReply);
    const LogRecord first = record("\x0BY", std::string(kInvalidRequest));
    EXPECT_EQ(log.records(), (std::vector<LogRecord>{first, record(kReply, "I")}));

    const std::string port = pty_.channelPath();
    const LogRecord count{"Serial", port, port, "", "49999 more invalid HL7 requests"};
    // At 59 seconds the count is not due; one more second makes it due.
    clock.advance(59s);
    // A pump with a condition that never holds, only to give an early record the chance to appear.
    pumpUntil([] { return false; }, 100ms);
    EXPECT_EQ(log.records().size(), 2u);
    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return log.records().size() == 3; }, 2s));
    EXPECT_EQ(log.records()[2], count);

    // A count not yet due is written when the port closes.
    ASSERT_TRUE(pty_.deliver("\x0BZ\x0BZ\x0B"));
    ASSERT_TRUE(pumpUntil([&] { return pty_.waitingOnChannel() == 0; }, 2s));
    // Closing must write the pending count of 2 although its minute has not run.
    handler.close();
    ASSERT_EQ(log.records().size(), 4u) << ::testing::PrintToString(log.records());
    EXPECT_EQ(log.records()[3],
              (LogRecord{"Serial", port, port, "", "2 more invalid HL7 requests"}));
}

// The log throws on append, so the query must go unanswered, and one error must say so and name
// the locked log.
TEST_F(SerialQueryHandlerTest, NoReplyWithoutItsRecord) {
    FakeTransferLog log;
    log.setFailing(true);
    SerialQueryHandler handler(log, logging_, settings_.path(),
                               [&](const std::string& m) { errors_.push_back(m); });
    ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
    pty_.write(framed(kQuery));
    // No byte within a second shows that no reply was sent.
    EXPECT_EQ(pty_.read(1, 1s), "");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("not answered"), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("log.dbf is locked"), std::string::npos) << errors_[0];

    // Once appends succeed again, the same query is answered, and its record is the only one.
    log.setFailing(false);
    pty_.write(framed(kQuery));
    EXPECT_EQ(pty_.read(kReply.size(), 2s), kReply);
    EXPECT_EQ(log.records(), std::vector<LogRecord>{record(kReply, "I")});
}

TEST_F(SerialQueryHandlerTest, EmptyReadsCausedByASecondReaderKeepThePortOpen) {
    // Another program reading the same tty takes the bytes between the moment the line shows them
    // and our read, which then comes back empty. Its notifier is made first, so it reads first.
    const int other = ::open(pty_.channelPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    std::string taken;
    // Qt reports an empty read with the thread's last error number: after a stale EIO it is a
    // resource error, and Qt stops watching the line.
    int staleError = 0;
    auto otherReader = std::make_unique<QSocketNotifier>(other, QSocketNotifier::Read);
    QObject::connect(otherReader.get(), &QSocketNotifier::activated, [&] {
        char bytes[256];
        for (ssize_t n; (n = ::read(other, bytes, sizeof bytes)) > 0;)
            taken.append(bytes, std::size_t(n));
        // Leaves errno at the value the current step chooses, for the handler's empty read that
        // follows.
        errno = staleError;
    });
    FakeTransferLog log;
    SerialQueryHandler handler(log, logging_, settings_.path(),
                               [&](const std::string& m) { errors_.push_back(m); });
    ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
    // Further apart in all than any grace period for a hang-up.
    const std::pair<std::string, int> steps[] = {{"a", 0}, {"b", EIO}, {"c", 0}};
    for (const auto& [byte, error] : steps) {
        staleError = error;
        pty_.write(byte);
        ASSERT_TRUE(pumpUntil([&] { return taken.ends_with(byte); }, 2s)) << taken;
        // Gives the handler time to act on the empty read before checking that the port is still
        // open.
        pumpUntil([] { return false; }, 600ms);
        EXPECT_TRUE(handler.isOpen()) << byte;
    }
    // With the other reader gone, the handler gets the final query itself.
    otherReader.reset();
    ::close(other);
    pty_.write(framed(kQuery));
    EXPECT_EQ(pty_.read(kReply.size(), 2s), kReply);
    // errors_.front() is evaluated only when the check fails, and then the list is not empty.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// The second handler must refuse the pty by its own path, by a symlink to it and by its canonical
// device path. Each time, the error text must name the name it was given.
TEST_F(SerialQueryHandlerTest, AnOpenPortIsRefusedUnderEveryName) {
    const std::string alias = settings_.dir() + "/alias";
    ASSERT_EQ(::symlink(pty_.channelPath().c_str(), alias.c_str()), 0);
    const std::string device = std::filesystem::canonical(pty_.channelPath()).string();
    FakeTransferLog log;
    SerialQueryHandler first(log, logging_, settings_.path());
    SerialQueryHandler second(log, logging_, settings_.path());
    ASSERT_TRUE(first.open(pty_.channelPath())) << first.errorText();
    for (const std::string& name : {pty_.channelPath(), alias, device}) {
        EXPECT_FALSE(second.open(name)) << name;
        EXPECT_NE(second.errorText().find(name), std::string::npos) << second.errorText();
    }
    // Closing the first handler frees the device, and the alias then opens.
    first.close();
    EXPECT_TRUE(second.open(alias)) << second.errorText();
}

TEST_F(SerialQueryHandlerTest, OpenFailsForAMissingPortAndNoticesALostOne) {
    FakeTransferLog log;
    SerialQueryHandler handler(log, logging_, settings_.path(),
                               [&](const std::string& m) { errors_.push_back(m); });
    // An empty name, a bare name and a path in a missing directory each fail and leave an error
    // text.
    for (const std::string name : {"", "quillory-no-such-tty", "/nonexistent/ttyS0"}) {
        EXPECT_FALSE(handler.open(name)) << name;
        EXPECT_FALSE(handler.errorText().empty()) << name;
    }
    ASSERT_TRUE(handler.open(pty_.channelPath())) << handler.errorText();
    // After the hang-up, the handler must close the port by itself and report exactly one error.
    pty_.hangUp();
    EXPECT_TRUE(pumpUntil([&] { return !handler.isOpen(); }, 5s));
    EXPECT_EQ(errors_.size(), 1u);
    for (const std::string& error : errors_)
        EXPECT_NE(error.find("the serial line was hung up"), std::string::npos) << error;
}

} // namespace
} // namespace quillory
