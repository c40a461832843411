// A settings file as a Windows workstation writes it: CRLF line ends, and a DataPath with a drive
// letter and backslashes, with or without a trailing backslash.

#include "practice/PracticeData.h"
#include "settings/SettingsFile.h"
#include "support/PracticeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace quillory {
namespace {

// The message of chart built through the settings file at settings, without its MSH segment
// (whose control ID differs from build to build).
std::string messageBody(const std::string& settings, const std::string& chart) {
    PracticeData practice(settings);
    EXPECT_EQ(practice.openFailure(), "");
    const PracticeData::Built built = practice.buildMessage(chart);
    EXPECT_TRUE(built.ok()) << built.text;
    const std::string& text = built.text;
    return text.substr(std::min(text.find('\r'), text.size()));
}

TEST(WindowsSettings, CrlfFileWithADriveLetterReadsAsWritten) {
    test::PracticeBuilder practice;
    const std::string settings = practice.root() + "\\quillory.NFO";
    std::ofstream(settings, std::ios::binary)
        << "; Quillory\r\n[Options]\r\nDataPath=C:\\Medisoft\\Data\r\nTransferType=Network\r\n";
    const SettingsFile file(settings);
    EXPECT_EQ(file.readString("Options", "DataPath", ""), "C:\\Medisoft\\Data");
    EXPECT_EQ(file.readString("Options", "TransferType", ""), "Network");
}

TEST(WindowsSettings, DataPathWithDriveLetterNamesThePracticeWithOrWithoutTrailingBackslash) {
    test::PracticeBuilder practice;
    test::addWorkedExample(practice);
    const std::string expected = messageBody(practice.write(), "SMIJA000");
    const std::string folder = practice.folder();
    ASSERT_EQ(folder.substr(1, 2), ":\\") << "no drive letter: " << folder;
    std::string forward = folder;
    std::replace(forward.begin(), forward.end(), '\\', '/');

    for (const std::string dataPath : {folder, folder + "\\", forward, forward + "/"}) {
        SCOPED_TRACE(dataPath);
        const std::string settings = practice.root() + "\\crlf.NFO";
        std::ofstream(settings, std::ios::binary)
            << "[Options]\r\nDataPath=" << dataPath << "\r\nCasePullBy=CaseByDateMod\r\n";
        EXPECT_EQ(SettingsFile(settings).readString("Options", "DataPath", ""), dataPath);
        EXPECT_EQ(messageBody(settings, "SMIJA000"), expected);
    }
}

} // namespace
} // namespace quillory
