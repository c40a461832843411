/*
 * Opens or creates the file, takes a non-blocking write lock on its byte 0, and keeps the open
 * file, and with it the lock.
 */
#include "platform/files/LockFile.h"

namespace quillory::platform {

std::unique_ptr<LockFile> LockFile::tryAcquire(const std::string& path) {
    File file(path, File::Mode::OpenOrCreate, 0660);
    if (!file.tryLock(0, LockKind::Write))
        return nullptr;
    return std::unique_ptr<LockFile>(new LockFile(std::move(file)));
}

LockFile::~LockFile() = default;

} // namespace quillory::platform
