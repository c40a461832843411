#pragma once

#include <string>

namespace quillory::platform {

// A folder private to this user for locks and local sockets that live only while a process
// runs: $XDG_RUNTIME_DIR, or else /tmp/quillory-<uid>, created with access for this user only.
// Throws quillory::Error when the fallback folder cannot be made or belongs to someone else.
std::string runtimeFolder();

} // namespace quillory::platform
