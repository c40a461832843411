#pragma once

#include <optional>
#include <string>

namespace quillory {

namespace ads {
class Connection;
}
namespace platform {
class Registry;
}

// Connects to the practice database: the data dictionary "mwddf.add" in the folder dataPath (the
// settings key DataPath), with the practice's login. Throws quillory::Error, also for an empty
// dataPath.
void connectToPractice(ads::Connection& connection, const std::string& dataPath);

// Where Medisoft names its root data folder (the practice list, SharedData.add): the current
// user's registry key Software\MediSoft, value kRootDataPathValue.
inline constexpr const char* kRootDataPathValue = "Root Data Path";
std::optional<std::string> readMedisoftRoot(const platform::Registry& registry);

} // namespace quillory
