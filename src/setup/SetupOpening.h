#pragma once

#include "setup/PracticeList.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillory::platform {
class Registry;
}

namespace quillory::setup {

// The settings of section "Options" that the Setup dialog shows, as stored (empty when absent).
struct StoredSetup {
    std::string transferType;
    std::string commPort;
    std::string dataPath;
    std::string casePullBy;
    std::string networkResult;
    std::string tcpPort;
    std::string labClientId;
};

// Everything the Setup dialog shows when it opens, read afresh for every opening.
struct SetupOpening {
    std::vector<Practice> practices; // never empty
    StoredSetup stored;
};

// Reads Medisoft's root data folder from the current user's registry, the practice list there
// and the settings file. Throws quillory::Error when any of them cannot be read and when the
// practice list is empty. A missing settings file reads as empty settings.
SetupOpening loadSetupOpening(const std::string& settingsPath, const platform::Registry& registry);

// The text of the "Form Error" report for a failed opening.
std::string openFailureText(const std::string& errorMessage);

// "Case By Date Modified" is proposed only for "CaseByDateMod"; anything else, empty included,
// proposes "Case By Case Number".
bool caseByCaseNumberOnOpening(std::string_view casePullBy);

// The index of the listed port whose name equals commPort, ASCII letter case ignored; -1 when
// commPort is empty or not listed.
int findPortIgnoringCase(const std::vector<std::string>& portNames, std::string_view commPort);

} // namespace quillory::setup
