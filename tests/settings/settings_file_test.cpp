/*
 * Exercises SettingsFile, read and written by section and key. A missing file or key gives the
 * caller's default, and a write keeps every other byte, leaves no temporary file and is seen at
 * once by other objects. Reads may answer from a kept copy of the file, and the tests check that
 * no change is ever hidden by it. ClocksAhead moves the ages that copies are judged by, so no test
 * has to sleep for a file or copy to grow old. Other tests cover refused writes, concurrent
 * writers, a file briefly emptied by another program's save, and date-time values.
 */
#include "SettingsFileFixture.h"
#include "core/Error.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using quillory::LocalDateTime;
using quillory::SettingsFile;
using quillory::test::SettingsFileTest;
namespace fs = std::filesystem;

namespace {

// A settings file before and after a change that keeps its size.
const std::string before = "[Options]\nDataPath=C:\\a\n";
// before and after differ only in their last letter, so a change from one to the other keeps the
// file's size.
const std::string after = "[Options]\nDataPath=C:\\b\n";

// Moves the clocks that kept copies age by, and puts them back at the end of the test.
class ClocksAhead {
public:
    // Putting back a default SettingsClocksAhead keeps the moved clocks from reaching later tests.
    ~ClocksAhead() { quillory::setSettingsClocksAhead({}); }
    // The whole value is kept in ahead_, so files and batches can each change one field and leave
    // the other as it was.
    void set(quillory::SettingsClocksAhead ahead) {
        ahead_ = ahead;
        quillory::setSettingsClocksAhead(ahead_);
    }
    void files(std::chrono::nanoseconds ahead) { set({ahead, ahead_.batchAge}); }
    // batches adds to the current batch offset, while files replaces the file offset.
    void batches(std::chrono::nanoseconds more) { set({ahead_.fileAge, ahead_.batchAge + more}); }

private:
    quillory::SettingsClocksAhead ahead_;
};

// A file written now counts as this old once the clocks are moved on by it.
constexpr auto settled = std::chrono::milliseconds(2100);

void writeFile(const std::string& file, const std::string& text) {
    // Binary mode writes the text byte for byte, with no line-end translation on Windows.
    std::ofstream(file, std::ios::binary) << text;
}

TEST_F(SettingsFileTest, LoggingSwitchReadsItsDefaultOnlyWhenAbsent) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no settings file at all
        const char* expected;
    };
    // The default comes back only when the file or key is missing; "yes" and an empty value are
    // returned as written.
    for (const Case& c : std::vector<Case>{{"no file", nullptr, "1"},
                                           {"no key", "[Options]\nDataPath=C:\\x\n", "1"},
                                           {"off", "[Options]\nLogging=0\n", "0"},
                                           {"other text", "[Options]\nLogging=yes\n", "yes"},
                                           {"empty", "[Options]\nLogging=\n", ""}}) {
        // Each case starts with no file, so a file left by the case before cannot answer.
        fs::remove(path());
        if (c.file)
            put(c.file);
        EXPECT_EQ(SettingsFile(path()).readString("Options", "Logging", "1"), c.expected) << c.name;
    }
}

TEST_F(SettingsFileTest, FirstWriteCreatesTheFileAndOtherObjectsSeeWritesAtOnce) {
    SettingsFile writer(path());
    const SettingsFile reader(path());
    // The reader exists before the file does, and must still see the write that creates it.
    EXPECT_EQ(reader.readString("Options", "TransferType", "none"), "none");

    writer.writeString("Options", "TransferType", "Network");
    EXPECT_EQ(bytes(), "[Options]\nTransferType=Network\n");
    EXPECT_EQ(reader.readString("Options", "TransferType", ""), "Network");

    writer.writeString("Options", "DataPath", "");
    // An empty value is stored as "DataPath=" and read back as empty, not as the default.
    EXPECT_EQ(reader.readString("Options", "DataPath", "absent"), "");
    EXPECT_EQ(bytes(), "[Options]\nTransferType=Network\nDataPath=\n");
}

