/*
 * Runs the command through the shell and gathers all of its standard output. exitCode is set only
 * on a normal exit; otherwise, and when popen fails, it keeps ShellOutput's default.
 */
#include "support/linux/ShellCommand.h"

#include <cstdio>
#include <sys/wait.h>

namespace quillory::test {

ShellOutput runShellCommand(const std::string& command) {
    ShellOutput result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace quillory::test
