#pragma once

#include <string>

namespace quillory::cli {

// The files a command cannot do without, checked before it starts, so that a missing one is named
// for what it is rather than by whatever the command would trip over next.

// Throws quillory::Error "settings file PATH does not exist" (or why it cannot be read).
void requireSettingsFile(const std::string& settingsPath);

// Throws quillory::Error when the table at tablePath, one of those init-tables creates beside the
// settings file, does not exist; the text says how to create it.
void requireTable(const std::string& tablePath, const std::string& settingsPath);

// text as one word for a POSIX shell: as it is when it is plain, otherwise in single quotes.
std::string shellWord(const std::string& text);

} // namespace quillory::cli
