/*
 * Tests NotificationAreaCheck, which is given at each look whether a notification area is
 * available and reports that there is none through the dialogs and a log stream.
 */
#include "app/NotificationAreaCheck.h"

#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quillory {
namespace {

// Without a notification area the program would run unseen: it says so once, on stderr and in a
// box, however often it looks.
TEST(NotificationAreaCheck, SaysOnceThatThereIsNone) {
    struct Case {
        std::vector<bool> looks;
        std::size_t told;
    };
    // Each case lists the looks in order and the boxes expected: a single true look tells nothing;
    // any false look tells once, even when an area appears and disappears again.
    for (const Case& c : {Case{{true}, 0}, Case{{false}, 1}, Case{{false, false, true, false}, 1},
                          Case{{true, false}, 1}}) {
        test::ScriptedDialogs dialogs;
        std::ostringstream log;
        NotificationAreaCheck check(dialogs, log);
        for (const bool available : c.looks)
            check.check(available);
        ASSERT_EQ(dialogs.shown.size(), c.told);
        // When no box is shown the log must stay empty too.
        if (c.told == 0) {
            EXPECT_EQ(log.str(), "");
            continue;
        }
        EXPECT_EQ(dialogs.shown[0].caption, "No Notification Area");
        EXPECT_EQ(dialogs.shown[0].text,
                  "This desktop has no notification area (system tray), so Quillory's icon and "
                  "menu cannot be shown.  The transfers go on.  Add a notification area to the "
                  "desktop's panel and the icon appears there.");
        EXPECT_EQ(log.str(), "quillory: this desktop has no notification area (system tray), so "
                             "the icon and its menu cannot be shown; they appear once one is "
                             "added\n");
    }
}

} // namespace
} // namespace quillory
