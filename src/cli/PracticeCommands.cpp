/*
 * Commands that read practice data. message writes one built message as raw bytes; charts writes
 * one line per collected chart since an optional --since time and stops early on a StopSignal.
 * Failures throw Error with text from explain, so each one prints as a single line.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/StopSignal.h"

#include "core/Error.h"
#include "practice/PracticeData.h"
#include "settings/SettingsFile.h"

namespace quillory::cli {

namespace {

// failure, with the reason the practice could not be opened when that says more; the command
// prints one line.
std::string explain(const PracticeData& practice, const std::string& failure) {
    const std::string& opening = practice.openFailure();
    // If there is no opening reason, or the failure text already contains it, the failure stands
    // alone; otherwise "cannot read X" and "X missing" give "cannot read X (X missing)".
    if (opening.empty() || failure.find(opening) != std::string::npos)
        return failure;
    return failure + " (" + opening + ")";
}

} // namespace

int messageCommand(const Invocation& call) {
    PracticeData practice(call.settingsPath);
    const PracticeData::Built built = practice.buildMessage(call.args.positional(0));
    if (!built.ok())
        throw Error(explain(practice, built.text));
    // Written with its exact size and no newline added.
    call.env.out.write(built.text.data(), static_cast<std::streamsize>(built.text.size()));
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
    PracticeData practice(call.settingsPath);
    StopSignal stop;
    const PracticeData::Collected collected =
        practice.collectCharts(since, [&stop] { return !stop.requested(); });
    if (!collected.ok())
        throw Error(explain(practice, collected.text));
    for (const std::string& chart : collected.charts)
        call.env.out << chart << '\n';
    return call.env.out.flush() ? Success : Failure;
}

} // namespace quillory::cli
