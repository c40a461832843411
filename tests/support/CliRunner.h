#pragma once

#include "cli/CommandLine.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillory::test {

struct CliResult {
    int code;
    std::string out, err;
};

// Runs quillory-cli's command line in this process, with its output in buffers.
inline CliResult runCli(const std::vector<std::string>& args,
                        const std::string& programDir = "/nonexistent") {
    std::ostringstream out, err;
    cli::Environment env{out, err, programDir};
    const int code = cli::run(args, env);
    return {code, out.str(), err.str()};
}

// Writes a settings file named name into folder and returns its path.
inline std::string writeSettingsFile(const std::string& folder, const std::string& text,
                                     const std::string& name = "quillory.NFO") {
    const std::string path = folder + "/" + name;
    std::ofstream file(path, std::ios::binary);
    if (!(file << text) || !file.flush())
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace quillory::test
