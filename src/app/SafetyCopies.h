#pragma once
// The safety of the data file during one run: the full integrity check after the start, the
// automatic backup after the first login, and what the close may copy.
//
// The check runs on a worker thread with a read-only connection of its own and gives way to
// the window's writes (IntegrityCheck.h). Until it has passed in this run no automatic copy and
// no closing copy is taken: a damaged file must never push good copies out of the ten-day
// rotation or overwrite the closing copy. When it fails, the newest good copy of the safety
// folder is looked for on the same worker and checkFailed() tells the window, which offers it.
// The automatic backup runs on a worker too (its own connections), so the window never waits
// for it; a request made while the check runs is carried out when it passes.
//
// State of the run: NotStarted → Running → Passed | Failed; at most one automatic backup.

#include "Backup.h"
#include "IntegrityCheck.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

namespace tavenor::app {

class SafetyCopies : public QObject {
    Q_OBJECT
public:
    enum class CheckState { NotStarted, Running, Passed, Failed };

    explicit SafetyCopies(QObject* parent = nullptr);
    // Ends a running check early and waits for the workers.
    ~SafetyCopies() override;

    // Starts the check of paths.dataFile() once per run; the writes of `writer` (the window's
    // connection, may be invalid) go first.
    void startCheck(const store::AppPaths& paths, const QSqlDatabase& writer = {});
    CheckState checkState() const { return state_; }
    const IntegrityResult& checkResult() const { return check_; }
    // After a failed check: the newest copy that would pass a restore, or empty.
    QString goodCopy() const { return goodCopy_; }

    // The automatic backup of this run; later requests are ignored. Runs once the check has
    // passed, never after it failed.
    void requestAutomaticBackup(const store::AppPaths& paths, const QDate& today);
    std::optional<AutomaticBackupResult> automaticBackupResult() const { return backup_; }
    bool automaticBackupRunning() const { return backupThread_ != nullptr; }

    // At close, after the connection is closed: starts the check when it never ran, waits for
    // it and for a running copy (processing events), and tells whether the check passed, so
    // the closing copy may be written.
    bool settleBeforeClose(const store::AppPaths& paths);

Q_SIGNALS:
    void checkFinished(bool passed);
    void checkFailed(const QStringList& findings, const QString& goodCopy);
    void automaticBackupFinished();

private:
    void onCheckThreadFinished();
    void startAutomaticBackup();
    void onBackupThreadFinished();

    CheckState state_ = CheckState::NotStarted;
    IntegrityResult check_;
    QString goodCopy_;
    std::atomic<bool> cancel_{false};
    QThread* checkThread_ = nullptr;

    bool backupRequested_ = false;
    store::AppPaths backupPaths_;
    QDate backupDay_;
    QThread* backupThread_ = nullptr;
    std::optional<AutomaticBackupResult> backup_;
    AutomaticBackupResult workerBackup_; // written by the worker, read after it finished
};

} // namespace tavenor::app
