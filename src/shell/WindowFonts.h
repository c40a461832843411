#pragma once

#include <QFont>

namespace quillory {

// Makes the fonts the windows ask for by their Windows names available: Wine's Tahoma, which
// fontconfig does not list, and "MS Sans Serif", drawn with Tahoma as Windows draws its dialogs
// (else with the metric twin of Arial, or DejaVu Sans). Runs once per process; needs the
// application object.
void loadWindowFonts();
// The font of the program's dialogs: MS Sans Serif, 8 points.
QFont dialogFont();

// The forms' default font: Tahoma with a character height of 11 pixels.
QFont defaultWindowFont();
// The splash's title lines: Times New Roman, bold, 48 pixels.
QFont splashTitleFont();

} // namespace quillory
