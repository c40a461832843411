/*
 * Builds a throwaway Medisoft-style installation for setup tests. It holds a temporary folder with
 * a root folder, two registry ini files, a practice table and a settings file, plus helpers that
 * act on modal windows from inside their event loop. The constructor creates the root folder and
 * points the current-user registry file at it, so a fresh object is already a working
 * installation; tests then rewrite or damage single pieces. Paths are handled as local-encoding
 * bytes throughout, so folder names that are not valid text still work.
 */
#include "SetupTestSupport.h"
#include "support/ApplicationEnvironment.h"

#include "platform/ads/AdtWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace quillory::test {

namespace {

// The value is never read; initializing it makes the application install run during static
// initialization, before any test builds a widget.
[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QApplication>("test_setup");

void writeFile(const std::string& path, const std::string& content) {
    // Decoding the byte path here mirrors path(), which encodes, so names that exist only as bytes
    // round-trip.
    QFile file(QFile::decodeName(path.c_str()));
    // A failed open or a short write throws, so a setup step cannot quietly leave an old or
    // partial file behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content.data(), qint64(content.size())) != qint64(content.size()))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

SetupInstallation::SetupInstallation()
    : registry_(dir_.filePath("user-registry.ini").toStdString(),
                dir_.filePath("machine-registry.ini").toStdString()) {
    if (!dir_.isValid() || !QDir(dir_.path()).mkdir("root"))
        throw std::runtime_error("no temporary folder");
    setRootDataPath(root());
}

// QTemporaryDir cannot remove names that are not valid in the local encoding; the bytes can.
SetupInstallation::~SetupInstallation() {
    std::error_code ignored;
    // Errors are swallowed into the error code, so the destructor never throws.
    std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), ignored);
}

void SetupInstallation::writePracticeList(const std::vector<setup::Practice>& practices) const {
    // Two character columns, 40 and 250 wide, and finish() is called after the last row; an empty
    // vector gives a table with no rows.
    ads::AdtWriter writer(root() + "/mwdblist.adt",
                          {{"DataSet Name", ads::FieldType::Character, 40},
                           {"Data Path", ads::FieldType::Character, 250}});
    for (const setup::Practice& practice : practices)
        writer.append({ads::Value::ofText(practice.name), ads::Value::ofText(practice.dataPath)});
    writer.finish();
}

void SetupInstallation::setRootDataPath(const std::optional<std::string>& folder) const {
    // The whole current-user file is rewritten each time, so with no folder the section remains
    // but holds no Root Data Path.
    std::string text = "[Software\\MediSoft]\n";
    if (folder)
        text += "Root Data Path=" + *folder + "\n";
    writeFile(registry_.file(platform::Registry::Hive::CurrentUser), text);
}

void SetupInstallation::writeSettings(const std::string& options) const {
    // options is appended as is, so callers pass complete lines that end in newlines.
    writeFile(settingsPath(), "[Options]\n" + options);
}

std::string SetupInstallation::path(const std::string& name) const {
    return QFile::encodeName(dir_.path()).toStdString() + "/" + name;
}

std::string SetupInstallation::makeFolder(const std::string& name) const {
    // Bytes as given: the name need not be valid in the local encoding.
    const std::string folder = path(name);
    // A folder that already exists is accepted; other failures throw
    // std::filesystem::filesystem_error.
    std::filesystem::create_directories(folder);
    return folder;
}

void whenModalShown(const char* className, std::function<void(QWidget*)> act, int triesLeft) {
    // Each try schedules a fresh 10 ms timer instead of looping, so the modal event loop keeps
    // running between tries; the default of 500 tries gives about five seconds. The call must come
    // before whatever opens the window, because a modal run blocks until the window closes.
    QTimer::singleShot(10, [=]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->inherits(className)) {
            act(modal);
        } else if (triesLeft > 0) {
            whenModalShown(className, act, triesLeft - 1);
        } else {
            ADD_FAILURE() << "no " << className << " was shown";
            if (modal)
                modal->close(); // lets the test end instead of waiting for a user
        }
    });
}

void pressKey(QWidget* window, int key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key));
}

} // namespace quillory::test
