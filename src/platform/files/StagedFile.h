#pragma once

#include "platform/File.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillory::platform {

// A file that appears under its name only when it is complete and on disk. It is written under a
// temporary name in the same folder (a hidden name that does not end like the final one, so a
// folder watcher passes it by), then flushed, closed and renamed over any file of the final
// name. Every step is checked; a failure throws FileError with the platform's step, reason and
// cause, and a what() worded to follow the file's name ("No space left on device"): the caller
// says which file it was. Using a file after it was closed is a programming error (asserted).
class StagedFile {
public:
    // Creates the temporary file for folder/name; folder "" means the current folder.
    StagedFile(const std::string& folder, const std::string& name);
    ~StagedFile(); // an uncommitted file is removed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(std::string_view bytes);
    // Sync, close, rename to the final name, and sync the folder.
    void commit();
    static void syncFolder(const std::string& folder);

    // A group of files is committed in steps, so that one sync covers all of them: close(false)
    // each, then syncData() once, then publish() each, then syncFolder() once.
    void close(bool syncData);
    // Makes the data of every file closed without a sync on folder's file system durable.
    static void syncData(const std::string& folder);
    // Renames the closed file to its final name; the folder is the caller's to sync.
    void publish();

    // Removes temporary files that a process killed while writing left in folder, once they have
    // not been written to for maxAge. Never throws; returns how many went.
    static int removeLeftovers(const std::string& folder, std::chrono::seconds maxAge);

private:
    void discard() noexcept;

    std::string folder_, temporary_, final_;
    File file_;
    std::uint64_t written_ = 0;
    bool committed_ = false;
};

} // namespace quillory::platform
