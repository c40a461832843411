#pragma once

#include <string>

namespace quillory::test {

// What a shell command wrote on its standard output, and how it ended.
struct ShellOutput {
    std::string text;
    int exitCode = -1; // -1 when it could not be started or did not exit by itself
};

// Runs command with /bin/sh and waits for it; its standard error goes where the test's goes
// unless the command redirects it.
ShellOutput runShellCommand(const std::string& command);

} // namespace quillory::test
