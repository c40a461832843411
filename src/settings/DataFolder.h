#pragma once

#include <string>

namespace quillory {

// The folder of the settings file quillory.NFO, and so of the tables and lock files beside it.
// A plain build keeps them beside the program. A build that names a data folder of its own
// (CMake's QUILLORY_DATA_DIR; the Debian package's /var/opt/quillory) keeps them there, so that
// the program's folder can stay root's while the data is the group's. Version.txt, the program's
// own file, stays beside the program either way.
std::string dataFolder(const std::string& programDir);

// The settings file when none is named: quillory.NFO in dataFolder().
std::string defaultSettingsPath(const std::string& programDir);

// The data folder that the build names, "" when it names none.
std::string builtInDataFolder();

} // namespace quillory
