#include "app/ResendPatients.h"

#include "settings/Options.h"
#include "ui/Dialogs.h"

namespace quillory {

std::vector<std::string> chartNumbersIn(const std::string& text) {
    std::vector<std::string> charts;
    std::string chart;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            if (!chart.empty())
                charts.push_back(chart);
            chart.clear();
        } else {
            chart += c;
        }
    }
    return charts;
}

namespace {

std::string joined(const std::vector<std::string>& charts) {
    std::string text;
    for (const std::string& chart : charts)
        text += (text.empty() ? "" : ", ") + chart;
    return text;
}

void addFailure(std::string& text, const char* what, const FailureTally& tally) {
    if (tally.count > 0)
        text += "\n" + std::to_string(tally.count) + " " + what + ": " + tally.firstReason;
}

} // namespace

std::string resendReport(const std::vector<std::string>& charts, const CycleSummary& s) {
    if (s.skipped)
        return "A cycle is running; nothing was sent. Try again when it has ended.";
    if (!s.cycleError.empty())
        return "Resend failed: " + s.cycleError;
    std::string text;
    if (s.written == charts.size())
        text = "Sent " + joined(charts) + ".";
    else
        text = "Sent " + std::to_string(s.written) + " of " + std::to_string(charts.size()) +
               " patients (" + joined(charts) + ").";
    addFailure(text, "could not be delivered", s.notDelivered);
    addFailure(text, "could not be read", s.notRead);
    addFailure(text, "could not be named as a file", s.badName);
    addFailure(text, "sent but not recorded", s.notRecorded);
    return text;
}

void ResendPatients::run(TransferType running) {
    if (running != TransferType::Network) {
        dialogs_.showMessage(kResendCaption,
                             "Patients are resent only by the Network transfer type.");
        return;
    }
    std::string text;
    if (!dialogs_.askText(kResendCaption, "Chart numbers, separated by blanks or commas:", text))
        return;
    const std::vector<std::string> charts = chartNumbersIn(text);
    if (charts.empty()) {
        dialogs_.showMessage(kResendCaption, "No chart number was given; nothing was sent.");
        return;
    }
    dialogs_.showMessage(kResendCaption, resendReport(charts, resend_(charts)));
}

} // namespace quillory
