/*
 * Opens an existing file for reading on Windows and keeps the handle as an integer. The UTF-8 path
 * is widened first, and the handle is closed on destruction only when opening succeeded.
 */
#include "support/ReaderHandle.h"

#include <windows.h>

#include <string_view>

namespace quillory::test {

namespace {

// The first call, with no buffer, returns the wide length; the second fills a string of exactly
// that size.
std::wstring wide(std::string_view utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

} // namespace

// Sharing both read and write lets the file open while another handle has it open for writing. A
// failed open stores INVALID_HANDLE_VALUE, which isOpen tests.
ReaderHandle::ReaderHandle(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

ReaderHandle::~ReaderHandle() {
    if (isOpen())
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ReaderHandle::isOpen() const {
    return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE;
}

} // namespace quillory::test
