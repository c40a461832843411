#pragma once

#include "app/CycleFault.h"
#include "channels/LastCycleFile.h"
#include "channels/WaitingResultFiles.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quillory {

// The notification area keeps 127 characters of a tooltip; a line that would not fit is left out.
inline constexpr std::size_t kToolTipLimit = 127;

// The tray icon's tooltip: the program's title, then on a Network set-up the last cycle (its
// time, what it sent, or why it failed) and the files waiting in the result folder. today is
// "yyyy-mm-dd": a cycle of today shows its time only.
std::string trayToolTip(const std::optional<LastCycle>& cycle, CycleFault fault,
                        const WaitingResultFiles& waiting, const std::string& today);

} // namespace quillory
