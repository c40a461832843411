#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillory::platform {

// What tells one state of a file from another without reading it. Times are in nanoseconds
// since 1970; how many of those digits the file system fills in depends on the file system.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // status change: set by the system on any write, rename or chmod
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path (a link followed); nothing when there is none.
std::optional<FileIdentity> regularFileIdentity(const std::string& path);

struct WholeFileRead {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
    FileIdentity identity; // of the file read, taken before its bytes were
};

// The whole content of a regular file. Missing when nothing is at path; Failed when something is
// there but cannot be read as a regular file (a folder, a device, no permission).
WholeFileRead readWholeFile(const std::string& path);

// Replaces the file at path (following a symbolic link) by bytes so that a reader sees either
// the old or the new content, never a part: a temporary file in the same folder is written,
// synced and renamed over it, keeping the replaced file's permission bits and owner.
// False when any step fails; the file is then left as it was.
bool replaceWholeFile(const std::string& path, std::string_view bytes);

} // namespace quillory::platform
