#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/StopSignal.h"

#include "core/Error.h"
#include "practice/PracticeData.h"
#include "settings/SettingsFile.h"

namespace quillory::cli {

namespace {

// Keeps why the practice could not be opened. The build or selection that follows fails with a
// text of its own, and the command prints that one line.
class OpenErrorNote : public ErrorReport {
public:
    void showError(const std::string& message) override { text = message; }
    // failure, with the reason the practice could not be opened when that says more.
    std::string explain(const std::string& failure) const {
        if (text.empty() || failure.find(text) != std::string::npos)
            return failure;
        return failure + " (" + text + ")";
    }

    std::string text;
};

} // namespace

int messageCommand(const Invocation& call) {
    OpenErrorNote openError;
    PracticeData practice(call.settingsPath, openError);
    std::string text = call.args.positional(0);
    if (!practice.BuildDemographicsMessage(text))
        throw Error(openError.explain(text));
    call.env.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return call.env.out.flush() ? Success : Failure;
}

LocalDateTime sinceOption(const Arguments& args) {
    const auto text = args.option("since");
    if (!text)
        return LocalDateTime::zero();
    const auto parsed = parseSettingsDateTime(*text);
    if (!parsed)
        throw UsageError{"--since needs a date and time \"yyyy-mm-dd hh:nn:ss\", not \"" + *text +
                         "\""};
    return *parsed;
}

int chartsCommand(const Invocation& call) {
    const LocalDateTime since = sinceOption(call.args);
    OpenErrorNote openError;
    PracticeData practice(call.settingsPath, openError);
    std::vector<std::string> charts;
    StopSignal stop;
    if (!practice.CollectChartNumbers(charts, since, [&stop] { return !stop.requested(); }))
        throw Error(openError.explain(charts.empty() ? std::string() : charts.front()));
    for (const std::string& chart : charts)
        call.env.out << chart << '\n';
    return call.env.out.flush() ? Success : Failure;
}

} // namespace quillory::cli
