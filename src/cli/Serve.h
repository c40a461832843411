#pragma once

#include "platform/time/SystemClock.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace quillory::cli {

// Runs the channel that TransferType names until keepGoing() returns false (it is asked about
// every 100 ms) or the channel is lost. The network share needs nothing but this thread; TCP and
// Serial need a QCoreApplication and run on its thread. Says on err, one line per event with the
// local time, what it listens on, each cycle's outcome and each failure. Returns 0, or 1 when the
// channel cannot be started or was lost. whyStopped names what made keepGoing() false
// ("SIGTERM"), for the last line.
int serve(const std::string& settingsPath, std::ostream& err,
          const std::function<bool()>& keepGoing,
          const std::function<std::string()>& whyStopped = {});

// When the network share's cycles run: the first this long after the start, each further one this
// long after the one before has ended.
struct CycleSchedule {
    std::chrono::milliseconds first;
    std::chrono::milliseconds interval;
};
CycleSchedule networkCycleSchedule();

// serve() for Network, on a given schedule, with clock for the log's times and the pull dates. A
// cycle that keepGoing() stops ends its group as it does when the tray program exits, and serve
// with it.
int serveNetwork(const std::string& settingsPath, std::ostream& err,
                 const std::function<bool()>& keepGoing,
                 const std::function<std::string()>& whyStopped, CycleSchedule schedule,
                 const Clock& clock = platform::systemClock());

} // namespace quillory::cli
