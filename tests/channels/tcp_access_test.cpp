/*
 * Tests the TCP access settings and the record throttle. TcpAllowList parses a comma-separated
 * list of addresses and CIDR networks and matches peers against it. readTcpListenOptions reads
 * TCPBind, TCPAllowFrom and TCPMaxConnections from a settings file and throws Error on text it
 * does not take. RecordThrottle decides, per source address, whether an event is recorded at once
 * or counted for a record due a minute later. Every case is a table of input and expected outcome,
 * and the throttle is driven by explicit time points instead of a running clock.
 */
#include "channels/RecordThrottle.h"
#include "channels/TcpListenOptions.h"

#include "core/Error.h"
#include "settings/SettingsFile.h"
#include "support/ChannelTestSupport.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using namespace std::chrono_literals;

TEST(TcpAllowList, AdmitsTheAddressesAndNetworksItNames) {
    const std::string list = " 192.168.1.20, 10.0.0.0/8,::1 , fd00::/8, 172.16.5.9/12";
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"192.168.1.20", true},
        {"192.168.1.21", false},
        {"10.255.0.1", true},
        {"11.0.0.1", false},
        {"::1", true},
        {"::2", false},
        {"fdab::1", true},
        {"fe80::1", false},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"::ffff:10.1.2.3", true}, // IPv4 on a socket of both kinds
        {"::ffff:11.1.2.3", false},
        {"127.0.0.1", false},
    };
    const TcpAllowList allow = TcpAllowList::parse(list);
    EXPECT_FALSE(allow.allowsEveryone());
    for (const auto& c : cases)
        EXPECT_EQ(allow.allows(QHostAddress(c.address)), c.allowed) << c.address;
    EXPECT_EQ(allow.text(), "192.168.1.20, 10.0.0.0/8, ::1, fd00::/8, 172.16.0.0/12");

    // An empty or blank list counts as open to everyone, and so does a list holding a network of
    // prefix length 0, alone or among other entries.
    for (const char* everyone : {"", "  ", "0.0.0.0/0", "10.0.0.1, ::/0"})
        EXPECT_TRUE(TcpAllowList::parse(everyone).allowsEveryone()) << everyone;
    // A default-constructed list admits any peer.
    EXPECT_TRUE(TcpAllowList().allows(QHostAddress("203.0.113.7")));
}

