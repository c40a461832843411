/*
 * Turns errno values and stat results into the platform's FileError and FileIdentity.
 */
#include "platform/linux/PosixSupport.h"

#include <cerrno>
#include <cstring>

namespace quillory::platform {

namespace {

// ENOSPC and EDQUOT both map to NoSpace; any errno not listed maps to Other.
FileError::Cause causeOf(int error) {
    switch (error) {
    case ENOENT:
        return FileError::Cause::Missing;
    case ENOTDIR:
        return FileError::Cause::FileInPath;
    case EEXIST:
        return FileError::Cause::Exists;
    case ENOSPC:
    case EDQUOT:
        return FileError::Cause::NoSpace;
    default:
        return FileError::Cause::Other;
    }
}

std::int64_t nanoseconds(const timespec& t) {
    // For example, tv_sec 2 and tv_nsec 500 give 2'000'000'500.
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

FileError fileError(const std::string& message, const std::string& step, int error) {
    const std::string reason = std::strerror(error);
    // The system's text serves both as the tail of the message and as the separate reason field.
    return FileError(message + ": " + reason, step, reason, causeOf(error));
}

FileIdentity identityOf(const struct stat& info) {
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
            nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

} // namespace quillory::platform
