#include "platform/files/RuntimeFolder.h"

#include "core/Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::platform {
namespace {

bool isOwnPrivateFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

std::string runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    // In the shared /tmp another user could plant a folder or link of this name; lstat refuses
    // both instead of following them.
    const std::string folder = "/tmp/quillory-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error("Cannot create " + folder + ": " + std::strerror(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw Error("Cannot open " + folder + ": " + std::strerror(errno));
    if (!isOwnPrivateFolder(info))
        throw Error(folder + " is not a private folder of this user");
    return folder;
}

} // namespace quillory::platform
