/*
 * Runs the integrity check and the automatic backup on worker threads. Each thread is made by
 * QThread::create with a lambda that writes its result into a member. A queued finished-handler on
 * the owning thread joins and deletes the thread before reading that result. The check's outcome
 * sets state_ and decides whether a requested backup starts. settleBeforeClose spins a local event
 * loop until both workers are gone.
 */
#include "SafetyCopies.h"

#include <QEventLoop>
#include <QThread>

namespace tavenor::app {

SafetyCopies::SafetyCopies(QObject* parent) : QObject(parent) {}

SafetyCopies::~SafetyCopies() {
    // Makes a running check stop early so the wait below is short; the backup has no such flag and
    // is waited out.
    cancel_.store(true);
    for (QThread* t : {checkThread_, backupThread_})
        if (t) {
            t->wait();
            delete t;
        }
}

void SafetyCopies::startCheck(const store::AppPaths& paths, const QSqlDatabase& writer) {
    if (state_ != CheckState::NotStarted)
        return;
    state_ = CheckState::Running;
    if (writer.isValid() && writer.isOpen())
        giveWayToWrites(writer);
    const QString dataFile = paths.dataFile();
    // paths and dataFile are captured by value, so the worker never reads members the owning
    // thread may change.
    checkThread_ = QThread::create([this, paths, dataFile] {
        check_ = checkIntegrity(dataFile, &cancel_);
        if (!check_.passed && !check_.cancelled)
            goodCopy_ = newestGoodCopy(paths, dataFile);
    });
    connect(checkThread_, &QThread::finished, this, &SafetyCopies::onCheckThreadFinished,
            Qt::QueuedConnection);
    checkThread_->start();
}

void SafetyCopies::onCheckThreadFinished() {
    // A queued call that arrives after the thread was already cleared does nothing.
    if (!checkThread_)
        return;
    checkThread_->wait();
    delete checkThread_;
    checkThread_ = nullptr;
    // A cancelled check counts as never run, so startCheck may start it again.
    if (check_.cancelled) {
        state_ = CheckState::NotStarted;
        return;
    }
    state_ = check_.passed ? CheckState::Passed : CheckState::Failed;
    Q_EMIT checkFinished(check_.passed);
    if (!check_.passed)
        Q_EMIT checkFailed(check_.findings, goodCopy_);
    else if (backupRequested_ && !backup_ && !backupThread_)
        startAutomaticBackup();
}

void SafetyCopies::requestAutomaticBackup(const store::AppPaths& paths, const QDate& today) {
    if (backupRequested_)
        return;
    backupRequested_ = true;
    backupPaths_ = paths;
    backupDay_ = today;
    if (state_ == CheckState::Passed)
        startAutomaticBackup();
}

void SafetyCopies::startAutomaticBackup() {
    backupThread_ = QThread::create([this, paths = backupPaths_, day = backupDay_] {
        workerBackup_ = runAutomaticBackup(paths.dataFile(), paths, day);
    });
    connect(backupThread_, &QThread::finished, this, &SafetyCopies::onBackupThreadFinished,
            Qt::QueuedConnection);
    backupThread_->start();
}

void SafetyCopies::onBackupThreadFinished() {
    if (!backupThread_)
        return;
    backupThread_->wait();
    delete backupThread_;
    backupThread_ = nullptr;
    // workerBackup_ is read only after wait(), so it no longer races with the worker.
    backup_ = workerBackup_;
    Q_EMIT automaticBackupFinished();
}

bool SafetyCopies::settleBeforeClose(const store::AppPaths& paths) {
    if (state_ == CheckState::NotStarted)
        startCheck(paths);
    QEventLoop loop;
    auto done = [this] { return !checkThread_ && !backupThread_; };
    auto quitWhenDone = [&] {
        if (done())
            loop.quit();
    };
    // The finished-handlers run first (they were connected first), then this looks again.
    const auto c1 = connect(this, &SafetyCopies::checkFinished, &loop, quitWhenDone, Qt::QueuedConnection);
    const auto c2 = connect(this, &SafetyCopies::automaticBackupFinished, &loop, quitWhenDone,
                            Qt::QueuedConnection);
    while (!done()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (state_ == CheckState::NotStarted && !checkThread_)
            break; // cancelled
    }
    disconnect(c1);
    disconnect(c2);
    // A failed check returns false, and so does a cancelled one.
    return state_ == CheckState::Passed;
}

} // namespace tavenor::app
