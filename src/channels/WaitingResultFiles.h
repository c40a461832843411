#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillory {

class SettingsFile;

// The .HL7 files in the result folder that the laboratory's software has not taken yet.
struct WaitingResultFiles {
    std::string folder;
    std::size_t files = 0;
    std::size_t staleFiles = 0;   // those that have waited longer than the limit
    long long oldestMinutes = -1; // -1 when none wait
    bool readable = true;         // false when the folder cannot be listed
};

// The writers' temporary files (dot names) do not count. staleMinutes is the limit.
WaitingResultFiles waitingResultFiles(const std::string& folder, long long staleMinutes);

// The result folder of a Network set-up (NetworkResult), with StaleResultMinutes as the limit
// (30 when it is not a number: check reports that); nothing for the other channels.
std::optional<WaitingResultFiles> waitingResultFilesOf(const std::string& settingsPath);

// StaleResultMinutes: nothing when it is not a number of minutes above 0; staleMinutesError()
// says so.
std::optional<long long> staleResultMinutes(const SettingsFile& settings);
std::string staleMinutesError(const SettingsFile& settings);

// "N files have waited in FOLDER for M minutes: ..." for the stale ones; M is the oldest's wait.
std::string staleFilesNotice(const WaitingResultFiles& waiting);

// Tells of stale files once, and not again until the folder has been empty: the tray's notice
// and serve's line would otherwise repeat every cycle while the laboratory is down.
class StaleFilesNotifier {
public:
    std::optional<std::string> check(const WaitingResultFiles& waiting);

private:
    bool shown_ = false;
};

} // namespace quillory
