// Another run for the library lock tests: locks the library in the folder given, says "held" or
// "refused" on stdout and keeps the lock until stdin closes (or the process is killed).
#include "fixing/LibraryLock.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const TLibraryLock lock(app.arguments().value(1));
    std::printf(lock.Held() ? "held\n" : "refused\n");
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}
