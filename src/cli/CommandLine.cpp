/*
 * Runs the command-line tool. parseOptions reads only the leading options (help, version,
 * --settings) and leaves the command word and its arguments in Options. run turns the chosen
 * Action into output or an exit code, looks the command word up in the static command table and
 * passes it to runCommand. runCommand answers --help itself, parses the command's arguments by the
 * Syntax its table entry declares, checks the files its Needs bits name, and only then calls the
 * command. A UsageError becomes exit code 2 with a usage line, and any other std::exception
 * becomes 1. The same table drives the help listing, per-command usage and needsGuiApplication's
 * lookup.
 */
#include "cli/CommandLine.h"

#include "cli/Commands.h"
#include "cli/RequiredFiles.h"

#include "channels/DbfSentDataTable.h"
#include "log/DbfTransferLog.h"
#include "log/LogArchives.h"
#include "settings/DataFolder.h"

#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace quillory::cli {

namespace {

// What a command needs before it runs. They are checked in this order before the command starts.
enum Needs : unsigned {
    NeedsNothing = 0,
    NeedsSettings = 1u << 0, // the settings file
    NeedsLog = 1u << 1,      // log.dbf beside it
    NeedsSentData = 1u << 2, // ZAVPatData.dbf beside it
};

// One row of the command table. name is matched exactly by findCommand. synopsis and summary feed
// both the help listing and the usage line printed after a UsageError. syntax is how runCommand's
// Arguments reads the words after the name. needs is an OR of Needs bits, checked after parsing
// and before run is called.
struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    Syntax syntax;
    unsigned needs;
    std::function<int(const Invocation&)> run;
};

// Declared ahead because the table below refers to helpCommand, while helpCommand itself reads
// that table through findCommand and printHelp.
int helpCommand(const Invocation& call);

const std::vector<Command>& commands() {
    // A function-local static, built on the first call, so the table exists before any lookup. Its
    // order is the order help prints and the order findCommand scans.
    static const std::vector<Command> list{
        {"message",
         "message CHART",
         "Writes the ADT^A28 message of CHART to stdout.",
         {.minPositional = 1, .maxPositional = 1},
         NeedsSettings,
         messageCommand},
        {"charts",
         "charts [--since \"yyyy-mm-dd hh:nn:ss\"]",
         "Lists the chart numbers changed since the date (all patients without it).",
         {.options = {"since"}, .checkValues = sinceOption},
         NeedsSettings,
         chartsCommand},
        {"table",
         "table FILE.adt",
         "Prints an Advantage table as CSV (a name alone is also looked up in DataPath).",
         {.minPositional = 1, .maxPositional = 1},
         NeedsNothing,
         tableCommand},
        {"demo",
         "demo DIR [--patients N] [--seed S]",
         "Creates a demo Medisoft installation with one practice in DIR; replaces no file.",
         {.options = {"patients", "seed"}, .minPositional = 1, .maxPositional = 1},
         NeedsNothing,
         demoCommand},
        {"init-tables",
         "init-tables",
         "Creates the empty transfer log and sent-data table beside the settings file.",
         {},
         NeedsNothing,
         initTablesCommand},
        {"cycle",
         "cycle",
         "Runs one network-share cycle now.",
         {},
         NeedsSettings | NeedsLog | NeedsSentData,
         cycleCommand},
        {"resend",
         "resend CHART [CHART...]",
         "Delivers the current message of each chart now, each as its own file, whether it "
         "changed or not; nothing when a chart is missing.",
         {.minPositional = 1, .maxPositional = std::numeric_limits<std::size_t>::max()},
         NeedsSettings | NeedsLog | NeedsSentData,
         resendCommand},
        {"status",
         "status [--json]",
         "Prints the channel, the last cycle, today's counts and the files waiting in the "
         "result folder; exit status 1 when the last cycle failed or files wait too long.",
         {.flags = {"json"}},
         NeedsSettings | NeedsLog,
         statusCommand},
        {"serve",
         "serve",
         "Runs the channel that TransferType names until SIGINT or SIGTERM.",
         {},
         NeedsSettings | NeedsLog | NeedsSentData,
         serveCommand},
        {"service",
         "service install|remove|run",
         "Windows: registers serve as the service Quillory, started with the system, or removes "
         "it; run is what the service manager starts.",
         {.minPositional = 1, .maxPositional = 1},
         NeedsNothing,
         serviceCommand},
        {"log",
         "log [--month YYYY-MM]",
         "Prints the transfer log, or with --month that month's archive: a header line, then one "
         "record per line, fields separated by TAB.",
         {.options = {"month"},
          .checkValues =
              [](const Arguments& args) {
                  // An absent --month passes; a malformed one throws UsageError, which runCommand
                  // reports with the usage line and exit code 2 before checking any file.
                  const auto month = args.option("month");
                  if (month && !log_archives::isMonth(*month))
                      throw UsageError{"--month takes a month as YYYY-MM, not \"" + *month + "\""};
              }},
         NeedsSettings | NeedsLog,
         logCommand},
        {"help",
         "help [COMMAND]",
         "Shows this text, or how to use COMMAND.",
         {.maxPositional = 1},
         NeedsNothing,
         helpCommand},
        {"check",
         "check [--service]",
         "Runs the tray program's start-up checks headless, one line per check; with "
         "--service only those of serve, as the service's user runs it.",
         {.flags = {"service"}},
         NeedsSettings,
         checkCommand},
        {"export-insurance",
         "export-insurance DIR",
         "Writes the practice's insurance carriers to DIR/Insurance.dat (DIR is created).",
         {.minPositional = 1, .maxPositional = 1},
         NeedsSettings,
         exportInsuranceCommand},
        {"report",
         "report FILE.pdf",
         "Writes the printed transfer log as a PDF file.",
         {.minPositional = 1, .maxPositional = 1},
         NeedsLog,
         reportCommand},
    };
    return list;
}

