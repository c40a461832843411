#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

// Medisoft stores its texts as Windows-1252 bytes. This gives the same characters as UTF-8, or
// nothing when a byte is one of the five that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D), since no name on a Windows share could then stand for it.
std::optional<std::string> windows1252ToUtf8(std::string_view bytes);

// The same for showing a text to the user, who must still see that a byte was there: each
// undefined byte becomes U+FFFD, the replacement character.
std::string windows1252ToUtf8ForDisplay(std::string_view bytes);

// UTF-8 text with the letter case of every character Windows-1252 has folded to small letters,
// as Unicode's simple case folding does (so U+00B5 "micro" becomes U+03BC "mu"). Other characters
// and bytes that are no UTF-8 stay as they are: two names from windows1252ToUtf8() that a Windows
// share would take for one file give the same text.
std::string caseFoldedUtf8(std::string_view utf8);

} // namespace quillory
