/*
 * Writes the export file Insurance.dat from the practice's mwins.adt table. writeTo reads the data
 * path from the settings file and turns every record that reads into one line ending in CR LF. It
 * writes those lines through a StagedFile that is committed last. writeCreating wraps writeTo:
 * createDirectory makes any missing folders first and reports them, and removeCreatedDirectories
 * takes those folders away again if the export fails. The database connection lives only inside
 * readInsuranceLines.
 */
#include "export/InsuranceExport.h"

#include "core/Error.h"
#include "export/InsuranceExportTexts.h"
#include "export/InsuranceLine.h"
#include "platform/ads/AdtTable.h"
#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "platform/files/StagedFile.h"
#include "practice/MedisoftSchema.h"
#include "practice/PracticeConnection.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <filesystem>
#include <system_error>

namespace quillory {

namespace {

constexpr const char* fileName = "Insurance.dat";

// Every line of the file, read through a connection that is closed before the file is written.
std::string readInsuranceLines(const std::string& dataPath) {
    ads::Connection connection;
    connectToPractice(connection, dataPath);
    const std::shared_ptr<ads::AdtTable> table = connection.table("mwins.adt");
    const ads::AdtTable& t = *table;
    namespace field = schema::field;
    // The column indexes are looked up once, before any record is read.
    const int code = t.requireField(field::code), name = t.requireField(field::name),
              street1 = t.requireField(field::street1), street2 = t.requireField(field::street2),
              city = t.requireField(field::city), state = t.requireField(field::state),
              zip = t.requireField(field::zipCode), phone = t.requireField(field::phone),
              extension = t.requireField(field::extension), fax = t.requireField(field::fax);
    std::string lines;
    ads::Record r;
    // Records come in slot order, so the file lists carriers in table order.
    for (std::uint32_t slot = 0; slot < t.slotCount(); ++slot) {
        if (!t.read(slot, r))
            continue; // a deleted carrier
        lines += formatInsuranceLine({r.text(code), r.text(name), r.text(street1), r.text(street2),
                                      r.text(city), r.text(state), r.text(zip), r.text(phone),
                                      r.text(extension), r.text(fax)});
        lines += "\r\n";
    }
    return lines;
}

} // namespace

InsuranceExport::InsuranceExport(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)) {}

std::string InsuranceExport::filePath(const std::string& directory) {
    return platform::withTrailingSeparator(directory) + fileName;
}

void InsuranceExport::writeTo(const std::string& directory) const {
    if (directory.empty()) // StagedFile would take it for the current folder
        throw Error(std::make_error_code(std::errc::no_such_file_or_directory).message());
    // The settings and database reads happen outside the try below, so their errors keep their own
    // text without the file path in front.
    const std::string lines =
        readInsuranceLines(readOption(SettingsFile(settingsPath_), option::dataPath));
    try {
        platform::StagedFile file(directory, fileName);
        file.write(lines);
        file.commit();
    } catch (const Error& e) {
        // Puts the full target path in front of the file system's message.
        throw Error("Cannot write " + filePath(directory) + ": " + e.what());
    }
}

std::vector<std::string> createDirectory(const std::string& directory) {
    if (directory.empty())
        throw Error(std::make_error_code(std::errc::no_such_file_or_directory).message());
    std::vector<std::string> missing;
    std::error_code error;
    // Walks up from the normalized path while each folder is missing. Inserting at the front keeps
    // outermost first: for "/x/y/z" with only "/x" present, this gives "/x/y", then "/x/y/z".
    for (std::filesystem::path p = std::filesystem::path(directory).lexically_normal();
         !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
        missing.insert(missing.begin(), p.string());
        // At a root the parent is the path itself, so without this break the loop would never end.
        if (p == p.parent_path())
            break;
    }
    std::filesystem::create_directories(directory, error);
    // The outcome counts, not the report: a name with a trailing separator may report an error
    // after creating the directory.
    if (!platform::isFolder(directory)) {
        // Partly made folders are removed before throwing, so nothing is left behind.
        removeCreatedDirectories(missing);
        std::string text = std::string(texts::directoryNotCreated) + "  " + directory;
        if (error)
            text += ": " + error.message();
        throw Error(text);
    }
    return missing;
}

void InsuranceExport::writeCreating(const std::string& directory) const {
    const std::vector<std::string> created =
        platform::isFolder(directory) ? std::vector<std::string>() : createDirectory(directory);
    try {
        writeTo(directory);
    } catch (const std::exception&) {
        removeCreatedDirectories(created);
        throw;
    }
}

void removeCreatedDirectories(const std::vector<std::string>& created) noexcept {
    // Going in reverse removes the innermost folder first, so each parent is empty by the time its
    // turn comes.
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        std::error_code error;
        std::filesystem::remove(*it, error); // a folder that is not empty stays
    }
}

} // namespace quillory
