#include "cli/DemoPractice.h"

#include "support/CliRunner.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quillory::cli {
namespace {

namespace fs = std::filesystem;

TEST(CheckCommand, PrintsEveryCheckUntilTheFirstFailure) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    createDemoPractice({base + "/MediData", 5, 1});
    fs::create_directories(base + "/config/quillory");
    std::ofstream(base + "/config/quillory/registry.ini")
        << "[Software\\MediSoft]\nRoot Data Path=" << base << "/MediData\n";
    std::ofstream(base + "/Version.txt") << "15.0.0.211\n15.00\n";
    fs::create_directory(base + "/results");
    const std::string settings = base + "/quillory.NFO";
    std::ofstream(settings) << "[Options]\nDataPath=" << base
                            << "/MediData/DEMO\nTransferType=Network\nNetworkResult=" << base
                            << "/results\n";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);

    const test::CliResult missingTables = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(missingTables.code, Failure);
    EXPECT_EQ(missingTables.out.rfind("tables: error: ", 0), 0u) << missingTables.out;

    ASSERT_EQ(test::runCli({"--settings", settings, "init-tables"}).code, Success);
    const test::CliResult passed = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(passed.code, Success) << passed.out;
    for (const char* line :
         {"tables: ok", "Medisoft installation: ok", "Medisoft version: ok", "practice: ok",
          "transfer type: ok", "data version: ok", "channel: ok (Network)"})
        EXPECT_NE(passed.out.find(line), std::string::npos) << line << "\n" << passed.out;

    fs::remove_all(base + "/results");
    const test::CliResult failed = test::runCli({"--settings", settings, "check"}, base);
    EXPECT_EQ(failed.code, Failure);
    EXPECT_NE(failed.out.find("channel: Invalid Network Path: The Network Result Path is "
                              "invalid."),
              std::string::npos)
        << failed.out;

    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace quillory::cli
