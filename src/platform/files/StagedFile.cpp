#include "platform/files/StagedFile.h"

#include "core/Error.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory::platform {

namespace {

constexpr std::string_view kPrefix = ".quillory-";
constexpr std::string_view kSuffix = ".tmp";

[[noreturn]] void fail(const char* step) {
    const int error = errno;
    throw Error(std::string(step) + std::strerror(error));
}

std::string pathIn(const std::string& folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
           "-" + name + std::string(kSuffix);
}

bool isLeftoverName(std::string_view name) {
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix);
}

} // namespace

StagedFile::StagedFile(const std::string& folder, const std::string& name)
    : folder_(folder.empty() ? "." : folder), temporary_(pathIn(folder, temporaryName(name))),
      final_(pathIn(folder, name)) {
    do {
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        fail("");
}

StagedFile::~StagedFile() {
    if (!committed_)
        discard();
}

void StagedFile::discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

void StagedFile::write(std::string_view bytes) {
    if (fd_ < 0)
        throw Error("the file was already closed");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void StagedFile::commit(FolderSync folderSync) {
    close(true);
    publish(folderSync);
}

void StagedFile::close(bool syncData) {
    if (fd_ < 0)
        throw Error("the file was already closed");
    if (syncData && ::fdatasync(fd_) != 0)
        fail("");
    const int fd = fd_;
    fd_ = -1;
    // A file system may report a failed delayed write only at close.
    if (::close(fd) != 0 && errno != EINTR)
        fail("");
}

void StagedFile::publish(FolderSync folderSync) {
    if (fd_ >= 0 || committed_)
        throw Error("the file is not closed");
    if (::rename(temporary_.c_str(), final_.c_str()) != 0)
        fail("cannot rename the finished file: ");
    committed_ = true;
    if (folderSync == FolderSync::Now)
        syncFolder(folder_);
}

// One syncfs() costs one journal commit however many files it covers, where a sync per file
// costs one each. It also reports a write-back error of any of them (Linux 5.8 and later).
void StagedFile::syncData(const std::string& folder) {
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("cannot open the folder to sync it: ");
    const int synced = ::syncfs(dir);
    const int error = errno;
    ::close(dir);
    if (synced != 0) {
        errno = error;
        fail("");
    }
}

// The names must survive a power loss too. Some network file systems cannot sync a folder; the
// files are complete under their names all the same.
void StagedFile::syncFolder(const std::string& folder) {
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("cannot open the folder to sync it: ");
    const int synced = ::fsync(dir);
    const int error = errno;
    ::close(dir);
    if (synced != 0 && error != EINVAL && error != EROFS) {
        errno = error;
        fail("cannot sync the folder: ");
    }
}

int StagedFile::removeLeftovers(const std::string& folder, std::chrono::seconds maxAge) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    const std::time_t before = std::time(nullptr) - maxAge.count();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverName(entry->d_name))
            continue;
        const std::string path = pathIn(folder, entry->d_name);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < before &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace quillory::platform
