#include "platform/linux/RuntimeFolder.h"
#include "platform/RuntimeFolder.h"

#include "core/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::platform {

std::string runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    return privateFolder("/tmp/quillory-" + std::to_string(::getuid()));
}

void provideRuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return;
    try {
        ::setenv("XDG_RUNTIME_DIR", runtimeFolder().c_str(), 1);
    } catch (const std::exception&) {
        // Qt then falls back to a folder of its own, and says so.
    }
}

std::string privateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error("Cannot create " + path + ": " + std::strerror(errno));
    struct stat info {};
    // lstat, so that a link is refused rather than followed.
    if (::lstat(path.c_str(), &info) != 0)
        throw Error("Cannot open " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        throw Error(path + " is not a private folder of this user");
    return path;
}

} // namespace quillory::platform
