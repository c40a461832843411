#include "platform/File.h"

#include "platform/win/Win32Support.h"

#include <algorithm>
#include <utility>
#include <windows.h>

namespace quillory::platform {

namespace {

// ReadFile() and WriteFile() move at most a DWORD of bytes per call.
constexpr std::size_t kMostPerCall = 1u << 30;

HANDLE handleOf(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

DWORD disposition(File::Mode mode) {
    switch (mode) {
    case File::Mode::ReadOnly:
    case File::Mode::ReadWrite:
        return OPEN_EXISTING;
    case File::Mode::CreateNew:
        return CREATE_NEW;
    case File::Mode::OpenOrCreate:
        return OPEN_ALWAYS;
    case File::Mode::CreateEmpty:
        return CREATE_ALWAYS;
    }
    return OPEN_EXISTING;
}

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = DWORD(offset & 0xFFFFFFFFu);
    position.OffsetHigh = DWORD(offset >> 32);
    return position;
}

void closeHandle(std::intptr_t native) noexcept {
    if (native != -1)
        ::CloseHandle(handleOf(native));
}

} // namespace

// Every handle lets others read, write, rename and delete the file, as POSIX files do: the
// tables are shared between processes, and a table or a staged file is renamed while open.
// Handles are not inherited (no SECURITY_ATTRIBUTES), like O_CLOEXEC descriptors.
File::File(std::string path, Mode mode, unsigned)
    : path_(std::move(path)), writable_(mode != Mode::ReadOnly) {
    const DWORD access = mode == Mode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // A folder opens for reading, as on POSIX, and is then found not to be a regular file.
    const DWORD flags = mode == Mode::ReadOnly ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL;
    const HANDLE handle = ::CreateFileW(win::widePath(path_).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, disposition(mode), flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw win::fileError("Cannot open " + path_, "cannot open", ::GetLastError());
    native_ = reinterpret_cast<std::intptr_t>(handle);
}

File::~File() {
    closeHandle(native_);
}

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), native_(std::exchange(other.native_, -1)),
      writable_(other.writable_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        closeHandle(native_);
        path_ = std::move(other.path_);
        native_ = std::exchange(other.native_, -1);
        writable_ = other.writable_;
    }
    return *this;
}

bool File::isOpen() const {
    return native_ != -1;
}

void File::fail(const char* step) const {
    const DWORD code = ::GetLastError();
    throw win::fileError(path_ + ": " + step, step, code);
}

std::uint64_t File::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(native_), &size))
        fail("cannot read the file size");
    return std::uint64_t(size.QuadPart);
}

std::optional<FileIdentity> File::regularFileIdentity() const {
    std::optional<FileIdentity> identity;
    if (!win::readIdentity(handleOf(native_), identity))
        fail("cannot read the file's status");
    return identity;
}

std::size_t File::readSome(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED position = at(offset + done);
        DWORD got = 0;
        const DWORD wanted = DWORD(std::min(size - done, kMostPerCall));
        if (!::ReadFile(handleOf(native_), buffer + done, wanted, &got, &position)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail("read error");
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::write(std::uint64_t offset, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED position = at(offset + done);
        DWORD written = 0;
        const DWORD wanted = DWORD(std::min(bytes.size() - done, kMostPerCall));
        if (!::WriteFile(handleOf(native_), bytes.data() + done, wanted, &written, &position))
            fail("write error");
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            fail("write error");
        }
        done += written;
    }
}

void File::truncate(std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = LONGLONG(size);
    if (!::SetFileInformationByHandle(handleOf(native_), FileEndOfFileInfo, &end, sizeof end))
        fail("cannot change the file size");
}

void File::sync() {
    if (!::FlushFileBuffers(handleOf(native_)))
        fail("cannot flush the file to disk");
}

// FlushFileBuffers() writes the file's attributes along with its data.
void File::syncAll() {
    sync();
}

void File::close() {
    const std::intptr_t native = std::exchange(native_, -1);
    if (native != -1 && !::CloseHandle(handleOf(native)))
        fail("cannot close the file");
}

// Where no rename replaces an open file, the old table goes first; should the rename fail all
// the same (another program opened the old file meanwhile), replaced is opened on it again.
void File::renameOver(File& replaced) {
    const std::string target = replaced.path_;
    if (win::renameOnce(path_, target) == NO_ERROR) {
        path_ = target;
        return;
    }
    const bool wasWritable = replaced.writable_;
    replaced = File();
    const DWORD code = win::renameOnce(path_, target);
    if (code != NO_ERROR) {
        try {
            replaced = File(target, wasWritable ? Mode::ReadWrite : Mode::ReadOnly);
        } catch (const FileError&) {
        }
        win::failRename(path_, target, code);
    }
    path_ = target;
}

bool File::takePermissionsOf(const std::string&) {
    return true;
}

void File::setPermissions(unsigned) {}

// LockFileEx() on a handle that was not opened for overlapped use waits for the lock, or fails
// at once with LOCKFILE_FAIL_IMMEDIATELY.
bool File::tryLock(std::uint64_t byte, LockKind kind) const {
    OVERLAPPED position = at(byte);
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Write ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handleOf(native_), flags, 0, 1, 0, &position))
        return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        return false;
    ::SetLastError(code);
    fail("cannot lock the file");
}

void File::lock(std::uint64_t byte, LockKind kind) const {
    OVERLAPPED position = at(byte);
    const DWORD flags = kind == LockKind::Write ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!::LockFileEx(handleOf(native_), flags, 0, 1, 0, &position))
        fail("cannot lock the file");
}

void File::unlock(std::uint64_t byte) const noexcept {
    OVERLAPPED position = at(byte);
    ::UnlockFileEx(handleOf(native_), 0, 1, 0, &position);
}

} // namespace quillory::platform
