#include "channels/OrderedBuilds.h"

#include "support/PracticeBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillory {
namespace {

using test::text;

// The part of a message after its MSH segment, which carries the build time.
std::string afterHeader(const std::string& message) {
    return message.substr(message.find('\r') + 1);
}

class OrderedBuildsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int n = 0; n < patients; ++n)
            practice.patient({{"Chart Number", ads::Value::ofText("P" + std::to_string(n))},
                              {"Last Name", ads::Value::ofText("NAME" + std::to_string(n * 7))},
                              {"Patient Type", text("Patient")}});
        settings = practice.write();
    }

    static constexpr int patients = 1100; // four blocks and a part
    test::PracticeBuilder practice;
    std::string settings;
    FixedClock clock{LocalDateTime{2020, 1, 1, 8, 0}};
};

// Every chart's outcome comes back in list order, whichever thread built it: charts named twice,
// charts that are no patient's, and a list shorter than a block.
TEST_F(OrderedBuildsTest, GivesWhatOneThreadBuildsInListOrder) {
    std::vector<std::string> charts;
    for (int n = patients - 1; n >= 0; --n)
        charts.push_back("P" + std::to_string(n));
    charts.insert(charts.begin() + 300, "NOBODY");
    charts.insert(charts.begin() + 700, "P5");
    for (const std::vector<std::string>& list :
         {charts, std::vector<std::string>(charts.begin(), charts.begin() + 3)}) {
        PracticeData one(settings, clock);
        PracticeData two(settings, clock);
        ASSERT_EQ(one.openFailure(), "");
        OrderedBuilds builds(two, list);
        for (const std::string& chart : list) {
            const PracticeData::Built expected = one.buildMessage(chart);
            const PracticeData::Built got = builds.next();
            ASSERT_EQ(got.outcome, expected.outcome) << chart;
            ASSERT_EQ(afterHeader(got.text), afterHeader(expected.text)) << chart;
        }
    }
}

// A cycle that stops early drops what the second thread built ahead, without waiting for it.
TEST_F(OrderedBuildsTest, StopsAtAnyPoint) {
    std::vector<std::string> charts;
    for (int n = 0; n < patients; ++n)
        charts.push_back("P" + std::to_string(n));
    for (const int taken : {0, 1, 300, patients}) {
        PracticeData practice(settings, clock);
        OrderedBuilds builds(practice, charts);
        for (int n = 0; n < taken; ++n)
            ASSERT_TRUE(builds.next().ok());
    }
}

} // namespace
} // namespace quillory
