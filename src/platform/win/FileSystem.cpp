#include "platform/FileSystem.h"

#include "platform/win/Win32Support.h"

#include <chrono>
#include <cstring>
#include <windows.h>

namespace quillory::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FileRenameInfoEx of the Windows SDK; MinGW-w64 hides the name behind a version test that no
// _WIN32_WINNT passes.
constexpr auto kFileRenameInfoEx = FILE_INFO_BY_HANDLE_CLASS(22);

// A handle for looking at a file or folder (FILE_FLAG_BACKUP_SEMANTICS opens folders too).
class Handle {
public:
    Handle(const std::string& path, DWORD access, DWORD flags = 0)
        : handle_(::CreateFileW(win::widePath(path).c_str(), access, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr)) {}
    ~Handle() {
        if (ok())
            ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(win::widePath(path).c_str());
}

bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

FileKind kindOf(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FileKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
}

// GetFinalPathNameByHandleW() names the file "\\?\C:\..." or "\\?\UNC\server\...".
std::wstring withoutLongPathPrefix(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\"))
        return path.substr(4);
    return path;
}

} // namespace

namespace win {

// The rename of POSIX semantics replaces a file that is still open, as rename(2) does, where
// MoveFileExW() fails; NTFS has it since Windows 10 1709.
bool renameOverOpenFile(const std::string& from, const std::string& to) {
    const Handle file(from, DELETE | SYNCHRONIZE);
    if (!file.ok())
        return false;
    const std::wstring target = widePath(to);
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::string buffer(sizeof(FILE_RENAME_INFO) + nameBytes, '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    return ::SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info, DWORD(buffer.size()));
}

unsigned long renameOnce(const std::string& from, const std::string& to) {
    if (::MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return NO_ERROR;
    const DWORD code = ::GetLastError();
    return isInUse(code) && renameOverOpenFile(from, to) ? NO_ERROR : code;
}

bool isInUse(unsigned long code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

[[noreturn]] void failRename(const std::string& from, const std::string& to, unsigned long code) {
    throw fileError("Cannot rename " + from + " to " + to, "cannot rename", code);
}

} // namespace win

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

FileKind fileKind(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (!isLink(attributes))
        return kindOf(attributes);
    const Handle target(path, FILE_READ_ATTRIBUTES);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!target.ok() || !::GetFileInformationByHandle(target.get(), &info))
        return FileKind::Missing; // a link to nothing
    return kindOf(info.dwFileAttributes);
}

std::optional<FileIdentity> regularFileIdentity(const std::string& path, Links links) {
    if (links == Links::DoNotFollow && isLink(attributesOf(path)))
        return std::nullopt;
    const Handle file(path, FILE_READ_ATTRIBUTES);
    std::optional<FileIdentity> identity;
    if (!file.ok() || !win::readIdentity(file.get(), identity))
        return std::nullopt;
    return identity;
}

std::optional<FileIdentity> folderIdentity(const std::string& path) {
    const Handle folder(path, FILE_READ_ATTRIBUTES);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder.ok() || !::GetFileInformationByHandle(folder.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return identity;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = folder.empty() ? "." : folder;
    if (!isPathSeparator(pattern.back()))
        pattern += '\\';
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        ::FindFirstFileExW(win::widePath(pattern + "*").c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(win::utf8Of(name));
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

bool removeFile(const std::string& path) noexcept {
    if (::DeleteFileW(win::widePath(path).c_str()))
        return true;
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

bool mayRead(const std::string& path) {
    return Handle(path, GENERIC_READ).ok();
}

bool mayWriteOrCreate(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Only a link is resolved, so a plain path keeps its spelling.
std::string resolvedPath(const std::string& path) {
    if (!isLink(attributesOf(path)))
        return path;
    const Handle file(path, FILE_READ_ATTRIBUTES);
    if (!file.ok())
        return path;
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(file.get(), resolved.data(), DWORD(resolved.size()), 0);
        if (length == 0)
            return path;
        if (length < resolved.size()) {
            resolved.resize(length);
            return win::utf8Of(withoutLongPathPrefix(resolved));
        }
        resolved.resize(length);
    }
}

// A reader holds a small file open for a moment at a time, so the gap between two reads comes
// soon; the first attempts only yield, and later ones wait a millisecond.
void renameReplacing(const std::string& from, const std::string& to) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int attempt = 0;; ++attempt) {
        const DWORD code = win::renameOnce(from, to);
        if (code == NO_ERROR)
            return;
        if (!win::isInUse(code) || std::chrono::steady_clock::now() >= end)
            win::failRename(from, to, code);
        ::Sleep(attempt < 100 ? 0 : 1);
    }
}

void renameAsNew(const std::string& from, const std::string& to) {
    const bool moved = ::MoveFileExW(win::widePath(from).c_str(), win::widePath(to).c_str(),
                                     MOVEFILE_WRITE_THROUGH);
    const DWORD code = ::GetLastError();
    removeFile(from);
    if (!moved && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS))
        throw FileError(to + " already exists", "cannot create", {}, FileError::Cause::Exists);
    if (!moved)
        throw win::fileError("Cannot create " + to, "cannot create", code);
}

// Windows has no call that flushes a folder's entries. NTFS journals them, and the renames here
// pass MOVEFILE_WRITE_THROUGH, which returns only once the rename is on disk.
void syncFolder(const std::string&) {}

void syncFolderOf(const std::string&) noexcept {}

// Only a volume handle can flush a whole volume, and opening one takes administrator rights.
void syncFileSystem(const std::string&) {}

bool syncFileSystemCoversClosedFiles() {
    return false;
}

} // namespace quillory::platform
