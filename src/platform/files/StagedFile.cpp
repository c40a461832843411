#include "platform/files/StagedFile.h"

#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/files/FileLookup.h"

#include <atomic>
#include <cassert>
#include <ctime>

namespace quillory::platform {

namespace {

constexpr std::string_view kPrefix = ".quillory-";
constexpr std::string_view kSuffix = ".tmp";

std::string pathIn(const std::string& folder, std::string_view name) {
    return withTrailingSeparator(folder) + std::string(name);
}

std::string temporaryName(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(currentProcessId()) + "-" +
           std::to_string(++counter) + "-" + name + std::string(kSuffix);
}

bool isLeftoverName(std::string_view name) {
    return name.size() > kPrefix.size() + kSuffix.size() && name.starts_with(kPrefix) &&
           name.ends_with(kSuffix);
}

// Throws e again with a text that follows the file's name; its step and cause stay.
[[noreturn]] void rethrowAs(const FileError& e, const std::string& text) {
    throw FileError(text, e.step(), e.reason(), e.cause());
}

} // namespace

StagedFile::StagedFile(const std::string& folder, const std::string& name)
    : folder_(folder.empty() ? "." : folder), temporary_(pathIn(folder, temporaryName(name))),
      final_(pathIn(folder, name)) {
    try {
        file_ = File(temporary_, File::Mode::CreateNew);
    } catch (const FileError& e) {
        rethrowAs(e, e.reason());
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
    assert(file_.isOpen());
    try {
        file_.write(written_, bytes);
        written_ += bytes.size();
    } catch (const FileError& e) {
        rethrowAs(e, e.reason());
    }
}

void StagedFile::commit() {
    close(true);
    publish();
    syncFolder(folder_);
}

void StagedFile::close(bool syncData) {
    assert(file_.isOpen());
    try {
        // Where syncData() cannot reach files already closed (Windows), each one is synced
        // before it closes.
        if (syncData || !syncFileSystemCoversClosedFiles())
            file_.sync();
        // A file system may report a failed delayed write only at close.
        File file = std::move(file_);
        file.close();
    } catch (const FileError& e) {
        rethrowAs(e, e.reason());
    }
}

void StagedFile::publish() {
    assert(!file_.isOpen() && !committed_);
    try {
        renameReplacing(temporary_, final_);
    } catch (const FileError& e) {
        rethrowAs(e, "cannot rename the finished file: " + e.reason());
    }
    committed_ = true;
}

void StagedFile::syncData(const std::string& folder) {
    try {
        syncFileSystem(folder);
    } catch (const FileError& e) {
        // The system's reason says enough for the sync itself; opening the folder names its step.
        if (e.step() == kSyncFileSystemStep)
            rethrowAs(e, e.reason());
        throw;
    }
}

// The names must survive a power loss too. Some network file systems cannot sync a folder; the
// files are complete under their names all the same.
void StagedFile::syncFolder(const std::string& folder) {
    platform::syncFolder(folder);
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
