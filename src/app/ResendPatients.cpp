/*
 * Runs the Resend Patient command: refuses unless the Network channel runs and Setup is closed,
 * asks for chart numbers, splits them, passes them to the resend callback and shows a report built
 * from the returned CycleSummary. refusal rewords a cycle error, and resendReport adds each
 * failure tally.
 */
#include "app/ResendPatients.h"

#include "practice/PracticeTexts.h"
#include "settings/Options.h"
#include "ui/Dialogs.h"

namespace quillory {

std::vector<std::string> chartNumbersIn(const std::string& text) {
    std::vector<std::string> charts;
    std::string chart;
    // The appended blank flushes the last chart without a step after the loop; "A1,, B2" gives
    // "A1" and "B2", empty pieces being dropped.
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
    if (tally.count == 0)
        return;
    // Appended piece by piece: g++ 12 warns falsely on "..." + a temporary at -O3.
    text.append("\n").append(std::to_string(tally.count)).append(" ").append(what);
    text.append(": ").append(tally.firstReason);
}

bool replaceAll(std::string& text, const std::string& from, const std::string& to) {
    bool replaced = false;
    // Searching resumes after the inserted text, so text just put in is not searched again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        replaced = true;
    }
    return replaced;
}

// The cycle names a chart it cannot find twice ("chart X: Chart Number "X" Not Found!"); the
// box names it once and says how charts are matched, the usual cause being letter case.
std::string refusal(const std::vector<std::string>& charts, std::string error) {
    bool notFound = false;
    for (const std::string& chart : charts)
        notFound |= replaceAll(error, "chart " + chart + ": " + texts::chartNotFound(chart),
                               "no patient has the chart number \"" + chart + "\"");
    const std::string nothingSent = "; nothing was sent";
    // Without that ending the cycle may have sent some charts, so the error is kept whole.
    if (!error.ends_with(nothingSent))
        return "Resend failed: " + error; // it may have sent some
    // E.g. "X failed; nothing was sent" becomes "Nothing was sent: X failed." with the tip added
    // when a chart was not found.
    error.erase(error.size() - nothingSent.size());
    std::string text = "Nothing was sent: " + error + ".";
    if (notFound)
        text += "  Chart numbers are matched exactly, capitals included.";
    return text;
}

} // namespace

std::string resendReport(const std::vector<std::string>& charts, const CycleSummary& s) {
    if (s.skipped)
        return "A cycle is running; nothing was sent.  Try again when it has ended.";
    if (!s.cycleError.empty())
        return refusal(charts, s.cycleError);
    std::string text;
    // Compared with the count typed, duplicates included; 2 written of charts A, B, C gives "Sent
    // 2 of 3 patients (A, B, C).", listing every chart given.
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

void ResendPatients::run(TransferType running, bool setupOpen) {
    // Setup is tested first because it also stops the channel, and its message names the exact
    // cause.
    if (setupOpen) {
        dialogs_.showMessage(kResendCaption, "Setup is open and has the transfer channel stopped."
                                             "  Close Setup, then resend the patients.");
        return;
    }
    if (running == TransferType::None) {
        dialogs_.showMessage(kResendCaption, "The transfer channel is stopped.  Open Setup and "
                                             "press Apply to start it, then resend the patients.");
        return;
    }
    if (running != TransferType::Network) {
        dialogs_.showMessage(kResendCaption,
                             "Patients are resent only by the Network transfer type.");
        return;
    }
    std::string text;
    // The text starts empty; cancelling returns with no message.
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
