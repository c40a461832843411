#pragma once

#include "platform/File.h"

#include <memory>
#include <string>

namespace quillory::platform {

// An exclusive lock held on a small file for as long as the object lives. The system drops it
// when the process dies, so a killed holder never blocks the next one. Two objects exclude each
// other even within one process.
class LockFile {
public:
    // Nothing when another holder has the lock. The file is created when missing; throws
    // quillory::Error when it cannot be opened.
    static std::unique_ptr<LockFile> tryAcquire(const std::string& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    explicit LockFile(File file) : file_(std::move(file)) {}
    File file_;
};

} // namespace quillory::platform
