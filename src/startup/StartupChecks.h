#pragma once

#include "platform/registry/Registry.h"
#include "startup/CheckResult.h"

#include <string>

namespace quillory {
class ChannelHost;
}

namespace quillory::startup {

// The checks that start-up runs before it lets a channel run, each on its own so that the tray
// program can loop back into Setup and `quillory-cli check` can print them one by one. A check
// that cannot even be made (a dictionary that will not open) throws quillory::Error.
class StartupChecks {
public:
    StartupChecks(std::string settingsPath, std::string programDir, platform::Registry registry);

    // Medisoft's root data folder from the registry, with the three files it must hold.
    CheckResult medisoftInstalled();
    // The newest Medisoft row of the product table names a version of Version.txt that starts
    // with "15". Needs medisoftInstalled() first.
    CheckResult medisoftVersion();
    // The practice folder holds mwpat.adt and mwopt.adt.
    CheckResult practice(const std::string& practicePath) const;
    CheckResult transferType() const;
    // The practice's data version is a line of Version.txt.
    CheckResult dataVersion(const std::string& practicePath) const;
    // Starts the channel TransferType names; a type that names none passes and starts nothing.
    CheckResult channel(ChannelHost& host) const;
    // What channel() finds of a Network channel, without starting it: NetworkResult names a
    // folder.
    CheckResult resultFolder() const;

    const std::string& rootFolder() const { return rootFolder_; }
    std::string versionFile() const;

private:
    std::string settingsPath_;
    std::string programDir_;
    platform::Registry registry_;
    std::string rootFolder_;
};

} // namespace quillory::startup
