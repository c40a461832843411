/*
 * Runs InsuranceExportCommand end to end against a practice that PracticeBuilder writes to disk,
 * with ScriptedDialogs supplying the user's input. Its texts answer the path prompt, its answers
 * the yes/no questions, and shown records every box in order. The tests check the sequence and
 * wording of the boxes and the fixed-width Insurance.dat the command writes. They also check that
 * a missing folder is created only after a yes, and that each failure ends in an error box with
 * the reason after failurePrefix and leaves no file behind.
 */
#include "core/Error.h"
#include "export/InsuranceExport.h"
#include "export/InsuranceExportCommand.h"
#include "support/PracticeBuilder.h"
#include "support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quillory {
namespace {

using test::text;

// Every error box starts with this text, including its CR LF pairs, followed by the reason.
const std::string failurePrefix =
    "There was an error exporting your insurance table.  The error was:\r\n\r\n";

class InsuranceExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only code, name, zip and phone are set, so every other column of the exported lines is
        // blank.
        for (const char* code : {"BC01", "MC02", "AE03"})
            practice.carrier({{"Code", text(code)},
                              {"Name", text("CARRIER")},
                              {"Zip Code", text("45402-1234")},
                              {"Phone", text("555-0100")}});
        settings = practice.write();
    }

    // Runs the command with the entry typed and the answers to its question.
    void run(const std::string& entry, std::deque<bool> answers = {}) {
        // One text answers the path prompt; with no text the prompt counts as cancelled, as
        // CancelDoesNothing relies on.
        dialogs.texts = {entry};
        dialogs.answers = std::move(answers);
        // A new command is built for each run, so each run reads the settings file again.
        InsuranceExportCommand(settings, dialogs).run();
    }

    std::string dir(const std::string& name) const { return practice.root() + "/" + name; }
    static std::string readFile(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    static QStringList filesIn(const std::string& folder) {
        return QDir(QString::fromStdString(folder))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::PracticeBuilder practice;
    std::string settings;
    test::ScriptedDialogs dialogs;
};

TEST_F(InsuranceExportTest, WritesOneLineOfFixedWidthPerCarrierAndSaysWhere) {
    QDir().mkpath(QString::fromStdString(dir("out")));
    // The folder is given with and without a trailing slash; both must name the same file, with no
    // doubled slash in the message.
    for (const std::string& entry : {dir("out"), dir("out") + "/"}) {
        dialogs.shown.clear();
        run(entry);
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].caption, "Export Path");
        EXPECT_EQ(dialogs.shown[0].text,
                  "Please enter the directory to export the insurance table");
        EXPECT_EQ(dialogs.shown[1].caption, "");
        EXPECT_EQ(dialogs.shown[1].text,
                  "Export Complete.  The insurance table has been exported to " + dir("out") +
                      "/Insurance.dat.");
    }
    const std::string bytes = readFile(dir("out/Insurance.dat"));
    // 567 is 3 × (187 + 2), so each line starts at a multiple of 189 and its CR LF sits at offset
    // 187 within it.
    ASSERT_EQ(bytes.size(), 567u); // three lines of 187 characters, each with CR LF
    for (std::size_t line = 0; line < 3; ++line)
        EXPECT_EQ(bytes.substr(line * 189 + 187, 2), "\r\n");
    EXPECT_EQ(bytes.substr(0, 15), "BC01           ");
    EXPECT_EQ(bytes.substr(189, 4), "MC02");
    // Offset 157 is where the zip column starts (column 158 counted from 1): "45402-1234" keeps
    // "45402", then phone "555-0100" becomes the ten digits "0005550100".
    EXPECT_EQ(bytes.substr(157, 15), "454020005550100");
    EXPECT_EQ(filesIn(dir("out")), QStringList{"Insurance.dat"}); // no temporary file left

    // With no carrier rows left, the next export must replace the old file with an empty one and
    // still end with the completion box, whose caption is empty.
    practice.clearRows(); // a second export replaces the file
    practice.writeTables();
    run(dir("out"));
    EXPECT_EQ(readFile(dir("out/Insurance.dat")), "");
    EXPECT_EQ(dialogs.shown.back().caption, "");
}

TEST_F(InsuranceExportTest, AMissingDirectoryIsCreatedOnlyWhenTheUserSaysSo) {
    const std::string missing = dir("new/deeper");
    // Answering no shows just the path prompt and the Confirm box and creates nothing; the second
    // run answers yes and creates both folder levels.
    run(missing, {false});
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Confirm");
    EXPECT_EQ(dialogs.shown[1].text, "The directory \"" + missing +
                                         "\" does not exist.  Would you like that directory "
                                         "created for you?");
    EXPECT_FALSE(QDir(QString::fromStdString(missing)).exists());

    run(missing, {true});
    EXPECT_EQ(readFile(missing + "/Insurance.dat").size(), 567u);
    EXPECT_EQ(dialogs.shown.back().caption, "");
}

TEST_F(InsuranceExportTest, CancelDoesNothing) {
    InsuranceExportCommand(settings, dialogs).run(); // no text scripted: Cancel
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(InsuranceExportTest, FailuresShowTheErrorBoxAndLeaveNoFile) {
    QFile(QString::fromStdString(dir("plain-file"))).open(QIODevice::WriteOnly);
    // plain-file is a file, so no folder can be made beneath it, and taken/Insurance.dat is a
    // folder, so the finished file cannot be renamed onto it.
    QDir().mkpath(QString::fromStdString(dir("taken/Insurance.dat"))); // a folder in its way
    struct Case {
        const char* what;
        std::string entry, settings, reason; // settings: replaces the file from then on
    };
    const Case cases[] = {
        {"cannot create", dir("plain-file/sub"), "",
         "The directory could not be created!  " + dir("plain-file/sub") + ": Not a directory"},
        {"empty entry", "", "", "No such file or directory"},
        {"cannot rename", dir("taken"), "",
         "Cannot write " + dir("taken") +
             "/Insurance.dat: cannot rename the finished file: Is a "
             "directory"},
        {"no practice", dir("out2"), "[Options]\nDataPath=" + dir("nowhere") + "\n",
         "The data dictionary " + dir("nowhere") + "/mwddf.add does not exist."},
    };
    for (const Case& c : cases) {
        // Only the last row writes settings; the earlier rows use the practice that SetUp wrote.
        if (!c.settings.empty()) {
            QFile file(QString::fromStdString(settings));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(c.settings.c_str());
        }
        dialogs.shown.clear();
        // Every run answers yes, so a missing folder is created before the failure happens.
        run(c.entry, {true});
        ASSERT_FALSE(dialogs.shown.empty()) << c.what;
        EXPECT_EQ(dialogs.shown.back().caption, "Error") << c.what;
        EXPECT_EQ(dialogs.shown.back().text, failurePrefix + c.reason) << c.what;
    }
    EXPECT_FALSE(QDir(QString::fromStdString(dir("out2"))).exists()); // made for it, taken away
    // taken still holds only its Insurance.dat folder, which filesIn does not list, so the failed
    // rename left no temporary file.
    EXPECT_EQ(filesIn(dir("taken")), QStringList{});
}

} // namespace
} // namespace quillory
