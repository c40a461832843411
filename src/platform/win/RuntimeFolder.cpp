/*
 * On Windows, providing the runtime folder takes no step at all.
 */
#include "platform/RuntimeFolder.h"

namespace quillory::platform {

void provideRuntimeFolder() {}

} // namespace quillory::platform
