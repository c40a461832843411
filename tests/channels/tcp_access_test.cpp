#include "channels/RefusalThrottle.h"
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

    for (const char* everyone : {"", "  ", "0.0.0.0/0", "10.0.0.1, ::/0"})
        EXPECT_TRUE(TcpAllowList::parse(everyone).allowsEveryone()) << everyone;
    EXPECT_TRUE(TcpAllowList().allows(QHostAddress("203.0.113.7")));
}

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
        {"TCPMaxConnections=0\n", "TCPMaxConnections \"0\" is not a number from 1 to 1024"},
        {"TCPMaxConnections=1025\n", "TCPMaxConnections \"1025\""},
        {"TCPMaxConnections=-5\n", "TCPMaxConnections \"-5\""},
        {"TCPMaxConnections=ten\n", "TCPMaxConnections \"ten\""},
    };
    for (const auto& c : cases) {
        const test::TempSettings settings(c.options);
        try {
            const TcpListenOptions options = readTcpListenOptions(SettingsFile(settings.path()));
            EXPECT_EQ(c.error, nullptr) << c.options;
        } catch (const Error& e) {
            ASSERT_NE(c.error, nullptr) << c.options << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }

    const TcpListenOptions absent =
        readTcpListenOptions(SettingsFile(test::TempSettings("").path()));
    EXPECT_EQ(absent.bind, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(absent.maxConnections, 64);
    EXPECT_TRUE(absent.openToEveryone());
    const TcpListenOptions set = readTcpListenOptions(
        SettingsFile(test::TempSettings("TCPBind=::1\nTCPMaxConnections= 8\n").path()));
    EXPECT_EQ(set.where(5000), "[::1]:5000");
    EXPECT_EQ(set.maxConnections, 8);
    EXPECT_FALSE(set.openToEveryone());
}

TEST(RefusalThrottle, RecordsAnAddressAtMostOnceAMinuteAndCountsTheRest) {
    using Due = RefusalThrottle::Due;
    const RefusalThrottle::Clock::time_point t0{1h};
    RefusalThrottle throttle;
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
            EXPECT_EQ(throttle.refused(step.address, now), step.recorded) << step.seconds;
    }
}

TEST(RefusalThrottle, AddressesPastTheFollowedOnesAreCountedTogether) {
    const RefusalThrottle::Clock::time_point t0{1h};
    RefusalThrottle throttle;
    int recorded = 0;
    for (int i = 0; i < 1000; ++i)
        recorded += throttle.refused("fd00::" + std::to_string(i), t0);
    EXPECT_EQ(recorded, int(RefusalThrottle::kMaxAddresses));
    const std::vector<RefusalThrottle::Due> due = throttle.due(t0 + 1s);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0], (RefusalThrottle::Due{"", 1000 - RefusalThrottle::kMaxAddresses}));
    throttle.refused("fd00::5000", t0 + 2s);
    EXPECT_TRUE(throttle.due(t0 + 30s).empty()); // the count of others is written once a minute
    EXPECT_EQ(throttle.due(t0 + 61s).size(), 1u);
    EXPECT_TRUE(throttle.due(t0 + 122s).empty());
    EXPECT_TRUE(throttle.idle());
}

} // namespace
} // namespace quillory
