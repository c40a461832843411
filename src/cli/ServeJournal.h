#pragma once

#include "channels/NetworkShareCycle.h"

#include <functional>
#include <ostream>
#include <string>

namespace quillory::cli {

// What serve says on its error stream: one line per event, each with the local time.
class ServeJournal {
public:
    explicit ServeJournal(std::ostream& err) : err_(err) {}
    void line(const std::string& text);
    // The outcome of a cycle, as the cycle command prints it.
    void cycle(const CycleSummary& summary);
    // The last line: why serve stops (whyStopped may be empty, or give an empty text).
    void stopping(const std::function<std::string()>& whyStopped);

private:
    std::ostream& err_;
};

} // namespace quillory::cli
