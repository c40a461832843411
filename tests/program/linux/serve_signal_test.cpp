// serve for Network, as systemd or a terminal stops it: SIGTERM and SIGINT end it within its
// poll, while it waits for its first cycle.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

namespace quillory {
namespace {

// Serve is started once per signal against the same settings, so each case needs only a fresh
// process and not fresh tables.
TEST(ServeSignals, StopServeWithinAPoll) {
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    test::TempFolder folder;
    const std::string settings = folder.file("quillory.NFO");
    std::ofstream(settings) << "[Options]\nTransferType=Network\nNetworkResult=" << folder.path()
                            << "\n";
    // init-tables must succeed before any serve is started.
    ASSERT_EQ(test::ChildProcess(QUILLORY_CLI_EXE, {"--settings", settings, "init-tables"}).wait(),
              0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors::WithOutput puts the program's error lines among those readLine gives, so the
        // stopping message is read whichever stream carries it.
        test::ChildProcess serve(QUILLORY_CLI_EXE, {"--settings", settings, "serve"},
                                 test::ChildProcess::Errors::WithOutput);
        // Waiting for the first line means the signal reaches serve only once it is waiting out
        // the first 10 s, not during its start.
        const auto started = serve.readLine();
        ASSERT_TRUE(started && started->find("Network: first cycle in 10 s") != std::string::npos);
        // The clock starts just before the signal; the 2 s limit below is far short of the 10 s
        // wait, so serve must end on the signal and not when the wait runs out.
        const auto asked = std::chrono::steady_clock::now();
        serve.signal(c.signal);
        const auto last = serve.readLine();
        // Exit code 0 shows serve stopped on its own after the signal rather than being ended by
        // it.
        EXPECT_EQ(serve.wait(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        ASSERT_TRUE(last);
        EXPECT_TRUE(last->ends_with(std::string("serve: stopping on ") + c.name)) << *last;
    }
}

} // namespace
} // namespace quillory
