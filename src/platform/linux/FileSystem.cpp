/*
 * Linux file-system calls for the platform layer. Kinds and identities come from stat or lstat,
 * folders are listed with readdir, and renames go through rename() or link(). renameAsNew
 * publishes a staged file under its new name, drops the staged name, and then syncs the containing
 * folder. syncFolder and syncFileSystem share syncThroughFolder, which opens the folder ("." for
 * an empty name) and runs fsync or syncfs on it. A folder that cannot be opened throws, while a
 * failed sync comes back as its errno for the caller to judge.
 */
#include "platform/FileSystem.h"

#include "platform/linux/PosixSupport.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::platform {

namespace {

const char* folderOrCurrent(const std::string& folder) {
    return folder.empty() ? "." : folder.c_str();
}

// Parent folder of a path: "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" with no slash
// gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool isPathSeparator(char c) {
    return c == '/';
}

FileKind fileKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return FileKind::Missing;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    return S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Other;
}

std::optional<FileIdentity> regularFileIdentity(const std::string& path, Links links) {
    struct stat info {};
    const int result =
        links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    // With Links::DoNotFollow, lstat reports a symbolic link itself, which is not S_ISREG, so a
    // link yields nothing.
    if (result != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> folderIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Only device and inode are filled; size and times keep FileIdentity's defaults, unlike
    // identityOf.
    FileIdentity identity;
    identity.device = std::uint64_t(info.st_dev);
    identity.inode = std::uint64_t(info.st_ino);
    return identity;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folderOrCurrent(folder));
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool removeFile(const std::string& path) noexcept {
    // A file that is already gone counts as removed, so a second call on the same path also
    // returns true.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool mayRead(const std::string& path) {
    // Probes by really opening the file, so every check the kernel makes applies; the descriptor
    // is closed at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool mayWriteOrCreate(const std::string& path) {
    // AT_EACCESS checks with the effective user and group; a missing path (ENOENT) counts as
    // creatable without looking at its folder.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

std::string resolvedPath(const std::string& path) {
    std::error_code error;
    const auto real = std::filesystem::canonical(path, error);
    // On any failure, such as a missing file, the path comes back unchanged.
    return error ? path : real.string();
}

void renameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        throw fileError("Cannot rename " + from + " to " + to, "cannot rename", error);
    }
}

// link() fails when the name is taken, where rename() would replace the file there.
void renameAsNew(const std::string& from, const std::string& to) {
    const int result = ::link(from.c_str(), to.c_str());
    // errno is saved before unlink, which may overwrite it.
    const int error = errno;
    ::unlink(from.c_str());
    if (result != 0 && error == EEXIST)
        throw FileError(to + " already exists", "cannot create", {}, FileError::Cause::Exists);
    if (result != 0)
        throw fileError("Cannot create " + to, "cannot create", error);
    syncFolderOf(to);
}

namespace {

// Runs sync (fsync or syncfs) on folder opened for it; its errno, 0 when it succeeded.
int syncThroughFolder(const std::string& folder, int (*sync)(int)) {
    const int dir = ::open(folderOrCurrent(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        const int error = errno;
        throw fileError("cannot open the folder to sync it", "cannot open the folder to sync it",
                        error);
    }
    const int synced = sync(dir);
    const int error = errno;
    ::close(dir);
    return synced == 0 ? 0 : error;
}

} // namespace

// Some network file systems cannot sync a folder (EINVAL), nor can a read-only one; what is
// there is as durable as it gets.
void syncFolder(const std::string& folder) {
    const int error = syncThroughFolder(folder, ::fsync);
    if (error != 0 && error != EINVAL && error != EROFS)
        throw fileError("cannot sync the folder", "cannot sync the folder", error);
}

// One syncfs() also reports a write-back error of any file it covers (Linux 5.8 and later).
void syncFileSystem(const std::string& folder) {
    if (const int error = syncThroughFolder(folder, ::syncfs))
        throw fileError(kSyncFileSystemStep, kSyncFileSystemStep, error);
}

bool syncFileSystemCoversClosedFiles() {
    return true;
}

void syncFolderOf(const std::string& path) noexcept {
    try {
        // Errors are swallowed because the rename has already happened, and a folder that cannot
        // be synced must not turn it into a failure.
        syncFolder(folderOf(path));
    } catch (...) {
    }
}

} // namespace quillory::platform
