#pragma once

#include "settings/SettingsFile.h"

#include <chrono>
#include <string>
#include <string_view>

namespace quillory {

// A key of the settings file's one section, [Options], and what it reads as when absent.
struct OptionKey {
    std::string_view name;
    std::string_view absent;
};

namespace option {
inline constexpr std::string_view section = "Options";

inline constexpr OptionKey logging{"Logging", "1"}; // see readLogging()
inline constexpr OptionKey dataPath{"DataPath", ""};
inline constexpr OptionKey transferType{"TransferType", ""}; // see TransferType
inline constexpr OptionKey commPort{"CommPort", ""};
inline constexpr OptionKey lastPullDate{"Last Pull Date", ""}; // zero when absent
inline constexpr OptionKey casePullBy{"CasePullBy", ""};       // see CasePullBy
inline constexpr OptionKey labClientId{"LabClientID", ""};
inline constexpr OptionKey networkRequest{"NetworkRequest", ""};
inline constexpr OptionKey networkResult{"NetworkResult", ""};
inline constexpr OptionKey tcpPort{"TCPPort", ""};
// Who reaches the TCP channel. A blank value reads as absent; one that cannot be parsed stops the
// channel from starting.
inline constexpr OptionKey tcpBind{"TCPBind",
                                   ""}; // the address to listen on; all IPv4 ones if absent
inline constexpr OptionKey tcpAllowFrom{"TCPAllowFrom", ""}; // the peers served; all if absent
inline constexpr OptionKey tcpMaxConnections{"TCPMaxConnections", "64"};
// After how many minutes result files that the laboratory has not picked up count as stale.
inline constexpr OptionKey staleResultMinutes{"StaleResultMinutes", "30"};
// How many monthly archives of the transfer log are kept; 0 keeps one log forever.
inline constexpr OptionKey logMonths{"LogMonths", "24"};
} // namespace option

inline std::string readOption(const SettingsFile& settings, const OptionKey& key) {
    return settings.readString(option::section, key.name, key.absent);
}
// For the one reader that takes a key's absence otherwise (Delete reads Logging as empty).
inline std::string readOption(const SettingsFile& settings, const OptionKey& key,
                              std::string_view absent) {
    return settings.readString(option::section, key.name, absent);
}
// A key that must be set. A settings file that another program saves in place (truncated, then
// written: what editors do over a share) is empty or cut short for a moment, so an empty value is
// read again for up to patience before it counts; then it is "".
std::string readRequiredOption(const SettingsFile& settings, const OptionKey& key,
                               std::chrono::milliseconds patience = std::chrono::seconds(1));

inline void writeOption(SettingsFile& settings, const OptionKey& key, std::string_view value) {
    settings.writeString(option::section, key.name, value);
}

// The channel that TransferType names: "Network", "Serial" or "TCP", letter case counting.
enum class TransferType { None, Serial, Network, Tcp };
TransferType parseTransferType(std::string_view text); // None for any other text, empty included
std::string_view transferTypeText(TransferType type);  // "" for None

// Which of a patient's cases a message is built from: "CaseByCaseNum" or "CaseByDateMod".
enum class CasePullBy { CaseNumber, DateModified };
std::string_view casePullByText(CasePullBy by);
// Two readings of an unset or unknown value, both intended: the message builder keeps the order
// it has always used (date modified), while the Setup dialog proposes the case number, the choice
// it recommends to a practice that never made one.
CasePullBy casePullByForMessages(std::string_view text); // DateModified unless "CaseByCaseNum"
CasePullBy casePullByForSetup(std::string_view text);    // CaseNumber unless "CaseByDateMod"

// Logging: the tray menu writes "1" (on) or "0" (off). Absent reads as on, anything else as off.
inline bool readLogging(const SettingsFile& settings) {
    return readOption(settings, option::logging) == "1";
}
// Whether Logging holds one of the menu's two values; absent or anything else does not.
inline bool loggingChosen(const SettingsFile& settings) {
    const std::string value = readOption(settings, option::logging, "");
    return value == "1" || value == "0";
}
inline void writeLogging(SettingsFile& settings, bool on) {
    writeOption(settings, option::logging, on ? "1" : "0");
}

inline LocalDateTime readLastPullDate(const SettingsFile& settings) {
    return settings.readDateTime(option::section, option::lastPullDate.name, LocalDateTime::zero());
}
inline void writeLastPullDate(SettingsFile& settings, LocalDateTime value) {
    settings.writeDateTime(option::section, option::lastPullDate.name, value);
}

} // namespace quillory
