/*
 * Tests PracticeData::buildMessage, which reads a practice's tables, named by the DataPath of a
 * settings file, and turns one chart number into an ADT message with MSH, PID and GT1 segments and
 * an IN1 for each insurance slot. PracticeBuilder writes the tables and settings for each test.
 * The fixture gives every build a fresh PracticeData but shares one fixed clock and one
 * ControlIdSequence, so later builds in a test continue the same ID sequence. The tests cover the
 * exact bytes of a worked example, control IDs, how chart numbers are matched, HL7 escaping, case
 * choice and each kind of failure, each reported as its own outcome with text.
 */
#include "practice/PracticeData.h"

#include "platform/time/SystemClock.h"
#include "settings/SettingsFile.h"

#include "support/PracticeBuilder.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace quillory {
namespace {

using test::PracticeBuilder;
using test::text;

// One millisecond of build time for every fixture build. In msh it appears to the minute in MSH-7
// and to the millisecond as the control ID in MSH-10.
const LocalDateTime builtAt{2011, 10, 18, 15, 30, 45, 123};

const std::string msh =
    "MSH|^~\\&|QZM|PMS|HL7Service|ROR Irar|201110181530||ADT^A28|20111018153045123|P|2.3.1|\r";

// Field n of a message's MSH segment, counted as HL7 counts them (MSH-1 is the separator).
std::string mshField(const std::string& message, int n) {
    // Index 3 is the first '|' after "MSH", which is itself MSH-1. Each pass moves past one more
    // '|'. For n = 1 nothing follows before the next '|', so the result is empty; for n = 2 it is
    // "^~\\&"; for n = 10 in msh it is "20111018153045123".
    std::size_t start = 3;
    for (int field = 1; field < n; ++field)
        start = message.find('|', start) + 1;
    return message.substr(start, message.find('|', start) - start);
}

// Writes all seven parts as 17 digits, yyyymmddhhmmss plus milliseconds, then keeps either all 17
// or only the first 12. For builtAt that gives "20111018153045123", or "201110181530" to the
// minute, the form MSH-7 uses.
std::string stamp(const LocalDateTime& t, bool withMilliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.msec);
    return std::string(text, withMilliseconds ? 17 : 12);
}

// The workstation's clock, remembering the last time it gave.
class RecordingClock : public Clock {
public:
    // last is mutable so that the const now() can record each time it hands out. The test can then
    // compare a message's MSH-7 and control ID with the clock reading that built it.
    LocalDateTime now() const override { return last = system.now(); }
    mutable LocalDateTime last;

private:
    platform::SystemClock system;
};

// Clock and control IDs live in the fixture, not in build(), so two builds in one test share both.
// At the fixed time the second build's control ID then comes out one millisecond after the first.
class DemographicsBuilder : public ::testing::Test {
protected:
    // Builds chart on a fresh practice object; returns the result and leaves text in out.
    bool build(const std::string& settings, std::string chart, std::string& out) {
        // A new object per build means each build opens the practice anew from the settings text.
        PracticeData practice(settings, clock, controlIds);
        PracticeData::Built built = practice.buildMessage(chart);
        out = std::move(built.text);
        // Read after buildMessage, so the text covers any open failure that the build itself ran
        // into.
        openFailure = practice.openFailure();
        return built.ok();
    }
    std::string message(const std::string& settings, const std::string& chart) {
        std::string out;
        EXPECT_TRUE(build(settings, chart, out)) << out;
        return out;
    }

    PracticeBuilder practice;
    std::string openFailure; // of the last build()
    FixedClock clock{builtAt};
    ControlIdSequence controlIds;
};

