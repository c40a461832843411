#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillory::cli {

class Arguments;

// What a command accepts: its "--name value" options and how many positional values.
struct Syntax {
    // The {} let a command table name only the members it sets (-Wmissing-field-initializers).
    std::set<std::string> options{};
    std::set<std::string> flags{}; // "--name" alone
    std::size_t minPositional = 0;
    std::size_t maxPositional = 0;
    // Checks the values themselves, throwing UsageError, before the command needs any file.
    std::function<void(const Arguments&)> checkValues{};
};

// A command's own arguments: positional values and "--name value" options.
class Arguments {
public:
    // Throws UsageError for an unknown option, an option without its value, or a wrong count
    // of positional values.
    Arguments(const std::vector<std::string>& args, const Syntax& syntax);

    std::size_t positionalCount() const { return positional_.size(); }
    const std::string& positional(std::size_t index) const { return positional_.at(index); }
    std::optional<std::string> option(const std::string& name) const;
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }
    // The option as a whole number in [min, max], or def when absent; throws UsageError.
    long long number(const std::string& name, long long def, long long min, long long max) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

struct UsageError {
    std::string message;
};

} // namespace quillory::cli