// Linear scan with an exact, case-sensitive comparison; nullptr for an unknown name. parseOptions
// also calls this to tell whether the word after --settings is a command.
const Command* findCommand(const std::string& name) {
    for (const Command& command : commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

void printHelp(std::ostream& out) {
    // An empty built-in folder means the default settings file lies beside the program, and the
    // help text words it so.
    const std::string dataFolder = builtInDataFolder();
    out << "Usage: quillory-cli [--settings FILE] COMMAND [ARGS]\n\n"
           "Options:\n"
           "  --settings FILE  the settings file (default: "
        << (dataFolder.empty() ? "quillory.NFO beside the program" : dataFolder + "/quillory.NFO")
        << ")\n"
           "  -h, --help       shows this text\n"
           "  --version        shows the version\n\n"
           "Commands:\n";
    // Each command takes two lines: the synopsis indented two spaces, then the summary indented
    // six.
    for (const Command& command : commands())
        out << "  " << command.synopsis << "\n      " << command.summary << "\n";
}

void printUsage(std::ostream& out, const Command& command) {
    out << "Usage: quillory-cli [--settings FILE] " << command.synopsis << "\n"
        << command.summary << "\n";
}

// "help" alone prints the whole text. "help cycle" prints only cycle's usage. An unknown name
// throws UsageError, so runCommand turns it into exit code 2; the syntax already rejects more than
// one name.
int helpCommand(const Invocation& call) {
    if (call.args.positionalCount() == 0) {
        printHelp(call.env.out);
        return Success;
    }
    const Command* command = findCommand(call.args.positional(0));
    if (!command)
        throw UsageError{"unknown command " + call.args.positional(0)};
    printUsage(call.env.out, *command);
    return Success;
}

// Looks at every argument of the command, wherever it stands, so "resend A --help" shows usage. A
// word meant as a value, such as "table -h", is taken as a help request too.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

// Checked in bit order (settings file, transfer log, sent-data table), so a missing settings file
// is reported before the tables that are looked for beside it.
void checkNeeds(unsigned needs, const std::string& settingsPath) {
    if (needs & NeedsSettings)
        requireSettingsFile(settingsPath);
    if (needs & NeedsLog)
        requireTable(DbfTransferLog::pathBeside(settingsPath), settingsPath);
    if (needs & NeedsSentData)
        requireTable(DbfSentDataTable::pathBeside(settingsPath), settingsPath);
}

// A wrong command line is reported before a missing file, and both before the command runs.
int runCommand(const Command& command, const std::vector<std::string>& args,
               const std::string& settingsPath, Environment& env) {
    // Answered before parsing and before the file checks, so --help works with otherwise wrong
    // arguments and without any settings file.
    if (asksForHelp(args)) {
        printUsage(env.out, command);
        return Success;
    }
    const std::string prefix = std::string("quillory-cli ") + command.name + ": ";
    try {
        // Building Arguments parses against the command's syntax before checkNeeds runs, which
        // keeps a wrong command line reported ahead of a missing file.
        const Invocation call{Arguments(args, command.syntax), settingsPath, env};
        checkNeeds(command.needs, settingsPath);
        return command.run(call);
    } catch (const UsageError& e) {
        env.err << prefix << e.message << "\n"
                << "Usage: quillory-cli [--settings FILE] " << command.synopsis << "\n";
        return Usage;
    } catch (const std::exception& e) {
        env.err << prefix << e.what() << "\n";
        return Failure;
    }
}

// Commands that paint text, which needs a GUI application object for its fonts.
constexpr std::string_view paintingCommands[] = {"report"};

} // namespace

// Consumes words while they start with "-"; the first other word is the command. --help, -h and
// --version return at once, ignoring everything after them. --settings takes "=FILE" or the next
// word, and a repeated --settings keeps the last value. A lone "-" or any other dash word is an
// unknown option.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    // Returns a copy of options, so each error branch can simply return wrong(...).
    const auto wrong = [&options](const std::string& text) {
        options.action = Options::Action::Wrong;
        options.wrong = text;
        return options;
    };
    std::size_t next = 0;
    for (; next < args.size() && args[next].starts_with("-"); ++next) {
        const std::string& arg = args[next];
        if (arg == "--help" || arg == "-h") {
            options.action = Options::Action::Help;
            return options;
        }
        if (arg == "--version") {
            options.action = Options::Action::Version;
            return options;
        }
        std::string value;
        if (arg.starts_with("--settings=")) {
            value = arg.substr(std::string("--settings=").size());
        } else if (arg == "--settings") {
            // "--settings cycle" and "--settings --help" have lost the file name rather than
            // naming a file "cycle" or "--help".
            const bool valueMissing = next + 1 >= args.size() || args[next + 1].starts_with("--") ||
                                      (next + 2 == args.size() && findCommand(args[next + 1]));
            // When the value is missing, value stays empty, and the check below gives the same
            // error as "--settings=".
            if (!valueMissing)
                value = args[++next];
        } else {
            return wrong("unknown option " + arg);
        }
        if (value.empty())
            return wrong("--settings needs a file name");
        options.settingsPath = value;
    }
    // Whatever follows the options, possibly nothing; run reports an empty command.
    options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    return options;
}

