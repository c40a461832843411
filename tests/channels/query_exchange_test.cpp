/*
 * Tests the pieces that receive and answer queries. answerFrame decides whether a framed message
 * is a query and what to reply and log; TcpRequestText and SerialReceiveBuffer turn raw reads into
 * frames; SerialHangUpWatch turns the timing of failed serial reads into a hang-up signal;
 * parseTcpPort and serialDevicePath read channel settings. Each test is a table of cases run in a
 * loop, with the case name streamed into each failure message so a failing row can be found.
 */
#include "channels/Hl7Text.h"
#include "channels/QueryExchange.h"
#include "channels/SerialHangUpWatch.h"
#include "channels/SerialQueryHandler.h"
#include "channels/SerialReceiveBuffer.h"
#include "channels/TcpQueryChannel.h"
#include "channels/TcpRequestText.h"
#include "platform/Process.h"

#include "support/ChannelTestSupport.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using test::framed;
using test::kQuery;
using test::kReply;

// Header fields one to eight, ending on the separator before the message type, so each case
// appends its own type and segments.
const std::string kMsh8 = "MSH|^~\\&|LAB|ROR|QUILLORY|PRACTICE|20240101120000||";

// The log result comes from the second segment: an MSA|CA segment logs "Data Sent OK", a second
// segment of only three pieces logs nothing yet still counts as a query, and the type comparison
// is case-sensitive.
TEST(AnswerFrame, OnlyAWellFormedQueryIsAnswered) {
    const struct {
        const char* name;
        std::string received;
        bool isQuery;
        std::string result;
    } cases[] = {
        {"query", framed(kQuery), true, "I"},
        {"acknowledgment as second segment", framed(kMsh8 + "QRY^Q01\rMSA|CA|1\r"), true,
         "Data Sent OK"},
        {"second segment of three pieces", framed(kMsh8 + "QRY^Q01\rQRD|1|R\r"), true, ""},
        {"demographics", framed(kMsh8 + "ADT^A28\rPID|1\r"), false, ""},
        {"letter case counts", framed(kMsh8 + "qry^q01\rQRD|1|R|I\r"), false, ""},
        {"one segment", framed(kMsh8 + "QRY^Q01\r"), false, ""},
        {"eight header fields", framed("MSH|a|b\rQRD|c|d|e\r"), false, ""},
        {"end marker before start byte", "\r\x1C\r\x0B" + kQuery, false, ""},
    };
    for (const auto& c : cases) {
        const FrameAnswer answer = answerFrame(c.received);
        EXPECT_EQ(answer.isQuery, c.isQuery) << c.name;
        EXPECT_EQ(answer.logResult, c.result) << c.name;
        // A query's reply is the received message with its frame removed; anything that is not a
        // query gets an empty reply.
        if (c.isQuery)
            EXPECT_EQ(answer.reply, stripFrame(c.received)) << c.name;
        else
            EXPECT_EQ(answer.reply, "") << c.name;
    }
    // The shared test query also has a known reply, kReply, which ties the echo rule to a fixed
    // text.
    EXPECT_EQ(answerFrame(framed(kQuery)).reply, kReply);
    // A request that is logged whole gets eight blanks appended.
    EXPECT_EQ(logRequestText("abc"), "abc        ");
}

