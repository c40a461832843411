#pragma once

#include "startup/CheckResult.h"
#include "startup/StartupChecks.h"

#include <functional>
#include <ostream>
#include <string>

// The parts of the command-line tool that need Qt: the TCP and serial channels. A build without
// Qt links stand-ins that say, in one line, that they are missing and what to build instead.
namespace quillory::cli {

// Runs the TCP or serial channel as serve() describes it; type is TransferType.
int serveQueryChannel(const std::string& settingsPath, const std::string& type, std::ostream& err,
                      const std::function<bool()>& keepGoing,
                      const std::function<std::string()>& whyStopped);

// The channel as check finds it when it starts the channel and stops it again; warning, when not
// empty, is said once every check has passed.
struct ChannelTrial {
    startup::CheckResult result;
    std::string warning;
};
ChannelTrial tryChannel(const startup::StartupChecks& checks, const std::string& settingsPath);

} // namespace quillory::cli
