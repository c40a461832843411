#include "cli/CommandLine.h"
#include "platform/ProgramFolder.h"
#include "platform/time/LocalTimeZone.h"

#include <iostream>

// quillory-cli without Qt: the commands that need it say so and end.
int main(int argc, char** argv) {
    quillory::platform::pinLocalTimeZone();
    std::vector<std::string> args(argv + 1, argv + argc);
    quillory::cli::Environment env{std::cout, std::cerr, quillory::platform::programFolder()};
    return quillory::cli::run(args, env);
}
