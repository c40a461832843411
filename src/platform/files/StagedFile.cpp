#include "platform/files/StagedFile.h"

#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/files/FileLookup.h"

#include <atomic>
#include <ctime>
#include <unistd.h>

namespace quillory::platform {

namespace {

constexpr std::string_view kPrefix = ".quillory-";
constexpr std::string_view kSuffix = ".tmp";

std::string pathIn(const std::string& folder, std::string_view name) {
    return withTrailingSeparator(folder) + std::string(name);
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
    try {
        file_ = File(temporary_, File::Mode::CreateNew);
    } catch (const FileError& e) {
        throw Error(e.reason());
    }
}

StagedFile::~StagedFile() {
    if (!committed_)
        discard();
}

void StagedFile::discard() noexcept {
    file_ = File();
    removeFile(temporary_);
}

void StagedFile::write(std::string_view bytes) {
    if (!file_.isOpen())
        throw Error("the file was already closed");
    try {
        file_.write(written_, bytes);
        written_ += bytes.size();
    } catch (const FileError& e) {
        throw Error(e.reason());
    }
}

void StagedFile::commit() {
    close(true);
    publish();
    syncFolder(folder_);
}

void StagedFile::close(bool syncData) {
    if (!file_.isOpen())
        throw Error("the file was already closed");
    try {
        // Where syncData() cannot reach files already closed (Windows), each one is synced
        // before it closes.
        if (syncData || !syncFileSystemCoversClosedFiles())
            file_.sync();
        // A file system may report a failed delayed write only at close.
        File file = std::move(file_);
        file.close();
    } catch (const FileError& e) {
        throw Error(e.reason());
    }
}

void StagedFile::publish() {
    if (file_.isOpen() || committed_)
        throw Error("the file is not closed");
    try {
        renameReplacing(temporary_, final_);
    } catch (const FileError& e) {
        throw Error("cannot rename the finished file: " + e.reason());
    }
    committed_ = true;
}

void StagedFile::syncData(const std::string& folder) {
    try {
        syncFileSystem(folder);
    } catch (const FileError& e) {
        throw Error(e.step() == kSyncFileSystemStep ? e.reason() : e.what());
    }
}

// The names must survive a power loss too. Some network file systems cannot sync a folder; the
// files are complete under their names all the same.
void StagedFile::syncFolder(const std::string& folder) {
    try {
        platform::syncFolder(folder);
    } catch (const FileError& e) {
        throw Error(e.what());
    }
}

int StagedFile::removeLeftovers(const std::string& folder, std::chrono::seconds maxAge) {
    const std::int64_t before = (std::int64_t(std::time(nullptr)) - maxAge.count()) * 1'000'000'000;
    int removed = 0;
    for (const std::string& name : folderEntries(folder)) {
        if (!isLeftoverName(name))
            continue;
        const std::string path = pathIn(folder, name);
        const auto identity = regularFileIdentity(path, Links::DoNotFollow);
        if (identity && identity->modifiedNs < before && removeFile(path))
            ++removed;
    }
    return removed;
}

} // namespace quillory::platform
