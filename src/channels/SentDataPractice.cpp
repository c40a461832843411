/*
 * Keeps a small INI note beside the settings file. It names the DataPath whose patients the
 * sent-data table holds, with that folder's device and inode. at() identifies the folder that
 * DataPath names now, and read() and write() load and replace the note.
 * startAgainForAnotherPractice() compares the two; when they differ it clears the table and Last
 * Pull Date before it rewrites the note.
 */
#include "channels/SentDataPractice.h"

#include "channels/SentDataTable.h"
#include "core/Error.h"
#include "core/IniText.h"
#include "platform/FileSystem.h"
#include "platform/files/FileLookup.h"
#include "platform/files/WholeFile.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

namespace quillory {

namespace {

constexpr const char* section = "SentData";
// Every member of the folder's group runs cycles on these tables.
constexpr unsigned kPermissions = 0660;

// Gives nothing for a missing, non-numeric or partly numeric value: "12x" stops after 2 of its 3
// characters.
std::optional<std::uint64_t> number(std::string_view text, std::string_view key) {
    const auto value = iniReadValue(text, section, key);
    try {
        std::size_t used = 0;
        const std::uint64_t n = value ? std::stoull(*value, &used) : 0;
        if (value && used == value->size())
            return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Made with the group's share before it is replaced, since a replacement keeps the permissions
// of the file it replaces.
void createForTheGroup(const std::string& path) {
    try {
        // CreateNew fails with Exists when the note is already there; that case is ignored, and
        // the existing file keeps its permissions.
        platform::File file(path, platform::File::Mode::CreateNew, kPermissions);
        file.setPermissions(kPermissions); // the umask may have taken the group's share
    } catch (const platform::FileError& e) {
        if (e.cause() != platform::FileError::Cause::Exists)
            throw;
    }
}

std::string whyStartedAgain(const SentDataPractice& before, const SentDataPractice& now) {
    // Both folders first: the log's field takes 254 characters.
    return "DataPath names " + now.dataPath + ", another practice than " + before.dataPath +
           " whose patients were sent: the sent data was cleared, and every patient is sent as "
           "on a first run";
}

} // namespace

std::string SentDataPractice::pathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "ZAVPatData.practice");
}

std::optional<SentDataPractice> SentDataPractice::at(const std::string& dataPath) {
    // A folder without mwpat.adt (matched ignoring case) counts as unknown, not as another
    // practice.
    if (dataPath.empty() || !platform::findFileIgnoringCase(dataPath, "mwpat.adt"))
        return std::nullopt;
    const std::optional<platform::FileIdentity> identity = platform::folderIdentity(dataPath);
    if (!identity)
        return std::nullopt;
    SentDataPractice practice{dataPath, {}};
    practice.folder.device = identity->device;
    // Only device and inode are copied, as read() does, so that notes from both sources compare
    // alike.
    practice.folder.inode = identity->inode;
    return practice;
}

bool SentDataPractice::sameFolderAs(const SentDataPractice& other) const {
    // Either test is enough, for example "/data" and "/data/" as paths, or equal device and inode
    // reached by different paths.
    return platform::withTrailingSeparator(dataPath) ==
               platform::withTrailingSeparator(other.dataPath) ||
           (folder.device == other.folder.device && folder.inode == other.folder.inode);
}

std::optional<SentDataPractice> SentDataPractice::read(const std::string& settingsPath) {
    const std::string path = pathBeside(settingsPath);
    const platform::WholeFileRead file = platform::readWholeFile(path);
    // A missing note is not an error: the caller adopts the table for the current practice.
    if (file.status == platform::WholeFileRead::Status::Missing)
        return std::nullopt;
    if (file.status == platform::WholeFileRead::Status::Failed)
        throw Error("Cannot read " + path + ": it must be a file that the programs may read");
    // Empty, as a note that was being made when the process died: a table without a note.
    const auto dataPath = iniReadValue(file.bytes, section, "DataPath");
    const auto device = number(file.bytes, "Device"), inode = number(file.bytes, "Inode");
    // A note with any of the three keys absent, empty or unparsable counts as no note at all.
    if (!dataPath || dataPath->empty() || !device || !inode)
        return std::nullopt;
    SentDataPractice practice{*dataPath, {}};
    practice.folder.device = *device;
    practice.folder.inode = *inode;
    return practice;
}

void SentDataPractice::write(const std::string& settingsPath) const {
    const std::string path = pathBeside(settingsPath);
    std::string text = "[SentData]\n";
    text = iniWriteValue(text, section, "DataPath", dataPath);
    text = iniWriteValue(text, section, "Device", std::to_string(folder.device));
    text = iniWriteValue(text, section, "Inode", std::to_string(folder.inode));
    createForTheGroup(path);
    if (!platform::replaceWholeFile(path, text))
        throw Error("Cannot write " + path);
}

void startAgainForAnotherPractice(SettingsFile& settings, SentDataTable& sentData,
                                  const std::function<void(const std::string& why)>& record) {
    const std::optional<SentDataPractice> now =
        SentDataPractice::at(readOption(settings, option::dataPath));
    // When no practice can be identified at DataPath, both the table and the note are left
    // untouched.
    if (!now)
        return;
    const std::optional<SentDataPractice> before = SentDataPractice::read(settings.path());
    if (before && before->sameFolderAs(*now))
        return;
    // Without a note the table is kept and adopted; only a note naming another folder clears it.
    if (before) {
        // The order is to clear, reset the date and record, and only then write the note. A
        // failure before the write leaves the old note, so the next call repeats the whole
        // restart.
        sentData.clear();
        writeLastPullDate(settings, LocalDateTime::zero());
        record(whyStartedAgain(*before, *now));
    }
    now->write(settings.path());
}

} // namespace quillory
