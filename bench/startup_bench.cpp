// The time from program start to the login face on a given data file, and the share of it
// spent opening (and compacting) the file:
//   startup-bench FILE [ROUNDS]
// Each round copies FILE into a fresh program folder (not timed), then makes the data module
// and the main window offscreen with the program's own start-up steps and waits for the end
// of stage 3. The copy is removed afterwards; FILE itself is never changed.
#include "BenchSupport.h"
#include "app/StandardHooks.h"
#include "app/forms/uMain.h"
#include "store/AppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using tavenor::bench::median;

namespace {
struct SilentPrompts : tavenor::app::UserPrompts {
    void info(const QString&) override {}
    void warn(const QString& t) override { std::fprintf(stderr, "warn: %s\n", qPrintable(t)); }
    bool ask(const QString&) override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup-bench FILE [ROUNDS]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> totals, opens;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        const auto paths = tavenor::store::AppPaths::with(dir.filePath(QStringLiteral("tavenor")),
                                                          dir.filePath(QStringLiteral("safety")));
        if (!QFile::copy(source, paths.dataFile())) {
            std::fprintf(stderr, "startup-bench: cannot copy %s\n", argv[1]);
            return 1;
        }
        SilentPrompts prompts;
        QElapsedTimer timer;
        timer.start();
        tavenor::app::TDM dm(paths);
        tavenor::app::TfrmMain window(dm, tavenor::app::standardHooks(), &prompts);
        QEventLoop untilStarted;
        QObject::connect(&window, &tavenor::app::TfrmMain::startFinished, &untilStarted,
                         &QEventLoop::quit);
        window.show();
        untilStarted.exec();
        if (!dm.started) {
            std::fprintf(stderr, "startup-bench: the start did not finish\n");
            return 1;
        }
        const double total = double(timer.nsecsElapsed()) / 1e9;
        const double open = double(dm.lastOpenNs()) / 1e9;
        std::printf("round %d: start to login face %.3f s, open and compaction %.3f s (%.0f%%), "
                    "the rest %.3f s\n",
                    round + 1, total, open, 100 * open / total, total - open);
        std::fflush(stdout);
        totals.push_back(total);
        opens.push_back(open);
        window.close();
    }
    const double total = median(totals), open = median(opens);
    std::printf("median: start to login face %.3f s; open and compaction %.3f s (%.0f%%); the "
                "rest %.3f s = %.2f of the compaction\n",
                total, open, 100 * open / total, total - open, (total - open) / open);
    return 0;
}