// An IPv4 peer is also its IPv6 form ::ffff:a.b.c.d, in the list as on a socket of both kinds.
TEST(TcpAllowList, MappedEntriesAndNetworksOfEveryoneAdmitIPv4Peers) {
    const struct {
        const char* list;
        const char* peer;
        bool allowed;
    } cases[] = {
        {"::ffff:127.0.0.1", "127.0.0.1", true},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.1", true},
        {"::ffff:127.0.0.1", "127.0.0.2", false},
        {"::ffff:7f00:1", "127.0.0.1", true},
        {"::ffff:127.0.0.0/104", "127.200.1.1", true},
        {"::ffff:127.0.0.0/104", "128.0.0.1", false},
        {"::ffff:0.0.0.0/96", "203.0.113.7", true},
        {"::/0", "203.0.113.7", true},
        {"::/0", "fd00::1", true},
        {"0.0.0.0/0", "::ffff:203.0.113.7", true},
        {"0.0.0.0/0", "fd00::1", false},
        {"fd00::/8", "10.0.0.1", false},
        {"::1", "127.0.0.1", false},
        {"127.0.0.1", "::1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TcpAllowList::parse(c.list).allows(QHostAddress(c.peer)), c.allowed)
            << c.list << " for " << c.peer;
}

// Each case writes a settings file. It must read without error when error is nullptr, and
// otherwise throw an Error whose text contains the fragment.
TEST(TcpListenOptions, ReadsTheSettingsAndRefusesWhatItCannotParse) {
    const struct {
        std::string options;
        const char* error; // nullptr: read fine
    } cases[] = {
        {"", nullptr},
        {"TCPBind=\nTCPAllowFrom=\nTCPMaxConnections=\n", nullptr},
        {"TCPBind=127.0.0.1\nTCPAllowFrom=10.0.0.0/8\nTCPMaxConnections=1024\n", nullptr},
        {"TCPBind=::1\n", nullptr},
        {"TCPBind=localhost\n", "TCPBind \"localhost\" is not an IP address"},
        // Qt would read these as 192.168.0.1 and 10.0.0.1.
        {"TCPBind=192.168.1\n", "TCPBind \"192.168.1\""},
        {"TCPAllowFrom=10.1\n", "TCPAllowFrom \"10.1\": \"10.1\" is neither"},
        {"TCPAllowFrom=10.0.0.0/8, 10.0.0.300\n", "\"10.0.0.300\" is neither"},
        {"TCPAllowFrom=10.0.0.0/33\n", "\"10.0.0.0/33\" is neither"},
        {"TCPAllowFrom=10.0.0.0/\n", "\"10.0.0.0/\" is neither"},
        {"TCPAllowFrom=fd00::/129\n", "\"fd00::/129\" is neither"},
        {"TCPAllowFrom=10.0.0.1,,10.0.0.2\n", "\"\" is neither"},
        {"TCPAllowFrom=10.0.0.1 10.0.0.2\n", "\"10.0.0.1 10.0.0.2\" is neither"},
        {"TCPAllowFrom=lab.example\n", "\"lab.example\" is neither"},
        // Leading zeros read as octal to some tools: 010.0.0.1 could be 8.0.0.1.
        {"TCPAllowFrom=127.000.000.001\n", "\"127.000.000.001\" is neither"},
        {"TCPAllowFrom=010.0.0.1\n", "\"010.0.0.1\" is neither"},
        {"TCPAllowFrom=10.0.0.0/08\n", "\"10.0.0.0/08\" is neither"},
        {"TCPAllowFrom=fd00::/008\n", "\"fd00::/008\" is neither"},
        {"TCPAllowFrom=::ffff:127.000.000.001\n", "\"::ffff:127.000.000.001\" is neither"},
        {"TCPAllowFrom=::ffff:127.0.0.0/104, 0.0.0.0/0, ::/0\n", nullptr},
        {"TCPBind=127.000.000.001\n", "TCPBind \"127.000.000.001\" is not an IP address"},
        {"TCPMaxConnections=0\n", "TCPMaxConnections \"0\" is not a number from 1 to 1024"},
        {"TCPMaxConnections=1025\n", "TCPMaxConnections \"1025\""},
        {"TCPMaxConnections=-5\n", "TCPMaxConnections \"-5\""},
        {"TCPMaxConnections=ten\n", "TCPMaxConnections \"ten\""},
    };
    // A fresh settings file per case, removed when the case ends.
    for (const auto& c : cases) {
        const test::TempSettings settings(c.options);
        try {
            const TcpListenOptions options = readTcpListenOptions(SettingsFile(settings.path()));
            EXPECT_EQ(c.error, nullptr) << c.options;
        } catch (const Error& e) {
            // An unexpected throw fails here and prints what() with the options.
            ASSERT_NE(c.error, nullptr) << c.options << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }

    // With no keys set: any IPv4 address, 64 connections and no allow list.
    const TcpListenOptions absent =
        readTcpListenOptions(SettingsFile(test::TempSettings("").path()));
    EXPECT_EQ(absent.bind, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(absent.maxConnections, 64);
    EXPECT_TRUE(absent.openToEveryone());
    // A blank before the number is accepted, so " 8" reads as 8.
    const TcpListenOptions set = readTcpListenOptions(
        SettingsFile(test::TempSettings("TCPBind=::1\nTCPMaxConnections= 8\n").path()));
    // where() wraps an IPv6 address in brackets before the port.
    EXPECT_EQ(set.where(5000), "[::1]:5000");
    EXPECT_EQ(set.maxConnections, 8);
    // With no allow list, a loopback bind is not open to everyone.
    EXPECT_FALSE(set.openToEveryone());
}

// What TCPBind listens on: "::" takes IPv4 peers too, a mapped address is the IPv4 one it names.
TEST(TcpListenOptions, BindAddressesListenWhereTheyName) {
    // A mapped bind is stored as the IPv4 address it names, with the IPv4 protocol. Only the
    // wildcard binds count as open to everyone, and "::" gets the note (IPv4 and IPv6) in where().
    const struct {
        const char* bind;
        QHostAddress listen;
        const char* where;
        bool everyone; // with TCPAllowFrom absent
    } cases[] = {
        {"", QHostAddress(QHostAddress::AnyIPv4), "0.0.0.0:5000", true},
        {"0.0.0.0", QHostAddress(QHostAddress::AnyIPv4), "0.0.0.0:5000", true},
        {"::", QHostAddress(QHostAddress::Any), "[::]:5000 (IPv4 and IPv6)", true},
        {"0:0:0:0:0:0:0:0", QHostAddress(QHostAddress::Any), "[::]:5000 (IPv4 and IPv6)", true},
        {"::1", QHostAddress("::1"), "[::1]:5000", false},
        {"::ffff:127.0.0.1", QHostAddress("127.0.0.1"), "127.0.0.1:5000", false},
    };
    for (const auto& c : cases) {
        const TcpListenOptions options = readTcpListenOptions(
            SettingsFile(test::TempSettings(std::string("TCPBind=") + c.bind + "\n").path()));
        EXPECT_EQ(options.bind, c.listen) << c.bind;
        EXPECT_EQ(options.bind.protocol(), c.listen.protocol()) << c.bind;
        EXPECT_EQ(options.where(5000), c.where) << c.bind;
        EXPECT_EQ(options.openToEveryone(), c.everyone) << c.bind;
    }
}

TEST(RecordThrottle, RecordsASourceAtMostOnceAMinuteAndCountsTheRest) {
    using Due = RecordThrottle::Due;
    // Every step is an offset in seconds from t0.
    const RecordThrottle::Clock::time_point t0{1h};
    RecordThrottle throttle;
    // step: a refusal (address, seconds after t0) and whether it is recorded at once, or a look
    // at what is due (address empty) and what that gives.
    struct Step {
        std::string address;
        int seconds;
        bool recorded = false;
        std::vector<Due> due = {};
    };
    const Step steps[] = {
        {"10.0.0.1", 0, true},   {"10.0.0.1", 1, false},
        {"10.0.0.2", 2, true},   {"10.0.0.1", 30, false},
        {"", 59, false, {}},     {"", 60, false, {{"10.0.0.1", 2}}},
        {"10.0.0.1", 61, false}, // its next minute runs from its last record
        {"", 65, false, {}},     // 10.0.0.2 was quiet: forgotten
        {"10.0.0.2", 66, true},  {"", 120, false, {{"10.0.0.1", 1}}},
        {"", 180, false, {}},    {"10.0.0.1", 181, true},
    };
    for (const Step& step : steps) {
        const auto now = t0 + std::chrono::seconds(step.seconds);
        if (step.address.empty())
            EXPECT_EQ(throttle.due(now), step.due) << step.seconds;
        else
            EXPECT_EQ(throttle.occurred(step.address, now), step.recorded) << step.seconds;
    }
    // A channel that stops writes what it counted, due or not, and forgets every source.
    throttle.occurred("10.0.0.1", t0 + 182s);
    throttle.occurred("10.0.0.2", t0 + 183s);
    EXPECT_EQ(throttle.rest(), (std::vector<Due>{{"10.0.0.1", 1}})); // 10.0.0.2 is news again
    // After rest(), no source is followed.
    EXPECT_TRUE(throttle.idle());
}

TEST(RecordThrottle, SourcesPastTheFollowedOnesAreCountedTogether) {
    const RecordThrottle::Clock::time_point t0{1h};
    RecordThrottle throttle;
    int recorded = 0;
    // 1000 distinct addresses at one instant. occurred returns whether the event is recorded, and
    // the loop sums those results.
    for (int i = 0; i < 1000; ++i)
        recorded += throttle.occurred("fd00::" + std::to_string(i), t0);
    EXPECT_EQ(recorded, int(RecordThrottle::kMaxSources));
    const std::vector<RecordThrottle::Due> due = throttle.due(t0 + 1s);
    ASSERT_EQ(due.size(), 1u);
    // The shared count of 1000 - kMaxSources, under an empty address, is already due one second
    // later.
    EXPECT_EQ(due[0], (RecordThrottle::Due{"", 1000 - RecordThrottle::kMaxSources}));
    throttle.occurred("fd00::5000", t0 + 2s);
    // The event at 2 s joins the shared count, which waits for the minute that runs from its last
    // record at 1 s.
    EXPECT_TRUE(throttle.due(t0 + 30s).empty()); // the count of others is written once a minute
    EXPECT_EQ(throttle.due(t0 + 61s).size(), 1u);
    EXPECT_TRUE(throttle.due(t0 + 122s).empty());
    // By 122 s all sources have been quiet, and none is followed.
    EXPECT_TRUE(throttle.idle());
}

} // namespace
} // namespace quillory
