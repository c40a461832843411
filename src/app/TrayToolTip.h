#pragma once

#include "channels/LastCycleFile.h"
#include "channels/WaitingResultFiles.h"

#include <optional>
#include <string>

namespace quillory {

// The tray icon's tooltip on a Network set-up, what `quillory-cli status` says first: the last
// cycle on one line, the files waiting in the result folder on the other.
std::string trayToolTip(const std::optional<LastCycle>& cycle, const WaitingResultFiles& waiting);

} // namespace quillory
