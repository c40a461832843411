/*
 * Gathers what the Setup dialog needs when it opens: the practice list found under the Medisoft
 * root named in the registry, and the stored Options values from the settings file. Each setting
 * falls back to its key's own absent value when it is not in the file. Any failure becomes a
 * quillory::Error, and openFailureText wraps its message for the report. The small helpers turn
 * stored values into the dialog's first choices: the case-pull mode and the index of the stored
 * serial port.
 */
#include "setup/SetupOpening.h"

#include "settings/Options.h"

#include "core/AsciiCase.h"
#include "core/Error.h"
#include "core/IniText.h"
#include "platform/files/WholeFile.h"
#include "platform/registry/Registry.h"
#include "practice/PracticeConnection.h"
#include "setup/SetupTexts.h"

#include <algorithm>

namespace quillory::setup {
namespace {

StoredSetup readStoredSetup(const std::string& settingsPath) {
    const platform::WholeFileRead file = platform::readWholeFile(settingsPath);
    // Empty settings would make Apply overwrite every key of a file that is only unreadable.
    if (file.status == platform::WholeFileRead::Status::Failed)
        throw Error("The settings file " + settingsPath + " cannot be read.");
    // The fallback is the key's own absent text, so a missing section or key reads as that default
    // rather than necessarily as an empty string.
    const auto read = [&](const OptionKey& key) {
        return iniReadValue(file.bytes, option::section, key.name)
            .value_or(std::string(key.absent));
    };
    StoredSetup stored;
    stored.commPort = read(option::commPort);
    stored.dataPath = read(option::dataPath);
    stored.transferType = read(option::transferType);
    stored.casePullBy = read(option::casePullBy);
    stored.networkResult = read(option::networkResult);
    stored.tcpPort = read(option::tcpPort);
    stored.labClientId = read(option::labClientId);
    return stored;
}

} // namespace

SetupOpening loadSetupOpening(const std::string& settingsPath, const platform::Registry& registry) {
    // With no registry entry the root is an empty string; readPracticeList decides what that
    // yields, and an empty list is refused below.
    const std::string root = readMedisoftRoot(registry).value_or("");
    SetupOpening opening;
    opening.practices = readPracticeList(root);
    // The practices are checked before the settings file is read, so an empty practice list
    // reports kNoPractices even when the settings file would also fail.
    if (opening.practices.empty())
        throw Error(texts::kNoPractices);
    opening.stored = readStoredSetup(settingsPath);
    return opening;
}

std::string openFailureText(const std::string& errorMessage) {
    return std::string(texts::kOpenFailed) + "\r\n\r\n" + errorMessage;
}

bool caseByCaseNumberOnOpening(std::string_view casePullBy) {
    return casePullByForSetup(casePullBy) == CasePullBy::CaseNumber;
}

// This is a linear search, and the first name that matches wins. For example, ports {"COM1",
// "COM3"} with "com3" give 1, while "" gives -1 without searching.
int findPortIgnoringCase(const std::vector<std::string>& portNames, std::string_view commPort) {
    if (commPort.empty())
        return -1;
    const auto found = std::find_if(portNames.begin(), portNames.end(), [&](const auto& name) {
        return ascii::equalsIgnoringCase(name, commPort);
    });
    return found == portNames.end() ? -1 : static_cast<int>(found - portNames.begin());
}

} // namespace quillory::setup
