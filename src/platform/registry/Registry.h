#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory::platform {

// The registry, read only: nothing is ever created or written. On Windows it is the system's
// registry, and the file names only stand for the hives in messages. Elsewhere each hive is an INI
// file whose sections are key paths ("[Software\MediSoft]") and whose keys are value names
// ("Root Data Path"); a user without a file of their own reads the machine-wide one for theirs,
// so that one file set up by the administrator serves every user of a workstation.
class Registry {
public:
    enum class Hive { CurrentUser, LocalMachine };

    // CurrentUser: $XDG_CONFIG_HOME/quillory/registry.ini (~/.config when unset or relative);
    // LocalMachine: /etc/quillory/registry.ini. On Windows: "HKEY_CURRENT_USER" and
    // "HKEY_LOCAL_MACHINE".
    static std::string filePath(Hive hive);
    // The registry of this user and machine.
    static Registry system();

    Registry(std::string currentUserFile, std::string localMachineFile);

    const std::string& file(Hive hive) const;
    // Where a value of hive is looked for, for messages: on Linux a user without a file of their
    // own reads the machine-wide one, "FILE (or else MACHINE-FILE)".
    std::string whereRead(Hive hive) const;
    // The string value, or nothing when the file, the key or the value is absent or unreadable.
    // Key paths and value names ignore letter case, as in the registry. The value is bytes in
    // Windows-1252 where each character has a byte there (see platform/win/Win32Support.h).
    std::optional<std::string> readString(Hive hive, std::string_view keyPath,
                                          std::string_view valueName) const;

private:
    std::string currentUserFile_;
    std::string localMachineFile_;
};

} // namespace quillory::platform
