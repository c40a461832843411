#pragma once

#include <string>

namespace quillory::platform {

// A folder private to this user for locks and local sockets that live only while a process
// runs: $XDG_RUNTIME_DIR, or else privateFolder("/tmp/quillory-<uid>").
std::string runtimeFolder();

// path, created with access for this user only when missing. Throws quillory::Error when it
// cannot be made, or when what is there is not a folder of this user's closed to others (in a
// shared folder such as /tmp, another user could have planted a folder or a link of that name).
std::string privateFolder(const std::string& path);

} // namespace quillory::platform
