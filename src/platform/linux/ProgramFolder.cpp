/*
 * Finds the folder of the running executable through the /proc/self/exe link, or returns an empty
 * string when the link cannot be read.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace quillory::platform {

std::string programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace quillory::platform
