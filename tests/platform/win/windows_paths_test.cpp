// Paths as a Windows workstation writes them: drive letters, backslashes, a trailing backslash
// or none, and file names whose letter case differs from the one asked for.

#include "platform/Process.h"
#include "platform/files/FileLookup.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace quillory::platform {
namespace {

namespace fs = std::filesystem;

bool endsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

TEST(WindowsPaths, AFolderGetsOneTrailingSeparatorAndKeepsTheOneItHas) {
    for (const std::string folder : {"C:\\Medisoft\\Data", "C:\\Medisoft\\Data\\",
                                     "C:/Medisoft/Data/", "\\\\server\\share\\MediData"}) {
        const std::string joined = withTrailingSeparator(folder);
        EXPECT_TRUE(endsInSeparator(joined)) << folder;
        EXPECT_EQ(joined.substr(0, folder.size()), folder);
        EXPECT_LE(joined.size(), folder.size() + 1) << folder;
        if (endsInSeparator(folder))
            EXPECT_EQ(joined, folder);
    }
}

// The tables live beside the settings file, wherever that is.
TEST(WindowsPaths, FileBesideFollowsBackslashes) {
    struct Case {
        const char* settings;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"C:\\Quillory\\quillory.NFO", "C:\\Quillory\\log.dbf"},
             {"C:\\Quillory/Programs\\quillory.NFO", "C:\\Quillory/Programs\\log.dbf"},
             {"\\\\server\\share\\quillory.NFO", "\\\\server\\share\\log.dbf"},
             {"C:/Quillory/quillory.NFO", "C:/Quillory/log.dbf"},
         })
        EXPECT_EQ(fileBeside(c.settings, "log.dbf"), c.expected) << c.settings;
}

// Windows file names ignore letter case: MWPAT.ADT is the file asked for as mwpat.adt, whether
// the folder ends in a backslash or not.
TEST(WindowsPaths, TableFoundWithOrWithoutTrailingBackslashInAnyLetterCase) {
    test::TempFolder root;
    ASSERT_EQ(root.path().substr(1, 2), ":\\") << "no drive letter: " << root.path();
    const std::string table = root.file("MWPAT.ADT");
    std::ofstream(table) << "x";
    for (const std::string folder : {root.path(), root.path() + "\\", root.path() + "/"}) {
        for (const char* name : {"mwpat.adt", "MWPAT.ADT", "MwPat.Adt"}) {
            SCOPED_TRACE(folder + " + " + name);
            const std::optional<std::string> found = findFileIgnoringCase(folder, name);
            ASSERT_TRUE(found);
            EXPECT_TRUE(fs::equivalent(*found, table));
            EXPECT_TRUE(fs::equivalent(withTrailingSeparator(folder) + name, table));
        }
    }
    EXPECT_FALSE(findFileIgnoringCase(root.path() + "\\", "mwcas.adt"));
}

// COM10 and above open only under the device namespace's name.
TEST(WindowsPaths, SerialPortNamesOpenInTheDeviceNamespace) {
    const std::pair<std::string, std::string> devices[] = {{"COM3", "\\\\.\\COM3"},
                                                           {"COM12", "\\\\.\\COM12"},
                                                           {"\\\\.\\COM4", "\\\\.\\COM4"},
                                                           {"", ""}};
    for (const auto& [setting, device] : devices)
        EXPECT_EQ(serialDevicePath(setting), device) << setting;
}

} // namespace
} // namespace quillory::platform
