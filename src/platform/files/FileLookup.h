#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory::platform {

// Whether path names an existing folder (a link to one counts).
bool isFolder(const std::string& path);

// folder with a trailing '/' added when it ends in no separator (isPathSeparator(); "" stays
// "").
std::string withTrailingSeparator(std::string folder);

// The path of the file called name in the folder that holds path (the program keeps its tables
// beside its settings file).
std::string fileBeside(const std::string& path, const std::string& name);

// The last part of path: "log.dbf" of "data/log.dbf".
std::string fileNameOf(const std::string& path);
// The folder that holds path: "data" of "data/log.dbf", "" of "log.dbf". A root keeps its
// separator ("/", "C:\").
std::string folderOf(const std::string& path);

// The path of the regular file called name in folder. Medisoft's data comes from Windows, where
// "MWPAT.ADT" and "mwpat.adt" are one file, so an exact match is tried first and then a match
// that ignores letter case. Nothing when there is no such file.
std::optional<std::string> findFileIgnoringCase(const std::string& folder, std::string_view name);

} // namespace quillory::platform
