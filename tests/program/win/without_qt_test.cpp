// quillory-cli.exe is built without Qt: what needs Qt says so in one line and fails.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillory {
namespace {

TEST(WithoutQt, CommandsThatNeedQtSaySoInOneLineAndFail) {
    // Each case pairs a TransferType and a command with the start of the last line the program
    // must print.
    const struct {
        const char* transferType;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"TCP", {"serve"}, "quillory-cli serve: this build has no Qt, which the TCP channel"},
        {"Serial", {"serve"}, "quillory-cli serve: this build has no Qt, which the Serial channel"},
        {"Network", {"report", "log.pdf"}, "quillory-cli report: this build has no Qt"},
        {"Network", {"status"}, "quillory-cli status: this build has no Qt"},
        {"TCP", {"check", "--service"}, "channel: No Qt: this build has no Qt, which the TCP"},
    };
    test::TempFolder folder;
    // A demo practice under medisoft gives DataPath a practice to name, and init-tables must
    // succeed before any case runs.
    ASSERT_EQ(test::ChildProcess(QUILLORY_CLI_EXE, {"demo", folder.file("medisoft")}).wait(), 0);
    const std::string settings = folder.file("quillory.NFO");
    ASSERT_EQ(test::ChildProcess(QUILLORY_CLI_EXE, {"--settings", settings, "init-tables"}).wait(),
              0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " for " + c.transferType);
        // The settings are rewritten with trunc for each case, so only this case's TransferType is
        // set.
        std::ofstream(settings, std::ios::trunc)
            << "[Options]\nDataPath=" << folder.file("medisoft")
            << "\\DEMO\nTransferType=" << c.transferType << "\nNetworkResult=" << folder.path()
            << "\n";
        std::vector<std::string> args = {"--settings", settings};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Errors::WithOutput brings the error lines in with the output, and closing input leaves
        // nothing for the program to wait on.
        test::ChildProcess program(QUILLORY_CLI_EXE, args, test::ChildProcess::Errors::WithOutput);
        program.closeInput();
        std::string last;
        // Only the last line is kept, since the Qt message is checked as the final thing printed.
        while (const auto line = program.readLine())
            last = *line;
        EXPECT_EQ(program.wait(), 1);
        // rfind at position 0 is a prefix test, so the text after says may vary.
        EXPECT_EQ(last.rfind(c.says, 0), 0u) << last;
    }
}

} // namespace
} // namespace quillory
