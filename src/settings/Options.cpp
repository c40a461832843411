/*
 * Reads options that must be set, retrying while the file may be half-saved, and converts the
 * TransferType and CasePullBy values between their stored text and their enums.
 */
#include "settings/Options.h"

#include <thread>

namespace quillory {

std::string readRequiredOption(const SettingsFile& settings, const OptionKey& key,
                               std::chrono::milliseconds patience) {
    // The deadline is fixed before the first read. With the default of one second, an empty value
    // is read again about fifty times, 20 ms apart.
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string value = readOption(settings, key);
        if (!value.empty() || std::chrono::steady_clock::now() >= giveUp)
            return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TransferType parseTransferType(std::string_view text) {
    // Matching goes through transferTypeText, so the two functions agree. The comparison is exact,
    // so "tcp" gives None.
    for (TransferType type : {TransferType::Serial, TransferType::Network, TransferType::Tcp})
        if (text == transferTypeText(type))
            return type;
    return TransferType::None;
}

std::string_view transferTypeText(TransferType type) {
    switch (type) {
    case TransferType::Serial:
        return "Serial";
    case TransferType::Network:
        return "Network";
    case TransferType::Tcp:
        return "TCP";
    case TransferType::None:
        // None falls out of the switch to the empty text.
        break;
    }
    return "";
}

std::string_view casePullByText(CasePullBy by) {
    return by == CasePullBy::CaseNumber ? "CaseByCaseNum" : "CaseByDateMod";
}

CasePullBy casePullByForMessages(std::string_view text) {
    // Both readings compare exactly with casePullByText's strings. For example, "casebycasenum"
    // gives DateModified here but CaseNumber in casePullByForSetup.
    return text == casePullByText(CasePullBy::CaseNumber) ? CasePullBy::CaseNumber
                                                          : CasePullBy::DateModified;
}

CasePullBy casePullByForSetup(std::string_view text) {
    return text == casePullByText(CasePullBy::DateModified) ? CasePullBy::DateModified
                                                            : CasePullBy::CaseNumber;
}

} // namespace quillory
