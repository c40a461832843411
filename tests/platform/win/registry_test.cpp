// The registry of Windows itself, written by the system's reg.exe and read through Registry. The
// values go under a key of the test's own, never under Medisoft's.

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace quillory::platform {
namespace {

using Hive = Registry::Hive;

// Each test writes under its own key below HKCU, named by a steady-clock count so that runs do not
// clash, and the destructor removes the whole key with reg.exe.
class WindowsRegistry : public ::testing::Test {
protected:
    WindowsRegistry() {
        char folder[MAX_PATH];
        // The returned length cuts the buffer to the path that was written, and reg.exe is taken
        // from the system folder, not found through PATH.
        const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
        regExe_ = std::string(folder, length) + "\\reg.exe";
        key_ = "Software\\Quillory Tests\\" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    ~WindowsRegistry() override { reg({"delete", "HKCU\\" + key_, "/f"}); }

    // Reads the output of reg.exe to the end before waiting, and returns its exit code.
    int reg(const std::vector<std::string>& arguments) const {
        test::ChildProcess process(regExe_, arguments);
        process.closeInput();
        while (process.readLine()) {
        }
        return process.wait();
    }
    void add(const std::string& name, const std::string& type, const std::string& data) const {
        // With /f, reg.exe writes the value without asking and replaces any value already there.
        ASSERT_EQ(reg({"add", "HKCU\\" + key_, "/v", name, "/t", type, "/d", data, "/f"}), 0)
            << name;
    }

    std::string regExe_;
    std::string key_;
};

TEST_F(WindowsRegistry, StringValuesReadAsTheyWereWritten) {
    // A path longer than MAX_PATH.
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\MediData";
    add("Root Data Path", "REG_SZ", "C:\\Medisoft\\Data");
    add("Trailing", "REG_SZ", "C:\\MediData\\");
    add("Share", "REG_SZ", "\\\\server\\share\\Medi Data");
    // The byte 0xFC must come back as the same single byte.
    add("Windows-1252", "REG_SZ", "C:\\Praxis M\xFCller");
    add("Long", "REG_SZ", longPath);
    add("Empty", "REG_SZ", "");
    // A DWORD value reads as absent, because only string values are returned.
    add("Number", "REG_DWORD", "7");

    struct Case {
        std::string key;
        const char* value;
        std::optional<std::string> expected;
    };
    // The fixed part of the key in capitals and the numeric last part unchanged, so the lookup
    // must ignore letter case in key names.
    const std::string upperKey = "SOFTWARE\\QUILLORY TESTS\\" + key_.substr(key_.rfind('\\') + 1);
    const std::vector<Case> cases = {
        {key_, "Root Data Path", "C:\\Medisoft\\Data"},
        {key_, "ROOT DATA PATH", "C:\\Medisoft\\Data"},
        {upperKey, "root data path", "C:\\Medisoft\\Data"},
        {key_, "Trailing", "C:\\MediData\\"},
        {key_, "Share", "\\\\server\\share\\Medi Data"},
        {key_, "Windows-1252", "C:\\Praxis M\xFCller"},
        {key_, "Long", longPath},
        {key_, "Empty", ""},
        {key_, "Number", std::nullopt},
        {key_, "Missing", std::nullopt},
        {key_ + "\\Missing", "Root Data Path", std::nullopt},
    };
    const Registry registry = Registry::system();
    for (const Case& c : cases)
        EXPECT_EQ(registry.readString(Hive::CurrentUser, c.key, c.value), c.expected)
            << c.key << " / " << c.value;
    // The key exists only under HKCU, so the machine hive has no such value.
    EXPECT_EQ(registry.readString(Hive::LocalMachine, key_, "Root Data Path"), std::nullopt);
}

} // namespace
} // namespace quillory::platform
