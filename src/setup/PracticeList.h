#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory::setup {

// One row of Medisoft's practice list, "mwdblist.adt" in the root data folder. Bytes as stored
// (Windows-1252), trailing blanks removed.
struct Practice {
    std::string name;     // "DataSet Name"
    std::string dataPath; // "Data Path": the folder of the practice's tables
};

// The practices of the root data folder, in table order, deleted rows left out. Throws
// quillory::Error when the folder or its practice list cannot be read.
std::vector<Practice> readPracticeList(const std::string& rootDataPath);

// The index of the practice whose data path equals dataPath byte for byte (letter case counts),
// or -1.
int findPracticeByDataPath(const std::vector<Practice>& practices, std::string_view dataPath);

} // namespace quillory::setup
