#pragma once

#include "platform/File.h"

#include <string>
#include <sys/stat.h>

namespace quillory::platform {

// "<message>: <the system's text for error>", with the cause that error stands for.
FileError fileError(const std::string& message, const std::string& step, int error);

FileIdentity identityOf(const struct stat& info);

} // namespace quillory::platform
