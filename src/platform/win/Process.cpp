#include "platform/Process.h"

#include <windows.h>

namespace quillory::platform {

std::uint64_t currentProcessId() {
    return ::GetCurrentProcessId();
}

// COM10 and above open only under the device namespace's name; the lower ones open under it too.
std::string serialDevicePath(std::string_view commPort) {
    if (commPort.empty() || commPort.starts_with("\\\\"))
        return std::string(commPort);
    return "\\\\.\\" + std::string(commPort);
}

} // namespace quillory::platform
