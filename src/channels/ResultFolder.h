#pragma once

#include "platform/File.h"
#include "platform/files/WholeFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillory {

namespace platform {
class StagedFile;
}

// The folder the laboratory's software watches. A file shows there under its final name only
// once it is complete and on disk (see platform::StagedFile). A file's failures throw
// platform::FileError, worded to follow the file's name; unableToWrite() makes the log's text.
// The texts name the folder and its setting, NetworkResult, which is what the user can change.
class ResultFolder {
public:
    explicit ResultFolder(std::string folder);
    ~ResultFolder();
    ResultFolder(const ResultFolder&) = delete;
    ResultFolder& operator=(const ResultFolder&) = delete;

    // The text the log keeps when the file name failed:
    // "Unable to write <name> into <folder> (NetworkResult): <reason>".
    std::string unableToWrite(const std::string& name, std::string_view reason) const;
    // Whether a write failed for want of room (a full disk or quota), not because of the folder.
    static bool isOutOfSpace(const std::exception& e);

    // Writes one whole file, replacing any file of that name; throws Error(unableToWrite()).
    void writeFile(const std::string& name, std::string_view content);
    // Makes the names of the files written since durable; throws with the reason alone.
    void syncNames() const;
    // Makes the data of the files closed unsynced (Pending::close(false)) durable; throws with the
    // reason alone.
    void syncData() const;

    // A file written in pieces; it appears when commit() succeeds and is removed otherwise.
    class Pending {
    public:
        Pending(const std::string& folder, std::string name);
        ~Pending();
        void write(std::string_view bytes);
        void commit();
        // commit() in steps, for a group under one syncData() (see platform::StagedFile).
        void close(bool syncData);
        void publish();
        const std::string& name() const { return name_; }

    private:
        std::string name_;
        std::unique_ptr<platform::StagedFile> file_;
    };
    std::unique_ptr<Pending> startFile(const std::string& name) const;

    // The file already in the folder that is the file name on a Windows share too (the same
    // sameFileKey()), if any, by the name it has there. The folder is listed once, at the first
    // call; files written after are not in that list. A folder that cannot be listed is asked
    // for name itself.
    std::optional<std::string> fileLike(const std::string& name);
    // The content of the file name in the folder.
    platform::WholeFileRead read(const std::string& name) const;

    // Notes which folder the setting names now, so that a cycle delivers into one folder from
    // start to end. Throws Error("Unable to write into <folder> (NetworkResult): <why>") when
    // there is none.
    void pin();
    // Throws such an Error when the path no longer leads to the folder pin() found: a share
    // unmounted (its empty mount point is another folder) or mounted again, the folder replaced.
    void checkPinned() const;
    const std::string& path() const { return folder_; }

    // Why folder, as NetworkResult gives it, cannot take results; empty when it is an existing
    // folder.
    static std::string settingProblem(const std::string& folder);

    // Temporary files of writers that were killed: removed once a day old.
    void removeLeftovers() const;

private:
    [[noreturn]] void unusable(const std::string& why) const;

    std::string folder_;
    std::optional<platform::FileIdentity> pinned_;
    // The names found by fileLike()'s listing, by sameFileKey(); nothing when it could not list.
    std::optional<std::unordered_map<std::string, std::string>> listed_;
    bool listedOnce_ = false;
};

} // namespace quillory
