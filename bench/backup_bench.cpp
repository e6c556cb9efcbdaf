// The automatic backup and the integrity check of a run on a given data file, as the program
// runs them (SafetyCopies on worker threads), with the longest stall of the event loop meanwhile:
//   backup-bench FILE [ROUNDS]
// Each round copies FILE into a fresh program folder (not timed, flushed to disk), runs the full
// check, then the automatic backup, each timed from its start to its signal on the event loop.
// A 1 ms timer on that loop measures the longest gap between two of its ticks. FILE itself is
// never changed. A third run of the check meets a burst of postings: five times, 300 ms apart, the
// event loop writes one row through a connection of its own, as the window does; the longest such
// posting and the check's time until it passed anyway are reported. (A check gives way to every
// posting and reads again, so it completes once the user pauses for the length of one pass.) Prints "name value" lines for the script, the medians last.
#include "BenchSupport.h"
#include "app/SafetyCopies.h"
#include "store/AppPaths.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using tavenor::bench::median;
using tavenor::bench::peakRssMb;

namespace {

// The longest gap between two ticks of a 1 ms timer on the event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 t = clock_.nsecsElapsed();
            longest_ = std::max(longest_, t - last_);
            last_ = t;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stopMs() {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return double(longest_) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: backup-bench FILE [ROUNDS]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> checks, checkStalls, backups, backupStalls, postingWaits, checksWithPostings;
    StallMeter meter;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/backup-bench-XXXXXX"));
        const auto paths = tavenor::store::AppPaths::with(dir.filePath(QStringLiteral("tavenor")),
                                                          dir.filePath(QStringLiteral("safety")));
        if (!QFile::copy(source, paths.dataFile())) {
            std::fprintf(stderr, "backup-bench: cannot copy %s\n", argv[1]);
            return 1;
        }
        ::sync();
        tavenor::app::SafetyCopies copies;
        QEventLoop loop;
        QObject::connect(&copies, &tavenor::app::SafetyCopies::checkFinished, &loop, &QEventLoop::quit);
        QObject::connect(&copies, &tavenor::app::SafetyCopies::automaticBackupFinished, &loop,
                         &QEventLoop::quit);

        QElapsedTimer timer;
        meter.start();
        timer.start();
        copies.startCheck(paths);
        loop.exec();
        checks.push_back(double(timer.nsecsElapsed()) / 1e9);
        checkStalls.push_back(meter.stopMs());
        if (copies.checkState() != tavenor::app::SafetyCopies::CheckState::Passed) {
            std::fprintf(stderr, "backup-bench: the check did not pass\n");
            return 1;
        }

        ::sync();
        meter.start();
        timer.start();
        copies.requestAutomaticBackup(paths, QDate(2026, 12, 13));
        loop.exec();
        backups.push_back(double(timer.nsecsElapsed()) / 1e9);
        backupStalls.push_back(meter.stopMs());
        if (!copies.automaticBackupResult() ||
            copies.automaticBackupResult()->outcome != tavenor::app::AutomaticBackupResult::Written) {
            std::fprintf(stderr, "backup-bench: no automatic copy was written\n");
            return 1;
        }
        // The check again, now with postings while it reads.
        constexpr int kBurst = 5;
        double longestPosting = 0;
        double checkWithPostings = 0;
        int postings = 0;
        int restarts = 0;
        {
            tavenor::app::SafetyCopies again;
            QSqlDatabase writer = tavenor::store::openDatabase(paths.dataFile(),
                                                               tavenor::store::OpenMode::ReadWrite);
            QEventLoop untilChecked;
            QObject::connect(&again, &tavenor::app::SafetyCopies::checkFinished, &untilChecked,
                             &QEventLoop::quit);
            QTimer posting;
            posting.setInterval(300);
            QObject::connect(&posting, &QTimer::timeout, [&] {
                QElapsedTimer t;
                t.start();
                tavenor::store::Transaction tx(writer);
                tavenor::store::exec(writer, QStringLiteral("UPDATE dSysCfg SET BusiDate = BusiDate"));
                tx.commit();
                longestPosting = std::max(longestPosting, double(t.nsecsElapsed()) / 1e6);
                if (++postings == kBurst)
                    posting.stop();
            });
            QElapsedTimer checkTimer;
            checkTimer.start();
            again.startCheck(paths, writer);
            posting.start();
            untilChecked.exec();
            posting.stop();
            checkWithPostings = double(checkTimer.nsecsElapsed()) / 1e9;
            restarts = again.checkResult().restarts;
            tavenor::store::closeDatabase(writer);
        }
        postingWaits.push_back(longestPosting);
        checksWithPostings.push_back(checkWithPostings);
        std::printf("round %d: check %.3f s (longest stall %.1f ms), automatic backup %.3f s "
                    "(longest stall %.1f ms); %d postings during a check, the longest %.1f ms, "
                    "%d restarts, the check passed after %.3f s\n",
                    round + 1, checks.back(), checkStalls.back(), backups.back(), backupStalls.back(),
                    postings, longestPosting, restarts, checkWithPostings);
        std::fflush(stdout);
    }
    std::printf("check_seconds %.3f\n", median(checks));
    std::printf("check_stall_ms %.1f\n", *std::max_element(checkStalls.begin(), checkStalls.end()));
    std::printf("backup_seconds %.3f\n", median(backups));
    std::printf("backup_stall_ms %.1f\n", *std::max_element(backupStalls.begin(), backupStalls.end()));
    std::printf("posting_during_check_ms %.1f\n",
                *std::max_element(postingWaits.begin(), postingWaits.end()));
    std::printf("check_with_postings_seconds %.3f\n", median(checksWithPostings));
    std::printf("peak_rss_mb %.1f\n", peakRssMb());
    return 0;
}
