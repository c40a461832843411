#pragma once

#include <memory>
#include <string>

namespace quillory::platform {

// The places that running copies of one program file hold, one copy to a place. The system frees
// a place when its holder dies, so a killed copy never blocks the next start; two holders exclude
// each other even within one process. Copies of one file share the places however its path is
// spelled; a copy of the program in another folder has places of its own.
//
// Linux: a lock file per place in the lock folder. Windows: a named mutex per place, named after
// the program's path without its backslashes and blanks ("C:ProgramFilesToolapp.exe.0"); the
// place is held by whoever made the mutex, and the mutex goes with the last handle to it.
class InstanceSlots {
public:
    // The held place; freed when the object goes.
    class Slot {
    public:
        virtual ~Slot() = default;
    };

    // lockFolder: where Linux keeps the lock files; empty for the user's runtime folder. Throws
    // quillory::Error when that folder cannot be used.
    InstanceSlots(const std::string& programPath, const std::string& lockFolder);

    // Place number slot, or nothing when another holder has it. Throws quillory::Error when the
    // lock cannot be made.
    std::unique_ptr<Slot> tryClaim(unsigned slot) const;
    // The name of the local socket that the holder of slot listens on (QLocalServer's name: a
    // path on Linux, a pipe name on Windows).
    std::string socketName(unsigned slot) const;

private:
    // "quillory-" and a hash of name_: short (a local socket's path must fit in about 100 bytes)
    // and free of whatever characters the program's folder holds.
    std::string shortName() const;

    std::string name_;   // the program file's path, spelled one way for all its spellings
    std::string folder_; // Linux: where the locks and sockets are
};

} // namespace quillory::platform
