/*
 * Splits a command's arguments into positional values, flags and "--name value" options, checked
 * against a Syntax, then checks the positional count and the values. number() reads an option as a
 * bounded whole number.
 */
#include "cli/Arguments.h"

#include <charconv>

namespace quillory::cli {

Arguments::Arguments(const std::vector<std::string>& args, const Syntax& syntax) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Anything not starting with "--", including "-x" or a lone "-", is positional.
        if (!args[i].starts_with("--")) {
            positional_.push_back(args[i]);
            continue;
        }
        const std::string name = args[i].substr(2);
        // A name in both sets is treated as a flag and takes no value.
        if (syntax.flags.count(name)) {
            flags_.insert(name);
            continue;
        }
        if (!syntax.options.count(name))
            throw UsageError{"unknown option " + args[i]};
        if (i + 1 >= args.size())
            throw UsageError{"option " + args[i] + " needs a value"};
        // The next argument is always taken as the value, even one starting with "--"; a repeated
        // option keeps its last value.
        options_[name] = args[++i];
    }
    const std::size_t count = positional_.size();
    if (count < syntax.minPositional || count > syntax.maxPositional) {
        const std::string expected = syntax.minPositional == syntax.maxPositional
                                         ? std::to_string(syntax.minPositional)
                                         : std::to_string(syntax.minPositional) + " to " +
                                               std::to_string(syntax.maxPositional);
        throw UsageError{"expected " + expected + " argument(s), got " + std::to_string(count)};
    }
    // Runs last, so checkValues sees every option and a valid count.
    if (syntax.checkValues)
        syntax.checkValues(*this);
}

std::optional<std::string> Arguments::option(const std::string& name) const {
    const auto it = options_.find(name);
    if (it == options_.end())
        return std::nullopt;
    return it->second;
}

long long Arguments::number(const std::string& name, long long def, long long min,
                            long long max) const {
    const auto text = option(name);
    if (!text)
        return def;
    long long value = 0;
    // from_chars takes no leading space or '+', and the end check rejects trailing text: "12x"
    // stops at 'x' and throws, as does a value out of range.
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < min || value > max)
        throw UsageError{"--" + name + " needs a whole number from " + std::to_string(min) +
                         " to " + std::to_string(max) + ", not \"" + *text + "\""};
    return value;
}

} // namespace quillory::cli
