#pragma once

#include <string>
#include <string_view>

namespace quillory::cli {

// A field of `quillory-cli log` as one TAB-separated column that is safe on a terminal. The log
// holds bytes (Windows-1252 from the practice, whatever a peer sent); they are written as they
// are, never converted, and the output is read as UTF-8. TAB, CR, LF and the backslash are
// written \t, \r, \n and \\, so that every line has as many fields as the header. Every other
// byte that would not show as a printable character is written \xHH: the C0 controls and 0x7F,
// the C1 controls both as raw bytes (0x80 to 0x9F) and in their UTF-8 form (0xC2 0x80 to
// 0xC2 0x9F, both bytes), and every byte that is not part of a well-formed UTF-8 character, such
// as a Windows-1252 letter (0xDC for U+00DC). So a peer's escape sequences cannot act on the
// administrator's terminal, nothing is shown as a replacement character, and a reader can
// restore each byte.
std::string logColumnText(std::string_view field);

} // namespace quillory::cli
