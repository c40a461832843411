/*
 * Tests a Registry that reads string values from INI-style files, one file per hive, with the two
 * paths passed to its constructor. The first test writes sections with both CRLF and LF line ends
 * and checks lookups against them. The second checks that a missing file, or a folder given in
 * place of a file, reads as absent and that nothing is created. The third checks how
 * Registry::filePath picks the current-user file from XDG_CONFIG_HOME and HOME, and that the
 * local-machine file has a fixed path.
 */
#include "platform/registry/Registry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using quillory::platform::Registry;
using Hive = Registry::Hive;

namespace {

TEST(Registry, ReadsStringValuesOfEachHiveFromItsOwnFile) {
    quillory::test::TempFolder dir;
    const std::string user = dir.file("user.ini");
    const std::string machine = dir.file("machine.ini");
    // Spaces around '=' and a trailing space before the CRLF: the expected results show that the
    // name and the value are both trimmed.
    std::ofstream(user) << "[Software\\MediSoft]\r\nRoot Data Path = C:\\MediData\\ \r\n"
                        << "Empty=\r\n[Software\\Other]\r\nSetupVer=9\r\n";
    std::ofstream(machine) << "[Software\\Quillory\\ROR Irar Medisoft]\nSetupVer=1.2\n";
    const Registry registry(user, machine);

    struct Case {
        Hive hive;
        const char* key;
        const char* value;
        std::optional<std::string> expected;
    };
    // A value is found only in its own section and hive: SetupVer exists only under Software\Other
    // for the current user and only under the Quillory key for the machine.
    const std::vector<Case> cases = {
        {Hive::CurrentUser, "Software\\MediSoft", "Root Data Path", "C:\\MediData\\"},
        {Hive::CurrentUser, "SOFTWARE\\medisoft", "root data path", "C:\\MediData\\"},
        {Hive::CurrentUser, "Software\\MediSoft", "Empty", ""},
        {Hive::CurrentUser, "Software\\MediSoft", "SetupVer", std::nullopt},
        {Hive::CurrentUser, "Software\\Quillory\\ROR Irar Medisoft", "SetupVer", std::nullopt},
        {Hive::LocalMachine, "Software\\Quillory\\ROR Irar Medisoft", "SetupVer", "1.2"},
        {Hive::LocalMachine, "Software\\MediSoft", "Root Data Path", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.readString(c.hive, c.key, c.value), c.expected)
            << c.key << " / " << c.value;
}

TEST(Registry, AbsentOrUnreadableFileReadsAsAbsentAndIsNeverCreated) {
    quillory::test::TempFolder dir;
    // The parent folder "quillory" does not exist, so this file cannot exist either.
    const std::string missing = dir.file("quillory/registry.ini");
    // A folder given as the local-machine file cannot be read as a file.
    const std::string folder = dir.path();
    const Registry registry(missing, folder);

    EXPECT_EQ(registry.readString(Hive::CurrentUser, "Software\\MediSoft", "Root Data Path"),
              std::nullopt);
    EXPECT_EQ(registry.readString(Hive::LocalMachine, "Software\\MediSoft", "Root Data Path"),
              std::nullopt);
    // Reading must not create the missing parent folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("quillory")));
}

TEST(Registry, CurrentUserFileFollowsXdgConfigHome) {
    // setenv changes the whole test process, so the old value is kept and put back after the
    // cases.
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = savedXdg ? savedXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

    struct Case {
        const char* xdg; // nullptr: unset
        std::string expected;
    };
    // An empty or relative XDG_CONFIG_HOME is ignored, just as an unset one is: all three fall
    // back to HOME plus "/.config".
    for (const Case& c :
         std::vector<Case>{{"/srv/conf", "/srv/conf/quillory/registry.ini"},
                           {nullptr, home + "/.config/quillory/registry.ini"},
                           {"", home + "/.config/quillory/registry.ini"},
                           {"relative/conf", home + "/.config/quillory/registry.ini"}}) {
        if (c.xdg)
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Registry::filePath(Hive::CurrentUser), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    if (savedXdg)
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    // The local-machine path does not depend on the environment.
    EXPECT_EQ(Registry::filePath(Hive::LocalMachine), "/etc/quillory/registry.ini");
}

} // namespace
