/*
 * Tests the platform file helpers: finding a file in a folder while ignoring letter case, and
 * naming a file beside another. Also a staged file that takes its real name only on commit and
 * vanishes if abandoned, and a lock file held by one holder at a time.
 */
#include "dbase_TestFiles.h"

#include "core/AsciiCase.h"
#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/files/FileLookup.h"
#include "platform/files/LockFile.h"
#include "platform/files/StagedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillory::platform {
namespace {

using dbase::test::TempFolder;

// Folder names come from Windows as Windows-1252 bytes; they are used as they stand.
TEST(FileLookup, FindsTablesIgnoringLetterCaseInAFolderNamedInWindows1252) {
    TempFolder root;
    // The folder name holds a byte above 127 and is passed on as raw bytes, with no conversion.
    const std::string folder = root.file("Praxis M\xDCLLER");
    std::filesystem::create_directory(folder);
    const std::string table = folder + "/MWPAT.ADT";
    std::ofstream(table) << "x";
    // The name on disk, or where names ignore letter case (Windows) the name asked for.
    const auto namesTheTable = [&](const std::optional<std::string>& found) {
        return found && ascii::equalsIgnoringCase(*found, table) &&
               fileKind(*found) == FileKind::Regular;
    };
    EXPECT_TRUE(namesTheTable(findFileIgnoringCase(folder, "mwpat.adt")));
    // A trailing slash on the folder gives the same result.
    EXPECT_TRUE(namesTheTable(findFileIgnoringCase(folder + "/", "MWPAT.ADT")));
    EXPECT_FALSE(findFileIgnoringCase(folder, "mwcas.adt"));
    // fileBeside keeps the folder of its first argument and swaps in the second name.
    EXPECT_EQ(fileBeside(folder + "/quillory.NFO", "log.dbf"), folder + "/log.dbf");
}

TEST(StagedFile, AppearsOnlyWhenCommittedAndLeavesNothingBehindOtherwise) {
    TempFolder root;
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(root.file("")))
            found.push_back(entry.path().filename().string());
        return found;
    };
    {
        StagedFile file(root.file(""), "A.HL7");
        file.write("MSH|1\r");
        EXPECT_EQ(names().size(), 1u);
        // Before commit the data sits under another name in the same folder.
        EXPECT_NE(names()[0], "A.HL7");
    }
    EXPECT_TRUE(names().empty()); // abandoned
    StagedFile file(root.file(""), "A.HL7");
    file.write("MSH|1\r");
    file.write("PID|1\r");
    file.commit();
    EXPECT_EQ(names(), std::vector<std::string>{"A.HL7"});
    EXPECT_EQ(dbase::test::readFile(root.file("A.HL7")), "MSH|1\rPID|1\r");
    // A missing target folder fails when the staged file is made, not at commit.
    EXPECT_THROW(StagedFile(root.file("missing"), "B.HL7"), Error);
    try {
        StagedFile(root.file("missing"), "B.HL7");
    } catch (const FileError& e) {
        // Worded to follow the file's name, yet the caller can still tell what happened.
        EXPECT_EQ(e.cause(), FileError::Cause::Missing);
        EXPECT_EQ(std::string(e.what()), e.reason());
    }
}

TEST(LockFile, OneHolderAtATimeUntilReleased) {
    TempFolder root;
    const std::string path = root.file("x.lock");
    auto first = LockFile::tryAcquire(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(LockFile::tryAcquire(path));
    // Resetting the holder releases the lock, so the next attempt succeeds.
    first.reset();
    EXPECT_TRUE(LockFile::tryAcquire(path));
}

} // namespace
} // namespace quillory::platform
