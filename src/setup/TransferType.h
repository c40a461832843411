#pragma once

#include "settings/Options.h"

#include <string>
#include <string_view>

namespace quillory::setup {

// The transfer method chosen in the Setup dialog.
using quillory::TransferType;

// The method the dialog selects for a stored TransferType: "Serial" and "TCP" as written
// (letter case counts), the network share for anything else, empty included.
TransferType transferTypeOnOpening(std::string_view stored);

// The TransferType setting that stands for type: "Serial", "Network", "TCP", or "" for None.
std::string transferTypeSetting(TransferType type);

} // namespace quillory::setup
