/*
 * Turns table names into lookup keys and lists a folder's table files under the same keys:
 * tableKey folds a given name, and listTableFiles folds each regular file ending in .adt, so a key
 * from one finds its file in the map from the other.
 */
#include "platform/ads/TableFolder.h"

#include "core/AsciiCase.h"

#include <filesystem>

namespace quillory::ads {

std::string tableKey(std::string_view name) {
    std::string key = ascii::lowered(name);
    if (key.size() > 4 && key.ends_with(".adt"))
        key.resize(key.size() - 4);
    if (key.empty() || key.find('/') != std::string::npos || key == "." || key == "..")
        return {};
    return key;
}

std::map<std::string, std::string> listTableFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    std::error_code error;
    // Any error from opening or advancing the listing ends the loop and returns what was found so
    // far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= 4 || !ascii::equalsIgnoringCase(name.substr(name.size() - 4), ".adt"))
            continue;
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        const std::string key = ascii::lowered(name.substr(0, name.size() - 4));
        auto [pos, inserted] = files.emplace(key, name);
        if (!inserted && name < pos->second)
            pos->second = name;
    }
    return files;
}

} // namespace quillory::ads
