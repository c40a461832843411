#include "cli/DemoPractice.h"

#include "platform/ads/Connection.h"
#include "practice/PracticeData.h"
#include "support/CliRunner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace quillory::cli {
namespace {

QByteArray digest(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(DemoPractice, SameSeedSameTables) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    createDemoPractice({root + "/a", 300, 7});
    createDemoPractice({root + "/b", 300, 7});
    createDemoPractice({root + "/c", 300, 8});
    for (const char* table : {"mwpat.adt", "mwcas.adt", "mwins.adt", "mwadd.adt"}) {
        EXPECT_EQ(digest(root + "/a/DEMO/" + table), digest(root + "/b/DEMO/" + table)) << table;
    }
    EXPECT_NE(digest(root + "/a/DEMO/mwpat.adt"), digest(root + "/c/DEMO/mwpat.adt"));
}

// A folder that holds any file the demo would write, in any letter case, is refused with its
// name, and nothing is written.
TEST(DemoPractice, ReplacesNoFile) {
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    createDemoPractice({base + "/first", 3, 1});
    // What a first run writes, as found on disk, and the names it would also take.
    std::vector<std::string> taken = {"DEMO/mwpat.adm", "DEMO/MWPAT.ADT", "MWDBLIST.ADT"};
    for (const auto& entry : fs::recursive_directory_iterator(base + "/first"))
        if (entry.is_regular_file())
            taken.push_back(fs::relative(entry.path(), base + "/first").string());
    ASSERT_GE(taken.size(), 3u + 13u);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const std::string folder = base + "/t" + std::to_string(i);
        const std::string file = folder + "/" + taken[i];
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << "kept";
        const test::CliResult demo = test::runCli({"demo", folder, "--patients", "3"});
        EXPECT_EQ(demo.code, Failure) << taken[i];
        EXPECT_EQ(demo.err, "quillory-cli demo: " + file +
                                " is already there; the demo replaces no file, so give it a new or "
                                "empty folder\n");
        std::ifstream kept(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << taken[i];
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, taken[i].find('/') == std::string::npos ? 1u : 2u) << taken[i];
    }
    const test::CliResult again = test::runCli({"demo", base + "/first", "--patients", "3"});
    EXPECT_EQ(again.code, Failure);
    EXPECT_NE(again.err.find(" is already there"), std::string::npos) << again.err;
}

// Start-up reads the product version through the shared dictionary and the practice list from
// the root folder itself.
TEST(DemoPractice, RootFolderHoldsProductTableAndPracticeList) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const DemoSummary demo = createDemoPractice({root, 10, 1});

    ads::Connection shared;
    shared.connect(root + "/SharedData.add", "SharedDataUser", "KeyMatchLot");
    ads::Query product(shared);
    product.open("SELECT * FROM RGNPDS ORDER BY \"Date Modified\" DESC");
    EXPECT_EQ(product.text("Version"), "15.0.0.211");

    ads::Connection folder;
    folder.connect(root);
    ads::Query practices(folder);
    practices.open("SELECT * FROM \"mwdblist\"");
    ASSERT_FALSE(practices.eof());
    EXPECT_EQ(practices.text("Data Path"), demo.practiceDir);

    ads::Connection practice;
    practice.connect(demo.practiceDir + "/mwddf.add", "User", "tangelos");
    ads::Query options(practice);
    options.open("SELECT * FROM mwopt");
    EXPECT_EQ(options.text("Data Version Number"), "15.00");
}

// A demo practice of that many patients in dir, and a settings file naming it.
std::string demoWithSettings(const QTemporaryDir& dir, long long patients) {
    const DemoSummary demo = createDemoPractice({dir.path().toStdString(), patients, 1});
    return test::writeSettingsFile(dir.path().toStdString(),
                                   "[Options]\nDataPath=" + demo.practiceDir + "\n", "q.NFO");
}

// The demo is meant to show every branch of the message: each text below must occur.
TEST(DemoPractice, MessagesReachEveryBranch) {
    QTemporaryDir dir;
    const std::string settings = demoWithSettings(dir, 600);

    PracticeData practice(settings);
    const PracticeData::Collected collected = practice.collectCharts(LocalDateTime::zero());
    ASSERT_TRUE(collected.ok()) << collected.text;
    const std::vector<std::string>& charts = collected.charts;
    EXPECT_GT(charts.size(), 500u);
    EXPECT_LT(charts.size(), 600u); // other patient types are left out
    std::string all;
    for (const std::string& chart : charts) {
        const PracticeData::Built built = practice.buildMessage(chart);
        ASSERT_TRUE(built.ok()) << chart << ": " << built.text;
        all += built.text;
    }
    const std::vector<std::string> branches{
        "\rIN1|1|", "\rIN1|2|",   "\rIN1|3|",   "GT1|||^^^^||", "|H|18|",     "|H|21|",
        "|BCBS|",   "|Medicare|", "|Medicaid|", "|HMO|",        "|PPO|",      "|Other|",
        "||Y|",     "\\F\\",      "\\S\\",      "\\T\\",        "\\R\\",      "\\E\\",
        "\xC9",     "|U|||",      "|F|||",      "|M|||",        "||\rIN1|2|", "^PRN^PH^^^^|",
        "-1234|",   "|01|",       "|19|",       "|99|",         "|18|",       "|X||",
    };
    for (const std::string& branch : branches)
        EXPECT_NE(all.find(branch), std::string::npos) << branch;
}

// Every message of a 1,000-patient practice, built at a fixed time, against the digest of what
// the builder gave before it was tuned for speed: faster code must not change a single byte.
TEST(DemoPractice, MessagesOfAWholePracticeKeepTheirBytes) {
    QTemporaryDir dir;
    const std::string settings = demoWithSettings(dir, 1000);

    const FixedClock clock({2011, 10, 18, 15, 30, 45, 123});
    ControlIdSequence controlIds;
    PracticeData practice(settings, clock, controlIds);
    const PracticeData::Collected collected = practice.collectCharts(LocalDateTime::zero());
    ASSERT_TRUE(collected.ok()) << collected.text;
    const std::vector<std::string>& charts = collected.charts;
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const std::string& chart : charts) {
        const PracticeData::Built built = practice.buildMessage(chart);
        ASSERT_TRUE(built.ok()) << chart << ": " << built.text;
        all.addData(QByteArrayView(built.text.data(), qsizetype(built.text.size())));
    }
    EXPECT_EQ(charts.size(), 919u);
    EXPECT_EQ(all.result().toHex().toStdString(),
              "8f769eb368bb74c255ecfe76429063b10d1d0185693cf23cff2fa916a8c6edbe");
}

} // namespace
} // namespace quillory::cli
