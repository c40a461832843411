#include "platform/InstanceSlots.h"

#include "core/Error.h"
#include "platform/win/Win32Support.h"

#include <algorithm>
#include <windows.h>

namespace quillory::platform {

namespace {

// The program file as Windows names it, links followed and letter case as on disk, so that every
// spelling of its path gives one name; as spelled, made absolute, when it cannot be opened.
std::wstring finalPath(const std::string& programPath) {
    const std::wstring path = win::widePath(programPath);
    std::wstring final(MAX_PATH, L'\0');
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD length = 0;
    if (file != INVALID_HANDLE_VALUE) {
        length = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), 0);
        if (length >= final.size()) {
            final.resize(length);
            length = ::GetFinalPathNameByHandleW(file, final.data(), DWORD(final.size()), 0);
        }
        ::CloseHandle(file);
    }
    if (length == 0 || length >= final.size()) {
        length = ::GetFullPathNameW(path.c_str(), DWORD(final.size()), final.data(), nullptr);
        if (length >= final.size()) {
            final.resize(length);
            length = ::GetFullPathNameW(path.c_str(), DWORD(final.size()), final.data(), nullptr);
        }
        if (length == 0 || length >= final.size())
            return path;
    }
    final.resize(length);
    if (final.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + final.substr(8);
    if (final.starts_with(L"\\\\?\\"))
        return final.substr(4);
    return final;
}

// Object names may not hold a backslash; blanks go too, as the name of the program's old guard
// lost them.
std::string objectName(const std::string& programPath) {
    std::wstring name = finalPath(programPath);
    std::erase_if(name, [](wchar_t c) { return c == L'\\' || c == L' '; });
    return win::utf8Of(name);
}

class MutexSlot final : public InstanceSlots::Slot {
public:
    explicit MutexSlot(HANDLE mutex) : mutex_(mutex) {}
    ~MutexSlot() override { ::CloseHandle(mutex_); }
    MutexSlot(const MutexSlot&) = delete;
    MutexSlot& operator=(const MutexSlot&) = delete;

private:
    HANDLE mutex_;
};

} // namespace

InstanceSlots::InstanceSlots(const std::string& programPath, const std::string&)
    : name_(objectName(programPath)) {}

// Creating a named object is atomic: of copies started at the same moment only one makes it, and
// the others open the one made. Whoever made it holds the place until its handle closes, which
// the system does when the process dies. The mutex is never taken; only its being there counts.
std::unique_ptr<InstanceSlots::Slot> InstanceSlots::tryClaim(unsigned slot) const {
    const std::string name = name_ + "." + std::to_string(slot);
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win::widePath(name).c_str());
    const DWORD code = ::GetLastError();
    if (mutex && code != ERROR_ALREADY_EXISTS)
        return std::make_unique<MutexSlot>(mutex);
    if (mutex) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    // Made by a process of higher rights, which this one may not open.
    if (code == ERROR_ACCESS_DENIED)
        return nullptr;
    throw Error("Cannot make the instance lock " + name + ": " + win::systemMessage(code));
}

std::string InstanceSlots::socketName(unsigned slot) const {
    return shortName() + "." + std::to_string(slot);
}

} // namespace quillory::platform
