#pragma once

#include <string>

namespace quillory {

namespace ads {
class Connection;
}

// Connects to the practice database: the data dictionary "mwddf.add" in the folder dataPath (the
// settings key DataPath), with the practice's login. Throws quillory::Error, also for an empty
// dataPath.
void connectToPractice(ads::Connection& connection, const std::string& dataPath);

} // namespace quillory
