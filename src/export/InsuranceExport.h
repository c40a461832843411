#pragma once

#include <string>
#include <vector>

namespace quillory {

// Exports the practice's insurance carrier table "mwins.adt" into "Insurance.dat": one line of
// fixed-width columns per carrier, in record order, each ended by CR LF.
class InsuranceExport {
public:
    // The practice is the one that the settings file's DataPath names, read when writing.
    explicit InsuranceExport(std::string settingsPath);

    // Writes directory/Insurance.dat, replacing a file of that name. Every carrier is read first,
    // through a connection of its own that is closed again; the file is then written under a
    // temporary name and renamed into place, so a failed export leaves no half file and keeps an
    // earlier one. directory must exist. Throws quillory::Error with the database's or the file
    // system's message.
    void writeTo(const std::string& directory) const;
    // writeTo(), with directory and its missing parents created first; a failed export takes
    // away again the folders it made.
    void writeCreating(const std::string& directory) const;

    // directory with a path separator added when it lacks one, then "Insurance.dat".
    static std::string filePath(const std::string& directory);

private:
    std::string settingsPath_;
};

// Creates directory and any missing parent; returns the folders it made, outermost first.
// Throws quillory::Error: "The directory could not be created!  DIRECTORY: REASON", or the
// system's own text for an empty name.
std::vector<std::string> createDirectory(const std::string& directory);
// Removes again, innermost first, the folders createDirectory() made that are still empty: a
// failed export leaves nothing behind. Never throws.
void removeCreatedDirectories(const std::vector<std::string>& created) noexcept;

} // namespace quillory
