#include "platform/time/LocalTimeZone.h"

namespace quillory::platform {

// Windows reads the zone once per process and keeps it; there is nothing to pin.
void pinLocalTimeZone() {}

} // namespace quillory::platform