TEST(InvalidRequestLogText, OnlyATextPast1KiBIsCutAndSaysSo) {
    // A text of exactly the bound is logged whole; one byte more cuts it to the bound and reports
    // the full size instead, for example 1024 + 1 = 1025 bytes, or 1024 + 1048576 = 1049600 bytes.
    const std::string full(kMaxLoggedInvalidBytes, 'x');
    const struct {
        std::string text;
        std::string logged;
    } cases[] = {
        {"", "        "},
        {"\x0BMSH|abc\r", "\x0BMSH|abc\r        "},
        {full, full + "        "},
        {full + "y", full + " [1025 bytes received]"},
        {full + std::string(1024 * 1024, 'y'), full + " [1049600 bytes received]"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(invalidRequestLogText(c.text) == c.logged) << c.text.size() << " bytes";
}

TEST(TcpRequestText, CollectsUntilTheEndMarkerOrTheBound) {
    using State = TcpRequestText::State;
    const std::string big(kMaxTcpFrameBytes, 'x');
    // Three bytes shorter than the bound plus the three-byte end marker, so the marker's last byte
    // lands exactly on kMaxTcpFrameBytes.
    const std::string fullFrame = big.substr(3) + "\r\x1C\r";
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        State state;
        // The text is everything appended, including bytes past the marker or the bound; only the
        // state tells where collecting stopped.
        std::string text;
    } cases[] = {
        {"one piece", {framed(kQuery)}, State::EndMarkerSeen, framed(kQuery)},
        {"marker split over pieces",
         {"\x0BMSH|a\r", "\x1C", "\r"},
         State::EndMarkerSeen,
         "\x0BMSH|a\r\x1C\r"},
        {"zero bytes kept",
         {std::string("\x0BM\0S", 4), std::string("H\0\r\x1C\r", 5)},
         State::EndMarkerSeen,
         std::string("\x0BM\0SH\0\r\x1C\r", 9)},
        {"pieces after the marker ignored", {"\r\x1C\r", "more"}, State::EndMarkerSeen, "\r\x1C\r"},
        {"no marker yet", {"\x0BMSH|a\r", "\x1C"}, State::Collecting, "\x0BMSH|a\r\x1C"},
        {"exactly at the bound", {big}, State::Collecting, big},
        {"past the bound", {big, "y"}, State::TooLarge, big + "y"},
        {"frame ends exactly at the bound", {fullFrame}, State::EndMarkerSeen, fullFrame},
        {"frame ends past the bound, in one piece",
         {"y" + fullFrame},
         State::TooLarge,
         "y" + fullFrame},
        {"marker in the piece that passes the bound",
         {big, "\r\x1C\r"},
         State::TooLarge,
         big + "\r\x1C\r"},
        {"bytes after a frame within the bound",
         {framed(kQuery) + big},
         State::EndMarkerSeen,
         framed(kQuery) + big},
    };
    // An end marker that ends within the bound gives EndMarkerSeen even when the same piece runs
    // past it, while a marker that ends past the bound gives TooLarge. Pieces appended after the
    // marker are ignored.
    for (const auto& c : cases) {
        TcpRequestText text;
        for (const std::string& piece : c.pieces)
            text.append(piece);
        EXPECT_EQ(text.state(), c.state) << c.name;
        EXPECT_TRUE(text.text() == c.text) << c.name;
    }
}

TEST(SerialReceiveBuffer, HandsOutEveryFrameOnce) {
    using Kind = SerialReceiveBuffer::Event::Kind;
    const std::string frame = framed(kQuery);
    const std::string adt = framed(kMsh8 + "ADT^A28\rPID|1\r");
    // One read per byte, so the frame has to be put together across many appends.
    std::vector<std::string> bytewise;
    for (char c : frame)
        bytewise.emplace_back(1, c);
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> frames;
        // Bytes held after the last read while a frame started but not yet ended; noise before a
        // start byte is not kept.
        std::string pending;
    } cases[] = {
        {"byte by byte", bytewise, {frame}, ""},
        {"noise in front", {"noise", frame}, {frame}, ""},
        {"two frames in one read", {frame + adt}, {frame, adt}, ""},
        {"end of one, start of the next",
         {frame.substr(0, 20), frame.substr(20) + adt.substr(0, 9), adt.substr(9)},
         {frame, adt},
         ""},
        // A stale end marker without a start byte must not make the next frame empty.
        {"stale end marker", {"tail\r\x1C\r", frame}, {frame}, ""},
        {"stale end marker, frame in pieces",
         {"tail\r\x1C\r", "\x0BMSH", frame.substr(4)},
         {frame},
         ""},
        {"unfinished", {"junk", frame.substr(0, 30)}, {}, frame.substr(0, 30)},
        {"noise after a frame is dropped", {frame + "noise"}, {frame}, ""},
    };
    for (const auto& c : cases) {
        SerialReceiveBuffer buffer;
        std::vector<std::string> frames;
        for (const std::string& read : c.reads) {
            for (const auto& event : buffer.append(read)) {
                // In these cases noise never makes an Invalid event: it is dropped without a
                // report.
                EXPECT_EQ(event.kind, Kind::Frame) << c.name;
                frames.push_back(event.text);
            }
        }
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(buffer.pending(), c.pending) << c.name;
    }
}

