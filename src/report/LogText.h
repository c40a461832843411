#pragma once

#include <QString>
#include <string>

namespace quillory {

// A value of the transfer log as the user reads it: Windows-1252 decoded, each CR, LF or CR LF
// turned into "\n", so that every segment of an HL7 request shows on a line of its own.
QString logDisplayText(const std::string& bytes);

} // namespace quillory
