#pragma once

#include <filesystem>
#include <string>

namespace quillory::test {

// The read-only samples kept beside the repository (../shared/fixtures), not in it: a clone
// without them skips the tests that read them.
inline std::string sharedFixtures() {
    return std::string(QUILLORY_SHARED_DIR) + "/fixtures";
}

inline bool haveSharedFixtures() {
    std::error_code error;
    return std::filesystem::is_directory(sharedFixtures(), error);
}

} // namespace quillory::test

// Ends the test as skipped, naming the folder it looked for, when the shared fixtures are absent.
#define QUILLORY_SKIP_WITHOUT_SHARED_FIXTURES()                                                    \
    if (!::quillory::test::haveSharedFixtures())                                                   \
    GTEST_SKIP() << "needs the shared fixtures in " << ::quillory::test::sharedFixtures()          \
                 << ", which are not beside this clone"
