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

inline constexpr OptionKey logging{"Logging", "1"}; // "1" on, anything else off
inline constexpr OptionKey dataPath{"DataPath", ""};
inline constexpr OptionKey transferType{"TransferType", ""}; // "Network", "Serial" or "TCP"
inline constexpr OptionKey commPort{"CommPort", ""};
inline constexpr OptionKey lastPullDate{"Last Pull Date", ""}; // zero when absent
inline constexpr OptionKey casePullBy{"CasePullBy", ""};       // "CaseByCaseNum" or "CaseByDateMod"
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

inline constexpr std::string_view network = "Network";
inline constexpr std::string_view serial = "Serial";
inline constexpr std::string_view tcp = "TCP";
} // namespace option

inline std::string readOption(const SettingsFile& settings, const OptionKey& key) {
    return settings.ReadString(option::section, key.name, key.absent);
}
// For the one reader that takes a key's absence otherwise (Delete reads Logging as empty).
inline std::string readOption(const SettingsFile& settings, const OptionKey& key,
                              std::string_view absent) {
    return settings.ReadString(option::section, key.name, absent);
}
// A key that must be set. A settings file that another program saves in place (truncated, then
// written: what editors do over a share) is empty or cut short for a moment, so an empty value is
// read again for up to patience before it counts; then it is "".
std::string readRequiredOption(const SettingsFile& settings, const OptionKey& key,
                               std::chrono::milliseconds patience = std::chrono::seconds(1));

inline void writeOption(SettingsFile& settings, const OptionKey& key, std::string_view value) {
    settings.WriteString(option::section, key.name, value);
}
inline LocalDateTime readLastPullDate(const SettingsFile& settings) {
    return settings.ReadDateTime(option::section, option::lastPullDate.name, LocalDateTime::zero());
}
inline void writeLastPullDate(SettingsFile& settings, LocalDateTime value) {
    settings.WriteDateTime(option::section, option::lastPullDate.name, value);
}

} // namespace quillory
