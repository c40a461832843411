#include "shell/WindowFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quillory {
namespace {

constexpr const char* kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kWineTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";

QFont fontOfPixelSize(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

void loadWindowFonts() {
    static const bool loaded = [] {
        // Without the file fontconfig substitutes a sans-serif face for Tahoma.
        for (const char* file : {kWineTahoma, kWineTahomaBold})
            if (QFile::exists(file))
                QFontDatabase::addApplicationFont(file);
        return true;
    }();
    (void)loaded;
}

QFont defaultWindowFont() {
    return fontOfPixelSize("Tahoma", 11);
}

QFont splashTitleFont() {
    QFont font = fontOfPixelSize("Times New Roman", 48);
    font.setBold(true);
    return font;
}

} // namespace quillory
