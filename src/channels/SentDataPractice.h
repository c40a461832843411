#pragma once

#include "platform/File.h"

#include <functional>
#include <optional>
#include <string>

namespace quillory {

class SentDataTable;
class SettingsFile;

// Which practice's messages the sent-data table holds: DataPath as it was written when the table
// began to fill, and that folder's identity (device and number; on Windows volume serial and
// file index). Kept in "ZAVPatData.practice" beside the table, so that a DataPath changed by hand
// is noticed as the tray's Setup notices a change.
struct SentDataPractice {
    std::string dataPath;
    platform::FileIdentity folder; // device and inode alone

    static std::string pathBeside(const std::string& settingsPath);

    // The practice that dataPath names now; nothing when none is there to tell (no folder, or no
    // patient table in it: a share that is not mounted).
    static std::optional<SentDataPractice> at(const std::string& dataPath);
    // One folder: the same path as written (a share mounted again may get another device
    // number), or the same folder spelled another way (a trailing separator, "..", a link,
    // letter case on Windows).
    bool sameFolderAs(const SentDataPractice& other) const;

    // The note; nothing when there is none, as beside a table from before the notes. Throws
    // quillory::Error when it is there but cannot be read.
    static std::optional<SentDataPractice> read(const std::string& settingsPath);
    // Replaces the note whole; a new one may be read and replaced by the folder's group. Throws
    // quillory::Error when it cannot be written.
    void write(const std::string& settingsPath) const;
};

// Before a cycle or a resend, under the cycle lock. When DataPath names another practice than the
// one the sent-data table holds, starts again as a first run of it, as the tray's Setup does: the
// table is emptied, Last Pull Date set to zero, record is told why, and only then the note names
// the new practice, so that a process that dies on the way leaves the old note and the next cycle
// does it all again. A table without a note is taken to be the current practice's, and the note
// written: emptying it would send everything again to a laboratory that has it. Nothing is done
// while the practice cannot be told (the cycle then finds it unreadable). Throws quillory::Error
// when the table could not be started again or the note could not be read or written: no cycle
// may then run on it.
void startAgainForAnotherPractice(SettingsFile& settings, SentDataTable& sentData,
                                  const std::function<void(const std::string& why)>& record);

} // namespace quillory
