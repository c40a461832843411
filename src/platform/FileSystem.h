#pragma once

#include "platform/File.h"

#include <optional>
#include <string>
#include <vector>

namespace quillory::platform {

// The slash, and on Windows the backslash as well.
bool isPathSeparator(char c);

// What is at a path, a symbolic link followed.
enum class FileKind { Missing, Regular, Folder, Other };
FileKind fileKind(const std::string& path);
inline bool exists(const std::string& path) {
    return fileKind(path) != FileKind::Missing;
}

enum class Links { Follow, DoNotFollow };
// The identity of the regular file at path; nothing when there is none (with DoNotFollow, a
// link is not a regular file).
std::optional<FileIdentity> regularFileIdentity(const std::string& path,
                                                Links links = Links::Follow);

// Which folder is at path (a symbolic link followed): its device and number alone; nothing when
// no folder is there. A share unmounted or mounted again over the path gives another identity.
std::optional<FileIdentity> folderIdentity(const std::string& path);

// The names in folder ("" is the current folder), "." and ".." left out; none when the folder
// cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// True when the file at path is gone; never throws.
bool removeFile(const std::string& path) noexcept;

// True when the file or folder at path may be opened for reading (a folder: listed).
bool mayRead(const std::string& path);

// True when path is missing or may be written; false for a file marked read-only.
bool mayWriteOrCreate(const std::string& path);

// The file that path names once symbolic links are followed; path itself when it cannot be
// resolved (it may not exist yet).
std::string resolvedPath(const std::string& path);

// Gives the file at from the name to in one step, replacing what is there: a reader of to finds
// the old file or the new one, never none. Throws FileError "Cannot rename <from> to <to>:
// <reason>". Windows refuses to replace a file that is open (unless NTFS does it with POSIX
// semantics), so there a rename that finds to in use is tried again for up to two seconds: other
// programs' reads of a small file end well within that.
void renameReplacing(const std::string& from, const std::string& to);
// Gives the file at from the name to unless something is there already, then removes the name
// from in any case. Throws FileError "<to> already exists" (cause Exists) or
// "Cannot create <to>: <reason>". The folder is synced, as by syncFolderOf().
void renameAsNew(const std::string& from, const std::string& to);

// Makes the names in folder ("" is the current folder) survive a power loss: new files,
// renames. A file system that cannot sync a folder counts as done. Throws FileError whose step
// is "cannot open the folder to sync it" or "cannot sync the folder".
void syncFolder(const std::string& folder);
// Puts on disk the data of every file on the file system that holds folder, files closed without
// a sync among them: one journal commit however many files it covers (Linux: syncfs()). Throws
// FileError whose step is "cannot open the folder to sync it" or kSyncFileSystemStep. Windows
// offers no such call to a program without administrator rights: there it does nothing, and
// syncFileSystemCoversClosedFiles() is false.
inline constexpr const char* kSyncFileSystemStep = "cannot sync the file system";
void syncFileSystem(const std::string& folder);
// False where a file must be synced before it is closed, syncFileSystem() being no help.
bool syncFileSystemCoversClosedFiles();

// syncFolder() of the folder that holds path, for a rename that is already done: a failure only
// weakens its durability, so it is not reported.
void syncFolderOf(const std::string& path) noexcept;

} // namespace quillory::platform
