/*
 * Checks the scan of a result folder and the notifier built on it. waitingResultFiles counts the
 * waiting result files, the stale ones and the oldest age, and staleFilesNotice words that count.
 * StaleFilesNotifier::check decides from a series of such scans when to raise a notice.
 */
#include "channels/WaitingResultFiles.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace quillory {
namespace {

namespace fs = std::filesystem;

// Only result files count, not the writers' temporary files nor other files; the limit is
// exceeded only past it.
TEST(WaitingResultFiles, CountsResultFilesAndThoseOverTheLimit) {
    test::TempFolder dir;
    // Writes a one-segment message and sets its modification time back by minutesAgo plus 5
    // seconds, so the age in whole minutes is exactly minutesAgo even if time passes before the
    // scan.
    const auto file = [&](const char* name, int minutesAgo) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "MSH|\r";
        fs::last_write_time(path, fs::file_time_type::clock::now() -
                                      std::chrono::minutes(minutesAgo) - std::chrono::seconds(5));
    };
    // With a limit of 30, A.HL7 at 31 minutes is stale, while b.hl7 at exactly 30 is not; a
    // lowercase extension still counts.
    file("A.HL7", 31);
    file("b.hl7", 30);
    file("C.HL7", 2);
    // These two are old but neither is a result file, so they raise neither count.
    file(".C.HL7.tmp", 90);
    file("notes.txt", 90);
    // A directory named like a result file is not counted, which leaves files at 3 and staleFiles
    // at 1.
    fs::create_directory(dir.file("D.HL7"));

    const WaitingResultFiles w = waitingResultFiles(dir.path(), 30);
    EXPECT_TRUE(w.readable);
    EXPECT_EQ(w.files, 3u);
    EXPECT_EQ(w.staleFiles, 1u);
    EXPECT_EQ(w.oldestMinutes, 31);
    EXPECT_EQ(staleFilesNotice(w), "1 file has waited in " + dir.path() +
                                       " for 31 minutes: the laboratory's software may have "
                                       "stopped");
    // A folder that does not exist gives readable false instead of an error.
    EXPECT_FALSE(waitingResultFiles(dir.file("missing"), 30).readable);
}

// One notice while files stay stale, and the next only once the folder has been empty.
TEST(WaitingResultFiles, NotifiesOnceUntilTheFolderHasBeenEmpty) {
    struct Step {
        std::size_t files, stale;
        bool readable;
        bool notice;
    };
    // Step 2 raises the first notice. Steps 3 to 6 raise none: an unreadable scan at step 5 does
    // not count as empty. Step 7, a readable empty scan, re-arms the notifier, so step 8 raises
    // the next notice.
    const std::vector<Step> steps = {
        {1, 0, true, false},  {2, 1, true, true},  {3, 2, true, false}, {1, 0, true, false},
        {0, 0, false, false}, {2, 2, true, false}, {0, 0, true, false}, {4, 1, true, true},
    };
    StaleFilesNotifier notifier;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        WaitingResultFiles w;
        w.folder = "/lab";
        w.files = s.files;
        w.staleFiles = s.stale;
        w.readable = s.readable;
        // Only the counts and readability change between steps; the age stays fixed.
        w.oldestMinutes = 40;
        EXPECT_EQ(notifier.check(w).has_value(), s.notice) << "step " << i;
    }
}

} // namespace
} // namespace quillory
