/*
 * Formats and parses the settings file's date-times. Parsing trims the text, tries the ISO form,
 * then the US workstation form, each as a regex over the whole string, and then lets LocalDateTime
 * judge the result.
 */
#include "core/Error.h"
#include "core/Trim.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <regex>

namespace quillory {
namespace {

int number(const std::ssub_match& match) {
    // An optional group that took no part, such as absent seconds or an absent time, reads as 0.
    return match.matched ? std::stoi(match.str()) : 0;
}

// "yyyy-mm-dd" with an optional "hh:nn[:ss]".
std::optional<LocalDateTime> parseIso(const std::string& text) {
    static const std::regex pattern(
        R"((\d{4})-(\d{1,2})-(\d{1,2})(?:[ \t]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?)");
    std::smatch m;
    // regex_match needs the whole text to match, so "2011-10-18x" is rejected.
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    return LocalDateTime{number(m[1]), number(m[2]), number(m[3]),
                         number(m[4]), number(m[5]), number(m[6])};
}

// The US workstation form "m/d/yyyy" with an optional "h:nn[:ss]" and AM/PM.
std::optional<LocalDateTime> parseUs(const std::string& text) {
    static const std::regex pattern(
        R"((\d{1,2})/(\d{1,2})/(\d{4})(?:[ \t]+(\d{1,2}):(\d{2})(?::(\d{2}))?(?:[ \t]*([AaPp])[Mm])?)?)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    int hour = number(m[4]);
    // With AM/PM the hour must be 1 to 12. 12 AM gives 0, 12 PM gives 12, and 3 PM gives 15.
    // Without a suffix the hour is kept as written, on a 24-hour clock.
    if (m[7].matched) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool pm = m[7].str() == "P" || m[7].str() == "p";
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // The US groups run month, day, year, so they are put back into year, month, day order here.
    return LocalDateTime{number(m[3]), number(m[1]), number(m[2]),
                         hour,         number(m[5]), number(m[6])};
}

} // namespace

std::string formatSettingsDateTime(LocalDateTime value) {
    // Milliseconds are cleared before the check, so two values that differ only in milliseconds
    // format the same.
    value.msec = 0;
    // Years 1 to 9999 keep the date at exactly four digits under %04d.
    if (!value.isValid() || value.year < 1 || value.year > 9999)
        throw Error("Cannot store an invalid date and time in the settings file.");
    if (!value.isMidnight())
        return value.toSqlText();
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", value.year, value.month, value.day);
    return date;
}

std::optional<LocalDateTime> parseSettingsDateTime(std::string_view text) {
    const std::string clean(trimmed(text, kSpaceAndTab));
    std::optional<LocalDateTime> value = parseIso(clean);
    if (!value)
        value = parseUs(clean);
    // The patterns check only digit counts, so the date itself is left to isValid. Year 0 is
    // refused as well.
    if (!value || !value->isValid() || value->year < 1)
        return std::nullopt;
    return value;
}

} // namespace quillory
