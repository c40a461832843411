/*
 * Tests the single-copy guard. A second claim on the same program file, however its path is
 * spelled, is refused and asks the holder forward; copies of another file, disabled guards and a
 * raised instance limit still run. Separate helper processes check that a killed copy blocks
 * nothing and that simultaneous starts let one run. Each test gets a fresh temporary folder that
 * holds two identical program files and also serves as the lock folder.
 */
#include "shell/InstanceGuard.h"

#include "core/Error.h"
#include "support/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quillory {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the event loop in 20 ms slices with a 2 ms sleep until done holds or the timeout passes,
// then tests done once more, so a condition met during the last slice still counts.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// Another copy of the program, in a process of its own (see helpers/instance_holder_main.cpp).
class CopyProcess {
public:
    CopyProcess(const std::string& program, const std::string& lockFolder) {
        process_.start(QUILLORY_INSTANCE_HOLDER_PATH,
                       {QString::fromStdString(program), QString::fromStdString(lockFolder)});
    }
    // Closing the helper's standard input makes it quit and free its slot; the kill after five
    // seconds keeps a hung helper from stalling the suite.
    ~CopyProcess() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished();
    }
    // The next line the copy prints, empty when none comes.
    std::string nextLine() {
        // Each wait allows ten seconds for more output; a helper silent that long yields an empty
        // string, which no expectation accepts.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                return {};
        return process_.readLine().trimmed().toStdString();
    }
    void kill() {
        process_.kill(); // SIGKILL: no destructor runs, the socket file stays behind
        process_.waitForFinished();
    }

private:
    QProcess process_;
};

class InstanceGuardTest : public ::testing::Test {
protected:
    InstanceGuardTest() {
        fs::create_directories(root("practice/bin"));
        fs::create_directories(root("copy/bin"));
        std::ofstream(program()) << "program";
        std::ofstream(root("copy/bin/quillory")) << "program";
    }
    std::string root(const std::string& name) const {
        return dir_.filePath(name.c_str()).toStdString();
    }
    std::string program() const { return root("practice/bin/quillory"); }
    std::string locks() const { return dir_.path().toStdString(); }

    // Once the place is free again, the next copy runs and a copy after it asks it forward.
    void expectTheNextCopyRunsAndIsBroughtForward() {
        InstanceGuard next(program(), locks());
        bool activated = false;
        next.onActivationRequested = [&] { activated = true; };
        EXPECT_TRUE(next.claim());
        InstanceGuard refused(program(), locks());
        EXPECT_FALSE(refused.claim());
        // The refused guard's request reaches next only while events are processed, hence the
        // pumping.
        EXPECT_TRUE(pumpUntil([&] { return activated; }));
    }

    QTemporaryDir dir_;
};

TEST_F(InstanceGuardTest, SecondCopyOfTheSameFileIsToldAndBringsTheFirstForward) {
    InstanceGuard first(program(), locks());
    int activations = 0;
    first.onActivationRequested = [&] { ++activations; };
    ASSERT_TRUE(first.claim());

    // The program is reached by its plain path, by a path with .. and ., and through a directory
    // symlink; all three must count as the same file.
    fs::create_directory_symlink(root("practice/bin"), root("link"));
    for (const std::string& spelling :
         {program(), root("practice/bin/../bin/./quillory"), root("link/quillory")}) {
        SCOPED_TRACE(spelling);
        test::ScriptedDialogs dialogs;
        InstanceGuard second(spelling, locks());
        second.onMaxInstancesReached = [&] { showAnotherCopyRunning(dialogs); };
        const int before = activations;
        EXPECT_FALSE(second.claim());
        EXPECT_FALSE(second.holdsSlot());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Error");
        EXPECT_EQ(dialogs.shown[0].text, "Another copy of this application is already running!");
        // Each refused spelling must add exactly one activation, counted from before its own
        // claim.
        EXPECT_TRUE(pumpUntil([&] { return activations == before + 1; }));
    }
}

TEST_F(InstanceGuardTest, CopyInAnotherFolderRunsAndAnEndedCopyFreesItsPlace) {
    auto first = std::make_unique<InstanceGuard>(program(), locks());
    ASSERT_TRUE(first->claim());
    InstanceGuard elsewhere(root("copy/bin/quillory"), locks());
    EXPECT_TRUE(elsewhere.claim());

    // Destroying the first guard frees its slot; elsewhere, holding another file, must not stop
    // the next copy of the practice program.
    first.reset();
    expectTheNextCopyRunsAndIsBroughtForward(); // the next copy took over the socket
}

TEST_F(InstanceGuardTest, MaxInstancesCopiesRunAndADisabledGuardTakesNoPlace) {
    InstanceGuard disabled(program(), locks());
    disabled.setEnabled(false);
    EXPECT_TRUE(disabled.claim());
    EXPECT_FALSE(disabled.holdsSlot());

    std::vector<std::unique_ptr<InstanceGuard>> copies;
    std::vector<bool> ran;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<InstanceGuard>(program(), locks()));
        // With a limit of 2 the claims give true, true, false; the disabled guard above took no
        // slot, so it does not count against the limit.
        copies.back()->setMaxInstances(2);
        ran.push_back(copies.back()->claim());
    }
    EXPECT_EQ(ran, (std::vector<bool>{true, true, false}));
}

TEST_F(InstanceGuardTest, WithoutALockFolderTheUsersRuntimeFolderServes) {
    InstanceGuard first(program());
    ASSERT_TRUE(first.claim());
    InstanceGuard second(program());
    EXPECT_FALSE(second.claim());
}

TEST_F(InstanceGuardTest, ALockThatCannotBeMadeIsAnError) {
    InstanceGuard guard(program(), root("missing"));
    bool refused = false;
    guard.onMaxInstancesReached = [&] { refused = true; };
    // The lock folder does not exist, so claim throws rather than reporting that the limit is
    // reached.
    EXPECT_THROW(guard.claim(), Error);
    EXPECT_FALSE(refused);
}

TEST_F(InstanceGuardTest, AKilledCopyNeverBlocksTheNextStart) {
    CopyProcess holder(program(), locks());
    ASSERT_EQ(holder.nextLine(), "running");
    InstanceGuard whileItRuns(program(), locks());
    EXPECT_FALSE(whileItRuns.claim());
    EXPECT_EQ(holder.nextLine(), "activated");

    // The holder dies without cleanup; the next copy must still run and be brought forward.
    holder.kill();
    expectTheNextCopyRunsAndIsBroughtForward(); // the killed copy's socket was replaced
}

TEST_F(InstanceGuardTest, CopiesStartedAtTheSameMomentLetExactlyOneRun) {
    constexpr int kCopies = 8;
    std::vector<std::unique_ptr<CopyProcess>> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(std::make_unique<CopyProcess>(program(), locks()));
    int running = 0, refused = 0;
    CopyProcess* runner = nullptr;
    // Each helper prints one line first; one must say running and the rest refused, and the runner
    // then prints one activated line per refused copy.
    for (auto& copy : copies) {
        const std::string line = copy->nextLine();
        if (line == "running") {
            ++running;
            runner = copy.get();
        }
        refused += line == "refused";
    }
    EXPECT_EQ(running, 1);
    EXPECT_EQ(refused, kCopies - 1);
    ASSERT_TRUE(runner);
    for (int i = 0; i < refused; ++i)
        EXPECT_EQ(runner->nextLine(), "activated");
}

} // namespace
} // namespace quillory
