#include "platform/files/FileLookup.h"

#include "core/AsciiCase.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace quillory::platform {

namespace {

bool isRegularFile(const std::string& path) {
    return fileKind(path) == FileKind::Regular;
}

// Where the last part of path begins.
std::size_t lastPartAt(const std::string& path) {
    const auto separator = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    return static_cast<std::size_t>(path.rend() - separator);
}

} // namespace

bool isFolder(const std::string& path) {
    return fileKind(path) == FileKind::Folder;
}

std::string withTrailingSeparator(std::string folder) {
    if (!folder.empty() && !isPathSeparator(folder.back()))
        folder.push_back('/');
    return folder;
}

std::string fileBeside(const std::string& path, const std::string& name) {
    return path.substr(0, lastPartAt(path)) + name;
}

std::string fileNameOf(const std::string& path) {
    return path.substr(lastPartAt(path));
}

std::string folderOf(const std::string& path) {
    std::string folder = path.substr(0, lastPartAt(path));
    while (folder.size() > 1 && isPathSeparator(folder.back()) && folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder;
}

std::optional<std::string> findFileIgnoringCase(const std::string& folder, std::string_view name) {
    // One stat() for the usual exact match: this runs before every message that is built.
    const std::string exact = withTrailingSeparator(folder) + std::string(name);
    if (isRegularFile(exact))
        return exact;
    // Names are compared as bytes, the case of ASCII letters aside: a folder named in
    // Windows-1252 must still be found.
    for (const std::string& entry : folderEntries(folder)) {
        if (!ascii::equalsIgnoringCase(entry, name))
            continue;
        const std::string path = withTrailingSeparator(folder) + entry;
        if (isRegularFile(path))
            return path;
    }
    return std::nullopt;
}

} // namespace quillory::platform
