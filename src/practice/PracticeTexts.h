#pragma once

#include <string>
#include <string_view>

namespace quillory::texts {

inline constexpr const char* invalidDataPath =
    "The Practice is either missing files, or the data path for this practice is not valid on "
    "the Practice Management System!";

// Ends the chart selection when Exit or a signal stopped it; the cycle never stores a new last
// pull date after it.
inline constexpr const char* selectionStopped = "The chart selection was stopped.";

// The open tables are another practice's than the one the settings now name; the next piece of
// work opens the new one.
inline std::string dataPathChanged(std::string_view open, std::string_view now) {
    std::string text = "DataPath changed from ";
    text.append(open).append(" to ").append(now).append(" while the practice was read");
    return text;
}

inline std::string chartNotFound(std::string_view requested) {
    std::string text = "Chart Number \"";
    text.append(requested);
    text.append("\" Not Found!");
    return text;
}

} // namespace quillory::texts
