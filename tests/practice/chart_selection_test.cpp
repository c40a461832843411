/*
 * Tests PracticeData::collectCharts, which lists chart numbers from a practice written by
 * PracticeBuilder. Given a zero time it lists every patient; given a later time it lists only
 * charts with changes since then. SetUp adds patients and cases whose modified stamps fall around
 * pullDate. Each test writes the practice into settings, then calls collect, which stores the
 * outcome and fills charts with either the list or the error text. The tests cover a first run, a
 * later run, a stop asked for by KeepGoing, and a failed query.
 */
#include "practice/PracticeData.h"

#include "platform/ads/AdtWriter.h"
#include "practice/MedisoftSchema.h"

#include "support/PracticeBuilder.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using Charts = std::vector<std::string>;
using test::stamp;
using test::text;

// CHANGED's patient stamp and CASEONLY's case stamp equal this time exactly, and OLD's case is one
// second earlier.
const LocalDateTime pullDate{2011, 10, 18, 15, 30, 45, 0};

void addPatient(test::PracticeBuilder& p, const char* chart, const char* type,
                ads::Value modified) {
    p.patient({{"Chart Number", text(chart)},
               {"Patient Type", text(type)},
               {"Date Modified", std::move(modified)}});
}

void addCase(test::PracticeBuilder& p, const char* chart, ads::Value modified) {
    p.caseRow({{"Chart Number", text(chart)}, {"Date Modified", std::move(modified)}});
}

class ChartSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // AGUAR has the type Guarantor, and it is left out of the first-run list, which holds only
        // the five Patient rows.
        addPatient(practice, "OLD", "Patient", stamp(2010, 1, 1));
        addPatient(practice, "CHANGED", "Patient", stamp(2011, 10, 18, 15, 30, 45));
        addPatient(practice, "BOTH", "Patient", stamp(2012, 1, 1));
        addPatient(practice, "AGUAR", "Guarantor", stamp(2012, 1, 1));
        addPatient(practice, "CASEONLY", "Patient", stamp(2001, 1, 1));
        addPatient(practice, "NODATE", "Patient", ads::Value::null());
        addCase(practice, "BOTH", stamp(2012, 2, 2));
        addCase(practice, "BOTH", stamp(2013, 2, 2));
        addCase(practice, "CASEONLY", stamp(2011, 10, 18, 15, 30, 45));
        addCase(practice, "AGUAR", stamp(2011, 11, 1));
        addCase(practice, "OLD", stamp(2011, 10, 18, 15, 30, 44));
    }

    // On failure, charts holds just one entry, the error text, so a test can check the message.
    bool collect(const LocalDateTime& since, Charts& charts, const KeepGoing& keepGoing = {}) {
        PracticeData practiceData(settings);
        PracticeData::Collected collected = practiceData.collectCharts(since, keepGoing);
        outcome = collected.outcome;
        charts = collected.ok() ? std::move(collected.charts) : Charts{collected.text};
        return collected.ok();
    }

    test::PracticeBuilder practice;
    PracticeData::Collected::Outcome outcome{};
    std::string settings;
};

TEST_F(ChartSelectionTest, FirstRunListsEveryPatientInChartOrder) {
    settings = practice.write();
    Charts charts{"left over"};
    ASSERT_TRUE(collect(LocalDateTime::zero(), charts));
    // The list is sorted by chart number, and NODATE, with a null modified date, is still listed.
    EXPECT_EQ(charts, (Charts{"BOTH", "CASEONLY", "CHANGED", "NODATE", "OLD"}));
}

// Changed cases first (any patient type), then changed patients without changed cases; a change
// at exactly the pull date counts.
TEST_F(ChartSelectionTest, LaterRunListsChangedCasesThenChangedPatients) {
    settings = practice.write();
    Charts charts;
    ASSERT_TRUE(collect(pullDate, charts));
    // AGUAR, BOTH and CASEONLY come from changed cases, then CHANGED from its patient row; OLD's
    // case, one second early, is excluded, and so is NODATE with its null date.
    EXPECT_EQ(charts, (Charts{"AGUAR", "BOTH", "CASEONLY", "CHANGED"}));
    // A time after every stamp yields an empty list, and the collection still counts as OK.
    ASSERT_TRUE(collect({2020, 1, 1}, charts));
    EXPECT_TRUE(charts.empty());
}

TEST_F(ChartSelectionTest, StopsBeforeTheNextRowWhenAsked) {
    settings = practice.write();
    Charts charts;
    int rows = 0;
    // KeepGoing returns true for rows 1 and 2 and false on the third call, so it is called exactly
    // three times and the outcome is Stopped.
    EXPECT_FALSE(collect(LocalDateTime::zero(), charts, [&rows] { return ++rows < 3; }));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(outcome, PracticeData::Collected::Outcome::Stopped);
}

TEST_F(ChartSelectionTest, FailureLeavesOnlyTheErrorText) {
    // Without "Patient Type" the case query runs and the patient query fails.
    test::PracticeBuilder broken;
    broken.patient({{"Chart Number", text("X")}});
    broken.caseRow({{"Chart Number", text("X")}, {"Date Modified", stamp(2012, 1, 1)}});
    settings = broken.write();
    // Replaces the mwpat.adt that write() produced with one whose fields lack Patient Type; the
    // other values in the row are left default.
    auto fields = schema::patientFields();
    std::erase_if(fields, [](const ads::FieldSpec& f) { return f.name == "Patient Type"; });
    ads::AdtWriter writer(broken.folder() + "/mwpat.adt", fields);
    std::vector<ads::Value> row(fields.size());
    row[writer.fieldIndex("Chart Number")] = text("X");
    writer.append(row);
    writer.finish();
    Charts charts;
    EXPECT_FALSE(collect(pullDate, charts));
    EXPECT_EQ(outcome, PracticeData::Collected::Outcome::Failed);
    ASSERT_EQ(charts.size(), 1u);
    // The error text must name the missing field.
    EXPECT_NE(charts.front().find("Patient Type"), std::string::npos) << charts.front();
}

} // namespace
} // namespace quillory
