/*
 * Builds the tray tooltip text: the title, then a line on the last cycle, then a line on the
 * result folder. The folder line is dropped when it would push the text past kToolTipLimit, or
 * when the cycle line already reports a missing result folder.
 */
#include "app/TrayToolTip.h"

#include "startup/StartupTexts.h"

namespace quillory {

namespace {

// "yyyy-mm-dd hh:nn:ss" without the seconds, and without the day when it is today.
std::string timeOf(const std::string& started, const std::string& today) {
    // A start shorter than 16 characters is kept whole, because the size check below then fails.
    const std::string minutes = started.substr(0, 16);
    // For a cycle from today, only "hh:nn" is kept, taken from offset 11.
    if (minutes.size() == 16 && started.compare(0, 10, today) == 0)
        return minutes.substr(11);
    return minutes;
}

std::string counts(const LastCycle& c) {
    std::string text =
        std::to_string(c.written) + " sent, " + std::to_string(c.unchanged) + " unchanged";
    if (c.failed > 0)
        text += ", " + std::to_string(c.failed) + " not sent";
    return text;
}

std::string cycleLine(const std::optional<LastCycle>& cycle, CycleFault fault,
                      const std::string& today) {
    if (!cycle)
        return "No cycle has run yet";
    const std::string when = "Last cycle " + timeOf(cycle->started, today);
    if (!cycle->ok)
        return when +
               " failed: " + cycleFaultWords(fault == CycleFault::None ? CycleFault::Other : fault);
    if (cycle->stopped)
        return when + " was stopped: " + counts(*cycle);
    return when + ": " + counts(*cycle);
}

std::string waitingLine(const WaitingResultFiles& w) {
    if (!w.readable)
        return "Result folder cannot be read";
    if (w.files == 0)
        return "Files waiting: none";
    const std::string minutes = std::to_string(w.oldestMinutes) + " min";
    if (w.files == 1)
        return "Files waiting: 1, for " + minutes;
    return "Files waiting: " + std::to_string(w.files) + ", oldest " + minutes;
}

} // namespace

std::string trayToolTip(const std::optional<LastCycle>& cycle, CycleFault fault,
                        const WaitingResultFiles& waiting, const std::string& today) {
    std::string tip = std::string(startup::kTitle) + "\n" + cycleLine(cycle, fault, today);
    // Only when the failed cycle's fault is a missing result folder is the folder line left out.
    if (fault == CycleFault::ResultFolderMissing && cycle && !cycle->ok)
        return tip; // the line above says it
    const std::string more = waitingLine(waiting);
    // The 1 counts the newline. For example, a 100-character tip with a 30-character line makes
    // 131, which is over 127, so the line is dropped.
    if (tip.size() + 1 + more.size() <= kToolTipLimit)
        tip += "\n" + more;
    return tip;
}

} // namespace quillory
