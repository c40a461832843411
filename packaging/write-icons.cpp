// Writes the program's icon as DIR/NxN/apps/quillory.png for each size given, the layout of the
// hicolor icon theme, so that the menu shows the same drawing as the tray.
//   quillory-write-icons DIR SIZE...
#include "app/AppIcon.h"
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    quillory::platform::provideRuntimeFolder();
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillory-write-icons DIR SIZE...\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (!number || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = folder + QStringLiteral("/quillory.png");
        if (!QDir().mkpath(folder) || !quillory::appIconPixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
