/*
 * Maps stored TransferType text to the dialog's choice, turning None into Network, and maps a
 * choice back to setting text.
 */
#include "setup/TransferType.h"

namespace quillory::setup {

TransferType transferTypeOnOpening(std::string_view stored) {
    const TransferType type = parseTransferType(stored);
    return type == TransferType::None ? TransferType::Network : type;
}

std::string transferTypeSetting(TransferType type) {
    return std::string(transferTypeText(type));
}

} // namespace quillory::setup
