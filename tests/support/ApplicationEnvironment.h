#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace quillory::test {

// One Qt application object for every test of a test program: the channels need it for their
// event loops and timers, the windows for their screen (offscreen unless QT_QPA_PLATFORM says
// otherwise).
template <class App> class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        argv_[0] = name_.data();
        app_ = std::make_unique<App>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    int argc_ = 1; // the application keeps a reference to it
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<App> app_;
};

// Call once per test program, from a namespace-scope initialiser.
template <class App> bool installApplication(const char* name) {
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<App>(name));
    return true;
}

} // namespace quillory::test
