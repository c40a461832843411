#include "shell/WindowFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quillory {
namespace {

QFont fontOfPixelSize(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

void loadWindowFonts() {
    static const bool loaded = [] {
        // Without the file fontconfig substitutes another sans-serif face for Tahoma. Wine's
        // tahomabd.ttf draws as thin as the regular face at 8 points; the bold that Qt makes of
        // the regular face reads as bold.
        const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (QFile::exists(tahoma))
            QFontDatabase::addApplicationFont(tahoma);
        // Wine's own "MS Sans Serif" is a bitmap font that does not scale; Windows itself draws
        // the name with a TrueType sans serif.
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)loaded;
}

QFont defaultWindowFont() {
    return fontOfPixelSize("Tahoma", 11);
}

QFont dialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

QFont splashTitleFont() {
    QFont font = fontOfPixelSize("Times New Roman", 48);
    font.setBold(true);
    return font;
}

} // namespace quillory
