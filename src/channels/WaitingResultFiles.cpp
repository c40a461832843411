/*
 * Counts the .HL7 files waiting in a result folder and how long the oldest has waited, reads the
 * stale limit from the settings, and turns the counts into a notice. waitingResultFilesOf reads
 * the settings and passes the limit to waitingResultFiles. staleResultMinutes checks that limit.
 * StaleFilesNotifier keeps one flag across calls, so its notice appears once per spell of stale
 * files.
 */
#include "channels/WaitingResultFiles.h"

#include "core/AsciiCase.h"
#include "platform/FileSystem.h"
#include "settings/Options.h"

#include <chrono>
#include <filesystem>

namespace quillory {

WaitingResultFiles waitingResultFiles(const std::string& folder, long long staleMinutes) {
    WaitingResultFiles waiting;
    waiting.folder = folder;
    // An unusable folder returns with readable false, files 0 and oldestMinutes -1, which
    // StaleFilesNotifier treats as neither empty nor stale.
    if (platform::fileKind(folder) != platform::FileKind::Folder || !platform::mayRead(folder)) {
        waiting.readable = false;
        return waiting;
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& name : platform::folderEntries(folder)) {
        // The length test comes first so that substr never gets a position past the name's end;
        // "a.HL7" and "b.hl7" both count.
        if (name.starts_with(".") || name.size() < 4 ||
            !ascii::equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".hl7"))
            continue;
        std::error_code error;
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        const auto written = std::filesystem::last_write_time(path, error);
        if (error)
            continue; // picked up between the listing and now
        ++waiting.files;
        // duration_cast truncates, and a write time in the future becomes 0. With a limit of 30, a
        // file written 30 minutes 59 seconds ago gives 30 and is not stale; at 31 minutes it is.
        const long long minutes = std::max(
            0LL,
            (long long)std::chrono::duration_cast<std::chrono::minutes>(now - written).count());
        if (minutes > staleMinutes)
            ++waiting.staleFiles;
        waiting.oldestMinutes = std::max(waiting.oldestMinutes, minutes);
    }
    return waiting;
}

std::optional<WaitingResultFiles> waitingResultFilesOf(const std::string& settingsPath) {
    const SettingsFile settings(settingsPath);
    if (parseTransferType(readOption(settings, option::transferType)) != TransferType::Network)
        return std::nullopt;
    return waitingResultFiles(readOption(settings, option::networkResult),
                              staleResultMinutes(settings).value_or(30));
}

std::optional<long long> staleResultMinutes(const SettingsFile& settings) {
    try {
        std::size_t used = 0;
        const std::string text = readOption(settings, option::staleResultMinutes);
        const long long value = std::stoll(text, &used);
        // used == text.size() rejects trailing text such as "30m"; stoll throws when there are no
        // digits or the value is out of range, which ends in nullopt.
        if (value > 0 && used == text.size())
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string staleMinutesError(const SettingsFile& settings) {
    return std::string(option::staleResultMinutes.name) + " is \"" +
           readOption(settings, option::staleResultMinutes) +
           "\"; it must be a number of minutes above 0";
}

std::string staleFilesNotice(const WaitingResultFiles& waiting) {
    return std::to_string(waiting.staleFiles) +
           (waiting.staleFiles == 1 ? " file has" : " files have") + " waited in " +
           waiting.folder + " for " + std::to_string(waiting.oldestMinutes) +
           " minutes: the laboratory's software may have stopped";
}

std::optional<std::string> StaleFilesNotifier::check(const WaitingResultFiles& waiting) {
    // Only a listed, empty folder rearms the notice; an unreadable one leaves shown_ as it was.
    if (waiting.readable && waiting.files == 0)
        shown_ = false;
    if (shown_ || waiting.staleFiles == 0)
        return std::nullopt;
    shown_ = true;
    return staleFilesNotice(waiting);
}

} // namespace quillory