TEST(SerialReceiveBuffer, EachStartByteBeginsANewFrame) {
    using Kind = SerialReceiveBuffer::Event::Kind;
    using Events = std::vector<std::pair<Kind, std::string>>;
    const std::string frame = framed(kQuery);
    const std::string half = frame.substr(0, frame.size() / 2);
    const std::string lostLastByte = frame.substr(0, frame.size() - 1);
    // A start byte followed by a million letters, all arriving in the same read as a whole query.
    const std::string junk = std::string(1, '\x0B').append(1'000'000, 'j');
    // A single frame start byte, used to build several cut-off frames in one read.
    const std::string start(1, kFrameStart);
    const struct {
        const char* name;
        std::vector<std::string> reads;
        // Expected events in order; a start byte followed only by blanks, CR, LF or zero bytes, or
        // directly by another start byte, gives no event.
        Events events;
    } cases[] = {
        {"half a frame, then a query",
         {half, frame},
         {{Kind::Invalid, half}, {Kind::Frame, frame}}},
        {"resent query in the same read",
         {lostLastByte + frame},
         {{Kind::Invalid, lostLastByte}, {Kind::Frame, frame}}},
        {"stray start byte", {"\x0B", frame}, {{Kind::Frame, frame}}},
        {"stray start byte and CR", {"\x0B\r" + frame}, {{Kind::Frame, frame}}},
        {"start bytes with blanks, line feeds and zero bytes",
         {"\x0B \t\n", std::string("\x0B\0\r\n\x0B", 5), frame},
         {{Kind::Frame, frame}}},
        {"a start byte and one letter is more than noise",
         {"\x0BM", frame},
         {{Kind::Invalid, "\x0BM"}, {Kind::Frame, frame}}},
        {"start byte, 1 MB of junk and a query in one read",
         {junk + frame},
         {{Kind::Invalid, junk}, {Kind::Frame, frame}}},
        {"many cut-off frames in one read",
         {start + "a" + start + "b" + start + start + "c" + frame},
         {{Kind::Invalid, start + "a"},
          {Kind::Invalid, start + "b"},
          {Kind::Invalid, start + "c"},
          {Kind::Frame, frame}}},
    };
    for (const auto& c : cases) {
        SerialReceiveBuffer buffer;
        Events events;
        for (const std::string& read : c.reads) {
            for (auto& event : buffer.append(read))
                events.emplace_back(event.kind, std::move(event.text));
        }
        // Compared with == and reported by count, because a mismatch could otherwise print a
        // megabyte of text.
        EXPECT_TRUE(events == c.events) << c.name << ": " << events.size() << " events";
        // Every case ends with a whole frame, so nothing is left pending.
        EXPECT_EQ(buffer.pending(), "") << c.name;
    }
}

