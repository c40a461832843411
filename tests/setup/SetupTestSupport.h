#pragma once

#include "platform/registry/Registry.h"
#include "setup/PracticeList.h"

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quillory::test {

// A Medisoft root folder with its practice list, a registry that names it and a settings file,
// all in one temporary folder.
class SetupInstallation {
public:
    SetupInstallation();
    ~SetupInstallation();

    // Writes mwdblist.adt in the root folder.
    void writePracticeList(const std::vector<setup::Practice>& practices) const;
    // Points the registry's "Root Data Path" at folder; nothing removes the value.
    void setRootDataPath(const std::optional<std::string>& folder) const;
    // Writes the settings file with these lines under [Options].
    void writeSettings(const std::string& options) const;

    const platform::Registry& registry() const { return registry_; }
    std::string settingsPath() const { return path("quillory.NFO"); }
    std::string root() const { return path("root"); }
    // A path inside the temporary folder.
    std::string path(const std::string& name) const;
    // Creates the folder name inside the temporary folder and returns its path.
    std::string makeFolder(const std::string& name) const;

private:
    QTemporaryDir dir_;
    platform::Registry registry_;
};

// Runs act on the modal window of class className once it is shown, from within the running
// event loop; fails the test when none is shown within about five seconds.
void whenModalShown(const char* className, std::function<void(QWidget*)> act, int triesLeft = 500);

// Presses a key where the user's key goes: the window's focused control, else the window.
void pressKey(QWidget* window, int key);

} // namespace quillory::test
