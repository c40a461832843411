// What a write keeps of the file on POSIX file systems: its permission bits, and a symbolic link
// that names it.

#include "../SettingsFileFixture.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quillory::SettingsFile;
using quillory::test::SettingsFileTest;
namespace fs = std::filesystem;

namespace {

TEST_F(SettingsFileTest, WriteKeepsPermissions) {
    put("[Options]\nLogging=1\n");
    fs::permissions(path(), fs::perms(0640));

    SettingsFile(path()).writeString("Options", "Logging", "0");

    EXPECT_EQ(bytes(), "[Options]\nLogging=0\n");
    EXPECT_EQ(fs::status(path()).permissions(), fs::perms(0640));
}

TEST_F(SettingsFileTest, WriteFollowsASymbolicLink) {
    const std::string real = dir_.file("real.NFO");
    std::ofstream(real) << "[Options]\nLogging=1\n";
    fs::create_symlink(real, path());

    SettingsFile(path()).writeString("Options", "Logging", "0");

    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(SettingsFile(real).readString("Options", "Logging", ""), "0");
}

} // namespace
