/*
 * Writes the insurance export into the directory given as the first positional argument. Any
 * std::exception from the export is caught and reported on err with the export-failed text, giving
 * Failure instead of propagating.
 */
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "platform/files/FileLookup.h"

#include "core/Error.h"
#include "export/InsuranceExport.h"
#include "export/InsuranceExportTexts.h"

#include <exception>

namespace quillory::cli {

int exportInsuranceCommand(const Invocation& call) {
    const Arguments& args = call.args;
    const std::string& directory = args.positional(0);
    try {
        InsuranceExport(call.settingsPath).writeCreating(directory);
    } catch (const std::exception& e) {
        call.env.err << "quillory-cli export-insurance: " << texts::exportFailed(e.what(), " ")
                     << "\n";
        return Failure;
    }
    call.env.out << texts::exportComplete(directory) << "\n";
    // Success only when the completion message could be flushed.
    return call.env.out.flush() ? Success : Failure;
}

} // namespace quillory::cli
