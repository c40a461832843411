// The mark file is the whole group's: other accounts of the practice reserve IDs in it too.

#include "practice/ControlIdSequence.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace quillory {
namespace {

TEST(ControlIdMarkPosix, ANewMarkFileIsWritableByItsGroupWhateverTheUmask) {
    test::TempFolder dir;
    const std::string mark = dir.file("ControlId.mark");
    const mode_t old = ::umask(077);
    ControlIdSequence sequence(mark);
    sequence.next({2011, 10, 18, 15, 30, 45, 123});
    ::umask(old);
    EXPECT_EQ(std::filesystem::status(mark).permissions(), std::filesystem::perms(0660));
}

} // namespace
} // namespace quillory
