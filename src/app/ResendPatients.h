#pragma once

#include "channels/NetworkShareCycle.h"
#include "settings/Options.h"

#include <functional>
#include <string>
#include <vector>

namespace quillory {

class Dialogs;

inline constexpr const char* kResendCaption = "Resend Patient";

// The chart numbers typed into the box: separated by blanks or commas.
std::vector<std::string> chartNumbersIn(const std::string& text);
// What the box after a resend says.
std::string resendReport(const std::vector<std::string>& charts, const CycleSummary& summary);

// Resend Patient...: asks for chart numbers, delivers each patient's message again
// (NetworkShareCycle::resend) and says what was sent. Only while the Network channel runs.
class ResendPatients {
public:
    using Resend = std::function<CycleSummary(const std::vector<std::string>&)>;
    ResendPatients(Dialogs& dialogs, Resend resend)
        : dialogs_(dialogs), resend_(std::move(resend)) {}
    // running is the channel that runs; setupOpen: the Setup dialog is shown and has stopped it.
    void run(TransferType running, bool setupOpen = false);

private:
    Dialogs& dialogs_;
    Resend resend_;
};

} // namespace quillory
