#pragma once

#include <QFont>

namespace quillory::setup {

// Makes the fonts the windows ask for by their Windows names available. Wine's Tahoma, which
// fontconfig does not list, is loaded when it is installed; "MS Sans Serif" is then drawn with
// Tahoma, as Windows draws its dialogs, and else with the metric twin of Arial or DejaVu Sans.
// Safe to call more than once; needs a QGuiApplication.
void loadWindowFonts();

// The font of the program's dialogs: MS Sans Serif, 8 points.
QFont dialogFont();

} // namespace quillory::setup
