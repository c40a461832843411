#include "platform/files/FileLookup.h"

#include "core/AsciiCase.h"

#include <dirent.h>
#include <sys/stat.h>

namespace quillory::platform {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string fileBeside(const std::string& path, const std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return name;
    return path.substr(0, slash + 1) + name;
}

std::optional<std::string> findFileIgnoringCase(const std::string& folder, std::string_view name) {
    // One stat() for the usual exact match: this runs before every message that is built.
    const std::string exact = withTrailingSeparator(folder) + std::string(name);
    if (isRegularFile(exact))
        return exact;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> found;
    // Paths are bytes and never pass through a text conversion: a folder named in Windows-1252
    // must still be found.
    while (const dirent* entry = ::readdir(dir)) {
        if (!ascii::equalsIgnoringCase(entry->d_name, name))
            continue;
        const std::string path = withTrailingSeparator(folder) + entry->d_name;
        if (isRegularFile(path)) {
            found = path;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace quillory::platform
