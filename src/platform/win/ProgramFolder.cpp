/*
 * The folder that holds the running program's file, as UTF-8; empty when the system cannot name
 * the file or its path has no separator.
 */
#include "platform/ProgramFolder.h"
#include "platform/win/Win32Support.h"

#include <windows.h>

namespace quillory::platform {

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // Only a length below the buffer's size is the whole name.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut off: try a longer buffer
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : win::utf8Of(path.substr(0, separator));
}

} // namespace quillory::platform
