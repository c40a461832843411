/*
 * Converts between the program's byte strings and Windows' UTF-16, turns error codes into messages
 * and causes, and reads a file's identity from its handle. widePath tries strict UTF-8 first and
 * falls back to Windows-1252; programText tries Windows-1252 without best-fit and falls back to
 * UTF-8 when some character has no byte. systemMessage and fileError build on programText, so
 * error texts follow the same rule.
 */
#include "platform/win/Win32Support.h"

#include <windows.h>

namespace quillory::platform::win {

namespace {

constexpr UINT kWindows1252 = 1252;

// MultiByteToWideChar() of the whole text; false when flags make it refuse the bytes.
bool widen(UINT codePage, DWORD flags, std::string_view text, std::wstring& wide) {
    if (text.empty()) {
        wide.clear();
        return true;
    }
    const int size = int(text.size());
    // The first call, with no buffer, only measures; the second fills exactly that many
    // characters.
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(std::size_t(length));
    return ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length) == length;
}

// WideCharToMultiByte() of the whole text; lossy is set when a character had no byte.
std::string narrow(UINT codePage, std::wstring_view text, bool* lossy) {
    if (text.empty())
        return {};
    // Best-fit is turned off so that a character without its own byte counts as lost, not swapped
    // for a look-alike; for UTF-8 the flags must be 0 and the used-default pointer null.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const used = codePage == CP_UTF8 ? nullptr : &usedDefault;
    const int size = int(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, used);
    std::string bytes(std::size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr,
                              used);
    if (lossy)
        *lossy = length <= 0 || usedDefault;
    return bytes;
}

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

FileError::Cause causeOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return FileError::Cause::Missing;
    case ERROR_DIRECTORY:
        return FileError::Cause::FileInPath;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return FileError::Cause::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
        return FileError::Cause::NoSpace;
    default:
        return FileError::Cause::Other;
    }
}

// FILETIME counts 100 ns since 1601; FileIdentity counts ns since 1970.
std::int64_t nanosecondsSince1970(LARGE_INTEGER time) {
    // The seconds from the one start to the other, 11,644,473,600, in 100 ns steps.
    constexpr std::int64_t k1601To1970 = 116'444'736'000'000'000;
    return (time.QuadPart - k1601To1970) * 100;
}

} // namespace

std::wstring widePath(std::string_view path) {
    std::wstring wide;
    if (!widen(CP_UTF8, MB_ERR_INVALID_CHARS, path, wide))
        widen(kWindows1252, 0, path, wide);
    return wide;
}

std::string utf8Of(std::wstring_view text) {
    return narrow(CP_UTF8, text, nullptr);
}

std::string programText(std::wstring_view text) {
    bool lossy = false;
    std::string bytes = narrow(kWindows1252, text, &lossy);
    return lossy ? utf8Of(text) : bytes;
}

std::string systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer)
        return "Windows error " + std::to_string(code);
    std::wstring_view text(buffer, length);
    // Strips the line break and full stop the system puts at the end: "Access is denied.\r\n"
    // becomes "Access is denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.remove_suffix(1);
    std::string message = programText(text);
    ::LocalFree(buffer);
    return message;
}

bool readIdentity(void* handle, std::optional<FileIdentity>& identity) {
    identity.reset();
    ::SetLastError(NO_ERROR);
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) // a device, a pipe, or no answer
        return type != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return false;
    // A folder succeeds with no identity.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    FileIdentity& found = identity.emplace();
    found.device = info.dwVolumeSerialNumber;
    // The volume serial and the 64-bit file index together name the file, as a device and inode
    // pair would.
    found.inode = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    found.size = std::int64_t(std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    found.modifiedNs = nanosecondsSince1970(times.LastWriteTime);
    found.changedNs = nanosecondsSince1970(times.ChangeTime);
    return true;
}

FileError fileError(const std::string& message, const std::string& step, unsigned long code) {
    const std::string reason = systemMessage(code);
    return FileError(message + ": " + reason, step, reason, causeOf(code));
}

} // namespace quillory::platform::win
