#pragma once

#include <QFont>

namespace quillory {

// Makes the fonts that the windows ask for by name available where fontconfig does not list
// them (Wine's Tahoma). Runs once per process; needs the application object.
void loadWindowFonts();

// The forms' default font: Tahoma with a character height of 11 pixels.
QFont defaultWindowFont();
// The splash's title lines: Times New Roman, bold, 48 pixels.
QFont splashTitleFont();

} // namespace quillory
