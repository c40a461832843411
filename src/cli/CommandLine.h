#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillory::cli {

// What a command may touch besides its arguments; tests point the streams at buffers.
struct Environment {
    std::ostream& out;
    std::ostream& err;
    std::string programDir; // Version.txt, and the default settings (see settings/DataFolder.h)
};

// Exit codes: 0 success, 1 the command failed, 2 the command line was wrong.
enum ExitCode { Success = 0, Failure = 1, Usage = 2 };

// The options before the command, read once, before main() makes the application object.
struct Options {
    enum class Action { RunCommand, Help, Version, Wrong };
    Action action = Action::RunCommand;
    std::string settingsPath;         // from --settings; empty for the default
    std::string wrong;                // Wrong: what is wrong with the options
    std::vector<std::string> command; // RunCommand: the command and its arguments (may be empty)
};

Options parseOptions(const std::vector<std::string>& args);

// quillory-cli [--settings FILE] COMMAND [ARGS]
int run(const Options& options, Environment& env);
int run(const std::vector<std::string>& args, Environment& env);

// Whether the command paints (the report), so that main() must make a QGuiApplication instead
// of a QCoreApplication.
bool needsGuiApplication(const Options& options);

} // namespace quillory::cli