TEST_F(SettingsFileTest, WriteKeepsOtherLinesAndLeavesNoTemporaryFile) {
    // The head has a comment, another section, a blank line and CRLF ends; the tail has a line
    // without "=" and no final line end.
    const std::string head = "; written by hand\r\n[Vendor]\r\nKey=1\r\n\r\n[Options]\r\n";
    const std::string tail = "\r\n[Zed]\r\nodd line";
    put(head + "Logging=1" + tail);

    SettingsFile(path()).writeString("Options", "Logging", "0");

    // Only the value changes: the CRLF ends and the unterminated last line stay as they were.
    EXPECT_EQ(bytes(), head + "Logging=0" + tail);
    // One entry left in the folder shows that any file used during the write is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), {}), 1);
}

// Reads may answer from a copy of the file, yet a change is seen at the next read however soon
// it comes, whoever makes it, and whether or not the file was old enough for the copy to be kept.
TEST_F(SettingsFileTest, EveryChangeIsSeenAtTheNextRead) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"written through another object",
         [](const std::string& file) {
             SettingsFile(file).writeString("Options", "DataPath", "C:\\b");
         },
         "C:\\b"},
        // As a coarse file system clock leaves it, or a copy that keeps the times.
        {"changed in place, size and modification time kept",
         [&](const std::string& file) {
             // After a same-size write the old modification time is put back, so neither size nor
             // time tells the reader of the change.
             const auto modified = fs::last_write_time(file);
             std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << after;
             fs::last_write_time(file, modified);
         },
         "C:\\b"},
        {"renamed over by a file of the same size and time",
         [&](const std::string& file) {
             writeFile(file + ".new", after);
             // The new file takes the old one's time before it is renamed over it, so its size and
             // time match the old file's.
             fs::last_write_time(file + ".new", fs::last_write_time(file));
             fs::rename(file + ".new", file);
         },
         "C:\\b"},
        {"removed", [](const std::string& file) { fs::remove(file); }, "none"},
    };
    // The first read lets the reader keep a copy; the second read, after the change, must not
    // answer from it.
    const auto run = [&](const Case& c, const std::string& file, const char* age) {
        const SettingsFile reader(file);
        EXPECT_EQ(reader.readString("Options", "DataPath", "none"), "C:\\a") << c.name << age;
        c.change(file);
        EXPECT_EQ(reader.readString("Options", "DataPath", "none"), c.expected) << c.name << age;
    };
    ClocksAhead clocks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case uses its own file, so no copy kept in one case can answer for another.
        const std::string file = path() + ".fresh" + std::to_string(i);
        writeFile(file, before);
        run(cases[i], file, ", just written");
    }
    // Then older than a kept copy needs.
    for (std::size_t i = 0; i < cases.size(); ++i)
        writeFile(path() + ".settled" + std::to_string(i), before);
    // Moving the file clock on by settled makes these files read as old enough for a copy to be
    // kept, without a sleep.
    clocks.files(settled);
    for (std::size_t i = 0; i < cases.size(); ++i)
        run(cases[i], path() + ".settled" + std::to_string(i), ", two seconds old");
}

