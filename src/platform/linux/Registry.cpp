/*
 * Linux side of Registry, where each hive is an INI file under the user's config folder or /etc,
 * read whole and searched with iniReadValue. A CurrentUser read whose file cannot be read falls
 * back to the LocalMachine file, and whereRead names that same order for messages.
 */
#include "platform/registry/Registry.h"

#include "core/IniText.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace quillory::platform {
namespace {

std::string homeFolder() {
    // An empty HOME counts as unset, and the password database is asked instead; a user without an
    // entry gets "", which makes the config folder "/.config".
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "";
}

// The XDG rules ignore a relative XDG_CONFIG_HOME.
std::string configFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    return homeFolder() + "/.config";
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a hard stream failure rejects the file, so an empty file gives an empty string.
    if (in.bad())
        return std::nullopt;
    return bytes.str();
}

} // namespace

std::string Registry::filePath(Hive hive) {
    if (hive == Hive::LocalMachine)
        return "/etc/quillory/registry.ini";
    return configFolder() + "/quillory/registry.ini";
}

std::string Registry::whereRead(Hive hive) const {
    if (hive == Hive::LocalMachine)
        return file(hive);
    return file(hive) + " (or else " + file(Hive::LocalMachine) + ")";
}

std::optional<std::string> Registry::readString(Hive hive, std::string_view keyPath,
                                                std::string_view valueName) const {
    std::optional<std::string> bytes = readFile(file(hive));
    // The fallback applies only when the user's file is absent or unreadable, not when it lacks
    // the key or value.
    if (!bytes && hive == Hive::CurrentUser)
        bytes = readFile(file(Hive::LocalMachine));
    if (!bytes)
        return std::nullopt;
    return iniReadValue(*bytes, keyPath, valueName);
}

} // namespace quillory::platform
