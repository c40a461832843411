/*
 * Checks files before a command starts and turns a missing or unusable one into an Error that
 * names the file. shellWord quotes a path so that the suggested init-tables command can be pasted
 * into a POSIX shell.
 */
#include "cli/RequiredFiles.h"

#include "core/Error.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quillory::cli {

namespace {

bool exists(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a failed check gives false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(path), error);
}

} // namespace

void requireSettingsFile(const std::string& settingsPath) {
    const std::string name = "settings file " + settingsPath;
    if (!exists(settingsPath))
        throw Error(name + " does not exist");
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::path(settingsPath), error))
        throw Error(name + " is a folder");
    // The settings reader takes a file it cannot read for an empty one; say why instead.
    errno = 0;
    if (!std::ifstream(settingsPath))
        throw Error(name + " cannot be read: " + std::strerror(errno));
}

void requireTable(const std::string& tablePath, const std::string& settingsPath) {
    if (!exists(tablePath))
        throw Error(tablePath + " does not exist; create it with: quillory-cli --settings " +
                    shellWord(settingsPath) + " init-tables");
}

std::string shellWord(const std::string& text) {
    const bool plain =
        !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "0123456789/._-+:,@%=") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace quillory::cli