// Within a batch a copy stands for up to 50 ms without a look at the file: a change by another
// program is seen after that, even one that a stat cannot tell (a young file), and a write of
// this program at the next read.
TEST_F(SettingsFileTest, ReadBatchSeesEveryChangeWithinFiftyMilliseconds) {
    struct Case {
        const char* name;
        bool settled;
        std::function<void(const std::string& file)> change;
        int waitMs; // before the read that must see the change
    };
    // waitMs of 0 means a write by this program must be seen at the very next read; 60 ms is past
    // the 50 ms a copy may stand for within a batch.
    const std::vector<Case> cases = {
        {"written through another object", true,
         [](const std::string& file) {
             SettingsFile(file).writeString("Options", "DataPath", "C:\\b");
         },
         0},
        {"replaced by another program", true,
         [&](const std::string& file) {
             writeFile(file + ".new", after);
             fs::rename(file + ".new", file);
         },
         60},
        {"changed in place while too young to be kept", false,
         [&](const std::string& file) {
             const auto modified = fs::last_write_time(file);
             std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << after;
             fs::last_write_time(file, modified);
         },
         60},
    };
    ClocksAhead clocks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string file = path() + std::to_string(i);
        writeFile(file, before);
        // Each case sets the file offset anew, so the young-file case gets 0 and not the settled
        // offset of the case before.
        clocks.files(c.settled ? settled : std::chrono::milliseconds(0));
        // The batch lasts to the end of the loop body, covering both reads.
        const quillory::SettingsReadBatch batch;
        const SettingsFile reader(file);
        EXPECT_EQ(reader.readString("Options", "DataPath", "none"), "C:\\a") << c.name;
        c.change(file);
        // The batch clock is moved on by waitMs instead of sleeping; the offset adds up over the
        // cases, as batches adds to it.
        clocks.batches(std::chrono::milliseconds(c.waitMs));
        EXPECT_EQ(reader.readString("Options", "DataPath", "none"), "C:\\b") << c.name;
    }
}

TEST_F(SettingsFileTest, RefusedWriteNamesTheFileAndChangesNothing) {
    // Root ignores permission bits, so the write is made impossible in ways that hold for root.
    const std::string regularFile = dir_.file("plain");
    // Both targets fail to write even for root: one puts a regular file where a folder must be,
    // the other names a folder as the settings file.
    put("[Options]\nLogging=1\n");
    std::ofstream(regularFile) << "x";
    const std::string folder = dir_.file("folder.NFO");
    fs::create_directory(folder);

    for (const std::string& target : {regularFile + "/Quillory.NFO", folder}) {
        SettingsFile settings(target);
        // A target that cannot be a file still reads as absent and gives the default without
        // throwing.
        EXPECT_EQ(settings.readString("Options", "Logging", "1"), "1") << target;
        try {
            settings.writeString("Options", "Logging", "0");
            ADD_FAILURE() << "no error for " << target;
        } catch (const quillory::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + target);
        }
    }
    // The write that failed on the folder leaves nothing inside it, and the real settings file
    // keeps its bytes.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 0);
    EXPECT_EQ(bytes(), "[Options]\nLogging=1\n");
}

TEST_F(SettingsFileTest, LineBreakInValueIsRefusedBeforeTheFileIsTouched) {
    put("[Options]\nDataPath=C:\\a\n");
    // Written as given, this value would add a Logging line, so the write must throw instead.
    EXPECT_THROW(SettingsFile(path()).writeString("Options", "DataPath", "C:\\b\nLogging=0"),
                 quillory::Error);
    EXPECT_EQ(bytes(), "[Options]\nDataPath=C:\\a\n");
}

// One reader checks that TransferType never reads as anything but TCP while four writers each
// write their own key 50 times; a partial file would give another value.
TEST_F(SettingsFileTest, ConcurrentWritersLoseNothingAndReadersNeverSeeAPartialFile) {
    SettingsFile(path()).writeString("Options", "TransferType", "TCP");
    std::atomic<bool> writing{true};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        const SettingsFile settings(path());
        while (writing)
            badReads += settings.readString("Options", "TransferType", "") != "TCP";
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            SettingsFile settings(path());
            for (int i = 0; i < 50; ++i)
                settings.writeString("Options", "Key" + std::to_string(w), std::to_string(i));
        });
    for (auto& writer : writers)
        writer.join();
    writing = false;
    reader.join();

    EXPECT_EQ(badReads, 0);
    // Every key ends at 49, its last value, so no writer's write was undone by another's.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(SettingsFile(path()).readString("Options", "Key" + std::to_string(w), ""), "49");
}

