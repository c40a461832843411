#pragma once

class QDialog;

namespace quillory {

// Runs dialog modally, as QDialog::exec() does, but modal to the window under it only. An
// application-modal window would block every other window of the program, the tray icon's
// included, and the tray menu must open while any window or box of the program is shown. A
// dialog without a parent comes over the program's topmost modal window, when there is one, and
// blocks that window, as nested modal windows do on Windows; the first one blocks nothing.
int execModal(QDialog& dialog);

} // namespace quillory
