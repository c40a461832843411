#include "platform/registry/Registry.h"

#include "platform/win/Win32Support.h"

#include <windows.h>

namespace quillory::platform {
namespace {

class OpenKey {
public:
    // Medisoft and the installer are 32-bit programs, whose local-machine keys Windows keeps in
    // the 32-bit view (WOW6432Node); the 32-bit view is read, as they see it. Opened for
    // reading only: a missing key is never created.
    OpenKey(HKEY root, std::string_view path) {
        if (::RegOpenKeyExW(root, win::widePath(path).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                            &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_)
            ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The value's characters; the stored string need not end in a null character, or may end in
// several. The value may grow between two calls, so a call that finds it grown is repeated.
std::optional<std::wstring> queryString(HKEY key, const std::wstring& name, DWORD& type) {
    DWORD bytes = 512;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD room = DWORD(value.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE*>(value.data()), &room);
        if (status == ERROR_MORE_DATA) {
            bytes = room;
            continue;
        }
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        value.resize(room / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
        return value;
    }
    return std::nullopt;
}

// "%SystemDrive%\MediSoft" as the user's environment has it.
std::wstring expanded(const std::wstring& value) {
    std::wstring result(value.size() + 1, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length =
            ::ExpandEnvironmentStringsW(value.c_str(), result.data(), DWORD(result.size()));
        if (length == 0)
            return value;
        if (length <= result.size()) {
            result.resize(length - 1); // the count takes in the null character
            return result;
        }
        result.assign(length, L'\0');
    }
    return value;
}

} // namespace

std::string Registry::filePath(Hive hive) {
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string Registry::whereRead(Hive hive) const {
    return file(hive);
}

std::optional<std::string> Registry::readString(Hive hive, std::string_view keyPath,
                                                std::string_view valueName) const {
    const OpenKey key(hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, keyPath);
    if (!key.get())
        return std::nullopt;
    DWORD type = REG_NONE;
    const std::optional<std::wstring> value =
        queryString(key.get(), win::widePath(valueName), type);
    if (!value)
        return std::nullopt;
    return win::programText(type == REG_EXPAND_SZ ? expanded(*value) : *value);
}

} // namespace quillory::platform
