#include "platform/files/LockFile.h"

#include "core/Error.h"
#include "platform/dbase/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillory::platform {

std::unique_ptr<LockFile> LockFile::tryAcquire(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw Error("Cannot open " + path + ": " + std::strerror(errno));
    bool locked = false;
    try {
        locked = dbase::tryLockByte(fd, 0, dbase::LockKind::Write);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (!locked) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LockFile>(new LockFile(fd));
}

LockFile::~LockFile() {
    ::close(fd_);
}

} // namespace quillory::platform
