#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Serve.h"

#include "core/Error.h"
#include "platform/Service.h"

#include <filesystem>
#include <fstream>

namespace quillory::cli {

namespace {

constexpr const char* kServiceName = "Quillory";
constexpr const char* kDisplayName = "Quillory network-share channel";
constexpr const char* kDescription =
    "Delivers the practice's changed patients to the laboratory's result folder.";
// Beside the tables: where an administrator looks for the service's own lines. The event log
// would need a registered message file to show them, and Wine's does not keep them at all.
constexpr const char* kJournalName = "serve.log";
// A journal that has grown past this is started afresh, the old one kept once as .old.
constexpr std::uintmax_t kJournalLimit = 10 * 1024 * 1024;

// Paths are UTF-8 here; a std::filesystem::path made of a std::string would take the system's
// code page on Windows.
std::filesystem::path fsPath(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

int install(const Invocation& call) {
    std::filesystem::path program =
        fsPath(call.env.programDir) / std::filesystem::path(u8"quillory-cli.exe");
    const std::string settings = utf8Of(std::filesystem::absolute(fsPath(call.settingsPath)));
    platform::service::install(kServiceName, kDisplayName, kDescription,
                               quoted(utf8Of(program.make_preferred())) + " --settings " +
                                   quoted(settings) + " service run");
    call.env.out << "registered the service " << kServiceName << "; it starts with Windows, or "
                 << "now with: net start " << kServiceName << "\n";
    return Success;
}

int remove(const Invocation& call) {
    if (!platform::service::remove(kServiceName)) {
        call.env.out << "no service " << kServiceName << " was registered\n";
        return Success;
    }
    call.env.out << "removed the service " << kServiceName << "\n";
    return Success;
}

// serve, run by the service manager in the program's folder, its lines going to the journal.
int run(const Invocation& call) {
    const std::filesystem::path settings = std::filesystem::absolute(fsPath(call.settingsPath));
    std::error_code error;
    std::filesystem::current_path(fsPath(call.env.programDir), error);
    const std::filesystem::path journalPath = settings.parent_path() / kJournalName;
    if (std::filesystem::file_size(journalPath, error) > kJournalLimit && !error)
        std::filesystem::rename(journalPath, journalPath.string() + ".old", error);
    std::ofstream journal(journalPath, std::ios::app | std::ios::binary);
    if (!journal)
        throw Error("cannot write " + utf8Of(journalPath));
    bool stopAsked = false;
    return platform::service::run(kServiceName, [&](const std::function<bool()>& keepGoing) {
        try {
            return serve(
                utf8Of(settings), journal, [&] { return !(stopAsked = !keepGoing()); },
                [&] { return std::string(stopAsked ? "the service's stop" : ""); });
        } catch (const std::exception& e) {
            journal << "quillory-cli serve: " << e.what() << std::endl;
            return int(Failure);
        }
    });
}

} // namespace

int serviceCommand(const Invocation& call) {
    const std::string& action = call.args.positional(0);
    if (action == "install")
        return install(call);
    if (action == "remove")
        return remove(call);
    if (action == "run")
        return run(call);
    throw UsageError{"unknown action " + action + "; it is install, remove or run"};
}

} // namespace quillory::cli
