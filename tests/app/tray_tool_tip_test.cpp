#include "app/TrayToolTip.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

TEST(TrayToolTip, LastCycleAndWaitingFilesOnTwoLines) {
    LastCycle good;
    good.started = "2026-12-13 09:15:00";
    good.collected = 4;
    good.written = 3;
    good.unchanged = 1;
    LastCycle failed = good;
    failed.failed = 1;
    failed.ok = false;
    WaitingResultFiles none, two, unreadable;
    two.files = 2;
    two.oldestMinutes = 1;
    unreadable.readable = false;
    struct Case {
        std::optional<LastCycle> cycle;
        WaitingResultFiles waiting;
        std::string tip;
    };
    const std::vector<Case> cases = {
        {std::nullopt, none, "Last cycle: none yet\nNo file waits in the result folder"},
        {good, two,
         "Last cycle 2026-12-13 09:15:00: written 3, unchanged 1, failed 0\n"
         "2 files wait in the result folder, the oldest for 1 minute"},
        {failed, unreadable,
         "Last cycle 2026-12-13 09:15:00: written 3, unchanged 1, failed 1 (failed)\n"
         "The result folder cannot be read"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trayToolTip(c.cycle, c.waiting), c.tip);
}

} // namespace
} // namespace quillory
