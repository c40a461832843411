#include "setup/WindowFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quillory::setup {

void loadWindowFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    // Wine's tahomabd.ttf draws as thin as the regular face at 8 points; the bold that Qt
    // makes of the regular face reads as bold.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma))
        QFontDatabase::addApplicationFont(tahoma);
    // Wine's own "MS Sans Serif" is a bitmap font that does not scale; Windows itself draws
    // the name with a TrueType sans serif.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("DejaVu Sans")});
}

QFont dialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

} // namespace quillory::setup