// Only a RunCommand with a command word can need the GUI object. Only the command word is
// compared, not its arguments.
bool needsGuiApplication(const Options& options) {
    if (options.action != Options::Action::RunCommand || options.command.empty())
        return false;
    for (const std::string_view name : paintingCommands)
        if (options.command.front() == name)
            return true;
    return false;
}

// Help, Version and Wrong end in the switch. Only RunCommand goes on to the command lookup.
int run(const Options& options, Environment& env) {
    switch (options.action) {
    case Options::Action::Help:
        printHelp(env.out);
        return Success;
    case Options::Action::Version:
        env.out << "quillory-cli " << QUILLORY_VERSION << "\n";
        return Success;
    case Options::Action::Wrong:
        env.err << "quillory-cli: " << options.wrong << " (see quillory-cli --help)\n";
        return Usage;
    case Options::Action::RunCommand:
        break;
    }
    // Without a command, the full help goes to err rather than out, with exit code 2.
    if (options.command.empty()) {
        env.err << "quillory-cli: no command given\n";
        printHelp(env.err);
        return Usage;
    }
    const std::string& name = options.command.front();
    const Command* command = findCommand(name);
    if (!command) {
        env.err << "quillory-cli: unknown command " << name << " (see quillory-cli --help)\n";
        return Usage;
    }
    // Without --settings, the path is derived from the program's folder.
    const std::string settingsPath =
        options.settingsPath.empty() ? defaultSettingsPath(env.programDir) : options.settingsPath;
    // The command's own arguments exclude its name, so positional(0) is the first word after it.
    const std::vector<std::string> commandArgs(options.command.begin() + 1, options.command.end());
    return runCommand(*command, commandArgs, settingsPath, env);
}

// Convenience for callers that have not already parsed the options.
int run(const std::vector<std::string>& args, Environment& env) {
    return run(parseOptions(args), env);
}

} // namespace quillory::cli
