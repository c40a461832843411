#include "setup/WindowFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quillory::setup {

void loadWindowFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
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
