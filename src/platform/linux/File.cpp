/*
 * Implements File on Linux over a POSIX descriptor held in native_, where -1 means closed; a move
 * hands the descriptor over and leaves -1 behind. Reads and writes are positional (pread/pwrite),
 * so no shared file offset is kept, and each loops until done and retries after EINTR. Locks cover
 * one byte each and are open-file-description locks. Failures become thrown fileErrors that carry
 * the path, the step and errno.
 */
#include "platform/File.h"

#include "platform/linux/PosixSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillory::platform {

namespace {

// CreateNew fails when the file exists (O_EXCL), which callers use to detect a taken name;
// CreateEmpty truncates an existing file and opens it write-only. A value outside the enum opens
// read-only.
int openFlags(File::Mode mode) {
    switch (mode) {
    case File::Mode::ReadOnly:
        return O_RDONLY;
    case File::Mode::ReadWrite:
        return O_RDWR;
    case File::Mode::CreateNew:
        return O_RDWR | O_CREAT | O_EXCL;
    case File::Mode::OpenOrCreate:
        return O_RDWR | O_CREAT;
    case File::Mode::CreateEmpty:
        return O_WRONLY | O_CREAT | O_TRUNC;
    }
    return O_RDONLY;
}

// Open-file-description locks (F_OFD_SETLK): unlike classic POSIX record locks they belong to
// the open file, not to the process. They still conflict with classic locks of other processes.
int setLock(int fd, int command, std::uint64_t byte, short type) {
    // Locks exactly one byte at byte. Retrying after EINTR keeps a signal from ending a blocking
    // wait with an error.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    lock.l_pid = 0; // required to be 0 for open-file-description locks
    int result;
    do {
        result = ::fcntl(fd, command, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

short lockType(LockKind kind) {
    return kind == LockKind::Read ? F_RDLCK : F_WRLCK;
}

} // namespace

// O_CLOEXEC keeps the descriptor out of started programs. newFilePermissions apply only when the
// file is created, less the umask.
File::File(std::string path, Mode mode, unsigned newFilePermissions)
    : path_(std::move(path)), writable_(mode != Mode::ReadOnly) {
    int fd;
    do {
        fd = ::open(path_.c_str(), openFlags(mode) | O_CLOEXEC, newFilePermissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // errno is saved before any string is built, since building one may change it.
        const int error = errno;
        throw fileError("Cannot open " + path_, "cannot open", error);
    }
    native_ = fd;
}

File::~File() {
    if (native_ >= 0)
        ::close(int(native_));
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), native_(std::exchange(other.native_, -1)),
      writable_(other.writable_) {}

// The descriptor held so far is closed before the other's is taken; moving an object into itself
// changes nothing.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (native_ >= 0)
            ::close(int(native_));
        path_ = std::move(other.path_);
        native_ = std::exchange(other.native_, -1);
        writable_ = other.writable_;
    }
    return *this;
}

bool File::isOpen() const {
    return native_ >= 0;
}

// errno is copied first, because the string concatenation below may alter it.
void File::fail(const char* step) const {
    const int error = errno;
    throw fileError(path_ + ": " + step, step, error);
}

std::uint64_t File::size() const {
    struct stat info {};
    if (::fstat(int(native_), &info) != 0)
        fail("cannot read the file size");
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<FileIdentity> File::regularFileIdentity() const {
    struct stat info {};
    if (::fstat(int(native_), &info) != 0)
        fail("cannot read the file's status");
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

// Returns fewer than size bytes only at the end of the file, or past the largest off_t offset.
// Example: a 100-byte file read at offset 90 for 64 bytes gives 10.
std::size_t File::readSome(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t position = offset + done;
        if (position > std::uint64_t(std::numeric_limits<off_t>::max()))
            break;
        const ssize_t n = ::pread(int(native_), buffer + done, size - done, off_t(position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("read error");
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

void File::write(std::uint64_t offset, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(int(native_), bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("write error");
        // A write of zero bytes is reported as no space left; otherwise the loop would never end.
        if (n == 0) {
            errno = ENOSPC;
            fail("write error");
        }
        done += static_cast<std::size_t>(n);
    }
}

void File::truncate(std::uint64_t size) {
    if (::ftruncate(int(native_), static_cast<off_t>(size)) != 0)
        fail("cannot change the file size");
}

// fdatasync flushes the data and the size; syncAll() uses fsync, which also flushes metadata such
// as permissions and owner.
void File::sync() {
    if (::fdatasync(int(native_)) != 0)
        fail("cannot flush the file to disk");
}

void File::syncAll() {
    if (::fsync(int(native_)) != 0)
        fail("cannot flush the file to disk");
}

void File::close() {
    // native_ is -1 before close runs, so the destructor never closes the descriptor a second
    // time, even when this throws.
    const int fd = int(std::exchange(native_, -1));
    // After EINTR the descriptor is closed all the same, and nothing was reported lost.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fail("cannot close the file");
}

// rename(2) replaces an open file; replaced keeps the old one, locks and all.
void File::renameOver(File& replaced) {
    renameTo(replaced.path_);
}

// True when path cannot be stat'ed, since there is nothing to copy; false only when fchmod fails.
// A failed fchown is ignored.
bool File::takePermissionsOf(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0)
        return true;
    // Owner first: a change of owner clears set-id bits that fchmod then restores.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(int(native_), old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the file then stays ours.
        }
    }
    return ::fchmod(int(native_), old.st_mode & 07777) == 0;
}

void File::setPermissions(unsigned permissions) {
    if (::fchmod(int(native_), mode_t(permissions & 07777)) != 0)
        fail("cannot set the file's permissions");
}

bool File::tryLock(std::uint64_t byte, LockKind kind) const {
    if (setLock(int(native_), F_OFD_SETLK, byte, lockType(kind)) == 0)
        return true;
    // EAGAIN or EACCES means another holder has a conflicting lock; any other error throws.
    if (errno == EAGAIN || errno == EACCES)
        return false;
    fail("cannot lock the file");
}

// F_OFD_SETLKW waits until the lock can be had.
void File::lock(std::uint64_t byte, LockKind kind) const {
    if (setLock(int(native_), F_OFD_SETLKW, byte, lockType(kind)) != 0)
        fail("cannot lock the file");
}

void File::unlock(std::uint64_t byte) const noexcept {
    // Errors are ignored, so unlocking never throws.
    setLock(int(native_), F_OFD_SETLK, byte, F_UNLCK);
}

} // namespace quillory::platform
