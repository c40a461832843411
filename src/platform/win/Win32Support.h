#pragma once

#include "platform/File.h"

#include <optional>
#include <string>
#include <string_view>

// Helpers of the Windows implementations; nothing outside platform/win/ includes this.
namespace quillory::platform::win {

// The path as the wide (UTF-16) string that the system's calls take. Paths are UTF-8 inside the
// program, but Medisoft's tables and the registry give Windows-1252 bytes, and paths are built of
// those too, so bytes that are not UTF-8 are read as Windows-1252.
std::wstring widePath(std::string_view path);

// A name the system gave (a folder entry, a resolved path) as UTF-8, the program's paths.
std::string utf8Of(std::wstring_view text);

// A text the system gave (a registry value, a message) as the program keeps its texts:
// Windows-1252 when each character has a byte there, otherwise UTF-8, so that a path still
// opens by it.
std::string programText(std::wstring_view text);

// The system's text for an error code of GetLastError(), without its closing full stop.
std::string systemMessage(unsigned long code);

// The identity of the file open as handle (a HANDLE); identity stays empty when it is not a
// regular file. False when the system cannot tell; GetLastError() says why.
bool readIdentity(void* handle, std::optional<FileIdentity>& identity);

// "<message>: <the system's text for code>", with the cause that code stands for.
FileError fileError(const std::string& message, const std::string& step, unsigned long code);

// One attempt to give the file at from the name to, replacing what is there: MoveFileExW(), then
// a POSIX-semantics rename when the file there is in use. NO_ERROR, or the error of MoveFileExW().
unsigned long renameOnce(const std::string& from, const std::string& to);
// Whether a rename failed because the file it would replace is open (Windows, not POSIX).
bool isInUse(unsigned long code);
// Throws FileError "Cannot rename <from> to <to>: <reason>".
[[noreturn]] void failRename(const std::string& from, const std::string& to, unsigned long code);

} // namespace quillory::platform::win
