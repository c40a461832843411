/*
 * Implements the start-up checks, each returning a CheckResult for a finding instead of throwing.
 * medisoftInstalled() stores the root data folder that medisoftVersion() then opens, so the two
 * must run in that order. Both version checks load the supported list from Version.txt in the
 * program folder. Practice, transfer type, data version and result folder findings come out as
 * questions that can return the user to Setup.
 */
#include "startup/StartupChecks.h"

#include "channels/ResultFolder.h"
#include "core/AsciiCase.h"
#include "platform/ads/Connection.h"
#include "platform/files/FileLookup.h"
#include "practice/MedisoftSchema.h"
#include "practice/PracticeConnection.h"
#include "settings/Options.h"
#include "startup/StartupTexts.h"
#include "startup/SupportedVersions.h"

namespace quillory::startup {

namespace {

bool isMedisoft(std::string_view product) {
    // Compared without regard to letter case, so rows naming the product in any case count.
    return ascii::equalsIgnoringCase(product, "medisoft");
}

// The version of the newest Medisoft row of the product table; empty when there is none.
std::string newestMedisoftVersion(const std::string& rootFolder) {
    ads::Connection connection;
    connection.connect(rootFolder + "SharedData.add", "SharedDataUser", "KeyMatchLot");
    ads::Query products(connection);
    namespace field = schema::field;
    // Sorted newest first by date modified, so the first Medisoft row the loop meets is the
    // newest.
    products.open(std::string("SELECT * FROM RGNPDS ORDER BY \"") + field::dateModified +
                  "\" DESC");
    for (; !products.eof(); products.next())
        if (isMedisoft(products.text(field::product)))
            return products.text(field::version);
    return {};
}

std::string practiceDataVersion(const std::string& practiceFolder) {
    ads::Connection connection;
    connectToPractice(connection, practiceFolder);
    ads::Query options(connection);
    options.open("SELECT * FROM mwopt");
    // Only the first row of mwopt is read. An empty table gives an empty version, which then goes
    // to the supported-version test like any other.
    return options.eof() ? std::string() : options.text(schema::field::dataVersionNumber);
}

} // namespace

StartupChecks::StartupChecks(std::string settingsPath, std::string programDir,
                             platform::Registry registry)
    : settingsPath_(std::move(settingsPath)), programDir_(std::move(programDir)),
      registry_(std::move(registry)) {}

std::string StartupChecks::versionFile() const {
    return platform::withTrailingSeparator(programDir_) + "Version.txt";
}

CheckResult StartupChecks::medisoftInstalled() {
    const std::optional<std::string> root = readMedisoftRoot(registry_);
    // Names the registry value and where it was read, for the detail of any failure below.
    const std::string where = std::string(kRootDataPathValue) + " in " +
                              registry_.whereRead(platform::Registry::Hive::CurrentUser);
    // Unset and empty both count as not installed. These Medisoft findings are messages, so
    // confirming them ends the program.
    if (!root || root->empty())
        return CheckResult::message(kNotInstalledCaption, kNotInstalled, where + " is not set");
    if (!platform::isFolder(*root))
        return CheckResult::message(kBadRootCaption, kBadRoot,
                                    where + " names no folder: " + *root);
    // Kept with a trailing separator so that file names can be appended to it, here and in
    // medisoftVersion().
    rootFolder_ = platform::withTrailingSeparator(*root);
    for (const char* file : {"rginf.adt", "rgnpds.adt", "mwdblist.adt"})
        if (!platform::findFileIgnoringCase(rootFolder_, file))
            return CheckResult::message(kRootFilesCaption, kRootFiles,
                                        rootFolder_ + " holds no " + file);
    return CheckResult::pass(rootFolder_);
}

CheckResult StartupChecks::medisoftVersion() {
    // rootFolder_ is still empty unless medisoftInstalled() has passed.
    const std::string version = newestMedisoftVersion(rootFolder_);
    const std::optional<SupportedVersions> supported = SupportedVersions::load(versionFile());
    if (!supported)
        return CheckResult::message(kFileErrorCaption, kFileError, "cannot read " + versionFile());
    // Both conditions must hold. A version that Version.txt lists but that does not start with
    // "15", such as "14.0", fails, as does an empty version.
    if (!supported->supports(version) || !version.starts_with("15"))
        return CheckResult::message(kBadVersionCaption, kBadMedisoftVersion,
                                    "Medisoft \"" + version + "\" is not supported");
    return CheckResult::pass("Medisoft " + version);
}

CheckResult StartupChecks::practice(const std::string& practicePath) const {
    const std::string folder = platform::withTrailingSeparator(practicePath);
    // An empty path fails on the first file with its own detail, before any lookup is made.
    for (const char* file : {"mwpat.adt", "mwopt.adt"})
        if (practicePath.empty() || !platform::findFileIgnoringCase(folder, file))
            return CheckResult::question(kBadPracticeCaption, kBadPractice,
                                         practicePath.empty() ? std::string("DataPath is empty")
                                                              : folder + " holds no " + file);
    return CheckResult::pass(folder);
}

CheckResult StartupChecks::transferType() const {
    const std::string type = readOption(SettingsFile(settingsPath_), option::transferType);
    // Only emptiness is checked here; whether the type names a channel is left to channel().
    if (type.empty())
        return CheckResult::question(kBadTransferTypeCaption, kBadTransferType,
                                     "TransferType is empty");
    return CheckResult::pass(type);
}

CheckResult StartupChecks::dataVersion(const std::string& practicePath) const {
    const std::string version = practiceDataVersion(platform::withTrailingSeparator(practicePath));
    const std::optional<SupportedVersions> supported = SupportedVersions::load(versionFile());
    if (!supported)
        return CheckResult::message(kFileErrorCaption, kFileError, "cannot read " + versionFile());
    // Unlike in medisoftVersion(), an unsupported data version is a question, so Yes leads back to
    // Setup, and no prefix is required.
    if (!supported->supports(version))
        return CheckResult::question(kBadVersionCaption, kBadDataVersion,
                                     "data version \"" + version + "\" is not supported");
    return CheckResult::pass("data " + version);
}

CheckResult StartupChecks::resultFolder() const {
    // settingProblem() gives an empty text when the NetworkResult value is usable, and any other
    // text becomes the detail.
    const std::string problem = ResultFolder::settingProblem(
        readOption(SettingsFile(settingsPath_), option::networkResult));
    if (!problem.empty())
        return CheckResult::question(kBadNetworkPathCaption, kBadNetworkPath, problem);
    return CheckResult::pass(std::string(transferTypeText(TransferType::Network)));
}

} // namespace quillory::startup
