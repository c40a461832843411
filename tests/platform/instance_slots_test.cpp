#include "dbase_TestFiles.h"

#include "platform/InstanceSlots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillory::platform {
namespace {

using dbase::test::TempFolder;

// The places of the single-instance guard, as each system keeps them: lock files on Linux, named
// kernel objects on Windows. Two objects of one process stand for two copies of the program.
TEST(InstanceSlots, OnePlaceToOneHolderPerProgramFileUntilItGoes) {
    TempFolder root;
    for (const char* folder : {"practice/bin", "copy/bin"}) {
        std::filesystem::create_directories(root.file(folder));
        std::ofstream(root.file(folder) + "/quillory") << "program";
    }
    const std::string locks = root.file("");
    const InstanceSlots program(root.file("practice/bin/quillory"), locks);

    auto first = program.tryClaim(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(program.tryClaim(0));
    EXPECT_FALSE(InstanceSlots(root.file("practice/bin/../bin/./quillory"), locks).tryClaim(0));
    const auto second = program.tryClaim(1);
    EXPECT_TRUE(second);
    const InstanceSlots elsewhere(root.file("copy/bin/quillory"), locks);
    EXPECT_TRUE(elsewhere.tryClaim(0));
    EXPECT_NE(program.socketName(0), program.socketName(1));
    EXPECT_NE(program.socketName(0), elsewhere.socketName(0));

    first.reset();
    EXPECT_TRUE(program.tryClaim(0));
}

} // namespace
} // namespace quillory::platform
