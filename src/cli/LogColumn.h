#pragma once

#include <string>
#include <string_view>

namespace quillory::cli {

// A field of `quillory-cli log` as one TAB-separated column that is safe on a terminal. TAB, CR,
// LF and the backslash are written \t, \r, \n and \\, so that every line has as many fields as the
// header; every other control byte (0x00 to 0x1F, 0x7F, and the C1 controls in their UTF-8 form,
// 0xC2 0x80 to 0xC2 0x9F) as \xHH, so that a peer's escape sequences cannot act on the
// administrator's terminal. A reader can restore each byte. Other bytes, the practice's
// Windows-1252 text included, are written as they are.
std::string logColumnText(std::string_view field);

} // namespace quillory::cli
