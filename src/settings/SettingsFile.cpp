#include "settings/SettingsFile.h"

#include "core/Error.h"
#include "core/IniText.h"
#include "platform/FileSystem.h"
#include "platform/files/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quillory {
namespace {

// Serialises read-modify-write cycles of this process, so two threads writing different keys
// at once cannot lose one of the two.
std::mutex writeMutex;

// File system clocks are coarse (two seconds on FAT, a timer tick elsewhere), so a file changed
// twice within one tick can keep its size and times. A copy read when the file was this old
// cannot be of such a file: the rule git uses for its index.
constexpr std::int64_t settledNs = 2'000'000'000;

// How far tests moved the clocks ahead (setSettingsClocksAhead), in nanoseconds.
std::atomic<std::int64_t> fileAgeAheadNs{0};
std::atomic<std::int64_t> batchAgeAheadNs{0};

// In the unit and epoch of FileIdentity's times.
std::int64_t nowNs() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() +
           fileAgeAheadNs.load(std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point batchNow() {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::nanoseconds(batchAgeAheadNs.load(std::memory_order_relaxed)));
}

struct KeptFile {
    platform::FileIdentity identity;
    std::string bytes;
};

// The last settled copy of each settings file of the process, shared by all objects on it
// (callers often make a SettingsFile for a single read). Thread-safe.
class KeptFiles {
public:
    std::shared_ptr<const KeptFile> find(const std::string& path,
                                         const platform::FileIdentity& identity) {
        const std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        if (found == files_.end() || found->second->identity != identity)
            return nullptr;
        return found->second;
    }
    void keep(const std::string& path, std::shared_ptr<const KeptFile> file) {
        const std::lock_guard lock(mutex_);
        if (files_.size() >= maxFiles && !files_.contains(path))
            files_.clear(); // a program has one or two settings files; only tests have more
        files_[path] = std::move(file);
    }
    void forget(const std::string& path) {
        const std::lock_guard lock(mutex_);
        files_.erase(path);
    }

private:
    static constexpr std::size_t maxFiles = 16;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const KeptFile>> files_;
};

KeptFiles& keptFiles() {
    static KeptFiles& files = *new KeptFiles; // never destroyed: threads may read during exit
    return files;
}

// Counts the writes of this process, so that a batch's recent copy never hides one.
std::atomic<std::uint64_t> writeCount{0};

constexpr auto confirmedFor = std::chrono::milliseconds(50);

// The copies that the batch of this thread confirmed, and when.
struct RecentCopy {
    std::string path;
    std::shared_ptr<const KeptFile> file;
    std::chrono::steady_clock::time_point confirmedAt;
    std::uint64_t writeCount = 0;
};
struct ReadBatchState {
    bool active = false;
    std::vector<RecentCopy> copies; // one or two settings files
};
thread_local ReadBatchState readBatch;

RecentCopy* recentCopy(const std::string& path) {
    for (RecentCopy& copy : readBatch.copies) {
        if (copy.path == path)
            return &copy;
    }
    return nullptr;
}

void confirmRecent(const std::string& path, const std::shared_ptr<const KeptFile>& file,
                   std::uint64_t writesBefore) {
    RecentCopy* copy = recentCopy(path);
    if (!copy)
        copy = &readBatch.copies.emplace_back(RecentCopy{path, {}, {}, 0});
    *copy = {path, file, batchNow(), writesBefore};
}

// The file's bytes as they are now, or nothing when there is no readable file. One stat when
// the kept copy still stands for the file; none within a batch that confirmed it just now.
std::shared_ptr<const KeptFile> currentFile(const std::string& path) {
    const std::uint64_t writesBefore = writeCount.load(std::memory_order_acquire);
    if (readBatch.active) {
        if (const RecentCopy* copy = recentCopy(path);
            copy && copy->writeCount == writesBefore &&
            batchNow() - copy->confirmedAt < confirmedFor)
            return copy->file;
    }
    if (const auto identity = platform::regularFileIdentity(path)) {
        if (auto kept = keptFiles().find(path, *identity)) {
            if (readBatch.active)
                confirmRecent(path, kept, writesBefore);
            return kept;
        }
    }
    const std::int64_t readAt = nowNs();
    platform::WholeFileRead file = platform::readWholeFile(path);
    if (file.status != platform::WholeFileRead::Status::Read) {
        keptFiles().forget(path);
        return nullptr;
    }
    auto read = std::make_shared<const KeptFile>(KeptFile{file.identity, std::move(file.bytes)});
    const std::int64_t lastChange = std::max(file.identity.modifiedNs, file.identity.changedNs);
    if (lastChange <= readAt - settledNs)
        keptFiles().keep(path, read);
    else
        keptFiles().forget(path);
    // A batch holds even a young file's copy for a moment; once that is over, the file is read
    // again, as the kept copies never hold it.
    if (readBatch.active)
        confirmRecent(path, read, writesBefore);
    return read;
}

std::optional<std::string> readValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    const auto file = currentFile(path);
    if (!file)
        return std::nullopt;
    return iniReadValue(file->bytes, section, key);
}

[[noreturn]] void throwUnableToWrite(const std::string& path) {
    std::error_code error;
    const auto full = std::filesystem::absolute(path, error);
    throw Error("Unable to write to " + (error ? path : full.string()));
}

} // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::readString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    return readValue(path_, section, key).value_or(std::string(def));
}

void SettingsFile::writeString(std::string_view section, std::string_view key,
                               std::string_view value) {
    std::lock_guard lock(writeMutex);
    platform::WholeFileRead file = platform::readWholeFile(path_);
    // An empty file is most likely one that another program is saving in place this moment;
    // written now, it would keep the one key and lose the rest.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (file.status == platform::WholeFileRead::Status::Read && file.bytes.empty() &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        file = platform::readWholeFile(path_);
    }
    // A file that is there but cannot be read must not be replaced by one holding a single key.
    if (file.status == platform::WholeFileRead::Status::Failed)
        throwUnableToWrite(path_);
    const std::string updated = iniWriteValue(file.bytes, section, key, value);
    if (!platform::replaceWholeFile(path_, updated))
        throwUnableToWrite(path_);
    keptFiles().forget(path_);
    writeCount.fetch_add(1, std::memory_order_release);
}

LocalDateTime SettingsFile::readDateTime(std::string_view section, std::string_view key,
                                         LocalDateTime def) const {
    const std::optional<std::string> text = readValue(path_, section, key);
    if (!text)
        return def;
    return parseSettingsDateTime(*text).value_or(LocalDateTime::zero());
}

SettingsReadBatch::SettingsReadBatch() : outermost_(!readBatch.active) {
    readBatch.active = true;
}

SettingsReadBatch::~SettingsReadBatch() {
    if (!outermost_)
        return;
    readBatch.active = false;
    readBatch.copies.clear();
}

void setSettingsClocksAhead(SettingsClocksAhead ahead) {
    fileAgeAheadNs.store(ahead.fileAge.count(), std::memory_order_relaxed);
    batchAgeAheadNs.store(ahead.batchAge.count(), std::memory_order_relaxed);
}

void SettingsFile::writeDateTime(std::string_view section, std::string_view key,
                                 LocalDateTime value) {
    writeString(section, key, formatSettingsDateTime(value));
}

} // namespace quillory
