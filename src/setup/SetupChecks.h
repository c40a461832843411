#pragma once

#include "setup/TransferType.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillory::setup {

enum class SetupPage { TransferMethod, Practice, SerialPort, NetworkShare, TcpIp };
enum class SetupField { None, Practice, SerialPort, ResultFolder, TcpPort };

// What Apply checks, as the dialog's controls hold it. Paths are the bytes that would be stored.
struct SetupEntries {
    TransferType transferType = TransferType::None;
    std::string practiceName; // the name shown for the chosen practice
    std::string commPort;
    std::string networkResult;
    std::string tcpPort;
};

// A failed check: its box, and where the user is taken to mend the value.
struct SetupProblem {
    int check = 0; // 1 to 7, in the order the checks run
    std::string caption;
    std::string message;
    SetupPage page = SetupPage::TransferMethod;
    SetupField focus = SetupField::None;
};

// Apply's checks, in their fixed order; nothing when all pass. Only the selected channel's
// value is checked, so the values kept for the other channels never block Apply. Ports are not
// tried here: start-up tries them when it starts the chosen channel.
std::optional<SetupProblem> firstSetupProblem(const SetupEntries& entries);

// The number that text stands for: decimal digits with an optional sign, nothing else, within
// 32 bits. Nothing when it is not such a number.
std::optional<int> parseWholeNumber(std::string_view text);

} // namespace quillory::setup
