#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/RequiredFiles.h"

#include "core/Error.h"
#include "platform/ads/AdtTable.h"
#include "platform/files/FileLookup.h"
#include "settings/Options.h"

#include <filesystem>

namespace quillory::cli {

namespace {

// RFC 4180: a value with a comma, a quote or a line break goes in quotes, quotes doubled.
void writeCsvValue(std::ostream& out, const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        out << value;
        return;
    }
    out << '"';
    for (char c : value) {
        if (c == '"')
            out << '"';
        out << c;
    }
    out << '"';
}

void writeCsvLine(std::ostream& out, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out << ',';
        writeCsvValue(out, values[i]);
    }
    out << "\r\n";
}

bool isFileHere(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(name), error);
}

// The table file a name stands for: a path, a file in the current folder, or else a table of the
// practice in DataPath, letter case ignored and ".adt" optional ("mwpat", "MWPAT.ADT").
std::string tablePath(const std::string& name, const std::string& settingsPath) {
    if (name.find('/') != std::string::npos || isFileHere(name))
        return name;
    requireSettingsFile(settingsPath);
    const std::string dataPath = readOption(SettingsFile(settingsPath), option::dataPath);
    if (dataPath.empty())
        throw Error("no file " + name + " here, and DataPath is empty in " + settingsPath);
    const std::string folder = platform::withTrailingSeparator(dataPath);
    if (const auto found = platform::findFileIgnoringCase(folder, name))
        return *found;
    if (name.find('.') == std::string::npos)
        if (const auto found = platform::findFileIgnoringCase(folder, name + ".adt"))
            return *found;
    throw Error("no file " + name + " here or in DataPath " + dataPath);
}

} // namespace

int tableCommand(const Invocation& call) {
    const Arguments& args = call.args;
    const ads::AdtTable table(tablePath(args.positional(0), call.settingsPath));
    std::vector<std::string> values;
    for (const ads::FieldDef& field : table.fields())
        values.push_back(field.name);
    writeCsvLine(call.env.out, values);
    ads::Record record;
    for (std::uint32_t slot = 0; slot < table.slotCount(); ++slot) {
        if (!table.read(slot, record))
            continue;
        for (std::size_t f = 0; f < values.size(); ++f)
            values[f] = record.text(static_cast<int>(f));
        writeCsvLine(call.env.out, values);
    }
    return call.env.out.flush() ? Success : Failure;
}

} // namespace quillory::cli
