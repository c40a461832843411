// A copy of "the program" for the guard's tests across processes:
//   instance_holder PROGRAM_PATH LOCK_FOLDER
// Prints "running" or "refused". A running copy keeps its slot until its standard input closes
// and prints "activated" for every request to come forward.

#include "shell/InstanceGuard.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: instance_holder PROGRAM_PATH LOCK_FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    quillory::InstanceGuard guard(argv[1], argv[2]);
    guard.onActivationRequested = [] {
        std::printf("activated\n");
        std::fflush(stdout);
    };
    const bool running = guard.claim();
    std::printf(running ? "running\n" : "refused\n");
    std::fflush(stdout);
    if (!running)
        return 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char bytes[64];
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0)
            app.quit();
    });
    return app.exec();
}
