/*
 * Wraps the result folder's path. Whole files and files written in pieces go through
 * platform::StagedFile. pin() and checkPinned() compare the folder's device and inode during a
 * cycle. fileLike() matches names by sameFileKey against a listing taken once. Failures come out
 * as quillory::Error, with text that names NetworkResult.
 */
#include "channels/ResultFolder.h"

#include "channels/ResultFileName.h"
#include "core/Error.h"
#include "platform/FileSystem.h"
#include "platform/files/FileLookup.h"
#include "platform/files/StagedFile.h"

namespace quillory {

ResultFolder::ResultFolder(std::string folder) : folder_(std::move(folder)) {}

ResultFolder::~ResultFolder() = default;

std::string ResultFolder::unableToWrite(const std::string& name, std::string_view reason) const {
    return "Unable to write " + name + " into " + folder_ +
           " (NetworkResult): " + std::string(reason);
}

bool ResultFolder::isOutOfSpace(const std::exception& e) {
    // Only a platform::FileError carries a cause, so any other exception counts as not out of
    // space.
    const auto* error = dynamic_cast<const platform::FileError*>(&e);
    return error && error->cause() == platform::FileError::Cause::NoSpace;
}

std::string ResultFolder::settingProblem(const std::string& folder) {
    if (folder.empty())
        return "NetworkResult is empty";
    if (!platform::isFolder(folder))
        return "NetworkResult \"" + folder + "\" is not an existing folder";
    return {};
}

void ResultFolder::writeFile(const std::string& name, std::string_view content) {
    try {
        // Any failure is rethrown with the file and folder named, including the one Pending's
        // constructor raises for an empty folder.
        Pending file(folder_, name);
        file.write(content);
        file.commit();
    } catch (const std::exception& e) {
        throw Error(unableToWrite(name, e.what()));
    }
}

void ResultFolder::syncNames() const {
    platform::StagedFile::syncFolder(folder_);
}

void ResultFolder::syncData() const {
    platform::StagedFile::syncData(folder_);
}

std::unique_ptr<ResultFolder::Pending> ResultFolder::startFile(const std::string& name) const {
    return std::make_unique<Pending>(folder_, name);
}

std::optional<std::string> ResultFolder::fileLike(const std::string& name) {
    // The listing is tried only once; listedOnce_ stops an unreadable folder from being asked
    // again on every call.
    if (!listedOnce_) {
        listedOnce_ = true;
        if (platform::mayRead(folder_)) {
            listed_.emplace();
            // emplace does not overwrite, so of two entries with equal keys the first one listed
            // is kept.
            for (std::string& entry : platform::folderEntries(folder_))
                listed_->emplace(sameFileKey(entry), std::move(entry));
        }
    }
    // Without a listing only the exact spelling is checked, so a name that differs only in case is
    // not found.
    if (!listed_)
        return platform::exists(platform::withTrailingSeparator(folder_) + name)
                   ? std::optional<std::string>(name)
                   : std::nullopt;
    // The answer is the name as listed; for example, a query for "ABC.HL7" returns "abc.HL7" when
    // both fold to the same key.
    const auto found = listed_->find(sameFileKey(name));
    return found == listed_->end() ? std::nullopt : std::optional<std::string>(found->second);
}

platform::WholeFileRead ResultFolder::read(const std::string& name) const {
    return platform::readWholeFile(platform::withTrailingSeparator(folder_) + name);
}

void ResultFolder::pin() {
    if (folder_.empty())
        throw Error("Unable to write: no result folder is set (NetworkResult)");
    // Noted here for checkPinned(); an empty setting has already been refused above.
    pinned_ = platform::folderIdentity(folder_);
    // unusable() throws, so pin() returns only after a folder identity has been noted.
    if (!pinned_)
        unusable(platform::exists(folder_) ? "it is not a folder" : "it does not exist");
}

void ResultFolder::checkPinned() const {
    const auto now = platform::folderIdentity(folder_);
    if (!now)
        unusable("it is gone");
    // Before a successful pin(), pinned_ is empty and only the folder's existence is checked.
    if (pinned_ && (now->device != pinned_->device || now->inode != pinned_->inode))
        unusable("it is another folder than when the cycle started (a share unmounted or "
                 "mounted again?)");
}

void ResultFolder::unusable(const std::string& why) const {
    throw Error("Unable to write into " + folder_ + " (NetworkResult): " + why);
}

void ResultFolder::removeLeftovers() const {
    // With no folder set nothing is removed; staged files older than 24 hours count as leftovers.
    if (!folder_.empty())
        platform::StagedFile::removeLeftovers(folder_, std::chrono::hours(24));
}

ResultFolder::Pending::Pending(const std::string& folder, std::string name)
    : name_(std::move(name)) {
    // An empty setting must not mean the program's current folder.
    if (folder.empty())
        throw Error("no result folder is set (NetworkResult)");
    file_ = std::make_unique<platform::StagedFile>(folder, name_);
}

ResultFolder::Pending::~Pending() = default;

void ResultFolder::Pending::write(std::string_view bytes) {
    file_->write(bytes);
}

void ResultFolder::Pending::commit() {
    file_->commit();
}

void ResultFolder::Pending::close(bool syncData) {
    file_->close(syncData);
}

void ResultFolder::Pending::publish() {
    file_->publish();
}

} // namespace quillory
