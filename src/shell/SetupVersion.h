#pragma once

#include "platform/registry/Registry.h"

#include <string>

namespace quillory {

// The installer records the setup version in the local machine's registry.
inline constexpr const char* kSetupVersionKey = "Software\\Quillory\\ROR Irar Medisoft";
inline constexpr const char* kSetupVersionValue = "SetupVer";

// "Setup Version:  " followed by the installed setup version, or empty when none is recorded.
std::string setupVersionLine(const platform::Registry& registry);

} // namespace quillory