// Compares the whole message, segment separators included, so any change in field order, padding
// or formatting shows up here.
TEST_F(DemographicsBuilder, WorkedExampleComesOutByteForByte) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    EXPECT_EQ(message(settings, "SMIJA000"),
              msh +
                  "PID|1||SMIJA000^^^^PATACCT^OFFICE||SMITH^JANE^A||19800215|F|||12 ELM ST^APT "
                  "4^DAYTON^OH^45402||^PRN^PH^^^937^5550142|^WPN^PH^^^^5550100||M||SMIJA000|"
                  "111223333||||\r"
                  "GT1|||SMITH^JOHN^^^||12 ELM ST^APT 4^DAYTON^OH^45402-1234|^^^^^937^5550142|^^^^^"
                  "^|19780520|M|H|21|444556666||||WIDGET CORP|400 MAIN ST^^DAYTON^OH^45401|^^^^^"
                  "937^5550190|F||\r"
                  "IN1|1||BC01|BLUE CROSS OF OHIO|PO BOX 99^^COLUMBUS^OH^43215-0099||^^^^^800^"
                  "5550111^22|GRP77|||WIDGET CORP|20100101|||BCBS|SMITH^JOHN^|01|19780520|12 ELM "
                  "ST^APT 4^DAYTON^OH^45402-1234|||1|||||||||N|||||XYZ123456||||||F|M|400 MAIN "
                  "ST^^DAYTON^OH^45401\r");
    // An empty openFailure means the practice opened without fault, not just that this one chart
    // built.
    EXPECT_EQ(openFailure, "");
}

// A receiver may drop a message whose control ID it has seen; MSH-7 still tells the build time.
TEST_F(DemographicsBuilder, MessagesOfOneMillisecondGetConsecutiveControlIds) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    const std::string first = message(settings, "SMIJA000");
    const std::string second = message(settings, "SMIJA000");
    // The first build took the clock's time, ...123. The second, at the same millisecond, gets
    // ...124, while MSH-7, given only to the minute, is unchanged.
    EXPECT_EQ(second.substr(0, msh.size()),
              "MSH|^~\\&|QZM|PMS|HL7Service|ROR Irar|201110181530||ADT^A28|20111018153045124|P|"
              "2.3.1|\r");
    // Past MSH the two messages are identical, so only the control ID tells them apart.
    EXPECT_EQ(second.substr(msh.size()), first.substr(msh.size()));
}

TEST_F(DemographicsBuilder, ControlIdsOfManyMessagesOnTheSystemClockAreDistinct) {
    test::addWorkedExample(practice);
    RecordingClock systemClock;
    // This object gets no ControlIdSequence from the fixture; it takes IDs at whatever times the
    // real clock gives.
    PracticeData builder(practice.write(), systemClock);
    std::string previous;
    for (int n = 0; n < 100000; ++n) {
        const PracticeData::Built built = builder.buildMessage("SMIJA000");
        ASSERT_TRUE(built.ok()) << built.text;
        const std::string& out = built.text;
        const std::string id = mshField(out, 10);
        // MSH-7 must be the minute of the very clock reading that built this message.
        ASSERT_EQ(mshField(out, 7), stamp(systemClock.last, false));
        // An ID is never earlier than its build time; it may be later when an earlier message
        // already took that millisecond.
        ASSERT_GE(id, stamp(systemClock.last, true)) << "message " << n;
        // IDs are digit strings of equal length, so string order is time order. previous starts
        // empty, so the first ID always passes.
        ASSERT_GT(id, previous) << "message " << n; // so no ID comes twice
        previous = id;
    }
}

// DOEJO000 has no case: GT1 still appears with empty components and U for the missing values, and
// no IN1 follows.
TEST_F(DemographicsBuilder, PatientWithoutCaseHasEmptyGuarantorAndNoInsurance) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    EXPECT_EQ(message(settings, "DOEJO000"),
              msh +
                  "PID|1||DOEJO000^^^^PATACCT^OFFICE||DOE^JOHN^||19500101|M|||^^^^|||||||DOEJO000|"
                  "||||\r"
                  "GT1|||^^^^||^^^^|^^^^^^|^^^^^^||U|H|21||||||^^^^|^^^^^^|U||\r");
}

