#pragma once

#include "core/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::platform {

// A failed file operation. what() is the whole message ("log.dbf: write error: Disk full",
// "Cannot open log.dbf: Permission denied"); step() and reason() are its parts, for callers that
// word the message themselves.
class FileError : public Error {
public:
    enum class Cause {
        Missing,    // nothing is at the path
        FileInPath, // a part of the path that should be a folder is something else
        Exists,     // something is at the path and may not be replaced
        NoSpace,    // the disk, or the user's quota on it, is full
        Other,
    };
    FileError(const std::string& message, std::string step, std::string reason, Cause cause)
        : Error(message), step_(std::move(step)), reason_(std::move(reason)), cause_(cause) {}
    const std::string& step() const { return step_; }     // "write error"
    const std::string& reason() const { return reason_; } // the system's text: "Disk full"
    Cause cause() const { return cause_; }

private:
    std::string step_;
    std::string reason_;
    Cause cause_;
};

// What tells one state of a file from another without reading it. Times are in nanoseconds
// since 1970; how many of those digits the file system fills in depends on the file system.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0; // the file's number on its device
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // status change: set by the system on any write, rename or chmod
    bool operator==(const FileIdentity&) const = default;
};

// Byte-range locks: Read is shared with other readers, Write excludes every other lock.
enum class LockKind { Read, Write };

// An open file with positioned reads and writes. Paths are bytes, UTF-8 where the system wants
// text (Windows). A file is opened so that other programs may still read, write, rename and
// delete it, and is not inherited by child processes. Failures throw FileError.
class File {
public:
    enum class Mode {
        ReadOnly,     // an existing file
        ReadWrite,    // an existing file
        CreateNew,    // a new file, for reading and writing; fails when the name is taken
        OpenOrCreate, // for reading and writing; created when missing
        CreateEmpty,  // for writing; created, or emptied when it exists
    };
    // Permission bits of a file that opening creates, before the umask takes its share (POSIX).
    static constexpr unsigned kNewFilePermissions = 0644;

    File() = default;
    File(std::string path, Mode mode, unsigned newFilePermissions = kNewFilePermissions);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const;
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }

    std::uint64_t size() const;
    // The identity of the open file, or nothing when it is not a regular file (a folder, a
    // device).
    std::optional<FileIdentity> regularFileIdentity() const;

    // Reads up to size bytes at offset; fewer only at the end of the file.
    std::size_t readSome(std::uint64_t offset, char* buffer, std::size_t size) const;
    // Exactly length bytes; a file that ends sooner throws "<path>: the file ends before offset
    // <offset + length>".
    std::string read(std::uint64_t offset, std::size_t length) const;
    void write(std::uint64_t offset, std::string_view bytes);
    void truncate(std::uint64_t size);
    // Puts the data on disk before returning (what a reader needs after a crash: the content and
    // the size). syncAll() adds the rest of the file's attributes, its permissions among them.
    void sync();
    void syncAll();
    // Closes the file now. Unlike the destructor it reports a write error that the system could
    // only notice at the close (NFS does).
    void close();

    // Gives the file the name to, replacing what is there, and syncs the folder: renameReplacing()
    // and syncFolderOf() of FileSystem.h. The file stays open under its new name.
    void renameTo(const std::string& to);
    // renameTo() the name of replaced, whose file this one takes the place of. replaced stays open
    // on the old file where the system can rename over an open file; elsewhere (Windows without
    // POSIX renames: Wine, FAT, older systems) it is closed for the rename, and opened again
    // when the rename fails.
    void renameOver(File& replaced);

    // Gives this new file the permissions and owner of the file at path, ahead of a rename that
    // makes it replace that file. Nothing to do when path is missing. False when they cannot be
    // given; an owner only root may give away stays ours. On Windows a new file takes the
    // permissions its folder passes on, and this does nothing.
    bool takePermissionsOf(const std::string& path);
    // Gives the file exactly these permission bits (POSIX), such as the group's share that the
    // umask took from a file just created. Does nothing on Windows, where a file takes the
    // permissions its folder passes on.
    void setPermissions(unsigned permissions);

    // Locks of one byte, held by this open file: two files open on one path exclude each other
    // even in one process, and closing one never drops the other's locks. The system drops them
    // when the process dies. On Windows a locked byte cannot be read or written through other
    // files, so lock bytes beyond the data. tryLock() is false when a conflicting lock is held
    // elsewhere; lock() waits for it.
    bool tryLock(std::uint64_t byte, LockKind kind) const;
    void lock(std::uint64_t byte, LockKind kind) const;
    void unlock(std::uint64_t byte) const noexcept;

private:
    [[noreturn]] void fail(const char* step) const;

    std::string path_;
    std::intptr_t native_ = -1; // the descriptor (POSIX) or HANDLE (Windows); -1 when closed
    bool writable_ = false;
};

} // namespace quillory::platform