TEST(SerialReceiveBuffer, PassingTheBoundDropsAllBeforeTheLastStartByte) {
    using Kind = SerialReceiveBuffer::Event::Kind;
    // Exactly kMaxRequestBytes, so any further byte passes the bound.
    const std::string junk(kMaxRequestBytes, 'j');
    const std::string head = "\x0B"
                             "MSH|";
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::string dropped;
        // What is left from the last start byte on. In the second case the first read is 1 +
        // (kMaxRequestBytes − 10) bytes and the second 15 bytes, six past the bound, so the first
        // read is dropped and the second is kept.
        std::string pending;
    } cases[] = {
        {"no start byte", {junk, "k"}, junk + "k", ""},
        {"an unfinished frame and the start of another",
         {std::string(1, '\x0B').append(junk, 10), head + "0123456789"},
         std::string(1, '\x0B').append(junk, 10),
         head + "0123456789"},
        {"one frame grown past the bound", {"\x0B" + junk}, "\x0B" + junk, ""},
    };
    for (const auto& c : cases) {
        SerialReceiveBuffer buffer;
        std::vector<SerialReceiveBuffer::Event> events;
        for (const std::string& read : c.reads) {
            for (auto& event : buffer.append(read))
                events.push_back(std::move(event));
        }
        // Passing the bound yields exactly one Invalid event holding all the dropped bytes.
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, Kind::Invalid) << c.name;
        EXPECT_TRUE(events[0].text == c.dropped) << c.name;
        EXPECT_EQ(buffer.pending(), c.pending) << c.name;
        // The buffer still works afterwards, once a pending frame is ended.
        const auto after = buffer.append(std::string("\r\x1C\r").append(framed(kQuery)));
        ASSERT_FALSE(after.empty()) << c.name;
        EXPECT_EQ(after.back().kind, Kind::Frame) << c.name;
        EXPECT_EQ(answerFrame(after.back().text).reply, kReply) << c.name;
    }
}

TEST(SerialHangUpWatch, OnlyFailedReadsWithoutDataOrPauseForOneSecondAreAHangUp) {
    // Steps at whole milliseconds: a failed read, or data.
    struct Step {
        int ms;
        bool data;
    };
    // Failed reads every `every` ms from `from` to `to`, both ends included.
    const auto failing = [](int from, int to, int every) {
        std::vector<Step> steps;
        for (int ms = from; ms <= to; ms += every)
            steps.push_back({ms, false});
        return steps;
    };
    const auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Millisecond of the first hang-up, or none. With failures each millisecond from 0 this is
        // 1000; data at 905 restarts the wait, so failures from 910 hang up at 910 + 1000 = 1910.
        // Failed reads 300 ms apart, or 5000 ms apart, never count.
        std::optional<int> hungUpAt;
    } cases[] = {
        {"one empty read", {{0, false}}, {}},
        {"failing without end", failing(0, 1500, 1), 1000},
        {"data restarts the wait",
         join(join(failing(0, 900, 10), {{905, true}}), failing(910, 2000, 10)), 1910},
        {"pauses between failed reads", failing(0, 5000, 300), {}},
        {"a second failed read long after the first", {{0, false}, {5000, false}}, {}},
    };
    for (const auto& c : cases) {
        SerialHangUpWatch watch;
        std::optional<int> hungUpAt;
        // Default time point, used as zero so each step's millisecond is an offset from it.
        const SerialHangUpWatch::Clock::time_point origin{};
        for (const Step& step : c.steps) {
            if (step.data)
                watch.dataArrived();
            else if (watch.readFailed(origin + std::chrono::milliseconds(step.ms)) && !hungUpAt)
                hungUpAt = step.ms;
        }
        EXPECT_EQ(hungUpAt, c.hungUpAt) << c.name;
    }
}

TEST(ChannelSettings, PortNumbersAndDeviceNames) {
    const struct {
        std::string text;
        // Ports 1 to 65535 are accepted; zero, values over 65535, empty text, letters, signs,
        // blanks and too many digits give no port.
        std::optional<quint16> port;
    } ports[] = {{"8080", 8080}, {"1", 1},    {"65535", 65535}, {"0", {}},   {"65536", {}},
                 {"", {}},       {"80a", {}}, {"-1", {}},       {" 80", {}}, {"99999999999", {}}};
    for (const auto& c : ports)
        EXPECT_EQ(parseTcpPort(c.text), c.port) << c.text;

    // A bare device name gets /dev/ in front, a path already starting with a slash is kept, and an
    // empty setting stays empty.
    const std::pair<std::string, std::string> devices[] = {{"ttyS0", "/dev/ttyS0"},
                                                           {"ttyUSB1", "/dev/ttyUSB1"},
                                                           {"/dev/pts/3", "/dev/pts/3"},
                                                           {"", ""}};
    for (const auto& [setting, device] : devices)
        EXPECT_EQ(platform::serialDevicePath(setting), device) << setting;
}

} // namespace
} // namespace quillory