// A chart number names exactly one patient: a row that matches only when letter case is ignored
// belongs to another patient, whose data must never go out under this chart.
TEST_F(DemographicsBuilder, ChartNumberNamesExactlyOnePatient) {
    // Adds a second patient whose chart number differs from the worked example's only in letter
    // case.
    test::addWorkedExample(practice);
    practice.patient({{"Chart Number", text("smija000")},
                      {"Last Name", text("LOWERCASE")},
                      {"Patient Type", text("Patient")}});
    const std::string settings = practice.write();
    // One object serves every case, so a lookup can't be helped by a fresh open.
    PracticeData data(settings, clock, controlIds);
    using Outcome = PracticeData::Built::Outcome;
    const struct {
        const char* chart;
        Outcome outcome;
        const char* expected; // in the message, or the whole error text
    } cases[] = {
        {"SMIJA000", Outcome::Message, "PID|1||SMIJA000^^^^PATACCT^OFFICE||SMITH^"},
        {"smija000", Outcome::Message, "PID|1||smija000^^^^PATACCT^OFFICE||LOWERCASE^"},
        {"SMIJA000  ", Outcome::Message, "PID|1||SMIJA000  ^^^^PATACCT^OFFICE||SMITH^"},
        {"Smija000", Outcome::NotFound, "Chart Number \"Smija000\" Not Found!"},
        {"doejo000", Outcome::NotFound, "Chart Number \"doejo000\" Not Found!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart);
        const PracticeData::Built built = data.buildMessage(c.chart);
        EXPECT_EQ(built.outcome, c.outcome) << built.text;
        if (c.outcome == Outcome::Message) {
            EXPECT_NE(built.text.find(c.expected), std::string::npos) << built.text;
        } else {
            EXPECT_EQ(built.text, c.expected);
        }
    }
}

// Only a fault of the patient's own data is the patient's; a practice that cannot be read at that
// moment is not, and says so, so that the cycle keeps the chart for later.
TEST_F(DemographicsBuilder, FailuresComeBackAsTextOfTheirKind) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    using Outcome = PracticeData::Built::Outcome;
    {
        PracticeData data(settings, clock, controlIds);
        EXPECT_EQ(data.buildMessage("NOBODY").outcome, Outcome::NotFound);
        // A NotFound is repeatable: asking again gives the same outcome and text.
        EXPECT_EQ(data.buildMessage("NOBODY").text, "Chart Number \"NOBODY\" Not Found!");

        // Five bytes: a delimiter, a carriage return, a NUL and a high byte. The error text must
        // carry them unchanged.
        const std::string oddChart("A|\r\0\xFF", 5);
        const PracticeData::Built odd = data.buildMessage(oddChart);
        EXPECT_EQ(odd.outcome, Outcome::NotFound);
        EXPECT_EQ(odd.text, "Chart Number \"" + oddChart + "\" Not Found!");
    }
    // Removed while no object has it open: Windows keeps an open file listed until it is closed.
    std::filesystem::remove(practice.folder() + "/mwpat.adt");
    const PracticeData::Built gone =
        PracticeData(settings, clock, controlIds).buildMessage("SMIJA000");
    EXPECT_EQ(gone.outcome, Outcome::Unreadable);
    EXPECT_EQ(gone.text, "The Practice is either missing files, or the data path for this "
                         "practice is not valid on the Practice Management System!");
}