// Another program saving the file in place empties it for a moment. A write then waits for its
// content rather than replace it with one key; a required key is read again.
TEST_F(SettingsFileTest, FileEmptiedForAMomentByAnotherSaveIsWaitedFor) {
    const std::string content = "[Options]\nDataPath=/data\nLogging=0\n";
    // The file is empty, and a second thread fills it after 200 ms.
    put("");
    std::thread saver([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        put(content);
    });
    SettingsFile settings(path());
    // readRequiredOption waits for the key to appear instead of returning empty text at once.
    EXPECT_EQ(quillory::readRequiredOption(settings, quillory::option::dataPath), "/data");
    saver.join();

    put("");
    saver = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        put(content);
    });
    // The write comes while the file is empty and must end with the saved content plus its key,
    // not a file holding that key alone.
    settings.writeString("Options", "Last Pull Date", "2020-01-01");
    saver.join();
    EXPECT_EQ(bytes(), content + "Last Pull Date=2020-01-01\n");

    // The file keeps its section but lacks DataPath, so the read gives "" once its 100 ms limit
    // runs out; the elapsed time shows it waited the whole limit.
    put("[Options]\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(quillory::readRequiredOption(settings, quillory::option::dataPath,
                                           std::chrono::milliseconds(100)),
              "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(SettingsFileTest, DateTimeRoundTripAndStoredText) {
    struct Case {
        LocalDateTime value;
        const char* stored;
        LocalDateTime readBack;
    };
    const LocalDateTime midnight{2011, 10, 18, 0, 0, 0, 0};
    const LocalDateTime afternoon{2011, 10, 18, 15, 30, 45, 0};
    // Milliseconds are dropped on storing, so 999 ms reads back as afternoon; a midnight value is
    // stored as a date alone and zero as 1899-12-30.
    const std::vector<Case> cases = {
        {LocalDateTime::zero(), "1899-12-30", LocalDateTime::zero()},
        {midnight, "2011-10-18", midnight},
        {afternoon, "2011-10-18 15:30:45", afternoon},
        {{2011, 10, 18, 15, 30, 45, 999}, "2011-10-18 15:30:45", afternoon},
        {{2011, 10, 18, 0, 0, 0, 500}, "2011-10-18", midnight},
    };
    SettingsFile settings(path());
    for (const Case& c : cases) {
        settings.writeDateTime("Options", "Last Pull Date", c.value);
        EXPECT_EQ(settings.readString("Options", "Last Pull Date", ""), c.stored);
        // The default {2000, 1, 1} is never returned here, as the key is written just before each
        // read.
        EXPECT_EQ(settings.readDateTime("Options", "Last Pull Date", {2000, 1, 1}), c.readBack)
            << c.stored;
    }
}

TEST_F(SettingsFileTest, DateTimeAbsentGivesDefaultUnreadableGivesZero) {
    const LocalDateTime def{2000, 1, 2, 3, 4, 5, 0};
    struct Case {
        const char* file;
        LocalDateTime expected;
    };
    // A missing file or key gives def; an empty or unreadable value gives a default-constructed
    // LocalDateTime instead. In the last case the key is written in lower case without a final
    // line end and is still read, in the US form with PM.
    for (const Case& c : std::vector<Case>{
             {nullptr, def},
             {"[Options]\n", def},
             {"[Options]\nLast Pull Date=\n", LocalDateTime{}},
             {"[Options]\nLast Pull Date=yesterday\n", {}},
             {"[Options]\nlast pull date=10/18/2011 3:30:45 PM", {2011, 10, 18, 15, 30, 45, 0}}}) {
        fs::remove(path());
        if (c.file)
            put(c.file);
        EXPECT_EQ(SettingsFile(path()).readDateTime("Options", "Last Pull Date", def), c.expected)
            << (c.file ? c.file : "no file");
    }
}

} // namespace
