#include "cli/LogColumn.h"

namespace quillory::cli {

namespace {

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// U+0080 to U+009F in UTF-8: terminals that read UTF-8 obey these C1 controls as they obey ESC.
bool isC1Control(std::string_view field, std::size_t i) {
    const auto lead = static_cast<unsigned char>(field[i]);
    if (lead != 0xC2 || i + 1 >= field.size())
        return false;
    const auto tail = static_cast<unsigned char>(field[i + 1]);
    return tail >= 0x80 && tail <= 0x9F;
}

} // namespace

std::string logColumnText(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        switch (field[i]) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                appendHex(out, byte);
            } else if (isC1Control(field, i)) {
                appendHex(out, byte);
                appendHex(out, static_cast<unsigned char>(field[++i]));
            } else {
                out += field[i];
            }
        }
    }
    return out;
}

} // namespace quillory::cli
