// Opens a data file the way the program does at start (compaction included) and reports the
// time of the open and the peak resident memory of the process:
//   open-bench FILE
// The file is compacted in place, so run it on a copy.
#include "store/DataFile.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // Linux reports kilobytes
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: open-bench FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // What the process holds before the open: Qt, the SQL driver plugin.
    const double baseMb = peakResidentMb();

    QElapsedTimer timer;
    timer.start();
    tavenor::store::OpenedDataFile opened = tavenor::store::openDataFile(path);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!opened.ok()) {
        std::fprintf(stderr, "open-bench: %s\n", qPrintable(opened.detail));
        return 1;
    }
    const bool compacted = opened.compacted;
    tavenor::store::closeDatabase(opened.db);

    std::printf("open_seconds %.3f\n", seconds);
    std::printf("peak_rss_mb %.1f\n", peakResidentMb());
    std::printf("base_rss_mb %.1f\n", baseMb);
    std::printf("compacted %d\n", compacted ? 1 : 0);
    return compacted ? 0 : 1;
}
