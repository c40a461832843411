#pragma once

#include "cli/Arguments.h"
#include "cli/CommandLine.h"
#include "core/LocalDateTime.h"

#include <string>

namespace quillory::cli {

// What every command is given: its own arguments, read by the syntax its entry in the command
// table declares, the settings file and the streams.
struct Invocation {
    Arguments args;
    std::string settingsPath;
    Environment& env;
};

int messageCommand(const Invocation& call);
int chartsCommand(const Invocation& call);
// The --since option of charts; zero when absent. Throws UsageError when it is no date and time.
LocalDateTime sinceOption(const Arguments& args);
int tableCommand(const Invocation& call);
int demoCommand(const Invocation& call);
int initTablesCommand(const Invocation& call);
int cycleCommand(const Invocation& call);
int resendCommand(const Invocation& call);
int statusCommand(const Invocation& call);
int serveCommand(const Invocation& call);
int logCommand(const Invocation& call);
int checkCommand(const Invocation& call);
int exportInsuranceCommand(const Invocation& call);
int reportCommand(const Invocation& call);
int serviceCommand(const Invocation& call);

} // namespace quillory::cli
