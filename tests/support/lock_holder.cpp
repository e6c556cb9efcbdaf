// Helper of the lock tests: takes a data file's lock in a process of its own, as the program
// or as a writing command would, prints "held" (or "refused" and the reason) and keeps the
// lock until its standard input closes.
//   test-lock-holder FILE program|command
#include "store/DataFileLock.h"

#include <QCoreApplication>
#include <cstdio>

using tavenor::store::DataFileLock;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: test-lock-holder FILE program|command\n");
        return 2;
    }
    const bool command = qstrcmp(argv[2], "command") == 0;
    DataFileLock lock(QString::fromLocal8Bit(argv[1]),
                      command ? DataFileLock::Holder::Command : DataFileLock::Holder::Program);
    if (lock.isHeld())
        std::printf("held\n");
    else
        std::printf("refused %s\n", lock.refusal().toUtf8().constData());
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return 0;
}
