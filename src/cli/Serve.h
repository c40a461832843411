#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace quillory::cli {

// Runs the channel that TransferType names, through the channel host, until keepGoing() returns
// false (it is asked about every 100 ms) or the channel is lost. Needs a QCoreApplication and
// runs on its thread. Says on err, one line per event with the local time, what it listens on,
// each cycle's outcome and each failure. Returns 0, or 1 when the channel cannot be started or
// was lost. whyStopped names what made keepGoing() false ("SIGTERM"), for the last line.
int serve(const std::string& settingsPath, std::ostream& err,
          const std::function<bool()>& keepGoing,
          const std::function<std::string()>& whyStopped = {});

} // namespace quillory::cli
