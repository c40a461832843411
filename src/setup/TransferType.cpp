#include "setup/TransferType.h"

namespace quillory::setup {

TransferType transferTypeOnOpening(std::string_view stored) {
    if (stored == "Serial")
        return TransferType::Serial;
    if (stored == "TCP")
        return TransferType::Tcp;
    return TransferType::Network;
}

std::string transferTypeSetting(TransferType type) {
    switch (type) {
    case TransferType::Serial:
        return "Serial";
    case TransferType::Network:
        return "Network";
    case TransferType::Tcp:
        return "TCP";
    case TransferType::None:
        break;
    }
    return "";
}

} // namespace quillory::setup
