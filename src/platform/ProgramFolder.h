#pragma once

#include <string>

namespace quillory::platform {

// The folder of the running program's file, without a separator at its end; empty when the
// system cannot say. Settings, tables and Version.txt are found beside the program by default.
std::string programFolder();

} // namespace quillory::platform
