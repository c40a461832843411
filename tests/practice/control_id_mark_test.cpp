// Control IDs that never repeat across programs: a program started after another, or running
// beside it on the same tables, hands out only IDs after those of the other.

#include "practice/ControlIdMark.h"
#include "practice/ControlIdSequence.h"
#include "practice/PracticeData.h"

#include "core/Error.h"
#include "support/ChildProcess.h"
#include "support/PracticeBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace quillory {
namespace {

const LocalDateTime builtAt{2011, 10, 18, 15, 30, 45, 123};

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The mark as the file holds it, checked to be what an administrator can read.
LocalDateTime markIn(const std::string& path) {
    const std::string bytes = contentOf(path);
    EXPECT_EQ(bytes.size(), 18u) << bytes;
    EXPECT_EQ(bytes.back(), '\n');
    const auto mark = ControlIdMark::parse(bytes);
    EXPECT_TRUE(mark) << bytes;
    return mark.value_or(LocalDateTime{});
}

TEST(ControlIdMark, ASequenceStartedAfterAnotherHandsOutOnlyLaterIds) {
    struct Case {
        const char* name;
        int firstTakes;
        LocalDateTime secondBuiltAt;
        bool secondTakesItsClock; // the clock is past every ID reserved
    };
    const Case cases[] = {
        {"right after, same millisecond", 3, builtAt, false},
        {"after IDs far ahead of the clock", 2500, {2011, 10, 18, 15, 30, 46, 0}, false},
        {"clock stepped back an hour", 3, {2011, 10, 18, 14, 30, 45, 123}, false},
        {"clock an hour on", 3, {2011, 10, 18, 16, 30, 45, 123}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const std::string mark = dir.file("ControlId.mark"); // missing: created
        LocalDateTime lastOfFirst;
        {
            ControlIdSequence first(mark);
            for (int i = 0; i < c.firstTakes; ++i)
                lastOfFirst = first.next(builtAt);
        }
        EXPECT_GE(markIn(mark), lastOfFirst);
        ControlIdSequence second(mark);
        const LocalDateTime id = second.next(c.secondBuiltAt);
        EXPECT_GT(id, lastOfFirst);
        EXPECT_GE(id, c.secondBuiltAt);
        if (c.secondTakesItsClock) {
            EXPECT_EQ(id, c.secondBuiltAt);
        }
        EXPECT_GE(markIn(mark), id);
    }
}

// Milliseconds from a to b.
long long millisecondsBetween(const LocalDateTime& a, const LocalDateTime& b) {
    const auto point = [](const LocalDateTime& t) {
        using namespace std::chrono;
        const sys_days day = year_month_day(year(t.year), month(unsigned(t.month)),
                                            std::chrono::day(unsigned(t.day)));
        return (day + hours(t.hour) + minutes(t.minute) + seconds(t.second) + milliseconds(t.msec))
            .time_since_epoch()
            .count();
    };
    return point(b) - point(a);
}

// IDs reserved and not taken are lost when the program ends, and the next program starts after
// them: a program that runs ahead of the clock only as far as its work needs leaves the next one
// near the clock.
TEST(ControlIdMark, ReservesNoMoreIdsThanTheWorkTakes) {
    struct Case {
        const char* name;
        std::size_t expected; // what the program says it will take; 0: nothing said
        int takes;
        long long markAheadAtMost; // of the last ID taken, in milliseconds
    };
    const Case cases[] = {
        {"one message", 0, 1, 0},
        {"a cycle's charts", 300, 300, 0},
        {"more charts than a block", 2500, 2500, 0},
        {"more IDs than said", 3, 40, 40},
        {"many IDs, nothing said", 0, 3000, 3000},
        {"fewer IDs than said", 50, 10, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const std::string mark = dir.file("ControlId.mark");
        ControlIdSequence sequence(mark);
        sequence.expect(c.expected);
        LocalDateTime last;
        for (int i = 0; i < c.takes; ++i)
            last = sequence.next(builtAt); // all in one millisecond: as fast as can be
        EXPECT_GE(markIn(mark), last);
        EXPECT_LE(millisecondsBetween(last, markIn(mark)), c.markAheadAtMost);
    }
}

// Two programs and this one take IDs at once, all built in the same millisecond.
TEST(ControlIdMark, ProgramsTakingIdsAtOnceNeverShareOne) {
    constexpr int kEach = 3000;
    test::TempFolder dir;
    const std::string mark = dir.file("ControlId.mark");
    std::vector<std::unique_ptr<test::ChildProcess>> takers;
    for (int i = 0; i < 2; ++i) {
        takers.push_back(std::make_unique<test::ChildProcess>(
            QUILLORY_CONTROL_ID_TAKER_PATH, std::vector<std::string>{mark, std::to_string(kEach)}));
        ASSERT_EQ(takers.back()->readLine(), "ready");
    }
    ControlIdSequence sequence(mark);
    for (auto& taker : takers)
        taker->closeInput();
    std::set<std::string> ids;
    for (int i = 0; i < kEach; ++i)
        ids.insert(ControlIdMark::format(sequence.next(builtAt)));
    for (auto& taker : takers) {
        std::string previous;
        while (const auto line = taker->readLine()) {
            ASSERT_GT(*line, previous);
            previous = *line;
            ids.insert(*line);
        }
        EXPECT_EQ(taker->wait(), 0);
    }
    EXPECT_EQ(ids.size(), std::size_t(3 * kEach));
}

// Nothing is guessed and nothing overwritten: the IDs handed out last are unknown.
TEST(ControlIdMark, AnUnusableMarkFileIsAnErrorNamingIt) {
    using namespace std::string_literals;
    const std::string damaged[] = {
        "2011101815304512",
        "201110181530451234",
        "20111018153045123\r\n",
        "2011101815304512x",
        "20111318153045123\n", // month 13
        "20111018153045123\n\n",
        "99991231235959999\n",  // the last ID of 17 digits: the next one needs 18
        "100000101000000000\n", // year 10000
        "\n",
        " 20111018153045123",
        "\xff\xfe"
        "2\0"
        "0\0"
        "1\0"s, // UTF-16, as Notepad may save it
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        test::TempFolder dir;
        const std::string mark = dir.file("ControlId.mark");
        std::ofstream(mark, std::ios::binary) << bytes;
        const std::string before = contentOf(mark);
        ControlIdSequence sequence(mark);
        for (int attempt = 0; attempt < 2; ++attempt) { // no falling back to the clock later
            try {
                sequence.next(builtAt);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(mark), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(contentOf(mark), before);
    }
    test::TempFolder dir;
    for (const std::string& mark : {dir.path(), dir.file("missing") + "/ControlId.mark"}) {
        ControlIdSequence sequence(mark);
        try {
            sequence.next(builtAt);
            ADD_FAILURE() << mark << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(mark), std::string::npos) << e.what();
        }
    }
}

// The program's builders share one sequence, on the mark beside the settings file.
TEST(ControlIdMark, BuildersOfOneProgramShareTheMarkBesideTheSettings) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string settings = practice.write();
    const FixedClock clock(builtAt);
    std::set<std::string> ids;
    for (int builder = 0; builder < 2; ++builder) {
        PracticeData data(settings, clock);
        const PracticeData::Built built = data.buildMessage("SMIJA000");
        ASSERT_TRUE(built.ok()) << built.text;
        const std::string& message = built.text;
        ids.insert(message.substr(message.find("ADT^A28|") + 8, 17));
    }
    EXPECT_EQ(ids.size(), 2u);
    const std::string mark = ControlIdSequence::markPathBeside(settings);
    EXPECT_EQ(std::filesystem::path(mark).parent_path(),
              std::filesystem::path(settings).parent_path());
    EXPECT_GE(ControlIdMark::format(markIn(mark)), *ids.rbegin());
}

} // namespace
} // namespace quillory
