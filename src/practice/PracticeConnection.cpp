#include "practice/PracticeConnection.h"

#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"

namespace quillory {

void connectToPractice(ads::Connection& connection, const std::string& dataPath) {
    connection.connect(platform::withTrailingSeparator(dataPath) + "mwddf.add", "User", "tangelos");
}

} // namespace quillory
