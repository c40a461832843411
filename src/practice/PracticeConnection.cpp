#include "practice/PracticeConnection.h"

#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "platform/registry/Registry.h"

namespace quillory {

void connectToPractice(ads::Connection& connection, const std::string& dataPath) {
    // Without a folder the dictionary's name alone would open whatever practice happens to lie
    // in the current folder; the connection refuses the empty path instead.
    if (dataPath.empty())
        return connection.connect(dataPath);
    connection.connect(platform::withTrailingSeparator(dataPath) + "mwddf.add", "User", "tangelos");
}

std::optional<std::string> readMedisoftRoot(const platform::Registry& registry) {
    return registry.readString(platform::Registry::Hive::CurrentUser, "Software\\MediSoft",
                               kRootDataPathValue);
}

} // namespace quillory
