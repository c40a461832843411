#include "../dbase_TestFiles.h"

#include "core/Error.h"
#include "platform/linux/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace quillory::platform {
namespace {

using dbase::test::TempFolder;

// Locks and sockets of running copies live in a folder no other user can reach or replace.
TEST(RuntimeFolder, OnlyAFolderOfThisUserClosedToOthersIsTaken) {
    TempFolder root;
    EXPECT_EQ(privateFolder(root.file("new")), root.file("new"));
    struct stat info {};
    ASSERT_EQ(::stat(root.file("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(privateFolder(root.file("new")), root.file("new")); // taken again as it stands

    std::filesystem::create_directory(root.file("open"));
    ::chmod(root.file("open").c_str(), 0755);
    std::filesystem::create_directory_symlink(root.file("new"), root.file("link"));
    std::ofstream(root.file("file")) << "x";
    for (const char* name : {"open", "link", "file", "missing/below"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(privateFolder(root.file(name)), Error);
    }
}

} // namespace
} // namespace quillory::platform
