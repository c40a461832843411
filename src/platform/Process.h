#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillory::platform {

// This process's number, which tells apart the temporary files of programs on the same folder.
std::uint64_t currentProcessId();

// The device that a CommPort setting names: a listed port name ("ttyS0", "COM3") as the system
// opens it, an absolute device path as it stands; empty for an empty setting.
std::string serialDevicePath(std::string_view commPort);

} // namespace quillory::platform
