/*
 * Writes serve's journal to err. Each line is prefixed with the system time as SQL text and the
 * command name, and std::endl flushes it at once. cycle renders a summary through reportCycle into
 * two buffers, and every line, the report's lines before the failure lines, becomes its own
 * journal line.
 */
#include "cli/ServeJournal.h"

#include "cli/CycleReport.h"
#include "platform/time/SystemClock.h"

#include <sstream>

namespace quillory::cli {

void ServeJournal::line(const std::string& text) {
    err_ << platform::SystemClock().now().toSqlText() << " quillory-cli serve: " << text
         << std::endl;
}

void ServeJournal::cycle(const CycleSummary& summary) {
    std::ostringstream out, failures;
    reportCycle(summary, out, failures, "");
    std::istringstream lines(out.str() + failures.str());
    for (std::string text; std::getline(lines, text);)
        line(text);
}

void ServeJournal::stopping(const std::function<std::string()>& whyStopped) {
    // An empty function or an empty reason both give a plain "stopping".
    if (const std::string why = whyStopped ? whyStopped() : std::string(); !why.empty())
        line("stopping on " + why);
    else
        line("stopping");
}

} // namespace quillory::cli
