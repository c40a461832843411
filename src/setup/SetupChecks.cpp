/*
 * Runs Apply's seven checks against the entered values and returns the first failure with its box
 * texts, page and control to focus; parseWholeNumber backs the TCP port checks.
 */
#include "setup/SetupChecks.h"

#include "platform/files/FileLookup.h"

#include <charconv>
#include <cstdint>

namespace quillory::setup {
namespace {

SetupProblem problem(int check, const char* caption, const char* message, SetupPage page,
                     SetupField focus) {
    return {check, caption, message, page, focus};
}

} // namespace

std::optional<int> parseWholeNumber(std::string_view text) {
    // std::from_chars accepts a leading minus but not a plus, so a plus is stripped here. A minus
    // right after it would then get through, so "+-5" is refused, while "+5" gives 5 and "-5"
    // gives -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // Empty text and values beyond 32 bits fail inside from_chars; trailing characters, as in
    // "12a", leave end short of last.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<SetupProblem> firstSetupProblem(const SetupEntries& entries) {
    const TransferType type = entries.transferType;
    if (type == TransferType::None)
        return problem(1, "No Transfer Method",
                       "No transfer method has been selected.  Please select a transfer method "
                       "and try again.",
                       SetupPage::TransferMethod, SetupField::None);
    if (entries.practiceName.empty())
        return problem(2, "No Practice", "Please select the practice to attach to the bridge.",
                       SetupPage::Practice, SetupField::Practice);
    if (type == TransferType::Serial && entries.commPort.empty())
        return problem(3, "No Serial Port",
                       "There is no serial port selected for transfer.  Please select a serial "
                       "port and try again.",
                       SetupPage::SerialPort, SetupField::SerialPort);
    if (type == TransferType::Network && !platform::isFolder(entries.networkResult))
        return problem(4, "Network Path Error",
                       "One of the network paths is not valid, or does not exist.  Please check "
                       "the paths and try again.",
                       SetupPage::NetworkShare, SetupField::ResultFolder);
    // Serial and network entries have passed their one check by this point; only TCP goes on to
    // the port checks.
    if (type != TransferType::Tcp)
        return std::nullopt;
    if (entries.tcpPort.empty())
        return problem(5, "No TCP Port",
                       "There is no TCP Port selected for transfer.  Please select a TCP Port "
                       "and try again.",
                       SetupPage::TcpIp, SetupField::TcpPort);
    const std::optional<int> port = parseWholeNumber(entries.tcpPort);
    if (!port)
        return problem(6, "Invalid TCP Port",
                       "The TCP Port specified is invalid.  Please select a TCP Port between 1 "
                       "and 65535 and try again.",
                       SetupPage::TcpIp, SetupField::TcpPort);
    // A value that parses but lies out of range, such as "0", "-5" or "70000", reaches check 7
    // rather than check 6.
    if (*port < 1 || *port > 65535)
        return problem(7, "Invalid TCP Port",
                       "The TCP Port specified is invalid, or already in use.  Please select a "
                       "different TCP Port and try again.",
                       SetupPage::TcpIp, SetupField::TcpPort);
    return std::nullopt;
}

} // namespace quillory::setup