// A table packed or restored while it is open moves its rows; a listed patient that the open
// table no longer finds is a practice to read again, not a patient that is gone.
TEST_F(DemographicsBuilder, PatientTableRewrittenWhileOpenIsUnreadableNotNotFound) {
    for (const char* chart : {"A1", "B2", "C3"})
        practice.patient({{"Chart Number", text(chart)}, {"Patient Type", text("Patient")}});
    const std::string settings = practice.write();
    PracticeData data(settings, clock, controlIds);
    // Building A1 first makes the object hold the table open with an index over its original row
    // order.
    ASSERT_TRUE(data.buildMessage("A1").ok()); // the index is built on the first lookup

    // Rewritten in place, in another order and with a patient more, as a pack or restore does.
    practice.clearRows();
    for (const char* chart : {"D4", "C3", "B2", "A1"})
        practice.patient({{"Chart Number", text(chart)}, {"Patient Type", text("Patient")}});
    const std::string table = practice.folder() + "/mwpat.adt";
    const std::string open = practice.root() + "/open-mwpat.adt"; // the file the object reads
    // The hard link keeps a second name on the file the object has open, whatever writeTables then
    // does to the table's name. Truncating and writing through that name rewrites the open file in
    // place with the new rows. The rename then puts it back under mwpat.adt.
    std::filesystem::create_hard_link(table, open);
    practice.writeTables();
    {
        std::ifstream in(table, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::ofstream out(open, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::filesystem::rename(open, table);
    // D4 was not in the original index and every other row has moved, so each lookup must either
    // find the right patient or report Unreadable. NotFound would wrongly say a listed patient is
    // gone.
    for (const char* chart : {"A1", "B2", "C3", "D4"}) {
        SCOPED_TRACE(chart);
        const PracticeData::Built built = data.buildMessage(chart);
        EXPECT_NE(built.outcome, PracticeData::Built::Outcome::NotFound) << built.text;
        if (built.ok()) {
            EXPECT_NE(built.text.find(std::string("PID|1||") + chart + "^"), std::string::npos);
        }
    }
}

// DataPath changed while an object has the practice open: the open tables still serve another
// spelling of the same folder, but not another practice, nor a folder without one.
TEST_F(DemographicsBuilder, DataPathChangedWhileOpenServesOnlyTheOpenPractice) {
    using Outcome = PracticeData::Built::Outcome;
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    PracticeBuilder other;
    other.patient({{"Chart Number", text("SMIJA000")}, {"Patient Type", text("Patient")}});
    other.write();
    // text is matched only as a prefix, through rfind at position 0, because the full messages
    // differ.
    struct Case {
        const char* name;
        std::string dataPath;
        Outcome outcome;
        std::string text; // the start of the failure's text
    };
    const std::vector<Case> cases = {
        {"same folder, other spelling", practice.folder() + "/./", Outcome::Message, "MSH|"},
        {"another practice", other.folder(), Outcome::Unreadable,
         "DataPath changed from " + practice.folder() + "/ to " + other.folder() + "/"},
        {"no practice there", practice.root(), Outcome::Unreadable,
         "The Practice is either missing files"},
    };
    for (const Case& c : cases) {
        // Each case first builds with the original DataPath, so the object has the practice open
        // before the settings change.
        PracticeData data(settings, clock, controlIds);
        ASSERT_TRUE(data.buildMessage("SMIJA000").ok()) << c.name;
        // Only the settings file changes; the object keeps its open tables, so the next build must
        // check the new path against the open one.
        SettingsFile(settings).writeString("Options", "DataPath", c.dataPath);
        const PracticeData::Built built = data.buildMessage("SMIJA000");
        EXPECT_EQ(built.outcome, c.outcome) << c.name << ": " << built.text;
        EXPECT_EQ(built.text.rfind(c.text, 0), 0u) << c.name << ": " << built.text;
        // Restores the original path so the next case starts from the same settings.
        SettingsFile(settings).writeString("Options", "DataPath", practice.folder());
    }
}

TEST_F(DemographicsBuilder, DataPathWithTrailingSeparatorNamesTheSamePractice) {
    test::addWorkedExample(practice);
    practice.write();
    // A settings file written by hand, holding only a DataPath that ends in a separator.
    const std::string settings = practice.root() + "/slash.NFO";
    std::ofstream(settings, std::ios::binary) << "[Options]\nDataPath=" + practice.folder() + "/\n";
    // Only the MSH prefix is compared; it shows that the build worked and the control ID was the
    // first of the sequence.
    EXPECT_EQ(message(settings, "DOEJO000").substr(0, msh.size()), msh);
}

// Medisoft data copied from Windows often has its file names in upper case.
TEST_F(DemographicsBuilder, TableFilesNamedInUpperCaseGiveTheSameMessage) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    const std::string before = message(settings, "SMIJA000");
    // Renames every table file to upper case, so the practice must find its tables whatever their
    // case.
    for (const auto& entry : std::filesystem::directory_iterator(practice.folder())) {
        std::string name = entry.path().filename().string();
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::filesystem::rename(entry.path(), entry.path().parent_path() / name);
    }
    ASSERT_TRUE(std::filesystem::exists(practice.folder() + "/MWPAT.ADT"));
    const std::string after = message(settings, "SMIJA000");
    // Compared from the first '\r', skipping MSH, because the second build's control ID is one
    // millisecond later.
    EXPECT_EQ(after.substr(after.find('\r')), before.substr(before.find('\r')));
    EXPECT_EQ(openFailure, "");
}

TEST_F(DemographicsBuilder, OpeningFailureIsReportedAndEveryBuildFails) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    // The case table is missing from the start, so the failure comes at open and fails this build
    // too.
    std::filesystem::remove(practice.folder() + "/mwcas.adt");
    std::string out;
    EXPECT_FALSE(build(settings, "SMIJA000", out));
    // The build's failure text is the open failure itself, and it names the missing table.
    EXPECT_EQ(out, openFailure);
    EXPECT_NE(out.find("MWCAS"), std::string::npos) << out;
}

TEST_F(DemographicsBuilder, DamagedPatientTableFailsWithReadableText) {
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    const std::string table = practice.folder() + "/mwpat.adt";
    // Cutting the last seven bytes leaves a patient table that can't be read whole; both the build
    // and the open must report it.
    std::filesystem::resize_file(table, std::filesystem::file_size(table) - 7);
    std::string out;
    EXPECT_FALSE(build(settings, "SMIJA000", out));
    EXPECT_FALSE(out.empty());
    EXPECT_NE(openFailure, "");
}

TEST_F(DemographicsBuilder, SlotsAreIndependentAndDanglingCarriersStillGiveASegment) {
    practice.patient({{"Chart Number", text("P1")}, {"Patient Type", text("Patient")}});
    // The case fills only slot #2, and its carrier code names no carrier row in the practice.
    practice.caseRow({{"Case Number", ads::Value::ofInteger(1)},
                      {"Chart Number", text("P1")},
                      {"Insurance Carrier #2", text("GONE")},
                      {"Insured #2", text("P1")},
                      {"Insured Relationship #2", text("Self")}});
    const std::string out = message(practice.write(), "P1");
    const std::size_t in1 = out.find("IN1|");
    ASSERT_NE(in1, std::string::npos);
    // Exactly one IN1: the empty slot #1 gives none, and the dangling slot #2 gives one numbered
    // 2, with empty carrier name, address and phone components.
    EXPECT_EQ(out.find("IN1|", in1 + 1), std::string::npos);
    EXPECT_EQ(out.substr(in1, 22), "IN1|2||||^^^^||^^^^^^^");
    EXPECT_NE(out.find("|||Other|^^|18||^^^^|||2|||||||||N|"), std::string::npos) << out;
}

// The case used is the last one in case order; the order comes from CasePullBy.
TEST_F(DemographicsBuilder, CaseOrderFollowsCasePullBy) {
    practice.patient({{"Chart Number", text("P1")}, {"Patient Type", text("Patient")}});
    practice.caseRow({{"Case Number", ads::Value::ofInteger(9)},
                      {"Chart Number", text("P1")},
                      {"Marital Status", text("Single")},
                      {"Date Modified", test::stamp(2010, 1, 1)}});
    practice.caseRow({{"Case Number", ads::Value::ofInteger(3)},
                      {"Chart Number", text("P1")},
                      {"Marital Status", text("Widowed")},
                      {"Date Modified", test::stamp(2012, 1, 1)}});
    struct Setting {
        const char* line;
        const char* marital;
    };
    // Case 9 is the higher number, Single; case 3 is the later modified, Widowed. Only the exact
    // spelling CaseByCaseNum selects number order. The lowercase value and a missing line both
    // pick case 3, the same as CaseByDateMod.
    for (const Setting& s :
         {Setting{"CasePullBy=CaseByCaseNum\n", "|S||P1|"},
          Setting{"CasePullBy=CaseByDateMod\n", "|W||P1|"},
          Setting{"CasePullBy=casebycasenum\n", "|W||P1|"}, Setting{"", "|W||P1|"}}) {
        const std::string out = message(practice.write(s.line), "P1");
        EXPECT_NE(out.find(s.marital), std::string::npos) << s.line << out;
    }
}

TEST_F(DemographicsBuilder, StoredDelimitersAreEscapedAndChartNumbersKeptWhole) {
    practice.patient({{"Chart Number", text("A|B")},
                      {"Last Name", text("O^NEIL")},
                      {"First Name", text("J&J")},
                      {"Street 1", text("12 ELM ST | REAR")},
                      {"City", text("CAF\xC9~\\")},
                      {"Sex", text("|")},
                      {"Patient Type", text("Patient")}});
    // The lookup uses the stored chart number "A|B" as is; escaping applies only to what is
    // written out.
    const std::string out = message(practice.write(), "A|B");
    EXPECT_NE(out.find("PID|1||A\\F\\B^^^^PATACCT^OFFICE||O\\S\\NEIL^J\\T\\J^||"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("|\\F\\|||12 ELM ST \\F\\ REAR^^CAF\xC9\\R\\\\E\\^^|"), std::string::npos)
        << out;
}

} // namespace
} // namespace quillory
