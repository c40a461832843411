#pragma once

namespace quillory::platform {

// Qt keeps its local sockets in the user's runtime folder and warns on stderr when the system
// names none (root, cron, a service's user). Names a private folder of ours instead, before the
// application object is made. Nothing to do on Windows.
void provideRuntimeFolder();

} // namespace quillory::platform
