/*
 * Chooses the data folder from the build's QUILLORY_DATA_DIR string, falling back to the program's
 * folder when that string is empty.
 */
#include "settings/DataFolder.h"

namespace quillory {

std::string builtInDataFolder() {
    return QUILLORY_DATA_DIR;
}

std::string dataFolder(const std::string& programDir) {
    const std::string builtIn = builtInDataFolder();
    return builtIn.empty() ? programDir : builtIn;
}

std::string defaultSettingsPath(const std::string& programDir) {
    return dataFolder(programDir) + "/quillory.NFO";
}

} // namespace quillory
