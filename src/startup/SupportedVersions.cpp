/*
 * Reads the list of supported versions from a text file and checks a version against it. load()
 * reads the whole file and hands its bytes to the constructor, which splits them into lines.
 * supports() then compares a version with each line, ignoring letter case.
 */
#include "startup/SupportedVersions.h"

#include "core/AsciiCase.h"
#include "platform/files/WholeFile.h"

#include <algorithm>

namespace quillory::startup {

std::optional<SupportedVersions> SupportedVersions::load(const std::string& path) {
    const platform::WholeFileRead file = platform::readWholeFile(path);
    // A file that is missing or unreadable gives nothing, so the caller can tell it apart from an
    // empty list.
    if (file.status != platform::WholeFileRead::Status::Read)
        return std::nullopt;
    return SupportedVersions(file.bytes);
}

// Lines end in LF, CR LF or CR: the file is often written on Windows.
SupportedVersions::SupportedVersions(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // A CR LF pair ends one line, but LF followed by CR ends two. For example, "a\r\nb\n"
        // gives "a" and "b", and "a\n\nb" gives "a", "", "b". A final line break adds no empty
        // last line.
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines_.emplace_back(text.substr(start, stop - start));
        start = stop;
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
}

bool SupportedVersions::supports(std::string_view version) const {
    const auto same = [version](const std::string& line) {
        return ascii::equalsIgnoringCase(line, version);
    };
    // An empty list supports no version.
    return std::any_of(lines_.begin(), lines_.end(), same);
}

} // namespace quillory::startup
