#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

inline constexpr const char* firstRunFileName = "CPLMPL.HL7";

// The result file of a chart: the chart number without blanks and control characters at both
// ends, decoded from Windows-1252 into UTF-8 (the name the laboratory sees on a Windows share),
// followed by ".HL7". Nothing when that is not a plain file name on Linux and Windows alike (a
// path separator, a control byte or one of <>:"|?* inside, a dot or blank at the end ("." and
// ".." among them), a device name such as CON, LPT1 or AUX.1, a byte Windows-1252 leaves
// undefined, or nothing left), so that no file lands outside the result folder and two chart
// numbers never decode to one name.
std::optional<std::string> resultFileName(std::string_view chart);

// Windows shares ignore letter case, so two names that differ only in case are one file there.
// Names with equal keys are the same file.
std::string sameFileKey(std::string_view utf8Name);

// Messages of one chart differ in their MSH segment at every build (time stamp, control ID), so
// they are compared after their first carriage return (whole when there is none).
bool sameMessageAfterHeader(std::string_view a, std::string_view b);

// Whether every message in a result file's content is chart's, by its patient ID (PID-3), so that
// replacing the file loses no other patient; true for an empty file.
bool holdsOnlyMessagesOf(std::string_view content, std::string_view chart);

} // namespace quillory
