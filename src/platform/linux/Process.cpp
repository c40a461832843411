/*
 * Process id and serial-port device paths on Linux.
 */
#include "platform/Process.h"

#include <unistd.h>

namespace quillory::platform {

std::uint64_t currentProcessId() {
    return std::uint64_t(::getpid());
}

std::string serialDevicePath(std::string_view commPort) {
    // An absolute name is kept, "ttyS0" becomes "/dev/ttyS0", and an empty name stays empty.
    if (commPort.empty() || commPort.front() == '/')
        return std::string(commPort);
    return "/dev/" + std::string(commPort);
}

} // namespace quillory::platform
