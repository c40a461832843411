#include "app/TrayToolTip.h"

namespace quillory {

namespace {

std::string cycleLine(const std::optional<LastCycle>& cycle) {
    if (!cycle)
        return "Last cycle: none yet";
    std::string line = "Last cycle " + cycle->started + ": written " +
                       std::to_string(cycle->written) + ", unchanged " +
                       std::to_string(cycle->unchanged) + ", failed " +
                       std::to_string(cycle->failed);
    if (!cycle->ok)
        line += " (failed)";
    else if (cycle->stopped)
        line += " (stopped)";
    return line;
}

std::string waitingLine(const WaitingResultFiles& w) {
    if (!w.readable)
        return "The result folder cannot be read";
    if (w.files == 0)
        return "No file waits in the result folder";
    return std::to_string(w.files) + (w.files == 1 ? " file waits" : " files wait") +
           " in the result folder, the oldest for " + std::to_string(w.oldestMinutes) +
           (w.oldestMinutes == 1 ? " minute" : " minutes");
}

} // namespace

std::string trayToolTip(const std::optional<LastCycle>& cycle, const WaitingResultFiles& waiting) {
    return cycleLine(cycle) + "\n" + waitingLine(waiting);
}

} // namespace quillory
