/*
 * Reads the installed setup version from the local machine's registry and formats it as the
 * splash's version line.
 */
#include "shell/SetupVersion.h"

namespace quillory {

std::string setupVersionLine(const platform::Registry& registry) {
    const std::optional<std::string> version = registry.readString(
        platform::Registry::Hive::LocalMachine, kSetupVersionKey, kSetupVersionValue);
    // A missing value and an empty one both give "", which SplashPanel hides.
    if (!version || version->empty())
        return {};
    return "Setup Version:  " + *version;
}

} // namespace quillory
