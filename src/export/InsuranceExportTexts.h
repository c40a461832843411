/*
 * Holds the user-facing captions, prompts and messages of the insurance export, shared by the
 * command and createDirectory.
 */
#pragma once

#include "export/InsuranceExport.h"

#include <string>
#include <string_view>

namespace quillory::texts {

inline constexpr const char* exportPathCaption = "Export Path";
inline constexpr const char* exportPathPrompt =
    "Please enter the directory to export the insurance table";
inline constexpr const char* directoryNotCreated = "The directory could not be created!";

inline std::string createDirectoryQuestion(std::string_view directory) {
    std::string text = "The directory \"";
    text.append(directory);
    text.append("\" does not exist.  Would you like that directory created for you?");
    return text;
}

inline std::string exportComplete(const std::string& directory) {
    // Names the full file path from filePath, not only the directory that was typed.
    return "Export Complete.  The insurance table has been exported to " +
           InsuranceExport::filePath(directory) + ".";
}

// The error box's text; lineBreak is CR LF in the box and "\n" on a terminal.
inline std::string exportFailed(std::string_view reason, std::string_view lineBreak = "\r\n") {
    std::string text = "There was an error exporting your insurance table.  The error was:";
    text.append(lineBreak);
    // Two breaks leave an empty line between the sentence and the reason.
    text.append(lineBreak);
    text.append(reason);
    return text;
}

} // namespace quillory::texts
